#pragma once

// A new file replaces its target by rename from a hidden temporary name; a kill between
// the link and the rename would leave that name behind. The names are written first to a
// locked record in the aside folder, and the next start removes those a kill left.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "document/aside_folder.h"
#include "document/posix_file.h"

namespace stravo {

/// How every temporary name of a save begins.
inline constexpr char kSaveTemporaryPrefix[] = ".stravo-save-";

/// One temporary name about to be linked: the file it will name, by folder and inode.
struct TPlannedLink {
    int folder = -1;  ///< the open folder the name goes in
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

/// The record of temporary names a save links, kept while it runs and removed when it ends.
class TLinkRecord {
  public:
    /// A record in the aside folder; none where no folder can be trusted, which only costs
    /// the tidying after a kill.
    static std::unique_ptr<TLinkRecord> Open();
    /// Removes the record: every name in it is renamed over its target or removed again.
    ~TLinkRecord();
    TLinkRecord(const TLinkRecord&) = delete;
    TLinkRecord& operator=(const TLinkRecord&) = delete;

    /// Writes `links` to the record and flushes it; false (and nothing to tidy for these
    /// names later) when that fails.
    bool Add(const std::vector<TPlannedLink>& links) noexcept;

  private:
    TLinkRecord(TTrustedFolder folder, std::string name, TUniqueFd fd);
    TTrustedFolder folder_;
    std::string name_;
    TUniqueFd fd_;
};

/// True for the name of a link record in an aside folder.
bool IsLinkRecordName(const std::string& name);

/// Removes the temporary names the record `name` in `folder` lists, where each still names
/// the very file recorded, then the record; a record still locked by its save is left alone.
void RemoveRecordedLinks(const TTrustedFolder& folder, const std::string& name);

}  // namespace stravo
