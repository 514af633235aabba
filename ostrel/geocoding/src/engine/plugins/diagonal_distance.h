// The weighted edit distance of two ASCII texts over whole-number costs,
// computed along anti-diagonals eight cells at a time where the processor
// has AVX2. The cells of one anti-diagonal do not depend on one another,
// so the distance runs at vector width instead of along the chain of one
// row; the sums are the same whole numbers the row-by-row distance adds.
#pragma once

#include <cstdint>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

struct Diagonal_distance_input {
  std::size_t n = 0; // text length
  std::size_t m = 0; // target length
  // Each array holds lanes (8) entries more than its cells, with character
  // codes below 128 there too.
  std::vector<std::int32_t> text;            // [1..n]: character codes (0 unused)
  std::vector<std::int32_t> delete_plain;    // [1..n]
  std::vector<std::int32_t> delete_equal;    // [1..n]: where the target character equals
  std::vector<std::int32_t> target_reversed; // [0..m): target[m-1-k]
  std::vector<std::int32_t> insert_plain;    // [0..m), reversed like the target
  std::vector<std::int32_t> insert_equal;    // [0..m), reversed
  const std::int32_t* pair_table = nullptr;  // 128 x 128, 0 on the diagonal
  std::int32_t unit = 0;                     // first row and column step
  // The cost of every pair of different characters when the table gives
  // them all one cost, else -1.
  std::int32_t uniform_pair_cost = -1;
};

class Diagonal_distance {
public:
  static constexpr std::size_t padding = 8;
  // Whether this processor runs the vector distance.
  static bool available();
  // The distance; the caller checks available() and that (n + m + 2)
  // times the largest cost stays below 2^31.
  std::int64_t run(Diagonal_distance_input& in);

private:
  std::vector<std::int32_t> diagonals_;
};

} // namespace Geocoding
} // namespace Wexo_ostrel
