// The open table itself: what it holds from its construction to its
// closing, the fields the system fills, and taking over a changed
// definition.
#include "geodatabase/table.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/database.h"
#include "geodatabase/geometry_convert.h"

namespace Wexo_ostrel {
namespace Geodatabase {

// Keeps an open table's definition in step with what is derived from it: the system field map, the
// attachment manager and the prepared statements. The constructor builds the first two from the
// definition, and update_definition_ discards or rebuilds whatever depended on the old one. Names
// are compared with quotes taken off both sides, so a quoted and a plain spelling of one field
// match.
bool item_names_equal(const std::string& first, const std::string& second)
{
  return names_equal(unquote_name(first), unquote_name(second));
}

Table::Table(std::shared_ptr<Database>& db, Table_definition definition)
    : definition_(std::move(definition)), db_(db)
{
  editor_name_ = db_->get_editor_tracking_name_();
  // Reads definition_, as the rest of this body must: the parameter has already been moved from.
  setup_system_fields_();
  if (definition_.get_attachments_enabled())
    attachment_manager_ = std::make_shared<Attachment_manager>(db_, definition_.get_name());
  const std::string geometry = definition_.get_field_name(Value_type::geometry);
  if (!geometry.empty()) {
    // The name was just taken from this same definition, so the result is used without a test for
    // a missing field.
    const auto field = find_by_name(definition_.get_fields_(), geometry);
    if (std::shared_ptr<Spatial_ref> reference = field->get_spatial_ref())
      reference->check_srid(db_, definition_.get_name());
  }
  if (db_->get_database_type() == 2) {
    gpkg_touch_command_ = db_->create_database_command_();
    gpkg_touch_command_->set_sql("update gpkg_contents set last_change = "
                                 "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') where table_name = ? "
                                 "collate nocase");
    gpkg_touch_command_->prepare(Database_command::Type::update, nullptr);
    // Bound without quotes because the name is compared here as a text value, not parsed as an
    // identifier.
    gpkg_touch_command_->bind(1, unquote_name(definition_.get_name()));
  }
}

// Out of line: the attachment manager is complete only here.
Table::~Table() = default;

// Leaves db_ null, the state editor_tracking_name_changed_ tests for.
void Table::close_()
{
  insert_command_.reset();
  direct_insert_command_.reset();
  many_insert_command_.reset();
  held_rows_.clear();
  direct_versions_ = false;
  many_insert_rows_ = 0;
  update_command_.reset();
  generator_command_.reset();
  base_id_command_.reset();
  change_queries_ = {};
  db_.reset();
}

void Table::setup_system_fields_()
{
  // The remembered names of inserts and updates skip fields by this list.
  insert_positions_.last_names.clear();
  insert_positions_.stamps.clear();
  insert_positions_.stamps_found = false;
  update_plan_ = Update_plan_();
  // Emptied first, so a field that the new definition no longer names as a system field does not
  // linger.
  system_fields_.clear();
  const auto enter = [this](const std::string& name, System_field kind) {
    // A role without a field has an empty name and gets no entry. If two roles name the same
    // field, they share one entry and the later call sets its kind.
    if (!name.empty())
      system_fields_[name] = kind;
  };
  enter(definition_.get_creator_field(), System_field::user_field);
  enter(definition_.get_creation_time_field(), System_field::time_field);
  enter(definition_.get_editor_field(), System_field::user_field);
  enter(definition_.get_edit_time_field(), System_field::time_field);
  if (definition_.get_change_tracked()) {
    enter(Change_tracking::GDB_FROM_DATE, System_field::from_date_field);
    enter(Change_tracking::GDB_TO_DATE, System_field::to_date_field);
  }
}

void Table::update_definition_(const Table_definition& definition, bool name_changed)
{
  // Rows held for one statement were made for the definition they came to.
  end_direct_versions();
  insert_command_.reset();
  direct_insert_command_.reset();
  many_insert_command_.reset();
  update_command_.reset();
  update_plan_ = Update_plan_();
  generator_command_.reset();
  base_id_command_.reset();
  edited_row_command_.reset();
  // has_changes builds its three queries again when the first text is empty; kept ones would still
  // use the old names.
  change_queries_ = {};
  // Must run while definition_ is still the old one: after the assignment below, both sides would
  // always agree and the manager would never be made or dropped.
  if (definition.get_attachments_enabled() != definition_.get_attachments_enabled()) {
    attachment_manager_.reset();
    if (definition.get_attachments_enabled())
      attachment_manager_ = std::make_shared<Attachment_manager>(db_, definition.get_name());
  }
  if (name_changed && attachment_manager_)
    attachment_manager_->table_renamed(definition.get_name());
  definition_ = definition;
  // Comes after the assignment because it reads the tracking fields from definition_.
  setup_system_fields_();
}

void Table::editor_tracking_name_changed_()
{
  if (db_)
    editor_name_ = db_->get_editor_tracking_name_();
}

void Table::row_ids_changed_(const std::vector<std::pair<long long, long long>>& ids)
{
  // Adds to the ids already noted; a repeated first id takes the latest second one.
  for (const auto& pair : ids)
    assigned_ids_[pair.first] = pair.second;
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
