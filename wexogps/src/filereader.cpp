// The playback connection's line reader: blocks of the file, lines cut at
// carriage return and line feed pairs.
#include "filereader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "wexogps/check.h"
#include "wexogps/logger.h"
#include "wexogps/platform.h"

namespace Wexogps {

CFileReader::CFileReader(std::FILE* file) : m_file(file)
{
  WEXOGPS_REQUIRE(m_file != NULL);
  // A file that cannot take a buffer of ours keeps its own.
  m_readAhead.reset(new (std::nothrow) char[READ_AHEAD_SIZE]);
  if (m_readAhead && !PlatformSetFileReadAhead(m_file, m_readAhead.get(), READ_AHEAD_SIZE))
    m_readAhead.reset();
}

CFileReader::~CFileReader()
{
  Close();
}

void CFileReader::ClearBlock()
{
  m_nPosition = 0;
  m_nBlockSize = 0;
  m_bEndOfFile = false;
}

bool CFileReader::ReadNextBlock()
{
  if (m_bEndOfFile)
    return false;
  m_nPosition = 0;
  m_nBlockSize = 0;
  const std::size_t nRead = std::fread(m_block, 1, BLOCK_SIZE, m_file);
  if (nRead == 0) {
    // A read error leaves the end unset, so that a later call tries again.
    if (std::ferror(m_file))
      std::clearerr(m_file);
    else
      m_bEndOfFile = true;
    return false;
  }
  m_nBlockSize = static_cast<std::uint32_t>(nRead);
  return true;
}

bool CFileReader::ReadChar(char* pChar)
{
  WEXOGPS_REQUIRE(_IsOpened());
  if (!FillBlock())
    return false;
  *pChar = m_block[m_nPosition++];
  return true;
}

bool CFileReader::ReadLine(char* lpszString, std::size_t nSize, std::size_t* pnLength)
{
  WEXOGPS_REQUIRE((lpszString) != NULL);
  std::size_t nPlaced = 0;
  auto finish = [&](bool bResult) {
    lpszString[nPlaced] = '\0';
    if (pnLength)
      *pnLength = nPlaced;
    return bResult;
  };
  if (nSize == 0) {
    if (pnLength)
      *pnLength = 0;
    return true;
  }
  while (nPlaced < nSize - 1) {
    if (!FillBlock())
      return finish(nPlaced > 0);
    // Everything up to the next carriage return goes over as it is.
    const char* pFrom = m_block + m_nPosition;
    const std::size_t nSpan =
        std::min<std::size_t>(m_nBlockSize - m_nPosition, nSize - 1 - nPlaced);
    const char* pReturn = static_cast<const char*>(std::memchr(pFrom, '\r', nSpan));
    const std::size_t nRun = pReturn ? static_cast<std::size_t>(pReturn - pFrom) : nSpan;
    std::memcpy(lpszString + nPlaced, pFrom, nRun);
    nPlaced += nRun;
    m_nPosition += static_cast<std::uint32_t>(nRun);
    if (!pReturn)
      continue;
    ++m_nPosition;
    if (!FillBlock()) {
      // A carriage return at the very end of the file stays.
      lpszString[nPlaced++] = '\r';
      return finish(true);
    }
    if (m_block[m_nPosition] == '\n') {
      ++m_nPosition;
      lpszString[nPlaced++] = '\n';
      return finish(true);
    }
    // A lone carriage return stays; what follows it is left in the block,
    // since it may be the carriage return of a pair (or a zero byte).
    lpszString[nPlaced++] = '\r';
  }
  return finish(true);
}

void CFileReader::Rewind()
{
  WEXOGPS_REQUIRE(_IsOpened());
  CheckOrThrow(std::fseek(m_file, 0, SEEK_SET) == 0);
  ClearBlock();
}

void CFileReader::Close()
{
  ClearBlock();
  if (m_file) {
    // A failed close loses nothing of a file only read: it is logged.
    if (std::fclose(m_file) != 0)
      GetLogger()->Log("Closing the log file failed\n");
    m_file = nullptr;
  }
  m_bOpened = false;
}

} // namespace Wexogps
