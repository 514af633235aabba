// Field values of feature rows for label text: defaults, coded-value
// descriptions per subtype, and the conversion of stored values.
#include "map_renderer/label_field_values.h"

#include "geodatabase/coded_value_domain.h"
#include "geodatabase/domain_schema.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/table_definition.h"

#include "common/date_time.h"
#include "common/exception.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace gdb = Geodatabase;

namespace {

void read_text(const gdb::Row_value& value, Variant& out)
{
  out.string_for_writing() = static_cast<std::string>(value);
}

// Straight from the cursor's row into the Variant's own string; false
// for a NULL column.
bool read_text(const gdb::Bound_row_value& value, Variant& out)
{
  return value.read_text_if_set(out.string_for_writing());
}

// A column kind without a text form: the cursor's column raises what a
// kept copy of it would (a raster column its own refusal).
void refuse_kind(const gdb::Row_value&) {}
void refuse_kind(const gdb::Bound_row_value& value)
{
  static_cast<void>(value.snapshot_());
}

// One conversion for a kept value and for the cursor's current column:
// both read through the same typed conversions.
// The value is known not to be null.
template <class Value>
void set_value_to_variant(const Value& value, Variant& out)
{
  switch (value.get_type()) {
  case gdb::Value_type::int16:
    out = Variant(static_cast<short>(value));
    return;
  case gdb::Value_type::int32:
    out = Variant(static_cast<int>(value));
    return;
  case gdb::Value_type::int64:
  case gdb::Value_type::OID:
    out = Variant(static_cast<long long>(value));
    return;
  case gdb::Value_type::float32:
    out = Variant(static_cast<float>(value));
    return;
  case gdb::Value_type::float64:
    out = Variant(static_cast<double>(value));
    return;
  case gdb::Value_type::date:
    out = Variant(static_cast<Common::Date_time>(value).to_string(false));
    return;
  case gdb::Value_type::text:
  case gdb::Value_type::XML:
    read_text(value, out);
    return;
  default:
    refuse_kind(value);
    throw Common::Not_implemented_exception("Geodatabase::Value_type default",
                                            Common::component_map_renderer);
  }
}

} // namespace

void row_value_to_variant(const gdb::Row_value& value, Variant& out)
{
  if (value.is_null())
    out = Variant();
  else
    set_value_to_variant(value, out);
}

void Label_field_values::get_field_value_(const Feature_cache::Feature_source& source,
                                          const gdb::Cursor& cursor, const std::string& field,
                                          bool use_coded_values, Variant& out)
{
  get_field_value_(source, cursor, field, cursor[field], use_coded_values, out);
}

void Label_field_values::get_field_value_(const Feature_cache::Feature_source& source,
                                          const gdb::Cursor& cursor, const std::string& field,
                                          const gdb::Bound_row_value& column, bool use_coded_values,
                                          Variant& out)
{
  // The common case reads the column in place, without a kept copy; a
  // text column in one read that also tells a NULL.
  if (!use_coded_values) {
    const gdb::Value_type type = column.get_type();
    if (type == gdb::Value_type::text || type == gdb::Value_type::XML) {
      if (read_text(column, out))
        return;
    } else if (!column.is_null()) {
      set_value_to_variant(column, out);
      return;
    }
  }
  try {
    read_field_value_(source, cursor, field, column, use_coded_values, out);
  } catch (...) {
    // A row that cannot be read leaves no value of an earlier row behind.
    out = Variant();
    throw;
  }
}

bool Label_field_values::read_plain_text_(const gdb::Bound_row_value& column, bool use_coded_values,
                                          std::string& text)
{
  if (use_coded_values)
    return false;
  const gdb::Value_type type = column.get_type();
  return (type == gdb::Value_type::text || type == gdb::Value_type::XML) &&
         column.read_text_if_set(text);
}

void Label_field_values::read_field_value_(const Feature_cache::Feature_source& source,
                                           const gdb::Cursor& cursor, const std::string& field,
                                           const gdb::Bound_row_value& column,
                                           bool use_coded_values, Variant& out)
{
  gdb::Row_value value(column);
  const gdb::Table_definition& table = source.get_table()->describe();
  Field_entry& entry = field_entry_(table, field);
  const gdb::Field_definition& definition = entry.definition;

  const bool subtypes = table.get_subtypes_enabled();
  std::int32_t subtype = 0;
  if (subtypes) {
    // The label query reads the subtype field with the label's fields; a
    // cursor without it throws, and the label pass skips the row.
    const gdb::Bound_row_value& code = cursor.field_column(table.get_subtype_field());
    subtype = code.is_null() ? table.get_default_subtype() : static_cast<int>(code);
  }
  if (value.is_null())
    value = subtypes ? definition.get_default_value_for_subtype(subtype)
                     : definition.get_default_value();

  const std::string* description = nullptr;
  if (use_coded_values && !value.is_null()) {
    const Codes* codes = nullptr;
    if (subtypes) {
      const std::string domain = definition.get_domain_for_subtype(subtype);
      if (!domain.empty())
        codes = coded_values_(source, domain);
    } else {
      if (!entry.codes_looked_up) {
        const std::string domain = definition.get_domain();
        entry.codes = domain.empty() ? nullptr : coded_values_(source, domain);
        entry.codes_looked_up = true;
      }
      codes = entry.codes;
    }
    if (codes)
      for (const auto& code : *codes)
        if (code.first == value) {
          description = &code.second;
          break;
        }
  }
  if (description)
    out.string_for_writing() = *description;
  else
    row_value_to_variant(value, out);
}

Label_field_values::Field_entry&
Label_field_values::field_entry_(const gdb::Table_definition& table, const std::string& field)
{
  auto found = fields_.find(field);
  if (found == fields_.end())
    found = fields_.emplace(field, Field_entry{&table, table.get_field(field)}).first;
  else if (found->second.table != &table)
    found->second = Field_entry{&table, table.get_field(field)};
  return found->second;
}

const Label_field_values::Codes*
Label_field_values::coded_values_(const Feature_cache::Feature_source& source,
                                  const std::string& domain)
{
  const auto found = domains_.find(domain);
  if (found != domains_.end())
    return &found->second;
  const std::shared_ptr<Feature_cache> cache = source.get_cache();
  if (!cache)
    return nullptr;
  std::shared_ptr<gdb::Database> db = cache->get_database();
  std::shared_ptr<gdb::Domain> described;
  ++domain_reads_;
  try {
    described = gdb::Details::Domain_schema::describe(db, domain);
  } catch (const gdb::Item_not_found_exception&) {
    return nullptr;
  }
  // Only coded-value domains are kept: a range domain maps no code.
  const auto* coded = dynamic_cast<const gdb::Coded_value_domain*>(described.get());
  if (!coded)
    return nullptr;
  return &domains_.emplace(domain, coded->get_codes_and_values()).first->second;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
