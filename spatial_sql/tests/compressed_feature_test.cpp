// The in-memory compressed feature and its writer. The shapes of
// data/compressed_shapes.csv are written by the geometry engine's exporter,
// read into a feature and written again; what the written blob says (its
// header, envelope, part table and vertices) is checked against the other
// spatial type's own account of the same shapes (type, vertex counts per
// path, envelope; see data/README.md).
#include "spatial_sql/blob.h"
#include "spatial_sql/coordref.h"

#include "blob_builders.h"

#include "geometry/byte_buffer.h"
#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "geometry/multi_point.h"
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/spatial_reference_precision_descriptor.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Gavlin_spatial_sql;
using namespace spatial_sql_test;
namespace geo = Wexo_ostrel::Geometry;

namespace {

// A grid of quarter units. x is stored as (x - false_x) * units, so 2.25 becomes 402.25 * 4 =
// 1609. Coordinates that are multiples of 0.25 survive the trip exactly, which the byte-for-byte
// comparison relies on.
constexpr double false_x = -400, false_y = -300, units = 4;
// Written into each exported blob. The reference built here does not set it, so finding it there
// after a read shows that the reader filled it in.
constexpr int srid = 4326;

// One row of the CSV file, holding the expected values. The vertex counts for rings include the
// repeated closing point, and paths stays empty for shapes that have neither linestrings nor
// rings.
struct Shape {
  std::string wkt, type, dimension;
  int points;
  double minx, miny, maxx, maxy;
  std::vector<int> paths; // vertex count of each linestring or ring
};

// Splits on commas outside double quotes and drops the quotes, so "POINT (1 2)",POINT gives two
// fields and the commas inside a quoted WKT survive. A doubled quote toggles twice and leaves no
// character behind. The result has at least one field, even for an empty line.
std::vector<std::string> split_csv_(const std::string& line)
{
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::vector<Shape> shapes()
{
  // A file that cannot be opened gives no rows and no error here; the row count asserted by the
  // caller is what turns that into a failure.
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/compressed_shapes.csv");
  std::vector<Shape> out;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    if (header) {
      header = false;
      continue;
    }
    const auto f = split_csv_(line);
    // at() and the number parsers throw on a missing column or a malformed number, so a damaged
    // row stops the test instead of passing with zeros.
    Shape s{f.at(0),
            f.at(1),
            f.at(2),
            std::stoi(f.at(3)),
            std::stod(f.at(4)),
            std::stod(f.at(5)),
            std::stod(f.at(6)),
            std::stod(f.at(7)),
            {}};
    std::istringstream paths(f.at(8));
    for (int n; paths >> n;)
      s.paths.push_back(n);
    out.push_back(s);
  }
  return out;
}

// Must describe the same origin and units as reference(). The geometry engine writes and reads
// with this one and the blob functions decode with the other, so if they drift apart every
// envelope comparison is off.
geo::Spatial_reference_precision_descriptor grid()
{
  geo::Spatial_reference_precision_descriptor d;
  d.set_grid_params(false_x, false_y, units);
  d.set_z_params(0, units);
  d.set_m_params(0, units);
  return d;
}

SgCoordRef reference()
{
  SgCoordRef r{};
  r.false_x = false_x;
  r.false_y = false_y;
  r.xy_units = units;
  return r;
}

Bytes exported(const std::string& wkt)
{
  const auto g =
      geo::Operator_import_from_WKT::local()->execute(0, geo::Geometry::enum_unknown, wkt, nullptr);
  const auto b = geo::Operator_export_to_vm_shape::local()->execute(g.get(), srid, grid(), nullptr,
                                                                    nullptr, nullptr);
  // Copied out while b still holds the buffer, as the pointers come from it.
  return Bytes(b->data(), b->data() + b->size());
}

// Takes its argument by value because the byte buffer wants a non-const pointer; the caller's blob
// stays out of reach.
std::shared_ptr<geo::Geometry> imported(Bytes bytes)
{
  geo::Byte_buffer b(static_cast<int>(bytes.size()), reinterpret_cast<char*>(bytes.data()));
  return geo::Operator_import_from_vm_shape::local()->execute(grid(), b, nullptr);
}

// The written blob, its room from std::realloc and released with the object.
struct Written {
  void* buffer = nullptr;
  int capacity = 0;
  int length = 0;
  // free() accepts null, so an object that was never written to is fine. The buffer must come from
  // the malloc family, which is why this struct is paired with grow_with_realloc.
  ~Written() { std::free(buffer); }
  Bytes bytes() const
  {
    const auto* b = static_cast<const std::uint8_t*>(buffer);
    return Bytes(b, b + length);
  }
};

// With the initial null buffer realloc acts as malloc. On failure it returns null and leaves the
// old block allocated, so the caller still owns it.
void* grow_with_realloc(void* buffer, std::size_t size)
{
  return std::realloc(buffer, size);
}

// Gives the code without its dimension part; the test adds 2 for Z and 1 for M. The text after the
// first space in the type is dropped before comparing. A polygon with one ring is 16, while one
// with a hole, like every type not named here, falls through to 24.
int shape_base_of(const Shape& s)
{
  const std::string base = s.type.substr(0, s.type.find(' '));
  if (base == "POINT")
    return 4;
  if (base == "MULTIPOINT")
    return 8;
  if (base == "LINESTRING")
    return 12;
  if (base == "MULTILINESTRING")
    return 20;
  // A polygon with holes is a multi-part area in the blob's terms.
  if (base == "POLYGON" && s.paths.size() == 1)
    return 16;
  return 24;
}

// The part table of a written blob: the entries after the header and extent.
std::vector<std::int64_t> part_table_of(const Bytes& blob, int point_count)
{
  // Ten bytes of header precede the first varint. Above ten points four extent varints come next
  // and are skipped, then the number of entries, then the entries. Call it only for blobs that
  // have a part table, since otherwise the next varint would be mistaken for the count.
  const std::uint8_t* p = blob.data() + 10;
  const std::uint8_t* end = blob.data() + blob.size();
  std::int64_t v = 0;
  if (point_count > 10)
    for (int i = 0; i < 4; ++i)
      p = VMS_decode_varINT64(p, end, &v);
  std::int64_t n = 0;
  p = VMS_decode_varINT64(p, end, &n);
  std::vector<std::int64_t> out;
  // A decode that runs past the end returns null, which ends the loop even if the count promised
  // more entries.
  for (std::int64_t i = 0; i < n && p != nullptr; ++i) {
    p = VMS_decode_varINT64(p, end, &v);
    out.push_back(v);
  }
  return out;
}

} // namespace

TEST(Compressed_feature, written_blobs_agree_with_the_other_spatial_types_account_of_each_shape)
{
  const std::vector<Shape> rows = shapes();
  // Without a fixed count, an empty or missing data file would skip the loop and the test would
  // pass having checked nothing.
  ASSERT_EQ(rows.size(), 12u);
  for (const Shape& s : rows) {
    SCOPED_TRACE(s.wkt);
    const Bytes source = exported(s.wkt);
    SgCoordRef coordref = reference();
    compressed_feature feature;
    // Has to be set before the read: the reader stores the blob's srid through this pointer and
    // refuses a feature that has none.
    feature.coordref = &coordref;
    int read_type = -1;
    ASSERT_EQ(db_blob_to_compressed_feature(source.data(), static_cast<int>(source.size()),
                                            &feature, &read_type),
              0);
    EXPECT_EQ(coordref.srid, srid);

    Written w;
    // Type 0 lets the writer work out the shape type itself, which the header check below compares
    // with the CSV. The buffer starts null with capacity 0, so this call also goes through the
    // growth routine.
    ASSERT_EQ(db_compressed_feature_to_blob(&feature, 0, grow_with_realloc, &w.buffer, &w.capacity,
                                            &w.length),
              0);
    const Bytes blob = w.bytes();

    // Header: every vertex and one separator between two paths count.
    compressed_feature_header h;
    ASSERT_EQ(db_blob_get_compressed_feature_header(blob.data(), w.length, &h), 0);
    // Paths of 4 and 3 vertices have one separator between them, so the header must count 4 + 3 +
    // 1 = 8 points. A single path has none.
    const int separators = s.paths.size() > 1 ? static_cast<int>(s.paths.size()) - 1 : 0;
    EXPECT_EQ(h.srid, srid);
    EXPECT_EQ(h.point_count, s.points + separators);
    const int z = s.dimension.find('Z') != std::string::npos ? 2 : 0;
    const int m = s.dimension.find('M') != std::string::npos ? 1 : 0;
    EXPECT_EQ(h.shape_type, shape_base_of(s) + z + m);
    EXPECT_EQ(VMS_comp_feature_has_3D(h.shape_type), z != 0);
    EXPECT_EQ(VMS_comp_feature_has_measure(h.shape_type), m != 0);
    EXPECT_EQ(w.length, static_cast<int>(blob.size()));
    EXPECT_EQ(db_compressed_blob_is_valid(blob.data(), w.length), 1);

    // Envelope: from the written extent above 10 points, else the vertices.
    db_envelope e;
    ASSERT_EQ(db_geometry_blob_get_extent(blob.data(), w.length, &coordref, &e), 0);
    EXPECT_DOUBLE_EQ(e.min_x, s.minx);
    EXPECT_DOUBLE_EQ(e.min_y, s.miny);
    EXPECT_DOUBLE_EQ(e.max_x, s.maxx);
    EXPECT_DOUBLE_EQ(e.max_y, s.maxy);

    // Part table: each path's vertices and its separator.
    if (separators > 0) {
      // For paths of 4 and 3 vertices the table is {5}. The last path has no entry, as its end is
      // the end of the points, so there are as many entries as separators.
      const std::vector<std::int64_t> table = part_table_of(blob, h.point_count);
      ASSERT_EQ(table.size(), static_cast<std::size_t>(separators));
      for (int i = 0; i < separators; ++i)
        EXPECT_EQ(table[i], s.paths[i] + 1) << "separator " << i;
    }

    // The written blob reads back as the same shape, path by path.
    const auto g = imported(blob);
    ASSERT_NE(g, nullptr);
    geo::Envelope_2D box;
    g->query_envelope(box);
    EXPECT_DOUBLE_EQ(box.xmin, s.minx);
    EXPECT_DOUBLE_EQ(box.ymax, s.maxy);
    if (!s.paths.empty()) {
      // The cast relies on the CSV: only linestring and polygon rows list paths, and the engine
      // holds both as a Multi_path.
      const auto& mp = static_cast<const geo::Multi_path&>(*g);
      ASSERT_EQ(mp.get_path_count(), static_cast<int>(s.paths.size()));
      // The engine does not count a ring's closing point, while the CSV does: a square has size 4
      // here and 5 in the file, hence the 1 added below.
      const bool rings = s.type.find("POLYGON") != std::string::npos;
      for (int i = 0; i < mp.get_path_count(); ++i)
        EXPECT_EQ(mp.get_path_size(i) + (rings ? 1 : 0), s.paths[i]) << "path " << i;
    } else if (s.type.rfind("MULTIPOINT", 0) == 0) {
      EXPECT_EQ(static_cast<const geo::Multi_point&>(*g).get_point_count(), s.points);
    }

    // With the shape type it was read with, the blob comes back byte for byte.
    Written again;
    ASSERT_EQ(db_compressed_feature_to_blob(&feature, read_type, grow_with_realloc, &again.buffer,
                                            &again.capacity, &again.length),
              0);
    EXPECT_EQ(again.bytes(), source);
  }
}

TEST(Compressed_feature, writer_reuses_its_buffer_and_reports_a_growth_failure)
{
  Compressed c;
  c.shape_type = 12;
  c.entity_byte = 4;
  c.positions = {{0, 0}, {8, 4}, {16, -4}};
  const Bytes source = c.bytes();
  SgCoordRef coordref = reference();
  compressed_feature feature;
  feature.coordref = &coordref;
  ASSERT_EQ(db_blob_to_compressed_feature(source.data(), static_cast<int>(source.size()), &feature,
                                          nullptr),
            0);

  // A buffer with room is written in place; the growth routine is not asked.
  std::vector<std::uint8_t> room(64, 0xEE);
  // This memory belongs to a vector and must never reach realloc, so the growth routine passed
  // here just refuses. Success therefore also proves that it was not needed.
  void* buffer = room.data();
  int capacity = static_cast<int>(room.size());
  int length = 0;
  auto refuse = [](void*, std::size_t) -> void* { return nullptr; };
  ASSERT_EQ(db_compressed_feature_to_blob(&feature, 0, refuse, &buffer, &capacity, &length), 0);
  EXPECT_EQ(buffer, room.data());
  EXPECT_EQ(Bytes(room.begin(), room.begin() + length), source);

  // A buffer too small must grow; a refusal is out of memory, buffer kept.
  capacity = 4;
  EXPECT_EQ(db_compressed_feature_to_blob(&feature, 0, refuse, &buffer, &capacity, &length),
            BLOB_NOMEM);
  EXPECT_EQ(buffer, room.data());
  // After a failed growth both buffer and capacity must still describe the old block, so that the
  // caller can free it or try again.
  EXPECT_EQ(capacity, 4);
}

TEST(Compressed_feature, refusals)
{
  SgCoordRef coordref = reference();
  Compressed one_point;
  one_point.positions = {{5, 7}};
  // Three parts of a line in five points: more than (5 + 2) / 3 allows.
  Compressed crowded;
  crowded.shape_type = 20;
  crowded.entity_byte = 0x42;
  crowded.with_part_table = true;
  crowded.positions = {{0, 0}, {-1, 0}, {1, 1}, {-1, 0}, {2, 2}};
  // Each entry is one vertex plus its separator. The third part is the single point left at the
  // end and has no entry.
  crowded.part_table = {2, 2};
  Compressed crowded_area = crowded;
  crowded_area.shape_type = 24;
  crowded_area.entity_byte = 0x48;
  // Three parts of an area in nine points: more than (9 + 4) / 5 allows.
  crowded_area.positions = {{0, 0}, {0, 4}, {4, 4},  {0, 0}, {-1, 0},
                            {1, 1}, {1, 2}, {-1, 0}, {2, 2}};
  // Four vertices plus a separator, then two plus a separator: 5 + 3 = 8 of the nine positions,
  // leaving one for the last part.
  crowded_area.part_table = {5, 3};

  const struct {
    const char* name;
    Bytes blob;
    int cut; // bytes taken off the feature's data
    int expected;
  } cases[] = {
      {"line parts", crowded.bytes(), 0, -1},
      {"area parts", crowded_area.bytes(), 0, -1},
      {"data shorter than its prefix says", one_point.bytes(), 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    compressed_feature feature;
    feature.coordref = &coordref;
    // The reader takes all of these blobs, so the refusals below come from the writer's own checks
    // on the feature.
    ASSERT_EQ(db_blob_to_compressed_feature(c.blob.data(), static_cast<int>(c.blob.size()),
                                            &feature, nullptr),
              0);
    // After the read, capacity gives the size of the feature's data. Lowering it leaves the length
    // stored in the data's prefix one byte too large, which the writer must notice before it
    // copies.
    feature.capacity -= c.cut;
    Written w;
    EXPECT_EQ(db_compressed_feature_to_blob(&feature, 0, grow_with_realloc, &w.buffer, &w.capacity,
                                            &w.length),
              c.expected);
  }

  // No coordinate reference is attached, and both directions must say so with the same code, the
  // writer even though the feature holds no data.
  compressed_feature orphan;
  const Bytes point = one_point.bytes();
  EXPECT_EQ(
      db_blob_to_compressed_feature(point.data(), static_cast<int>(point.size()), &orphan, nullptr),
      BLOB_NO_COORDREF);
  Written w;
  EXPECT_EQ(db_compressed_feature_to_blob(&orphan, 0, grow_with_realloc, &w.buffer, &w.capacity,
                                          &w.length),
            BLOB_NO_COORDREF);

  compressed_feature feature;
  feature.coordref = &coordref;
  Bytes marker = point;
  marker[0] = 99;
  EXPECT_EQ(db_blob_to_compressed_feature(marker.data(), static_cast<int>(marker.size()), &feature,
                                          nullptr),
            BLOB_INVALID_SHAPE);
  // Length 0 and each proper prefix give the same code. One feature serves all the attempts, so a
  // failed read must not upset the next.
  for (int length = 0; length < static_cast<int>(point.size()); ++length)
    EXPECT_EQ(db_blob_to_compressed_feature(point.data(), length, &feature, nullptr),
              BLOB_TOO_SHORT)
        << length;
}

TEST(Compressed_feature, curved_features_keep_their_stored_extent)
{
  // Eleven points whose arcs reach past their vertices: the data's curve
  // flag keeps the stored extent (0..100) rather than the vertices' 0..10.
  Compressed c;
  c.shape_type = 12;
  c.entity_byte = 4;
  for (int i = 0; i < 11; ++i)
    c.positions.push_back({i, i % 2});
  c.extent[0] = 0;
  c.extent[1] = -50;
  c.extent[2] = 100;
  c.extent[3] = 50;
  Bytes curved = c.bytes();
  // Neighbouring points differ by at most 1 on each axis, so every difference takes one byte: 11
  // pairs make 22. The 8-byte prefix lies just before them, which makes size - 30 its start.
  // Changing the positions above can break this sum.
  const std::size_t prefix = curved.size() - 8 - 22; // 11 one-byte pairs follow the prefix
  curved[prefix + 5] = 8;
  // The same bytes but for the flag, stored extent included, so any difference in the results
  // comes from the flag alone.
  Bytes straight = c.bytes();

  const struct {
    const char* name;
    Bytes blob;
    double min_y, max_x;
  } cases[] = {
      {"curved", curved, -50, 100},
      {"straight", straight, 0, 10},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SgCoordRef coordref{};
    // Origin 0 and one unit, so stored positions and real coordinates are the same numbers.
    coordref.xy_units = 1;
    compressed_feature feature;
    feature.coordref = &coordref;
    ASSERT_EQ(db_blob_to_compressed_feature(k.blob.data(), static_cast<int>(k.blob.size()),
                                            &feature, nullptr),
              0);
    Written w;
    ASSERT_EQ(db_compressed_feature_to_blob(&feature, 0, grow_with_realloc, &w.buffer, &w.capacity,
                                            &w.length),
              0);
    db_envelope e;
    // With eleven points the envelope comes from the extent the writer stored. For the straight
    // line that is the extent recomputed from the vertices, y from 0 and x up to 10, although the
    // source said -50 and 100.
    ASSERT_EQ(db_geometry_blob_get_extent(w.buffer, w.length, &coordref, &e), 0);
    EXPECT_EQ(e.min_y, k.min_y);
    EXPECT_EQ(e.max_x, k.max_x);
  }
}

TEST(Compressed_feature, sizes_flags_and_narrow_varints)
{
  compressed_feature none;
  // The 8 bytes are the prefix alone; a feature that was never filled still counts it.
  EXPECT_EQ(VMS_get_compressed_buffer_size(&none), 8);
  Compressed c;
  c.positions = {{300, -300}}; // two two-byte varints
  const Bytes blob = c.bytes();
  SgCoordRef coordref{};
  compressed_feature feature;
  feature.coordref = &coordref;
  ASSERT_EQ(
      db_blob_to_compressed_feature(blob.data(), static_cast<int>(blob.size()), &feature, nullptr),
      0);
  // 300 does not fit the six value bits of a first byte, so each coordinate takes two bytes: 8 + 2
  // + 2 = 12.
  EXPECT_EQ(VMS_get_compressed_buffer_size(&feature), 12);

  // From 4 to 27 the lowest two bits of a code are its dimension: 6 has Z, 5 has M, 7 has both.
  // Codes outside that range answer 0 even with those bits set, as 3 and 30 do, so the range must
  // be tested before the bits.
  for (int code = 0; code < 32; ++code) {
    const bool in_range = code >= 4 && code <= 27;
    EXPECT_EQ(VMS_comp_feature_has_3D(code), in_range && (code & 2) ? 1 : 0) << code;
    EXPECT_EQ(VMS_comp_feature_has_measure(code), in_range && (code & 1) ? 1 : 0) << code;
  }

  // 2^32 + 5 keeps its low word; -1 stays -1.
  Bytes wide;
  put_varint(wide, (std::int64_t{1} << 32) + 5);
  put_varint(wide, -1);
  std::int32_t v = 0;
  // The narrow decoder still consumes the whole varint, though only 32 bits are kept. If it
  // stopped early, the second decode, which starts at the returned pointer, would not find -1.
  const std::uint8_t* p = VMS_decode_varLONG(wide.data(), wide.data() + wide.size(), &v);
  EXPECT_EQ(v, 5);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(VMS_decode_varLONG(p, wide.data() + wide.size(), &v), wide.data() + wide.size());
  EXPECT_EQ(v, -1);
  // The first byte of the long varint has its continuation flag set and the range ends right after
  // it, so the decode fails.
  EXPECT_EQ(VMS_decode_varLONG(wide.data(), wide.data() + 1, &v), nullptr);
}
