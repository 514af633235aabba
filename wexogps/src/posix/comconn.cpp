// The serial connection over POSIX: open, termios, poll and read.
#include "posix/comconn.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <string>

#include "posix/serial_settings.h"
#include "wexogps/logger.h"

namespace Wexogps {

bool CreateComConnection(const GPSPortInfo& port, std::unique_ptr<CCharStreamI>* pConnection)
{
  WEXOGPS_REQUIRE(pConnection != NULL);
  try {
    auto connection = std::make_unique<CComConnection>();
    if (!connection->Open(port))
      return false;
    *pConnection = std::move(connection);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CComConnection::Open(const GPSPortInfo& port)
{
  CScopeTracer trace("Initializing connection to port");
  CLogger* pLogger = GetLogger();
  const bool bLocked = m_csFile.Lock();
  WEXOGPS_REQUIRE(bLocked);
  bool bResult = false;
  try {
    if (m_bOpen) {
      CheckOrThrow(close(m_hFile) == 0);
      m_hFile = -1;
      m_bOpen = false;
    }
    if (m_wakeRead < 0) {
      int fds[2];
      CheckOrThrow(pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0);
      m_wakeRead = fds[0];
      m_wakeWrite = fds[1];
    }
    LogFormat(pLogger, "COM port name before correction: %s\n", port.name);
    char szDevice[20];
    CheckOrThrow(MakeDeviceName(port.name, szDevice, sizeof szDevice));
    const std::string path = ResolveCOMPortPath(port.name);
    // Any device a user names may be opened: never as the controlling
    // terminal, never blocking on the carrier.
    m_hFile = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    const int nError = path.empty() ? ENOENT : errno;
    LogFormat(pLogger, "Create file on %s returned: %x\n", path.c_str(),
              static_cast<unsigned>(m_hFile));
    if (m_hFile < 0) {
      LogFormat(pLogger, "Last error returned %d\n", nError);
      CheckOrThrow(false);
    }
    struct stat info {};
    CheckOrThrow(fstat(m_hFile, &info) == 0 && S_ISCHR(info.st_mode));
    // A port another program holds is left to it.
    CheckOrThrow(flock(m_hFile, LOCK_EX | LOCK_NB) == 0);
    ioctl(m_hFile, TIOCEXCL);

    SSerialSettings settings;
    settings.nBaudRate = port.baudRate;
    settings.nDataBits = port.dataBits;
    settings.nParity = ParityToSystem(port.parity);
    settings.nStopBits = StopBitsToSystem(port.stopBits);
    pLogger->Log("Trying to setup communication parameters...\n");
    const bool bSet = WriteSerialSettings(m_hFile, settings);
    pLogger->Log(bSet ? "Communication parameters setup succeeded\n"
                      : "Communication parameters setup failed\n");
    // Bytes that came before the line had these settings were received at
    // another rate: they are dropped, so that a probe at this rate does not
    // judge the port by them.
    if (bSet)
      tcflush(m_hFile, TCIFLUSH);
    // The 700 ms wait for a first byte is poll's, in Read.
    pLogger->Log("Trying to setup port timeouts\n");
    pLogger->Log("Timeouts setup succeeded\n");
    bResult = true;
  } catch (const std::exception&) {
    pLogger->Log("Error!\n");
  }
  m_bOpen = bResult;
  m_csFile.Unlock();
  return bResult;
}

bool CComConnection::Read(char* lpszBuffer, std::uint32_t nBufferSize, std::uint32_t* pnCharsRead)
{
  WEXOGPS_REQUIRE(nBufferSize > 0);
  WEXOGPS_REQUIRE((lpszBuffer) != NULL);
  WEXOGPS_REQUIRE((pnCharsRead) != NULL);
  const bool bLocked = m_csFile.Lock();
  WEXOGPS_REQUIRE(bLocked);
  *pnCharsRead = 0;
  int nError = EBADF;
  bool bResult = false;
  if (m_bOpen) {
    pollfd waits[2] = {{m_hFile, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
    const pollfd& wait = waits[0];
    const int nReady = poll(waits, 2, READ_WAIT_MS);
    if (nReady > 0 && (waits[1].revents & POLLIN)) {
      // Interrupted: the wake-up bytes are used up, nothing is read.
      char drained[16];
      while (read(m_wakeRead, drained, sizeof drained) > 0) {
      }
      bResult = true;
    } else if (nReady == 0 || (nReady < 0 && errno == EINTR)) {
      bResult = true;
    } else if (nReady < 0 || (wait.revents & POLLNVAL)) {
      nError = errno;
    } else {
      const ssize_t nRead = read(m_hFile, lpszBuffer, nBufferSize);
      if (nRead == 0) {
        nError = EIO; // ready but at its end: the line hung up
      } else if (nRead > 0) {
        WEXOGPS_REQUIRE(static_cast<std::uint32_t>(nRead) <= nBufferSize);
        *pnCharsRead = static_cast<std::uint32_t>(nRead);
        bResult = true;
      } else if (errno == EAGAIN || errno == EINTR) {
        bResult = true;
      } else {
        nError = errno;
      }
    }
  }
  if (!bResult)
    LogFormat(GetLogger(), "Reading Failed %i\n", nError);
  m_csFile.Unlock();
  return bResult;
}

void CComConnection::InterruptRead()
{
  if (m_wakeWrite >= 0) {
    const char wake = 1;
    // A full pipe already wakes the reader.
    if (write(m_wakeWrite, &wake, 1) < 0 && errno != EAGAIN)
      LogFormat(GetLogger(), "Interrupting the read failed %i\n", errno);
  }
}

CComConnection::~CComConnection()
{
  CScopeTracer trace("Closing connection");
  const bool bLocked = m_csFile.Lock(CLOSE_TIMEOUT);
  m_bOpen = false;
  LogFormat(GetLogger(), "File handle: %x\n", static_cast<unsigned>(m_hFile));
  if (m_hFile >= 0) {
    if (close(m_hFile) == 0)
      GetLogger()->Log("Handle was closed successfuly\n");
    else
      LogFormat(GetLogger(), "Handle close error: %d\n", errno);
  }
  m_hFile = -1;
  for (int* pFd : {&m_wakeRead, &m_wakeWrite})
    if (*pFd >= 0) {
      close(*pFd);
      *pFd = -1;
    }
  if (bLocked)
    m_csFile.Unlock();
}

} // namespace Wexogps
