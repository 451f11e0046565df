#include "common/textBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace orlenz {
namespace {

// Writes `text` into the buffer's room, asking for `room` characters.
void append(TextBuffer& buffer, const std::string& text, std::size_t room) {
    char* end = buffer.room(room);
    std::memcpy(end, text.data(), text.size());
    buffer.setEnd(end + text.size());
}

TEST(TextBuffer, KeepsItsTextWhenItsRoomGrowsAndAfterClearing) {
    TextBuffer buffer;
    EXPECT_EQ(buffer.view(), "");
    append(buffer, "abc", 3);
    append(buffer, "de", 1000); // more room than the first: the text moves
    append(buffer, "f", 1);
    EXPECT_EQ(buffer.view(), "abcdef");
    EXPECT_EQ(buffer.size(), 6u);
    buffer.clear();
    append(buffer, "g", 1);
    EXPECT_EQ(buffer.view(), "g");
}

TEST(TextBuffer, MovedFromIsEmptyAndUsable) {
    TextBuffer buffer;
    append(buffer, "g", 1);
    TextBuffer taker(std::move(buffer));
    EXPECT_EQ(taker.view(), "g");
    EXPECT_EQ(buffer.view(), ""); // NOLINT(bugprone-use-after-move): a buffer moved from is empty
    append(buffer, "hi", 2);      // and makes room of its own
    taker = std::move(buffer);
    EXPECT_EQ(taker.view(), "hi");
}

} // namespace
} // namespace orlenz
