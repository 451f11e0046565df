#pragma once
// Where the program's data files are looked up. The style sheets and the icons are compiled into
// the program with the Qt resource system, so the resource directory is the root of the
// compiled-in resources (":/"); the forms are compiled in by uic and need no lookup.

#include <QString>

#include <optional>

namespace orlenz {

// The resource directory joined with `name`, for example ":/style_main.css".
QString resource_path(const QString& name);

// The whole text of a resource file, or no value when it cannot be read.
std::optional<QString> readResourceText(const QString& name);

// Registers the compiled-in resources. They live in a static library, so they must be
// registered by hand before the first lookup; later calls do nothing.
void initResources();

} // namespace orlenz
