/*
 * Makes the short texts that tell a user what failed and in which file.
 */
#include "app/failure_text.h"

#include <QFileInfo>
#include <new>

#include "document/file_error.h"

namespace stravo {

QString FailureReason(const std::exception_ptr& error) {
    try {
        // Rethrown so that the catch clauses can tell its type; it must not be null.
        // std::bad_alloc has to stand before its base std::exception.
        std::rethrow_exception(error);
    } catch (const TFileError& e) {
        return QString::fromLocal8Bit(e.Reason());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("not enough memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

QString QuotedFileName(const QString& path) {
    return QStringLiteral("\u201C%1\u201D").arg(QFileInfo(path).fileName());
}

}  // namespace stravo
