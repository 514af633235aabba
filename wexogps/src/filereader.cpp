// The playback connection's line reader: blocks of the file, lines cut at
// carriage return and line feed pairs.
#include "filereader.h"

#include "wexogps/check.h"
#include "wexogps/logger.h"

namespace Wexogps {

CFileReader::CFileReader(std::FILE* file) : m_file(file)
{
  WEXOGPS_REQUIRE(m_file != NULL);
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
  m_cPending = 0;
}

bool CFileReader::ReadChar(char* pChar)
{
  WEXOGPS_REQUIRE(_IsOpened());
  if (m_bEndOfFile)
    return false;
  if (m_nPosition >= m_nBlockSize) {
    m_nPosition = 0;
    m_nBlockSize = 0;
    const std::size_t nRead = std::fread(m_block, 1, BLOCK_SIZE, m_file);
    if (nRead == 0) {
      if (std::ferror(m_file)) {
        std::clearerr(m_file);
        return false;
      }
      m_bEndOfFile = true;
      return false;
    }
    m_nBlockSize = static_cast<std::uint32_t>(nRead);
  }
  *pChar = m_block[m_nPosition++];
  return true;
}

bool CFileReader::ReadLine(char* lpszString, std::size_t nSize)
{
  WEXOGPS_REQUIRE((lpszString) != NULL);
  if (nSize == 0)
    return true;
  std::size_t nPlaced = 0;
  if (m_cPending != 0 && nSize > 1) {
    lpszString[nPlaced++] = m_cPending;
    m_cPending = 0;
  }
  while (nPlaced < nSize - 1) {
    char c = 0;
    if (!ReadChar(&c)) {
      lpszString[nPlaced] = '\0';
      return nPlaced > 0;
    }
    if (c != '\r') {
      lpszString[nPlaced++] = c;
      continue;
    }
    char next = 0;
    if (!ReadChar(&next)) {
      // A carriage return at the very end of the file stays.
      lpszString[nPlaced++] = c;
      lpszString[nPlaced] = '\0';
      return true;
    }
    if (next == '\n') {
      lpszString[nPlaced++] = '\n';
      lpszString[nPlaced] = '\0';
      return true;
    }
    lpszString[nPlaced++] = c;
    if (nPlaced < nSize - 1) {
      lpszString[nPlaced++] = next;
    } else {
      m_cPending = next;
      break;
    }
  }
  lpszString[nPlaced] = '\0';
  return true;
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
