/*
 * Holds the out-of-line virtual members of the stop exception and the meter interface.
 */
#include "document/work_meter.h"

namespace stravo {

const char* TWorkCancelled::what() const noexcept { return "stopped"; }

TWorkMeter::~TWorkMeter() = default;

}  // namespace stravo
