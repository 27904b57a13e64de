#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/batch_options.h"
#include "document/line_list.h"
#include "document/safe_replace.h"
#include "operations/recipe.h"

namespace stravo::batch {

/// One file of a batch, run through the recipe: what it had, what it became, and what
/// remains to be done to save it.
struct TFileResult {
    std::uint64_t bytesRead = 0;  ///< of standard input, which has no size beforehand
    std::size_t rowsIn = 0;
    std::size_t rowsOut = 0;
    std::size_t rowsChanged = 0;
    std::string report;                    ///< for standard output: the counts, the diff
    std::optional<TStagedReplace> staged;  ///< a save waiting to be put in place
};

/// Loads `file` into `list` (empty, fresh), runs `recipe` on it and, as `options` ask,
/// reports it or writes its result: standard input's to `stdoutFd`, a file's staged beside
/// its output. Throws what makes the file fail, in words.
TFileResult RunFile(const TBatchOptions& options, const TRecipe& recipe, const std::string& file,
                    TLineList& list, int stdoutFd);

}  // namespace stravo::batch
