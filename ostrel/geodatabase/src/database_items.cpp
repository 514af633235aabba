// What a database answers about the items of its catalog and about who
// edits them: listings, the editor tracking name made from the user and
// realm stored in the workspace item, the access-control flag of the
// service the database was made from, and its replica definition.
#include "geodatabase/database.h"

#include "geodatabase/catalog_dataset.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/item_cache.h"
#include "geodatabase/table.h"
#include "geodatabase/workspace_definition.h"

#include "common/json_parser.h"

namespace Wexo_ostrel {
namespace Geodatabase {

namespace {

const Catalog_item_reference workspace_item{Item_type::workspace_item_type, "Workspace"};

} // namespace

Workspace_definition read_workspace(Catalog_dataset_base& catalog)
{
  Item_record record = catalog.get_item_definition(workspace_item);
  Workspace_definition workspace;
  record.get_item_definition(workspace);
  return workspace;
}

void store_workspace(Catalog_dataset_base& catalog, const Workspace_definition& workspace)
{
  catalog.update_item(workspace_item, workspace, nullptr);
}

namespace {

bool is_container(Common::JSON_iterator::JSON_token token)
{
  return token == Common::JSON_iterator::start_object ||
         token == Common::JSON_iterator::start_array;
}

// Passes over the members left in the object being read, up to its end.
void skip_members(Common::JSON_parser& parser)
{
  while (parser.next_token() == Common::JSON_iterator::field_name)
    if (is_container(parser.next_token()))
      parser.skip_children();
}

// Within "editorTrackingInfo": tracking switched off before the control is
// named leaves the control off; otherwise the control's own value counts.
bool read_editor_tracking_info(Common::JSON_parser& parser)
{
  while (parser.next_token() == Common::JSON_iterator::field_name) {
    const std::string member = parser.current_string();
    const Common::JSON_iterator::JSON_token value = parser.next_token();
    if (is_container(value)) {
      parser.skip_children();
      continue;
    }
    // Any value but true reads as false.
    const bool flag = value == Common::JSON_iterator::value_true;
    if ((member == "enableEditorTracking" && !flag) || member == "enableOwnershipAccessControl") {
      skip_members(parser);
      return member == "enableOwnershipAccessControl" && flag;
    }
  }
  return false;
}

bool read_obac_flag(const std::string& item_info)
{
  bool flag = false;
  Common::JSON_parser parser(item_info);
  if (parser.next_token() != Common::JSON_iterator::start_object)
    return false;
  while (parser.next_token() == Common::JSON_iterator::field_name) {
    const std::string member = parser.current_string();
    const Common::JSON_iterator::JSON_token value = parser.next_token();
    if (member == "editorTrackingInfo" && value == Common::JSON_iterator::start_object)
      flag = read_editor_tracking_info(parser);
    else if (is_container(value))
      parser.skip_children();
  }
  return flag;
}

} // namespace

std::string make_editor_tracking_name(const Workspace_definition& workspace)
{
  if (workspace.get_user().empty())
    return Wexo_Anonymous;
  if (workspace.get_realm().empty())
    return workspace.get_user();
  return workspace.get_user() + "@" + workspace.get_realm();
}

std::vector<std::string> Database::list(Item_type type) const
{
  if (!catalog_)
    return {};
  return catalog_->list(type);
}

std::vector<std::string> Database::list_(Item_type type)
{
  if (type == Item_type::table_item_type)
    return list_(table_item_type);
  return list(type);
}

std::vector<Catalog_item_reference> Database::list_all()
{
  std::vector<Catalog_item_reference> items;
  if (!catalog_)
    return items;
  for (Catalog_item_reference& item : catalog_->list())
    if (item.type != Item_type::workspace_item_type && item.type != Item_type::folder_item_type)
      items.push_back(std::move(item));
  return items;
}

std::string Database::get_editor_tracking_name_() const
{
  if (!editor_tracking_name_.empty())
    return editor_tracking_name_;
  // A GeoPackage has no workspace item to store a user in.
  if (!catalog_ || !catalog_->is_geodatabase())
    return Wexo_Anonymous;
  return make_editor_tracking_name(read_workspace(*catalog_));
}

void Database::store_workspace_(const std::string* user, const std::string* realm)
{
  Catalog_dataset_base& catalog = get_catalog_dataset_();
  Workspace_definition workspace = read_workspace(catalog);
  if (user != nullptr)
    workspace.set_user(*user);
  if (realm != nullptr)
    workspace.set_realm(*realm);
  store_workspace(catalog, workspace);
  editor_tracking_name_ = make_editor_tracking_name(workspace);
  // Open tables keep the name they stamp and check ownership with; the
  // next edit of any of them must already be the new editor's.
  if (Item_cache* tables = get_item_cache_(Item_type::table_item_type))
    static_cast<Cache<Table>&>(*tables).for_each(
        [](const std::shared_ptr<Table>& table) { table->editor_tracking_name_changed_(); });
}

void Database::set_user(std::string user)
{
  store_workspace_(&user, nullptr);
}

void Database::set_realm(std::string realm)
{
  store_workspace_(nullptr, &realm);
}

bool Database::is_obac_enabled_()
{
  if (obac_enabled_)
    return *obac_enabled_;
  // Set before reading, so that a malformed service item leaves it false.
  obac_enabled_ = false;
  if (!exists_(table_item_type, "GDB_ServiceItems"))
    return false;
  Cursor cursor = query("SELECT ItemInfo FROM GDB_ServiceItems WHERE ItemType = 0");
  if (!cursor.next())
    return false;
  const std::string item_info = cursor["ItemInfo"];
  obac_enabled_ = read_obac_flag(item_info);
  return *obac_enabled_;
}

void Database::get_sync_replica_definition_(Sync_replica_definition& definition)
{
  if (!catalog_ || !catalog_->get_replica_definition(definition))
    throw Replica_does_not_exist_exception("", Common::component_geodatabase);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
