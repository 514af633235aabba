// The attachment calls of a cursor: the manager's operations for the row
// the cursor stands on. A cursor of a table without attachments has no
// manager; it lists none and changes nothing.
#include "geodatabase/attachment.h"
#include "geodatabase/attachment_manager.h"
#include "geodatabase/binding.h"

namespace Wexo_ostrel {
namespace Geodatabase {

std::vector<Attachment> Cursor::get_attachments() const
{
  if (!attachment_manager_)
    return {};
  return attachment_manager_->get_attachments(get_id());
}

void Cursor::add_attachment(Attachment& attachment)
{
  if (!attachment_manager_)
    return;
  if (command_->has_global_id())
    attachment_manager_->add_attachment(get_id(), get_global_id(), attachment);
  else
    attachment_manager_->add_attachment(get_id(), attachment);
}

void Cursor::update_attachment(Attachment& attachment)
{
  if (attachment_manager_)
    attachment_manager_->update_attachment(attachment);
}

void Cursor::delete_attachment(Attachment& attachment)
{
  if (attachment_manager_)
    attachment_manager_->delete_attachment(get_id(), attachment);
}

void Cursor::mark_no_attachments()
{
  if (attachment_manager_)
    attachment_manager_->mark_no_attachments(get_id());
}

bool Cursor::has_no_attachments() const
{
  return !attachment_manager_ || attachment_manager_->has_no_attachments(get_id());
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
