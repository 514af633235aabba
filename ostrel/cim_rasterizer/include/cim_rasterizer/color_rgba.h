// A colour of four bytes as the symbol model keeps it: red, green, blue,
// alpha. The map hands each component to the device as c / 255.
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

struct Color_RGBA {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  bool operator==(const Color_RGBA& o) const
  {
    return r == o.r && g == o.g && b == o.b && a == o.a;
  }
  bool operator!=(const Color_RGBA& o) const { return !(*this == o); }
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
