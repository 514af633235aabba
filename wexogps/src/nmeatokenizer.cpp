// Splitting text at delimiters for the NMEA parser: lines at line feeds,
// fields at commas and the checksum mark.
#include "nmeatokenizer.h"

#include <cstring>

namespace Wexogps {

// Walks one text by position: Init keeps the two pointers and measures both strings, NextToken
// moves past one delimiter at a time, and ReadToken copies the piece NextToken located. Nothing is
// copied here, so neither string may change while the cursor is in use. A null text counts as
// empty; null delimiters make the whole text one token.
void CNMEATokenizer::Init(const char* lpszText, const char* lpszDelimiters)
{
  m_lpszText = lpszText ? lpszText : "";
  m_lpszDelimiters = lpszDelimiters ? lpszDelimiters : "";
  m_nPosition = 0;
  m_nDelimiters = std::strlen(m_lpszDelimiters);
  m_nLength = std::strlen(m_lpszText);
  m_bEnded = false;
}

bool CNMEATokenizer::FindDelimiter(std::size_t nFrom, std::size_t* pnNextDelimiter) const
{
  if (nFrom >= m_nLength || m_nDelimiters == 0)
    return false;
  const char* pFound = nullptr;
  if (m_nDelimiters == 1) {
    pFound = static_cast<const char*>(
        std::memchr(m_lpszText + nFrom, m_lpszDelimiters[0], m_nLength - nFrom));
  } else {
    const std::size_t nSpan = std::strcspn(m_lpszText + nFrom, m_lpszDelimiters);
    // strcspn also stops at the terminator, so a span that reaches the length means no delimiter
    // was left.
    if (nFrom + nSpan < m_nLength)
      pFound = m_lpszText + nFrom + nSpan;
  }
  if (!pFound)
    return false;
  *pnNextDelimiter = static_cast<std::size_t>(pFound - m_lpszText);
  return true;
}

bool CNMEATokenizer::NextToken(std::size_t* pnStart, std::size_t* pnLength, bool* pbDelimited)
{
  if (m_bEnded)
    return false;
  std::size_t nDelimiter = 0;
  if (FindDelimiter(m_nPosition, &nDelimiter)) {
    *pnStart = m_nPosition;
    *pnLength = nDelimiter - m_nPosition;
    *pbDelimited = true;
    m_nPosition = nDelimiter + 1;
    return true;
  }
  // The rest is handed out once, even when it is empty: "a,b," gives "a", "b" and an undelimited
  // "", while an empty text gives no token.
  m_bEnded = true;
  if (m_nLength == 0)
    return false;
  *pnStart = m_nPosition;
  *pnLength = m_nLength - m_nPosition;
  *pbDelimited = false;
  m_nPosition = m_nLength;
  return true;
}

bool CNMEATokenizer::ReadToken(char* szBuffer, std::size_t nBufferSize, bool* pbDelimited)
{
  std::size_t nStart = 0;
  std::size_t nLength = 0;
  bool bDelimited = false;
  if (!NextToken(&nStart, &nLength, &bDelimited))
    return false;
  // NextToken has already moved on, so the next call reads the following token.
  if (nBufferSize == 0 || nLength > nBufferSize - 1)
    return false;
  std::memcpy(szBuffer, m_lpszText + nStart, nLength);
  szBuffer[nLength] = '\0';
  if (pbDelimited)
    *pbDelimited = bDelimited;
  return true;
}

} // namespace Wexogps
