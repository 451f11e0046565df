/*
 * Turns the outcome of a version check into one status-bar text. updateMessage picks the wording
 * by status: the two results that announce a newer version stay until replaced, the others go
 * after ten seconds, failures included. What came from the site or from libcurl may hold any
 * bytes, so it passes through shownText before it is quoted; a published version that has passed
 * isDottedVersion goes in as it is.
 */
#include "updates/updateMessage.h"

#include <QString>
#include <QVector>

namespace orlenz {
namespace {

constexpr int shortTime = 10000;
constexpr int untilReplaced = 0;
// How much of a site's answer or of libcurl's description a message quotes.
constexpr int quotedCharacters = 40;
constexpr int describedCharacters = 120;

StatusMessage info(std::string text, int timeMs = shortTime) {
    return {std::move(text), timeMs, "info"};
}

// Failures go through info as well, so they carry the kind "info" and the short display time.
StatusMessage failure(const std::string& what) {
    return info("Error fetching version information: " + what);
}

std::string notAVersion(const std::string& answer) {
    // Tested after the clean-up, so an answer made up of blanks counts as empty too.
    const std::string shown = shownText(answer, quotedCharacters);
    if (shown.empty())
        return "the site's answer is empty, not a version number.";
    return "the site's answer is not a version number: \"" + shown + "\".";
}

} // namespace

std::string shownText(const std::string& text, int maxCharacters) {
    const QString decoded = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    // Counting code points rather than QChars keeps a character outside the BMP, which takes two
    // QChars, from being cut in half.
    const QVector<uint> codePoints = decoded.toUcs4();
    QString shown;
    int characters = 0;
    bool blank = false;
    for (const uint c : codePoints) {
        const bool isBlank = QChar::isSpace(c);
        if (isBlank) {
            // A blank is only remembered here and written once a visible character follows. That
            // merges runs into one space and drops blanks at both ends.
            blank = !shown.isEmpty();
            continue;
        }
        // The pending space counts towards the limit, so the cut leaves no space before the
        // ellipsis. With a limit of 5, "ab  cde" gives "ab cd…": the ellipsis comes on top of the
        // five.
        if (characters + (blank ? 1 : 0) >= maxCharacters) {
            shown += QStringLiteral("…");
            return shown.toStdString();
        }
        if (blank) {
            shown += QLatin1Char(' ');
            ++characters;
            blank = false;
        }
        // (every character of the categories Other_*: controls, formats, surrogates, unassigned)
        if (QChar::isPrint(c))
            shown += QString::fromUcs4(&c, 1);
        else
            shown += QChar(QChar::ReplacementCharacter);
        ++characters;
    }
    return shown.toStdString();
}

StatusMessage updateMessage(const VersionCheck& check, const std::string& localVersion) {
    switch (check.status) {
    case UpdateStatus::upToDate:
        return info("Orlenz is up-to-date (v" + localVersion + ")");
    case UpdateStatus::future:
        return info("You are living in the future! (v" + localVersion + " beta)");
    case UpdateStatus::importantUpdate:
        return info("IMPORTANT UPDATE: please update ASAP.", untilReplaced);
    case UpdateStatus::newVersion:
        return info("A new version is available (" + localVersion + " -> " + check.publishedVersion + ")",
                    untilReplaced);
    case UpdateStatus::notFound:
        return info("Unable to retrieve online information, please try again later.");
    case UpdateStatus::notAVersion:
        return failure(notAVersion(check.publishedVersion));
    case UpdateStatus::answerTimeout:
        return failure("the site did not answer in time (time-out).");
    case UpdateStatus::answerTooLong:
        return failure("the site's answer is too long to be a version (more than " +
                       std::to_string(httpBodyLimit / 1024) + " KiB).");
    case UpdateStatus::httpError:
        return failure("the site answered with HTTP status " + std::to_string(check.httpStatus) + ".");
    case UpdateStatus::badAddress:
        return failure("the address of the version text cannot be used (" +
                       shownText(check.detail, describedCharacters) + ").");
    case UpdateStatus::unknownError:
        return failure(check.detail.empty() ? std::string("Unknown error.")
                                            : shownText(check.detail, describedCharacters) + ".");
    case UpdateStatus::timeout:
        return failure("could not connect to the site in time (time-out).");
    case UpdateStatus::connectionError:
        return failure("could not connect to the site (no internet?).");
    }
    // Reached by a status value outside the enumerators, such as one cast from an int. Without a
    // default label, compilers can warn when a new enumerator has no case.
    return info("Not sure what's going on...");
}

} // namespace orlenz
