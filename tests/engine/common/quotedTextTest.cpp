#include "common/quotedText.h"

#include <gtest/gtest.h>

#include <string>

namespace orlenz {
namespace {

TEST(QuotedText, EscapesControlCharacters) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    for (const Case& c : {
             Case{"Curved Mirror", "\"Curved Mirror\""}, Case{"", "\"\""},
             Case{"\x1b]0;title\x07", "\"\\x1b]0;title\\x07\""}, // retitles a terminal
             Case{"\x1b[2J\x1b[H", "\"\\x1b[2J\\x1b[H\""},       // clears the screen
             Case{std::string("a\0b\tc\nd\x7f", 8), "\"a\\x00b\\x09c\\x0ad\\x7f\""},
             Case{"\xc2\x9b"
                  "31m",
                  "\"\\u009b31m\""}, // the one-character CSI
             Case{"50 \xc2\xb5m \xc3\xa9t\xc3\xa9", "\"50 \xc2\xb5m \xc3\xa9t\xc3\xa9\""}, // not controls
         }) {
        EXPECT_EQ(quotedText(c.text), c.quoted);
    }
}

TEST(QuotedText, CutsLongTextsAtEightyCharacters) {
    EXPECT_EQ(quotedText(std::string(80, 'x')), "\"" + std::string(80, 'x') + "\"");
    EXPECT_EQ(quotedText(std::string(81, 'x')), "\"" + std::string(80, 'x') + "…\"");
    // Characters, not bytes: 100 two-byte characters keep 80 of them whole.
    std::string micro;
    for (int i = 0; i < 100; ++i)
        micro += "\xc2\xb5";
    EXPECT_EQ(quotedText(micro), "\"" + micro.substr(0, 160) + "…\"");
    EXPECT_EQ(quotedText(std::string(50'000'000, 'y')).size(), 2 + 80 + std::string("…").size());
    // A control character among the first 80 is escaped, the cut is counted before escaping.
    EXPECT_EQ(quotedText(std::string(79, 'z') + "\x1b" + "tail"), "\"" + std::string(79, 'z') + "\\x1b…\"");
}

} // namespace
} // namespace orlenz
