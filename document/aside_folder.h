#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "document/posix_file.h"

namespace stravo {

/// A folder for copies of old text, opened and found safe to write them in: reached through
/// no symbolic link, owned by this user and closed to everyone else (mode 0700).
struct TTrustedFolder {
    std::string path;
    TUniqueFd fd;
};

/// Where copies of old text may go, in the order they are tried: $XDG_CACHE_HOME/stravo,
/// ~/.cache/stravo and $XDG_RUNTIME_DIR/stravo, each where its variable is an absolute path.
std::vector<std::string> AsideFolderCandidates();

/// Opens the folder `path` and checks it on the opened descriptor; with `create`, makes it
/// and the folders missing above it, though only inside folders this user owns. Throws
/// TFileError saying why the folder cannot be trusted.
TTrustedFolder OpenTrustedFolder(const std::string& path, bool create);

/// The first of AsideFolderCandidates that can be trusted, made where missing; throws
/// TFileError with each candidate's reason when none can.
TTrustedFolder OpenAsideFolder();

/// Opens the record `name` in `folder` (with `flags` besides no-follow, close-on-exec and
/// non-blocking) to settle what a killed save left, locked and with its status in `opened`;
/// an invalid descriptor where it is gone, a running save holds it, or it was settled and
/// replaced while this waited for it.
TUniqueFd OpenRecordToSettle(const TTrustedFolder& folder, const std::string& name, int flags,
                             struct stat& opened);

}  // namespace stravo
