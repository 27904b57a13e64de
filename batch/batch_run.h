#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "batch/batch_options.h"
#include "operations/recipe.h"

namespace stravo::batch {

/// What became of a batch.
struct TBatchOutcome {
    std::size_t files = 0;
    std::size_t failed = 0;
    std::uint64_t bytes = 0;  ///< read, in all
};

/// Runs `recipe` over every file of `options` on its jobs: loads, runs and saves (or
/// reports) each, naming each file that fails and its reason on `errors` while the others
/// go on. Reports (--dry-run, --diff) and standard input's result go to `out`, in the
/// order the files were named.
TBatchOutcome RunBatch(const TBatchOptions& options, const TRecipe& recipe, std::FILE* out,
                       std::FILE* errors);

/// The one line that ends a batch ("12 files: 10 saved, 2 failed; 1.2 MB in 0.4 s").
std::string SummaryLine(const TBatchOptions& options, const TBatchOutcome& outcome, double seconds);

}  // namespace stravo::batch
