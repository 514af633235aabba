// Range domains: bounds by field type, the checks that keep them ordered,
// validity and the document (maximum before minimum, as stored).
#include "geodatabase/range_domain.h"

#include "geodatabase/field_definition.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/sqlite_exception.h"

#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Being noreturn lets compare end its default branch here without a return value, and lets the
// constructor refuse a type that has no range.
[[noreturn]] void invalid_type()
{
  throw Invalid_type_for_domain_exception("", Common::component_geodatabase);
}

// -1, 0 or 1 as first is below, equal to or above second, both of the
// domain's type; false from "ordered" for a NaN.
struct Comparison {
  bool ordered;
  int sign;
};

// Integers and dates are compared as long long, because a double would lose whole numbers beyond
// 2^53. For example, 3 against 7 gives {true, -1} and 7 against 7 gives {true, 0}.
Comparison compare(const Row_value& first, const Row_value& second, Value_type type)
{
  switch (type) {
  case Value_type::int16:
  case Value_type::int32:
  case Value_type::int64:
  case Value_type::date: {
    const long long a = first.get_integer_();
    const long long b = second.get_integer_();
    return {true, a < b ? -1 : a > b ? 1 : 0};
  }
  case Value_type::float32:
  case Value_type::float64: {
    const double a = first.get_real_();
    const double b = second.get_real_();
    // Only a NaN differs from itself. Both orderings below would be false for it and give sign 0,
    // which reads as equal, hence the separate flag.
    if (a != a || b != b)
      return {false, 0};
    return {true, a < b ? -1 : a > b ? 1 : 0};
  }
  default:
    invalid_type();
  }
}

// The match is exact, with no widening: an int16 value offered to an int32 domain throws. It has
// to run before compare, which reads both values through the accessor of one type.
void check_type(const Row_value& value, Value_type type)
{
  if (value.get_type() != type)
    throw Common::Sqlite_mismatch_exception("", Common::component_geodatabase);
}

} // namespace

// A new domain spans the whole range of its type, for instance -32768 to 32767 for int16, so the
// first bound to be set has room on either side.
Range_domain::Range_domain(const std::string& name, Value_type type) : Domain(name, type)
{
  switch (type) {
  case Value_type::int16:
    min_ = Row_value(std::numeric_limits<short>::min());
    max_ = Row_value(std::numeric_limits<short>::max());
    break;
  case Value_type::int32:
    min_ = Row_value(std::numeric_limits<int>::min());
    max_ = Row_value(std::numeric_limits<int>::max());
    break;
  case Value_type::int64:
    min_ = Row_value(std::numeric_limits<long long>::min());
    max_ = Row_value(std::numeric_limits<long long>::max());
    break;
  case Value_type::float32:
    // The lowest finite value, not the smallest positive one: a fresh
    // domain must admit zero and negative values.
    min_ = Row_value(std::numeric_limits<float>::lowest());
    max_ = Row_value(std::numeric_limits<float>::max());
    break;
  case Value_type::float64:
    min_ = Row_value(std::numeric_limits<double>::lowest());
    max_ = Row_value(std::numeric_limits<double>::max());
    break;
  case Value_type::date:
    min_ = Row_value(Common::Date_time::from_julian_date(0));
    max_ = Row_value(Common::Date_time::from_julian_date(5373484.49998843));
    break;
  default:
    invalid_type();
  }
}

bool Range_domain::operator==(const Range_domain& other) const
{
  return names_equal(get_name(), other.get_name()) && base_equals_(other) && min_ == other.min_ &&
         max_ == other.max_;
}

// Both ends are inclusive: with bounds 10 and 20, the value 20 passes and 21 fails because
// high.sign is 1. A NaN gives false, while a value of another type throws.
bool Range_domain::is_valid(const Row_value& value) const
{
  check_type(value, field_type_);
  const Comparison low = compare(min_, value, field_type_);
  const Comparison high = compare(value, max_, field_type_);
  return low.ordered && high.ordered && low.sign <= 0 && high.sign <= 0;
}

// The value is tested against the current maximum, so the order of calls matters when both bounds
// move. Going from 0..10 to 20..30 needs the maximum set first, since a minimum of 20 against 10
// throws. Equal bounds are accepted, and a throw leaves the old bound in place.
void Range_domain::set_min_value(const Row_value& value)
{
  check_type(value, field_type_);
  if (compare(value, max_, field_type_).sign > 0)
    throw Min_max_reversed_exception("", Common::component_geodatabase);
  min_ = value;
}

// The mirror case: moving a range down, from 20..30 to 0..10, needs the minimum lowered first.
void Range_domain::set_max_value(const Row_value& value)
{
  check_type(value, field_type_);
  if (compare(value, min_, field_type_).sign < 0)
    throw Min_max_reversed_exception("", Common::component_geodatabase);
  max_ = value;
}

// The cast is unchecked, so the caller must pass a Range_domain.
void Range_domain::assign_(const Domain& other)
{
  Domain::assign_(other);
  const auto& range = static_cast<const Range_domain&>(other);
  min_ = range.min_;
  max_ = range.max_;
}

// read_ expects exactly this element order and throws on the reverse.
void Range_domain::write_(Xml_writer& writer, bool with_namespaces) const
{
  write_head_(writer, Xml_types::RANGE_DOMAIN, Xml_types::RANGE_DOMAIN_FULLNAME, with_namespaces);
  write_value_with_type(writer, "MaxValue", max_);
  write_value_with_type(writer, "MinValue", min_);
  writer.add_end_element(Xml_types::RANGE_DOMAIN);
}

// read_head_ has to leave the reader on MaxValue, because the first check does not advance it.
void Range_domain::read_(Xml_reader& reader)
{
  read_head_(reader, Xml_types::RANGE_DOMAIN, Xml_types::RANGE_DOMAIN_FULLNAME);
  if (!reader.is_element_name_equals("MaxValue"))
    throw Bad_xml_exception("", Common::component_geodatabase);
  max_ = read_value_with_type(reader);
  if (!reader.move_next() || !reader.is_element_name_equals("MinValue"))
    throw Bad_xml_exception("", Common::component_geodatabase);
  min_ = read_value_with_type(reader);
  reader.move_out_of_inner();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
