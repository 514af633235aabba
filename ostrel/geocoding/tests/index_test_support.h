// Shared pieces of the index storage tests: the fixture folder, the
// reproducible contents the writer (tools/locator_index_writer.py) puts in
// its files, an in-memory stream, a small bit builder for streams a test
// spells out bit by bit, and scratch files.
#pragma once

#include "storage/input_stream.h"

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

// An Input_stream over bytes in memory.
class Memory_stream : public Wexo_ostrel::Geocoding::Input_stream {
public:
  explicit Memory_stream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  int read(void* buffer, unsigned int count) override
  {
    std::size_t left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    std::size_t n = count < left ? count : left;
    if (n)
      std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int>(n);
  }
  void set_position(long long position) override { position_ = static_cast<std::size_t>(position); }
  long long get_position() override { return static_cast<long long>(position_); }
  void close() override {}
  bool is_open() override { return true; }
  bool is_eof() override { return position_ >= bytes_.size(); }
  long long size() override { return static_cast<long long>(bytes_.size()); }

private:
  std::vector<unsigned char> bytes_;
  std::size_t position_ = 0;
};

// Bits least significant first, as the readers take them.
class Bit_builder {
public:
  Bit_builder& bit(bool b)
  {
    if (count_ % 8 == 0)
      bytes_.push_back(0);
    if (b)
      bytes_.back() |= static_cast<unsigned char>(1u << (count_ % 8));
    ++count_;
    return *this;
  }
  Bit_builder& value(std::uint64_t v, unsigned n)
  {
    for (unsigned k = 0; k < n; ++k)
      bit(((v >> k) & 1) != 0);
    return *this;
  }
  Bit_builder& group(std::uint64_t v, unsigned width)
  {
    for (;;) {
      value(v & ((1ULL << width) - 1), width);
      v >>= width;
      bit(v != 0);
      if (v == 0)
        return *this;
    }
  }
  std::size_t bits() const { return count_; }
  std::vector<unsigned char> bytes(std::size_t padding = 8) const
  {
    std::vector<unsigned char> out = bytes_;
    out.resize(out.size() + padding, 0);
    return out;
  }

private:
  std::vector<unsigned char> bytes_;
  std::size_t count_ = 0;
};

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
