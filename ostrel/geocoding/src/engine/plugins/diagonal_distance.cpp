// Anti-diagonal distance with AVX2 intrinsics, compiled for that target
// alone and chosen at run time, so the library still runs on processors
// without it (the row-by-row distance serves them).
#include "engine/plugins/diagonal_distance.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GAVLIN_DIAGONAL_AVX2 1
#endif

namespace Wexo_ostrel {
namespace Geocoding {

#ifdef GAVLIN_DIAGONAL_AVX2

namespace {

constexpr std::size_t lanes = Diagonal_distance::padding;

__attribute__((target("avx2"))) void diagonal_cells(const Diagonal_distance_input& in,
                                                    std::size_t d, std::size_t lo, std::size_t hi,
                                                    const std::int32_t* before_last,
                                                    const std::int32_t* last, std::int32_t* out)
{
  const std::int32_t* a = in.text.data();
  const std::int32_t* r = in.target_reversed.data();
  const std::int32_t* dp = in.delete_plain.data();
  const std::int32_t* de = in.delete_equal.data();
  const std::int32_t* ip = in.insert_plain.data();
  const std::int32_t* ie = in.insert_equal.data();
  const std::size_t shift = in.m - d; // k = i + shift, modulo the size type
  // Without pair costs of their own every two different characters cost
  // the same, and the table need not be read.
  const bool uniform = in.uniform_pair_cost >= 0;
  const __m256i other_pair = _mm256_set1_epi32(uniform ? in.uniform_pair_cost : 0);
  for (std::size_t i = lo; i <= hi; i += lanes) {
    const std::size_t k = i + shift;
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i others = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + k));
    const __m256i same = _mm256_cmpeq_epi32(chars, others);
    __m256i pair;
    if (uniform) {
      pair = _mm256_andnot_si256(same, other_pair);
    } else {
      const __m256i index = _mm256_add_epi32(_mm256_slli_epi32(chars, 7), others);
      pair = _mm256_i32gather_epi32(in.pair_table, index, 4);
    }
    const __m256i sub = _mm256_add_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before_last + i - 1)), pair);
    const __m256i del_cost =
        _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp + i)),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(de + i)), same);
    const __m256i del = _mm256_add_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last + i - 1)), del_cost);
    const __m256i ins_cost =
        _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ip + k)),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ie + k)), same);
    const __m256i ins =
        _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(last + i)), ins_cost);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_min_epi32(_mm256_min_epi32(sub, del), ins));
  }
}

} // namespace

bool Diagonal_distance::available()
{
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

std::int64_t Diagonal_distance::run(Diagonal_distance_input& in)
{
  const std::size_t n = in.n;
  const std::size_t m = in.m;
  // Vector reads run up to a lane past the last cell: the caller's arrays
  // hold at least lanes more entries, character codes below 128.
  const std::size_t width = n + 1 + lanes;
  if (diagonals_.size() < 3 * width)
    diagonals_.resize(3 * width);
  std::int32_t* before_last = diagonals_.data();
  std::int32_t* last = before_last + width;
  std::int32_t* out = last + width;
  // Diagonal 0 is the corner; diagonal 1 the two first-row and
  // first-column cells.
  before_last[0] = 0;
  last[0] = in.unit; // (0, 1)
  last[1] = in.unit; // (1, 0)
  if (n == 0)
    return static_cast<std::int64_t>(m) * in.unit;
  if (m == 0)
    return static_cast<std::int64_t>(n) * in.unit;
  for (std::size_t d = 2; d <= n + m; ++d) {
    const std::size_t lo = d > m ? d - m : 1;
    const std::size_t hi = std::min(n, d - 1);
    if (lo <= hi)
      diagonal_cells(in, d, lo, hi, before_last, last, out);
    // The first-row and first-column cells of this diagonal, written after
    // the vector cells so that their overrun cannot touch them.
    if (d <= m)
      out[0] = static_cast<std::int32_t>(d) * in.unit;
    if (d <= n)
      out[d] = static_cast<std::int32_t>(d) * in.unit;
    std::int32_t* spare = before_last;
    before_last = last;
    last = out;
    out = spare;
  }
  return last[n];
}

#else

bool Diagonal_distance::available()
{
  return false;
}
std::int64_t Diagonal_distance::run(Diagonal_distance_input&)
{
  return 0;
}

#endif

} // namespace Geocoding
} // namespace Wexo_ostrel
