#pragma once
// The programs a test starts, detached ones included: while an object of this class lives, the
// test process adopts every process that its children leave behind (it is their "subreaper"), so
// that the test can wait until every program it started, directly or not, has ended, and then
// look at what they did. Waiting for that, rather than for a fixed time, makes "this program never
// ran" certain on a machine of any speed.

#include <cerrno>
#include <chrono>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

namespace orlenz {

class StartedPrograms {
public:
    StartedPrograms() { ::prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L); }
    ~StartedPrograms() { ::prctl(PR_SET_CHILD_SUBREAPER, 0L, 0L, 0L, 0L); }
    StartedPrograms(const StartedPrograms&) = delete;
    StartedPrograms& operator=(const StartedPrograms&) = delete;

    // Reaps the test's child processes until none is left; false when some still run after
    // `bound`.
    static bool waitUntilAllEnded(std::chrono::seconds bound = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            int status = 0;
            const pid_t reaped = ::waitpid(-1, &status, WNOHANG);
            if (reaped < 0 && errno == ECHILD)
                return true;
            if (reaped > 0)
                continue;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

} // namespace orlenz
