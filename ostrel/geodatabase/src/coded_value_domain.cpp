// Coded-value domains: the ordered code list with its index by value, the
// rules of adding and deleting codes, and the document.
#include "geodatabase/coded_value_domain.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/sqlite_exception.h"

#include <algorithm>
#include <functional>

namespace Wexo_ostrel {
namespace Geodatabase {

// Keeps an ordered list of code and name pairs, plus indexes derived from it so that a code can be
// found by value. Integer codes of the domain's own type may go to one index and the rest to a
// general one keyed by value, which relies on the hash defined first. Adding and deleting change
// list and indexes together, while assignment from a base reference and reading from XML replace
// or fill the list and then rebuild the indexes. The list alone decides equality and the written
// document.
std::size_t Row_value_hash::operator()(const Row_value& value) const
{
  // The type is mixed into the hash, so the number 5 held under two different types normally gives
  // two different hashes. The unsigned product simply wraps.
  const std::size_t kind = static_cast<std::size_t>(value.get_type()) * 0x9E3779B97F4A7C15ull;
  switch (value.get_type()) {
  case Value_type::null:
    return kind;
  case Value_type::float32:
  case Value_type::float64: {
    const double real = value.get_real_();
    // -0.0 == 0.0, and equal keys must hash alike, so both zeros are hashed as 0.0.
    return kind ^ std::hash<double>()(real == 0 ? 0.0 : real);
  }
  case Value_type::text:
  case Value_type::XML:
    return kind ^ std::hash<std::string>()(value.get_text_());
  case Value_type::GUID:
  case Value_type::globalID: {
    const auto guid = static_cast<boost::uuids::uuid>(value);
    return kind ^ std::hash<std::string>()(std::string(guid.begin(), guid.end()));
  }
  case Value_type::blob:
  case Value_type::raster: {
    const auto bytes = static_cast<std::vector<unsigned char>>(value);
    return kind ^ std::hash<std::string>()(std::string(bytes.begin(), bytes.end()));
  }
  case Value_type::geometry:
    // Geometries hash by object address, not by shape: two separately built but identical shapes
    // normally hash apart.
    return kind ^
           std::hash<const void*>()(static_cast<std::shared_ptr<Geometry::Geometry>>(value).get());
  // Every type not listed above is read as an integer, so a new type with other storage needs its
  // own case.
  default:
    return kind ^ std::hash<long long>()(value.get_integer_());
  }
}

Coded_value_domain::Coded_value_domain(const std::string& name, Value_type type)
    : Domain(name, type)
{
}

Coded_value_domain::Coded_value_domain(const Coded_value_domain& other)
    : Domain(other), codes_(other.codes_), integer_index_(other.integer_index_),
      index_(other.index_)
{
}

// Moving the base first is fine: it takes only the Domain part, leaving the members of other
// intact for the lines that follow.
Coded_value_domain::Coded_value_domain(Coded_value_domain&& other) noexcept
    : Domain(std::move(other)), codes_(std::move(other.codes_)),
      integer_index_(std::move(other.integer_index_)), index_(std::move(other.index_))
{
}

Coded_value_domain& Coded_value_domain::operator=(const Coded_value_domain& other)
{
  if (this != &other) {
    Domain::operator=(other);
    codes_ = other.codes_;
    integer_index_ = other.integer_index_;
    index_ = other.index_;
  }
  return *this;
}

Coded_value_domain& Coded_value_domain::operator=(Coded_value_domain&& other) noexcept
{
  if (this != &other) {
    Domain::operator=(std::move(other));
    codes_ = std::move(other.codes_);
    integer_index_ = std::move(other.integer_index_);
    index_ = std::move(other.index_);
  }
  return *this;
}

bool Coded_value_domain::operator==(const Coded_value_domain& other) const
{
  // The pairs are compared in order, so the same codes listed differently make unequal domains.
  // The indexes are left out because they follow from codes_.
  return get_name() == other.get_name() && base_equals_(other) && codes_ == other.codes_;
}

void Coded_value_domain::throw_type_mismatch_()
{
  throw Common::Sqlite_mismatch_exception("", Common::component_geodatabase);
}

// Codes of another type than the domain's (read from a document) go to the
// general index, so that they still compare as values.
void Coded_value_domain::index_add_(const Row_value& code)
{
  // The general index counts occurrences, since a document may repeat a code: the second one
  // raises its count from 1 to 2.
  if (uses_integer_index_() && code.get_type() == field_type_)
    integer_index_.insert(code.get_integer_());
  else
    ++index_[code];
}

void Coded_value_domain::rebuild_index_()
{
  integer_index_.clear();
  index_.clear();
  for (const auto& code : codes_)
    index_add_(code.first);
}

void Coded_value_domain::add_code(const Row_value& code, const std::string& name)
{
  // Both checks come before any change, so a rejected code leaves list and index as they were.
  if (code.get_type() != field_type_)
    throw Common::Sqlite_mismatch_exception("", Common::component_geodatabase);
  if (is_valid(code))
    throw Duplicate_code_exception("", Common::component_geodatabase);
  codes_.emplace_back(code, name);
  index_add_(code);
}

void Coded_value_domain::delete_code(const Row_value& code)
{
  // The type is not checked: a code of any type that no pair holds is
  // simply missing.
  bool found = false;
  // This test must stay the same as in index_add_, or a code would be sought in the index that
  // does not hold it.
  if (uses_integer_index_() && code.get_type() == field_type_)
    found = integer_index_.erase(code.get_integer_());
  else
    found = index_.erase(code) != 0;
  if (!found)
    throw Missing_code_exception("", Common::component_geodatabase);
  // Drops every pair with this code and keeps the order of the rest: deleting 1 from 1, 2, 1
  // leaves 2. That matches the general index, where the whole entry goes whatever its count.
  codes_.erase(std::remove_if(codes_.begin(), codes_.end(),
                              [&code](const std::pair<Row_value, std::string>& pair) {
                                return pair.first == code;
                              }),
               codes_.end());
}

void Coded_value_domain::assign_(const Domain& other)
{
  Domain::assign_(other);
  // The cast is unchecked, so callers must pass a Coded_value_domain.
  const auto& coded = static_cast<const Coded_value_domain&>(other);
  codes_ = coded.codes_;
  rebuild_index_();
}

void Coded_value_domain::write_(Xml_writer& writer, bool with_namespaces) const
{
  write_head_(writer, Xml_types::CODED_VALUE_DOMAIN, Xml_types::CODED_VALUE_DOMAIN_FULLNAME,
              with_namespaces);
  writer.begin_start_element("CodedValues");
  writer.add_attribute(Xml_types::XSITYPE, "typens:ArrayOfCodedValue");
  writer.end_start_element();
  for (const auto& code : codes_) {
    writer.begin_start_element("CodedValue");
    writer.add_attribute(Xml_types::XSITYPE, "typens:CodedValue");
    writer.end_start_element();
    writer.begin_start_element("Name");
    writer.end_start_element();
    writer.add_content(code.second);
    writer.add_end_element("Name");
    // The code is written with its own type, so one that differs from the domain's type keeps it
    // in the document.
    write_value_with_type(writer, "Code", code.first);
    writer.add_end_element("CodedValue");
  }
  writer.add_end_element("CodedValues");
  writer.add_end_element(Xml_types::CODED_VALUE_DOMAIN);
}

void Coded_value_domain::read_(Xml_reader& reader)
{
  read_head_(reader, Xml_types::CODED_VALUE_DOMAIN, Xml_types::CODED_VALUE_DOMAIN_FULLNAME);
  if (!reader.is_element_name_equals("CodedValues"))
    throw Bad_xml_exception("", Common::component_geodatabase);
  // A domain without codes is written with an empty CodedValues element.
  if (reader.move_to_inner()) {
    do {
      // The first element of another name ends the list without an error.
      if (!reader.is_element_name_equals("CodedValue"))
        break;
      if (!reader.move_to_inner())
        throw Bad_xml_exception("", Common::component_geodatabase);
      std::string name = reader.read_string("Name", true);
      if (!reader.is_element_name_equals("Code"))
        throw Bad_xml_exception("", Common::component_geodatabase);
      // Neither type nor uniqueness is checked here, unlike in add_code.
      Row_value code = read_value_with_type(reader);
      codes_.emplace_back(std::move(code), std::move(name));
      reader.move_out_of_inner();
    } while (reader.move_next());
    reader.move_out_of_inner();
  }
  reader.move_out_of_inner();
  // Indexing waits until all pairs are in the list.
  rebuild_index_();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
