// The schema of a relationship class: which table is the origin and which
// the destination, the key fields that tie their rows, the cardinality and
// the composite and attachment flags, and for a class with a table of its
// own (many-to-many, or attributed) that table's fields and indexes. The
// catalog tells a definition when a related table or one of its fields is
// renamed or dropped, so that the keys follow or the drop is refused.
//
// Key indexes: after the relationship table's schema is installed, indexes
// of at most two fields that start with its object-id or GlobalID field go
// (a table definition drops only indexes on exactly one of them).
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/field_definition.h"
#include "geodatabase/index_definition.h"
#include "geodatabase/table_definition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {

class Relationship_class_definition : public Item_definition {
public:
  enum class Cardinality : std::int32_t { one_to_one = 0, one_to_many = 1, many_to_many = 2 };

  Relationship_class_definition() = default;
  // Copies start with an empty change record.
  Relationship_class_definition(const Relationship_class_definition& other);
  Relationship_class_definition(Relationship_class_definition&& other) noexcept;
  // Takes everything but the change record, which stays; the name is not
  // counted as a rename.
  Relationship_class_definition& operator=(const Relationship_class_definition& other);

  // Names of tables, keys, labels and filtered names without letter case;
  // fields and indexes in order; the change record does not count.
  bool operator==(const Relationship_class_definition& other) const;
  bool operator!=(const Relationship_class_definition& other) const { return !(*this == other); }

  Item_type get_item_type() const override { return Item_type::relationship_class_item_type; }
  // Common::Null_value_exception without a name.
  void write_(Xml_writer& writer, bool with_namespaces) const override;
  // Bad_xml_exception for elements missing or out of place, empty name or
  // key lists, or a key role of the other end.
  void read_(Xml_reader& reader) override;
  void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                                   std::string& dataset_info1, std::string& dataset_info2,
                                   std::string& text1, std::string& text2,
                                   int& properties) const override;

  std::string get_origin_table() const { return origin_table_; }
  void set_origin_table(const std::string& name) { origin_table_ = name; }
  std::string get_origin_primary_key() const { return origin_primary_key_; }
  void set_origin_primary_key(const std::string& name) { origin_primary_key_ = name; }
  std::string get_origin_foreign_key() const { return origin_foreign_key_; }
  void set_origin_foreign_key(const std::string& name) { origin_foreign_key_ = name; }
  std::string get_destination_table() const { return destination_table_; }
  void set_destination_table(const std::string& name) { destination_table_ = name; }
  std::string get_destination_primary_key() const { return destination_primary_key_; }
  void set_destination_primary_key(const std::string& name) { destination_primary_key_ = name; }
  std::string get_destination_foreign_key() const { return destination_foreign_key_; }
  void set_destination_foreign_key(const std::string& name) { destination_foreign_key_ = name; }
  Cardinality get_cardinality() const { return cardinality_; }
  void set_cardinality(Cardinality cardinality) { cardinality_ = cardinality; }
  bool get_composite() const { return composite_; }
  void set_composite(bool composite) { composite_ = composite; }
  bool get_is_attachment_relationship() const { return attachment_; }
  void set_is_attachment_relationship_() { attachment_ = true; }
  const std::string& get_notification_() const { return notification_; }
  const std::string& get_relationship_rules_() const { return rules_; }

  std::vector<Field_definition> get_fields() const { return fields_; }
  const std::vector<Field_definition>& get_fields_() const { return fields_; }
  std::vector<Index_definition> get_indexes() const { return indexes_; }
  std::vector<std::string> get_changed_fields_() const { return changed_fields_; }
  void clear_change_tracking_();

  // Many-to-many, or any attribute field.
  bool requires_table_() const;
  // The first field of that type (object id or GlobalID); empty for none.
  std::string get_field_name(Value_type special_field_type) const;

  // Edits of the relationship table's schema. Each checks everything it
  // can before it changes anything; a refused edit changes nothing.
  void add_field(Field_definition&& field, Create_option option);
  void add_field(const Field_definition& field, Create_option option);
  void alter_field(const Field_definition& altered);
  void delete_field(const std::string& name);
  void add_index(const Index_definition& index, Create_option option);
  void delete_index(const std::string& name);
  // The relationship table's own schema, keeping what this definition knew
  // of each field; only for a class with a table.
  void set_fields_and_indexes_(std::vector<Field_definition>&& fields,
                               std::vector<Index_definition>&& indexes);

  // A related table renamed: the origin when it matches, else the
  // destination.
  void item_renamed_(Item_type type, const std::string& old_name, const std::string& new_name);
  // True when a key followed the rename.
  bool field_renamed_(const std::string& table, const std::string& old_name,
                      const std::string& new_name);
  // Relationship_class_key_exception ("table.field") when the field is a
  // key of this class.
  void field_dropped_(const std::string& table, const std::string& field) const;

private:
  // The key of that table the field plays, or null.
  const std::string* key_of_(const std::string& table, const std::string& field) const;
  void check_deletable_(const std::string& name) const;
  void remove_field_(const std::string& name);

  std::string origin_table_;
  std::string origin_primary_key_;
  std::string origin_foreign_key_;
  std::string destination_table_;
  std::string destination_primary_key_;
  std::string destination_foreign_key_;
  std::string forward_label_;
  std::string backward_label_;
  std::string alias_;
  std::string model_name_;
  std::string notification_ = "wexoRelNotificationNone";
  std::string rules_;
  Cardinality cardinality_ = Cardinality::one_to_many;
  bool composite_ = false;
  bool attachment_ = false;
  std::vector<Field_definition> fields_;
  std::vector<Index_definition> indexes_;
  std::vector<std::string> changed_fields_;
  bool field_filtering_ = false;
  std::string filtered_field_names_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
