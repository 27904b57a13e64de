#include "handler_guard.h"

namespace stravo {

void DiscardException(const QObject* /*source*/, const std::exception_ptr& /*error*/) noexcept {
    // Silent by design: the action ends, the program goes on with the state it left.
}

}  // namespace stravo
