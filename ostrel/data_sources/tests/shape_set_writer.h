// Small shape file sets written by the tests themselves, so that each test
// states the bytes it reads: shape records, the record index, an attribute
// table of raw field texts and, when asked, a spatial index laid out as the
// reader expects (no packaged tool writes one). Helpers patch bytes after
// writing for the corruption cases. The benchmarks write their sets with
// it too, so it uses no test framework.
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace shape_test {

using Bytes = std::vector<unsigned char>;

// Stores v most significant byte first into four bytes that must already exist, as b is never
// resized here. The cast to unsigned makes the shifts take the two's complement bits of a negative
// value: -400 becomes FF FF FE 70.
inline void put_be32(Bytes& b, std::size_t at, std::int32_t v)
{
  const auto u = static_cast<std::uint32_t>(v);
  b[at] = static_cast<unsigned char>(u >> 24);
  b[at + 1] = static_cast<unsigned char>(u >> 16);
  b[at + 2] = static_cast<unsigned char>(u >> 8);
  b[at + 3] = static_cast<unsigned char>(u);
}
inline void put_le32(Bytes& b, std::size_t at, std::int32_t v)
{
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}
inline void put_le16(Bytes& b, std::size_t at, std::uint16_t v)
{
  b[at] = static_cast<unsigned char>(v);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// The memcpy takes the bit pattern of v as an integer, and shifting that integer fixes the byte
// order in the file whatever the byte order of the host. 1.0 ends in the bytes F0 3F.
inline void put_le_double(Bytes& b, std::size_t at, double v)
{
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i)
    b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}
inline void put_be_double(Bytes& b, std::size_t at, double v)
{
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i)
    b[at + i] = static_cast<unsigned char>(u >> (8 * (7 - i)));
}

// Shape record contents.
inline Bytes null_shape()
{
  // The four zero bytes are a little-endian shape type of 0, which is the whole content of a null
  // record.
  Bytes b(4, 0);
  return b;
}
inline Bytes point(double x, double y, int type = 1)
{
  Bytes b(20, 0);
  put_le32(b, 0, type);
  put_le_double(b, 4, x);
  put_le_double(b, 12, y);
  return b;
}
// One-part polyline (type 3) or polygon ring set (type 5) from xy pairs;
// parts start at the given point indexes.
inline Bytes multipath(int type, const std::vector<double>& xy, const std::vector<int>& parts = {0})
{
  const int n = static_cast<int>(xy.size() / 2);
  Bytes b(44 + 4 * parts.size() + 16 * n, 0);
  double xmin = xy[0], xmax = xy[0], ymin = xy[1], ymax = xy[1];
  for (int i = 0; i < n; ++i) {
    xmin = std::min(xmin, xy[2 * i]);
    xmax = std::max(xmax, xy[2 * i]);
    ymin = std::min(ymin, xy[2 * i + 1]);
    ymax = std::max(ymax, xy[2 * i + 1]);
  }
  put_le32(b, 0, type);
  put_le_double(b, 4, xmin);
  put_le_double(b, 12, ymin);
  put_le_double(b, 20, xmax);
  put_le_double(b, 28, ymax);
  put_le32(b, 36, static_cast<int>(parts.size()));
  put_le32(b, 40, n);
  for (std::size_t i = 0; i < parts.size(); ++i)
    put_le32(b, 44 + 4 * i, parts[i]);
  const std::size_t points = 44 + 4 * parts.size();
  for (int i = 0; i < n; ++i) {
    put_le_double(b, points + 16 * i, xy[2 * i]);
    put_le_double(b, points + 16 * i + 8, xy[2 * i + 1]);
  }
  return b;
}
inline Bytes box_polygon(double xmin, double ymin, double xmax, double ymax)
{
  // The ring runs clockwise from the lower left corner and repeats that corner as its fifth point,
  // so it is closed.
  return multipath(5, {xmin, ymin, xmin, ymax, xmax, ymax, xmax, ymin, xmin, ymin});
}

// On writing, the name is cut to 10 bytes, and length and decimals go into one byte, so values
// must lie within 0 to 255.
struct Field {
  std::string name;
  char type;
  int length;
  int decimals;
};

struct Set {
  int shape_type = 1;
  // Order is xmin, ymin, xmax, ymax. It goes into the headers as given and is not computed from
  // the shapes, so a test that needs a true extent must set it.
  double extent[4] = {0, 0, 0, 0};
  std::vector<Bytes> shapes;
  std::vector<Field> fields;
  // Raw field texts per row, padded to the field length on writing.
  std::vector<std::vector<std::string>> rows;
  std::string shp_extension = "shp";
  std::string shx_extension = "shx";
  std::string dbf_extension = "dbf";
};

inline void write_file(const std::string& path, const Bytes& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty result, not an error.
inline Bytes read_file(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void patch(const std::string& path, std::size_t at, const Bytes& bytes)
{
  Bytes content = read_file(path);
  // A patch past the end grows the file, with zeros filling the gap: 4 bytes at 110 in a 100-byte
  // file give 114 bytes, of which 100 to 109 are zero.
  if (content.size() < at + bytes.size())
    content.resize(at + bytes.size());
  std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(at));
  write_file(path, content);
}

inline Bytes be32(std::int32_t v)
{
  Bytes b(4);
  put_be32(b, 0, v);
  return b;
}

// File code and length are big-endian, the fields from byte 28 on little-endian. The length counts
// 16-bit words, so 100 bytes are stored as 50. Bytes 68 to 99 stay zero.
inline Bytes main_header(int file_code, std::int64_t file_bytes, int shape_type,
                         const double extent[4])
{
  Bytes h(100, 0);
  put_be32(h, 0, file_code);
  put_be32(h, 24, static_cast<std::int32_t>(file_bytes / 2));
  put_le32(h, 28, 1000);
  put_le32(h, 32, shape_type);
  for (int i = 0; i < 4; ++i)
    put_le_double(h, 36 + 8 * i, extent[i]);
  return h;
}

// base is the path without extension.
inline void write_set(const std::string& base, const Set& set)
{
  // The length is passed as 0 because the records are not laid out yet; it is put in after the
  // loop. The index length is known at once from 8 bytes per shape: two shapes give 116 bytes, or
  // 58 words.
  Bytes shp = main_header(9994, 0, set.shape_type, set.extent);
  Bytes shx = main_header(9994, 100 + 8 * static_cast<std::int64_t>(set.shapes.size()),
                          set.shape_type, set.extent);
  for (std::size_t i = 0; i < set.shapes.size(); ++i) {
    const Bytes& content = set.shapes[i];
    Bytes entry(8);
    // The offset must be taken before the record is appended, so that it points at the record's
    // header. The first record is at word 50; after a 20-byte point with its 8-byte header, the
    // next is at word 64.
    put_be32(entry, 0, static_cast<std::int32_t>(shp.size() / 2));
    put_be32(entry, 4, static_cast<std::int32_t>(content.size() / 2));
    shx.insert(shx.end(), entry.begin(), entry.end());
    Bytes header(8);
    put_be32(header, 0, static_cast<std::int32_t>(i + 1));
    // The length leaves out the 8-byte record header and is in words, so the content needs an even
    // byte count.
    put_be32(header, 4, static_cast<std::int32_t>(content.size() / 2));
    shp.insert(shp.end(), header.begin(), header.end());
    shp.insert(shp.end(), content.begin(), content.end());
  }
  put_be32(shp, 24, static_cast<std::int32_t>(shp.size() / 2));
  write_file(base + "." + set.shp_extension, shp);
  write_file(base + "." + set.shx_extension, shx);

  // Starts at 1 for the deletion flag byte that precedes the field texts of a row.
  int record_length = 1;
  for (const Field& f : set.fields)
    record_length += f.length;
  // A 32-byte fixed part, 32 bytes per field and the closing 0x0d: two fields give 97.
  const int header_length = 32 + 32 * static_cast<int>(set.fields.size()) + 1;
  Bytes dbf(static_cast<std::size_t>(header_length), 0);
  dbf[0] = 3;
  put_le32(dbf, 4, static_cast<std::int32_t>(set.rows.size()));
  put_le16(dbf, 8, static_cast<std::uint16_t>(header_length));
  put_le16(dbf, 10, static_cast<std::uint16_t>(record_length));
  for (std::size_t i = 0; i < set.fields.size(); ++i) {
    const std::size_t at = 32 + 32 * i;
    // Copies at most 10 of the 11 name bytes; the last one stays zero, so a name of full length is
    // still terminated.
    std::memcpy(&dbf[at], set.fields[i].name.c_str(),
                std::min<std::size_t>(10, set.fields[i].name.size()));
    dbf[at + 11] = static_cast<unsigned char>(set.fields[i].type);
    dbf[at + 16] = static_cast<unsigned char>(set.fields[i].length);
    dbf[at + 17] = static_cast<unsigned char>(set.fields[i].decimals);
  }
  dbf[static_cast<std::size_t>(header_length) - 1] = 0x0d;
  for (const auto& row : set.rows) {
    // A space as the flag marks the row as not deleted.
    dbf.push_back(' ');
    for (std::size_t i = 0; i < set.fields.size(); ++i) {
      // A row shorter than the field list gets blank texts for the rest.
      std::string text = i < row.size() ? row[i] : std::string();
      // Cuts as well as pads, so every row has exactly the record length stated in the header.
      // Padding is on the right: "12" in a field of 5 becomes "12" and three spaces, so a
      // right-aligned number must bring its own leading spaces.
      text.resize(static_cast<std::size_t>(set.fields[i].length), ' ');
      dbf.insert(dbf.end(), text.begin(), text.end());
    }
  }
  dbf.push_back(0x1a);
  write_file(base + "." + set.dbf_extension, dbf);
}

// A spatial index over boxes of the main file's records (ids 1..n): each
// box goes to the deepest of cell_count cells that holds it whole, and a
// cell's entries are split into records of at most per_record entries.
struct Index_options {
  // Cells form a binary tree in which cell c has the children 2c and 2c + 1; 15 cells make four
  // full levels.
  int cell_count = 15;
  // Must be positive, because it is the step of the loop that splits a cell's entries.
  int per_record = 100;
  bool double_extent = true;
};

inline void write_spatial_index(const std::string& sbn_path, const std::string& sbx_path,
                                const double extent[4],
                                const std::vector<std::array<double, 4>>& boxes,
                                Index_options options = {})
{
  // Scales coordinates to a grid of 0 to 255. An extent of zero width gives an infinite scale,
  // which the entries below replace by the full range 0 to 255 on that axis.
  const double xs = 255 / (extent[2] - extent[0]);
  const double ys = 255 / (extent[3] - extent[1]);
  auto unit = [](double v) { return static_cast<int>(std::max(0.0, std::min(255.0, v))); };
  std::vector<std::vector<std::array<int, 5>>> cells(static_cast<std::size_t>(options.cell_count) +
                                                     1);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Minima round down and maxima up, so the grid box never gets smaller than the real one. With
    // an extent of 0 to 10, a box from 1 to 2 becomes 25 to 51. Boxes beyond the extent are
    // clamped to its edge.
    std::array<int, 5> entry = {
        unit(std::isfinite(xs) ? std::floor((boxes[i][0] - extent[0]) * xs) : 0),
        unit(std::isfinite(ys) ? std::floor((boxes[i][1] - extent[1]) * ys) : 0),
        unit(std::isfinite(xs) ? std::ceil((boxes[i][2] - extent[0]) * xs) : 255),
        unit(std::isfinite(ys) ? std::ceil((boxes[i][3] - extent[1]) * ys) : 255),
        static_cast<int>(i + 1)};
    int cell = 1;
    int box[4] = {0, 0, 255, 255};
    // Descends from the root while a child holds the whole entry. An entry of 25 to 51 on both
    // axes goes through cells 3 and 7 to 15, where the next children exceed a cell count of 15. A
    // box across the dividing line stays in the parent.
    for (int depth = 1;; ++depth) {
      bool moved = false;
      for (int child = 2 * cell; child <= 2 * cell + 1 && child <= options.cell_count; ++child) {
        int b[4] = {box[0], box[1], box[2], box[3]};
        // Odd depths split x and even depths split y.
        const int axis = depth % 2 == 1 ? 0 : 1;
        const int mid = b[axis] + (b[axis + 2] - b[axis]) / 2;
        // The even child takes the upper half and the odd child the lower. Both include mid, so an
        // entry lying exactly on it fits either and goes to the even child, which is tried first.
        if (child % 2 == 0)
          b[axis] = mid;
        else
          b[axis + 2] = mid;
        if (entry[0] >= b[0] && entry[2] <= b[2] && entry[1] >= b[1] && entry[3] <= b[3]) {
          cell = child;
          std::copy(b, b + 4, box);
          moved = true;
          break;
        }
      }
      if (!moved)
        break;
    }
    cells[static_cast<std::size_t>(cell)].push_back(entry);
  }

  std::vector<Bytes> records;
  Bytes map(8 * static_cast<std::size_t>(options.cell_count), 0);
  // Holds the place of the cell map, which must be the first record but is complete only after the
  // loop. Without it the record numbers computed below would be off by one.
  records.push_back(Bytes());
  for (int c = 1; c <= options.cell_count; ++c) {
    const auto& entries = cells[static_cast<std::size_t>(c)];
    if (entries.empty())
      continue;
    // Numbers count from 1 and the map is record 1, so the first cell with entries starts at
    // record 2. Empty cells keep a zero pair in the map.
    put_be32(map, 8 * (c - 1), static_cast<std::int32_t>(records.size() + 1));
    // The count covers all records of the cell, which follow one another: 250 entries at 100 per
    // record make records of 100, 100 and 50.
    put_be32(map, 8 * (c - 1) + 4, static_cast<std::int32_t>(entries.size()));
    for (std::size_t start = 0; start < entries.size();
         start += static_cast<std::size_t>(options.per_record)) {
      Bytes record;
      for (std::size_t k = start; k < std::min(entries.size(), start + options.per_record); ++k) {
        Bytes e(8);
        for (int j = 0; j < 4; ++j)
          e[j] = static_cast<unsigned char>(entries[k][j]);
        put_be32(e, 4, entries[k][4]);
        record.insert(record.end(), e.begin(), e.end());
      }
      records.push_back(record);
    }
  }
  records[0] = map;

  Bytes sbn(100, 0), sbx(100, 0);
  put_be32(sbn, 0, 9994);
  put_be32(sbn, 4, options.double_extent ? -400 : 0);
  put_be32(sbn, 28, static_cast<std::int32_t>(boxes.size()));
  for (int i = 0; i < 4; ++i) {
    if (options.double_extent) {
      // Big-endian, unlike the extent in the main file's header. The float form fills bytes 32 to
      // 47 and leaves 48 to 63 zero.
      put_be_double(sbn, 32 + 8 * i, extent[i]);
    } else {
      const float f = static_cast<float>(extent[i]);
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      put_be32(sbn, 32 + 4 * i, static_cast<std::int32_t>(u));
    }
  }
  put_be32(sbx, 0, 9994);
  for (std::size_t r = 0; r < records.size(); ++r) {
    Bytes entry(8), header(8);
    // Taken before the record is appended, as in the main file's index. The map is at word 50;
    // with 15 cells it takes 8 + 120 bytes, so the next record is at word 114.
    put_be32(entry, 0, static_cast<std::int32_t>(sbn.size() / 2));
    put_be32(entry, 4, static_cast<std::int32_t>(records[r].size() / 2));
    sbx.insert(sbx.end(), entry.begin(), entry.end());
    put_be32(header, 0, static_cast<std::int32_t>(r + 1));
    put_be32(header, 4, static_cast<std::int32_t>(records[r].size() / 2));
    sbn.insert(sbn.end(), header.begin(), header.end());
    sbn.insert(sbn.end(), records[r].begin(), records[r].end());
  }
  // Both lengths can be set only now, when the last record and index entry are in place.
  put_be32(sbn, 24, static_cast<std::int32_t>(sbn.size() / 2));
  put_be32(sbx, 24, static_cast<std::int32_t>(sbx.size() / 2));
  write_file(sbn_path, sbn);
  write_file(sbx_path, sbx);
}

// A folder of its own per test, removed with it.
class Temp_dir {
public:
  Temp_dir()
  {
    // A writable array, because mkdtemp replaces the X characters in place; path_ then keeps a
    // copy of the resulting name.
    char pattern[] = "/tmp/shape_test_XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Temp_dir()
  {
    // Selects the overload that reports failure through the code, so a failed removal does not
    // throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  // Joins the names only; no file is created.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

} // namespace shape_test
