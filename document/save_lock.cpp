#include "document/save_lock.h"

#include <sys/file.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "document/posix_file.h"
#include "document/work_meter.h"

namespace stravo {
namespace {

std::atomic<std::chrono::milliseconds::rep> lockWait{5000};

constexpr std::chrono::milliseconds kPollInterval{20};

/// Tells a meter of a wait for another save, and of its end on every path out.
class TWaitNote {
  public:
    TWaitNote(TWorkMeter* meter, const std::string& target) : meter_(meter), target_(target) {}
    ~TWaitNote() {
        if (told_) meter_->NoteWaitForSave(target_, false);
    }
    TWaitNote(const TWaitNote&) = delete;
    TWaitNote& operator=(const TWaitNote&) = delete;

    void Tell() {
        if (told_ || meter_ == nullptr) return;
        meter_->NoteWaitForSave(target_, true);
        told_ = true;
    }

  private:
    TWorkMeter* meter_;
    const std::string& target_;
    bool told_ = false;
};

}  // namespace

void SetSaveLockWait(std::chrono::milliseconds wait) { lockWait = wait.count(); }

bool TryLockForSave(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void LockForSave(int fd, const std::string& target, TWorkMeter* meter) {
    // flock locks belong to the open file, so two saves in one process exclude each other
    // too; polling keeps the wait bounded without a timer signal.
    const auto wait = std::chrono::milliseconds(lockWait.load());
    const auto start = std::chrono::steady_clock::now();
    TWaitNote note(meter, target);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) FailOnFile("cannot lock", target, errno);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        // The bar fills as the time to give up draws near.
        note.Tell();
        CheckIn(meter, static_cast<std::uint64_t>(waited.count()),
                static_cast<std::uint64_t>(wait.count()));
        if (waited >= wait) {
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
