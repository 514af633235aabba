// Uncompressed_zip_reader: the central directory is read once in small fixed
// reads; every range it names is checked to lie in the archive before the end
// record, and every entry's data to lie inside the archive, so that a crafted
// package can make an entry unreadable but never make the reader wander.
#include "map_renderer/tiles/uncompressed_zip_reader.h"

#include <algorithm>

#include "common/sub_stream.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

constexpr std::uint32_t end_record_signature = 0x06054b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint32_t zip64_end_record_signature = 0x06064b50;
constexpr std::uint32_t central_header_signature = 0x02014b50;
constexpr std::uint32_t local_header_signature = 0x04034b50;
constexpr std::int64_t end_record_size = 22;
constexpr std::int64_t zip64_locator_size = 20;
constexpr std::int64_t zip64_end_record_size = 56;
constexpr std::int64_t central_header_size = 46;
constexpr std::int64_t local_header_size = 30;
constexpr std::uint32_t no_32bit_value = 0xFFFFFFFFu;
constexpr std::uint16_t no_16bit_value = 0xFFFFu;
constexpr std::uint16_t data_descriptor_flag = 1u << 3;

bool signature_valid(const std::vector<std::uint8_t>& bytes, std::uint32_t signature)
{
  return bytes.size() >= 4 && to_uint32(bytes, 0) == signature;
}

// Reads the central directory in large windows rather than one small read
// per field: a package of many entries opens with few system calls. Ranges
// never pass the limit given (the record that ends the directory).
class Directory_window {
public:
  Directory_window(Common::Stream& stream, std::uint64_t limit) : stream_(stream), limit_(limit) {}

  // n bytes at p, or null when they pass the limit or cannot be read.
  const std::uint8_t* at(std::uint64_t p, std::size_t n)
  {
    if (p > limit_ || limit_ - p < n)
      return nullptr;
    if (p < start_ || p - start_ + n > buffer_.size()) {
      const std::uint64_t want =
          std::min<std::uint64_t>(std::max<std::size_t>(n, window_size), limit_ - p);
      buffer_.resize(static_cast<std::size_t>(want));
      if (stream_.seek(static_cast<std::int64_t>(p), Common::Stream::seek_begin) !=
              static_cast<std::int64_t>(p) ||
          stream_.read_data(buffer_.data(), static_cast<int>(want)) != static_cast<int>(want)) {
        buffer_.clear();
        return nullptr;
      }
      start_ = p;
    }
    return buffer_.data() + (p - start_);
  }

private:
  static constexpr std::size_t window_size = 1 << 20;
  Common::Stream& stream_;
  std::uint64_t limit_;
  std::uint64_t start_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// The values a central header marks as kept in its ZIP64 field, from that
// field: it may follow other extra fields, and holds only the marked values,
// in the order uncompressed size, compressed size, local header position.
// False when a marked value is missing.
bool read_zip64_values(const std::uint8_t* extra, std::size_t extra_length,
                       std::uint64_t* const (&values)[3])
{
  std::size_t at = 0;
  while (extra_length - at >= 4) {
    const std::uint16_t tag = to_uint16(extra, at);
    const std::size_t size = to_uint16(extra, at + 2);
    at += 4;
    if (size > extra_length - at)
      return false;
    if (tag == 1) {
      std::size_t field = at;
      for (std::uint64_t* v : values) {
        if (*v != no_32bit_value)
          continue;
        if (field + 8 > at + size)
          return false;
        *v = to_uint64(extra, field);
        field += 8;
      }
      return true;
    }
    at += size;
  }
  return false;
}

} // namespace

std::uint16_t to_uint16(const std::uint8_t* b, std::size_t pos)
{
  return static_cast<std::uint16_t>(b[pos] | (b[pos + 1] << 8));
}

std::uint32_t to_uint32(const std::uint8_t* b, std::size_t pos)
{
  return std::uint32_t{b[pos]} | (std::uint32_t{b[pos + 1]} << 8) |
         (std::uint32_t{b[pos + 2]} << 16) | (std::uint32_t{b[pos + 3]} << 24);
}

std::uint64_t to_uint64(const std::uint8_t* b, std::size_t pos)
{
  return std::uint64_t{to_uint32(b, pos)} | (std::uint64_t{to_uint32(b, pos + 4)} << 32);
}

// Gives its file handle back to the pool when deleted; the shared reference
// keeps the reader (and so the pool) alive as long as the window exists.
class Uncompressed_zip_reader::Pooled_zip_stream : public Common::Sub_stream {
public:
  Pooled_zip_stream(Common::File_stream* pooled, std::shared_ptr<Uncompressed_zip_reader> reader,
                    std::int64_t start, std::int64_t length)
      : Common::Sub_stream(pooled, start, length, false), pooled_(pooled),
        reader_(std::move(reader))
  {
  }
  ~Pooled_zip_stream() override
  {
    reader_->release_stream_(std::unique_ptr<Common::File_stream>(pooled_));
  }

private:
  Common::File_stream* pooled_;
  std::shared_ptr<Uncompressed_zip_reader> reader_;
};

std::shared_ptr<Uncompressed_zip_reader> Uncompressed_zip_reader::create()
{
  return std::make_shared<Uncompressed_zip_reader>(Private_key{});
}

Uncompressed_zip_reader::~Uncompressed_zip_reader()
{
  close();
}

std::string Uncompressed_zip_reader::standardise_filename(const std::string& name)
{
  // ASCII only: the process locale must not change how a package is read,
  // and bytes of UTF-8 names stay as they are.
  std::string out = name;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    else if (c == '\\')
      c = '/';
  }
  return out;
}

bool Uncompressed_zip_reader::open(const std::string& path)
{
  if (open_)
    return true;
  auto stream = std::make_unique<Common::File_stream>(path, Common::File_stream::mode_read);
  if (!stream->is_open())
    return false;
  entries_.clear();
  if (!read_central_directory_(*stream)) {
    entries_.clear();
    return false;
  }
  archive_length_ = stream->length();
  path_ = path;
  {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    pool_.push_back(std::move(stream));
  }
  open_ = true;
  return true;
}

void Uncompressed_zip_reader::close()
{
  if (!open_)
    return;
  std::deque<std::unique_ptr<Common::File_stream>> closing;
  {
    std::lock_guard<std::mutex> lock(pool_mutex_);
    closing.swap(pool_);
    path_.clear();
  }
  open_ = false;
}

bool Uncompressed_zip_reader::read_bytes_(std::vector<std::uint8_t>& out, Common::Stream& stream,
                                          std::int64_t pos, std::int64_t length)
{
  if (length == 0)
    length = stream.length() - pos;
  if (pos < 0 || length < 0 || length > INT32_MAX)
    return false;
  if (out.size() < static_cast<std::size_t>(length))
    out.resize(static_cast<std::size_t>(length));
  if (stream.seek(pos, Common::Stream::seek_begin) != pos)
    return false;
  return stream.read_data(out.data(), static_cast<int>(length)) == length;
}

bool Uncompressed_zip_reader::read_central_directory_(Common::Stream& stream)
{
  const std::int64_t length = stream.length();
  if (length < end_record_size + 1)
    return false;
  // The end record must close the archive: a comment after it is not read.
  std::vector<std::uint8_t> end(end_record_size);
  if (!read_bytes_(end, stream, length - end_record_size, end_record_size) ||
      !signature_valid(end, end_record_signature))
    return false;
  std::uint64_t count = to_uint16(end, 10);
  const std::uint32_t directory_size = to_uint32(end, 12);
  std::uint64_t directory = to_uint32(end, 16);
  // The directory lies between its position and the record that names it.
  std::uint64_t limit = static_cast<std::uint64_t>(length - end_record_size);
  // Any field of the classic record at its marker value means the ZIP64
  // record holds the real ones (APPNOTE 4.4.1.4): more than 65,535
  // entries set only the count's marker.
  if (count == no_16bit_value || directory_size == no_32bit_value || directory == no_32bit_value) {
    const std::int64_t locator_pos = length - end_record_size - zip64_locator_size;
    std::vector<std::uint8_t> locator(zip64_locator_size);
    if (locator_pos < 0 || !read_bytes_(locator, stream, locator_pos, zip64_locator_size) ||
        !signature_valid(locator, zip64_locator_signature))
      return false;
    const std::uint64_t record_pos = to_uint64(locator, 8);
    if (static_cast<std::uint64_t>(locator_pos) < zip64_end_record_size ||
        record_pos > static_cast<std::uint64_t>(locator_pos - zip64_end_record_size))
      return false;
    std::vector<std::uint8_t> record(zip64_end_record_size);
    if (!read_bytes_(record, stream, static_cast<std::int64_t>(record_pos),
                     zip64_end_record_size) ||
        !signature_valid(record, zip64_end_record_signature))
      return false;
    count = to_uint64(record, 32);
    directory = to_uint64(record, 48);
    limit = record_pos;
  }
  if (count == 0)
    return true;
  if (directory > limit || count > (limit - directory) / central_header_size)
    return false;

  Directory_window window(stream, limit);
  std::uint64_t p = directory;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* header = window.at(p, central_header_size);
    if (header == nullptr || to_uint32(header, 0) != central_header_signature)
      return false;
    const std::uint16_t flags = to_uint16(header, 8);
    const std::uint16_t method = to_uint16(header, 10);
    std::uint64_t compressed = to_uint32(header, 20);
    std::uint64_t uncompressed = to_uint32(header, 24);
    const std::uint16_t n = to_uint16(header, 28);
    const std::uint16_t m = to_uint16(header, 30);
    const std::uint16_t k = to_uint16(header, 32);
    std::uint64_t local = to_uint32(header, 42);
    const std::size_t record_size = static_cast<std::size_t>(central_header_size) + n + m + k;
    const std::uint8_t* record = window.at(p, record_size);
    if (record == nullptr)
      return false;
    if (n != 0) {
      if (method != 0)
        return false;
      const bool zip64_sizes = compressed == no_32bit_value || uncompressed == no_32bit_value;
      if (local == no_32bit_value || zip64_sizes) {
        const std::uint64_t header_sizes[2] = {compressed, uncompressed};
        std::uint64_t* const values[3] = {&uncompressed, &compressed, &local};
        // Without the local header's position nothing of the entry can be
        // found; sizes alone are still in the local header, and are left to
        // it as the header gave them.
        if (!read_zip64_values(record + central_header_size + n, m, values)) {
          if (local == no_32bit_value)
            return false;
          compressed = header_sizes[0];
          uncompressed = header_sizes[1];
        }
      }
      const std::string key = standardise_filename(
          std::string(reinterpret_cast<const char*>(record) + central_header_size, n));
      File_entry& entry = entries_[key];
      entry.name = key;
      entry.local_header_pos = local;
      entry.deferred_sizes = (flags & data_descriptor_flag) != 0;
      // A size of 4 GiB or more cannot be read: it is kept as unknown.
      entry.central_size = compressed == uncompressed && compressed < no_32bit_value
                               ? static_cast<std::uint32_t>(compressed)
                               : no_32bit_value;
      entry.data_pos_known = false;
      entry.data_pos = INT64_MAX;
      entry.size = no_32bit_value;
      // A stored entry's two sizes agree, fit in 32 bits, and its local
      // header and data lie before the directory (sizes the directory does
      // not give are left to the local header).
      entry.unreadable = compressed != uncompressed || compressed > no_32bit_value ||
                         local > directory ||
                         (compressed != no_32bit_value &&
                          directory - local < std::uint64_t(local_header_size) + compressed);
    }
    p += record_size;
  }
  return true;
}

bool Uncompressed_zip_reader::update_file_data_pos_(Common::Stream& stream, File_entry& entry,
                                                    std::int64_t& data_pos, std::uint32_t& size)
{
  if (entry.unreadable)
    return false;
  std::lock_guard<std::mutex> lock(entry.mutex);
  if (!entry.data_pos_known) {
    if (archive_length_ < local_header_size ||
        entry.local_header_pos > static_cast<std::uint64_t>(archive_length_ - local_header_size))
      return false;
    std::vector<std::uint8_t> header(local_header_size);
    if (!read_bytes_(header, stream, static_cast<std::int64_t>(entry.local_header_pos),
                     local_header_size) ||
        !signature_valid(header, local_header_signature))
      return false;
    const std::uint16_t flags = to_uint16(header, 6);
    std::uint32_t compressed = to_uint32(header, 18);
    std::uint32_t uncompressed = to_uint32(header, 22);
    // A stored entry written with a data descriptor has zero sizes here;
    // its real size is the central directory's, not an empty entry.
    if ((flags & data_descriptor_flag) != 0 && entry.deferred_sizes && compressed == 0 &&
        uncompressed == 0)
      compressed = uncompressed = entry.central_size;
    // Sizes marked as kept in the local header's ZIP64 field are those the
    // central directory gave (writers forcing ZIP64 mark even small entries).
    if (compressed == no_32bit_value && uncompressed == no_32bit_value)
      compressed = uncompressed = entry.central_size;
    if (compressed != uncompressed || compressed == no_32bit_value)
      return false;
    const std::int64_t start = static_cast<std::int64_t>(entry.local_header_pos) +
                               local_header_size + to_uint16(header, 26) + to_uint16(header, 28);
    if (start > archive_length_ || archive_length_ - start < static_cast<std::int64_t>(compressed))
      return false;
    entry.data_pos = start;
    entry.size = compressed;
    entry.data_pos_known = true;
  }
  data_pos = entry.data_pos;
  size = entry.size;
  return true;
}

std::unique_ptr<Common::File_stream> Uncompressed_zip_reader::obtain_stream_()
{
  std::lock_guard<std::mutex> lock(pool_mutex_);
  if (!pool_.empty()) {
    auto stream = std::move(pool_.back());
    pool_.pop_back();
    return stream;
  }
  auto stream = std::make_unique<Common::File_stream>(path_, Common::File_stream::mode_read);
  if (!stream->is_open())
    return nullptr;
  return stream;
}

void Uncompressed_zip_reader::release_stream_(std::unique_ptr<Common::File_stream> stream)
{
  std::lock_guard<std::mutex> lock(pool_mutex_);
  // After close, handles coming back are closed instead of pooled.
  if (open_)
    pool_.push_back(std::move(stream));
}

std::size_t Uncompressed_zip_reader::pooled_stream_count() const
{
  std::lock_guard<std::mutex> lock(pool_mutex_);
  return pool_.size();
}

bool Uncompressed_zip_reader::file_exists(const std::string& name) const
{
  return open_ && entries_.count(standardise_filename(name)) != 0;
}

std::unique_ptr<Common::File_stream> Uncompressed_zip_reader::obtain_entry_(const std::string& name,
                                                                            std::int64_t& data_pos,
                                                                            std::uint32_t& size)
{
  if (!open_)
    return nullptr;
  const auto it = entries_.find(standardise_filename(name));
  if (it == entries_.end())
    return nullptr;
  auto pooled = obtain_stream_();
  if (pooled && !update_file_data_pos_(*pooled, it->second, data_pos, size)) {
    release_stream_(std::move(pooled));
    return nullptr;
  }
  return pooled;
}

std::unique_ptr<Common::Stream> Uncompressed_zip_reader::open_file(const std::string& name)
{
  std::int64_t data_pos = 0;
  std::uint32_t size = 0;
  auto pooled = obtain_entry_(name, data_pos, size);
  if (!pooled)
    return nullptr;
  auto self = shared_from_this();
  return std::make_unique<Pooled_zip_stream>(pooled.release(), std::move(self), data_pos, size);
}

bool Uncompressed_zip_reader::read(std::vector<std::uint8_t>& out, const std::string& name,
                                   std::int64_t offset, std::int32_t length)
{
  out.clear();
  std::int64_t data_pos = 0;
  std::uint32_t size = 0;
  auto pooled = obtain_entry_(name, data_pos, size);
  if (!pooled)
    return false;
  const std::int64_t count = length == -1 ? std::int64_t{size} - offset : length;
  bool ok = offset >= 0 && count >= 0 && offset <= size && count <= std::int64_t{size} - offset;
  if (ok && count > 0) {
    out.resize(static_cast<std::size_t>(count));
    ok = read_bytes_(out, *pooled, data_pos + offset, count);
  }
  release_stream_(std::move(pooled));
  if (!ok)
    out.clear();
  return ok;
}

bool Uncompressed_zip_reader::find_folder_containing(const std::string& name,
                                                     std::string& folder) const
{
  folder.clear();
  if (!open_ || name.empty())
    return false;
  for (const auto& e : entries_) {
    const std::string& full = e.first;
    // Only a whole name after a "/" counts: "myconf.xml" holds no "conf.xml",
    // and a match at the root names no folder.
    if (full.size() > name.size() + 1 &&
        full.compare(full.size() - name.size(), name.size(), name) == 0 &&
        full[full.size() - name.size() - 1] == '/') {
      folder = full.substr(0, full.size() - name.size() - 1);
      if (!folder.empty())
        return true;
    }
  }
  return false;
}

void Uncompressed_zip_reader::filenames(std::vector<std::string>& out) const
{
  out.clear();
  out.reserve(entries_.size());
  for (const auto& e : entries_)
    out.push_back(e.first);
}

void Uncompressed_zip_reader::unreadable_filenames(std::vector<std::string>& out) const
{
  out.clear();
  for (const auto& e : entries_)
    if (e.second.unreadable)
      out.push_back(e.first);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
