#include "app/handler_guard.h"

#include <QLoggingCategory>

namespace stravo {

// Off by default, so users see nothing; QT_LOGGING_RULES="stravo.handler.debug=true" shows
// a developer every error that ended an action.
Q_LOGGING_CATEGORY(lcHandler, "stravo.handler", QtInfoMsg)

namespace {

QString ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("an error of unknown type");
    }
}

}  // namespace

void DiscardException(const QObject* source, const std::exception_ptr& error) noexcept {
    // The action ends, the program goes on with the state it left; nothing is shown.
    try {
        if (!lcHandler().isDebugEnabled() || !error) return;
        const QString name = source != nullptr ? source->objectName() : QString();
        qCDebug(lcHandler).noquote() << "action ended by" << ErrorText(error) << "in"
                                     << (name.isEmpty() ? QStringLiteral("(unnamed)") : name);
    } catch (...) {
        // Logging must not fail the handler it reports on.
    }
}

}  // namespace stravo
