// The GPS library's serial-port vocabulary: the port record, the list of
// the machine's ports with each one's line settings and whether another
// program holds it, and the names ports go by.
//
// Ports are named "COMn" (n from 1 to 127) or by a device path of at most
// 20 characters. "COMn" names come from a port table: the entries "COMn"
// of a port-link directory (links to devices; tests put pseudo-terminals
// there), then the machine's serial devices of /sys/class/tty, numbered
// ttyS<k> as COM<k+1>, ttyUSB<k> as COM<k+65>, ttyACM<k> as COM<k+97>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Wexogps {

constexpr int MAX_COM_PORT = 128;

struct GPSPortInfo {
  // 4800 baud, 8 data bits, no parity, one stop bit, no name.
  GPSPortInfo();
  // The name is cut to 20 characters.
  GPSPortInfo(const char* lpszName, std::int32_t nBaudRate, std::int32_t nParity,
              std::uint8_t nDataBits, std::int32_t nStopBits);

  char name[21];
  std::int32_t baudRate;
  std::int32_t parity; // 0 none, 1 odd, 2 even, 3 mark, 4 space
  std::uint8_t dataBits;
  std::int32_t stopBits; // 0 one, 1 one and a half, 2 two
};

class CCOMPortCollectionI {
public:
  virtual ~CCOMPortCollectionI() = default;
  virtual std::uint32_t GetCount() = 0;
  // The port's name with the default settings; nothing is opened.
  virtual bool GetPort(std::uint32_t nIndex, GPSPortInfo* pPort) = 0;
  // The port's current line settings (the defaults when another program
  // holds it, which *pbInUse then tells).
  virtual bool GetPortInfo(std::uint32_t nIndex, GPSPortInfo* pPort, bool* pbInUse) = 0;
};

// Lists the ports, in ascending number; nMaxPorts must be above 0.
bool EnumerateCOMPorts(std::unique_ptr<CCOMPortCollectionI>* pCOMPortCollection, int nMaxPorts);

// "COM<n>"; false when the buffer holds fewer than 7 characters.
bool FormatCOMPortName(int nNumber, char* szNameBuffer, std::size_t nBufferSize);
// The device name of a port: "\\.\" and the name, in lower case; false
// when it does not fit the buffer.
bool MakeDeviceName(const char* lpcszName, char* szNameBuffer, std::size_t nBufferSize);
// The device path a port name stands for; empty when it stands for none.
std::string ResolveCOMPortPath(const char* lpcszName);
// No port is remembered here: *pbFound becomes false.
bool FindRememberedGPSPort(bool* pbFound, GPSPortInfo* pPortInfo);

// The port table's sources. An empty path: no link directory (the start).
void SetCOMPortLinkDirectory(const std::string& strPath);
// Whether the machine's own serial devices are listed (they are at the start).
void SetSystemCOMPortsListed(bool bListed);

} // namespace Wexogps
