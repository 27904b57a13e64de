/*
 * Gives the work meter's out-of-line members their bodies; the default wait notice does nothing.
 */
#include "document/work_meter.h"

namespace stravo {

const char* TWorkCancelled::what() const noexcept { return "stopped"; }

TWorkMeter::~TWorkMeter() = default;

void TWorkMeter::NoteWaitForSave(const std::string& /*path*/, bool /*waiting*/) {}

}  // namespace stravo
