#pragma once

#include <chrono>
#include <string>

namespace stravo {

/// How long a save waits for another save of the same file before it gives up: a few
/// seconds unless set.
void SetSaveLockWait(std::chrono::milliseconds wait);

/// Takes the advisory lock that lets one save at a time work on the open file `fd` (it is
/// released when the descriptor's last copy closes). Waits for a save that holds it, up to
/// the wait set, then throws TFileError ("another save of this file is running"); `target`
/// names the file in the error.
void LockForSave(int fd, const std::string& target);

/// Takes the lock only where it is free now; false where another process holds it.
bool TryLockForSave(int fd);

}  // namespace stravo
