// Reads a log file line by line in 4096-byte blocks for the playback
// connection. Only a carriage return and line feed pair ends a line (and
// becomes one line feed); a file with bare line feeds comes out in pieces
// as large as the caller's buffer, which the parser cuts into lines itself.
// The file reads ahead in 64 KiB pieces of its own, so that a log played
// back fast costs one system call per 16 blocks rather than one per block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace Wexogps {

class CFileReader {
public:
  static constexpr std::uint32_t BLOCK_SIZE = 4096;
  static constexpr std::size_t READ_AHEAD_SIZE = 65536;

  // Takes the open file over; closes it at destruction.
  explicit CFileReader(std::FILE* file);
  ~CFileReader();
  CFileReader(const CFileReader&) = delete;
  CFileReader& operator=(const CFileReader&) = delete;

  // The next byte; false at the end of the file and after a read error (a
  // later call tries the file again after an error).
  bool ReadChar(char* pChar);
  // Up to nSize - 1 characters and a terminator (their number in
  // *pnLength when asked for); false when nothing was left to read.
  bool ReadLine(char* lpszString, std::size_t nSize, std::size_t* pnLength = nullptr);
  // Back to the start of the file; throws std::exception when the file
  // cannot be moved.
  void Rewind();
  void Close();
  bool _IsOpened() const { return m_bOpened; }

private:
  void ClearBlock();
  // Makes sure the block has a byte left to hand out; false at the end of
  // the file and after a read error.
  bool FillBlock() { return m_nPosition < m_nBlockSize || ReadNextBlock(); }
  bool ReadNextBlock();

  bool m_bOpened = true;
  std::FILE* m_file;
  // The file's own buffer (set when it is taken over); it outlives the
  // file, which is closed before it goes.
  std::unique_ptr<char[]> m_readAhead;
  char m_block[BLOCK_SIZE];
  std::uint32_t m_nPosition = 0;
  std::uint32_t m_nBlockSize = 0;
  bool m_bEndOfFile = false;
};

} // namespace Wexogps
