#include "document/memory_pages.h"

#include <sys/mman.h>

namespace stravo {

void PrefaultPages([[maybe_unused]] char* from, [[maybe_unused]] std::size_t length) noexcept {
#ifdef MADV_POPULATE_WRITE
    // Older kernels refuse it; the pages then fault in on first use.
    madvise(from, length, MADV_POPULATE_WRITE);
#endif
}

}  // namespace stravo
