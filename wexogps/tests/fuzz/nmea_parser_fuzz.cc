// Fuzz target: bytes given to the NMEA parser as a receiver's chunks. The
// first byte picks the chunk length (1 to 256 characters); a zero byte also
// ends a chunk, as the parser takes texts. A chunk beginning with 0x01
// stops and starts the parser first. Each sentence the parser reports must
// be a piece of one line of the text it was given (the zero bytes left out);
// the satellites in view stay within 16 talkers' sequences.
#include "nmeaparser.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Wexogps;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  wexogps_fuzz::silence_logger();
  if (size == 0)
    return 0;
  const std::size_t chunk_size = std::size_t(data[0]) + 1;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string given = text;
  given.erase(std::remove(given.begin(), given.end(), '\0'), given.end());
  CNMEAParser parser;
  parser.Start();
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find('\0', position);
    if (end == std::string::npos || end - position > chunk_size)
      end = std::min(text.size(), position + chunk_size);
    std::string chunk = text.substr(position, end - position);
    position = end < text.size() && text[end] == '\0' ? end + 1 : end;
    if (!chunk.empty() && chunk[0] == '\x01') {
      parser.Stop();
      parser.Start();
    }
    if (!parser.ProcessData(chunk.c_str()))
      std::abort();
    for (const std::string& sentence : parser.GetSentences())
      if (sentence.empty() || sentence[0] != '$' || sentence.find('\n') != std::string::npos ||
          given.find(sentence) == std::string::npos)
        std::abort();
    const GPSSatellitesState& satellites = parser.GetSatellitesState();
    if (satellites.Satellites(GPSTalkerClass::Other).size() +
            satellites.Satellites(GPSTalkerClass::Glonass).size() >
        CNMEAParser::MAX_GSV_TALKERS * 256)
      std::abort();
  }
  parser.Stop();
  return 0;
}
