// Fuzz target: bytes read as a log file by the playback reader, with line
// buffers of the sizes (2 or more) the first bytes pick, and each line
// given to the NMEA parser. The lines put together must be the file with
// every carriage return and line feed pair turned into a line feed.
#include "filereader.h"
#include "nmeaparser.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Wexogps;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  wexogps_fuzz::silence_logger();
  if (size < 2)
    return 0;
  const std::size_t sizes[] = {std::size_t(data[0]) % 64 + 2, std::size_t(data[1]) * 37 % 5000 + 2};
  std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string expected;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
      continue;
    expected += file[i];
  }
  std::FILE* stream = fmemopen(file.empty() ? nullptr : &file[0], file.size(), "rb");
  if (!stream)
    return 0;
  CFileReader reader(stream);
  CNMEAParser parser;
  parser.Start();
  std::string read;
  std::vector<char> line(std::max(sizes[0], sizes[1]));
  for (int turn = 0;; ++turn) {
    const std::size_t buffer_size = sizes[turn % 2];
    std::size_t length = 0;
    if (!reader.ReadLine(line.data(), buffer_size, &length))
      break;
    if (length >= buffer_size || line[length] != '\0')
      std::abort();
    const std::string piece(line.data(), length);
    read += piece;
    // A zero byte of the file ends the text the parser sees; it is the
    // same text a receiver's zero byte would cut.
    if (!parser.ProcessData(piece.c_str()))
      std::abort();
    if (turn > int(file.size()) * 2 + 4)
      std::abort(); // lines that never end the file
  }
  if (read != expected)
    std::abort();
  parser.Stop();
  return 0;
}
