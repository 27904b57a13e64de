#pragma once

#include <string>
#include <vector>

#include "batch/batch_options.h"

namespace stravo::batch {

/// Where the result of `file` goes under `options`; "-" for standard output.
std::string OutputPathFor(const TBatchOptions& options, const std::string& file);

/// Throws TUsageError when the results cannot go where asked: the output folder is no
/// folder, a result would fall on an input or on another result, or a file is named twice
/// for a save in place. Only looks at names, reads and writes nothing.
void CheckOutputPaths(const TBatchOptions& options);

}  // namespace stravo::batch
