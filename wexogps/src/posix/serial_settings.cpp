// termios to and from the library's serial line values.
#include "posix/serial_settings.h"

#include <termios.h>

namespace Wexogps {

namespace {

// Translates in both directions through two tables, one of baud rates and one of character sizes.
// Reading decodes the flags tcgetattr returns; writing starts from the line's current termios,
// builds a raw-mode copy and passes it to tcsetattr only once the values have been accepted.
struct Rate {
  std::int32_t baud;
  speed_t speed;
};

constexpr Rate rates[] = {{300, B300},     {600, B600},       {1200, B1200},    {2400, B2400},
                          {4800, B4800},   {9600, B9600},     {19200, B19200},  {38400, B38400},
                          {57600, B57600}, {115200, B115200}, {230400, B230400}};

// Indexed by data bits minus 5: 7 data bits pick sizes[2], which is CS7.
constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};

} // namespace

SSerialSettings SettingsFromTermios(const termios& tio)
{
  SSerialSettings settings;
  const speed_t speed = cfgetispeed(&tio);
  settings.nBaudRate = 0;
  // A speed missing from the table leaves the baud rate at 0, which MakeSerialTermios refuses.
  for (const Rate& rate : rates)
    if (rate.speed == speed)
      settings.nBaudRate = rate.baud;
  for (int i = 0; i < 4; ++i)
    if ((tio.c_cflag & CSIZE) == sizes[i])
      settings.nDataBits = static_cast<std::uint8_t>(5 + i);
  // PARODD depends on CMSPAR: with it the bit means mark (3), without it odd (1).
  if (!(tio.c_cflag & PARENB))
    settings.nParity = 0;
  else if (tio.c_cflag & CMSPAR)
    settings.nParity = (tio.c_cflag & PARODD) ? 3 : 4;
  else
    settings.nParity = (tio.c_cflag & PARODD) ? 1 : 2;
  settings.nStopBits = (tio.c_cflag & CSTOPB) ? 2 : 0;
  return settings;
}

bool ReadSerialSettings(int fd, SSerialSettings* pSettings)
{
  termios tio{};
  if (tcgetattr(fd, &tio) != 0)
    return false;
  *pSettings = SettingsFromTermios(tio);
  return true;
}

bool MakeSerialTermios(const termios& current, const SSerialSettings& settings, termios* pTermios)
{
  const Rate* pRate = nullptr;
  for (const Rate& rate : rates)
    if (rate.baud == settings.nBaudRate)
      pRate = &rate;
  if (!pRate || settings.nDataBits < 5 || settings.nDataBits > 8 || settings.nStopBits == 1 ||
      settings.nParity < 0 || settings.nParity > 4)
    return false;
  termios tio = current;
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  // cfmakeraw leaves CS8 set, and CS8 covers the bits of the smaller sizes: without this clearing,
  // or-ing in CS7 would still give 8 data bits.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  tio.c_cflag |= sizes[settings.nDataBits - 5];
  // Indexed by nParity, whose range of 0 to 4 was checked above.
  static constexpr tcflag_t parity_flags[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                              PARENB | CMSPAR};
  tio.c_cflag |= parity_flags[settings.nParity];
  if (settings.nStopBits == 2)
    tio.c_cflag |= CSTOPB;
  // Reads never block in the system: the connection waits with poll.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, pRate->speed) != 0 || cfsetospeed(&tio, pRate->speed) != 0)
    return false;
  *pTermios = tio;
  return true;
}

bool WriteSerialSettings(int fd, const SSerialSettings& settings)
{
  termios current{};
  termios wanted{};
  return tcgetattr(fd, &current) == 0 && MakeSerialTermios(current, settings, &wanted) &&
         tcsetattr(fd, TCSANOW, &wanted) == 0;
}

} // namespace Wexogps
