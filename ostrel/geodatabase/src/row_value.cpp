// Row values: construction by kind, the typed reads, equality and order.
// A read never widens or narrows: the kind asked for is the kind held.
// Text order folds letter case through the C library's current locale
// table, the one std::locale::global installs for every named locale.
// Where that table folds ASCII as the C locale does, eight bytes are
// folded and compared at once, which keeps sorting as cheap as strcasecmp.
#include "geodatabase/row_value.h"

#include "geodatabase/bound_row_value.h"
#include "geodatabase/geodatabase_exception.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include "geometry/spatial_reference_precision_descriptor.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <new>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

constexpr auto component = Common::component_geodatabase;

} // namespace

void Row_value::release_payloads_()
{
  switch (kind_()) {
  case Value_type::text:
    text_().~basic_string();
    break;
  case Value_type::blob:
    blob_().~vector();
    break;
  case Value_type::geometry:
    shape_().~Shape();
    break;
  default:
    break;
  }
  std::memset(storage_, 0, sizeof storage_);
  set_tag_(Value_type::null);
}

void Row_value::set_scalar_kind_(Value_type type)
{
  release_payloads_();
  set_tag_(type);
}

void Row_value::copy_payload_(const Row_value& other)
{
  const Value_type type = other.kind_();
  switch (type) {
  case Value_type::text:
    new (storage_) std::string(other.text_());
    break;
  case Value_type::blob:
    new (storage_ + payload_offset) std::vector<unsigned char>(other.blob_());
    break;
  case Value_type::geometry:
    new (storage_ + payload_offset) Shape(other.shape_());
    break;
  default:
    std::memcpy(storage_, other.storage_, sizeof storage_);
    break;
  }
  set_tag_(type);
}

void Row_value::move_payload_(Row_value& other) noexcept
{
  const Value_type type = other.kind_();
  switch (type) {
  case Value_type::text:
    new (storage_) std::string(std::move(other.text_()));
    break;
  case Value_type::blob:
    new (storage_ + payload_offset) std::vector<unsigned char>(std::move(other.blob_()));
    break;
  case Value_type::geometry:
    new (storage_ + payload_offset) Shape(std::move(other.shape_()));
    break;
  default:
    std::memcpy(storage_, other.storage_, sizeof storage_);
    break;
  }
  set_tag_(type);
}

Row_value::Row_value(const Row_value& other)
{
  copy_payload_(other);
}

Row_value::Row_value(Row_value&& other) noexcept
{
  move_payload_(other);
}

Row_value& Row_value::operator=(const Row_value& other)
{
  if (this == &other)
    return *this;
  // Same kind: assigned in place, keeping what the text or bytes hold.
  const Value_type type = kind_();
  if (type == other.kind_() && type == Value_type::text) {
    text_() = other.text_();
    return *this;
  }
  if (type == other.kind_() && type == Value_type::blob) {
    blob_() = other.blob_();
    return *this;
  }
  Row_value copy(other); // the other may hold a part of this value
  release_payloads_();
  move_payload_(copy);
  return *this;
}

Row_value& Row_value::operator=(Row_value&& other) noexcept
{
  if (this == &other)
    return *this;
  release_payloads_();
  move_payload_(other);
  return *this;
}

std::string& Row_value::make_text_()
{
  if (kind_() != Value_type::text) {
    release_payloads_();
    new (storage_) std::string();
    set_tag_(Value_type::text);
  }
  return text_();
}

Row_value::Row_value(short value)
{
  *this = value;
}

Row_value::Row_value(int value)
{
  *this = value;
}

Row_value::Row_value(long long value)
{
  *this = value;
}

Row_value::Row_value(const boost::uuids::uuid& value)
{
  *this = value;
}

Row_value::Row_value(float value)
{
  *this = value;
}

Row_value::Row_value(double value)
{
  *this = value;
}

Row_value::Row_value(const Common::Date_time& value)
{
  *this = value;
}

Row_value::Row_value(const std::string& value)
{
  new (storage_) std::string(value);
  set_tag_(Value_type::text);
}

Row_value::Row_value(std::string&& value)
{
  new (storage_) std::string(std::move(value));
  set_tag_(Value_type::text);
}

Row_value::Row_value(const char* value)
{
  new (storage_) std::string(value);
  set_tag_(Value_type::text);
}

Row_value::Row_value(const std::vector<unsigned char>& value)
{
  new (storage_ + payload_offset) std::vector<unsigned char>(value);
  set_tag_(Value_type::blob);
}

Row_value::Row_value(const std::shared_ptr<Geometry::Geometry>& value)
{
  new (storage_ + payload_offset) Shape(value);
  set_tag_(Value_type::geometry);
}

Row_value::Row_value(const Bound_row_value& column) : Row_value()
{
  if (!column.is_null())
    *this = column.snapshot_();
}

Row_value::Row_value(const Bound_row_value& column, const Row_value& default_value)
    : Row_value(column.is_null() ? default_value : column.snapshot_())
{
}

Row_value& Row_value::operator=(short value)
{
  set_scalar_kind_(Value_type::int16);
  scalar_().int16 = value;
  return *this;
}

Row_value& Row_value::operator=(int value)
{
  set_scalar_kind_(Value_type::int32);
  scalar_().int32 = value;
  return *this;
}

Row_value& Row_value::operator=(long long value)
{
  set_scalar_kind_(Value_type::int64);
  scalar_().int64 = value;
  return *this;
}

Row_value& Row_value::operator=(const boost::uuids::uuid& value)
{
  set_scalar_kind_(Value_type::GUID);
  scalar_().guid = value;
  return *this;
}

Row_value& Row_value::operator=(float value)
{
  set_scalar_kind_(Value_type::float32);
  scalar_().float32 = value;
  return *this;
}

Row_value& Row_value::operator=(double value)
{
  set_scalar_kind_(Value_type::float64);
  scalar_().float64 = value;
  return *this;
}

Row_value& Row_value::operator=(const Common::Date_time& value)
{
  set_scalar_kind_(Value_type::date);
  scalar_().int64 = value.to_unix_milliseconds();
  return *this;
}

Row_value& Row_value::operator=(const std::string& value)
{
  if (kind_() == Value_type::text) {
    text_() = value;
    return *this;
  }
  std::string copy = value;
  make_text_() = std::move(copy);
  return *this;
}

Row_value& Row_value::operator=(const char* value)
{
  return *this = std::string(value);
}

Row_value& Row_value::operator=(const std::vector<unsigned char>& value)
{
  return *this = std::vector<unsigned char>(value);
}

Row_value& Row_value::operator=(std::vector<unsigned char>&& value)
{
  std::vector<unsigned char> kept = std::move(value);
  release_payloads_();
  new (storage_ + payload_offset) std::vector<unsigned char>(std::move(kept));
  set_tag_(Value_type::blob);
  return *this;
}

Row_value& Row_value::operator=(const std::shared_ptr<Geometry::Geometry>& value)
{
  std::shared_ptr<Geometry::Geometry> kept = value; // the value may be our own
  release_payloads_();
  new (storage_ + payload_offset) Shape(std::move(kept));
  set_tag_(Value_type::geometry);
  return *this;
}

Row_value& Row_value::operator=(const Geometry::Map_geometry& value)
{
  *this = value.get_geometry();
  if (const std::shared_ptr<Geometry::Spatial_reference>& reference = value.get_spatial_reference())
    shape_().reference = std::make_unique<std::shared_ptr<Geometry::Spatial_reference>>(reference);
  return *this;
}

Row_value& Row_value::operator=(const Bound_row_value& column)
{
  if (column.is_null())
    set_null();
  else
    *this = column.snapshot_();
  return *this;
}

void Row_value::set_null()
{
  set_scalar_kind_(Value_type::null);
}

void Row_value::check_valid_(Value_type expected) const
{
  const Value_type type = kind_();
  if (type == Value_type::null)
    throw Common::Null_value_exception("", component);
  if (type != expected)
    throw Common::Sqlite_mismatch_exception("", component);
}

Row_value::operator short() const
{
  check_valid_(Value_type::int16);
  return scalar_().int16;
}

Row_value::operator int() const
{
  check_valid_(Value_type::int32);
  return scalar_().int32;
}

Row_value::operator long long() const
{
  check_valid_(Value_type::int64);
  return scalar_().int64;
}

Row_value::operator float() const
{
  check_valid_(Value_type::float32);
  return scalar_().float32;
}

Row_value::operator double() const
{
  check_valid_(Value_type::float64);
  return scalar_().float64;
}

Row_value::operator Common::Date_time() const
{
  check_valid_(Value_type::date);
  return Common::Date_time::from_unix_milliseconds(scalar_().int64);
}

Row_value::operator std::string() const
{
  check_valid_(Value_type::text);
  return text_();
}

Row_value::operator boost::uuids::uuid() const
{
  check_valid_(Value_type::GUID);
  return scalar_().guid;
}

Row_value::operator std::vector<unsigned char>() const
{
  check_valid_(Value_type::blob);
  return blob_();
}

namespace {

const std::string no_text;
const std::vector<unsigned char> no_bytes;
const std::shared_ptr<Geometry::Geometry> no_geometry;
const std::shared_ptr<Geometry::Spatial_reference> no_reference;

} // namespace

const std::string& Row_value::get_text_() const
{
  return kind_() == Value_type::text ? text_() : no_text;
}

const std::vector<unsigned char>& Row_value::get_blob_() const
{
  return kind_() == Value_type::blob ? blob_() : no_bytes;
}

const std::shared_ptr<Geometry::Geometry>& Row_value::get_geometry_() const
{
  return kind_() == Value_type::geometry ? shape_().geometry : no_geometry;
}

const std::shared_ptr<Geometry::Spatial_reference>& Row_value::get_spatial_reference_() const
{
  return kind_() == Value_type::geometry && shape_().reference != nullptr ? *shape_().reference
                                                                          : no_reference;
}

long long Row_value::get_integer_() const
{
  switch (kind_()) {
  case Value_type::int16:
    return scalar_().int16;
  case Value_type::int32:
    return scalar_().int32;
  case Value_type::int64:
  case Value_type::date:
    return scalar_().int64;
  default:
    return 0;
  }
}

double Row_value::get_real_() const
{
  switch (kind_()) {
  case Value_type::float32:
    return scalar_().float32;
  case Value_type::float64:
    return scalar_().float64;
  default:
    return 0;
  }
}

bool Row_value::geometry_equals_(const Row_value& other) const
{
  const Shape& mine = shape_();
  const Shape& theirs = other.shape_();
  if (!mine.geometry)
    return !theirs.geometry;
  if (!theirs.geometry)
    return false;
  const std::shared_ptr<Geometry::Spatial_reference>& reference =
      get_spatial_reference_() ? get_spatial_reference_() : other.get_spatial_reference_();
  if (!reference)
    return mine.geometry->equals(*theirs.geometry);
  Geometry::Spatial_reference_precision_descriptor precision;
  reference->query_precision_descriptor(precision);
  return mine.geometry->equals(*theirs.geometry,
                               precision.get_tolerance(Geometry::Vertex_description::enum_xy));
}

bool Row_value::operator==(const Row_value& other) const
{
  const Value_type type = kind_();
  if (type != other.kind_())
    return false;
  switch (type) {
  case Value_type::null:
    return true;
  case Value_type::int16:
    return scalar_().int16 == other.scalar_().int16;
  case Value_type::int32:
    return scalar_().int32 == other.scalar_().int32;
  case Value_type::int64:
  case Value_type::date:
    return scalar_().int64 == other.scalar_().int64;
  case Value_type::float32:
    return scalar_().float32 == other.scalar_().float32;
  case Value_type::float64:
    return scalar_().float64 == other.scalar_().float64;
  case Value_type::text:
    return text_() == other.text_();
  case Value_type::blob:
    return vectors_are_equal(blob_(), other.blob_());
  case Value_type::geometry:
    return geometry_equals_(other);
  default:
    return std::memcmp(&scalar_(), &other.scalar_(), sizeof(Scalar)) == 0;
  }
}

namespace {

// The current locale's upper case of a byte. With glibc the table is read
// directly (what its inline toupper does); the call per differing byte
// would otherwise cost more than the comparison. The C library keeps the
// thread's table in a per-thread variable whose address is asked for once
// per thread; its value follows every setlocale and uselocale.
#ifdef __GLIBC__
using Upper_table = const std::int32_t*;
Upper_table upper_table()
{
  static thread_local const std::int32_t** thread_table = nullptr;
  if (__builtin_expect(thread_table == nullptr, 0))
    thread_table = __ctype_toupper_loc();
  return *thread_table;
}
unsigned char upper(Upper_table table, unsigned char c)
{
  return static_cast<unsigned char>(table[c]);
}
#else
using Upper_table = int;
Upper_table upper_table()
{
  return 0;
}
unsigned char upper(Upper_table, unsigned char c)
{
  return static_cast<unsigned char>(std::toupper(c));
}
#endif

// -1, 0 or 1 for the first byte where the upper cases differ, in any
// locale's table. Only bytes that differ are folded.
int order_by_bytes(const unsigned char* p, const unsigned char* q, std::size_t n, Upper_table table)
{
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == q[i])
      continue;
    const unsigned char x = upper(table, p[i]);
    const unsigned char y = upper(table, q[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return 0;
}

// Whether a table folds the 128 ASCII bytes as the C locale does (only
// a-z to A-Z). Most locales do; the Turkish ones, for one, do not ('i').
bool folds_ascii_plainly(Upper_table table)
{
  for (unsigned c = 0; c < 128; ++c)
    if (unsigned{upper(table, static_cast<unsigned char>(c))} != (c - 'a' < 26 ? c - 0x20 : c))
      return false;
  return true;
}

// Whether the table folds ASCII plainly, from the answer for the last
// tables seen, so the check above runs once per locale, not once per
// comparison. A locale's table is never changed in place; each entry is
// read and written whole.
bool is_plain(Upper_table table)
{
#ifdef __GLIBC__
  static std::atomic<Upper_table> last_plain_table{};
  static std::atomic<Upper_table> last_odd_table{};
  if (table == last_plain_table.load(std::memory_order_relaxed))
    return true;
  if (table == last_odd_table.load(std::memory_order_relaxed))
    return false;
  const bool plain = folds_ascii_plainly(table);
  (plain ? last_plain_table : last_odd_table).store(table, std::memory_order_relaxed);
  return plain;
#else
  // Without a table's address one locale cannot be told from another.
  (void)table;
  return false;
#endif
}

#define GAVLIN_ROW_VALUE_INLINE inline __attribute__((always_inline))

// Eight bytes, the first one lowest whatever the machine's byte order.
GAVLIN_ROW_VALUE_INLINE std::uint64_t load8(const unsigned char* p)
{
  std::uint64_t word;
  std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

constexpr std::uint64_t every_byte(unsigned char b)
{
  return 0x0101010101010101ULL * b;
}

// The upper case of eight bytes at once: a-z lose 0x20, the rest stay.
// Bytes past 0x7F go through the table one by one.
GAVLIN_ROW_VALUE_INLINE std::uint64_t upper8(std::uint64_t word, Upper_table table)
{
  if (__builtin_expect((word & every_byte(0x80)) == 0, 1)) {
    // Top bit of each byte: at least 'a', and at least '{'. No byte
    // carries into the next, as all are below 0x80.
    const std::uint64_t from_a = word + every_byte(0x80 - 'a');
    const std::uint64_t past_z = word + every_byte(0x80 - 'z' - 1);
    const std::uint64_t lower = (from_a ^ past_z) & every_byte(0x80);
    return word - (lower >> 2);
  }
  std::uint64_t folded = 0;
  for (int k = 0; k < 64; k += 8)
    folded |= std::uint64_t{upper(table, static_cast<unsigned char>(word >> k))} << k;
  return folded;
}

// -1, 0 or 1 for the first byte where the upper cases of two words of
// the same positions differ.
GAVLIN_ROW_VALUE_INLINE int order8(std::uint64_t a, std::uint64_t b, Upper_table table)
{
  if (a == b)
    return 0;
  const std::uint64_t x = upper8(a, table);
  const std::uint64_t y = upper8(b, table);
  const std::uint64_t differ = x ^ y;
  if (differ == 0)
    return 0;
  const int shift = __builtin_ctzll(differ) & ~7;
  return ((x >> shift) & 0xFF) < ((y >> shift) & 0xFF) ? -1 : 1;
}

// The low n bytes of a word (n below 8), the whole word from 8 on.
GAVLIN_ROW_VALUE_INLINE std::uint64_t first_bytes(std::size_t n)
{
  return n >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << (8 * n));
}

#ifdef __GLIBCXX__
// libstdc++ keeps every string's bytes in at least 16 readable bytes: its
// own 16-byte buffer up to 15 characters, else capacity() + 1 > 16 on the
// heap. The first two words are therefore read whole and the bytes past
// the shorter text masked off, whatever the lengths; from 16 on,
// words lie inside the texts and the last one ends at the shorter's end,
// overlapping bytes already found equal. Words are compared in the order
// of their positions, so the first difference found is the first there is.
constexpr std::size_t readable_bytes = 16;
#else
constexpr std::size_t readable_bytes = 0;
#endif

// The order of n bytes of two texts for a table that folds ASCII plainly,
// eight bytes at a time; -1, 0 or 1.
int order_by_words(const unsigned char* p, const unsigned char* q, std::size_t n, Upper_table table)
{
  std::size_t i = 0;
  if (readable_bytes >= 16) {
    const std::uint64_t head = first_bytes(n);
    if (const int order = order8(load8(p) & head, load8(q) & head, table))
      return order;
    if (n <= 8)
      return 0;
    const std::uint64_t next = first_bytes(n - 8);
    if (const int order = order8(load8(p + 8) & next, load8(q + 8) & next, table))
      return order;
    if (n <= 16)
      return 0;
    i = 16;
  } else if (n < 8) {
    return order_by_bytes(p, q, n, table);
  }
  for (; i + 8 <= n; i += 8)
    if (const int order = order8(load8(p + i), load8(q + i), table))
      return order;
  return i == n ? 0 : order8(load8(p + n - 8), load8(q + n - 8), table);
}

// Past differing first letters: the rest of the order.
__attribute__((noinline)) bool text_less_after_first(const std::string& a, const std::string& b,
                                                     Upper_table table)
{
  const auto* p = reinterpret_cast<const unsigned char*>(a.data());
  const auto* q = reinterpret_cast<const unsigned char*>(b.data());
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  if (__builtin_expect(is_plain(table), 1)) {
    if (const int order = order_by_words(p, q, n, table))
      return order < 0;
    return a.size() < b.size();
  }
  // Any other locale: equal bytes are skipped without the table.
  std::size_t i = 0;
  while (i < n && p[i] == q[i])
    ++i;
  if (const int order = i < n ? order_by_bytes(p + i, q + i, n - i, table) : 0)
    return order < 0;
  return a.size() < b.size();
}

// Most texts sorted differ in their first letter: that case is decided
// here, with nothing to save and restore, and every other goes on above.
GAVLIN_ROW_VALUE_INLINE bool text_less(const std::string& a, const std::string& b)
{
  const Upper_table table = upper_table();
  if (!a.empty() && !b.empty()) {
    const unsigned char x = upper(table, static_cast<unsigned char>(a[0]));
    const unsigned char y = upper(table, static_cast<unsigned char>(b[0]));
    if (x != y)
      return x < y;
  }
  return text_less_after_first(a, b, table);
}

bool blob_less(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  const int order = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  return order != 0 ? order < 0 : a.size() < b.size();
}

} // namespace

bool Row_value::operator<(const Row_value& other) const
{
  // Texts first: the kind most often sorted.
  const Value_type type = kind_();
  const Value_type other_type = other.kind_();
  if (type == Value_type::text && other_type == Value_type::text)
    return text_less(text_(), other.text_());
  if (type != other_type)
    throw Data_type_mismatch_exception("", component);
  switch (type) {
  case Value_type::null:
    return false;
  case Value_type::int16:
    return scalar_().int16 < other.scalar_().int16;
  case Value_type::int32:
    return scalar_().int32 < other.scalar_().int32;
  case Value_type::int64:
  case Value_type::date:
    return scalar_().int64 < other.scalar_().int64;
  case Value_type::float32:
    return scalar_().float32 < other.scalar_().float32;
  case Value_type::float64:
    return scalar_().float64 < other.scalar_().float64;
  case Value_type::text:
    return text_less(text_(), other.text_());
  case Value_type::blob:
    return blob_less(blob_(), other.blob_());
  case Value_type::geometry:
    throw Common::Not_implemented_exception("Sorting rows values by geometries not implemented",
                                            component);
  default:
    return std::memcmp(&scalar_(), &other.scalar_(), sizeof(Scalar)) < 0;
  }
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
