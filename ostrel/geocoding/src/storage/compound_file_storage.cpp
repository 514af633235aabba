// Compound_file_storage: opening the file, its listing and item access.
#include "storage/compound_file_storage.h"

#include "geocoding/geocode_exceptions.h"
#include "storage/blocked_input_stream.h"
#include "storage/compound_file_input_stream.h"
#include "storage/compound_file_substorage.h"
#include "storage/little_endian.h"

#include <algorithm>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Opens a compound file, checks its tables and serves its items by name or by id. initialize()
// takes the header, item table and allocation table in one forward pass, then resolve_chains_()
// flattens the linked segments of each item into chain_, which read_segment() and read_span()
// index directly. Calls by name look up an id and continue with the calls by id. Readers share one
// plain file, and file_position_ records where it stands so that consecutive reads need no seek.
constexpr int directory_block_size = 4096;
// The smallest file table entry: size, first segment, reserved word, an
// empty name's terminator and the storage flag.
constexpr long long min_ftbl_item_bytes = 8 + 4 + 4 + 1 + 4;
// Link 4 bytes, offset 8, size 4, packed without gaps; sizeof(Segment) is no substitute, since the
// struct may be padded.
constexpr long long fat_entry_bytes = 16;

[[noreturn]] void refuse()
{
  throw Unsupported_file_format_exception("", Common::component_geocoding);
}

} // namespace

// The storage must be owned by a shared_ptr, because items opened from it take shared_from_this().
// A failed open leaves as an exception, not as a null result.
std::shared_ptr<Stream_factory> Stream_factory::open_stream_factory(const std::string& path)
{
  auto storage = std::make_shared<Compound_file_storage>();
  storage->initialize(path);
  return storage;
}

// Can be called again on an open storage, since close() drops the old tables first. If anything
// throws, the storage is left closed and the exception goes on to the caller.
void Compound_file_storage::initialize(const std::string& path)
{
  close();
  auto file = std::make_shared<Plain_file>();
  file->initialize(path);
  free_segments_list_ = -1;
  long long file_size = file->size();
  try {
    Blocked_input_stream directory(file, directory_block_size, file_size);
    // The directory stream cannot seek, so these four fields must be read in exactly this order.
    reserved_ = read_little_endian<std::int32_t>(directory);
    segment_size_ = read_little_endian<std::int32_t>(directory);
    num_files_ = read_little_endian<std::int32_t>(directory);
    num_segments_ = read_little_endian<std::int32_t>(directory);
    // Checked before the tables are allocated, so a false count cannot demand more memory than the
    // file size justifies. With 21 bytes per item at least, a 2100-byte file may claim 100 items
    // but not 101. The long long constants keep the products in 64 bits.
    if (segment_size_ <= 0 || num_files_ < 0 || num_segments_ < 0 ||
        num_files_ * min_ftbl_item_bytes > file_size || num_segments_ * fat_entry_bytes > file_size)
      refuse();
    read_ftbl_(directory, file_size);
    read_fat_(directory, file_size);
    directory.close();
    // resolve_chains_() takes the file size from file_, so this comes first. file_position_ is
    // still -1 from close(), which makes the first item read seek away from where the directory
    // left the file.
    file_ = file;
    resolve_chains_();
  } catch (...) {
    close();
    throw;
  }
}

// An item's id is its position in this table. Items with equal names therefore keep separate ids
// and can all still be opened by id.
void Compound_file_storage::read_ftbl_(Input_stream& directory, long long file_size)
{
  names_.clear();
  items_.clear();
  items_.resize(static_cast<std::size_t>(num_files_));
  for (int i = 0; i < num_files_; ++i) {
    File_item& item = items_[static_cast<std::size_t>(i)];
    item.size = read_little_endian<std::int64_t>(directory);
    item.first_segment = read_little_endian<std::int32_t>(directory);
    item.reserved = read_little_endian<std::int32_t>(directory);
    item.name = read_terminated_name(directory, file_size);
    item.is_storage = read_little_endian<std::int32_t>(directory) != 0;
    if (item.size < 0)
      refuse();
    // A later item of the same name hides the earlier one from lookups.
    names_[item.name] = i;
  }
}

void Compound_file_storage::read_fat_(Input_stream& directory, long long)
{
  fat_.assign(static_cast<std::size_t>(num_segments_), Segment{});
  // This value stands between the item table and the entries, so it has to be consumed here for
  // the entries to line up.
  free_segments_list_ = read_little_endian<std::int32_t>(directory);
  // The entries are read in pieces of many at once: large files have
  // hundreds of thousands of them.
  constexpr std::size_t entries_per_piece = 4096;
  std::vector<unsigned char> piece(entries_per_piece * fat_entry_bytes);
  // Assembles a little-endian number from its highest byte down: bytes 01 02 give 0x02, then
  // 0x0201. The casts below restore the sign, so four FF bytes in a link become -1.
  auto field = [](const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
      v = (v << 8) | p[k];
    return v;
  };
  for (std::size_t first = 0; first < fat_.size(); first += entries_per_piece) {
    // The last piece is cut to what remains: 10000 entries are read as 4096, 4096 and 1808.
    std::size_t n = std::min(entries_per_piece, fat_.size() - first);
    read_exactly(directory, piece.data(), static_cast<unsigned int>(n * fat_entry_bytes));
    for (std::size_t k = 0; k < n; ++k) {
      const unsigned char* p = piece.data() + k * fat_entry_bytes;
      Segment& segment = fat_[first + k];
      segment.next = static_cast<std::int32_t>(field(p, 4));
      segment.offset = static_cast<std::int64_t>(field(p + 4, 8));
      segment.size = static_cast<std::int32_t>(field(p + 12, 4));
    }
  }
}

// Walks each item's links once and appends the entries to chain_, refusing the file at the first
// broken rule. The readers index fat_ and chain_ without repeating these checks, so a rule dropped
// here must be enforced there.
void Compound_file_storage::resolve_chains_()
{
  long long file_size = file_->size();
  chain_.clear();
  largest_segment_ = 0;
  // One slot more than there are items, so the end of item fid is always chain_start_[fid + 1],
  // even for the last one.
  chain_start_.assign(items_.size() + 1, 0);
  // Segments are distinct regions of the file: no entry serves two chains
  // and all of them together fit in the file. Without this a small file
  // lists items that read the same bytes over and over.
  std::vector<bool> used(static_cast<std::size_t>(num_segments_), false);
  long long used_bytes = 0;
  for (std::size_t fid = 0; fid < items_.size(); ++fid) {
    chain_start_[fid] = chain_.size();
    const File_item& item = items_[fid];
    // Rounds up without adding to item.size, which could overflow. With 4096-byte segments, 10000
    // bytes need 3, and the last must hold at least 1808. An empty item needs none, and its
    // first_segment is not looked at.
    long long needed = item.size / segment_size_ + (item.size % segment_size_ != 0 ? 1 : 0);
    // Items own distinct segments, so all of them together need no more
    // than the table holds; this also bounds the work on a damaged file.
    if (needed > static_cast<long long>(num_segments_) - static_cast<long long>(chain_.size()))
      refuse();
    std::int32_t index = item.first_segment;
    for (long long k = 0; k < needed; ++k) {
      // Tested before the entry is used. The link of the last needed segment is not followed, so
      // its value does not matter.
      if (index < 0 || index >= num_segments_)
        refuse();
      const Segment& segment = fat_[static_cast<std::size_t>(index)];
      long long wanted = std::min<long long>(segment_size_, item.size - k * segment_size_);
      // The size is known to be positive by the time the offset is compared, and subtracting it
      // from file_size avoids the overflow that offset + size could cause.
      if (segment.size < wanted || segment.size > segment_size_ || segment.offset < 0 ||
          segment.offset > file_size - segment.size)
        refuse();
      // This also catches a chain that links back to one of its own segments.
      if (used[static_cast<std::size_t>(index)])
        refuse();
      used[static_cast<std::size_t>(index)] = true;
      used_bytes += segment.size;
      if (used_bytes > file_size)
        refuse();
      largest_segment_ = std::max<std::int32_t>(largest_segment_, segment.size);
      chain_.push_back(index);
      index = segment.next;
    }
  }
  chain_start_[items_.size()] = chain_.size();
}

std::shared_ptr<Input_stream> Compound_file_storage::open_file(const std::string& name)
{
  auto found = names_.find(name);
  if (found == names_.end())
    return nullptr;
  return open_file_by_id(found->second);
}

std::shared_ptr<Stream_factory> Compound_file_storage::open_storage(const std::string& name)
{
  auto found = names_.find(name);
  if (found == names_.end())
    return nullptr;
  return open_storage_by_id(found->second);
}

bool Compound_file_storage::get_first(bool* is_storage, long long* size, std::string* name)
{
  cursor_ = 0;
  return get_next(is_storage, size, name);
}

// Items whose name starts with a dot are left out of the listing but can still be opened by name
// or id. The cursor moves before the item is described, so the next call goes on behind it.
bool Compound_file_storage::get_next(bool* is_storage, long long* size, std::string* name)
{
  while (cursor_ < num_files_) {
    int fid = cursor_++;
    const std::string& item_name = items_[static_cast<std::size_t>(fid)].name;
    if (!item_name.empty() && item_name[0] == '.')
      continue;
    return describe_file_by_id(fid, is_storage, size, name);
  }
  return false;
}

// Setting num_files_ to 0 makes valid_fid_() reject every id. Streams still open keep this object
// alive, but their segment reads then return 0.
void Compound_file_storage::close()
{
  items_.clear();
  names_.clear();
  fat_.clear();
  chain_.clear();
  chain_start_.clear();
  num_files_ = 0;
  num_segments_ = 0;
  cursor_ = 0;
  file_position_ = -1;
  if (file_)
    file_->close();
  file_.reset();
}

bool Compound_file_storage::is_open()
{
  return file_ != nullptr;
}

// Reads the stored size of the segment, which may exceed the item's bytes in it, so the buffer
// must have room for largest_segment_ bytes.
int Compound_file_storage::read_segment(int fid, int segment, unsigned char* buffer)
{
  if (!file_ || !valid_fid_(fid) || segment < 0)
    return 0;
  std::size_t first = chain_start_[static_cast<std::size_t>(fid)];
  std::size_t end = chain_start_[static_cast<std::size_t>(fid) + 1];
  if (static_cast<std::size_t>(segment) >= end - first)
    return 0; // past the chain: no byte of the item lies there
  const Segment& entry =
      fat_[static_cast<std::size_t>(chain_[first + static_cast<std::size_t>(segment)])];
  // Segments of an item usually follow each other in the file: the plain
  // file is moved only when the next segment lies elsewhere.
  if (entry.offset != file_position_)
    file_->set_position(entry.offset);
  int got = file_->read(buffer, static_cast<unsigned int>(entry.size));
  // After a short read the position is unknown; -1 matches no checked offset and so forces a seek
  // next time.
  file_position_ = got == entry.size ? entry.offset + entry.size : -1;
  return got;
}

// Serves whole segments only and leaves the rest to the caller. From position 0 with 4096-byte
// segments lying back to back, a count of 10000 returns 8192, and the last 1808 bytes go through
// read_segment().
long long Compound_file_storage::read_span(int fid, long long position, long long count,
                                           unsigned char* out)
{
  if (!file_ || !valid_fid_(fid) || position < 0 || count <= 0 || position % segment_size_ != 0)
    return 0;
  std::size_t first = chain_start_[static_cast<std::size_t>(fid)];
  std::size_t end = chain_start_[static_cast<std::size_t>(fid) + 1];
  auto k = static_cast<std::size_t>(position / segment_size_);
  long long done = 0;
  while (count - done >= segment_size_ && first + k < end) {
    // A run of whole segments lying back to back in the file: one read.
    const Segment& start = fat_[static_cast<std::size_t>(chain_[first + k])];
    long long run = 0;
    while (count - done - run >= segment_size_ && first + k < end) {
      const Segment& entry = fat_[static_cast<std::size_t>(chain_[first + k])];
      // A gap ends this run and the outer loop starts another there. A segment stored shorter than
      // segment_size_ gives an empty run, which ends the call.
      if (entry.offset != start.offset + run || entry.size != segment_size_)
        break;
      run += segment_size_;
      ++k;
    }
    if (run == 0)
      break;
    if (start.offset != file_position_)
      file_->set_position(start.offset);
    long long got = 0;
    while (got < run) {
      // Capped at 1 GiB so that the request fits an unsigned int and the returned count an int.
      auto piece = static_cast<unsigned int>(std::min<long long>(run - got, 1LL << 30));
      int n = file_->read(out + done + got, piece);
      if (n <= 0)
        break;
      got += n;
    }
    file_position_ = got == run ? start.offset + run : -1;
    done += got;
    if (got != run)
      break;
  }
  return done;
}

// The listing of a storage item is that item's own content, so it is opened as a stream first.
// Null for an item not marked as storage or a listing that cannot be read.
std::shared_ptr<Stream_factory> Compound_file_storage::open_storage_by_id(int fid)
{
  if (!file_ || !valid_fid_(fid) || !items_[static_cast<std::size_t>(fid)].is_storage)
    return nullptr;
  auto stream = open_file_by_id(fid);
  if (!stream)
    return nullptr;
  auto storage = std::make_shared<Compound_file_substorage>();
  if (!storage->initialize(shared_from_this(), stream))
    return nullptr;
  return storage;
}

std::shared_ptr<Input_stream> Compound_file_storage::open_file_by_id(int fid)
{
  if (!file_ || !valid_fid_(fid))
    return nullptr;
  // The stream shares ownership of this storage. largest_segment_ sizes its buffer for whatever
  // read_segment() may write.
  return std::make_shared<Compound_file_input_stream>(fid, segment_size_, shared_from_this(),
                                                      std::max(largest_segment_, 1));
}

// Each output pointer may be null; on false none of them is written.
bool Compound_file_storage::describe_file_by_id(int fid, bool* is_storage, long long* size,
                                                std::string* name)
{
  if (!file_ || !valid_fid_(fid))
    return false;
  const File_item& item = items_[static_cast<std::size_t>(fid)];
  if (is_storage)
    *is_storage = item.is_storage;
  if (size)
    *size = item.size;
  if (name)
    *name = item.name;
  return true;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
