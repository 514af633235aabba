// A source's table made from the service's description of a layer or
// table (fields, domains, subtypes, defaults, editor tracking), or matched
// to the table of a reopened cache; and the conversion of service JSON
// values into typed row values that domains, defaults and imports share.
#include "map_renderer/feature_cache.h"

#include "geodatabase/coded_value_domain.h"
#include "geodatabase/domain_schema.h"
#include "geodatabase/gdb_utility.h"
#include "geodatabase/index_definition.h"
#include "geodatabase/range_domain.h"
#include "geodatabase/table_schema.h"

#include "common/date_time.h"
#include "common/exception.h"

#include <boost/uuid/string_generator.hpp>

#include <algorithm>
#include <limits>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace gdb = Geodatabase;
using Common::component_map_renderer;
using Common::JSON_value;
using Common::JSON_value_ptr;

namespace {

// Shared refusal for JSON of the wrong kind or shape. Because it never returns, the accessors
// below can cast right after their check, and get_row_value can end its default case without a
// value.
[[noreturn]] void invalid_json()
{
  throw Common::Invalid_argument_exception("Invalid JSON.", component_map_renderer);
}

// The kinds are a bit mask, so one call can accept several value types, as number_types does. A
// null pointer matches no kind, so the accessors answer it with the "Invalid JSON." exception
// instead of dereferencing it.
bool is_kind(const JSON_value_ptr& value, std::uint32_t kinds)
{
  return value && (value->get_value_type() & kinds) != 0;
}

// The kind check must come before the static_cast, which itself checks nothing. The result refers
// into the value's own object, so it is good only while that JSON tree lives; the same holds for
// the three accessors that follow.
const Common::JSON_number& number_of(const JSON_value_ptr& value)
{
  if (!is_kind(value, JSON_value::number_types))
    invalid_json();
  return static_cast<const Common::JSON_number&>(*value);
}

const std::string& text_of(const JSON_value_ptr& value)
{
  if (!is_kind(value, JSON_value::value_string))
    invalid_json();
  return static_cast<const Common::JSON_string&>(*value).get_string();
}

const Common::JSON_array& array_of(const JSON_value_ptr& value)
{
  if (!is_kind(value, JSON_value::value_array))
    invalid_json();
  return static_cast<const Common::JSON_array&>(*value);
}

const Common::JSON_object& object_of(const JSON_value_ptr& value)
{
  if (!is_kind(value, JSON_value::value_object))
    invalid_json();
  return static_cast<const Common::JSON_object&>(*value);
}

// The member's object; JSON null reads as an empty object.
std::shared_ptr<Common::JSON_object> object_or_empty(const Common::JSON_object& json,
                                                     const std::string& key)
{
  // Null is tested before an object is asked for. The empty object then makes define_domain_
  // return at once, and makes each editor tracking name in setup_table_ come out empty.
  const JSON_value_ptr& value = json.get_JSON_value(key);
  if (value && value->get_value_type() == JSON_value::value_null)
    return std::make_shared<Common::JSON_object>();
  return json.get_JSON_object(key);
}

[[noreturn]] void out_of_range(const char* type)
{
  throw Common::Out_of_range_exception(
      std::string("The value does not fit a field of type ") + type + ".", component_map_renderer);
}

// Replaces the definition's field of the same name by the changed copy, in
// its place: a replacement through add_field would delete the old field
// first, which the definition refuses for the subtype and system fields.
void replace_field(gdb::Table_definition& definition, gdb::Field_definition&& field)
{
  definition.alter_field(field);
}

// Builds a domain whose limits or codes are converted to the field's own type, so a range up to
// 40000 on an int16 field is refused by get_row_value. A kind other than the two handled here
// gives null, which both callers test before they add to the list.
std::shared_ptr<gdb::Domain> make_domain(const std::string& name, gdb::Value_type type,
                                         const std::string& kind, const Common::JSON_object& json)
{
  if (kind == "range") {
    const Common::JSON_array& range = array_of(json.get_JSON_value("range"));
    // The array holds the minimum and then the maximum. Further elements are ignored, and a JSON
    // null limit is passed on as a null row value.
    if (range.size() < 2)
      invalid_json();
    auto domain = std::make_shared<gdb::Range_domain>(name, type);
    domain->set_min_value(get_row_value(type, range.get_JSON_value(0)));
    domain->set_max_value(get_row_value(type, range.get_JSON_value(1)));
    return domain;
  }
  if (kind == "codedValue") {
    const Common::JSON_array& codes = array_of(json.get_JSON_value("codedValues"));
    auto domain = std::make_shared<gdb::Coded_value_domain>(name, type);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const Common::JSON_object& code = object_of(codes.get_JSON_value(i));
      // The code must already be of the field's JSON kind: a number 1 as the code for a text field
      // is refused, not turned into "1".
      domain->add_code(get_row_value(type, code.get_JSON_value("code")), code.get_string("name"));
    }
    return domain;
  }
  return nullptr;
}

// Whether a reopened table holds the quoted names of the description's
// fields as they are, as caches made before held them: then every such
// field stands under its very name in the definition, and one at least is
// missing in today's form, quoted once more. A table that holds them
// today's way, or a description the table does not match, keeps today's
// reading. The name alone never decides: "a" and """a""" held as they are
// look like today's form of "a", and only the whole list tells them apart.
// The table holds the shape as SHAPE whatever the service calls it, so the
// shape's name, quoted or not, tells nothing.
bool holds_fields_as_named(const gdb::Table_definition& definition, const Common::JSON_object* json)
{
  // A reopened cache may come without a description or with one that has no field list. That is
  // answered with false here, since array_of would throw and stop the cache from opening.
  if (!json || !json->has_pair("fields") ||
      !is_kind(json->get_JSON_value("fields"), JSON_value::value_array))
    return false;
  const auto held = [&definition](const std::string& name) {
    const std::vector<gdb::Field_definition>& fields = definition.get_fields_();
    return std::any_of(fields.begin(), fields.end(),
                       [&name](const gdb::Field_definition& f) { return f.get_name() == name; });
  };
  const Common::JSON_array& list = array_of(json->get_JSON_value("fields"));
  bool missing = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const JSON_value_ptr& value = list.get_JSON_value(i);
    if (!is_kind(value, JSON_value::value_object))
      continue;
    const auto& field = static_cast<const Common::JSON_object&>(*value);
    if (!field.has_pair("name") || !is_kind(field.get_JSON_value("name"), JSON_value::value_string))
      continue;
    // A type name that find_field_type does not know never equals geometry, so such a field still
    // goes on to the name test.
    if (field.has_pair("type") && is_kind(field.get_JSON_value("type"), JSON_value::value_string) &&
        Feature_cache_tables::find_field_type(field.get_string("type")) ==
            static_cast<int>(gdb::Value_type::geometry))
      continue;
    const std::string& name = field.get_string("name");
    // Names without quotes of their own give no evidence either way, so a description with no
    // quoted names ends with false.
    if (!gdb::is_quoted_name(name))
      continue;
    // One quoted name that is not in the table as it stands settles the matter for the whole
    // table, whatever the earlier fields showed.
    if (!held(name))
      return false;
    // Take fields "a" and """a""" in a table that holds both as named. The quoted-again form of
    // the first is the second, which is there, so it proves nothing; the quoted-again form of the
    // second is absent, so missing becomes true. In a table of today's form, "a" itself is not
    // found and the test above has already returned false.
    if (!held(gdb::held_name(name)))
      missing = true;
  }
  return missing;
}

} // namespace

// Turns one JSON value into a row value of exactly the field's type. Null is handled before the
// type is looked at, so a null default for a blob, geometry or raster field gives a null row value
// and does not reach the exceptions below.
gdb::Row_value get_row_value(gdb::Value_type type, const JSON_value_ptr& value)
{
  if (!value || value->get_value_type() == JSON_value::value_null)
    return gdb::Row_value();
  switch (type) {
  case gdb::Value_type::int16: {
    // Read wide, so that a value beyond 16 bits is refused, never wrapped.
    const std::int64_t number = number_of(value).get_int64();
    // Both limits are allowed: 32767 passes and 32768 is refused. Without the test the cast would
    // turn 32768 into -32768.
    if (number < std::numeric_limits<short>::min() || number > std::numeric_limits<short>::max())
      out_of_range("SmallInteger");
    return gdb::Row_value(static_cast<short>(number));
  }
  case gdb::Value_type::int32: {
    const std::int64_t number = number_of(value).get_int64();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
      out_of_range("Integer");
    return gdb::Row_value(static_cast<int>(number));
  }
  case gdb::Value_type::int64:
  case gdb::Value_type::OID:
    return gdb::Row_value(static_cast<long long>(number_of(value).get_int64()));
  case gdb::Value_type::GUID:
  case gdb::Value_type::globalID:
    // Text that is not a UUID makes the Boost generator throw std::runtime_error, which is not one
    // of the Common exceptions the other cases raise.
    return gdb::Row_value(boost::uuids::string_generator()(text_of(value)));
  case gdb::Value_type::float32:
    return gdb::Row_value(static_cast<float>(number_of(value).get_double()));
  case gdb::Value_type::float64:
    return gdb::Row_value(number_of(value).get_double());
  case gdb::Value_type::date:
    // The number counts milliseconds, not seconds: 86400000 is one day after the start of 1970.
    return gdb::Row_value(Common::Date_time::from_unix_milliseconds(number_of(value).get_int64()));
  case gdb::Value_type::text:
  case gdb::Value_type::XML:
    return gdb::Row_value(text_of(value));
  case gdb::Value_type::blob:
    throw Common::Not_implemented_exception("Geodatabase::Value_type::blob",
                                            component_map_renderer);
  case gdb::Value_type::geometry:
    throw Common::Not_implemented_exception("Geodatabase::Value_type::geometry",
                                            component_map_renderer);
  case gdb::Value_type::raster:
    throw Common::Not_implemented_exception("Geodatabase::Value_type::raster",
                                            component_map_renderer);
  default:
    invalid_json();
  }
}

// --- Definition steps

void Feature_cache::define_fields_(gdb::Table_definition& definition, Domain_list& domains,
                                   const JSON_value_ptr& fields, const std::string& oid_field)
{
  // Fields are added in the order the service lists them. A type that find_field_type does not
  // know ends the whole definition with an exception; the field is not skipped.
  const Common::JSON_array& list = array_of(fields);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Common::JSON_object& json = object_of(list.get_JSON_value(i));
    const auto type_number = find_field_type(json.get_string("type"));
    if (!type_number)
      invalid_json();
    auto type = static_cast<gdb::Value_type>(*type_number);
    // setup_table_ has already added the shape as SHAPE, from the geometry type and spatial
    // reference it was given. Adding the service's own entry would give the table a second
    // geometry field.
    if (type == gdb::Value_type::geometry)
      continue;
    const std::string& name = json.get_string("name");
    const std::string& alias = json.get_string("alias");
    // A service may list its object id as a plain integer. It is made an OID here because
    // setup_table_ later looks for that type and fails without it. The comparison uses the
    // service's name, before held_name changes it.
    if (name == oid_field && (type == gdb::Value_type::int32 || type == gdb::Value_type::int64))
      type = gdb::Value_type::OID;
    const int width = json.has_pair("length") ? json.get_int32("length") : 0;
    gdb::Field_definition field(gdb::held_name(name), alias, type, width);
    // A field that does not say it is editable is taken as not editable. A missing "nullable", in
    // contrast, leaves the field definition's own setting alone.
    if (!(json.has_pair("editable") && json.get_bool("editable")))
      field.set_not_editable();
    if (json.has_pair("nullable"))
      field.set_nullable(json.get_bool("nullable"));
    // This has to come before add_field, because the domain's name is written into the field and
    // the field is then moved away.
    if (json.has_pair("domain"))
      define_domain_(field, domains, *object_or_empty(json, "domain"));
    definition.add_field(std::move(field), gdb::Create_option::fail_existing);
  }
}

void Feature_cache::define_domain_(gdb::Field_definition& field, Domain_list& domains,
                                   const Common::JSON_object& domain)
{
  if (domain.size() == 0)
    return;
  const std::string& name = domain.get_string("name");
  // The field carries only the domain's name. The domain itself goes into the list, which
  // setup_table_ writes to the database before it creates the table.
  field.set_domain(name);
  if (auto made = make_domain(name, field.get_type(), domain.get_string("type"), domain))
    domains.push_back(std::move(made));
}

void Feature_cache::define_types_(gdb::Table_definition& definition, Domain_list& domains,
                                  const std::string& subtype_field, const JSON_value_ptr& types)
{
  const Common::JSON_array& list = array_of(types);
  bool first = true;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Tested inside the loop, so an empty list of types is accepted without a subtype field and
    // only a real entry demands one.
    if (subtype_field.empty())
      throw Common::Invalid_argument_exception("Subtype field name is is required for subtypes.",
                                               component_map_renderer);
    const JSON_value_ptr& element = list.get_JSON_value(i);
    // Entries that are not objects are passed over. This is why a flag and not the index marks the
    // first subtype: with a null at index 0, the entry at index 1 must still be the one that
    // enables subtypes.
    if (!is_kind(element, JSON_value::value_object))
      continue;
    const Common::JSON_object& type = object_of(element);
    const std::int32_t code = type.get_int32("id");
    const std::string& name = type.get_string("name");
    if (first)
      definition.enable_subtypes(subtype_field, code, name);
    else
      definition.add_subtype(code, name);
    first = false;
    // Domains and defaults are set under the subtype's code, so they follow the step that puts the
    // subtype into the definition.
    if (type.has_pair("domains"))
      define_domains_for_subtype_(definition, domains, code, type.get_JSON_value("domains"));
    if (type.has_pair("templates"))
      define_default_values_(definition, type.get_JSON_value("templates"), code);
  }
}

void Feature_cache::define_domains_for_subtype_(gdb::Table_definition& definition,
                                                Domain_list& domains, std::int32_t code,
                                                const JSON_value_ptr& domains_value)
{
  const Common::JSON_object& per_field = object_of(domains_value);
  auto it = per_field.get_iterator();
  while (it.next()) {
    const Common::JSON_object& domain = object_of(it.get_current_value());
    const std::string& kind = domain.get_string("type");
    // An inherited domain means the subtype uses the field's general one, already set by
    // define_domain_, so nothing is recorded for this code.
    if (kind == "inherited")
      continue;
    // The keys are the service's field names, while the definition knows the fields by their held
    // names. The field is edited as a copy, and the change takes effect only through
    // replace_field, so define_fields_ must have run first.
    gdb::Field_definition field = definition.get_field(gdb::held_name(it.get_current_key()));
    const std::string& name = domain.get_string("name");
    field.set_domain_for_subtype(code, name);
    if (auto made = make_domain(name, field.get_type(), kind, domain))
      domains.push_back(std::move(made));
    replace_field(definition, std::move(field));
  }
}

void Feature_cache::define_default_values_(gdb::Table_definition& definition,
                                           const JSON_value_ptr& templates, std::int32_t code)
{
  const Common::JSON_array& list = array_of(templates);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Common::JSON_object& element = object_of(list.get_JSON_value(i));
    // Templates without a prototype or without attributes are passed over until one has both.
    if (!element.has_pair("prototype"))
      continue;
    const Common::JSON_object& prototype = object_of(element.get_JSON_value("prototype"));
    if (!prototype.has_pair("attributes"))
      continue;
    const Common::JSON_object& attributes = object_of(prototype.get_JSON_value("attributes"));
    auto it = attributes.get_iterator();
    while (it.next()) {
      gdb::Field_definition field = definition.get_field(gdb::held_name(it.get_current_key()));
      const gdb::Row_value value = get_row_value(field.get_type(), it.get_current_value());
      // Every row gets an object id and a GlobalID of its own, so a value
      // the service shows for them is read (a bad GUID text still fails)
      // but is no default: one shared GlobalID would make the second new
      // row break the column's uniqueness.
      if (value.is_null() || field.get_type() == gdb::Value_type::OID ||
          field.get_type() == gdb::Value_type::globalID)
        continue;
      // Templates of the layer itself come with no_subtype and set the field's general default;
      // templates inside a type set the default for that type's code only.
      if (code == no_subtype)
        field.set_default_value(value);
      else
        field.set_default_value_for_subtype(code, value);
      replace_field(definition, std::move(field));
    }
    // Only the first template with attributes supplies defaults. With three templates, the first
    // lacking a prototype, the second is used and the third is never read.
    return;
  }
}

void Feature_cache::define_relationships_(const JSON_value_ptr& relationships)
{
  // Relationship classes are not defined from the service description;
  // only the form is checked.
  array_of(relationships);
}

// --- The table of a source

void Feature_cache::Data_source::setup_table_(std::shared_ptr<gdb::Database>& db,
                                              const Service_info& info, bool create,
                                              Geometry::Geometry::Geometry_type& geometry_type,
                                              std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  service_item_id_ = info.item_id;
  table_name_ = info.dataset_name;
  has_advanced_drawing_info_ = !info.advanced_drawing_info.empty();
  const Common::JSON_object* json = info.service_json.get();
  // Without a description the dataset name serves as the display name. That is enough to reopen a
  // table, but creating one is refused further down, since the fields come from the description.
  if (json) {
    display_name_ = json->get_string("name");
    if (json->has_pair("capabilities"))
      capabilities_ = parse_service_capabilities_(json->get_string("capabilities"));
  } else {
    display_name_ = table_name_;
  }

  // The geodatabase unquotes every name it is handed once; a service's
  // name is its table's name whatever quotes it holds.
  const std::string held_table = gdb::held_name(table_name_);
  gdb::Table_definition built;
  std::shared_ptr<gdb::Table> table;
  if (create) {
    // Tested before anything is built or written. It uses the held name because that is the name
    // the new table gets.
    if (db->exists_(gdb::Database::table_item_type, held_table))
      throw Common::Exists_exception("Table \"" + table_name_ + "\" already exist.",
                                     component_map_renderer);
    if (!json)
      invalid_json();
    built.set_name(held_table);
    if (json->has_pair("hasAttachments") && json->get_bool("hasAttachments"))
      built.enable_attachments();
    // A geometry type of 0 means a table without a shape, and then no spatial reference is needed.
    if (geometry_type != 0) {
      if (!sr)
        throw Common::Invalid_argument_exception("A spatial reference is required.",
                                                 component_map_renderer);
      // An ID below 1 is no usable code, so the reference is stored as its text. One with ID 4326
      // is stored by that code.
      if (sr->get_ID() < 1)
        built.add_field(gdb::Field_definition("SHAPE", geometry_type, sr->get_text()),
                        gdb::Create_option::fail_existing);
      else
        built.add_field(
            gdb::Field_definition("SHAPE", geometry_type,
                                  static_cast<Geometry::Spatial_reference::Code>(sr->get_ID())),
            gdb::Create_option::fail_existing);
      built.add_index(
          gdb::Index_definition("SHAPE_idx", gdb::Index_definition::Index_type::spatial, "SHAPE"),
          gdb::Create_option::fail_existing);
    }
    const std::string oid_field =
        json->has_pair("objectIdField") ? json->get_string("objectIdField") : "";
    Domain_list domains;
    define_fields_(built, domains, json->get_JSON_value("fields"), oid_field);
    // Defaults change fields that are already in the definition, so this follows define_fields_.
    // Subtypes come after it and add their own defaults by code.
    if (json->has_pair("templates"))
      define_default_values_(built, json->get_JSON_value("templates"), no_subtype);
    // A "types" member that is null counts as no subtypes, and typeIdField is read only when there
    // is a list to go with it.
    if (json->has_pair("types") &&
        json->get_JSON_value("types")->get_value_type() != JSON_value::value_null)
      define_types_(built, domains, json->get_string("typeIdField"), json->get_JSON_value("types"));
    if (json->has_pair("relationships"))
      define_relationships_(json->get_JSON_value("relationships"));

    // Domains and table are written in one transaction that is committed only after the table
    // exists, so an exception on the way skips the commit.
    std::unique_ptr<gdb::Transaction> transaction = db->create_transaction();
    transaction->start();
    for (const auto& domain : domains) {
      const std::string& name = domain->get_name();
      if (domain->get_item_type() == gdb::Item_type::range_domain_item_type) {
        // A domain already in the database under this name is kept as it is. The same test handles
        // repeats in the list: if two fields name the same domain, the first entry creates it and
        // the second is skipped, where fail_existing would refuse it.
        if (gdb::Details::Range_domain_schema::exists(db, name))
          continue;
        if (!gdb::Details::Range_domain_schema::create(
                db, static_cast<const gdb::Range_domain&>(*domain),
                gdb::Create_option::fail_existing))
          throw Common::Internal_error_exception("Unable to create range domain \"" + name + "\".",
                                                 component_map_renderer);
      } else {
        if (gdb::Details::Coded_value_domain_schema::exists(db, name))
          continue;
        if (!gdb::Details::Coded_value_domain_schema::create(
                db, static_cast<const gdb::Coded_value_domain&>(*domain),
                gdb::Create_option::fail_existing))
          throw Common::Internal_error_exception(
              "Unable to create coded value domain \"" + name + "\".", component_map_renderer);
      }
    }
    if (json->has_pair("editFieldsInfo")) {
      const auto edit = object_or_empty(*json, "editFieldsInfo");
      const auto text = [&](const char* key) {
        return edit->has_pair(key) ? edit->get_string(key) : "";
      };
      built.enable_editor_tracking(text("creatorField"), text("creationDateField"),
                                   text("editorField"), text("editDateField"));
    }
    // The creation works on a copy, so anything it changes in its argument does not reach the
    // definition that the scan below reads.
    gdb::Table_definition stored = built;
    table = gdb::Details::Table_schema::create(db, stored, gdb::Create_option::fail_existing);
    if (!table)
      throw Common::Internal_error_exception("Unable to create table \"" + table_name_ + "\".",
                                             component_map_renderer);
    transaction->commit();
  } else {
    // The held name has priority: if the database has tables under both names, the held one is
    // opened. The plain name is taken only when it alone exists.
    std::string stored = held_table;
    // Caches made before gave a layer whose name stands in quotes of its
    // own the table named without them: such a cache still opens.
    if (stored != table_name_ && !db->exists_(gdb::Database::table_item_type, stored) &&
        db->exists_(gdb::Database::table_item_type, table_name_))
      stored = table_name_;
    if (!db->exists_(gdb::Database::table_item_type, stored))
      throw Common::Not_found_exception("Table \"" + table_name_ + "\" does not exist.",
                                        component_map_renderer);
    table = db->open<gdb::Table>(stored);
    // The definition now comes from the stored table, not the description, so the scan below
    // serves new and reopened tables alike.
    built = table->describe();
    fields_held_as_named_ = holds_fields_as_named(built, json);
  }

  std::string oid, global_id, geometry;
  for (const gdb::Field_definition& field : built.get_fields_()) {
    switch (field.get_type()) {
    case gdb::Value_type::globalID:
      global_id = field.get_name();
      break;
    case gdb::Value_type::OID:
      oid = field.get_name();
      break;
    case gdb::Value_type::geometry: {
      // The geometry type works both ways: 0 from the caller is filled in from the table, and any
      // other value must agree with the field.
      if (geometry_type == 0)
        geometry_type = static_cast<Geometry::Geometry::Geometry_type>(field.get_shape_type());
      else if (geometry_type != field.get_shape_type())
        throw Common::Invalid_argument_exception("Geometry type does not match the geometry field.",
                                                 component_map_renderer);
      geometry = field.get_name();
      // What the field stores replaces the caller's spatial reference, with the code preferred
      // over the text. The caller's own is kept only when the field has neither.
      if (field.get_spatial_reference_code() >= 1)
        sr = Geometry::Spatial_reference::create(
            static_cast<int>(field.get_spatial_reference_code()));
      else if (!field.get_spatial_reference_text().empty())
        sr = Geometry::Spatial_reference::create(field.get_spatial_reference_text());
      if (!sr)
        throw Common::Internal_error_exception("Unable to determine the spatial reference.",
                                               component_map_renderer);
      break;
    }
    default:
      break;
    }
  }
  if (oid.empty())
    throw Common::Internal_error_exception("Unable to determine the OID field name.",
                                           component_map_renderer);
  // Catches a reopened table without a geometry field when the caller expects a shape.
  if (geometry_type != 0 && geometry.empty())
    throw Common::Internal_error_exception("Unable to determine the geometry field name.",
                                           component_map_renderer);
  // The field names and the table are assigned only after all checks have passed, so a failed
  // setup leaves these four members as they were.
  oid_field_ = oid;
  global_id_field_ = global_id;
  geometry_field_ = geometry;
  table_ = std::move(table);
}

std::string Feature_cache::Data_source::get_service_field_name(const std::string& held) const
{
  // A held """a""" is unquoted once to give the service's "a" with its quotes. In a table that
  // holds names as they are, "a" is already the service's name, and unquoting it would wrongly
  // give a.
  return fields_held_as_named_ ? held : gdb::unquote_name(held);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
