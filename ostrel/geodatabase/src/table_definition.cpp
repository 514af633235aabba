// Table definitions: field lookups, and the schema edits with the rules
// that keep a table valid for the geodatabase. Every edit checks all it
// needs before it changes anything, so a refused edit leaves the definition
// as it was. Field names compare without quoting and letter case, as SQLite
// compares column names.
#include "geodatabase/table_definition.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/schema_checks.h"

#include <algorithm>
#include <map>

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

bool is_managed_type(Value_type type)
{
  return type == Value_type::OID || type == Value_type::globalID || type == Value_type::geometry;
}

bool may_be_quoted(const std::string& name)
{
  return !name.empty() && (name.front() == '"' || name.front() == '\'');
}

// Names compared with their quotes removed; only quoted names are copied,
// since every add and rename compares a name with every field's.
bool unquoted_names_equal(const std::string& first, const std::string& unquoted_second)
{
  return may_be_quoted(first) ? names_equal(unquote_name(first), unquoted_second)
                              : names_equal(first, unquoted_second);
}

bool field_names_match(const std::string& first, const std::string& second)
{
  return may_be_quoted(second) ? unquoted_names_equal(first, unquote_name(second))
                               : unquoted_names_equal(first, second);
}

} // namespace

name_equals::name_equals(const std::string& name) : name_(unquote_name(name)) {}

bool name_equals::operator()(const Field_definition& field) const
{
  return unquoted_names_equal(field.get_name(), name_);
}

std::vector<Field_definition>::const_iterator
find_by_name(const std::vector<Field_definition>& fields, const std::string& name)
{
  return std::find_if(fields.begin(), fields.end(), name_equals(name));
}

std::vector<Field_definition>::iterator find_by_name(std::vector<Field_definition>& fields,
                                                     const std::string& name)
{
  return std::find_if(fields.begin(), fields.end(), name_equals(name));
}

std::string Table_definition::get_field_name(Value_type type) const
{
  for (const Field_definition& field : fields_)
    if (field.get_type() == type)
      return field.get_name();
  return std::string();
}

std::vector<Field_definition>::iterator Table_definition::find_field_(const std::string& name)
{
  return fields_.begin() + static_cast<std::ptrdiff_t>(name_index_.find(fields_, name));
}

Field_definition Table_definition::get_field(const std::string& name) const
{
  auto found = find_by_name(fields_, name);
  if (found == fields_.end())
    throw Field_not_found_exception("", Common::component_geodatabase);
  return *found;
}

std::string Table_definition::get_spatial_index_name() const
{
  for (const Index_definition& index : indexes_)
    if (index.get_type() == Index_definition::Index_type::spatial)
      return index.get_name();
  return std::string();
}

Table_definition::Table_definition(const Table_definition& other)
    : Item_definition(other), subtypes_(other.subtypes_),
      controller_memberships_(other.controller_memberships_), fields_(other.fields_),
      indexes_(other.indexes_), subtype_field_(other.subtype_field_),
      default_subtype_(other.default_subtype_), attachments_enabled_(other.attachments_enabled_),
      attachment_base_table_(other.attachment_base_table_),
      attachment_base_table_key_(other.attachment_base_table_key_),
      attachment_base_table_oid_(other.attachment_base_table_oid_),
      editor_fields_(other.editor_fields_), time_in_utc_(other.time_in_utc_),
      extension_properties_(other.extension_properties_), alias_(other.alias_),
      model_name_(other.model_name_), field_filtering_(other.field_filtering_),
      filtered_field_names_(other.filtered_field_names_), editable_(other.editable_),
      change_tracked_(other.change_tracked_), extent_(other.extent_),
      changed_fields_(other.changed_fields_), name_index_(other.name_index_)
{
}

Table_definition::Table_definition(Table_definition&& other) noexcept
    : Item_definition(std::move(other)), subtypes_(std::move(other.subtypes_)),
      controller_memberships_(std::move(other.controller_memberships_)),
      fields_(std::move(other.fields_)), indexes_(std::move(other.indexes_)),
      subtype_field_(std::move(other.subtype_field_)), default_subtype_(other.default_subtype_),
      attachments_enabled_(other.attachments_enabled_),
      attachment_base_table_(std::move(other.attachment_base_table_)),
      attachment_base_table_key_(std::move(other.attachment_base_table_key_)),
      attachment_base_table_oid_(std::move(other.attachment_base_table_oid_)),
      editor_fields_(std::move(other.editor_fields_)), time_in_utc_(other.time_in_utc_),
      extension_properties_(std::move(other.extension_properties_)),
      alias_(std::move(other.alias_)), model_name_(std::move(other.model_name_)),
      field_filtering_(other.field_filtering_),
      filtered_field_names_(std::move(other.filtered_field_names_)), editable_(other.editable_),
      change_tracked_(other.change_tracked_), extent_(std::move(other.extent_)),
      changed_fields_(std::move(other.changed_fields_)), name_index_(std::move(other.name_index_))
{
  other.name_index_.invalidate();
}

void Table_definition::validate_subtypes() const
{
  for (const Field_definition& field : fields_)
    for (std::int32_t code : field.get_subtypes_for_domains())
      if (subtypes_.count(code) == 0)
        throw Subtype_invalid_exception("", Common::component_geodatabase);
}

void Table_definition::set_name(const std::string& name)
{
  if (is_reserved_table_name(name))
    throw Reserved_name_exception(name, Common::component_geodatabase);
  Item_definition::set_name(name);
  // The spatial index's name is made from the table's.
  for (Index_definition& index : indexes_)
    if (index.get_type() == Index_definition::Index_type::spatial) {
      index.auto_name(*this);
      break;
    }
}

void Table_definition::alter_field(const Field_definition& updated)
{
  if_not_editable_throw(*this);
  const std::string old_name = updated.get_original_name_();
  auto found = find_field_(old_name);
  if (found == fields_.end())
    throw Field_not_found_exception(old_name, Common::component_geodatabase);
  const auto position = static_cast<std::size_t>(found - fields_.begin());
  // The altered field itself counts: a rename in letter case only is refused.
  if (updated.is_renamed_() && find_field_(updated.get_name()) != fields_.end())
    throw Field_exists_exception(updated.get_name(), Common::component_geodatabase);
  validate_field_update(fields_[position], updated);
  fields_[position] = updated;
  name_index_.renamed(position, fields_[position].get_name());
  if (updated.is_renamed_()) {
    // The subtypes stay on the renamed field.
    if (names_equal(old_name, subtype_field_))
      subtype_field_ = updated.get_name();
    for (std::string& editor_field : editor_fields_)
      if (names_equal(editor_field, old_name)) {
        editor_field = updated.get_name();
        break;
      }
    for (Index_definition& index : indexes_)
      index.field_renamed_(updated);
    changed_fields_.push_back(old_name);
  }
}

void Table_definition::add_field(const Field_definition& field, Create_option option)
{
  add_field(Field_definition(field), option);
}

void Table_definition::add_field(Field_definition&& field, Create_option option)
{
  if_not_editable_throw(*this);
  if (is_reserved_field_name(field.get_name()))
    throw Reserved_name_exception(field.get_name(), Common::component_geodatabase);
  auto existing = find_field_(field.get_name());
  if (existing != fields_.end()) {
    if (option == Create_option::open_existing && *existing == field)
      return;
    if (option != Create_option::overwrite_existing)
      throw Field_exists_exception(field.get_name(), Common::component_geodatabase);
    check_deletable_(existing);
  }
  // The field being overwritten does not count: it is about to go.
  if (is_managed_type(field.get_type()))
    for (auto other = fields_.cbegin(); other != fields_.cend(); ++other)
      if (other != existing && other->get_type() == field.get_type())
        throw Duplicate_field_not_allowed_exception(field.get_name(),
                                                    Common::component_geodatabase);
  name_index_.reserve_one();
  if (existing != fields_.end())
    delete_field(field.get_name());
  changed_fields_.push_back(field.get_name());
  fields_.push_back(std::move(field));
  name_index_.appended(fields_);
}

void Table_definition::check_deletable_(std::vector<Field_definition>::const_iterator field) const
{
  if (is_managed_type(field->get_type()) || !field->get_deletable())
    throw Cannot_delete_field_exception(field->get_name(), Common::component_geodatabase);
}

void Table_definition::delete_field(const std::string& name)
{
  if_not_editable_throw(*this);
  if (!subtype_field_.empty() && names_equal(name, subtype_field_))
    throw Cannot_delete_field_exception(name, Common::component_geodatabase);
  auto found = find_field_(name);
  if (found == fields_.end())
    throw Field_not_found_exception(name, Common::component_geodatabase);
  check_deletable_(found);
  name_index_.erased(static_cast<std::size_t>(found - fields_.begin()));
  fields_.erase(found);
  // Index field lists hold names as the schema spelt them.
  indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(),
                                [&](const Index_definition& index) {
                                  const auto& fields = index.get_fields_();
                                  return std::find(fields.begin(), fields.end(), name) !=
                                         fields.end();
                                }),
                 indexes_.end());
  for (std::string& editor_field : editor_fields_)
    if (names_equal(editor_field, name)) {
      editor_field.clear();
      break;
    }
  changed_fields_.push_back(name);
}

namespace {

bool is_integer_type(Value_type type)
{
  return type == Value_type::int16 || type == Value_type::int32 || type == Value_type::int64;
}

void check_code_fits(const Field_definition& field, std::int32_t code)
{
  if (field.get_type() == Value_type::int16 && (code < -32768 || code > 32767))
    throw Value_out_of_range_exception("", Common::component_geodatabase);
}

} // namespace

void Table_definition::enable_subtypes(const std::string& field, std::int32_t default_code,
                                       const std::string& default_name)
{
  // Built on a copy: the definition changes only when every step passed.
  Table_definition result(*this);
  result.disable_subtypes();
  const Field_definition subtype_field = result.get_field(field);
  if (!is_integer_type(subtype_field.get_type()))
    throw Subtype_must_be_interger_exception("", Common::component_geodatabase);
  result.subtype_field_ = subtype_field.get_name();
  result.add_subtype(default_code, default_name);
  result.set_default_subtype(default_code);
  *this = std::move(result);
}

void Table_definition::add_subtype(std::int32_t code, const std::string& name)
{
  if_not_editable_throw(*this);
  if (!get_subtypes_enabled())
    throw Subtypes_not_enabled_exception("", Common::component_geodatabase);
  if (subtypes_.count(code) != 0)
    throw Subtype_exists_exception("", Common::component_geodatabase);
  check_code_fits(get_field(subtype_field_), code);
  subtypes_[code] = name;
  for (Field_definition& field : fields_) {
    if (names_equal(field.get_name(), subtype_field_))
      continue;
    if (!field.get_domain().empty())
      field.set_domain_for_subtype(code, field.get_domain());
    const Row_value value = field.get_default_value();
    if (!value.is_null())
      field.set_default_value_for_subtype(code, value);
  }
}

void Table_definition::set_default_subtype(std::int32_t code)
{
  if_not_editable_throw(*this);
  if (subtypes_.count(code) == 0)
    throw Item_not_found_exception("", Common::component_geodatabase);
  if (!get_subtypes_enabled())
    throw Subtypes_not_enabled_exception("", Common::component_geodatabase);
  Field_definition field = get_field(subtype_field_);
  check_code_fits(field, code);
  switch (field.get_type()) {
  case Value_type::int16:
    field.set_default_value(Row_value(static_cast<short>(code)));
    break;
  case Value_type::int32:
    field.set_default_value(Row_value(static_cast<int>(code)));
    break;
  default:
    field.set_default_value(Row_value(static_cast<long long>(code)));
    break;
  }
  alter_field(field);
  default_subtype_ = code;
}

void Table_definition::delete_subtype(std::int32_t code)
{
  if_not_editable_throw(*this);
  if (default_subtype_ == code)
    default_subtype_ = 0;
  subtypes_.erase(code);
  for (Field_definition& field : fields_) {
    field.remove_domain_from_subtype(code);
    field.remove_default_value_from_subtype(code);
  }
}

void Table_definition::disable_subtypes()
{
  if_not_editable_throw(*this);
  subtype_field_.clear();
  subtypes_.clear();
  default_subtype_ = 0;
  for (Field_definition& field : fields_)
    field.remove_subtypes();
}

void Table_definition::enable_editor_tracking(std::string creator, std::string creation_time,
                                              std::string editor, std::string edit_time)
{
  if_not_editable_throw(*this);
  Table_definition result(*this);
  result.editor_fields_ = {std::move(creator), std::move(creation_time), std::move(editor),
                           std::move(edit_time)};
  for (std::size_t k = 0; k < result.editor_fields_.size(); ++k) {
    const std::string& name = result.editor_fields_[k];
    if (name.empty())
      continue;
    // Creator and editor hold user names; the others times.
    Field_definition field(name, k % 2 == 0 ? Value_type::text : Value_type::date, 0);
    field.set_not_editable();
    result.add_field(std::move(field), Create_option::open_existing);
  }
  *this = std::move(result);
}

void Table_definition::enable_editor_tracking()
{
  enable_editor_tracking("created_user", "created_date", "last_edited_user", "last_edited_date");
}

void Table_definition::disable_editor_tracking()
{
  if_not_editable_throw(*this);
  for (std::string& editor_field : editor_fields_)
    editor_field.clear();
}

bool Table_definition::get_editor_tracking_enabled() const
{
  return std::any_of(editor_fields_.begin(), editor_fields_.end(),
                     [](const std::string& name) { return !name.empty(); });
}

void Table_definition::enable_attachments()
{
  if_not_editable_throw(*this);
  attachments_enabled_ = true;
}

void Table_definition::disable_attachments()
{
  if_not_editable_throw(*this);
  attachments_enabled_ = false;
}

void Table_definition::alter_geometry_type_(int shape_type)
{
  for (Field_definition& field : fields_)
    if (field.get_type() == Value_type::geometry) {
      field.alter_geometry_type_(shape_type);
      return;
    }
}

bool Table_definition::update_extent_(const Geometry::Envelope& envelope)
{
  if (extent_.contains(envelope))
    return false;
  extent_.merge(envelope);
  return true;
}

void Table_definition::add_index(const Index_definition& index, Create_option option)
{
  add_index(Index_definition(index), option);
}

void Table_definition::add_index(Index_definition&& index, Create_option option)
{
  if (is_reserved_index_name(index.get_name()))
    throw Reserved_name_exception(index.get_name(), Common::component_geodatabase);
  const bool spatial = index.get_type() == Index_definition::Index_type::spatial;
  auto existing =
      std::find_if(indexes_.begin(), indexes_.end(), [&](const Index_definition& other) {
        return spatial ? other.get_type() == Index_definition::Index_type::spatial
                       : names_equal(other.get_name_(), index.get_name_());
      });
  if (existing != indexes_.end()) {
    if (option == Create_option::open_existing && *existing == index)
      return;
    if (option != Create_option::overwrite_existing)
      throw Index_exists_exception(index.get_name(), Common::component_geodatabase);
  }
  for (const std::string& field : index.get_fields_())
    if (find_by_name(fields_, field) == fields_.end())
      throw Field_not_found_exception(field, Common::component_geodatabase);
  if (existing != indexes_.end()) {
    // Removed under its own name: a spatial index may come under another
    // one, which would leave the old index in place.
    const std::string replaced = existing->get_name();
    std::vector<Index_definition> kept = indexes_;
    delete_index(replaced);
    if (index.get_name().empty() || spatial) {
      try {
        index.auto_name(*this);
      } catch (...) {
        indexes_ = std::move(kept);
        throw;
      }
    }
  } else if (index.get_name().empty() || spatial) {
    index.auto_name(*this);
  }
  indexes_.push_back(std::move(index));
}

void Table_definition::delete_index(const std::string& name)
{
  auto first_removed =
      std::remove_if(indexes_.begin(), indexes_.end(), [&](const Index_definition& index) {
        return field_names_match(index.get_name_(), name);
      });
  if (first_removed == indexes_.end())
    throw Index_not_found_exception(name, Common::component_geodatabase);
  indexes_.erase(first_removed, indexes_.end());
}

void Table_definition::set_fields_and_indexes_(std::vector<Field_definition>&& fields,
                                               std::vector<Index_definition>&& indexes)
{
  std::vector<Field_definition> old_fields = std::move(fields_);
  fields_ = std::move(fields);
  // The merge may take the stored spelling of a name.
  name_index_.invalidate();
  for (const Field_definition& old_field : old_fields) {
    auto found = std::find_if(fields_.begin(), fields_.end(), [&](const Field_definition& field) {
      return field_names_match(field.get_name(), old_field.get_name());
    });
    if (found != fields_.end())
      found->merge_with_serialized_(old_field);
  }
  const std::string oid = get_field_name(Value_type::OID);
  const std::string global_id = get_field_name(Value_type::globalID);
  indexes_ = std::move(indexes);
  indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(),
                                [&](const Index_definition& index) {
                                  const auto& fields = index.get_fields_();
                                  return fields.size() == 1 &&
                                         ((!oid.empty() && fields.front() == oid) ||
                                          (!global_id.empty() && fields.front() == global_id));
                                }),
                 indexes_.end());
}

} // namespace Geodatabase
} // namespace Wexo_ostrel

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

// Order does not matter; each name of the second list must meet an equal
// element of the first exactly once.
template <typename Definition>
bool sets_equal(const std::vector<Definition>& first, const std::vector<Definition>& second)
{
  std::map<std::string, const Definition*> by_name;
  for (const Definition& definition : first)
    by_name[definition.get_name()] = &definition;
  for (const Definition& definition : second) {
    auto found = by_name.find(definition.get_name());
    if (found == by_name.end() || !(*found->second == definition))
      return false;
    by_name.erase(found);
  }
  return by_name.empty();
}

} // namespace

bool sets_are_equal(const std::vector<Field_definition>& first,
                    const std::vector<Field_definition>& second)
{
  return sets_equal(first, second);
}

bool sets_are_equal(const std::vector<Index_definition>& first,
                    const std::vector<Index_definition>& second)
{
  return sets_equal(first, second);
}

bool Table_definition::operator==(const Table_definition& other) const
{
  return names_equal(get_name(), other.get_name()) &&
         equal_dsid(get_dataset_id(), other.get_dataset_id()) &&
         sets_are_equal(fields_, other.fields_) && sets_are_equal(indexes_, other.indexes_) &&
         names_equal(subtype_field_, other.subtype_field_) &&
         default_subtype_ == other.default_subtype_ &&
         attachments_enabled_ == other.attachments_enabled_ &&
         std::equal(editor_fields_.begin(), editor_fields_.end(), other.editor_fields_.begin(),
                    names_equal) &&
         time_in_utc_ == other.time_in_utc_ && get_change_tracked() == other.get_change_tracked() &&
         subtypes_ == other.subtypes_ && editable_ == other.editable_ &&
         field_filtering_ == other.field_filtering_ &&
         names_equal(filtered_field_names_, other.filtered_field_names_);
}

std::set<std::string> get_referenced_domains(const Table_definition& definition)
{
  std::set<std::string> domains;
  const bool by_subtype = definition.get_subtypes_enabled();
  const std::map<std::int32_t, std::string> subtypes = definition.get_subtypes();
  for (const Field_definition& field : definition.get_fields_()) {
    if (!field.get_domain().empty())
      domains.insert(field.get_domain());
    if (!by_subtype)
      continue;
    for (const auto& subtype : subtypes) {
      const std::string domain = field.get_domain_for_subtype(subtype.first);
      if (!domain.empty())
        domains.insert(domain);
    }
  }
  return domains;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
