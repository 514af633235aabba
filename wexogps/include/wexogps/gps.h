// The GPS library's entry points for its callers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "wexogps/gps_interfaces.h"

namespace Wexogps {

// A connection that plays an open NMEA log file back (taking the file over
// and closing it), one step every nUpdateInterval milliseconds, starting
// again at the end when bLoop is set; and its pause and resume control,
// which must not outlive the connection. An interval of 0 is refused.
bool CreateFileGPSConnection(std::FILE* file, std::uint32_t nUpdateInterval, bool bLoop,
                             std::unique_ptr<CCharStreamI>* pConnection,
                             std::unique_ptr<CStreamControlI>* pControl);

} // namespace Wexogps
