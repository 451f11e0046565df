#include "updates/versionCheck.h"

#include "loopbackServer.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <thread>
#include <tuple>

namespace orlenz {

// Stands outside the unnamed namespace because gtest finds it through the namespace of
// UpdateStatus. A failed comparison then shows the status as its number.
void PrintTo(UpdateStatus status, std::ostream* out) {
    *out << static_cast<int>(status);
}

namespace {

using orlenz::testing::FullBacklogPort;
using orlenz::testing::httpResponse;
using orlenz::testing::LoopbackServer;
using orlenz::testing::Reply;
using Clock = std::chrono::steady_clock;

// Covers connecting and reading only. The third time-out, the deadline for the whole request,
// keeps its longer default, so it is not what ends the failing cases.
const HttpTimeouts oneSecond{std::chrono::seconds(1), std::chrono::seconds(1)};

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied at once, because the text getenv points to may not survive the setenv that
            // follows.
            old_ = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        // A variable that was not set differs from one that was empty: without an old value it is
        // removed again, not set to "".
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Kept as a pointer, so the name must outlive the object, as the string literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

// Every request of these tests goes straight to 127.0.0.1, whatever proxy the environment names.
class LoopbackOnly : public ::testing::Test {
    // Being in the base class, it is set before the members of derived fixtures are built and
    // restored after they are gone.
    ScopedEnvironment noProxy_{"no_proxy", "127.0.0.1"};
};

// A site that serves fixed replies by path and answers 404 elsewhere.
LoopbackServer::Responder routes(std::map<std::string, Reply> replies) {
    // The function owns the map. Handler threads may call it at the same time, which needs no lock
    // since they only look up and copy.
    return [replies = std::move(replies)](const std::string& path) {
        const auto found = replies.find(path);
        return found != replies.end() ? found->second
                                      : Reply{Reply::answer, httpResponse("404 Not Found", "")};
    };
}

Reply ok(const std::string& body) {
    return {Reply::answer, httpResponse("200 OK", body)};
}

// The location may be a path on the same site or a whole address, as for /toUnreachable. The
// "\r\n" at its end is the one httpResponse expects of each extra header.
Reply redirectTo(const std::string& location) {
    return {Reply::answer, httpResponse("302 Found", "", "Location: " + location + "\r\n")};
}

struct AnswerCase {
    // Becomes the end of the test's name, so it must be unique in the table and consist of
    // letters, digits or underscores.
    const char* name;
    const char* localVersion;
    Reply reply; // what the site answers for /version
    UpdateStatus status;
    std::string publishedVersion;
};

// Without this, gtest would print a failing case as raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface rather than TestWithParam, because LoopbackOnly already brings the Test base
// and there may be only one.
class SiteAnswers : public LoopbackOnly, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SiteAnswers, GiveTheirStatusAndPublishedVersion) {
    const AnswerCase& c = GetParam();
    // /moved and /loop are there for the redirect rows: /loop points to itself without end, while
    // /elsewhere is not listed and so gives 404.
    LoopbackServer site(
        routes({{"/version", c.reply}, {"/moved", ok("5.0.1")}, {"/loop", redirectTo("/loop")}}));

    const VersionCheck check = checkupdates(c.localVersion, site.url("/version"), oneSecond);

    EXPECT_EQ(check.status, c.status);
    EXPECT_EQ(check.publishedVersion, c.publishedVersion);
    // Has to stop the test, since front() on an empty list is undefined. Only the first line is
    // compared, as a redirect adds further requests.
    ASSERT_FALSE(site.requestLines().empty());
    EXPECT_EQ(site.requestLines().front(), "GET /version HTTP/1.1");
}

// The text up to the first blank or line end is the version, and what follows is a remark.
// "important" in the remark turns newVersion into importantUpdate but leaves future as it is.
// Numbers count by value, so 5.0.0.0.0.10 is newer than 5.0.0.0.0.1. The row with NULs gives its
// length of 5, or the string would end at "5.0" and pass as a version. A body of "5.0.1" is
// ignored when the HTTP status is 404 or 500.
INSTANTIATE_TEST_SUITE_P(
    VersionCheck, SiteAnswers,
    ::testing::Values(
        AnswerCase{"Equal", "5.0", ok("5.0"), UpdateStatus::upToDate, "5.0"},
        AnswerCase{"LocalIsABeginningOfPublished", "5.0", ok("5.0.1"), UpdateStatus::newVersion, "5.0.1"},
        AnswerCase{"Older", "5.0", ok("4.9.9"), UpdateStatus::future, "4.9.9"},
        AnswerCase{"Newer", "5.0", ok("5.1"), UpdateStatus::newVersion, "5.1"},
        AnswerCase{"TenIsNewerThanFive", "5.0", ok("10.0"), UpdateStatus::newVersion, "10.0"},
        AnswerCase{"EveryNumberIsRead", "5.0", ok("10.0.1"), UpdateStatus::newVersion, "10.0.1"},
        AnswerCase{"LongVersionsAreReadWhole", "5.0.0.0.0.1", ok("5.0.0.0.0.10"), UpdateStatus::newVersion,
                   "5.0.0.0.0.10"},
        AnswerCase{"NineIsOlderThanTen", "10.0", ok("9.0.0"), UpdateStatus::future, "9.0.0"},
        AnswerCase{"MissingNumbersCountAsZero", "5.0", ok("5.0.0"), UpdateStatus::upToDate, "5.0.0"},
        AnswerCase{"LineEndAfterTheVersion", "5.0", ok("5.0\n"), UpdateStatus::upToDate, "5.0"},
        AnswerCase{"BlanksBeforeTheVersion", "5.0", ok("\r\n 5.0.1\n"), UpdateStatus::newVersion, "5.0.1"},
        AnswerCase{"Important", "5.0", ok("5.0.1 important fixes"), UpdateStatus::importantUpdate, "5.0.1"},
        AnswerCase{"ImportantIsCaseSensitive", "5.0", ok("5.0.1 Important fixes"), UpdateStatus::newVersion,
                   "5.0.1"},
        AnswerCase{"RemarkAfterALineEnd", "5.0", ok("5.0.10\nimportant"), UpdateStatus::importantUpdate,
                   "5.0.10"},
        AnswerCase{"ImportantDoesNotOutrankOlder", "5.0", ok("4.9.9 important"), UpdateStatus::future,
                   "4.9.9"},
        AnswerCase{"ShortVersion", "5.0", ok("5"), UpdateStatus::upToDate, "5"},
        AnswerCase{"ShortVersionOlder", "5.0", ok("4"), UpdateStatus::future, "4"},
        // Anything else is not a version; its first line is kept, as received, to be shown.
        AnswerCase{"EmptyBody", "5.0", ok(""), UpdateStatus::notAVersion, ""},
        AnswerCase{"OnlyBlanks", "5.0", ok(" \r\n"), UpdateStatus::notAVersion, ""},
        AnswerCase{"HtmlPage", "5.0", ok("<html>\n<body>5.0.1</body>"), UpdateStatus::notAVersion, "<html>"},
        AnswerCase{"Bytes", "5.0", ok("\xff\xfe\xfd"), UpdateStatus::notAVersion, "\xff\xfe\xfd"},
        AnswerCase{"NulCharacters", "5.0", ok(std::string("5.0\0\0", 5)), UpdateStatus::notAVersion,
                   std::string("5.0\0\0", 5)},
        AnswerCase{"LettersInTheVersion", "5.0", ok("5.0b1"), UpdateStatus::notAVersion, "5.0b1"},
        AnswerCase{"RemarkWithoutABlank", "5.0", ok("5.0.1important"), UpdateStatus::notAVersion,
                   "5.0.1important"},
        AnswerCase{"NotAsciiDigits", "5.0", ok("5.0.\xc3\xa9 important"), UpdateStatus::notAVersion,
                   "5.0.\xc3\xa9 important"},
        AnswerCase{"EmptyNumber", "5.0", ok("5..1"), UpdateStatus::notAVersion, "5..1"},
        AnswerCase{"TooLong", "5.0", ok(std::string(41, '5')), UpdateStatus::notAVersion,
                   std::string(41, '5')},
        AnswerCase{"NotFound",
                   "5.0",
                   {Reply::answer, httpResponse("404 Not Found", "5.0.1")},
                   UpdateStatus::notFound,
                   ""},
        AnswerCase{"ServerError",
                   "5.0",
                   {Reply::answer, httpResponse("500 Internal Server Error", "5.0.1")},
                   UpdateStatus::httpError,
                   ""},
        AnswerCase{"NoContent",
                   "5.0",
                   {Reply::answer, httpResponse("204 No Content", "")},
                   UpdateStatus::httpError,
                   ""},
        AnswerCase{"RedirectIsFollowed", "5.0", redirectTo("/moved"), UpdateStatus::newVersion, "5.0.1"},
        AnswerCase{"RedirectToMissing", "5.0", redirectTo("/elsewhere"), UpdateStatus::notFound, ""},
        AnswerCase{"EndlessRedirects", "5.0", redirectTo("/loop"), UpdateStatus::unknownError, ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A site that fails in each of the ways the check tells apart.
class FailingSite : public LoopbackOnly {
protected:
    // Must be declared before site, whose initializer asks it for the address that /toUnreachable
    // redirects to.
    FullBacklogPort unreachable;
    LoopbackServer site{routes({{"/silent", {Reply::silence, {}}},
                                {"/reset", {Reply::reset, {}}},
                                {"/toSilent", redirectTo("/silent")},
                                {"/toUnreachable", redirectTo(unreachable.url("/version"))}})};

    // Runs the check and returns its result, what it wrote to standard output (nothing: the
    // caller prints its console line) and the seconds it took.
    std::tuple<VersionCheck, std::string, double> check(const std::string& url,
                                                        const HttpTimeouts& timeouts) {
        ::testing::internal::CaptureStdout();
        const auto start = Clock::now();
        const VersionCheck result = checkupdates("5.0", url, timeouts);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        // Ends the capture begun above. gtest allows one capture of standard output at a time, so
        // a test must not start its own around this helper.
        return {result, ::testing::internal::GetCapturedStdout(), elapsed.count()};
    }
};

struct FailureCase {
    const char* name;
    // A function, not a string, because the ports are known only once the fixture exists, long
    // after the table is set up.
    std::function<std::string(const LoopbackServer& site, const FullBacklogPort& unreachable)> url;
    UpdateStatus status;
    // The words that the failure text has to begin with.
    const char* consoleKind;
    // 0.9 leaves some slack below the time-out of one second; 0.0 is for failures that involve no
    // waiting.
    double minimumSeconds; // the time-out that must have passed
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class Failures : public FailingSite, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, GiveTheirStatusAndWriteTheirKind) {
    const FailureCase& c = GetParam();
    const auto [result, console, seconds] = check(c.url(site, unreachable), oneSecond);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.publishedVersion, "");
    // rfind from position 0 can match only at the very start, so 0 means that the text begins with
    // consoleKind, and npos that it does not.
    EXPECT_EQ(result.failure.rfind(c.consoleKind, 0), 0u) << result.failure;
    EXPECT_EQ(console, "");
    EXPECT_GE(seconds, c.minimumSeconds);
}

// Waiting for a connection gives timeout, waiting for data answerTimeout. The rows with a redirect
// show that this holds for the last site reached, not just the first. closedPort is called inside
// its function, so the port is released right before the request. Port 99999 is above the highest
// possible one, 65535, which makes that address malformed.
INSTANTIATE_TEST_SUITE_P(
    VersionCheck, Failures,
    ::testing::Values(
        FailureCase{"ReadTimeout", [](auto& site, auto&) { return site.url("/silent"); },
                    UpdateStatus::answerTimeout, "Read timeout", 0.9},
        FailureCase{"ReadTimeoutAfterRedirect", [](auto& site, auto&) { return site.url("/toSilent"); },
                    UpdateStatus::answerTimeout, "Read timeout", 0.9},
        FailureCase{"ConnectTimeout", [](auto&, auto& unreachable) { return unreachable.url("/version"); },
                    UpdateStatus::timeout, "Timeout error", 0.9},
        FailureCase{"ConnectTimeoutAfterRedirect",
                    [](auto& site, auto&) { return site.url("/toUnreachable"); }, UpdateStatus::timeout,
                    "Timeout error", 0.9},
        FailureCase{"ConnectionReset", [](auto& site, auto&) { return site.url("/reset"); },
                    UpdateStatus::connectionError, "Connection error", 0.0},
        FailureCase{
            "ConnectionRefused",
            [](auto&, auto&) { return "http://127.0.0.1:" + std::to_string(testing::closedPort()) + "/"; },
            UpdateStatus::connectionError, "Connection error", 0.0},
        FailureCase{"MalformedAddress", [](auto&, auto&) { return std::string("http://127.0.0.1:99999/"); },
                    UpdateStatus::badAddress, "Address error", 0.0},
        FailureCase{"FileAddressRefused", [](auto&, auto&) { return std::string("file:///etc/hostname"); },
                    UpdateStatus::badAddress, "Address error", 0.0}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Time-outs far longer than any test runs: what ends a request early is then what the test did.
const HttpTimeouts minutes{std::chrono::seconds(120), std::chrono::seconds(120), std::chrono::seconds(240)};

// A stop asked for from another thread half a second into the check, while it waits for the
// connection or for data, ends it as stopped, not by a time-out.
TEST_F(FailingSite, AStopEndsTheCheckWhileItWaits) {
    // The first address accepts the request and stays silent, so the wait is for data; the second
    // never completes the connection.
    for (const std::string& url : {site.url("/silent"), unreachable.url("/version")}) {
        std::atomic<bool> stop{false};
        const auto start = Clock::now();
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            stop = true;
        });
        // Blocks this thread until the request ends, which is why the stop has to come from
        // another one.
        const HttpAnswer answer = httpGet(url, minutes, &stop);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        // Needed before stopper goes out of scope, as destroying a joinable thread ends the
        // program, and before stop goes, which the thread writes to.
        stopper.join();
        EXPECT_EQ(answer.failure, HttpFailure::stopped) << url;
        EXPECT_GE(elapsed.count(), 0.5) << url;
        // stop is still true, so this check is asked to stop from its beginning; it reports that
        // as unknownError.
        EXPECT_EQ(checkupdates("5.0", url, minutes, &stop).status, UpdateStatus::unknownError) << url;
    }
}

TEST(CompareVersions, NumberByNumberEveryNumber) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // 5.10 is above 5.9 because 10 > 9, leading zeros do not count, and missing numbers count as
    // 0, so 5 equals 5.0.0.0. The number of twenty nines does not fit into 64 bits, yet the .1 and
    // .2 after it must still decide.
    for (const Case& c :
         {Case{"5.0", "10.0", -1}, Case{"10.0", "9.9.9", 1}, Case{"5.0", "5.0.1", -1}, Case{"5.10", "5.9", 1},
          Case{"5.0", "05.00", 0}, Case{"5", "5.0.0.0", 0}, Case{"1.0.0.0.0.0.2", "1.0.0.0.0.0.10", -1},
          Case{"99999999999999999999.1", "99999999999999999999.2", -1}, Case{"5.0", "5.0", 0}}) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Swapping the two must turn the sign around, and leave 0 as it is.
        EXPECT_EQ(compareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(CompareVersions, AnythingButADottedVersionHasNoOrder) {
    // Covers blanks, line ends, signs, commas, letters and empty numbers. "5.0\0" is built with
    // its length of 4 so that the NUL stays in the text, and 41 digits are one more than allowed.
    for (const std::string& text :
         {std::string(), std::string("5.0b"), std::string("5..0"), std::string(".5"), std::string("5."),
          std::string(" 5.0"), std::string("5.0\n"), std::string("-5.0"), std::string("5,0"),
          std::string("5.0\0", 4), std::string(41, '5')}) {
        EXPECT_FALSE(isDottedVersion(text)) << text;
        // Tried on either side, since one bad version is enough to leave no order.
        EXPECT_EQ(compareVersions("5.0", text), std::nullopt) << text;
        EXPECT_EQ(compareVersions(text, "5.0"), std::nullopt) << text;
    }
    // The longest text accepted: 40 characters pass, 41 do not.
    EXPECT_TRUE(isDottedVersion(std::string(40, '5')));
}

// A site that trickles its answer or never ends it: the whole check is cut off at its deadline,
// and no more than httpBodyLimit bytes are kept. The site's bodies themselves end only after
// longestStream, far beyond the deadline, so that a body that arrived whole would show a deadline
// that did not hold.
TEST_F(LoopbackOnly, BodiesThatNeverEndAreCutOff) {
    LoopbackServer site(
        routes({{"/drip", {Reply::drip, "5"}}, {"/endless", {Reply::endless, std::string(4096, '5')}}}));
    // A drip sends a byte every half second, which keeps each wait below the read time-out of 1 s.
    // Only the deadline of 2 s can end it, after about four bytes.
    const HttpTimeouts shortDeadline{std::chrono::seconds(1), std::chrono::seconds(1),
                                     std::chrono::seconds(2)};

    const auto start = Clock::now();
    const HttpAnswer drip = httpGet(site.url("/drip"), shortDeadline);
    const std::chrono::duration<double> dripSeconds = Clock::now() - start;
    EXPECT_EQ(drip.failure, HttpFailure::deadline);
    // A little below 2 s to leave slack for the clock; a read time-out would have come after about
    // 1 s.
    EXPECT_GE(dripSeconds.count(), 1.9);
    EXPECT_FALSE(drip.body.empty()); // it did get bytes, only too slowly

    const HttpAnswer endless = httpGet(site.url("/endless"), shortDeadline);
    // The limit is reached long before the deadline here, so the failure is about length, not
    // time.
    EXPECT_EQ(endless.failure, HttpFailure::tooLong);
    EXPECT_LE(endless.body.size(), httpBodyLimit);

    // The same two sites through the whole check: a passed deadline becomes answerTimeout, a body
    // over the limit answerTooLong.
    EXPECT_EQ(checkupdates("5.0", site.url("/drip"), shortDeadline).status, UpdateStatus::answerTimeout);
    EXPECT_EQ(checkupdates("5.0", site.url("/endless"), shortDeadline).status, UpdateStatus::answerTooLong);
}

// A body announced longer than the limit is refused from its header.
TEST_F(LoopbackOnly, AnAnnouncedLongBodyIsTooLong) {
    // httpResponse writes the body's size into Content-Length, so the header announces exactly one
    // byte more than the limit.
    LoopbackServer site(routes({{"/long", ok(std::string(httpBodyLimit + 1, '5'))}}));
    EXPECT_EQ(httpGet(site.url("/long"), oneSecond).failure, HttpFailure::tooLong);
}

// The two time-outs at their real length of 5 seconds: each is its own kind, not the deadline of
// 10 seconds, and none comes early.
TEST_F(FailingSite, SilentSiteGivesAReadTimeoutAfterFiveSeconds) {
    const auto [result, console, seconds] = check(site.url("/silent"), HttpTimeouts{});
    EXPECT_EQ(result.status, UpdateStatus::answerTimeout);
    // The status alone would not do, because a passed deadline gives answerTimeout too.
    EXPECT_EQ(result.failure.rfind("Read timeout", 0), 0u) << result.failure;
    EXPECT_GE(seconds, 4.9);
}

TEST_F(FailingSite, UnreachableSiteGivesTimeoutAfterFiveSeconds) {
    // HttpTimeouts{} takes the default time-outs, the ones a caller gets who names none.
    const auto [result, console, seconds] = check(unreachable.url("/version"), HttpTimeouts{});
    EXPECT_EQ(result.status, UpdateStatus::timeout);
    EXPECT_GE(seconds, 4.9);
}

TEST_F(LoopbackOnly, EnvironmentChoosesTheAddress) {
    LoopbackServer site(routes({{"/published", ok("5.0")}}));
    // The string behind c_str() lasts only for this statement, which is enough because setenv
    // copies the value.
    const ScopedEnvironment address("ORLENZ_VERSION_URL", site.url("/published").c_str());

    EXPECT_EQ(versionUrl(), site.url("/published"));
    // Called without an address, so the one from the environment must be what it uses.
    const VersionCheck check = checkupdates("5.0");
    EXPECT_EQ(check.status, UpdateStatus::upToDate);
    EXPECT_EQ(check.publishedVersion, "5.0");
}

// Lets the tests below look at the scheme alone, so they hold for whatever address is built in.
std::string schemeOf(const std::string& url) {
    return QUrl(QString::fromStdString(url)).scheme().toStdString();
}

TEST(VersionUrl, BuiltInAddressIsHttpsWhenTheEnvironmentSetsNone) {
    // An empty value has to count as none. The object also notes the value from before the test,
    // so the variable is restored at the end even though it is removed in between.
    const ScopedEnvironment address("ORLENZ_VERSION_URL", "");
    EXPECT_EQ(schemeOf(versionUrl()), "https") << "empty variable: " << versionUrl();
    ::unsetenv("ORLENZ_VERSION_URL");
    EXPECT_EQ(schemeOf(versionUrl()), "https") << "no variable: " << versionUrl();
}

} // namespace
} // namespace orlenz
