#pragma once

#include <chrono>
#include <string>

namespace stravo {

class TWorkMeter;

/// How long a save waits for another save of the same file before it gives up: a few
/// seconds unless set.
void SetSaveLockWait(std::chrono::milliseconds wait);

/// Takes the advisory lock that lets one save at a time work on the open file `fd` (it is
/// released when the descriptor's last copy closes). Waits for a save that holds it, up to
/// the wait set, then throws TFileError ("another save of this file is running"); `target`
/// names the file in the error. A wait is told to `meter`, when there is one, which is checked
/// in with meanwhile and may stop it (TWorkCancelled).
void LockForSave(int fd, const std::string& target, TWorkMeter* meter = nullptr);

/// Takes the lock only where it is free now; false where another process holds it.
bool TryLockForSave(int fd);

}  // namespace stravo
