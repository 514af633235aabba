// The five typed attribute streams: vertex attributes live in blocked arrays so
// that growing a geometry never moves stored values, and every range operation
// checks its bounds here, since the block arrays below do not.
#include "geometry/attribute_stream.h"

#include "geometry/geometry_exception.h"
#include "geometry/point.h"
#include "geometry/transformation_2d.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

// Implements the typed streams once as a template over element type and block size, and
// instantiates it for five element types. Methods check their arguments, convert double values to
// the element type and pass the work to the block array m_array. Streams met through the base
// class are compared by persistence before they are cast. The insert and erase methods take a
// valid_size, from which tail_ gives the number of elements behind the valid ones. The factories
// at the end pick the concrete class from a persistence or a vertex semantics.
Attribute_stream_base::~Attribute_stream_base() = default;

namespace {

std::uint32_t low_word(std::uint64_t v)
{
  return static_cast<std::uint32_t>(v);
}
std::uint32_t high_word(std::uint64_t v)
{
  return static_cast<std::uint32_t>(v >> 32);
}

// Copies the bytes because reading a double through an integer pointer would break the aliasing
// rules.
std::uint64_t bits_of(double v)
{
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Truncation toward zero into a 32-bit integer, without undefined behaviour
// for values the system never stores (NaN, out of range).
std::int32_t to_int32(double v)
{
  // NaN is the only value that differs from itself. It must be handled first, because it would
  // pass both range tests below and reach the cast.
  if (!(v == v))
    return 0;
  if (v >= 2147483647.0)
    return 2147483647;
  if (v <= -2147483648.0)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::int64_t to_int64(double v)
{
  if (!(v == v))
    return 0;
  // The literal has no exact double and rounds up to 2 to the 63rd, the first value that does not
  // fit. The comparison therefore catches every value that is too large.
  if (v >= 9223372036854775807.0)
    return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// n rounded up to a whole number of blocks of the given size, or n itself
// when the rounded size would not fit an int; throws Invalid_argument_exception
// for a negative n.
int rounded_up_to_block(int n, long long block)
{
  if (n < 0)
    throw_invalid_argument_exception(message_text("negative element count ", n).c_str());
  // The 64-bit block type keeps the sum from overflowing. With blocks of 32768, n = 32769 gives
  // 65536, while 0 stays 0.
  long long r = ((n + block - 1) / block) * block;
  if (r > std::numeric_limits<int>::max())
    r = n;
  return static_cast<int>(r);
}

template <class T>
std::uint32_t hash_step(std::uint32_t h, T v);

template <>
std::uint32_t hash_step<signed char>(std::uint32_t h, signed char v)
{
  // The value is sign-extended and then added modulo 2 to the 32nd, so -1 lowers the result by
  // one. Unsigned arithmetic keeps the wraparound defined.
  return h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

template <>
std::uint32_t hash_step<int>(std::uint32_t h, int v)
{
  return (h >> 2) + (h << 6) + static_cast<std::uint32_t>(v) + 529145581u;
}

template <>
std::uint32_t hash_step<long long>(std::uint32_t h, long long v)
{
  std::uint64_t u = static_cast<std::uint64_t>(v);
  return h ^ low_word(u) ^ high_word(u);
}

template <>
std::uint32_t hash_step<double>(std::uint32_t h, double v)
{
  std::uint64_t u = bits_of(v);
  return h ^ low_word(u) ^ high_word(u);
}

template <>
std::uint32_t hash_step<float>(std::uint32_t h, float v)
{
  // Widening first gives a float stream the same hash as a double stream that holds the same
  // values, for an equal seed.
  return hash_step<double>(h, static_cast<double>(v));
}

// Two NaNs count as equal here, so a stream with NaN attributes still equals its own copy.
template <class T>
bool exact_equal(T a, T b)
{
  if constexpr (std::is_floating_point<T>::value)
    return a == b || (a != a && b != b);
  else
    return a == b;
}

// Floating elements compare against the tolerance itself; integer elements
// against the tolerance converted to their type (t).
template <class T>
bool tolerant_equal(T a, T b, double tolerance, T t)
{
  if constexpr (std::is_floating_point<T>::value) {
    (void)t;
    double da = static_cast<double>(a), db = static_cast<double>(b);
    return std::fabs(da - db) <= tolerance || (da != da && db != db);
  } else if constexpr (std::is_same<T, long long>::value) {
    (void)tolerance;
    // Subtracting the smaller from the larger as unsigned cannot overflow, even between the
    // smallest and the largest 64-bit value. A negative tolerance matches nothing.
    std::uint64_t d = a >= b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                             : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
    return t >= 0 && d <= static_cast<std::uint64_t>(t);
  } else {
    (void)tolerance;
    // Elements of 32 bits or fewer are widened first, so neither the difference nor its negation
    // can overflow.
    std::int64_t d = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
    if (d < 0)
      d = -d;
    return d <= static_cast<std::int64_t>(t);
  }
}

// other as a stream of self's type, when the two can be compared over the
// elements before end: other has self's persistence, self holds end elements,
// and other holds them too or is as long as self. Null otherwise.
template <class S>
const S* comparable_stream(const S& self, const Attribute_stream_base& other, int end)
{
  // Each persistence belongs to one stream class, so this test is what makes the static_cast below
  // valid.
  if (other.get_persistence() != self.get_persistence())
    return nullptr;
  const auto& o = static_cast<const S&>(other);
  if (self.size() < end)
    return nullptr;
  if (self.size() != o.size() && o.size() < end)
    return nullptr;
  return &o;
}

// Memory estimate per block record of each element type.
template <class T>
constexpr int block_record_size()
{
  return sizeof(T) == 1 ? 24 : (sizeof(T) == 4 ? 32 : 48);
}

} // namespace

// Shorthand for the member definitions below. D is the concrete stream class, T its element type,
// P its persistence tag and B the block size in elements.
#define STREAM_TEMPLATE template <class D, class T, Vertex_description::Persistence P, int B>
#define STREAM Attribute_stream_typed<D, T, P, B>

// Integer streams truncate toward zero. The 32-bit and 64-bit ones also clamp, whereas the 8-bit
// one wraps: 200.0 becomes -56 and 300.0 becomes 44.
STREAM_TEMPLATE
T STREAM::from_double(double v)
{
  if constexpr (std::is_floating_point<T>::value)
    return static_cast<T>(v);
  else if constexpr (std::is_same<T, long long>::value)
    return static_cast<T>(to_int64(v));
  else if constexpr (std::is_same<T, int>::value)
    return static_cast<T>(to_int32(v));
  else // int8: the low 8 bits of the truncated 32-bit value, as a signed byte.
    return static_cast<T>(static_cast<std::int8_t>(static_cast<std::uint8_t>(to_int32(v) & 0xFF)));
}

STREAM_TEMPLATE
STREAM::Attribute_stream_typed(int n) : m_array(B)
{
  // m_array is still empty at this point, so a negative count is refused before init_exact_ sees
  // it.
  if (n < 0)
    throw_invalid_argument_exception(message_text("negative element count ", n).c_str());
  m_array.init_exact_(n, nullptr);
}

STREAM_TEMPLATE
STREAM::Attribute_stream_typed(int n, T value) : m_array(B)
{
  if (n < 0)
    throw_invalid_argument_exception(message_text("negative element count ", n).c_str());
  m_array.init_exact_(n, &value);
}

STREAM_TEMPLATE
STREAM::Attribute_stream_typed(const Attribute_stream_typed& src, int n) : m_array(src.m_array, n)
{
  if (n < 0)
    throw_invalid_argument_exception(message_text("negative element count ", n).c_str());
}

// Fills existing elements only. A range reaching past the end is refused, not grown into.
STREAM_TEMPLATE
void STREAM::set_range(T value, int start, int count)
{
  // The sum is formed in 64 bits, since start + count could overflow an int and slip past the
  // test.
  if (start < 0 || count < 0 || start + static_cast<long long>(count) > size())
    throw_invalid_argument_exception(message_text("range of ", count, " elements at ", start,
                                                  " outside the ", size(),
                                                  " elements of the stream")
                                         .c_str());
  if (count == 0)
    return;
  m_array.set_range(start, count, value);
}

namespace {

// Shared by the two copies to and from plain arrays. An empty range at the very end passes, and
// stride matters only for a reversed copy.
void check_plain_range(int start, int count, bool forward, int stride, int size)
{
  if (start < 0 || count < 0)
    throw_invalid_argument_exception(
        message_text("negative start ", start, " or count ", count).c_str());
  // Testing stride <= 0 first also keeps the remainder from dividing by zero.
  if (!forward && (stride <= 0 || count % stride != 0))
    throw_invalid_argument_exception(
        message_text("a reversed copy of ", count,
                     " elements needs a positive stride dividing it, not ", stride)
            .c_str());
  // Reading or writing past the end would leave the stream's storage.
  if (start + static_cast<long long>(count) > size)
    throw_invalid_argument_exception(message_text("range of ", count, " elements at ", start,
                                                  " outside the ", size, " elements of the stream")
                                         .c_str());
}

} // namespace

STREAM_TEMPLATE
void STREAM::read_range(int start, int count, T* dst, bool forward, int stride) const
{
  check_plain_range(start, count, forward, stride, size());
  if (count == 0)
    return;
  m_array.read(start, dst, count, forward, stride);
}

// Unlike the overload that takes a stream as its source, this one does not grow the stream: the
// range must already exist.
STREAM_TEMPLATE
void STREAM::write_range(int start, int count, const T* src, bool forward, int stride)
{
  check_plain_range(start, count, forward, stride, size());
  if (count == 0)
    return;
  m_array.write(start, src, count, forward, stride);
}

STREAM_TEMPLATE
void STREAM::add(const T* values, int count)
{
  if (count < 0)
    throw_invalid_argument_exception(message_text("negative element count ", count).c_str());
  m_array.add(values, count);
}

STREAM_TEMPLATE
void STREAM::resize(int n, double value)
{
  // The fill value goes through from_double, so an integer stream gets it truncated.
  m_array.resize(n, from_double(value));
}

STREAM_TEMPLATE
void STREAM::resize(int n)
{
  m_array.resize(n);
}

// Afterwards size() is the rounded count, not n: a double stream resized to 1 holds 32768
// elements. Callers have to keep the number of elements in use themselves and pass it as
// valid_size where it matters.
STREAM_TEMPLATE
void STREAM::resize_rounded(int n, double value)
{
  int r = rounded_up_to_block(n, B);
  if (size() == r)
    return;
  m_array.resize(r, from_double(value));
}

STREAM_TEMPLATE
void STREAM::resize_rounded(int n)
{
  int r = rounded_up_to_block(n, B);
  if (size() == r)
    return;
  m_array.resize(r);
}

// The range is clipped to the stream, so an end beyond the size is harmless. An empty range
// returns the seed unchanged.
STREAM_TEMPLATE
int STREAM::calculate_hash_impl(int seed, int start, int end) const
{
  std::uint32_t h = static_cast<std::uint32_t>(seed);
  int stop = end < size() ? end : size();
  for (int i = start < 0 ? 0 : start; i < stop; ++i)
    h = hash_step<T>(h, m_array[i]) & 0x7FFFFFFFu;
  return static_cast<int>(h);
}

// D is the concrete class, so the copy is made with its full type although the caller only sees
// the base.
STREAM_TEMPLATE
std::shared_ptr<Attribute_stream_base> STREAM::clone() const
{
  return std::make_shared<D>(static_cast<const D&>(*this));
}

STREAM_TEMPLATE
std::shared_ptr<Attribute_stream_base> STREAM::restricted_clone(int n) const
{
  return std::make_shared<D>(static_cast<const D&>(*this), n);
}

STREAM_TEMPLATE
bool STREAM::equals(const Attribute_stream_base& other, int start, int end) const
{
  const STREAM* o = comparable_stream(*this, other, end);
  if (o == nullptr)
    return false;
  // Only elements from start up to end count, so streams of different lengths can be equal over a
  // shared prefix. An empty range is equal once the checks above have passed.
  for (int i = start; i < end; ++i)
    if (!exact_equal<T>(m_array[i], o->m_array[i]))
      return false;
  return true;
}

STREAM_TEMPLATE
bool STREAM::equals(const Attribute_stream_base& other, int start, int end, double tolerance) const
{
  const STREAM* o = comparable_stream(*this, other, end);
  if (o == nullptr)
    return false;
  // Converted once for the whole loop. For integer streams a tolerance of 0.9 truncates to 0 and
  // so demands exact equality.
  T t = from_double(tolerance);
  for (int i = start; i < end; ++i)
    if (!tolerant_equal<T>(m_array[i], o->m_array[i], tolerance, t))
      return false;
  return true;
}

// Opens a gap of count elements at start and copies the source range into it. The stream may be
// its own source as long as the insertion point does not fall inside the source range.
STREAM_TEMPLATE
void STREAM::insert_range(int start, const Attribute_stream_base& src_base, int src_start,
                          int count, bool forward, int stride, int valid_size)
{
  if (src_base.get_persistence() != P)
    throw_invalid_argument_exception(
        message_text("source stream of persistence ", static_cast<int>(src_base.get_persistence()),
                     " inserted into one of persistence ", static_cast<int>(P))
            .c_str());
  const auto& src = static_cast<const STREAM&>(src_base);
  // start may equal the size, which appends. src_start must name an existing element, so an empty
  // source is refused even for a count of 0.
  if (start < 0 || start > size() || src_start < 0 || src_start >= src.size())
    throw_out_of_range_exception(message_text("insertion at ", start, " of elements from ",
                                              src_start, " outside the streams (sizes ", size(),
                                              " and ", src.size(), ")")
                                     .c_str());
  if (count < 0)
    throw_invalid_argument_exception(message_text("negative element count ", count).c_str());
  // A count beyond the source's end is cut, not refused: from 10 elements, src_start 6 and count 8
  // copy 4. This comes before the stride test, which must see the count really copied.
  if (count > src.size() - src_start)
    count = src.size() - src_start;
  if (!forward && (stride <= 0 || count % stride != 0))
    throw_invalid_argument_exception(
        message_text("a reversed copy of ", count,
                     " elements needs a positive stride dividing it, not ", stride)
            .c_str());
  // Shifting would tear such a source range in two, with its front left in place and its rest
  // moved behind the gap.
  if (&src == this && src_start < start && start < src_start + count)
    throw_not_implemented_exception(
        "inserting a stream into itself from before the insertion point");
  m_array.shift(start, count, tail_(valid_size));
  // Source elements at or behind the insertion point have just moved up with the shift. With start
  // 2, src_start 4 and count 3 they are now read from 7.
  if (&src == this && src_start >= start)
    src_start += count;
  m_array.write(start, src.m_array, src_start, count, forward, stride);
}

STREAM_TEMPLATE
void STREAM::insert_range(int start, double value, int count, int valid_size)
{
  if (count < 0)
    throw_invalid_argument_exception(message_text("negative element count ", count).c_str());
  if (start < 0 || start > size())
    throw_out_of_range_exception(
        message_text("insertion at ", start, " outside the ", size(), " elements of the stream")
            .c_str());
  // The value is converted once, and the gap is then filled with the same element throughout.
  T v = from_double(value);
  m_array.shift(start, count, tail_(valid_size));
  if (count > 0)
    m_array.set_range(start, count, v);
}

STREAM_TEMPLATE
void STREAM::insert_attributes(int start, const Point& point,
                               Vertex_description::Semantics semantics, int valid_size)
{
  if (start < 0 || start > size())
    throw_out_of_range_exception(
        message_text("insertion at ", start, " outside the ", size(), " elements of the stream")
            .c_str());
  // Each component of the semantics becomes one element, in component order. The buffer below
  // limits a semantics to four components.
  int c = Vertex_description::get_component_count(semantics);
  // Read first, so that a failing read leaves the stream unchanged.
  T values[4];
  for (int q = 0; q < c; ++q)
    values[q] = from_double(point.get_attribute_as_dbl(semantics, q));
  m_array.shift(start, c, tail_(valid_size));
  for (int q = 0; q < c; ++q)
    m_array[start + q] = values[q];
}

STREAM_TEMPLATE
void STREAM::erase_range(int start, int count, int valid_size)
{
  // Nothing to erase is accepted before start is looked at, so a start at the very end is allowed
  // with a count of 0.
  if (count == 0)
    return;
  if (start < 0 || start >= size())
    throw_index_out_of_range("erase start", start, size());
  // Only the elements before the tail can be erased. Those behind them are spare and do not count
  // as content.
  int live = size() - tail_(valid_size);
  if (count < 0 || start + static_cast<long long>(count) > live)
    throw_out_of_range_exception(message_text("erasing ", count, " elements at ", start,
                                              " beyond the ", live, " valid elements")
                                     .c_str());
  // Moves the valid elements behind the erased range down, then shortens the stream by count, so
  // the tail keeps its length. With size 10, a tail of 3, start 2 and count 2, three elements move
  // from 4 to 2 and the size becomes 8, of which 5 are valid.
  m_array.move_within_(start, start + count, size() - tail_(valid_size) - start - count);
  m_array.resize(size() - count);
}

STREAM_TEMPLATE
void STREAM::reverse_range(int start, int count, int stride)
{
  // count has to be a whole number of groups of stride elements, so that no group is cut; 6
  // elements with a stride of 2 make three groups.
  if (stride <= 0 || count % stride != 0)
    throw_invalid_argument_exception(
        message_text("reversing ", count, " elements needs a positive stride dividing it, not ",
                     stride)
            .c_str());
  m_array.reverse(start, count, stride);
}

// Overwrites from start on and grows the stream when the range runs past its end. The source range
// must exist in full; here it is not cut as in insert_range.
STREAM_TEMPLATE
void STREAM::write_range(int start, int count, const Attribute_stream_base& src_base, int src_start,
                         bool forward, int stride)
{
  if (src_base.get_persistence() != P)
    throw_invalid_argument_exception(
        message_text("source stream of persistence ", static_cast<int>(src_base.get_persistence()),
                     " written into one of persistence ", static_cast<int>(P))
            .c_str());
  const auto& src = static_cast<const STREAM&>(src_base);
  if (start < 0 || count < 0 || src_start < 0)
    throw_invalid_argument_exception(
        message_text("negative start ", start, ", count ", count, " or source start ", src_start)
            .c_str());
  if (!forward && (stride <= 0 || count % stride != 0))
    throw_invalid_argument_exception(
        message_text("a reversed copy of ", count,
                     " elements needs a positive stride dividing it, not ", stride)
            .c_str());
  // Tested before the resize below, so a stream written onto itself is measured by its old size
  // and cannot read elements it has only just gained.
  if (src.size() < src_start + static_cast<long long>(count))
    throw_invalid_argument_exception(message_text("source range of ", count, " elements at ",
                                                  src_start, " outside the ", src.size(),
                                                  " elements of the source")
                                         .c_str());
  // Returning here also means that an empty write does not grow the stream, however large start
  // is.
  if (count == 0)
    return;
  if (size() < start + count)
    m_array.resize(start + count);
  if (&src == this) {
    // As if the source range had been copied out first.
    m_array.move_within_(start, src_start, count);
    // The elements are already in their new place, so reversing the destination range gives the
    // reversed copy even when source and destination overlap.
    if (!forward)
      m_array.reverse(start, count, stride);
    return;
  }
  m_array.write(start, src.m_array, src_start, count, forward, stride);
}

STREAM_TEMPLATE
int STREAM::estimate_memory_size() const
{
  // Summed in 64 bits and capped below, because a large stream can exceed what the int result can
  // hold.
  long long bytes = 80 +
                    static_cast<long long>(block_record_size<T>()) * m_array.block_list_capacity() +
                    static_cast<long long>(sizeof(T)) * size();
  return bytes > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(bytes);
}

// The template members are defined in this source file, so every stream type needs its
// instantiation here. Each block size comes to 262144 bytes, for instance 65536 floats of 4 bytes
// or 32768 doubles of 8.
template class Attribute_stream_typed<Attribute_stream_of_float, float,
                                      Vertex_description::enum_float, 65536>;
template class Attribute_stream_typed<Attribute_stream_of_dbl, double,
                                      Vertex_description::enum_double, 32768>;
template class Attribute_stream_typed<Attribute_stream_of_int32, int,
                                      Vertex_description::enum_int32, 65536>;
template class Attribute_stream_typed<Attribute_stream_of_int64, long long,
                                      Vertex_description::enum_int64, 32768>;
template class Attribute_stream_typed<Attribute_stream_of_int_8, signed char,
                                      Vertex_description::enum_int8, 262144>;

#undef STREAM
#undef STREAM_TEMPLATE

// Double stream extras.

void Attribute_stream_of_dbl::insert(int start, const Point_2D& p, int valid_size)
{
  if (start < 0 || start > size())
    throw_out_of_range_exception(
        message_text("insertion at ", start, " outside the ", size(), " elements of the stream")
            .c_str());
  // A point takes two neighbouring elements, x before y. start counts elements, not points.
  m_array.shift(start, 2, tail_(valid_size));
  m_array[start] = p.x;
  m_array[start + 1] = p.y;
}

// start counts elements of the stream, while index and count are in points of the source array.
void Attribute_stream_of_dbl::insert_range(int start, const Point_2D* points, int index, int count,
                                           bool forward, int valid_size)
{
  if (count < 0 || index < 0)
    throw_invalid_argument_exception(
        message_text("negative point count ", count, " or index ", index).c_str());
  if (start < 0 || start > size())
    throw_out_of_range_exception(
        message_text("insertion at ", start, " outside the ", size(), " elements of the stream")
            .c_str());
  m_array.shift(start, 2 * count, tail_(valid_size));
  if (forward) {
    // Blocks hold an even number of elements, so whole points copy block by
    // block.
    static_assert(sizeof(Point_2D) == 2 * sizeof(double), "Point_2D is an x, y pair");
    for (int k = 0; k < count;) {
      // Copies as many whole points as the current block still holds. If 4 elements remain in it
      // and 5 points are due, 2 go in this round and 3 in the next.
      int n = std::min(m_array.contiguous_from(start + 2 * k) / 2, count - k);
      std::memcpy(m_array.address_of(start + 2 * k), points + index + k,
                  static_cast<std::size_t>(n) * sizeof(Point_2D));
      k += n;
    }
    return;
  }
  // The last point comes first, but within each point x stays ahead of y. With index 0 and count 3
  // the order is points 2, 1, 0.
  for (int k = 0; k < count; ++k) {
    const Point_2D& p = forward ? points[index + k] : points[index + count - 1 - k];
    m_array[start + 2 * k] = p.x;
    m_array[start + 2 * k + 1] = p.y;
  }
}

// Transforms points in place; start is an element position and count a number of points. An odd
// start would pair the y of one point with the x of the next, so it is refused.
void Attribute_stream_of_dbl::apply_transformation(const Transformation_2D& t, int start, int count)
{
  if ((start & 1) != 0 || start < 0 || count < 0)
    throw_invalid_argument_exception(
        message_text("transformation of ", count, " points at element ", start,
                     ": the start must be an even non-negative element")
            .c_str());
  if (size() < start + 2 * static_cast<long long>(count))
    throw_invalid_argument_exception(message_text("transformation of ", count,
                                                  " points at element ", start, " beyond the ",
                                                  size(), " elements of the stream")
                                         .c_str());
  int i = start;
  while (count > 0) {
    // transform needs its points in one contiguous run, so each round ends at a block boundary at
    // the latest. Halving turns elements into points.
    int n = m_array.contiguous_from(i) / 2;
    if (n > count)
      n = count;
    if (n <= 0)
      break;
    double* p = m_array.address_of(i);
    t.transform(p, n, p);
    count -= n;
    i += 2 * n;
  }
}

// Factories.

std::shared_ptr<Attribute_stream_base>
Attribute_stream_base::create_attribute_stream(Vertex_description::Persistence persistence, int n)
{
  // Here n counts elements, not vertices, and no fill value is passed on.
  switch (persistence) {
  case Vertex_description::enum_float:
    return std::make_shared<Attribute_stream_of_float>(n);
  case Vertex_description::enum_double:
    return std::make_shared<Attribute_stream_of_dbl>(n);
  case Vertex_description::enum_int32:
    return std::make_shared<Attribute_stream_of_int32>(n);
  case Vertex_description::enum_int64:
    return std::make_shared<Attribute_stream_of_int64>(n);
  case Vertex_description::enum_int8:
    return std::make_shared<Attribute_stream_of_int_8>(n);
  }
  // Reached only by a value outside the enumeration, since every listed case returns.
  throw_invalid_argument_exception(
      message_text("unknown persistence ", static_cast<int>(persistence)).c_str());
}

std::shared_ptr<Attribute_stream_base>
Attribute_stream_base::create_attribute_stream(Vertex_description::Persistence persistence, int n,
                                               double value)
{
  // The value arrives as a double whatever the persistence, and from_double turns it into the
  // element type with the same truncation and clamping as in resize. Doubles need no conversion.
  switch (persistence) {
  case Vertex_description::enum_float:
    return std::make_shared<Attribute_stream_of_float>(
        n, Attribute_stream_of_float::from_double(value));
  case Vertex_description::enum_double:
    return std::make_shared<Attribute_stream_of_dbl>(n, value);
  case Vertex_description::enum_int32:
    return std::make_shared<Attribute_stream_of_int32>(
        n, Attribute_stream_of_int32::from_double(value));
  case Vertex_description::enum_int64:
    return std::make_shared<Attribute_stream_of_int64>(
        n, Attribute_stream_of_int64::from_double(value));
  case Vertex_description::enum_int8:
    return std::make_shared<Attribute_stream_of_int_8>(
        n, Attribute_stream_of_int_8::from_double(value));
  }
  throw_invalid_argument_exception(
      message_text("unknown persistence ", static_cast<int>(persistence)).c_str());
}

std::shared_ptr<Attribute_stream_base>
Attribute_stream_base::create_attribute_stream(Vertex_description::Semantics semantics, int n)
{
  if (n < 0)
    throw_invalid_argument_exception(message_text("negative vertex count ", n).c_str());
  // Here n counts vertices, so it is multiplied by the number of components: 10 vertices of a
  // two-component semantics give 20 elements, each set to the default value of the semantics.
  return create_attribute_stream(Vertex_description::get_persistence(semantics),
                                 n * Vertex_description::get_component_count(semantics),
                                 Vertex_description::get_default_value(semantics));
}

std::shared_ptr<Attribute_stream_of_int_8> Attribute_stream_base::create_byte_stream(int n)
{
  return std::make_shared<Attribute_stream_of_int_8>(n);
}

// The value is already of the element type, so it does not go through from_double.
std::shared_ptr<Attribute_stream_of_int_8>
Attribute_stream_base::create_byte_stream(int n, signed char value)
{
  return std::make_shared<Attribute_stream_of_int_8>(n, value);
}

std::shared_ptr<Attribute_stream_of_int32> Attribute_stream_base::create_index_stream(int n)
{
  return std::make_shared<Attribute_stream_of_int32>(n);
}

std::shared_ptr<Attribute_stream_of_int32> Attribute_stream_base::create_index_stream(int n,
                                                                                      int value)
{
  return std::make_shared<Attribute_stream_of_int32>(n, value);
}

std::shared_ptr<Attribute_stream_of_dbl> Attribute_stream_base::create_double_stream(int n)
{
  return std::make_shared<Attribute_stream_of_dbl>(n);
}

std::shared_ptr<Attribute_stream_of_dbl> Attribute_stream_base::create_double_stream(int n,
                                                                                     double value)
{
  return std::make_shared<Attribute_stream_of_dbl>(n, value);
}

} // namespace Geometry
} // namespace Wexo_ostrel
