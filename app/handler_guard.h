#pragma once

#include <QObject>
#include <exception>
#include <utility>

namespace stravo {

/// The application's handler for an error that ended a user action: it drops the error
/// without a message; the logging category "stravo.handler" (off by default) records it.
void DiscardException(const QObject* source, const std::exception_ptr& error) noexcept;

/// Runs the body of one handler so that no exception ever reaches Qt's event loop: an error
/// ends the body where it occurs and goes to DiscardException.
template <class Body>
void RunHandler(const QObject* source, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        DiscardException(source, std::current_exception());
    }
}

/// Connects `signal` of `sender` to `handler` (callable with no arguments), which then runs
/// through RunHandler for as long as `context` lives.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, const QObject* context,
                                       Handler handler) {
    return QObject::connect(sender, signal, context, [sender, handler = std::move(handler)] {
        RunHandler(sender, handler);
    });
}

}  // namespace stravo
