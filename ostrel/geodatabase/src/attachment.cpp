// Attachments as the application handles them: the bytes are fetched
// through the manager on demand and never kept in the attachment.
#include "geodatabase/attachment.h"

#include "geodatabase/attachment_manager.h"
#include "geodatabase/geodatabase_exception.h"

#include <limits>

namespace Wexo_ostrel {
namespace Geodatabase {

// Sizes are kept as a signed 32-bit count: 2147483647 bytes pass, while 2147483648 throws here
// before the cast could change the value.
std::int32_t attachment_size_(std::size_t byte_count)
{
  if (byte_count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw Invalid_argument_exception("an attachment holds at most 2147483647 bytes",
                                     Common::component_geodatabase);
  return static_cast<std::int32_t>(byte_count);
}

// The size is taken as given because no bytes are loaded: get_attachments passes the row's
// DATA_SIZE, and nil global ids when the attachment table has no globalID field.
Attachment::Attachment(std::shared_ptr<Attachment_manager> manager, std::string name,
                       std::string type, std::int32_t size, long long id, long long parent_id,
                       const boost::uuids::uuid& global_id,
                       const boost::uuids::uuid& parent_global_id)
    : id_(id), parent_id_(parent_id), global_id_(global_id), parent_global_id_(parent_global_id),
      name_(std::move(name)), type_(std::move(type)), size_(size), manager_(std::move(manager))
{
}

// No manager is set, so get_data has only the bytes given through set_data to return.
Attachment Attachment::create_placeholder(long long id, std::string name, std::string type,
                                          std::int32_t size)
{
  Attachment attachment;
  attachment.id_ = id;
  attachment.name_ = std::move(name);
  attachment.type_ = std::move(type);
  attachment.size_ = size;
  return attachment;
}

Attachment Attachment::create_placeholder(const boost::uuids::uuid& global_id, std::string name,
                                          std::string type, std::int32_t size)
{
  // Id 0 leaves the numbering to the table: add_ passes on only ids above zero.
  Attachment attachment = create_placeholder(0, std::move(name), std::move(type), size);
  attachment.global_id_ = global_id;
  return attachment;
}

void Attachment::set_data(std::vector<unsigned char>&& data)
{
  // Measured before the move empties the source; a throw here leaves the old size and bytes in
  // place.
  size_ = attachment_size_(data.size());
  data_ = std::move(data);
}

void Attachment::set_data(const std::vector<unsigned char>& data)
{
  size_ = attachment_size_(data.size());
  data_ = data;
}

std::vector<unsigned char> Attachment::get_data() const
{
  // Held bytes win over stored ones. The manager returns an empty vector when the row is missing
  // or its DATA is null.
  if (data_.empty() && manager_)
    return manager_->get_data(id_);
  return data_;
}

bool Attachment::has_data() const
{
  if (!data_.empty())
    return true;
  // Answered by a null test on DATA, without reading the blob.
  return manager_ && manager_->has_data(id_);
}

} // namespace Geodatabase
} // namespace Wexo_ostrel
