#pragma once

#include <QString>
#include <exception>

namespace stravo {

/// Why an action failed, in a few words a user reads: the system's reason for a file
/// ("Permission denied", "No space left on device"), "not enough memory", or the error's own
/// text.
QString FailureReason(const std::exception_ptr& error);

/// The name of the file at `path`, in quotes, as the status bar and the message boxes name
/// a file.
QString QuotedFileName(const QString& path);

}  // namespace stravo
