// Field definitions: the rules that tie a field's type to what may be done
// with it, default values kept in the column's type, and the comparison and
// merge the catalog uses against stored definitions.
#include "geodatabase/field_definition.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"
#include "common/sqlite_exception.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// The two types whose values the database generates itself; set_type and set_nullable both ask
// here, so a further id type has to be added in this one place.
bool is_id_type(Value_type type)
{
  return type == Value_type::OID || type == Value_type::globalID;
}

// Whole doubles inside the target's range only; NaN and values outside the
// range fail before any cast, where a cast would be undefined.
template <typename Integer>
Integer exact_integer(double value)
{
  constexpr double low = static_cast<double>(std::numeric_limits<Integer>::min());
  // 2^(bits-1): the first double above the range.
  constexpr double high = -low;
  // For short, low is -32768 and high is 32768: 32767.0 passes, 32768.0 fails the range test and
  // 1.5 fails the trunc test. The range test is written as a negated conjunction because NaN makes
  // both comparisons false and so ends in the throw. The upper bound is exclusive because the
  // largest long long has no exact double, while 2^63 has one.
  if (!(value >= low && value < high) || std::trunc(value) != value)
    throw Common::Sqlite_mismatch_exception("", Common::component_geodatabase);
  return static_cast<Integer>(value);
}

} // namespace

bool names_equal(const std::string& first, const std::string& second)
{
  // Folding never changes the length, so names of different sizes cannot match. Quotes are not
  // removed here: a name and its quoted spelling count as different. Bytes outside ASCII must be
  // identical.
  if (first.size() != second.size())
    return false;
  // ASCII letters only, whatever the process locale says: stored names must
  // match the same way on every machine.
  const auto fold = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  // From the end: names of one table often share a prefix and differ in
  // a number at the end (Field_1, Field_2 ...), and every add compares the
  // new name with all the others.
  for (std::size_t i = first.size(); i-- > 0;)
    if (first[i] != second[i] && fold(first[i]) != fold(second[i]))
      return false;
  return true;
}

Row_value convert_value_to_type(const Row_value& value, Value_type type)
{
  // A value already of the column's type passes unchanged. Beyond that float64 is the one source
  // accepted, so an int32 value offered to an int64 column is refused rather than widened.
  if (value.get_type() == type)
    return value;
  if (value.get_type() != Value_type::float64)
    throw Common::Internal_error_exception("Non-convertible value type in convert.",
                                           Common::component_geodatabase);
  const double real = value.get_real_();
  switch (type) {
  case Value_type::int16:
    return Row_value(exact_integer<short>(real));
  case Value_type::int32:
    return Row_value(exact_integer<int>(real));
  case Value_type::int64:
    return Row_value(exact_integer<long long>(real));
  case Value_type::float32:
    // Unlike the integer cases this makes no test for exactness: 0.1 is stored as a float close to
    // it.
    return Row_value(static_cast<float>(real));
  default:
    throw Common::Sqlite_mismatch_exception("Wrong value type for default value",
                                            Common::component_geodatabase);
  }
}

Field_definition::Field_definition(const std::string& name, Value_type type, Nullable nullable,
                                   int width)
    : name_(name), type_(type), width_(width), nullable_(nullable != not_nullable)
{
}

Field_definition::Field_definition(const std::string& name, Value_type type, int width)
    : name_(name), width_(width)
{
  // Goes through set_type instead of an initialiser so that an id type also gets the nullable,
  // editable and deletable flags that belong to it.
  set_type(type);
}

Field_definition::Field_definition(const std::string& name, const std::string& alias,
                                   Value_type type, Nullable nullable, int width)
    : Field_definition(name, type, nullable, width)
{
  // Assigned in the body because a delegating constructor cannot initialise further members.
  alias_ = alias;
}

Field_definition::Field_definition(const std::string& name, const std::string& alias,
                                   Value_type type, int width)
    : Field_definition(name, type, width)
{
  alias_ = alias;
}

Field_definition::Field_definition(const std::string& name, int shape_type,
                                   Geometry::Spatial_reference::Code code)
    : name_(name), type_(Value_type::geometry), spatial_ref_(Spatial_ref::create(code)),
      shape_type_(shape_type)
{
}

Field_definition::Field_definition(const std::string& name, int shape_type,
                                   const std::string& coordinate_system)
    : name_(name), type_(Value_type::geometry),
      spatial_ref_(Spatial_ref::create(coordinate_system)), shape_type_(shape_type)
{
}

void Field_definition::set_spatial_reference_code(Geometry::Spatial_reference::Code code)
{
  spatial_ref_ = Spatial_ref::create(code);
}

Geometry::Spatial_reference::Code Field_definition::get_spatial_reference_code() const
{
  // Zero stands for a field without a spatial reference, so callers need no null test.
  return spatial_ref_ ? spatial_ref_->get_wkid() : 0;
}

std::string Field_definition::get_spatial_reference_text() const
{
  auto spatial_reference = get_spatial_reference();
  return spatial_reference ? spatial_reference->get_text() : std::string();
}

std::shared_ptr<Geometry::Spatial_reference> Field_definition::get_spatial_reference() const
{
  return spatial_ref_ ? spatial_ref_->get_spatial_ref() : nullptr;
}

// Written out member by member, so a member added to the class must be added here too or
// assignment will silently leave it behind.
Field_definition& Field_definition::operator=(const Field_definition& other)
{
  if (this == &other)
    return *this;
  name_ = other.name_;
  prior_name_ = other.prior_name_;
  type_ = other.type_;
  width_ = other.width_;
  nullable_ = other.nullable_;
  editable_ = other.editable_;
  deletable_ = other.deletable_;
  domain_fixed_ = other.domain_fixed_;
  // An empty alias in the source does not clear this one: a field with the alias "Owner" keeps it
  // when assigned from a field that has none. merge_with_serialized_ differs and copies the alias
  // even when empty.
  if (!other.alias_.empty())
    alias_ = other.alias_;
  model_name_ = other.model_name_;
  default_domain_ = other.default_domain_;
  default_value_ = other.default_value_;
  subtype_domains_ = other.subtype_domains_;
  subtype_defaults_ = other.subtype_defaults_;
  spatial_ref_ = other.spatial_ref_;
  shape_type_ = other.shape_type_;
  has_z_ = other.has_z_;
  has_m_ = other.has_m_;
  geometry_storage_ = other.geometry_storage_;
  return *this;
}

void Field_definition::set_name(const std::string& name)
{
  // Must precede the assignment below, which overwrites the only copy of the old name.
  prior_name_ = name_;
  name_ = name;
}

const std::string& Field_definition::get_original_name_() const
{
  // prior_name_ stays empty until set_name is called, and until then the current name is the
  // answer.
  return prior_name_.empty() ? name_ : prior_name_;
}

void Field_definition::set_type(Value_type type)
{
  type_ = type;
  if (is_id_type(type)) {
    nullable_ = false;
    editable_ = false;
    // GlobalIDs are generated but may be dropped; object ids never.
    deletable_ = type == Value_type::globalID;
  }
}

void Field_definition::set_nullable(bool nullable)
{
  // Tested before anything is written, so a refused call leaves the field as it was. Setting an id
  // field to not nullable is accepted, since that is what it already must be.
  if (nullable && is_id_type(type_))
    throw Id_field_not_nullable_exception("", Common::component_geodatabase);
  nullable_ = nullable;
}

Row_value Field_definition::get_default_value() const
{
  return default_value_ ? *default_value_ : Row_value();
}

void Field_definition::set_default_value(const Row_value& value)
{
  // The conversion uses the type the field has at this moment, so the type must be set before the
  // default. If the conversion throws, the earlier default remains.
  default_value_ = convert_value_to_type(value, type_);
}

void Field_definition::set_domain_for_subtype(std::int32_t code, const std::string& domain)
{
  subtype_domains_[code] = domain;
}

std::string Field_definition::get_domain_for_subtype(std::int32_t code) const
{
  auto found = subtype_domains_.find(code);
  // A subtype without an entry gives an empty string, not default_domain_; falling back to the
  // field's own domain is left to the caller.
  return found == subtype_domains_.end() ? std::string() : found->second;
}

void Field_definition::set_default_value_for_subtype(std::int32_t code, const Row_value& value)
{
  // Converted first, so a refused value leaves an existing entry alone.
  Row_value converted = convert_value_to_type(value, type_);
  subtype_defaults_[code] = std::move(converted);
}

Row_value Field_definition::get_default_value_for_subtype(std::int32_t code) const
{
  auto found = subtype_defaults_.find(code);
  // As with the domains, there is no fallback to default_value_ for a subtype without an entry.
  return found == subtype_defaults_.end() ? Row_value() : found->second;
}

// Drops the entries held per subtype only; default_domain_ and default_value_ stay.
void Field_definition::remove_subtypes()
{
  subtype_domains_.clear();
  subtype_defaults_.clear();
}

std::vector<std::int32_t> Field_definition::get_subtypes_for_domains() const
{
  // Built from the domain entries alone: a subtype that has just a default value is not listed.
  std::vector<std::int32_t> codes;
  for (const auto& entry : subtype_domains_)
    codes.push_back(entry.first);
  return codes;
}

void Field_definition::merge_with_serialized_(const Field_definition& serialized)
{
  // The schema reports some names upper-cased; a stored name with lower-case
  // letters is the one the user gave.
  bool take_name = !names_equal(name_, serialized.name_);
  // The names are equal but for case here. "STREET" merged with a stored "Street" becomes
  // "Street", while "Street" merged with a stored "STREET" keeps its own spelling. The cast is
  // needed because islower is undefined for negative char values.
  if (!take_name)
    for (char c : serialized.name_)
      if (std::islower(static_cast<unsigned char>(c)))
        take_name = true;
  if (take_name)
    name_ = serialized.name_;
  alias_ = serialized.alias_;
  model_name_ = serialized.model_name_;
  type_ = serialized.type_;
  nullable_ = serialized.nullable_;
  editable_ = serialized.editable_;
  deletable_ = serialized.deletable_;
  default_domain_ = serialized.default_domain_;
  subtype_domains_ = serialized.subtype_domains_;
  domain_fixed_ = serialized.domain_fixed_;
  default_value_ = serialized.default_value_;
  subtype_defaults_ = serialized.subtype_defaults_;
  // A width of 0 means none is known, as operator== also takes it. write_ stores no width, so a
  // definition read back from XML usually brings none and the present width must survive.
  if (serialized.width_ > 0)
    width_ = serialized.width_;
  // Tests the type just taken from the stored definition, so this has to stay after the assignment
  // of type_. For other types the spatial members are left as they are.
  if (type_ == Value_type::geometry) {
    spatial_ref_ = serialized.spatial_ref_;
    shape_type_ = serialized.shape_type_;
    has_z_ = serialized.has_z_;
    has_m_ = serialized.has_m_;
  }
}

bool Field_definition::operator==(const Field_definition& other) const
{
  // A width of 0, an absent spatial reference and an empty alias each match anything. The relation
  // is therefore not transitive: width 50 equals 0 and 0 equals 100, yet 50 does not equal 100, so
  // it cannot serve to group or deduplicate definitions. prior_name_ and geometry_storage_ take no
  // part.
  return names_equal(name_, other.name_) && type_ == other.type_ &&
         (width_ == other.width_ || width_ == 0 || other.width_ == 0) &&
         nullable_ == other.nullable_ && editable_ == other.editable_ &&
         deletable_ == other.deletable_ && names_equal(default_domain_, other.default_domain_) &&
         subtype_domains_ == other.subtype_domains_ && default_value_ == other.default_value_ &&
         subtype_defaults_ == other.subtype_defaults_ &&
         (!spatial_ref_ || !other.spatial_ref_ ||
          spatial_ref_->get_wkid() == other.spatial_ref_->get_wkid()) &&
         shape_type_ == other.shape_type_ && has_z_ == other.has_z_ && has_m_ == other.has_m_ &&
         domain_fixed_ == other.domain_fixed_ &&
         (alias_.empty() || other.alias_.empty() || names_equal(alias_, other.alias_)) &&
         names_equal(model_name_, other.model_name_);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Decides which defaults go out as DefaultValueNumeric. write_ and writes_as_ both rely on it,
// which keeps the comparison in step with the text. Dates belong here because they are written as
// a day number.
bool has_numeric_default(Value_type type)
{
  switch (type) {
  case Value_type::int16:
  case Value_type::int32:
  case Value_type::int64:
  case Value_type::float32:
  case Value_type::float64:
  case Value_type::date:
    return true;
  default:
    return false;
  }
}

double numeric_default(const Row_value& value)
{
  // Chooses by the value's own type, not the column's. The value must not be null; both callers
  // test that first.
  switch (value.get_type()) {
  case Value_type::date:
    // An OLE date counts days, with the time of day as the fraction; default_from_number turns it
    // back with from_ole.
    return static_cast<Common::Date_time>(value).to_ole();
  case Value_type::float32:
  case Value_type::float64:
    return value.get_real_();
  default:
    return static_cast<double>(value.get_integer_());
  }
}

// A stored number as the column's default: whole part for integer
// columns, range-checked first (a cast of a value outside the type is
// undefined).
Row_value default_from_number(double number, Value_type type)
{
  switch (type) {
  case Value_type::int16:
    // More lenient than convert_value_to_type, which refuses fractions: 2.7 gives 2 and -2.7 gives
    // -2. Truncating before the range test lets 32767.9 through as 32767, while 32768 still
    // throws.
    return Row_value(exact_integer<short>(std::trunc(number)));
  case Value_type::int32:
    return Row_value(exact_integer<int>(std::trunc(number)));
  case Value_type::int64:
    return Row_value(exact_integer<long long>(std::trunc(number)));
  case Value_type::float32:
    return Row_value(static_cast<float>(number));
  case Value_type::float64:
    return Row_value(number);
  case Value_type::date:
    // NaN and the infinities denote no date. The integer cases need no such line, since
    // exact_integer refuses them itself.
    if (!std::isfinite(number))
      throw Common::Sqlite_mismatch_exception("", Common::component_geodatabase);
    return Row_value(Common::Date_time::from_ole(number));
  default:
    throw Common::Sqlite_mismatch_exception("", Common::component_geodatabase);
  }
}

} // namespace

void Field_definition::read_spatial_ref(Xml_reader& reader)
{
  // Read into a new object and put in place only afterwards, so a read that throws leaves the
  // present spatial reference untouched.
  auto read = Spatial_ref::init();
  read->read(reader);
  spatial_ref_ = std::move(read);
}

// The order of elements is a contract with read_: it looks for Alias, ModelName and DomainName
// before FieldType, for the default between FieldType and IsNullable, and for the remaining flags
// after IsNullable.
void Field_definition::write_(Xml_writer& writer, bool is_root) const
{
  const char* element = is_root ? Xml_types::FIELDINFO_FULLNAME : Xml_types::FIELDINFO;
  writer.begin_start_element(element);
  writer.add_attribute(Xml_types::XSITYPE, Xml_types::FIELDINFO_FULLNAME);
  // Attributes belong to the start tag, so the namespaces must be added before end_start_element
  // closes it.
  if (is_root)
    add_namespaces(writer);
  writer.end_start_element();
  write_element(writer, "Name", document_field_name(name_));
  write_element(writer, "Alias", alias_);
  write_element(writer, "ModelName", model_name_);
  if (!default_domain_.empty())
    write_element(writer, "DomainName", default_domain_);
  writer.begin_start_element("FieldType");
  writer.end_start_element();
  write_fieldtype_text(writer, type_);
  writer.add_end_element("FieldType");
  // A default that holds null is written as no default at all, and writes_as_ treats the two as
  // the same.
  if (default_value_ && !default_value_->is_null()) {
    if (has_numeric_default(type_)) {
      writer.begin_start_element("DefaultValueNumeric");
      writer.end_start_element();
      writer.add_content(numeric_default(*default_value_));
      writer.add_end_element("DefaultValueNumeric");
    } else if (type_ == Value_type::text) {
      write_element(writer, "DefaultValueString", default_value_->get_text_());
    } else if (type_ == Value_type::GUID) {
      // Kept as text, braced and in upper case as every GUID of the catalog
      // is written; reading takes it back by the column's type.
      writer.begin_start_element("DefaultValueString");
      writer.end_start_element();
      writer.add_content(static_cast<boost::uuids::uuid>(*default_value_));
      writer.add_end_element("DefaultValueString");
    } else {
      // Reached by any other type with a non-null default, such as an object id or a geometry.
      throw Default_value_not_supported_exception("", Common::component_geodatabase);
    }
  }
  // Written whatever its value, because read_ uses this element to find the end of the default
  // value.
  write_element(writer, "IsNullable", nullable_ ? "true" : "false");
  if (domain_fixed_)
    write_element(writer, "DomainFixed", "true");
  // The sense is inverted: Required stands for a field that may not be deleted.
  if (!deletable_)
    write_element(writer, "Required", "true");
  if (!editable_)
    write_element(writer, "Editable", "false");
  writer.add_end_element(element);
}

bool Field_definition::writes_as_(const Field_definition& other) const
{
  // Tells whether write_ would give the same text for both, so it must compare what write_ writes
  // and be extended along with it. Names are compared exactly, not by names_equal, because a
  // change of case changes the text. Width, subtypes and spatial reference are left out since
  // write_ does not write them.
  if (type_ != other.type_ || nullable_ != other.nullable_ ||
      domain_fixed_ != other.domain_fixed_ || deletable_ != other.deletable_ ||
      editable_ != other.editable_ || name_ != other.name_ || alias_ != other.alias_ ||
      model_name_ != other.model_name_ || default_domain_ != other.default_domain_)
    return false;
  const bool has_default = default_value_ && !default_value_->is_null();
  const bool other_has_default = other.default_value_ && !other.default_value_->is_null();
  // With at most one default present the answer is settled: alike when both lack one, different
  // when only one does.
  if (!has_default || !other_has_default)
    return has_default == other_has_default;
  const Row_value& value = *default_value_;
  const Row_value& other_value = *other.default_value_;
  // numeric_default picks its accessor by the value's type, so an int32 5 and an int64 5 are
  // counted as different without looking further.
  if (value.get_type() != other_value.get_type())
    return false;
  if (has_numeric_default(type_)) {
    // Written as a double: equal numbers of one sign write the same text
    // (0 and -0 do not; a NaN never counts as written alike).
    const double number = numeric_default(value);
    const double other_number = numeric_default(other_value);
    return number == other_number && std::signbit(number) == std::signbit(other_number);
  }
  // Text, GUID and the remaining types are compared as values.
  return value == other_value;
}

void Field_definition::read_(Xml_reader& reader)
{
  if (!reader.is_element_name_equals(Xml_types::FIELDINFO) &&
      !reader.is_element_name_equals(Xml_types::FIELDINFO_FULLNAME))
    throw_bad_xml();
  if (!reader.move_to_inner())
    throw_bad_xml();
  // Undoes the quoting of document_field_name: the name a.b is written as "a.b" in double quotes,
  // the dot inside them does not split it, and unqualify gives a.b back.
  name_ = unqualify(reader.read_string("Name", true));
  while (!reader.is_element_name_equals("FieldType")) {
    std::string* member = reader.is_element_name_equals("Alias")        ? &alias_
                          : reader.is_element_name_equals("ModelName")  ? &model_name_
                          : reader.is_element_name_equals("DomainName") ? &default_domain_
                                                                        : nullptr;
    // write_ puts out Alias and ModelName even when they are empty; such an element leaves the
    // member as it stands.
    if (member && reader.has_content())
      *member = reader.get_content_as_string();
    move_next_or_throw(reader);
  }
  // The type must be known before the loop below, which interprets the default value by it.
  type_ = read_fieldtype_from_text(reader.read_string("FieldType", true));
  while (!reader.is_element_name_equals("IsNullable")) {
    if (reader.is_element_name_equals("DefaultValueNumeric")) {
      // Cleared first because the conversion can throw, for instance on 40000 for an int16 column;
      // the field then holds no default instead of a stale one.
      default_value_ = boost::none;
      default_value_ = default_from_number(reader.get_content_as_double(), type_);
    } else if (reader.is_element_name_equals("DefaultValueString")) {
      if (type_ == Value_type::GUID) {
        default_value_ = boost::none;
        default_value_ = Row_value(reader.get_content_as_guid());
      } else {
        default_value_ = Row_value(reader.get_content_as_string());
      }
    }
    move_next_or_throw(reader);
  }
  nullable_ = reader.get_content_as_bool();
  // write_ leaves these three out when they have their usual values, so an absent element leaves
  // its member unchanged.
  while (reader.move_next()) {
    if (reader.is_element_name_equals("Editable"))
      editable_ = reader.get_content_as_bool();
    else if (reader.is_element_name_equals("DomainFixed"))
      domain_fixed_ = true;
    else if (reader.is_element_name_equals("Required"))
      deletable_ = false;
  }
  // Balances the move_to_inner above, so that the caller's reader is back at the level of the
  // field element.
  reader.move_out_of_inner();
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
