// The in-memory schema of one table: its name, its fields in column order
// and its indexes. Definitions never list the change-tracking columns among
// their fields; the storage layer adds and hides those itself. Edits keep
// the table valid for the geodatabase (one object-id, GlobalID and geometry
// field, no reserved names) and record the fields they touch, so that the
// data-access layer applies exactly those changes to the stored table. A
// refused edit changes nothing.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/field_name_index.h"
#include "geodatabase/index_definition.h"

#include "geodatabase/row_value.h"
#include "geometry/envelope.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

// What an add does when an element of that name exists already.
enum class Create_option : std::int32_t {
  fail_existing = 0,
  overwrite_existing = 1,
  // Keeps an equal element; a different one fails as fail_existing does.
  open_existing = 2
};

class Table;

// The elements a table document writes for its fields, kept with copies of
// the fields they were written from: the next document of a table whose
// leading fields are written alike takes their text instead of writing
// them again (a field added in place writes one element, not all).
class Field_elements {
public:
  // Brings the kept run in line with the fields (the first field written
  // differently and every one after it written again) and answers the
  // elements' text. A failed write leaves the run empty.
  const std::string& update(const std::vector<Field_definition>& fields);

private:
  std::vector<Field_definition> fields_;
  // Where each field's element ends in text_.
  std::vector<std::size_t> ends_;
  std::string text_;
};

class Table_definition : public Item_definition {
public:
  // The item a database opens from such a definition.
  using Item_t = Table;

  Table_definition() = default;
  // Copies carry everything but a pending rename: alias, model name,
  // extension properties and memberships included, so that a copy writes
  // the document it was read from. Edits are built on copies and swapped
  // in, so the change record is carried too.
  Table_definition(const Table_definition& other);
  Table_definition(Table_definition&& other) noexcept;
  Table_definition& operator=(const Table_definition& other) = default;
  Table_definition& operator=(Table_definition&& other) = default;

  Item_type get_item_type() const override { return Item_type::table_item_type; }
  // Reserved_name_exception for the names the geodatabase keeps for itself.
  // A spatial index takes the new name's index name.
  void set_name(const std::string& name) override;

  // The catalog document: a feature class when a geometry field has a
  // name, else a table. Table_not_editable_exception on a definition that
  // is not editable, Common::Null_value_exception without a name.
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  // The same document, its field elements taken from and kept in `kept`.
  void write_(Xml_writer& writer, bool with_namespaces, Field_elements& kept) const;
  // Into a new definition; fields are appended. Bad_xml_exception for
  // elements out of place, a repeated subtype code or a subtype entry of
  // no field. A failed read leaves the definition partly filled.
  void read_(Xml_reader& reader) override;
  // Invalid_shape_type_exception for a geometry field of a shape type the
  // catalog has no code for.
  void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                                   std::string& dataset_info1, std::string& dataset_info2,
                                   std::string& text1, std::string& text2,
                                   int& properties) const override;

  const std::string& get_alias_name() const { return alias_; }
  void set_alias_name(const std::string& alias) { alias_ = alias; }
  const std::string& get_model_name() const { return model_name_; }
  void set_model_name(const std::string& model_name) { model_name_ = model_name; }
  // Markup kept as read and written back as text.
  const std::string& get_extension_properties_() const { return extension_properties_; }
  // Type name and inner markup of each controller a table belongs to; a
  // table with one is not editable here.
  const std::vector<std::pair<std::string, std::string>>& get_controller_memberships_() const
  {
    return controller_memberships_;
  }
  bool get_is_time_in_utc() const { return time_in_utc_; }
  bool get_field_filtering_() const { return field_filtering_; }
  const std::string& get_filtered_field_names_() const { return filtered_field_names_; }

  // Hands the fields out for change in place. The table's edits look names
  // up through an index of them, which this call drops and the next edit
  // makes again from the names, so a reference taken here must not be used
  // to change the fields once the table has been edited since (add_field,
  // delete_field, alter_field, the subtype and tracking edits): call
  // get_fields_() again. Reading the fields needs the const overload only.
  std::vector<Field_definition>& get_fields_()
  {
    name_index_.invalidate();
    return fields_;
  }
  const std::vector<Field_definition>& get_fields_() const { return fields_; }
  std::vector<Field_definition> get_fields() const { return fields_; }
  // The name of the first field of that type; empty when there is none.
  std::string get_field_name(Value_type type) const;
  // Field_not_found_exception when the table has no field of that name
  // (letter case ignored).
  Field_definition get_field(const std::string& name) const;

  // Table_not_editable_exception on a definition that is not editable;
  // Reserved_name_exception, Field_exists_exception and
  // Duplicate_field_not_allowed_exception for fields the table may not hold.
  void add_field(Field_definition&& field, Create_option option);
  void add_field(const Field_definition& field, Create_option option);
  // Cannot_delete_field_exception for the managed fields and fields made
  // not deletable. Indexes naming the field exactly as given go with it.
  void delete_field(const std::string& name);
  // Takes the updated field in place of the one under its original name;
  // the refusals of validate_field_update, and Field_exists_exception for a
  // new name some field has (the field itself included). A rename moves the
  // indexes along and is recorded under the old name.
  void alter_field(const Field_definition& updated);
  // Unnamed indexes and spatial ones are named by the table.
  void add_index(Index_definition&& index, Create_option option);
  void add_index(const Index_definition& index, Create_option option);
  // Removes every index of that name; Index_not_found_exception when none.
  void delete_index(const std::string& name);
  // The schema's own fields and indexes, keeping what only the stored
  // definition knows of each field. Indexes on the object-id or GlobalID
  // field alone are implied by the column and dropped.
  void set_fields_and_indexes_(std::vector<Field_definition>&& fields,
                               std::vector<Index_definition>&& indexes);
  std::string get_spatial_index_name() const;

  // Subtypes name the values of one integer field. Enabling replaces any
  // earlier subtypes and makes the default code the field's default value;
  // a refused enable leaves the definition as it was.
  void enable_subtypes(const std::string& field, std::int32_t default_code,
                       const std::string& default_name);
  // The other fields' domain and default become their choice for the code.
  void add_subtype(std::int32_t code, const std::string& name);
  // Item_not_found_exception for a code that is not a subtype, even while
  // subtypes are disabled.
  void set_default_subtype(std::int32_t code);
  // Drops the code's domains and defaults from every field, so that adding
  // the code again starts afresh.
  void delete_subtype(std::int32_t code);
  void disable_subtypes();
  // Subtype_invalid_exception when a field names a domain for a code that
  // is not a subtype.
  void validate_subtypes() const;
  bool get_subtypes_enabled() const { return !subtype_field_.empty(); }
  const std::string& get_subtype_field() const { return subtype_field_; }
  std::int32_t get_default_subtype() const { return default_subtype_; }
  std::map<std::int32_t, std::string> get_subtypes() const { return subtypes_; }
  bool get_subtype_exists(std::int32_t code) const { return subtypes_.count(code) != 0; }

  // Editor tracking: the fields that receive who created and last edited a
  // row and when. Each non-empty name gets a field (text for users, dates
  // for times) unless an equal one is there; a refused enable changes nothing.
  void enable_editor_tracking(std::string creator, std::string creation_time, std::string editor,
                              std::string edit_time);
  void enable_editor_tracking();
  // The fields stay in the table.
  void disable_editor_tracking();
  bool get_editor_tracking_enabled() const;
  const std::string& get_creator_field() const { return editor_fields_[0]; }
  const std::string& get_creation_time_field() const { return editor_fields_[1]; }
  const std::string& get_editor_field() const { return editor_fields_[2]; }
  const std::string& get_edit_time_field() const { return editor_fields_[3]; }

  // Whether the table has an attachment table; the data-access layer makes
  // or drops it when it applies the definition.
  void enable_attachments();
  void disable_attachments();
  bool get_attachments_enabled() const { return attachments_enabled_; }
  // An attachment table names the feature table whose attachments it holds
  // and that table's key field, which its rows refer to; the key's object
  // id field is set once the feature table is known.
  void set_attachment_table_info_(const std::string& base_table, const std::string& key)
  {
    attachment_base_table_ = base_table;
    attachment_base_table_key_ = key;
  }
  bool is_attachment_table_() const { return !attachment_base_table_.empty(); }
  const std::string& get_attachment_base_table_() const { return attachment_base_table_; }
  const std::string& get_attachment_base_table_key_() const { return attachment_base_table_key_; }
  const std::string& get_attachment_base_table_oid_() const { return attachment_base_table_oid_; }
  void set_attachment_table_oid_(const std::string& oid_field)
  {
    attachment_base_table_oid_ = oid_field;
  }

  // The geometry type of the first geometry field; nothing without one.
  void alter_geometry_type_(int shape_type);
  Geometry::Envelope get_extent() const { return extent_; }
  const Geometry::Envelope& get_extent_() const { return extent_; }
  void set_extent_(Geometry::Envelope&& extent) { extent_ = std::move(extent); }
  // Grows the extent to take the envelope in; false when it held it already.
  bool update_extent_(const Geometry::Envelope& envelope);

  // --- Change tracking: a tracked table keeps every version of its rows
  // behind an edit view (change_tracking.h).
  bool get_change_tracked() const { return change_tracked_; }
  void set_change_tracked(bool tracked) { change_tracked_ = tracked; }
  // --- end of change tracking

  bool get_is_editable() const { return editable_; }
  void set_not_editable_() { editable_ = false; }
  // Names of the fields added, deleted or renamed since the last clear.
  std::vector<std::string> get_changed_fields_() const { return changed_fields_; }
  void clear_change_tracking_() { changed_fields_.clear(); }

  // Names without letter case; fields and indexes as sets, in any order.
  // The change record does not count.
  bool operator==(const Table_definition& other) const;
  bool operator!=(const Table_definition& other) const { return !(*this == other); }

  std::vector<Index_definition>& get_indexes_() { return indexes_; }
  const std::vector<Index_definition>& get_indexes_() const { return indexes_; }
  std::vector<Index_definition> get_indexes() const { return indexes_; }

private:
  void write_document_(Xml_writer& writer, bool with_namespaces, Field_elements* kept) const;
  void check_deletable_(std::vector<Field_definition>::const_iterator field) const;
  // The first field of that name as find_by_name finds it, through the
  // name index.
  std::vector<Field_definition>::iterator find_field_(const std::string& name);

  std::map<std::int32_t, std::string> subtypes_;
  std::vector<std::pair<std::string, std::string>> controller_memberships_;
  std::vector<Field_definition> fields_;
  std::vector<Index_definition> indexes_;
  std::string subtype_field_;
  std::int32_t default_subtype_ = 0;
  bool attachments_enabled_ = false;
  std::string attachment_base_table_;
  std::string attachment_base_table_key_;
  std::string attachment_base_table_oid_;
  // Creator, creation time, editor, edit time.
  std::array<std::string, 4> editor_fields_;
  bool time_in_utc_ = true;
  std::string extension_properties_;
  std::string alias_;
  std::string model_name_;
  bool field_filtering_ = false;
  std::string filtered_field_names_;
  bool editable_ = true;
  bool change_tracked_ = false;
  // The data extent of a feature class; not part of the schema's equality.
  Geometry::Envelope extent_;
  std::vector<std::string> changed_fields_;
  // Told of the table's own edits to fields_; anything else that changes
  // fields_ invalidates it.
  Field_name_index name_index_;
};

// Whether a field has the held name, one level of quoting removed from
// both and ASCII letters compared without regard to case.
class name_equals {
public:
  explicit name_equals(const std::string& name);
  bool operator()(const Field_definition& field) const;

private:
  std::string name_;
};

// The first field whose name matches as name_equals says.
std::vector<Field_definition>::const_iterator
find_by_name(const std::vector<Field_definition>& fields, const std::string& name);
std::vector<Field_definition>::iterator find_by_name(std::vector<Field_definition>& fields,
                                                     const std::string& name);

// Same elements under the same exact names, in any order.
bool sets_are_equal(const std::vector<Field_definition>& first,
                    const std::vector<Field_definition>& second);
bool sets_are_equal(const std::vector<Index_definition>& first,
                    const std::vector<Index_definition>& second);

// The domains the fields name, with those of every subtype while subtypes
// are enabled; byte-wise order.
std::set<std::string> get_referenced_domains(const Table_definition& definition);

} // namespace Geodatabase
} // namespace Wexo_ostrel
