// The GPS library's entry points for its callers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "wexogps/comports.h"
#include "wexogps/gps_interfaces.h"

namespace Wexogps {

// A connection that plays an open NMEA log file back (taking the file over
// and closing it), one step every nUpdateInterval milliseconds, starting
// again at the end when bLoop is set; and its pause and resume control,
// which must not outlive the connection. An interval of 0 is refused.
bool CreateFileGPSConnection(std::FILE* file, std::uint32_t nUpdateInterval, bool bLoop,
                             std::unique_ptr<CCharStreamI>* pConnection,
                             std::unique_ptr<CStreamControlI>* pControl);

// A connection to the receiver on a serial port at the record's settings;
// false (nothing stored) when the port cannot be opened: missing, not a
// character device, held by another program, or a name of more than 15
// characters.
bool CreateComConnection(const GPSPortInfo& port, std::unique_ptr<CCharStreamI>* pConnection);

// Searches every serial port for a GPS receiver (each at 4800, then 38400
// baud, reading only); *pPort gets the port and the rate it answered at.
bool DetectGPSPort(GPSPortInfo* pPort, bool* pbFound, int nMaxPorts);
// Whether a GPS receiver talks on the port at the record's settings; false
// when the port cannot be opened or read.
bool IsGPSPort(const GPSPortInfo& port, bool* pbIsGPSPort);

} // namespace Wexogps
