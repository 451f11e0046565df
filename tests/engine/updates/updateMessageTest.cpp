/*
 * Checks the message made from the result of a version check, and the clean-up of text received
 * from a site before it is shown. The results are built by hand with withStatus and failed, so no
 * request is made. Each row of the table runs the parameterized test once, with "5.0" as the local
 * version.
 */
#include "updates/updateMessage.h"

#include <gtest/gtest.h>

namespace orlenz {
namespace {

struct MessageCase {
    VersionCheck check;
    std::string text;
    // 0 in the two rows that tell of an update to install, 10000 in the others.
    int timeMs;
};

class UpdateMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(UpdateMessages, AreInfoWithTheirTextAndTime) {
    const MessageCase& c = GetParam();
    const StatusMessage message = updateMessage(c.check, "5.0");
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.timeMs, c.timeMs);
    EXPECT_EQ(message.kind, "info");
}

// The cast lets the table pass bare numbers, -1 and 500 among them. The HTTP status is fixed at
// 200, so the row for 404 shows that the text follows from the check's status and not from the
// HTTP one.
VersionCheck withStatus(int status, std::string published = {}) {
    return {static_cast<UpdateStatus>(status), std::move(published), 200, {}, {}};
}

// The detail is quoted for unknownError and badAddress but left out for timeout and
// connectionError. No expected text contains the "console" of the last field.
VersionCheck failed(UpdateStatus status, std::string detail = {}, long httpStatus = 0) {
    return {status, {}, httpStatus, std::move(detail), "console"};
}

const std::string prefix = "Error fetching version information: ";

// With status 1000 the text names the local version 5.0, not the published 4.9. The row with
// control characters gives its length of 8, because the string would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    EveryStatus, UpdateMessages,
    ::testing::Values(
        MessageCase{withStatus(200, "5.0"), "Orlenz is up-to-date (v5.0)", 10000},
        MessageCase{withStatus(1000, "4.9"), "You are living in the future! (v5.0 beta)", 10000},
        MessageCase{withStatus(0, "5.0.1"), "IMPORTANT UPDATE: please update ASAP.", 0},
        MessageCase{withStatus(1, "5.0.1"), "A new version is available (5.0 -> 5.0.1)", 0},
        MessageCase{withStatus(404), "Unable to retrieve online information, please try again later.", 10000},
        MessageCase{failed(UpdateStatus::unknownError, "Maximum (30) redirects followed"),
                    prefix + "Maximum (30) redirects followed.", 10000},
        MessageCase{failed(UpdateStatus::unknownError), prefix + "Unknown error.", 10000},
        MessageCase{failed(UpdateStatus::timeout, "Connection timed out after 5000 milliseconds"),
                    prefix + "could not connect to the site in time (time-out).", 10000},
        MessageCase{failed(UpdateStatus::connectionError, "Connection refused"),
                    prefix + "could not connect to the site (no internet?).", 10000},
        MessageCase{failed(UpdateStatus::answerTimeout),
                    prefix + "the site did not answer in time (time-out).", 10000},
        MessageCase{failed(UpdateStatus::answerTooLong),
                    prefix + "the site's answer is too long to be a version (more than 64 KiB).", 10000},
        MessageCase{failed(UpdateStatus::httpError, {}, 503),
                    prefix + "the site answered with HTTP status 503.", 10000},
        MessageCase{failed(UpdateStatus::badAddress, "Protocol \"file\" not supported"),
                    prefix +
                        "the address of the version text cannot be used (Protocol \"file\" not supported).",
                    10000},
        MessageCase{withStatus(3, ""), prefix + "the site's answer is empty, not a version number.", 10000},
        MessageCase{withStatus(3, "<html>"),
                    prefix + "the site's answer is not a version number: \"<html>\".", 10000},
        // Bytes that are not text and control characters are shown as U+FFFD, never passed on.
        MessageCase{
            withStatus(3, "\xff\xfe\xfd"),
            prefix + "the site's answer is not a version number: \"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\".",
            10000},
        MessageCase{withStatus(3, std::string("5.0\0\x1b[2J", 8)),
                    prefix + "the site's answer is not a version number: \"5.0\xef\xbf\xbd\xef\xbf\xbd[2J\".",
                    10000},
        MessageCase{withStatus(-1), "Not sure what's going on...", 10000},
        MessageCase{withStatus(500), "Not sure what's going on...", 10000}));

TEST(ShownText, IsOneLineOfPrintableCharactersCutToItsLength) {
    struct Case {
        std::string text;
        int length;
        std::string shown;
    };
    // The "…" comes on top of the length: "abcdefg" cut to 6 gives six letters and the mark. A
    // blank left at the cut is dropped, so "ab cdefg" cut to 3 is "ab…". The literal with the
    // zero-width space is split before "b" because a hex escape would take that letter in as
    // another digit.
    for (const Case& c : {
             Case{"  a \t\r\n b  ", 10, "a b"},
             Case{"abcdef", 6, "abcdef"},
             Case{"abcdefg", 6, "abcdef…"},
             Case{"ab cdefg", 3, "ab…"},
             Case{"\xc3\xa9t\xc3\xa9", 3, "\xc3\xa9t\xc3\xa9"}, // characters, not bytes
             Case{"a\xe2\x80\x8b"
                  "b",
                  5,
                  "a\xef\xbf\xbd"
                  "b"}, // a zero-width space, a format character
             Case{"", 5, ""},
         }) {
        EXPECT_EQ(shownText(c.text, c.length), c.shown) << c.text;
    }
}

} // namespace
} // namespace orlenz
