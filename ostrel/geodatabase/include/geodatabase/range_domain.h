// A domain of the values between a minimum and a maximum, both included.
// The setters keep minimum <= maximum in the field's type; bounds read from
// a document are taken as stored.
#pragma once

#include "geodatabase/domain.h"

namespace Wexo_ostrel {
namespace Geodatabase {

class Range_domain : public Domain {
public:
  Range_domain() = default;
  // The whole range of the type: integers and dates from their lowest to
  // their highest value, floats from the lowest to the highest finite one.
  // Invalid_type_for_domain_exception for a type without an order here.
  Range_domain(const std::string& name, Value_type type);
  Range_domain(const Range_domain&) = default;
  Range_domain(Range_domain&&) noexcept = default;
  // The name is taken without counting as a rename.
  Range_domain& operator=(const Range_domain&) = default;
  Range_domain& operator=(Range_domain&&) = default;

  // Names without letter case; dataset ids match when either is -1.
  bool operator==(const Range_domain& other) const;
  bool operator!=(const Range_domain& other) const { return !(*this == other); }

  Item_type get_item_type() const override { return Item_type::range_domain_item_type; }
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  void read_(Xml_reader& reader) override;
  bool is_valid(const Row_value& value) const override;
  void assign_(const Domain& other) override;

  Row_value get_min_value() const { return min_; }
  Row_value get_max_value() const { return max_; }
  // Common::Sqlite_mismatch_exception for another type,
  // Min_max_reversed_exception past the other bound; nothing changes then.
  void set_min_value(const Row_value& value);
  void set_max_value(const Row_value& value);

private:
  Row_value min_;
  Row_value max_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
