/*
 * Works out where each result goes and refuses a batch whose results would collide. The check
 * first records the identity of the inputs, then tests each planned output against them and
 * against the other outputs. It relies on the same path function as the saving, so what is checked
 * is what gets written. It throws at the first conflict.
 */
#include "batch/output_paths.h"

#include <sys/stat.h>

#include <map>
#include <utility>

namespace stravo::batch {
namespace {

std::string NameOf(const std::string& path) {
    // "in/x.txt" gives "x.txt", and "a/b/" gives "b".
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

/// The file a path names, when it names one, as device and inode.
using TFileId = std::pair<dev_t, ino_t>;
bool IdOf(const std::string& path, TFileId& id) {
    struct stat info {};
    // stat follows symbolic links, so a link and its target, or two hard links, have the same
    // identity although their paths differ.
    if (::stat(path.c_str(), &info) != 0) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

}  // namespace

std::string OutputPathFor(const TBatchOptions& options, const std::string& file) {
    if (file == "-") return "-";
    switch (options.mode) {
        case TOutputMode::Folder:
            return options.folder + (options.folder.ends_with('/') ? "" : "/") + NameOf(file);
        case TOutputMode::Suffix:
            return file + options.suffix;
        case TOutputMode::InPlace:
        case TOutputMode::None:
            break;
    }
    return file;
}

void CheckOutputPaths(const TBatchOptions& options) {
    if (options.mode == TOutputMode::Folder) {
        struct stat info {};
        // Stands before the Writes() test, so a dry run or a diff also reports a bad folder.
        if (::stat(options.folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            throw TUsageError("--output-folder: '" + options.folder + "' is no folder");
        }
    }
    if (!options.Writes()) return;
    std::map<TFileId, std::string> inputs;
    for (const std::string& file : options.files) {
        TFileId id;
        // A path that cannot be looked up has no identity to compare and is passed over here.
        if (file == "-" || !IdOf(file, id)) continue;
        const auto [at, added] = inputs.emplace(id, file);
        if (!added) {
            throw TUsageError("'" + file + "' and '" + at->second + "' are the same file");
        }
    }
    // In place, each output is its own input, and the loop above has already ruled out duplicates.
    if (options.mode == TOutputMode::InPlace) return;
    std::map<std::string, std::string> outputs;
    for (const std::string& file : options.files) {
        if (file == "-") continue;
        const std::string output = OutputPathFor(options, file);
        TFileId id;
        // With the suffix ".new" and the inputs "x" and "x.new", the result of "x" would overwrite
        // the second input.
        if (IdOf(output, id)) {
            if (const auto input = inputs.find(id); input != inputs.end()) {
                throw TUsageError("the result of '" + file + "' would replace the input '" +
                                  input->second + "'");
            }
        }
        // Compared as text, because outputs may not exist yet: "a/x.txt" and "b/x.txt" both become
        // "out/x.txt" in the folder "out".
        const auto [at, added] = outputs.emplace(output, file);
        if (!added) {
            std::string message = "the results of '" + at->second + "' and '";
            message += file;
            message += "' would both go to '";
            message += output;
            message += "'";
            throw TUsageError(message);
        }
    }
}

}  // namespace stravo::batch
