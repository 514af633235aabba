// A serial line's settings as termios holds them, in the library's values:
// one place that knows the termios flags, for the connection that writes
// them and the port list that reads them.
#pragma once

#include <termios.h>

#include <cstdint>

namespace Wexogps {

struct SSerialSettings {
  std::int32_t nBaudRate = 4800;
  std::uint8_t nDataBits = 8;
  std::int32_t nParity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
  std::int32_t nStopBits = 0; // 0 one, 2 two
};

bool ReadSerialSettings(int fd, SSerialSettings* pSettings);
SSerialSettings SettingsFromTermios(const termios& tio);
// The raw-mode termios of the settings over the line's current one; false
// for settings termios cannot express (see WriteSerialSettings).
bool MakeSerialTermios(const termios& current, const SSerialSettings& settings, termios* pTermios);
// Raw mode with the given settings. False, changing nothing, for a baud
// rate the system does not have, data bits outside 5 to 8 or one and a
// half stop bits (which termios cannot set).
bool WriteSerialSettings(int fd, const SSerialSettings& settings);

} // namespace Wexogps
