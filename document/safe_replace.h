#pragma once

#include <functional>
#include <string>

namespace stravo {

class TWorkMeter;

/// Writes a whole file's new content to `fd` from its start, sequentially; `target` names
/// the file for error texts. Throws on failure.
using TContentWriter = std::function<void(int fd, const std::string& target)>;

/// Replaces the file `path` names (following symbolic links to the name they point at) with
/// what `write` writes, so that a failure at any point leaves the old file as it was and
/// nothing else behind; throws TFileError (or std::bad_alloc).
///
/// The new content goes to an unnamed file in the target's folder (a named temporary file
/// where the file system has none), which takes the old file's owner, group, extended
/// attributes, ACL and mode and then replaces it by rename. A file with more than one hard
/// link, in a folder the user may not write, or whose owner or group a new file could not
/// take, is instead written in place, after its bytes have been copied aside (in the
/// user's cache or runtime folder, with a record that lets the next start put them back
/// after a crash) so that a failure can put them back; such a save holds a lock on the file
/// and waits a few seconds at most for another save of it. Where the old bytes cannot be
/// put back it throws TTornFileError, which names their copy. A wait for another save is told
/// to `meter`, when there is one, which may stop it (TWorkCancelled).
void ReplaceFile(const std::string& path, const TContentWriter& write, TWorkMeter* meter = nullptr);

/// Steps of a save in place where a test may make it fail.
enum class TInPlaceStep {
    Written,      ///< the new content is written and flushed
    PuttingBack,  ///< the old bytes are about to be put back after a failure
};

/// A test's hook, run at each step with the file's descriptor; it throws to fail there.
using TInPlaceFault = void (*)(TInPlaceStep step, int fd);

/// Sets the hook for tests (none, the default, in the programs).
void SetInPlaceFaultForTests(TInPlaceFault fault);

}  // namespace stravo
