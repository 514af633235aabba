// Fuzz target: the PNG decoder's two paths side by side. The codec is
// compiled into this harness so that both are in reach: whatever stream
// the direct path accepts, libpng must accept too and give the same pixels,
// since the direct path is only a faster way to libpng's result.
#include "../../src/sk_png_codec.cpp"

#include "fuzz_support.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // An exact copy, so that a read past the end reaches the address checker.
  const std::vector<unsigned char> bytes(data, data + size);
  SkBitmap direct, classic;
  const bool by_direct = sk_codec::decode_png_direct(bytes.data(), bytes.size(), &direct);
  const bool by_libpng = sk_codec::decode_png_classic(bytes.data(), bytes.size(), &classic);
  if (!by_direct)
    return 0;
  fuzz_support::check(by_libpng && fuzz_support::same_pixels(direct, classic));
  return 0;
}
