// The serial-port vocabulary over POSIX: the port table from a link
// directory and /sys/class/tty, line settings read with termios, and "in
// use" from an exclusive advisory lock, which every program that opens a
// port through this library takes for as long as it holds the port.
#include "wexogps/comports.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "posix/serial_settings.h"
#include "wexogps/check.h"
#include "wexogps/logger.h"
#include "wexogps/platform.h"

namespace Wexogps {

namespace {

// Ties COM numbers to device paths in both directions: enumeration collects numbers from the link
// directory and /sys/class/tty, and ResolveCOMPortPath turns a number back into a path, trying the
// links first. GetPortInfo joins the two by opening the resolved path to test its lock and read
// its settings. These sources are shared by the whole process; readers copy them under the mutex
// and scan directories after releasing it.
struct Port_table_sources {
  std::mutex mutex;
  std::string link_directory;
  bool system_ports = true;
};

Port_table_sources& sources()
{
  // Built on first use, so a caller running during static initialization still finds it ready.
  static Port_table_sources instance;
  return instance;
}

// The number of a "COM<n>" name (any letter case), 0 when it is none.
int com_number(const char* lpszName)
{
  if (std::strlen(lpszName) < 4 || strncasecmp(lpszName, "COM", 3) != 0)
    return 0;
  return std::atoi(lpszName + 3);
}

// Each family owns an inclusive range of COM numbers. The ranges must not overlap, or a number
// would no longer lead back to one device: ttyUSB0 is 65, and 65 resolves to /dev/ttyUSB0.
struct System_family {
  const char* prefix;
  int first_number;
  int last_number;
};

// How the machine's serial devices are numbered.
constexpr System_family system_families[] = {
    {"ttyS", 1, 64}, {"ttyUSB", 65, 96}, {"ttyACM", 97, MAX_COM_PORT - 1}};

// The number of a /sys/class/tty entry, 0 when it is not a serial device
// of a listed family.
int system_number(const char* lpszEntry)
{
  for (const System_family& family : system_families) {
    const std::size_t length = std::strlen(family.prefix);
    // The digit test keeps out names that merely share a prefix: ttySAC0 starts with ttyS but goes
    // on with a letter.
    if (std::strncmp(lpszEntry, family.prefix, length) != 0 || !std::isdigit(lpszEntry[length]))
      continue;
    const int number = family.first_number + std::atoi(lpszEntry + length);
    // A device past its family's range is left out instead of taking a neighbour's number: ttyS64
    // would come to 65, which belongs to ttyUSB0.
    return number <= family.last_number ? number : 0;
  }
  return 0;
}

bool has_device_entry(const std::string& entry)
{
  struct stat info {};
  return stat(("/sys/class/tty/" + entry + "/device").c_str(), &info) == 0;
}

template <typename Visit>
void for_each_entry(const std::string& directory, Visit visit)
{
  DIR* dir = opendir(directory.c_str());
  // A directory that cannot be opened counts as empty, so a missing one does not make an
  // enumeration fail.
  if (!dir)
    return;
  // The name belongs to the directory stream and may be overwritten by the next readdir, so a
  // visitor must copy what it keeps. "." and ".." are passed too; the visitors' number tests drop
  // them.
  while (const dirent* entry = readdir(dir))
    visit(entry->d_name);
  closedir(dir);
}

} // namespace

// Applies from the next enumeration or name resolution on; an empty path turns the link lookup
// off.
void SetCOMPortLinkDirectory(const std::string& strPath)
{
  std::lock_guard<std::mutex> lock(sources().mutex);
  sources().link_directory = strPath;
}

void SetSystemCOMPortsListed(bool bListed)
{
  std::lock_guard<std::mutex> lock(sources().mutex);
  sources().system_ports = bListed;
}

GPSPortInfo::GPSPortInfo() : GPSPortInfo("", 4800, 0, 8, 0) {}

GPSPortInfo::GPSPortInfo(const char* lpszName, std::int32_t nBaudRate, std::int32_t nParity,
                         std::uint8_t nDataBits, std::int32_t nStopBits)
    : baudRate(nBaudRate), parity(nParity), dataBits(nDataBits), stopBits(nStopBits)
{
  SafeStrCopy(name, lpszName, sizeof name);
}

bool FormatCOMPortName(int nNumber, char* szNameBuffer, std::size_t nBufferSize)
{
  WEXOGPS_REQUIRE(szNameBuffer != NULL);
  WEXOGPS_REQUIRE(nBufferSize > 0);
  WEXOGPS_REQUIRE(nNumber > 0);
  WEXOGPS_REQUIRE(nNumber < MAX_COM_PORT);
  // Seven bytes hold "COM", three digits and the terminator. The test does not depend on the
  // number, so a shorter name needs the same room.
  if (nBufferSize < 7)
    return false;
  std::snprintf(szNameBuffer, nBufferSize, "COM%d", nNumber);
  return true;
}

bool MakeDeviceName(const char* lpcszName, char* szNameBuffer, std::size_t nBufferSize)
{
  WEXOGPS_REQUIRE((lpcszName) != NULL);
  WEXOGPS_REQUIRE((szNameBuffer) != NULL);
  // The prefix takes four characters and the terminator one: a 20-byte buffer accepts a name of up
  // to 15 characters.
  if (std::strlen(lpcszName) + 4 > nBufferSize - 1)
    return false;
  std::snprintf(szNameBuffer, nBufferSize, "\\\\.\\%s", lpcszName);
  for (char* p = szNameBuffer; *p; ++p)
    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return true;
}

std::string ResolveCOMPortPath(const char* lpcszName)
{
  std::string name = lpcszName ? lpcszName : "";
  // A search that may only match at position 0 is a prefix test; the device form and the plain
  // name resolve alike.
  if (name.rfind("\\\\.\\", 0) == 0)
    name = name.substr(4);
  // An absolute path is taken as it stands, outside the port table and without a check that it
  // exists.
  if (!name.empty() && name[0] == '/')
    return name;
  const int number = com_number(name.c_str());
  if (number <= 0 || number >= MAX_COM_PORT)
    return {};
  std::string link_directory;
  bool system_ports = false;
  {
    std::lock_guard<std::mutex> lock(sources().mutex);
    link_directory = sources().link_directory;
    system_ports = sources().system_ports;
  }
  if (!link_directory.empty()) {
    std::string found;
    for_each_entry(link_directory, [&](const char* entry) {
      // The first match in directory order wins; names differing only in letter case carry the
      // same number.
      if (found.empty() && com_number(entry) == number)
        found = link_directory + "/" + entry;
    });
    if (!found.empty())
      return found;
  }
  // The path is computed, not looked up: 97 gives /dev/ttyACM0 whether or not that device exists,
  // which the caller learns on opening it.
  if (system_ports)
    for (const System_family& family : system_families)
      if (number >= family.first_number && number <= family.last_number)
        return "/dev/" + std::string(family.prefix) + std::to_string(number - family.first_number);
  return {};
}

// Succeeds with nothing found and leaves pPortInfo untouched, so callers must look at pbFound, not
// only at the result.
bool FindRememberedGPSPort(bool* pbFound, GPSPortInfo* pPortInfo)
{
  WEXOGPS_REQUIRE(pbFound != NULL);
  WEXOGPS_REQUIRE(pPortInfo != NULL);
  *pbFound = false;
  return true;
}

// The ports of the table, by number.
class CCOMPortCollection : public CCOMPortCollectionI {
public:
  bool Enumerate(int nMaxPorts);
  std::uint32_t GetCount() override { return static_cast<std::uint32_t>(m_ports.size()); }
  bool GetPort(std::uint32_t nIndex, GPSPortInfo* pPort) override;
  bool GetPortInfo(std::uint32_t nIndex, GPSPortInfo* pPort, bool* pbInUse) override;

private:
  bool m_bEnumerated = false;
  // Only numbers are kept; names and paths are derived again on each request, so a link changed
  // after the enumeration is followed.
  std::vector<std::int32_t> m_ports;
};

bool CCOMPortCollection::Enumerate(int nMaxPorts)
{
  WEXOGPS_REQUIRE(nMaxPorts > 0);
  m_bEnumerated = false;
  m_ports.clear();
  std::string link_directory;
  bool system_ports = false;
  {
    std::lock_guard<std::mutex> lock(sources().mutex);
    link_directory = sources().link_directory;
    system_ports = sources().system_ports;
  }
  if (!link_directory.empty())
    for_each_entry(link_directory, [&](const char* entry) {
      if (const int number = com_number(entry))
        m_ports.push_back(number);
    });
  if (system_ports)
    for_each_entry("/sys/class/tty", [&](const char* entry) {
      const int number = system_number(entry);
      if (number && has_device_entry(entry))
        m_ports.push_back(number);
    });
  // readdir promises no order; sorting makes an index follow the port numbers.
  std::sort(m_ports.begin(), m_ports.end());
  m_bEnumerated = true;
  return true;
}

// Fills in the name and default line settings without opening the device; GetPortInfo is the one
// that asks it.
bool CCOMPortCollection::GetPort(std::uint32_t nIndex, GPSPortInfo* pPort)
{
  WEXOGPS_REQUIRE(nIndex < GetCount());
  WEXOGPS_REQUIRE(pPort != NULL);
  char szName[21];
  std::snprintf(szName, sizeof szName, "COM%d", static_cast<int>(m_ports[nIndex]));
  *pPort = GPSPortInfo(szName, 4800, 0, 8, 0);
  return true;
}

bool CCOMPortCollection::GetPortInfo(std::uint32_t nIndex, GPSPortInfo* pPort, bool* pbInUse)
{
  WEXOGPS_REQUIRE(nIndex < GetCount());
  WEXOGPS_REQUIRE((pPort) != NULL);
  WEXOGPS_REQUIRE((pbInUse) != NULL);
  CScopeTracer trace("Obtaining port");
  try {
    char szName[20];
    char szDevice[20];
    CheckOrThrow(FormatCOMPortName(m_ports[nIndex], szName, sizeof szName));
    CheckOrThrow(MakeDeviceName(szName, szDevice, sizeof szDevice));
    const std::string path = ResolveCOMPortPath(szName);
    // Reading suffices for the lock and the settings. O_NONBLOCK avoids waiting for a carrier, and
    // O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    // A port with no path, or one that cannot be opened, is reported as in use, with the default
    // settings and a successful result.
    bool bInUse = fd < 0;
    SSerialSettings settings;
    bool bRead = false;
    if (fd >= 0) {
      // Held by another program when its exclusive lock is taken.
      bInUse = flock(fd, LOCK_EX | LOCK_NB) != 0;
      if (!bInUse)
        bRead = ReadSerialSettings(fd, &settings);
      // Closing also gives up the lock taken above, so the probe holds the port only briefly.
      close(fd);
    }
    LogFormat(GetLogger(), "Create file returned: %X\n", static_cast<unsigned>(fd));
    SafeStrCopy(pPort->name, szName, 20);
    const GPSPortInfo defaults;
    pPort->baudRate = bRead ? settings.nBaudRate : defaults.baudRate;
    pPort->dataBits = bRead ? settings.nDataBits : defaults.dataBits;
    pPort->parity = bRead ? ParityFromSystem(settings.nParity) : defaults.parity;
    pPort->stopBits = bRead ? StopBitsFromSystem(settings.nStopBits) : defaults.stopBits;
    *pbInUse = bInUse;
    return true;
  } catch (const std::exception&) {
    GetLogger()->Log("Error!\n");
    return false;
  }
}

bool EnumerateCOMPorts(std::unique_ptr<CCOMPortCollectionI>* pCOMPortCollection, int nMaxPorts)
{
  WEXOGPS_REQUIRE(pCOMPortCollection != NULL);
  try {
    auto collection = std::make_unique<CCOMPortCollection>();
    // The caller's pointer is assigned only after this succeeds; on failure it keeps what it held.
    CheckOrThrow(collection->Enumerate(nMaxPorts));
    *pCOMPortCollection = std::move(collection);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace Wexogps
