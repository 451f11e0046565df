#include "updates/updateMessage.h"

namespace orlenz {
namespace {

constexpr int shortTime = 10000;
constexpr int untilReplaced = 0;

StatusMessage info(std::string text, int timeMs = shortTime) {
    return {std::move(text), timeMs, "info"};
}

} // namespace

StatusMessage updateMessage(UpdateStatus status, const std::string& localVersion,
                            const std::string& publishedVersion) {
    switch (status) {
    case UpdateStatus::upToDate:
        return info("Orlenz is up-to-date (v" + localVersion + ")");
    case UpdateStatus::future:
        return info("You are living in the future! (v" + localVersion + " beta)");
    case UpdateStatus::importantUpdate:
        return info("IMPORTANT UPDATE: please update ASAP.", untilReplaced);
    case UpdateStatus::newVersion:
        return info("A new version is available (" + localVersion + " -> " + publishedVersion + ")",
                    untilReplaced);
    case UpdateStatus::notFound:
        return info("Unable to retrieve online information, please try again later.");
    case UpdateStatus::unknownError:
        return info("Error fetching version information: Unknown error.");
    case UpdateStatus::timeout:
        return info("Error fetching online version information: Timeout error.");
    case UpdateStatus::connectionError:
        return info("Error fetching version information: Connection error (no internet?)");
    }
    return info("Not sure what's going on...");
}

} // namespace orlenz
