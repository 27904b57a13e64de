#pragma once

namespace stravo {}  // namespace stravo
