// Relationship class definitions: equality and copies, the edit rules of
// the relationship table's schema, and following renames and drops in the
// related tables.
#include "geodatabase/relationship_class_definition.h"

#include "geodatabase/gdb_utility.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/schema_checks.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geodatabase {

// The member list is written by hand, so a new member must be added here, in the move constructor,
// in the assignment and, if it counts for equality, in operator==. changed_fields_ is left out on
// purpose of these lists: a copy starts with no recorded changes.
Relationship_class_definition::Relationship_class_definition(
    const Relationship_class_definition& other)
    : Item_definition(other), origin_table_(other.origin_table_),
      origin_primary_key_(other.origin_primary_key_),
      origin_foreign_key_(other.origin_foreign_key_), destination_table_(other.destination_table_),
      destination_primary_key_(other.destination_primary_key_),
      destination_foreign_key_(other.destination_foreign_key_),
      forward_label_(other.forward_label_), backward_label_(other.backward_label_),
      alias_(other.alias_), model_name_(other.model_name_), notification_(other.notification_),
      rules_(other.rules_), cardinality_(other.cardinality_), composite_(other.composite_),
      attachment_(other.attachment_), fields_(other.fields_), indexes_(other.indexes_),
      field_filtering_(other.field_filtering_), filtered_field_names_(other.filtered_field_names_)
{
}

// Moving other into the base constructor takes its base part only, so the members declared here
// can still be moved from it afterwards. Being noexcept allows std::vector to move definitions
// when it grows. The recorded changes are not carried over here either.
Relationship_class_definition::Relationship_class_definition(
    Relationship_class_definition&& other) noexcept
    : Item_definition(std::move(other)), origin_table_(std::move(other.origin_table_)),
      origin_primary_key_(std::move(other.origin_primary_key_)),
      origin_foreign_key_(std::move(other.origin_foreign_key_)),
      destination_table_(std::move(other.destination_table_)),
      destination_primary_key_(std::move(other.destination_primary_key_)),
      destination_foreign_key_(std::move(other.destination_foreign_key_)),
      forward_label_(std::move(other.forward_label_)),
      backward_label_(std::move(other.backward_label_)), alias_(std::move(other.alias_)),
      model_name_(std::move(other.model_name_)), notification_(std::move(other.notification_)),
      rules_(std::move(other.rules_)), cardinality_(other.cardinality_),
      composite_(other.composite_), attachment_(other.attachment_),
      fields_(std::move(other.fields_)), indexes_(std::move(other.indexes_)),
      field_filtering_(other.field_filtering_),
      filtered_field_names_(std::move(other.filtered_field_names_))
{
}

// Takes over the other definition but keeps this object's own record of changed fields, which is
// set aside first and put back at the end. The members are moved from a local copy, so other is
// left unchanged.
Relationship_class_definition&
Relationship_class_definition::operator=(const Relationship_class_definition& other)
{
  if (this == &other)
    return *this;
  std::vector<std::string> changed = std::move(changed_fields_);
  Relationship_class_definition copy(other);
  Item_definition::operator=(other);
  origin_table_ = std::move(copy.origin_table_);
  origin_primary_key_ = std::move(copy.origin_primary_key_);
  origin_foreign_key_ = std::move(copy.origin_foreign_key_);
  destination_table_ = std::move(copy.destination_table_);
  destination_primary_key_ = std::move(copy.destination_primary_key_);
  destination_foreign_key_ = std::move(copy.destination_foreign_key_);
  forward_label_ = std::move(copy.forward_label_);
  backward_label_ = std::move(copy.backward_label_);
  alias_ = std::move(copy.alias_);
  model_name_ = std::move(copy.model_name_);
  notification_ = std::move(copy.notification_);
  rules_ = std::move(copy.rules_);
  cardinality_ = copy.cardinality_;
  composite_ = copy.composite_;
  attachment_ = copy.attachment_;
  fields_ = std::move(copy.fields_);
  indexes_ = std::move(copy.indexes_);
  field_filtering_ = copy.field_filtering_;
  filtered_field_names_ = std::move(copy.filtered_field_names_);
  changed_fields_ = std::move(changed);
  return *this;
}

// The record of changed fields takes no part, so an edited definition can equal one that was built
// that way. Labels, alias and model name are compared through names_equal like the names, not
// character by character with ==.
bool Relationship_class_definition::operator==(const Relationship_class_definition& o) const
{
  return names_equal(get_name(), o.get_name()) &&
         equal_dsid(get_dataset_id(), o.get_dataset_id()) &&
         names_equal(origin_table_, o.origin_table_) &&
         names_equal(origin_primary_key_, o.origin_primary_key_) &&
         names_equal(origin_foreign_key_, o.origin_foreign_key_) &&
         names_equal(destination_table_, o.destination_table_) &&
         names_equal(destination_primary_key_, o.destination_primary_key_) &&
         names_equal(destination_foreign_key_, o.destination_foreign_key_) &&
         cardinality_ == o.cardinality_ && composite_ == o.composite_ &&
         attachment_ == o.attachment_ && fields_ == o.fields_ && indexes_ == o.indexes_ &&
         notification_ == o.notification_ && names_equal(forward_label_, o.forward_label_) &&
         names_equal(backward_label_, o.backward_label_) && names_equal(alias_, o.alias_) &&
         names_equal(model_name_, o.model_name_) && rules_ == o.rules_ &&
         field_filtering_ == o.field_filtering_ &&
         names_equal(filtered_field_names_, o.filtered_field_names_);
}

void Relationship_class_definition::clear_change_tracking_()
{
  Item_definition::clear_change_tracking_();
  changed_fields_.clear();
}

// A foreign key in a destination row can hold one origin only, so many-to-many needs a table of
// its own; so do attributes, which have no other place. The answer can change with an edit: a
// one-to-many class without fields gives false, and true once its first field is added.
bool Relationship_class_definition::requires_table_() const
{
  return cardinality_ == Cardinality::many_to_many || !fields_.empty();
}

// Returns the first field of the type, or an empty string when there is none, which callers test
// for. For object id and global id add_field admits no second field of the type.
std::string Relationship_class_definition::get_field_name(Value_type special_field_type) const
{
  for (const Field_definition& field : fields_)
    if (field.get_type() == special_field_type)
      return field.get_name();
  return std::string();
}

// Throws for an unknown field, for the three special types and for a field marked as not
// deletable. It changes nothing, so it can run ahead of an edit as its guard.
void Relationship_class_definition::check_deletable_(const std::string& name) const
{
  const auto found = find_by_name(fields_, name);
  if (found == fields_.end())
    throw Field_not_found_exception(name, Common::component_geodatabase);
  const Value_type type = found->get_type();
  if (type == Value_type::geometry || type == Value_type::OID || type == Value_type::globalID ||
      !found->get_deletable())
    throw Cannot_delete_field_exception(name, Common::component_geodatabase);
}

// The field must exist, because erasing the end iterator is undefined; both callers run
// check_deletable_ first. An index goes as a whole when one of its fields does: removing A also
// removes an index on A and B.
void Relationship_class_definition::remove_field_(const std::string& name)
{
  fields_.erase(find_by_name(fields_, name));
  // Index field lists hold names as the schema spelt them.
  indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(),
                                [&](const Index_definition& index) {
                                  const auto& names = index.get_fields_();
                                  return std::find(names.begin(), names.end(), name) != names.end();
                                }),
                 indexes_.end());
  changed_fields_.push_back(name);
}

// With open_existing an identical field is left alone and a different one of that name throws;
// only overwrite_existing replaces it. Every check comes before the first change, so a refused
// field leaves the definition as it was. A replaced field loses its place and moves to the end of
// the list.
void Relationship_class_definition::add_field(Field_definition&& field, Create_option option)
{
  const auto existing = find_by_name(fields_, field.get_name());
  if (existing != fields_.end()) {
    if (option == Create_option::open_existing && *existing == field)
      return;
    if (option != Create_option::overwrite_existing)
      throw Field_exists_exception(field.get_name(), Common::component_geodatabase);
  }
  const Value_type type = field.get_type();
  if (type == Value_type::geometry || type == Value_type::raster)
    throw Field_not_supported_on_relationship_class_exception("", Common::component_geodatabase);
  // The field being overwritten does not count: it is about to go.
  if (type == Value_type::OID || type == Value_type::globalID)
    for (auto other = fields_.cbegin(); other != fields_.cend(); ++other)
      if (other != existing && other->get_type() == type)
        throw Duplicate_field_not_allowed_exception(field.get_name(),
                                                    Common::component_geodatabase);
  if (existing != fields_.end()) {
    check_deletable_(field.get_name());
    remove_field_(field.get_name());
  }
  // The name is recorded before the field is moved into the list, since it may be empty
  // afterwards.
  changed_fields_.push_back(field.get_name());
  fields_.push_back(std::move(field));
}

// The temporary copy selects the rvalue overload; passing the const reference on would call this
// method again without end.
void Relationship_class_definition::add_field(const Field_definition& field, Create_option option)
{
  add_field(Field_definition(field), option);
}

void Relationship_class_definition::delete_field(const std::string& name)
{
  check_deletable_(name);
  remove_field_(name);
}

// The altered field carries its original name, by which the present one is found. Renaming NOTE to
// REMARK looks up NOTE, refuses if REMARK exists, replaces the field in place, lets the indexes
// follow and records NOTE as changed.
void Relationship_class_definition::alter_field(const Field_definition& altered)
{
  const std::string old_name = altered.get_original_name_();
  auto found = find_by_name(fields_, old_name);
  // The altered field itself counts: a rename in letter case only is refused.
  if (altered.is_renamed_() && find_by_name(fields_, altered.get_name()) != fields_.end())
    throw Field_exists_exception(altered.get_name(), Common::component_geodatabase);
  if (found == fields_.end())
    throw Field_not_found_exception(old_name, Common::component_geodatabase);
  // Has to run while the list still holds the old definition, which the next statement overwrites.
  validate_field_update(*found, altered);
  *found = altered;
  if (altered.is_renamed_()) {
    for (Index_definition& index : indexes_)
      index.field_renamed_(altered);
    changed_fields_.push_back(old_name);
  }
}

void Relationship_class_definition::add_index(const Index_definition& index, Create_option option)
{
  const bool spatial = index.get_type() == Index_definition::Index_type::spatial;
  // A spatial index clashes with any other spatial one whatever its name, so the definition keeps
  // at most one; other indexes clash by name.
  const auto clash = std::find_if(indexes_.begin(), indexes_.end(), [&](const Index_definition& i) {
    return spatial ? i.get_type() == Index_definition::Index_type::spatial
                   : names_equal(i.get_name_(), index.get_name_());
  });
  if (clash != indexes_.end()) {
    if (option == Create_option::open_existing && *clash == index)
      return;
    if (option != Create_option::overwrite_existing)
      throw Index_exists_exception(index.get_name_(), Common::component_geodatabase);
  }
  // The fields are checked before the clashing index is deleted, so a failed replacement keeps the
  // old one.
  for (const std::string& field : index.get_fields_())
    if (find_by_name(fields_, field) == fields_.end())
      throw Field_not_found_exception(field, Common::component_geodatabase);
  // The clashing index goes by its own name, so that a spatial index of
  // another name is replaced rather than kept beside the new one.
  if (clash != indexes_.end())
    delete_index(clash->get_name_());
  indexes_.push_back(index);
}

// An unknown name removes nothing and raises no error, unlike delete_field.
void Relationship_class_definition::delete_index(const std::string& name)
{
  // The name is copied before anything is erased, as add_index passes the name of an element of
  // this very list, which remove_if may overwrite.
  const std::string unquoted = unquote_name(name);
  indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(),
                                [&](const Index_definition& index) {
                                  return names_equal(unquote_name(index.get_name_()), unquoted);
                                }),
                 indexes_.end());
}

// The given list decides which fields exist and in what order, but a field already known by name
// keeps its previous definition. With A and B known and A and C given, the result is the known A
// and the given C, and B is gone.
void Relationship_class_definition::set_fields_and_indexes_(std::vector<Field_definition>&& fields,
                                                            std::vector<Index_definition>&& indexes)
{
  // Tested before the fields are moved out, because the answer depends on them. A class without a
  // table of its own has no schema to take over.
  if (!requires_table_())
    return;
  std::vector<Field_definition> known = std::move(fields_);
  fields_ = std::move(fields);
  for (Field_definition& field : fields_) {
    const auto previous = find_by_name(known, field.get_name());
    if (previous != known.end())
      field = *previous;
  }
  // The id fields are looked up after the merge, since a restored definition may carry another
  // type than the given one.
  std::string oid;
  std::string global_id;
  for (const Field_definition& field : fields_) {
    if (field.get_type() == Value_type::OID)
      oid = field.get_name();
    else if (field.get_type() == Value_type::globalID)
      global_id = field.get_name();
  }
  indexes_ = std::move(indexes);
  indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(),
                                [&](const Index_definition& index) {
                                  const auto& names = index.get_fields_();
                                  // Indexes of one or two fields that start with the object id or
                                  // global id are dropped, so one on the global id alone goes,
                                  // while one of three fields stays. The test for an empty list
                                  // also guards names[0] below.
                                  if (names.empty() || names.size() > 2)
                                    return false;
                                  return (!oid.empty() && names_equal(names[0], oid)) ||
                                         (!global_id.empty() && names_equal(names[0], global_id));
                                }),
                 indexes_.end());
}

void Relationship_class_definition::item_renamed_(Item_type type, const std::string& old_name,
                                                  const std::string& new_name)
{
  // Only tables can be ends of the relationship, so renames of other items are ignored.
  if (type != Item_type::table_item_type)
    return;
  if (names_equal(origin_table_, old_name))
    origin_table_ = new_name;
  else if (names_equal(destination_table_, old_name))
    destination_table_ = new_name;
}

// Finds the member that holds the given field as a key of the table, or null when the field is no
// key there. The pointer refers into this object, which lets field_renamed_ replace the name in
// place.
const std::string* Relationship_class_definition::key_of_(const std::string& table,
                                                          const std::string& field) const
{
  if (names_equal(origin_table_, table))
    return names_equal(origin_primary_key_, field) ? &origin_primary_key_ : nullptr;
  if (names_equal(destination_table_, table)) {
    if (names_equal(destination_primary_key_, field))
      return &destination_primary_key_;
    // Without a relationship table the origin foreign key is a field of the destination table.
    // With one it is a column of that table, and a destination field of the same name is an
    // ordinary field.
    if (!requires_table_() && names_equal(origin_foreign_key_, field))
      return &origin_foreign_key_;
  }
  return nullptr;
}

// key_of_ is const and so returns a pointer to const, though it points at a member of this object,
// which may be changed here; hence the cast. The result tells the caller whether the definition
// changed.
bool Relationship_class_definition::field_renamed_(const std::string& table,
                                                   const std::string& old_name,
                                                   const std::string& new_name)
{
  const std::string* key = key_of_(table, old_name);
  if (!key)
    return false;
  *const_cast<std::string*>(key) = new_name;
  return true;
}

// Stops the removal of a field by throwing when the relationship uses it as a key, so it has to be
// called before the field is dropped. The definition itself is not changed.
void Relationship_class_definition::field_dropped_(const std::string& table,
                                                   const std::string& field) const
{
  if (key_of_(table, field))
    throw Relationship_class_key_exception(table + "." + field, Common::component_geodatabase);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
