// Tile_cache_stream_provider over a cache folder and over its package: the
// same names give the same bytes; package errors carry their texts.
#include "map_renderer/tiles/stream_provider.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "common/exception.h"
#include "scratch_dir.h"
#include "tile_cache_fixtures.h"

namespace {

using tile_cache_test::file_bytes;
using tile_cache_test::fixture;
using Wexo_ostrel::Map_renderer::Tile_cache_stream_provider;
using Wexo_ostrel::Map_renderer::Uncompressed_zip_reader;

// The suffix decides the kind, in either case, as upper.TPK shows. The package folder is reported
// in lower case although the folder on disk is Layers.
TEST(Tile_cache_stream_provider, FolderAndPackageReadTheSameFiles)
{
  const Tile_cache_stream_provider folder(fixture("folder/Layers"));
  const Tile_cache_stream_provider package(fixture("packages/cache.tpk"));
  const Tile_cache_stream_provider upper(fixture("packages/upper.TPK"));
  EXPECT_FALSE(folder.is_package());
  EXPECT_TRUE(package.is_package());
  EXPECT_TRUE(upper.is_package());
  EXPECT_EQ(package.package_folder(), "layers");
  // Two files at the top and one in a subfolder, so the package's lookup of nested names is
  // covered too.
  for (const char* name : {"conf.xml", "conf.cdi", "_alllayers/L02/R0080C0000.bundle"}) {
    std::vector<std::uint8_t> a, b;
    EXPECT_TRUE(folder.read_file(a, name)) << name;
    EXPECT_TRUE(package.read_file(b, name)) << name;
    // The folder's bytes are checked against the file on disk and the package's against the
    // folder's, so all three agree.
    EXPECT_EQ(a, file_bytes(fixture(std::string("folder/Layers/") + name))) << name;
    EXPECT_EQ(a, b) << name;
  }
  // Names in a package are found regardless of case. The folder is not asked the same, as there
  // the answer would depend on the file system.
  EXPECT_TRUE(package.file_exists("CONF.XML"));
  EXPECT_FALSE(folder.file_exists("missing.xml"));
  EXPECT_FALSE(package.file_exists("missing.xml"));
  EXPECT_FALSE(package.open_file("missing.xml"));
}

// append_path gives a new provider whose names are relative to the subfolder. For a package the
// step lengthens package_folder, for a folder it lengthens base_path, and the same bundle name
// then works on both.
TEST(Tile_cache_stream_provider, AppendPathFollowsBothKinds)
{
  const Tile_cache_stream_provider package(fixture("packages/cache.tpk"));
  const auto sub = package.append_path("_alllayers");
  EXPECT_EQ(sub->package_folder(), "layers/_alllayers");
  EXPECT_TRUE(sub->file_exists("L00/R0000C0000.bundle"));
  const Tile_cache_stream_provider folder(fixture("folder/Layers"));
  const auto fsub = folder.append_path("_alllayers");
  EXPECT_EQ(fsub->base_path(), fixture("folder/Layers/_alllayers"));
  EXPECT_TRUE(fsub->file_exists("L00/R0000C0000.bundle"));
}

TEST(Tile_cache_stream_provider, PackageExtrasOnlyFromPackages)
{
  const Tile_cache_stream_provider package(fixture("packages/cache.tpk"));
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(package.read_service_description(bytes));
  // The first 12 characters are the opening brace, the quoted key and the colon, enough to tell
  // that the right entry was read.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, 12), "{\"contents\":");
  EXPECT_TRUE(package.read_thumbnail(bytes));
  // A PNG file starts with one non-letter byte, followed by the letters P, N, G at positions 1 to
  // 3.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  const Tile_cache_stream_provider folder(fixture("folder/Layers"));
  EXPECT_FALSE(folder.read_service_description(bytes));
  EXPECT_FALSE(folder.read_thumbnail(bytes));
}

TEST(Tile_cache_stream_provider, PackagePathsThatCannotBeUsed)
{
  // Turns the outcome of the constructor into a number and a text: kind 0 when nothing is thrown,
  // 1 for Internal_error_exception, 2 for File_exception. The two exception types are part of what
  // is tested.
  auto message_of = [](const std::string& path, int& kind) {
    try {
      Tile_cache_stream_provider p(path);
      kind = 0;
      return std::string();
    } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
      kind = 1;
      EXPECT_EQ(e.component(), 11u);
      return std::string(e.message());
    } catch (const Wexo_ostrel::Common::File_exception& e) {
      kind = 2;
      EXPECT_EQ(e.component(), 11u);
      return std::string(e.message());
    }
  };
  const std::string not_package = "Failed to open file. May not be a valid tile package.";
  const std::string no_conf = "File is not a valid tile package";
  // Paths without a package suffix are taken as folders, and the constructor does not check them,
  // so even the path of a plain file gives kind 0 and no message.
  struct Case {
    std::string path;
    int kind;
    std::string message;
  } cases[] = {
      {fixture("packages/missing.tpk"), 1, not_package},
      {fixture("folder/Layers/conf.xml"), 0, ""}, // not a package path
      {".tpk", 0, ""},                            // the bare suffix is a folder
      {fixture("packages/root_conf.tpk"), 2, no_conf},
  };
  for (const Case& c : cases) {
    // Starts at -1, which no outcome uses, so a kind that was never set would fail the comparison.
    int kind = -1;
    EXPECT_EQ(message_of(c.path, kind), c.message) << c.path;
    EXPECT_EQ(kind, c.kind) << c.path;
  }
}

// A copy of the package whose first bundle's directory record is damaged by
// edit (given the record's position); the bundle's name comes back.
std::string
damage_first_bundle(const std::string& path,
                    const std::function<void(std::vector<std::uint8_t>&, std::size_t)>& edit,
                    std::string& bundle)
{
  std::vector<std::uint8_t> bytes = file_bytes(fixture("packages/cache.tpk"));
  // Reads a little-endian 16-bit number, as ZIP stores them: bytes 34 12 give 0x1234.
  auto u16 = [&bytes](std::size_t at) { return std::size_t(bytes[at] | bytes[at + 1] << 8); };
  // Looks for the signature of a ZIP central directory record. Its fixed part is 46 bytes long,
  // and the loop bound keeps all of it inside the file.
  for (std::size_t p = 0; p + 46 <= bytes.size(); ++p) {
    if (bytes[p] != 0x50 || bytes[p + 1] != 0x4b || bytes[p + 2] != 0x01 || bytes[p + 3] != 0x02)
      continue;
    // The length of the name is at offset 28 of the record and the name itself follows the fixed
    // part at offset 46.
    const std::string name(bytes.begin() + long(p + 46),
                           bytes.begin() + long(p + 46 + u16(p + 28)));
    // The length test comes first because size() - 7 would wrap around for a shorter name.
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".bundle") == 0) {
      bundle = name;
      edit(bytes, p);
      break;
    }
  }
  // Written even when no bundle was found; bundle then stays as the caller passed it, which is why
  // the test asserts that it is not empty.
  tile_cache_test::write_bytes(path, bytes);
  return path;
}

// Overwrites four existing bytes, lowest first, so 0x7fffffff is written as ff ff ff 7f. The
// vector is not enlarged.
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes[at + std::size_t(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(Tile_cache_stream_provider, PackageWithABundleItsDirectoryShowsUnreadableFailsToOpen)
{
  map_renderer_test::Scratch_dir dir;
  ASSERT_TRUE(dir.ok());
  // The edits work on fixed offsets in the directory record: 20 is the compressed size, 24 the
  // uncompressed size, 42 the position of the local header. The first edit stores the old low byte
  // plus one, so the low byte changes whatever it was (ff becomes 00) and no longer matches the
  // other size.
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&, std::size_t)> edit;
  } cases[] = {
      {"sizes differ",
       [](std::vector<std::uint8_t>& b, std::size_t p) { put32(b, p + 20, b[p + 20] + 1u); }},
      {"data runs into the directory",
       [](std::vector<std::uint8_t>& b, std::size_t p) {
         // Both sizes get the same huge value, so they still agree with each other and the entry
         // has to be caught by its extent.
         put32(b, p + 20, 0x7fffffff), put32(b, p + 24, 0x7fffffff);
       }},
      {"local header past the directory",
       [](std::vector<std::uint8_t>& b, std::size_t p) { put32(b, p + 42, 0x7ffffff0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bundle;
    const std::string path = damage_first_bundle(dir.file("damaged.tpk"), c.edit, bundle);
    ASSERT_FALSE(bundle.empty());
    std::string message;
    // If the constructor does not throw, message stays empty and the comparison below fails.
    try {
      Tile_cache_stream_provider provider(path);
    } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
      EXPECT_EQ(e.component(), 11u);
      message = e.message();
    }
    // The error and the reader's list give the name in its standardised form, not as it is spelled
    // in the directory.
    const std::string standard = Uncompressed_zip_reader::standardise_filename(bundle);
    EXPECT_EQ(message, "Failed to open file. May not be a valid tile package. (bundle " + standard +
                           " is unreadable)");
    // The archive itself still opens; the damaged entry reads as nothing.
    auto zip = Uncompressed_zip_reader::create();
    // One bad entry does not stop the reader from opening the archive. It is the provider that
    // turns an unreadable bundle into a failure.
    ASSERT_TRUE(zip->open(path));
    std::vector<std::string> unreadable;
    zip->unreadable_filenames(unreadable);
    EXPECT_EQ(unreadable, std::vector<std::string>{standard});
    std::vector<std::uint8_t> data;
    EXPECT_FALSE(zip->read(data, bundle));
  }
  // The undamaged package lists nothing unreadable.
  auto zip = Uncompressed_zip_reader::create();
  // The counterpart to the cases above: without it, a reader that listed every bundle as
  // unreadable could pass.
  ASSERT_TRUE(zip->open(fixture("packages/cache.tpk")));
  std::vector<std::string> unreadable;
  zip->unreadable_filenames(unreadable);
  EXPECT_TRUE(unreadable.empty());
}

// Names are the layer's own, but a folder provider never leaves its folder.
TEST(Tile_cache_stream_provider, FolderRefusesNamesLeavingIt)
{
  // The provider starts one level below conf.xml, so the first two names lead to a file that does
  // exist. They are refused for leaving the folder, not for lack of a file.
  const Tile_cache_stream_provider folder(fixture("folder/Layers/_alllayers"));
  const std::string names[] = {"../conf.xml", "L00/../../conf.xml", "..\\conf.xml",
                               fixture("folder/Layers/conf.xml")};
  for (const std::string& name : names) {
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(folder.file_exists(name)) << name;
    EXPECT_FALSE(folder.open_file(name)) << name;
    EXPECT_FALSE(folder.read_file(bytes, name)) << name;
  }
  // A plain relative name still works, so the refusals above are not a blanket no.
  EXPECT_TRUE(folder.file_exists("L00/R0000C0000.bundle"));
}

// A stream whose length does not fit a vector index is not read.
TEST(Tile_cache_stream_provider, WholeStreamReadRefusesImpossibleLengths)
{
  // Reports whatever length it is given and has no data, so the length is the one thing that can
  // decide the result.
  struct Fake : Wexo_ostrel::Common::Stream {
    std::int64_t len;
    explicit Fake(std::int64_t l) : len(l) {}
    bool is_writable() const override { return false; }
    std::int64_t seek(std::int64_t, Seek_origin) override { return 0; }
    std::int64_t position() const override { return 0; }
    std::int64_t length() const override { return len; }
    int read_data(void*, int) override { return 0; }
    int write_data(const void*, int) override { return 0; }
  };
  // A negative length, 2147483648 as the first value above INT_MAX, and 2^32. The last would
  // become 0 if cut to 32 bits and pass for an empty stream. The sum is done in 64 bits so that it
  // does not overflow.
  for (const std::int64_t len :
       {std::int64_t{-1}, std::int64_t{INT_MAX} + 1, std::int64_t{1} << 32}) {
    Fake f(len);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(Wexo_ostrel::Map_renderer::read_whole_stream(f, out)) << len;
    EXPECT_TRUE(out.empty());
  }
}

} // namespace
