// Geohash cells of a spatial reference's geographic grid: encoding, cells,
// the containing cell, coverings and neighbours. All bit work happens in four
// words on the stack with mask-based spreading and compaction. Cells are
// defined in degrees; positions are in the geographic system's unit.
#include "geodesy/geohash.h"

#include "geometry/geometry_exception.h"
#include "spatial_reference/spatial_reference_impl.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Wexo_ostrel {
namespace Geometry {

namespace {
// The position of a character in this string is its 5-bit value, so '0' is 0, 'b' is 10 and 'z' is
// 31. value_of builds its inverse from the same string, so encoding and decoding can't drift
// apart.
const char alphabet[] = "0123456789bcdefghjkmnpqrstuvwxyz";
// 20 characters are 100 bits, which fit the four 32-bit words and leave at most 50 bits per axis.
constexpr int max_decode_length = 20;
// 25 characters are 125 bits: 63 for longitude and 62 for latitude, so each index still fits one
// 64-bit integer.
constexpr int max_encode_length = 25;

// Returns -1 for a character outside the alphabet, upper-case letters included. The table is
// filled once, on the first call, and the cast to unsigned char keeps a negative char from
// indexing before it.
int value_of(char c)
{
  static const signed char* table = [] {
    static signed char t[256];
    for (int i = 0; i < 256; i++)
      t[i] = -1;
    for (int i = 0; i < 32; i++)
      t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
  }();
  return table[static_cast<unsigned char>(c)];
}

// Moves bit i of the low 32 bits to bit 2i and leaves zeros between, so that a second value
// shifted by one can be ORed in. For example 1011 becomes 1000101.
std::uint64_t spread_32(std::uint64_t x)
{
  x &= 0xFFFFFFFFull;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
  x = (x | (x << 2)) & 0x3333333333333333ull;
  x = (x | (x << 1)) & 0x5555555555555555ull;
  return x;
}

inline bool get_bit(const unsigned* w, int k)
{
  return (w[k >> 5] >> (k & 31)) & 1u;
}

// Up to this many halvings every cell bound lo + i * width is an exact
// double (i * 45 < 2^51 and the bounds keep 42 fraction bits within 180).
constexpr int exact_bits = 45;

// The index the bisection of v over [lo, lo + span] into bits halvings
// gives: the cell whose lower bound is at most v, the last cell for its
// upper end. With exact bounds this is a rounded division corrected by
// exact comparisons, instead of one unpredictable branch per bit.
std::uint64_t cell_index(double v, double lo, double span, int bits)
{
  if (bits == 0)
    return 0;
  const double width = std::ldexp(span, -bits);
  const std::uint64_t last = (std::uint64_t(1) << bits) - 1;
  // For v = 10 over [-180, 180] with 3 bits the width is 45 and floor(190 / 45) gives cell 4,
  // which is [0, 45).
  double q = std::floor((v - lo) / width);
  q = q >= 0.0 ? q : 0.0; // also a NaN, which the bisection puts in cell 0
  // The clamp comes before the conversion, so the upper end, whose quotient is last + 1, lands in
  // the last cell.
  std::uint64_t i = q < static_cast<double>(last) ? static_cast<std::uint64_t>(q) : last;
  // Rounding in v - lo can push the quotient across a cell bound. These two loops restore the rule
  // that the lower bound is at most v and the next bound is above it; the tests on i keep the
  // index within 0 and last.
  while (i > 0 && lo + static_cast<double>(i) * width > v)
    i--;
  while (i < last && lo + static_cast<double>(i + 1) * width <= v)
    i++;
  return i;
}

// One bisection step of v over [lo, hi]: the bit, with lo or hi moved to
// the middle. Written without branches: the comparisons are unpredictable.
inline std::uint64_t bisect_step(double v, double& lo, double& hi)
{
  const double mid = (lo + hi) * 0.5;
  // A value exactly on the middle goes to the upper half, the same rule that cell_index keeps for
  // its bounds.
  const bool upper = v >= mid;
  lo = upper ? mid : lo;
  hi = upper ? hi : mid;
  return static_cast<std::uint64_t>(upper);
}

// The longitude and latitude indexes of a point, most significant bit first;
// the two bisections run side by side so that their steps overlap.
void bisect_encode(double x, double y, int x_bits, int y_bits, std::uint64_t& ix, std::uint64_t& iy)
{
  double x_lo = -180.0, x_hi = 180.0, y_lo = -90.0, y_hi = 90.0;
  ix = iy = 0;
  // y_bits never exceeds x_bits, so testing x_bits covers both axes. Lengths up to 18 (45
  // longitude bits) go this way; 19 and more need the stepwise bisection below.
  if (x_bits <= exact_bits) {
    ix = cell_index(x, -180.0, 360.0, x_bits);
    iy = cell_index(y, -90.0, 180.0, y_bits);
    return;
  }
  for (int i = 0; i < y_bits; i++) {
    ix = (ix << 1) | bisect_step(x, x_lo, x_hi);
    iy = (iy << 1) | bisect_step(y, y_lo, y_hi);
  }
  // Longitude comes first in the bit sequence, so an odd total leaves it one bit more than
  // latitude.
  if (x_bits > y_bits)
    ix = (ix << 1) | bisect_step(x, x_lo, x_hi);
}

// Narrows [lo, hi] by one axis's bits, from position top down in steps of two. For "s" (11000) the
// longitude bits 100 give [0, 45] and the latitude bits 10 give [0, 45]. A negative top, as for an
// empty geohash, leaves the interval whole.
void bisect_decode(const unsigned* w, int top, double& lo, double& hi)
{
  for (int p = top; p >= 0; p -= 2) {
    const double mid = (lo + hi) * 0.5;
    if (get_bit(w, p))
      lo = mid;
    else
      hi = mid;
  }
}

// The index formed by the bits at positions top, top - 2, ... (MSB first).
std::uint64_t index_of(const unsigned* w, int top)
{
  std::uint64_t v = 0;
  for (int p = top; p >= 0; p -= 2)
    v = (v << 1) | (get_bit(w, p) ? 1u : 0u);
  return v;
}

// Index pair (X, Y) at length n, back to a geohash.
// Same bits as interleave_bits and encode_base32 over its words, read as two
// 64-bit halves straight into the characters.
std::string geohash_of(std::uint64_t x, std::uint64_t y, int n)
{
  // The top bit, at position 5n - 1, belongs to longitude. That position is even when n is odd, so
  // the axes trade places with the parity of n. With n = 1, x = 4 and y = 2 the spread bits are 16
  // and 8, together 24, which is 's'.
  const bool odd = (n & 1) != 0;
  const std::uint64_t even_bits = odd ? x : y, odd_bits = odd ? y : x;
  const std::uint64_t lo = spread_32(even_bits) | (spread_32(odd_bits) << 1);
  const std::uint64_t hi = spread_32(even_bits >> 32) | (spread_32(odd_bits >> 32) << 1);
  char text[32];
  for (int j = 0; j < n; j++) {
    const int k = 5 * j;
    std::uint64_t v;
    // Only the group at k = 60 straddles the halves, taking 4 bits from lo and 1 from hi. The
    // separate cases also keep every shift count below 64, as a larger one is undefined.
    if (k + 5 <= 64)
      v = lo >> k;
    else if (k >= 64)
      v = hi >> (k - 64);
    else
      v = (lo >> k) | (hi << (64 - k));
    text[n - 1 - j] = alphabet[v & 31u];
  }
  return std::string(text, static_cast<size_t>(n));
}

// The cell indexes of a geohash with the last index on each axis; at length 1 these are 7 and 3.
struct Decoded {
  int n;
  std::uint64_t x, y, max_x, max_y;
};

Decoded decode_indexes(const std::string& geohash)
{
  unsigned w[4];
  decode_geohash_bits(geohash, w);
  Decoded d;
  d.n = static_cast<int>(geohash.size());
  const int bits = 5 * d.n;
  const int lon_bits = (bits + 1) / 2, lat_bits = bits / 2;
  d.x = index_of(w, bits - 1);
  d.y = lat_bits > 0 ? index_of(w, bits - 2) : 0;
  d.max_x = (std::uint64_t(1) << lon_bits) - 1;
  d.max_y = (std::uint64_t(1) << lat_bits) - 1;
  return d;
}

// Reduces a step of any size to its direction, so a neighbour is at most one cell away on each
// axis.
int sign(int v)
{
  return (v > 0) - (v < 0);
}
} // namespace

// Puts bit i of x at position 2i and bit i of y at 2i + 1. The 128 bits go to out with the lowest
// word first, so out must have room for four ints.
void Bit_hacks::interleave_bits(long long x, long long y, int* out)
{
  const std::uint64_t ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y);
  const std::uint64_t lo = spread_32(ux) | (spread_32(uy) << 1);
  const std::uint64_t hi = spread_32(ux >> 32) | (spread_32(uy >> 32) << 1);
  out[0] = static_cast<int>(static_cast<std::uint32_t>(lo));
  out[1] = static_cast<int>(static_cast<std::uint32_t>(lo >> 32));
  out[2] = static_cast<int>(static_cast<std::uint32_t>(hi));
  out[3] = static_cast<int>(static_cast<std::uint32_t>(hi >> 32));
}

// Undoes the spreading for one word: the 16 even-position bits are packed into the low half, so
// 1000101 becomes 1011.
unsigned deinterleave_even(unsigned x)
{
  x &= 0x55555555u;
  x = (x | (x >> 1)) & 0x33333333u;
  x = (x | (x >> 2)) & 0x0F0F0F0Fu;
  x = (x | (x >> 4)) & 0x00FF00FFu;
  x = (x | (x >> 8)) & 0x0000FFFFu;
  return x;
}

unsigned deinterleave_odd(unsigned x)
{
  return deinterleave_even(x >> 1);
}

// Writes the lowest 5 bits as the last of count characters, then fits the text to length. The bits
// must hold four words, and count may be at most 26, or the word index runs past them.
void Geohash_helper::encode_base32(const int* bits, int count, int length, std::string& out)
{
  const unsigned* w = reinterpret_cast<const unsigned*>(bits);
  out.assign(static_cast<size_t>(count), '0');
  for (int j = 0; j < count; j++) {
    const int k = 5 * j;
    unsigned v = w[k >> 5] >> (k & 31);
    // A group starting above bit 27 continues in the next word: at k = 30, two bits come from word
    // 0 and three from word 1. The last word has no successor to read.
    if ((k & 31) > 27 && (k >> 5) < 3)
      v |= w[(k >> 5) + 1] << (32 - (k & 31));
    out[static_cast<size_t>(count - 1 - j)] = alphabet[v & 31u];
  }
  // Padding and cutting both act on the right end, so the leading, most significant characters
  // stay.
  if (count < length)
    out.append(static_cast<size_t>(length - count), '0');
  else if (length < count)
    out.resize(static_cast<size_t>(length));
}

void decode_geohash_bits(const std::string& geohash, unsigned* w)
{
  if (geohash.size() > static_cast<size_t>(max_decode_length))
    throw_invalid_argument_exception("geohash is too long");
  w[0] = w[1] = w[2] = w[3] = 0;
  if (geohash == "S" || (!geohash.empty() && geohash[0] == 'N'))
    return;
  int k = 0;
  for (auto it = geohash.rbegin(); it != geohash.rend(); ++it, k += 5) {
    const int v = value_of(*it);
    if (v < 0)
      throw_invalid_argument_exception("bad geohash");
    // The last character supplies the lowest bits, mirroring the encoders. With at most 20
    // characters the highest group starts at bit 95, so its carry reaches w[3] and no further.
    w[k >> 5] |= static_cast<unsigned>(v) << (k & 31);
    if ((k & 31) > 27)
      w[(k >> 5) + 1] |= static_cast<unsigned>(v) >> (32 - (k & 31));
  }
}

// A projected system's value also knows its geographic system's unit.
const PE_coord_sys_value& Spatial_reference_impl::geographic_value_() const
{
  if (!value_)
    throw_invalid_call_exception("");
  return *value_;
}

std::string Spatial_reference_impl::to_geohash(const Point_2D& point, int length) const
{
  if (length < 0 || length > max_encode_length)
    throw_invalid_argument_exception("length");
  const double k = geographic_value_().get_degrees_per_GCS_unit();
  double x = point.x * k, y = point.y * k;
  // Longitude wraps, so 190 becomes -170. Exactly 180 is kept and falls in the last column instead
  // of moving to -180.
  if (x < -180.0) {
    x = std::fmod(x, 360.0);
    if (x < -180.0)
      x += 360.0;
  } else if (x > 180.0) {
    x = std::fmod(x, 360.0);
    if (x > 180.0)
      x -= 360.0;
  }
  // Latitude is clamped rather than wrapped, so values beyond a pole land in the row next to it.
  y = y < -90.0 ? -90.0 : (y > 90.0 ? 90.0 : y);
  const int bits = 5 * length;
  std::uint64_t ix, iy;
  bisect_encode(x, y, (bits + 1) / 2, bits / 2, ix, iy);
  return geohash_of(ix, iy, length);
}

Envelope_2D Spatial_reference_impl::from_geohash_to_GCS_envelope(const std::string& geohash) const
{
  unsigned w[4];
  decode_geohash_bits(geohash, w);
  const PE_coord_sys_value& gcs = geographic_value_();
  const int bits = 5 * static_cast<int>(geohash.size());
  double x_lo = -180.0, x_hi = 180.0, y_lo = -90.0, y_hi = 90.0;
  bisect_decode(w, bits - 1, x_lo, x_hi);
  bisect_decode(w, bits - 2, y_lo, y_hi);
  Envelope_2D env;
  if (!gcs.is_GCS_unit_degree()) {
    // Units per degree; a unit factor of 1 (radians) gives pi / 180. Degree systems skip the
    // scaling and keep the bisected bounds unchanged.
    const double f = 3.14159265358979323846 / gcs.get_GCS_unit_factor() / 180.0;
    x_lo *= f, x_hi *= f, y_lo *= f, y_hi *= f;
  }
  env.xmin = x_lo, env.ymin = y_lo, env.xmax = x_hi, env.ymax = y_hi;
  return env;
}

std::string Spatial_reference_impl::calculate_containing_geohash(const Envelope_2D& envelope) const
{
  Envelope_2D clip = GCS_impl_().get_full_world_extent();
  // Only latitude is clipped here, since to_geohash wraps longitudes itself.
  clip.xmin = -std::numeric_limits<double>::infinity();
  clip.xmax = std::numeric_limits<double>::infinity();
  Envelope_2D e = envelope;
  e.intersect(clip);
  if (e.is_empty())
    return std::string();
  const std::string a = to_geohash(Point_2D(e.xmin, e.ymin), max_decode_length);
  const std::string b = to_geohash(Point_2D(e.xmax, e.ymax), max_decode_length);
  size_t n = 0;
  // Each prefix of a geohash names an enclosing cell, so the common prefix names the smallest cell
  // holding both corners. Corners (1, 1) and (10, 10) start "s0" and "s1" and give "s". No shared
  // character gives an empty string.
  while (n < a.size() && a[n] == b[n])
    n++;
  return a.substr(0, n);
}

std::vector<std::string>
Spatial_reference_impl::calculate_covering_geohashes(const Envelope_2D& envelope,
                                                     int reserved) const
{
  if (reserved != 0)
    throw_invalid_argument_exception("reserved != 0");
  const Envelope_2D world = GCS_impl_().get_full_world_extent();
  Envelope_2D clip = world;
  clip.xmin = -std::numeric_limits<double>::infinity();
  clip.xmax = std::numeric_limits<double>::infinity();
  Envelope_2D e = envelope;
  e.intersect(clip);
  if (e.is_empty())
    throw_no_assert_invalid_argument_exception(
        "calculate_covering_geohashes: envelope out of bounds");
  // The empty geohash stands for the whole world.
  if (e.get_width() >= world.get_width() || e.get_height() >= world.get_height())
    return {std::string()};
  const std::string a = to_geohash(Point_2D(e.xmin, e.ymin), max_decode_length);
  const std::string b = to_geohash(Point_2D(e.xmax, e.ymax), max_decode_length);
  const double w = e.get_width(), h = e.get_height();
  const double eps = 2.220446049250313e-16 * 16;
  // Binary search for the longest length at which the two corner cells satisfy good; lo has passed
  // and hi has failed, except at the start. Length 0 is the untested fallback. It relies on every
  // length beyond a failing one failing too.
  auto search = [&](int hi, auto good) {
    int lo = 0, p = hi;
    for (int round = 0; round < max_decode_length && hi != lo; round++) {
      const Envelope_2D A = from_geohash_to_GCS_envelope(a.substr(0, static_cast<size_t>(p)));
      const Envelope_2D B = from_geohash_to_GCS_envelope(b.substr(0, static_cast<size_t>(p)));
      if (good(A, B))
        lo = p;
      else
        hi = p;
      p = (lo + hi) / 2;
      if (p == lo)
        break;
    }
    return lo;
  };
  const double t_x = w * eps, t_y = h * eps;
  // The corner cells must share a column as wide as the envelope, or be adjacent columns that
  // together span it. The remainder by the world width lets 180 meet -180. For [-1, 1] on both
  // axes the lengths tried are 20, 10, 5, 2, 3 and 4, and 3 wins with cells of 1.40625 degrees.
  const int lx = search(max_decode_length, [&](const Envelope_2D& A, const Envelope_2D& B) {
    return (A.xmin == B.xmin && w <= A.get_width()) ||
           (std::fmod(std::fabs(A.xmax - B.xmin), world.get_width()) < t_x &&
            std::fabs(A.get_width() + B.get_width()) - w >= -t_x);
  });
  // Starts from lx, because a length that longitude has ruled out is of no use to latitude.
  const int ly = lx == 0 ? 0 : search(lx, [&](const Envelope_2D& A, const Envelope_2D& B) {
    return (A.ymin == B.ymin && h <= A.get_height()) ||
           (std::fabs(A.ymax - B.ymin) < t_y &&
            std::fabs(A.get_height() + B.get_height()) - h >= -t_y);
  });
  const int n = lx < ly ? lx : ly;
  const std::string ll = a.substr(0, static_cast<size_t>(n));
  const std::string lr = to_geohash(Point_2D(e.xmax, e.ymin), n);
  const std::string ur = b.substr(0, static_cast<size_t>(n));
  const std::string ul = to_geohash(Point_2D(e.xmin, e.ymax), n);
  std::vector<std::string> result;
  result.reserve(4);
  // Corners often share a cell, so repeats are dropped; a zero-size envelope gives a single cell
  // of 20 characters.
  for (const std::string* cell : {&ll, &ul, &ur, &lr}) {
    bool listed = false;
    for (const auto& r : result)
      listed = listed || r == *cell;
    if (!listed)
      result.push_back(*cell);
  }
  return result;
}

std::string Spatial_reference_impl::calculate_geohash_neighbour(const std::string& geohash,
                                                                int east_west,
                                                                int north_south) const
{
  if (geohash.empty() || geohash[0] == 'S' || geohash[0] == 'N')
    return std::string();
  const Decoded d = decode_indexes(geohash);
  const int dx = sign(east_west), dy = sign(north_south);
  if (dx == 0 && dy == 0)
    return geohash;
  const bool interior = d.x > 0 && d.x < d.max_x && d.y > 0 && d.y < d.max_y;
  // A step of -1 converts to the largest 64-bit value, and the unsigned addition wraps round to a
  // subtraction of one.
  if (interior)
    return geohash_of(d.x + static_cast<std::uint64_t>(dx), d.y + static_cast<std::uint64_t>(dy),
                      d.n);
  // In a row touching a pole, a purely east or west step also answers with the pole marker, not a
  // cell.
  if (d.y == 0 && dy <= 0)
    return "S";
  if (d.y == d.max_y && dy >= 0)
    return "N";
  // The mask joins the first and last columns across the antimeridian: at length 1, 7 + 1 becomes
  // 0 and 0 - 1 becomes 7.
  return geohash_of((d.x + static_cast<std::uint64_t>(dx)) & d.max_x,
                    d.y + static_cast<std::uint64_t>(dy), d.n);
}

std::vector<std::string>
Spatial_reference_impl::calculate_geohash_neighbours(const std::string& geohash) const
{
  std::vector<std::string> result;
  if (geohash.empty() || geohash[0] == 'S' || geohash[0] == 'N')
    return result;
  const Decoded d = decode_indexes(geohash);
  const bool interior = d.x > 0 && d.x < d.max_x && d.y > 0 && d.y < d.max_y;
  for (int dx = -1; dx <= 1; dx++)
    for (int dy = -1; dy <= 1; dy++) {
      if (dx == 0 && dy == 0)
        continue;
      // Drops the same steps that calculate_geohash_neighbour answers with a pole marker; the
      // marker is added once after the loop. A cell in a polar row thus yields three cells and one
      // marker, an interior cell eight cells.
      if (!interior && ((d.y == 0 && dy <= 0) || (d.y == d.max_y && dy >= 0)))
        continue;
      std::uint64_t x = d.x + static_cast<std::uint64_t>(dx);
      if (!interior)
        x &= d.max_x;
      result.push_back(geohash_of(x, d.y + static_cast<std::uint64_t>(dy), d.n));
    }
  if (!interior && d.y == d.max_y)
    result.push_back("N");
  if (!interior && d.y == 0)
    result.push_back("S");
  return result;
}

} // namespace Geometry
} // namespace Wexo_ostrel
