// libFuzzer entry over the three readers of a shape file set: each input
// is five files (main file, record index, attribute table, spatial index
// and its record index), read row by row and through the SQL module. The
// readers open files by path only, so every input is written out first.
#include "data_sources/shape_file.h"
#include "data_sources/shape_file_module.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace SF = Wexo_ostrel::Data_sources::Shape_file;

namespace {

// A folder of the process's own for the five files, in the folder the run
// starts in (the build's, under CTest) rather than the shared temporary
// one. Removed as the process exits; a crashed run leaves it beside its
// finding.
class Folder {
public:
  Folder()
  {
    char pattern[] = "shape_set_fuzz_XXXXXX";
    if (!mkdtemp(pattern))
      std::abort();
    path_ = std::filesystem::absolute(pattern).string();
  }
  ~Folder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

const std::string& folder()
{
  static const Folder made;
  return made.path();
}

} // namespace

// Input: five little-endian 32-bit lengths (each taken modulo 4096), then
// the files' bytes in that order; a length beyond the input is cut short.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const char* const extensions[5] = {"shp", "shx", "dbf", "sbn", "sbx"};
  if (size < 20)
    return 0;
  std::uint32_t lengths[5];
  std::memcpy(lengths, data, sizeof lengths);
  std::size_t at = 20;
  for (int i = 0; i < 5; ++i) {
    std::size_t n = lengths[i] % 4096;
    if (at + n > size)
      n = size - at;
    std::ofstream(folder() + "/a." + extensions[i], std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + at), static_cast<std::streamsize>(n));
    at += n;
  }
  const std::string shp = folder() + "/a.shp";
  {
    SF::Shape_file file;
    if (file.open(shp)) {
      for (int row = 0; row < file.get_row_count() && row < 50; ++row) {
        try {
          file.get_field_values_vector(row);
        } catch (const std::exception&) {
        }
        try {
          file.get_geometry(row);
        } catch (const std::exception&) {
        }
      }
      try {
        file.describe();
      } catch (const std::exception&) {
      }
    }
  }
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_create_module(db, "SHAPEFILE", &SF::module_definition(), nullptr);
  sqlite3_exec(db, ("CREATE VIRTUAL TABLE t USING SHAPEFILE('" + shp + "')").c_str(), nullptr,
               nullptr, nullptr);
  sqlite3_exec(db, "SELECT * FROM t LIMIT 50", nullptr, nullptr, nullptr);
  // The envelope (0, 0, 10, 10) as a Base64 shape record.
  sqlite3_exec(
      db,
      "SELECT FID FROM t WHERE shape MATCH 'BQAAAAAAAAAAAAAAAAAAAAAAAAAAACRAAAAAAAAAJEA=' LIMIT 50",
      nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return 0;
}
