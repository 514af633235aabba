// The attachments of a source's rows as the service describes them: pages
// of attachment descriptions become placeholders without bytes, and the
// bytes of one attachment are stored when they arrive. Neither counts as a
// local edit.
#include "map_renderer/feature_cache.h"

#include "geodatabase/attachment.h"

#include "common/exception.h"

#include <cctype>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace gdb = Geodatabase;
using Common::component_map_renderer;
using Common::JSON_iterator;

namespace {

// Both imports follow the same path: take the connection lock, refuse a source without a table,
// make sure the attachment table is open, place a cursor on the row, then write through that
// cursor while change tracking is off. Descriptions have to come before bytes, because the byte
// import looks for the attachment id among those the row already has and throws when it is absent.
[[noreturn]] void invalid_json()
{
  throw Common::Invalid_argument_exception("Invalid JSON.", component_map_renderer);
}

// Only the incoming name is lowercased, so the key must stay in lower case: "attachmentInfos"
// matches, while a name of another length fails before any character is compared.
bool is_attachment_infos(const std::string& name)
{
  static const std::string key = "attachmentinfos";
  if (name.size() != key.size())
    return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != key[i])
      return false;
  return true;
}

} // namespace

// Opens the attachment table on first use and keeps it in attachment_table_, so later calls return
// at once. It must run before a Change_tracking_disabler is built on that member.
void Feature_cache::Data_source::check_attachment_table_()
{
  if (attachment_table_)
    return;
  if (!table_->describe().get_attachments_enabled())
    throw Common::Internal_error_exception("Attachments are not enabled for this data source.",
                                           component_map_renderer);
  const std::string name = table_->get_attachment_table_name();
  if (name.empty() || !db_->exists_(gdb::Database::table_item_type, name))
    throw Common::Not_found_exception("Table \"" + name + "\" does not exist.",
                                      component_map_renderer);
  attachment_table_ = db_->open<gdb::Table>(name);
}

// The returned cursor already stands on the row, because next() was called here to test for it;
// callers use it without advancing.
gdb::Cursor Feature_cache::Data_source::find_row_(long long object_id)
{
  gdb::Query_filter filter;
  filter.set_where_clause(quote_held_name(oid_field_) + " == " + std::to_string(object_id));
  gdb::Cursor cursor = query(filter);
  if (!cursor.next())
    throw Common::Not_found_exception("Row not found.", component_map_renderer);
  return cursor;
}

void Feature_cache::Data_source::import_attachment_infos(Common::JSON_parser& parser,
                                                         long long object_id)
{
  const auto connection = lock_connection();
  if (!table_)
    throw Common::Illegal_state_exception("Cannot add attachments to an uninitialized data source.",
                                          component_map_renderer);
  check_attachment_table_();
  gdb::Cursor row = find_row_(object_id);
  // The parser may stand on the opening brace already or just before it.
  if (parser.current_token() != JSON_iterator::start_object &&
      parser.next_token() != JSON_iterator::start_object)
    invalid_json();
  while (parser.next_token() == JSON_iterator::field_name) {
    if (!is_attachment_infos(parser.current_string())) {
      parser.next_token();
      parser.skip_children();
      continue;
    }
    if (parser.next_token() != JSON_iterator::start_array)
      invalid_json();
    Change_tracking_disabler disabler(attachment_table_);
    bool any = false;
    while (parser.next_token() == JSON_iterator::start_object) {
      const auto info = parser.current_JSON_object();
      gdb::Attachment attachment = gdb::Attachment::create_placeholder(
          info->get_int64("id"), info->get_string("name"), info->get_string("contentType"),
          info->get_int32("size"));
      row.add_attachment(attachment);
      any = true;
    }
    // An empty array marks the row as having no attachments; an object without the field leaves
    // the row unmarked.
    if (!any)
      row.mark_no_attachments();
    // The loop stops at the first token that opens no object, and only the closing bracket is a
    // valid end.
    if (parser.current_token() != JSON_iterator::end_array)
      invalid_json();
  }
}

void Feature_cache::Data_source::import_attachment_data(long long object_id,
                                                        long long attachment_id,
                                                        std::vector<unsigned char>&& data)
{
  const auto connection = lock_connection();
  if (!table_)
    throw Common::Illegal_state_exception(
        "Cannot add attachment data to an uninitialized data source.", component_map_renderer);
  check_attachment_table_();
  gdb::Cursor row = find_row_(object_id);
  std::vector<gdb::Attachment> attachments = row.get_attachments();
  // Points into the vector above, which must therefore stay alive and unresized until the update.
  gdb::Attachment* found = nullptr;
  for (gdb::Attachment& attachment : attachments)
    if (attachment.get_id() == attachment_id)
      found = &attachment;
  if (!found)
    throw Common::Not_found_exception("Attachment not found.", component_map_renderer);
  Change_tracking_disabler disabler(attachment_table_);
  // The bytes are moved only after every lookup has succeeded, so a missing row or attachment
  // leaves the caller's vector intact.
  found->set_data(std::move(data));
  row.update_attachment(*found);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
