#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

/// A replacement whose new file is written, with the old file's owner, attributes and mode,
/// but neither flushed nor in place yet: CommitReplaces finishes it, and dropping it leaves
/// the target as it was and nothing behind.
class TStagedReplace {
  public:
    struct TState;
    explicit TStagedReplace(std::unique_ptr<TState> state);
    TStagedReplace(TStagedReplace&&) noexcept;
    TStagedReplace& operator=(TStagedReplace&&) noexcept;
    ~TStagedReplace();
    /// The file replaced, links followed.
    const std::string& Target() const;

  private:
    friend std::vector<std::exception_ptr> CommitReplaces(std::vector<TStagedReplace>& staged);
    std::unique_ptr<TState> state_;
};

/// Writes a replacement of `path` as ReplaceFile does, short of the flush and the rename,
/// which wait for CommitReplaces; throws as ReplaceFile. A file that only a write in place
/// can keep whole (more than one link, a folder the user may not write) is saved completely
/// here already, flushed, and the staged replace has nothing left to do.
TStagedReplace StageReplace(const std::string& path, const TContentWriter& write);

/// Puts staged replacements in place, each entirely or not at all: one flush per file system
/// for all their new files, then the renames, then one flush per folder. Returns, for each,
/// what made it fail (null where it is in place); a failed one leaves its target as it was.
std::vector<std::exception_ptr> CommitReplaces(std::vector<TStagedReplace>& staged);

/// Steps of a save in place where a test may make it fail.
enum class TInPlaceStep {
    Written,      ///< the new content is written and flushed
    PuttingBack,  ///< the old bytes are about to be put back after a failure
};

/// A test's hook, run at each step with the file's descriptor; it throws to fail there.
using TInPlaceFault = void (*)(TInPlaceStep step, int fd);

/// Sets the hook for tests (none, the default, in the programs).
void SetInPlaceFaultForTests(TInPlaceFault fault);

/// A test's hook, run once a new file has its temporary name, before the rename over its
/// target.
using TLinkedFault = void (*)();

/// Sets that hook for tests (none, the default, in the programs).
void SetLinkedFaultForTests(TLinkedFault fault);

}  // namespace stravo
