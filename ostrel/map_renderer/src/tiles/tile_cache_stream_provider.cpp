// Tile_cache_stream_provider: a package's names are looked up in its archive
// below the folder that holds conf.xml; a folder's names are joined to the
// folder path. The names come from the layer (fixed names and names made
// from numbers), but as a guard a folder provider refuses absolute names and
// ".." components, so that nothing outside the cache folder is opened.
#include "map_renderer/tiles/stream_provider.h"

#include <cctype>
#include <climits>

#include "common/exception.h"
#include "common/file_stream.h"

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

const char* const package_suffix = ".tpk";

// Only the path is lowered, so the suffix constant has to stay lower case and n has to match its
// length. "Maps.TPK" has 8 characters, so indexes 4 to 7 are compared and it counts as a package;
// a path that is just ".tpk" does not.
bool has_package_suffix(const std::string& path)
{
  const std::size_t n = 4;
  if (path.size() <= n)
    return false;
  // The cast matters because tolower is undefined for negative char values, which bytes of a
  // non-ASCII path can be.
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != package_suffix[i])
      return false;
  return true;
}

// Splits on both kinds of slash and compares whole components, so "a/../b" is refused while "a..b"
// passes.
bool escapes_folder(const std::string& name)
{
  if (name.empty() || name[0] == '/' || name[0] == '\\')
    return !name.empty();
  std::size_t start = 0;
  // With "<=" a trailing separator gives one last empty component: for "a/" start becomes 2, the
  // size, where compare is still valid, and the next step to 3 ends the loop.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos)
      end = name.size();
    if (name.compare(start, end - start, "..") == 0)
      return true;
    start = end + 1;
  }
  return false;
}

} // namespace

// The length is checked before the resize, so an oversized stream costs no memory, and it must fit
// the int that read_data takes. A refused length leaves out empty, but a short read returns false
// with out still at full length, so callers must go by the result.
bool read_whole_stream(Common::Stream& stream, std::vector<std::uint8_t>& out,
                       std::int64_t max_bytes)
{
  const std::int64_t length = stream.length();
  if (length < 0 || length > INT_MAX || length > max_bytes) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(length));
  // An empty stream is a success; data() of an empty vector may be null, so nothing is read into
  // it.
  if (length == 0)
    return true;
  return stream.read_data(out.data(), static_cast<int>(length)) == length;
}

// A path without the suffix makes a folder provider and is not tested here; a package that fails a
// step throws.
Tile_cache_stream_provider::Tile_cache_stream_provider(const std::string& path)
    : Stream_provider(path)
{
  if (!has_package_suffix(path))
    return;
  zip_ = Uncompressed_zip_reader::create();
  if (!zip_->open(path))
    throw Common::Internal_error_exception("Failed to open file. May not be a valid tile package.",
                                           Common::component_map_renderer);
  if (!zip_->find_folder_containing("conf.xml", package_folder_))
    throw Common::File_exception("File is not a valid tile package",
                                 Common::component_map_renderer);
  // Needs the open archive and the package folder found just above, since only bundles below that
  // folder count.
  throw_if_bundle_unreadable_();
  is_package_ = true;
}

// A copy shares the open archive instead of opening it again. Its enable_shared_from_this base
// starts without an owner, whoever owns the source.
Tile_cache_stream_provider::Tile_cache_stream_provider(const Tile_cache_stream_provider& other)
    : Stream_provider(other), std::enable_shared_from_this<Tile_cache_stream_provider>(other),
      is_package_(other.is_package_), package_folder_(other.package_folder_), zip_(other.zip_)
{
}

Tile_cache_stream_provider&
Tile_cache_stream_provider::operator=(const Tile_cache_stream_provider& other)
{
  base_path_ = other.base_path_;
  is_package_ = other.is_package_;
  package_folder_ = other.package_folder_;
  zip_ = other.zip_;
  return *this;
}

void Tile_cache_stream_provider::throw_if_bundle_unreadable_() const
{
  // A damaged bundle would otherwise show only as tiles that never come.
  std::vector<std::string> unreadable;
  zip_->unreadable_filenames(unreadable);
  const std::string& folder = package_folder_;
  const std::string suffix = ".bundle";
  for (const std::string& name : unreadable) {
    const bool in_package = name.compare(0, folder.size(), folder) == 0;
    // The size test comes first: for a shorter name the subtraction would wrap and compare would
    // throw.
    const bool bundle = name.size() >= suffix.size() &&
                        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    if (in_package && bundle) {
      const std::string detail = " (bundle " + name + " is unreadable)";
      throw Common::Internal_error_exception(
          "Failed to open file. May not be a valid tile package.", detail.c_str(),
          Common::component_map_renderer);
    }
  }
}

// An empty result means the name was refused, and both callers test for it before touching the
// disk.
std::string Tile_cache_stream_provider::folder_path_(const std::string& name) const
{
  if (escapes_folder(name))
    return std::string();
  return Common::File_stream::combine_path(base_path_, name);
}

bool Tile_cache_stream_provider::file_exists(const std::string& name) const
{
  if (is_package_)
    return zip_->file_exists(Common::File_stream::combine_path(package_folder_, name));
  const std::string path = folder_path_(name);
  return !path.empty() && Common::File_stream::file_exists(path);
}

std::unique_ptr<Common::Stream> Tile_cache_stream_provider::open_file(const std::string& name) const
{
  if (is_package_)
    return zip_->open_file(Common::File_stream::combine_path(package_folder_, name));
  const std::string path = folder_path_(name);
  if (path.empty())
    return nullptr;
  auto stream = std::make_unique<Common::File_stream>(path, Common::File_stream::mode_read);
  if (!stream->is_open())
    return nullptr;
  return stream;
}

bool Tile_cache_stream_provider::read_file(std::vector<std::uint8_t>& out,
                                           const std::string& name) const
{
  const auto stream = open_file(name);
  if (!stream) {
    out.clear();
    return false;
  }
  // The size limit is the default argument of the declaration.
  return read_whole_stream(*stream, out);
}

// The copy keeps the archive and the mode, and only the paths grow, so lookups through the result
// start one folder deeper while this provider stays as it was.
std::unique_ptr<Tile_cache_stream_provider>
Tile_cache_stream_provider::append_path(const std::string& sub) const
{
  auto p = std::make_unique<Tile_cache_stream_provider>(*this);
  p->base_path_ = Common::File_stream::combine_path(base_path_, sub);
  if (is_package_)
    p->package_folder_ = Common::File_stream::combine_path(package_folder_, sub);
  return p;
}

// Searches the archive for the folder holding the file instead of using package_folder_, so the
// result is the same after append_path. Folder providers always get false and an empty out.
bool Tile_cache_stream_provider::read_package_file_(std::vector<std::uint8_t>& out,
                                                    const std::string& name,
                                                    std::int64_t max_bytes) const
{
  out.clear();
  if (!is_package_)
    return false;
  std::string folder;
  if (!zip_->find_folder_containing(name, folder))
    return false;
  const auto stream = zip_->open_file(Common::File_stream::combine_path(folder, name));
  return stream && read_whole_stream(*stream, out, max_bytes);
}

bool Tile_cache_stream_provider::read_thumbnail(std::vector<std::uint8_t>& out) const
{
  // INT_MAX adds no limit beyond the one read_whole_stream already applies.
  return read_package_file_(out, "thumbnail.png", INT_MAX);
}

bool Tile_cache_stream_provider::read_service_description(std::vector<std::uint8_t>& out) const
{
  return read_package_file_(out, "mapserver.json", max_description_file_bytes);
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
