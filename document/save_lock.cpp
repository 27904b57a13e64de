#include "document/save_lock.h"

#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "document/posix_file.h"

namespace stravo {
namespace {

std::atomic<std::chrono::milliseconds::rep> lockWait{5000};

constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace

void SetSaveLockWait(std::chrono::milliseconds wait) { lockWait = wait.count(); }

bool TryLockForSave(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void LockForSave(int fd, const std::string& target) {
    // flock locks belong to the open file, so two saves in one process exclude each other
    // too; polling keeps the wait bounded without a timer signal.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWait.load());
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) FailOnFile("cannot lock", target, errno);
        if (std::chrono::steady_clock::now() >= deadline) {
            const std::string why = "another save of this file is running";
            std::string message = "cannot save '" + target;
            message += "': ";
            message += why;
            throw TFileError(message, why);
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace stravo
