// A cursor over one text that hands out the pieces between delimiters. The
// parser cuts chunks into lines with it and lines into fields; fields are
// copied into the caller's fixed buffers, so reading a sentence allocates
// nothing.
#pragma once

#include <cstddef>

namespace Wexogps {

class CNMEATokenizer {
public:
  // Starts over at the beginning of lpszText (which must outlive the cursor).
  void Init(const char* lpszText, const char* lpszDelimiters);
  // The next token: its start and length, and whether a delimiter ended it
  // (the text's unfinished end is not delimited). Adjacent delimiters give
  // empty tokens. False once the text is used up.
  bool NextToken(std::size_t* pnStart, std::size_t* pnLength, bool* pbDelimited);
  // Copies the next token with a terminator when it fits nBufferSize - 1
  // characters. A longer token is passed over and the result is false, as
  // when there is no token left.
  bool ReadToken(char* szBuffer, std::size_t nBufferSize, bool* pbDelimited = nullptr);
  // The first position at or after nFrom holding a delimiter.
  bool FindDelimiter(std::size_t nFrom, std::size_t* pnNextDelimiter) const;

private:
  const char* m_lpszText = nullptr;
  const char* m_lpszDelimiters = "";
  std::size_t m_nPosition = 0;
  std::size_t m_nDelimiters = 0;
  std::size_t m_nLength = 0;
  bool m_bEnded = true;
};

} // namespace Wexogps
