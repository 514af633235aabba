// Attribute domains: named rules on the values of a field, stored once in
// the catalog and named by every field (and subtype) that uses them. The
// base holds what both kinds share: the field type every value must have,
// the merge and split policies (kept and stored; nothing here acts on
// them) and a description.
#pragma once

#include "geodatabase/catalog_types.h"
#include "geodatabase/row_value.h"

#include <cstdint>
#include <string>

namespace Wexo_ostrel {
namespace Geodatabase {

enum class Merge_policy : std::int32_t { sum_values = 0, area_weighted = 1, default_value = 2 };
enum class Split_policy : std::int32_t { geometry_ratio = 0, duplicate = 1, default_value = 2 };

class Domain : public Item_definition {
public:
  Domain() = default;
  Domain(const std::string& name, Value_type type);

  void get_catalog_dataset_fields_(std::string& path, int& dataset_subtype1, int& dataset_subtype2,
                                   std::string& dataset_info1, std::string& dataset_info2,
                                   std::string& text1, std::string& text2,
                                   int& properties) const override;
  // Common::Sqlite_mismatch_exception for a value of another type than the
  // domain's.
  virtual bool is_valid(const Row_value& value) const = 0;
  // A live domain taking over a new definition of the same kind: all but
  // the name and dataset id. Wrong_item_type_exception for another kind.
  virtual void assign_(const Domain& other);

  Value_type get_field_type() const { return field_type_; }
  Merge_policy get_merge_policy() const { return merge_policy_; }
  void set_merge_policy(Merge_policy policy) { merge_policy_ = policy; }
  Split_policy get_split_policy() const { return split_policy_; }
  void set_split_policy(Split_policy policy) { split_policy_ = policy; }
  const std::string& get_description() const { return description_; }
  void set_description(const std::string& description) { description_ = description; }

protected:
  Domain(const Domain&) = default;
  Domain(Domain&&) noexcept = default;
  Domain& operator=(const Domain&) = default;
  Domain& operator=(Domain&&) = default;

  // Type, policies and description.
  bool base_equals_(const Domain& other) const;
  void write_head_(Xml_writer& writer, const char* root, const char* type_name,
                   bool with_namespaces) const;
  // Checks the root, enters it and reads DomainName to Owner; the reader
  // then stands on the element after Owner.
  void read_head_(Xml_reader& reader, const char* root, const char* full_root);

  Value_type field_type_ = Value_type::null;
  Merge_policy merge_policy_ = Merge_policy::default_value;
  Split_policy split_policy_ = Split_policy::default_value;
  std::string description_;
};

} // namespace Geodatabase
} // namespace Wexo_ostrel
