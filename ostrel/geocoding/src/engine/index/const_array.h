// Read-only random access to an array of index values, wherever they live
// (a compressed storage, a word list in memory).
#pragma once

#include <cstdint>

namespace Wexo_ostrel {
namespace Geocoding {

template <typename T>
class Const_array {
public:
  virtual ~Const_array() = default;
  virtual std::uint32_t size() = 0;
  virtual T at(std::uint32_t index) = 0;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
