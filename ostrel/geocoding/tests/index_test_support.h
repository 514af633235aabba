// Shared pieces of the index storage tests: the fixture folder, the
// reproducible contents the writer (tools/locator_index_writer.py) puts in
// its files, the in-memory stream and the bit builder of the index encoders
// (support/index_encoding.h) for streams a test spells out bit by bit, and
// scratch files.
#pragma once

#include "support/index_encoding.h"
#include "test_data_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace index_test {

inline std::string data_path(const std::string& name)
{
  return std::string(GAVLIN_TEST_DATA_DIR) + "/" + name;
}

inline std::vector<unsigned char> read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline std::uint32_t xorshift32(std::uint32_t state)
{
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// The writer's pattern_bytes.
inline std::vector<unsigned char> pattern_bytes(std::uint32_t seed, std::size_t count)
{
  std::uint32_t state = seed ? seed : 1;
  std::vector<unsigned char> out(count);
  for (auto& b : out) {
    state = xorshift32(state);
    b = static_cast<unsigned char>(state);
  }
  return out;
}

// The writer's pattern_values.
inline std::vector<std::uint64_t> pattern_values(std::uint32_t seed, std::size_t count,
                                                 unsigned width)
{
  std::uint32_t state = seed ? seed : 1;
  std::uint64_t mask = width == 64 ? ~0ULL : (1ULL << width) - 1;
  std::vector<std::uint64_t> values;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < count; ++i) {
    state = xorshift32(state);
    unsigned kind = state % 4;
    state = xorshift32(state);
    if (kind == 1) {
      v = (v + (state % 17) - 8) & mask;
    } else if (kind >= 2) {
      std::uint32_t state2 = xorshift32(state);
      unsigned bits = state % (width + 1);
      std::uint64_t big =
          width == 64 ? (static_cast<std::uint64_t>(state2) << 32 | xorshift32(state2)) : state2;
      std::uint64_t keep = bits >= 64 ? ~0ULL : ((1ULL << bits) - 1);
      v = big & keep & mask;
      state = state2;
    }
    values.push_back(v);
  }
  return values;
}

// The in-memory stream and the bit builder are the index encoders' own.
using index_encoding::Bit_builder;
using index_encoding::Memory_stream;

// A file in the temporary folder, removed with the object.
class Scratch_file {
public:
  explicit Scratch_file(const std::vector<unsigned char>& bytes)
  {
    char name[] = "/tmp/locator_index_XXXXXX";
    int fd = mkstemp(name);
    path_ = name;
    if (fd >= 0) {
      std::size_t done = 0;
      while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
          break;
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
    }
  }
  ~Scratch_file() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

} // namespace index_test
