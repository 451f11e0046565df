#include "updates/updateMessage.h"

#include <gtest/gtest.h>

namespace orlenz {
namespace {

struct MessageCase {
    int status;
    const char* text;
    int timeMs;
};

class UpdateMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(UpdateMessages, AreInfoWithTheirTextAndTime) {
    const MessageCase& c = GetParam();
    const StatusMessage message = updateMessage(static_cast<UpdateStatus>(c.status), "5.0", "5.0.1");
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.timeMs, c.timeMs);
    EXPECT_EQ(message.kind, "info");
}

INSTANTIATE_TEST_SUITE_P(
    EveryStatus, UpdateMessages,
    ::testing::Values(
        MessageCase{200, "Orlenz is up-to-date (v5.0)", 10000},
        MessageCase{1000, "You are living in the future! (v5.0 beta)", 10000},
        MessageCase{0, "IMPORTANT UPDATE: please update ASAP.", 0},
        MessageCase{1, "A new version is available (5.0 -> 5.0.1)", 0},
        MessageCase{404, "Unable to retrieve online information, please try again later.", 10000},
        MessageCase{2, "Error fetching version information: Unknown error.", 10000},
        MessageCase{408, "Error fetching online version information: Timeout error.", 10000},
        MessageCase{400, "Error fetching version information: Connection error (no internet?)", 10000},
        MessageCase{3, "Not sure what's going on...", 10000},
        MessageCase{-1, "Not sure what's going on...", 10000},
        MessageCase{500, "Not sure what's going on...", 10000}));

} // namespace
} // namespace orlenz
