#pragma once
// Texts from files (type names, file names) as messages show them: a text may hold anything, and
// neither the terminal nor the status bar should act on it or drown in it.

#include <string>
#include <string_view>

namespace orlenz {

// `text` (UTF-8) with every control character written as an escape: \x00 to \x1f and \x7f, and
// \u0080 to \u009f, so that it can neither move the cursor nor retitle a terminal.
std::string escapeControls(std::string_view text);

// `text` between double quotation marks, its control characters escaped; a text of more than
// 80 characters is cut after the 80th and ends in an ellipsis (…).
std::string quotedText(std::string_view text);

} // namespace orlenz
