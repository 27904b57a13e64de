#pragma once

// A save in place overwrites the only copy of the old text, so the old bytes are first
// kept aside, with a record of whose they are. A crash part way leaves both behind, and the
// next start puts the old text back.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "document/aside_folder.h"
#include "document/file_error.h"
#include "document/posix_file.h"

namespace stravo {

/// A save in place that failed part way and could not put the old text back: the file may
/// be part new, part old, and its old text is kept in CopyPath().
class TTornFileError : public TFileError {
  public:
    TTornFileError(const std::string& message, const std::string& reason, std::string copy)
        : TFileError(message, reason), copy_(std::move(copy)) {}
    /// Where the old text is kept.
    const std::string& CopyPath() const { return copy_; }

  private:
    std::string copy_;
};

/// The copy of a file's old bytes and the record of it, both flushed, kept while the file
/// is written in place; the record stays locked as long as this lives, so that recovery
/// leaves a running save alone.
class TSaveRecord {
  public:
    /// Records and copies the open file `file` (whose state is `old`, named `target` in the
    /// open folder `targetFolder`) into `folder`; once this returns, the write may begin.
    /// Throws TFileError, leaving nothing behind.
    TSaveRecord(TTrustedFolder folder, int file, const struct stat& old, int targetFolder,
                const std::string& target);
    /// Leaves record and copy for recovery unless the save settled.
    ~TSaveRecord();
    TSaveRecord(const TSaveRecord&) = delete;
    TSaveRecord& operator=(const TSaveRecord&) = delete;

    /// Writes the old bytes back over `file`; false when that fails.
    bool PutBack(int file) noexcept;
    /// The file is whole again (new or put back): record and copy go.
    void Settle() noexcept;
    /// Where the old bytes are kept.
    std::string CopyPath() const { return folder_.path + '/' + copyName_; }

  private:
    void SetState(const char* state);
    void RemoveAll() noexcept;

    TTrustedFolder folder_;
    std::string copyName_;
    std::string recordName_;
    TUniqueFd record_{-1};
    TUniqueFd copy_{-1};
    bool writing_ = false;
};

/// What recovery found of one save in place that did not finish.
struct TRecoveredSave {
    enum class TOutcome {
        Restored,  ///< the file's old text was put back
        CopyKept,  ///< the old text stays in `copy`: the file is gone, replaced, or unknown
        Failed,    ///< putting the old text back failed; `copy` still has it
    };
    TOutcome outcome;
    std::string target;  ///< the file saved; empty when no record names it
    std::string copy;    ///< the copy of its old text
    std::string reason;  ///< why the copy is kept or the restore failed
};

/// Settles every save in place that did not finish, in every trusted folder for copies: a
/// file still the one saved gets its old text back; a copy whose file is gone is kept.
/// Saves still running elsewhere are left alone. Any program calls this at its start.
std::vector<TRecoveredSave> RecoverUnfinishedSaves();

/// One sentence a user reads about `save`.
std::string DescribeRecoveredSave(const TRecoveredSave& save);

}  // namespace stravo
