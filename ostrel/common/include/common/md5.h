// Incremental MD5 message digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Common {

class MD5 {
public:
  struct Digest {
    std::array<std::uint8_t, 16> bytes{};
    // The 32 lower-case hexadecimal digits of the bytes in order.
    std::string to_string() const;
  };

  MD5() { init_(); }

  void append_chunk_(const void* data, std::size_t count);
  void append_chunk_(const std::string& data) { append_chunk_(data.data(), data.size()); }
  // Returns the digest of everything appended and resets for a new message.
  Digest finalize();

  void init_();

private:
  void process_block_(const std::uint8_t* block);

  std::array<std::uint32_t, 4> state_{};
  std::uint64_t bit_count_ = 0;
  std::array<std::uint8_t, 64> buffer_{};
};

} // namespace Common
} // namespace Wexo_ostrel
