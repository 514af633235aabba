// Vfile_reader and Vfile_index: positions are worked out in 64 bits, each
// count read from a file is checked against the bytes the file still holds,
// and the presence set's own bit count is recounted rather than believed, so
// that a damaged or crafted bundle yields no tile instead of another tile,
// a read past a buffer or a huge allocation.
#include "map_renderer/tiles/vfile.h"

#include <climits>

#include "common/file_stream.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::int64_t index_header_size = 16;
// Record numbers start at 1, so block 0 holds records 1 to 1024.
constexpr std::int64_t entries_per_block = 1024;

// Builds the value from its lowest byte up, whatever the byte order of the host: bytes 34 12 give
// 0x1234. A short read leaves the value untouched.
template <typename T>
bool read_le(Common::Stream& stream, T& value)
{
  std::uint8_t b[sizeof(T)];
  if (stream.read_data(b, static_cast<int>(sizeof(T))) != static_cast<int>(sizeof(T)))
    return false;
  std::uint64_t v = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    v = (v << 8) | b[i];
  value = static_cast<T>(v);
  return true;
}

// Reads a file's header from its start.
template <typename Header>
bool read_from_start(Common::Stream* stream, Header& header)
{
  return stream != nullptr && stream->seek(0, Common::Stream::seek_begin) == 0 &&
         header.read(*stream);
}

} // namespace

// A provider, when given, decides alone: if it has no such file, the disk is not tried.
std::unique_ptr<Common::Stream> open_cache_file(const std::shared_ptr<Stream_provider>& provider,
                                                const std::string& path)
{
  if (provider)
    return provider->open_file(path);
  auto stream = std::make_unique<Common::File_stream>(path, Common::File_stream::mode_read);
  if (!stream->is_open())
    return nullptr;
  return stream;
}

// The order of the calls is the layout of the file. A failure part way leaves the header half
// filled, which is why callers read into a local one first.
bool File_header::read(Common::Stream& stream)
{
  return read_le(stream, format) && read_le(stream, record_count) &&
         read_le(stream, max_record_length) && read_le(stream, extra_header_length) &&
         read_le(stream, unused_b) && read_le(stream, unused_a) && read_le(stream, user_header_pos);
}

bool Index_header::read(Common::Stream& stream)
{
  return read_le(stream, format) && read_le(stream, block_count) &&
         read_le(stream, max_record_number) && read_le(stream, entry_size);
}

// ---------------------------------------------------------------------------

Vfile_index::Vfile_index(std::string path, std::shared_ptr<Stream_provider> provider)
    : path_(std::move(path)), provider_(std::move(provider))
{
}

// A failed header read drops the stream again, so an index that did not open answers no lookups.
bool Vfile_index::open()
{
  close();
  stream_ = open_cache_file(provider_, path_);
  if (!stream_)
    return false;
  if (!read_header()) {
    close();
    return false;
  }
  return true;
}

void Vfile_index::close()
{
  stream_.reset();
  last_block_ = -1;
  last_ordinal_ = -1;
  last_record_ = 0;
}

// Reads the fixed header, skips the entry blocks and loads the presence set behind them. Members
// change only after every read has succeeded, so a failed refresh keeps the previous header and
// set.
bool Vfile_index::read_header()
{
  Index_header header;
  if (!read_from_start(stream_.get(), header))
    return false;
  // Entries are widened into 8 bytes: a wider entry cannot be held.
  if (header.entry_size < 1 || header.entry_size > 8 || header.block_count < 0)
    return false;
  const std::int64_t length = stream_->length();
  // With 3 blocks of 5-byte entries the set starts at 16 + 3 * 1024 * 5 = 15376.
  const std::int64_t set_pos =
      index_header_size + std::int64_t{header.block_count} * entries_per_block * header.entry_size;
  // The 16 bytes are the four 32-bit counts read next.
  if (set_pos > length - 16 || stream_->seek(set_pos, Common::Stream::seek_begin) != set_pos)
    return false;
  std::int32_t word_count = 0, size = 0, set_count = 0, in_use = 0;
  if (!read_le(*stream_, word_count) || !read_le(*stream_, size) || !read_le(*stream_, set_count) ||
      !read_le(*stream_, in_use))
    return false;
  // Rounds bits up to whole words: 33 bits need 2. In 32 bits, adding 31 could overflow for a
  // large size.
  const std::int64_t needed = (std::int64_t{size} + 31) / 32;
  if (word_count < 0 || size < 0 || std::int64_t{word_count} * 4 > length - (set_pos + 16) ||
      (word_count > 0 && word_count < needed))
    return false;
  if (word_count > 0) {
    std::vector<std::uint32_t> words(static_cast<std::size_t>(word_count));
    for (std::uint32_t& w : words)
      if (!read_le(*stream_, w))
        return false;
    presence_ = Bit_set(words.data(), word_count, size, set_count, in_use);
  } else {
    presence_ = Bit_set(nullptr, 0, size, set_count, in_use);
  }
  header_ = header;
  entry_size_ = header.entry_size;
  // The file may have changed since the last read, so the remembered block and entry no longer
  // count.
  last_block_ = -1;
  last_ordinal_ = -1;
  last_record_ = 0;
  return true;
}

// Maps a record number, which must be at least 1, to its entry's position. Only present blocks are
// stored, so a block's place is its rank among them. With blocks 0 and 2 present and 5-byte
// entries, record 2050 is slot 1 of block 2, stored second: 16 + (1 * 1024 + 1) * 5 = 5141.
std::int64_t Vfile_index::get_index_position_(std::int64_t n)
{
  const std::int64_t block = (n - 1) / entries_per_block;
  const std::int64_t slot = (n - 1) % entries_per_block;
  if (block != last_block_) {
    if (block >= presence_.get_size() || !presence_.is_set(static_cast<int>(block)))
      return -1;
    std::int64_t ordinal;
    // With no block absent, rank and block number agree. Otherwise a step to the next present
    // block adds one to the last rank, which spares a sequential walk the recount that any other
    // jump needs.
    if (presence_.count() == presence_.get_size())
      ordinal = block;
    else if (last_block_ >= 0 && presence_.get_next_set(static_cast<int>(last_block_)) == block)
      ordinal = last_ordinal_ + 1;
    else
      ordinal = presence_.count(static_cast<int>(block)) - 1;
    last_block_ = block;
    last_ordinal_ = ordinal;
  }
  // The presence set may name more blocks than the file stores.
  if (last_ordinal_ < 0 || last_ordinal_ >= header_.block_count)
    return -1;
  return index_header_size + (last_ordinal_ * entries_per_block + slot) * entry_size_;
}

bool Vfile_index::read_index_(std::int64_t n)
{
  // Zero marks an empty cache, so it never counts as a hit.
  if (n == last_record_ && last_record_ != 0)
    return true;
  if (!stream_)
    return false;
  const std::int64_t pos = get_index_position_(n);
  // The zeros fill the high bytes of entries narrower than 8 bytes.
  std::uint8_t b[8] = {};
  if (pos < 0 || stream_->seek(pos, Common::Stream::seek_begin) != pos ||
      stream_->read_data(b, entry_size_) != entry_size_) {
    last_record_ = 0;
    return false;
  }
  std::uint64_t v = 0;
  for (int i = 8; i-- > 0;)
    v = (v << 8) | b[i];
  entry_ = v;
  last_record_ = n;
  return true;
}

// Gives -1 past the highest record number, and 0 for an invalid, unreadable or empty entry.
// Callers must treat both as no record.
std::int64_t Vfile_index::get_file_position(std::int64_t n)
{
  if (n > header_.max_record_number)
    return -1;
  if (!is_valid_record_number(n) || !read_index_(n))
    return 0;
  return static_cast<std::int64_t>(entry_);
}

// An entry that cannot be read counts as deleted.
bool Vfile_index::is_record_deleted(std::int64_t n)
{
  if (!is_valid_record_number(n) || !read_index_(n))
    return true;
  return entry_ == 0;
}

bool Vfile_index::is_live_record(std::int64_t n)
{
  if (!stream_ || !is_valid_record_number(n) || !read_index_(n))
    return false;
  // The sign test refuses entries whose top bit is set, which only 8-byte entries can have.
  return entry_ != 0 && static_cast<std::int32_t>(entry_ >> 32) >= 0;
}

std::int64_t Vfile_index::get_min_record_number()
{
  const int first = presence_.get_next_set(-1);
  if (first < 0)
    return -1;
  for (std::int64_t n = std::int64_t{first} * entries_per_block + 1; n <= header_.max_record_number;
       ++n) {
    const std::int64_t block = (n - 1) / entries_per_block;
    if (!presence_.is_set(static_cast<int>(block))) {
      const int next = presence_.get_next_set(static_cast<int>(block));
      if (next < 0)
        return -1;
      // Set to the last record before the next present block, because the loop's increment then
      // lands on its first: block 5 gives 5120, then 5121.
      n = std::int64_t{next} * entries_per_block;
      continue;
    }
    // Present blocks beyond those the file stores hold no record, and
    // neither does any later block: the walk ends with the stored blocks,
    // not at the record count the header claims.
    if (get_index_position_(n) < 0)
      return -1;
    if (read_index_(n) && entry_ != 0)
      return n;
  }
  return -1;
}

// ---------------------------------------------------------------------------

Vfile_reader::Vfile_reader(std::string path, std::shared_ptr<Stream_provider> provider)
    : path_(std::move(path)), provider_(std::move(provider))
{
}

Vfile_reader::~Vfile_reader()
{
  close();
}

// On a reader already open this rereads both headers through the existing streams. Otherwise both
// files must open, or neither stays open.
bool Vfile_reader::open()
{
  if (stream_)
    return refresh_header();
  if (path_.empty())
    return false;
  stream_ = open_cache_file(provider_, path_);
  if (!stream_)
    return false;
  if (!read_header()) {
    close();
    return false;
  }
  // The index path is the data path with its last character replaced by x, as "tiles.abc" becomes
  // "tiles.abx". The empty path was refused above, so there is a character to replace.
  index_ = std::make_unique<Vfile_index>(path_.substr(0, path_.size() - 1) + "x", provider_);
  if (!index_->open()) {
    close();
    return false;
  }
  return true;
}

bool Vfile_reader::close()
{
  record_header_pos_ = 0;
  stream_.reset();
  index_.reset();
  return true;
}

bool Vfile_reader::read_header()
{
  File_header header;
  if (!read_from_start(stream_.get(), header))
    return false;
  header_ = header;
  // The remembered length belongs to the earlier state of the file and must be read again.
  record_header_pos_ = 0;
  return true;
}

bool Vfile_reader::refresh_header()
{
  return read_header() && index_ && index_->read_header();
}

// The length field takes 4 bytes; what follows it is the most a record can hold. Needs an open
// stream.
std::int64_t Vfile_reader::bytes_after_length_(std::int64_t pos) const
{
  return stream_->length() - (pos + 4);
}

// Reads the length at pos and leaves the stream at the first data byte, where read_record and
// read_user_header go on reading. Position 0 means no length is remembered, so it is refused as
// input.
bool Vfile_reader::read_record_header(std::int64_t pos)
{
  if (!stream_ || pos <= 0)
    return false;
  // One rule for every format: a repeated read leaves the stream just
  // after the length, where the first read left it.
  if (pos == record_header_pos_)
    return stream_->seek(pos + 4, Common::Stream::seek_begin) == pos + 4;
  if (stream_->seek(pos, Common::Stream::seek_begin) != pos || !read_le(*stream_, record_length_)) {
    record_header_pos_ = 0;
    return false;
  }
  record_header_pos_ = pos;
  return true;
}

bool Vfile_reader::read_record(std::vector<std::uint8_t>& out, std::int64_t n)
{
  if (!stream_ || !index_ || !index_->is_valid_record_number(n))
    return false;
  const std::int64_t pos = index_->get_file_position(n);
  if (pos <= 0 || !read_record_header(pos))
    return false;
  const std::int32_t length = record_length_;
  // Checked before the resize, so a false length neither allocates nor changes out.
  if (length <= 0 || length > header_.max_record_length || length > bytes_after_length_(pos))
    return false;
  out.resize(static_cast<std::size_t>(length));
  return stream_->read_data(out.data(), length) == length;
}

// A negative length counts by its magnitude: -300 means 300 bytes. Zero stands for both an absent
// and an unusable header.
int Vfile_reader::get_user_header_length()
{
  if (!stream_ || header_.user_header_pos <= 0 || !read_record_header(header_.user_header_pos))
    return 0;
  // |L| in 64 bits: the smallest int has no 32-bit magnitude.
  const std::int64_t length = record_length_ < 0 ? -std::int64_t{record_length_} : record_length_;
  if (length > bytes_after_length_(header_.user_header_pos))
    return 0;
  return static_cast<int>(length);
}

bool Vfile_reader::read_user_header(std::vector<std::uint8_t>& out)
{
  const int length = get_user_header_length();
  // The repeated call costs only a seek, since the length is remembered, and places the stream at
  // the data.
  if (length < 1 || !read_record_header(header_.user_header_pos))
    return false;
  out.resize(static_cast<std::size_t>(length));
  return stream_->read_data(out.data(), length) == length;
}

// Returns the stored length as it is, without the limits read_record applies, so it may be zero or
// negative.
int Vfile_reader::get_record_length(std::int64_t n)
{
  if (!stream_ || !index_)
    return 0;
  const std::int64_t pos = index_->get_file_position(n);
  if (pos <= 0 || !read_record_header(pos))
    return 0;
  return record_length_;
}

std::int64_t Vfile_reader::get_min_record_number()
{
  return index_ ? index_->get_min_record_number() : -1;
}

std::int64_t Vfile_reader::get_max_record_number() const
{
  return index_ ? index_->get_max_record_number() : -1;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
