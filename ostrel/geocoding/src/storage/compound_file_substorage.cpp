// Compound_file_substorage: the listing of a storage item and the mapping
// of its entry positions to root ids.
#include "storage/compound_file_substorage.h"

#include "geocoding/geocode_exceptions.h"
#include "storage/little_endian.h"

namespace Wexo_ostrel {
namespace Geocoding {

// Presents one storage item as a small directory over the root storage. initialize() loads the
// list of names and root ids; names_ then maps a name to a position in entries_, and
// get_parent_fid_() maps that position to the root id with which the root does the work. An
// unreadable listing gives false with both references released, while other exceptions pass
// through.
bool Compound_file_substorage::initialize(std::shared_ptr<Storage_ex> root,
                                          std::shared_ptr<Input_stream> stream)
{
  root_ = std::move(root);
  stream_ = std::move(stream);
  try {
    if (load_file_list_())
      return true;
  } catch (const Unsupported_file_format_exception&) {
    // Not a compound file: false tells the caller, who tries its other readers.
  }
  close();
  return false;
}

bool Compound_file_substorage::load_file_list_()
{
  names_.clear();
  entries_.clear();
  // The stream may have been read before; the count stands at its very start.
  stream_->set_position(0);
  std::int32_t count = read_little_endian<std::int32_t>(*stream_);
  // The entries are the item's bytes: a count they cannot hold ends in a
  // short read (refused) long before the list grows past the item.
  for (std::int32_t i = 0; i < count; ++i) {
    File_item entry;
    entry.name = read_terminated_name(*stream_, 1LL << 62);
    entry.fid = read_little_endian<std::int32_t>(*stream_);
    // Must run before push_back, while entries_.size() is still the new entry's position. A
    // repeated name leads to its last entry, though the listing shows them all.
    names_[entry.name] = static_cast<int>(entries_.size());
    entries_.push_back(std::move(entry));
  }
  return true;
}

// With entries for root ids 7 and 3, position 1 gives 3 and position 2 gives -1, an id the root
// table never holds.
int Compound_file_substorage::get_parent_fid_(int index) const
{
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
    return -1;
  return entries_[static_cast<std::size_t>(index)].fid;
}

std::shared_ptr<Input_stream> Compound_file_substorage::open_file(const std::string& name)
{
  auto found = names_.find(name);
  if (!root_ || found == names_.end())
    return nullptr;
  return root_->open_file_by_id(get_parent_fid_(found->second));
}

std::shared_ptr<Stream_factory> Compound_file_substorage::open_storage(const std::string& name)
{
  auto found = names_.find(name);
  if (!root_ || found == names_.end())
    return nullptr;
  return root_->open_storage_by_id(get_parent_fid_(found->second));
}

bool Compound_file_substorage::get_first(bool* is_storage, long long* size, std::string* name)
{
  cursor_ = 0;
  return describe_next_(is_storage, size, name);
}

bool Compound_file_substorage::get_next(bool* is_storage, long long* size, std::string* name)
{
  return describe_next_(is_storage, size, name);
}

// The name comes from this listing, not from the root table, where the item may be named
// differently. Unlike the root's listing, names starting with a dot are shown too.
bool Compound_file_substorage::describe_next_(bool* is_storage, long long* size, std::string* name)
{
  if (!root_ || cursor_ >= entries_.size())
    return false;
  const File_item& entry = entries_[cursor_];
  if (name)
    *name = entry.name;
  root_->describe_file_by_id(entry.fid, is_storage, size, nullptr);
  ++cursor_;
  return true;
}

// Drops the reference to the root without closing it, since other storages and streams may share
// it.
void Compound_file_substorage::close()
{
  entries_.clear();
  names_.clear();
  cursor_ = 0;
  root_.reset();
  stream_.reset();
}

// Closing the root therefore closes this storage as well, even though its list stays loaded.
bool Compound_file_substorage::is_open()
{
  return root_ && root_->is_open();
}

// Here and in the other calls by id, fid is a position in this listing. Passing a root id would
// reach a different item or none.
int Compound_file_substorage::read_segment(int fid, int segment, unsigned char* buffer)
{
  return root_ ? root_->read_segment(get_parent_fid_(fid), segment, buffer) : 0;
}

std::shared_ptr<Stream_factory> Compound_file_substorage::open_storage_by_id(int fid)
{
  return root_ ? root_->open_storage_by_id(get_parent_fid_(fid)) : nullptr;
}

// The stream comes from the root and carries the root id, so it keeps working after this
// substorage is closed.
std::shared_ptr<Input_stream> Compound_file_substorage::open_file_by_id(int fid)
{
  return root_ ? root_->open_file_by_id(get_parent_fid_(fid)) : nullptr;
}

bool Compound_file_substorage::describe_file_by_id(int fid, bool* is_storage, long long* size,
                                                   std::string* name)
{
  return root_ ? root_->describe_file_by_id(get_parent_fid_(fid), is_storage, size, name) : false;
}

// Only the id is translated; position and count refer to the item itself and pass unchanged.
long long Compound_file_substorage::read_span(int fid, long long position, long long count,
                                              unsigned char* out)
{
  return root_ ? root_->read_span(get_parent_fid_(fid), position, count, out) : 0;
}

void Compound_file_substorage::close_by_id(int fid)
{
  if (root_)
    root_->close_by_id(get_parent_fid_(fid));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
