// The geometry storage against the writer's storages: every decoded
// geometry against the writer's input (exact after grid rounding), the
// near-point and envelope searches against the writer's brute-force
// oracles, the block cache's residency and decode counts, and damaged
// storages that must be refused rather than decoded.
#include "engine/index/geometry_storage.h"

#include "geocoding/geocode_exceptions.h"
#include "index_test_support.h"
#include "support/index_encoding.h"

#include "geometry/envelope_2d.h"
#include "geometry/multi_path.h"
#include "geometry/point.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;
using Geometry::Vertex_description;

namespace {

const std::vector<std::uint32_t> field_map = {4, 7};

std::shared_ptr<Geometry_storage_impl> open_storage(const std::string& name)
{
  auto stream = std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(
      index_test::read_file(index_test::data_path(name))));
  auto storage = std::make_shared<Geometry_storage_impl>();
  storage->initialize(stream, field_map);
  return storage;
}

std::vector<std::string> read_lines(const std::string& name)
{
  std::ifstream in(index_test::data_path(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::vector<std::string> split(const std::string& text, const std::string& separator)
{
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = text.find(separator, at);
    out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos)
      return out;
    at = next + separator.size();
  }
}

// The writer's line for a geometry: kind, then parts of "x y [z] [m]".
std::string describe(const Geometry::Geometry& g, bool z, bool m)
{
  std::ostringstream out;
  out.precision(17);
  auto point = [&](double x, double y, double zv, double mv) {
    out << x << ' ' << y;
    if (z)
      out << ' ' << zv;
    if (m)
      out << ' ' << mv;
  };
  if (g.is_empty())
    return "empty";
  if (g.get_geometry_type() == Geometry::Geometry::enum_point) {
    const auto& p = static_cast<const Geometry::Point&>(g);
    out << "point | ";
    point(p.get_x(), p.get_y(), z ? p.get_z() : 0, m ? p.get_m() : 0);
    return out.str();
  }
  const auto& path = static_cast<const Geometry::Multi_path&>(g);
  out << (g.get_geometry_type() == Geometry::Geometry::enum_polygon ? "polygon" : "polyline");
  for (int k = 0; k < path.get_path_count(); ++k) {
    out << " | ";
    for (int i = path.get_path_start(k); i < path.get_path_end(k); ++i) {
      if (i > path.get_path_start(k))
        out << ';';
      const auto xy = path.get_xy(i);
      point(xy.x, xy.y, z ? path.get_attribute_as_dbl(Vertex_description::enum_z, i, 0) : 0,
            m ? path.get_attribute_as_dbl(Vertex_description::enum_m, i, 0) : 0);
    }
  }
  return out.str();
}

// The writer prints Python reprs; compare numbers, not spellings.
std::string normalise(const std::string& line)
{
  std::istringstream in(line);
  std::ostringstream out;
  out.precision(17);
  for (std::string word; in >> word;) {
    for (const std::string& piece : split(word, ";")) {
      char* end = nullptr;
      const double v = std::strtod(piece.c_str(), &end);
      if (end && *end == '\0' && !piece.empty())
        out << v << ' ';
      else
        out << piece << ' ';
    }
  }
  return out.str();
}

struct Storage_case {
  const char* name;
  bool z, m;
};

const Storage_case storages[] = {
    {"shapes_mixed", true, true},
    {"town_projected_streets", false, false},
    {"town_projected_addresses", false, false},
    {"town_projected_areas", false, false},
    {"town_geographic_streets", false, false},
    {"town_geographic_addresses", false, false},
    {"town_geographic_areas", false, false},
};

// A point's coordinates bit for bit, so that equal means the same double.
std::pair<std::uint64_t, std::uint64_t> bits(const Point_2D& p)
{
  std::uint64_t x, y;
  std::memcpy(&x, &p.x, 8);
  std::memcpy(&y, &p.y, 8);
  return std::make_pair(x, y);
}

} // namespace

TEST(Geometry_storage, DecodesEveryRecordInOrderAndAtRandom)
{
  for (const auto& c : storages) {
    SCOPED_TRACE(c.name);
    const auto expected = read_lines(std::string(c.name) + ".txt");
    auto storage = open_storage(std::string(c.name) + ".shs");
    ASSERT_EQ(storage->count(), expected.size());
    for (std::uint32_t i = 0; i < storage->count(); ++i)
      ASSERT_EQ(normalise(describe(*storage->get_geometry(i), c.z, c.m)), normalise(expected[i]))
          << "record " << i;
    // Random order goes through evictions and restarts of every block.
    std::vector<std::uint32_t> order(storage->count());
    for (std::uint32_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    auto fresh = open_storage(std::string(c.name) + ".shs");
    for (const std::uint32_t i : order)
      ASSERT_EQ(normalise(describe(*fresh->get_geometry(i), c.z, c.m)), normalise(expected[i]))
          << "record " << i;
  }
}

// A line or area read from a storage carries its envelope from the start:
// it must be the box of its own vertices to the bit, read in order, at
// random through evictions, and made from the extents a search holds.
TEST(Geometry_storage, AMadeGeometrysEnvelopeIsTheBoxOfItsVertices)
{
  const auto box_of_vertices = [](const Geometry::Multi_path& path) {
    Geometry::Envelope_2D box;
    box.set_empty();
    for (int i = 0; i < path.get_point_count(); ++i)
      box.merge(path.get_xy(i));
    return box;
  };
  const auto check = [&](const std::shared_ptr<Geometry::Geometry>& g, std::uint32_t record) {
    if (g == nullptr || g->get_geometry_type() == Geometry::Geometry::enum_point)
      return;
    Geometry::Envelope_2D held;
    g->query_envelope(held);
    const Geometry::Envelope_2D box = box_of_vertices(static_cast<const Geometry::Multi_path&>(*g));
    EXPECT_EQ(bits(Point_2D(held.xmin, held.ymin)), bits(Point_2D(box.xmin, box.ymin)))
        << "record " << record;
    EXPECT_EQ(bits(Point_2D(held.xmax, held.ymax)), bits(Point_2D(box.xmax, box.ymax)))
        << "record " << record;
  };
  for (const auto& c : storages) {
    SCOPED_TRACE(c.name);
    auto storage = open_storage(std::string(c.name) + ".shs");
    std::vector<std::uint32_t> order(storage->count());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
      order[i] = i;
      check(storage->get_geometry(i), i);
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    auto fresh = open_storage(std::string(c.name) + ".shs");
    for (const std::uint32_t i : order)
      check(fresh->get_geometry(i), i);
    const auto envelope = fresh->get_envelope();
    fresh->get_geometries_indexes(Point_2D(envelope->get_xmin(), envelope->get_ymin()), 1e12);
    for (std::uint32_t i = 0; i < fresh->count(); ++i)
      check(fresh->get_held_geometry(i), i);
  }
}

// The ends told without making a polyline are bit for bit those of the
// polyline, also when reads of ends and of geometries alternate in random
// order through evictions; plain street storages tell every segment's
// ends, and storages of areas or with z and m leave the polyline to be made.
TEST(Geometry_storage, PolylineEndsAreThoseOfTheDecodedPolyline)
{
  for (const auto& c : storages) {
    SCOPED_TRACE(c.name);
    auto made = open_storage(std::string(c.name) + ".shs");
    auto told = open_storage(std::string(c.name) + ".shs");
    std::vector<std::uint32_t> order(made->count());
    for (std::uint32_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    std::size_t polylines = 0, answered = 0;
    std::mt19937 coin(12);
    for (const std::uint32_t i : order) {
      const auto geometry = made->get_geometry(i);
      const bool plain_polyline =
          geometry->get_geometry_type() == Geometry::Geometry::enum_polyline &&
          !geometry->is_empty() && !c.z && !c.m;
      polylines += plain_polyline;
      // Half the records are also made on the storage that tells ends, so
      // that its slots move between the two kinds of read.
      if (coin() & 1)
        told->get_geometry(order[coin() % order.size()]);
      Point_2D first, last;
      if (!told->get_polyline_ends(i, first, last))
        continue;
      ++answered;
      ASSERT_TRUE(plain_polyline) << "record " << i;
      const auto& path = static_cast<const Geometry::Multi_path&>(*geometry);
      EXPECT_EQ(bits(first), bits(path.get_xy(0))) << "record " << i;
      EXPECT_EQ(bits(last), bits(path.get_xy(path.get_point_count() - 1))) << "record " << i;
    }
    EXPECT_EQ(answered, polylines);
  }
}

TEST(Geometry_storage, SearchesMatchTheBruteForceOracle)
{
  for (const auto& c : storages) {
    SCOPED_TRACE(c.name);
    auto storage = open_storage(std::string(c.name) + ".shs");
    for (const auto& line : read_lines(std::string(c.name) + "_queries.txt")) {
      SCOPED_TRACE(line);
      const auto halves = split(line, " | ");
      std::istringstream in(halves[0]);
      std::string kind;
      in >> kind;
      std::istringstream want_in(halves.size() > 1 ? halves[1] : "");
      std::vector<std::uint32_t> want;
      for (std::uint32_t v; want_in >> v;)
        want.push_back(v);
      auto number = [&in] {
        std::string word;
        in >> word;
        return std::strtod(word.c_str(), nullptr);
      };
      if (kind == "near") {
        const double x = number(), y = number(), r = number();
        EXPECT_EQ(storage->get_geometries_indexes(Point_2D(x, y), r), want);
      } else {
        std::uint32_t record = 0;
        in >> record;
        const double x1 = number(), y1 = number(), x2 = number(), y2 = number();
        Envelope e;
        e.set_coords(x1, y1, x2, y2);
        EXPECT_EQ(storage->is_geometry_intersects(record, e), want.at(0) == 1);
      }
    }
  }
}

TEST(Geometry_storage, HeaderGivesFieldEnvelopeAndReference)
{
  auto mixed = open_storage("shapes_mixed.shs");
  EXPECT_EQ(mixed->get_field(), 7u);
  EXPECT_EQ(mixed->block_count(), 12u);
  EXPECT_EQ(mixed->cache_slots(), 10u);
  EXPECT_EQ(mixed->get_spatial_reference()->get_coordinate_system_type(), Spatial_reference::local);
  // origin (1000, 2000), unit 0.5, shift (10, 10), grid maxima from the data.
  Geometry::Envelope_2D e;
  mixed->get_envelope()->query_envelope(e);
  EXPECT_EQ(e.xmin, 995.0);
  EXPECT_EQ(e.ymin, 1995.0);
  EXPECT_GT(e.xmax, 1240.0);

  EXPECT_EQ(open_storage("town_projected_streets.shs")
                ->get_spatial_reference()
                ->get_coordinate_system_type(),
            Spatial_reference::projected);
  EXPECT_EQ(open_storage("town_geographic_areas.shs")
                ->get_spatial_reference()
                ->get_coordinate_system_type(),
            Spatial_reference::geographic);
}

TEST(Geometry_storage, SpatialReferenceTextFallsBackToLocal)
{
  const std::u16string geographic =
      u"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]"
      u"],"
      u"PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  std::u16string with_lone_surrogate = geographic;
  with_lone_surrogate.insert(10, 1, char16_t(0xD800));
  const struct {
    std::u16string text;
    int type;
  } cases[] = {
      {u"", Spatial_reference::local},
      {u"{B286C06B-0879-11D2-AACA-00C04FA33C20}", Spatial_reference::local},
      {u"not a coordinate system", Spatial_reference::local},
      {geographic, Spatial_reference::geographic},
      {with_lone_surrogate, Spatial_reference::geographic},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spatial_reference_from_units(c.text)->get_coordinate_system_type(), c.type);
}

TEST(Geometry_storage, CacheSlotsAreReplacedRoundRobin)
{
  auto storage = open_storage("shapes_mixed.shs"); // 12 blocks of 4 records
  for (std::uint32_t b = 0; b < 10; ++b)
    storage->get_geometry(b * 4);
  EXPECT_EQ(storage->slot_of(0), 0);
  EXPECT_EQ(storage->records_decoded(), 10u);
  storage->get_geometry(40); // block 10 takes slot 0
  EXPECT_EQ(storage->slot_of(0), -1);
  EXPECT_EQ(storage->slot_of(10), 0);
  // Block 0 comes back in slot 1 and decodes again from its start.
  storage->get_geometry(3);
  EXPECT_EQ(storage->slot_of(0), 1);
  EXPECT_EQ(storage->slot_of(1), -1);
  EXPECT_EQ(storage->records_decoded(), 11u + 4u);

  // Backwards inside a block: decoded once, up to the first record asked.
  auto backwards = open_storage("shapes_mixed.shs");
  for (int k = 3; k >= 0; --k)
    backwards->get_geometry(44 + k);
  EXPECT_EQ(backwards->records_decoded(), 4u);
  for (int k = 0; k < 4; ++k)
    backwards->get_geometry(44 + k);
  EXPECT_EQ(backwards->records_decoded(), 4u);
}

TEST(Geometry_storage, RecordsOutsideTheStorageAreRefused)
{
  auto storage = open_storage("shapes_mixed.shs");
  Envelope e;
  e.set_coords(0, 0, 1, 1);
  for (const std::uint32_t record : {storage->count(), 0xFFFFFFFFu}) {
    try {
      storage->get_geometry(record);
      ADD_FAILURE();
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "Geometry index is out of range");
    }
    // Told from the storage of z and m, which makes its polylines, and
    // from a plain one, which reads the record's points.
    for (const auto& tells : {storage, open_storage("town_projected_streets.shs")}) {
      try {
        Point_2D first, last;
        tells->get_polyline_ends(record == storage->count() ? tells->count() : record, first, last);
        ADD_FAILURE();
      } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Geometry index is out of range");
      }
    }
    try {
      storage->is_geometry_intersects(record, e);
      ADD_FAILURE();
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "Geometry index is out of range");
    }
  }
}

TEST(Geometry_storage, DamagedStoragesAreRefused)
{
  // When the refusal comes: at opening, or when the record is read.
  const struct {
    const char* file;
    bool at_open;
  } cases[] = {
      {"shapes_field_9.shs", true},
      {"shapes_ends_decrease.shs", true},
      {"shapes_block_below_headers.shs", true},
      {"shapes_block_too_small.shs", false},
      {"shapes_all_null_zero_bit.shs", false},
      {"shapes_too_many_points.shs", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.at_open) {
      EXPECT_THROW(open_storage(c.file), Unsupported_file_format_exception);
      continue;
    }
    auto storage = open_storage(c.file);
    EXPECT_THROW(for (std::uint32_t i = 0; i < storage->count(); ++i) storage->get_geometry(i),
                 Unsupported_file_format_exception);
  }
  try {
    open_storage("shapes_version2.shs");
    ADD_FAILURE();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Invalid file version");
  }
}

// A block whose header fails to read fails every read of it, also once
// its slot went to another block, and leaves the other blocks' reads as
// they are.
TEST(Geometry_storage, ABlockWhoseHeaderFailsFailsEveryRead)
{
  constexpr std::uint32_t lines = 48, vertices = 2, per_block = 4;
  std::vector<std::int32_t> xy(std::size_t(lines) * vertices * 2);
  for (std::size_t k = 0; k < xy.size(); ++k)
    xy[k] = 500 + static_cast<std::int32_t>(k % 5);
  index_encoding::Polyline_set set{xy, lines, vertices, per_block, 1.0, 0.0, 0.0, 6};
  std::vector<unsigned char> bytes = index_encoding::geometry_storage_bytes(set);
  // Block 1's coordinate decoder claims a tree of no leaves: the
  // continuation bit of its leaf count (64, bit 96 of the block) cleared.
  std::uint32_t header = 0, table = 0, block1 = 0;
  std::memcpy(&header, bytes.data(), 4);
  std::memcpy(&table, bytes.data() + header + 16, 4);
  std::memcpy(&block1, bytes.data() + table + 12, 4);
  bytes[block1 + 12] &= 0xFE;
  auto storage = std::make_shared<Geometry_storage_impl>();
  storage->initialize(
      std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes)), {0});
  ASSERT_GT(storage->block_count(), storage->cache_slots());
  for (int pass = 0; pass < 2; ++pass) {
    for (std::uint32_t r = 0; r < lines; ++r) {
      if (r / per_block == 1) {
        EXPECT_ANY_THROW(storage->get_geometry(r)) << "record " << r;
        continue;
      }
      const auto line = std::dynamic_pointer_cast<Geometry::Multi_path>(storage->get_geometry(r));
      ASSERT_TRUE(line) << "record " << r;
      ASSERT_EQ(line->get_point_count(), static_cast<int>(vertices)) << "record " << r;
      const auto p = line->get_xy(1);
      EXPECT_EQ(p.x, xy[(std::size_t(r) * vertices + 1) * 2]) << "record " << r;
      EXPECT_EQ(p.y, xy[(std::size_t(r) * vertices + 1) * 2 + 1]) << "record " << r;
    }
  }
}

// A block whose fourth record passes the room its header promises fails
// that record at every read, in any order of reads, and its first three
// read back as they were written, however many times the failing record
// was asked for between them, with and without running values.
TEST(Geometry_storage, ARecordThatFailsLeavesTheRecordsBeforeItReadable)
{
  constexpr std::uint32_t lines = 48, vertices = 2, per_block = 4;
  std::vector<std::int32_t> xy(std::size_t(lines) * vertices * 2);
  for (std::size_t k = 0; k < xy.size(); ++k)
    xy[k] = 500 + static_cast<std::int32_t>((k * 7) % 11);
  // Reads by record within each block; 3 fails.
  const std::vector<std::vector<std::uint32_t>> orders = {
      {1, 3, 2, 0, 1, 3, 2}, {3, 1, 2, 0, 3, 0}, {2, 3, 2, 1, 0}, {0, 1, 2, 3, 0, 1, 2}};
  for (const bool running : {false, true}) {
    index_encoding::Polyline_set set{xy, lines, vertices, per_block, 1.0, 0.0, 0.0, 6};
    set.coordinates_from_previous = running;
    std::vector<unsigned char> bytes = index_encoding::geometry_storage_bytes(set);
    // Room for three records of one part and two vertices a block.
    std::uint32_t header = 0, text_units = 0;
    std::memcpy(&header, bytes.data(), 4);
    std::memcpy(&text_units, bytes.data() + header + 32, 4);
    const std::uint32_t room = 3 * (40 + 4 + 8 * vertices) + 20;
    std::memcpy(bytes.data() + header + 36 + 2 * text_units + 48, &room, 4);
    for (const auto& order : orders) {
      auto storage = std::make_shared<Geometry_storage_impl>();
      storage->initialize(
          std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes)), {0});
      ASSERT_GT(storage->block_count(), storage->cache_slots());
      for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t b = 0; b < lines / per_block; ++b) {
          for (const std::uint32_t k : order) {
            const std::uint32_t r = b * per_block + k;
            if (k == 3) {
              EXPECT_ANY_THROW(storage->get_geometry(r)) << "record " << r;
              continue;
            }
            std::shared_ptr<Geometry::Multi_path> line;
            ASSERT_NO_THROW(
                line = std::dynamic_pointer_cast<Geometry::Multi_path>(storage->get_geometry(r)))
                << "running " << running << " record " << r;
            ASSERT_TRUE(line) << "record " << r;
            ASSERT_EQ(line->get_point_count(), static_cast<int>(vertices)) << "record " << r;
            for (int v = 0; v < static_cast<int>(vertices); ++v) {
              const auto p = line->get_xy(v);
              EXPECT_EQ(p.x, xy[(std::size_t(r) * vertices + v) * 2])
                  << "running " << running << " record " << r << " vertex " << v;
              EXPECT_EQ(p.y, xy[(std::size_t(r) * vertices + v) * 2 + 1])
                  << "running " << running << " record " << r << " vertex " << v;
            }
          }
        }
      }
    }
  }
}

TEST(Geometry_storage, CellListsOutsideTheGridOrBlocksAreSkipped)
{
  // shapes_huge_grid claims 2^31 x 2^31 cells over a grid storage of a few
  // dozen elements: a search over all of them must stop where the storage
  // ends instead of walking 2^62 cells.
  for (const char* file : {"shapes_bad_cells.shs", "shapes_huge_grid.shs"}) {
    SCOPED_TRACE(file);
    auto storage = open_storage(file);
    EXPECT_EQ(storage->get_geometries_indexes(Point_2D(2, 2), 100),
              (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(storage->get_blocks_in_bounds({-1000, 1000, -1000, 1000}),
              (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(storage->get_blocks_in_bounds({INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX}),
              (std::vector<std::uint32_t>{0}));
  }
}

TEST(Geometry_storage, SearchesLeaveTheCacheAlone)
{
  auto storage = open_storage("shapes_mixed.shs");
  EXPECT_FALSE(storage->get_geometries_indexes(Point_2D(1100, 2100), 1000).empty());
  EXPECT_EQ(storage->records_decoded(), 0u);
  for (std::uint32_t b = 0; b < storage->block_count(); ++b)
    EXPECT_EQ(storage->slot_of(b), -1);
}

// Searches keep the extents of the blocks they decode apart from the
// cache: searching again decodes nothing, a storage holding the extents of
// one block at a time answers the same, and what is held bounds every
// vertex of the made geometry and makes lone points and two-point lines
// bit for bit as decoding does.
TEST(Geometry_storage, SearchesHoldTheExtentsOfTheBlocksTheyDecode)
{
  for (const auto& c : storages) {
    SCOPED_TRACE(c.name);
    auto storage = open_storage(std::string(c.name) + ".shs");
    auto narrow = open_storage(std::string(c.name) + ".shs");
    narrow->limit_search_extents(1);
    ASSERT_EQ(storage->extent_slots(), storage->block_count());
    Point_2D lower, upper;
    EXPECT_FALSE(storage->get_record_bounds(0, lower, upper));
    EXPECT_EQ(storage->get_held_geometry(0), nullptr);

    std::vector<std::pair<Point_2D, double>> queries;
    for (const auto& line : read_lines(std::string(c.name) + "_queries.txt")) {
      std::istringstream in(line);
      std::string kind;
      double x = 0, y = 0, r = 0;
      if (in >> kind >> x >> y >> r && kind == "near")
        queries.push_back({Point_2D(x, y), r});
    }
    ASSERT_FALSE(queries.empty());
    std::vector<std::vector<std::uint32_t>> first;
    for (const auto& q : queries)
      first.push_back(storage->get_geometries_indexes(q.first, q.second));
    const std::uint64_t searched = storage->blocks_searched();
    EXPECT_GT(searched, 0u);
    for (std::size_t k = 0; k < queries.size(); ++k) {
      EXPECT_EQ(storage->get_geometries_indexes(queries[k].first, queries[k].second), first[k])
          << k;
      EXPECT_EQ(narrow->get_geometries_indexes(queries[k].first, queries[k].second), first[k]) << k;
    }
    EXPECT_EQ(storage->blocks_searched(), searched);
    EXPECT_GT(narrow->blocks_searched(), searched);
    EXPECT_EQ(storage->records_decoded(), 0u);

    // A square over everything holds every block; the memory budget sees it.
    const std::uint32_t before =
        open_storage(std::string(c.name) + ".shs")->mc_get_unajustable_mem();
    const auto envelope = storage->get_envelope();
    storage->get_geometries_indexes(Point_2D(envelope->get_xmin(), envelope->get_ymin()), 1e12);
    EXPECT_GE(storage->mc_get_unajustable_mem(), before + 16ull * storage->count());
    std::size_t points = 0, lines = 0, two_point_lines = 0;
    for (std::uint32_t i = 0; i < storage->count(); ++i) {
      const auto g = storage->get_geometry(i);
      const auto held = storage->get_held_geometry(i);
      if (!storage->get_record_bounds(i, lower, upper)) {
        EXPECT_TRUE(g->is_empty()) << "record " << i;
        EXPECT_EQ(held, nullptr) << "record " << i;
        continue;
      }
      const bool lone = g->get_geometry_type() == Geometry::Geometry::enum_point &&
                        !g->is_empty() && !c.z && !c.m;
      const bool two = g->get_geometry_type() != Geometry::Geometry::enum_point && !c.z && !c.m &&
                       static_cast<const Geometry::Multi_path&>(*g).get_point_count() == 2 &&
                       static_cast<const Geometry::Multi_path&>(*g).get_path_count() == 1;
      points += lone;
      two_point_lines += two;
      // A lone point is always made; so is a line of two points unless it
      // has empty parts besides.
      if (lone) {
        ASSERT_NE(held, nullptr) << "record " << i;
      }
      if (!held)
        continue;
      EXPECT_TRUE(lone || two) << "record " << i;
      lines += two;
      EXPECT_EQ(held->get_geometry_type(), g->get_geometry_type()) << "record " << i;
      EXPECT_EQ(describe(*held, false, false), describe(*g, false, false)) << "record " << i;
      if (g->is_empty())
        continue;
      Geometry::Envelope_2D e;
      g->query_envelope(e);
      EXPECT_TRUE(lower.x < e.xmin && lower.y < e.ymin && e.xmax < upper.x && e.ymax < upper.y)
          << "record " << i;
    }
    if (std::string(c.name).find("addresses") != std::string::npos) {
      EXPECT_GT(points, 0u);
    }
    EXPECT_EQ(lines == 0, two_point_lines == 0);
  }
}

TEST(Geometry_storage, ADamagedBlockFailsEverySearchThatMeetsIt)
{
  // The extents of a block are kept only once the whole block decoded.
  auto storage = open_storage("shapes_too_many_points.shs");
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THROW(storage->get_geometries_indexes(Point_2D(0, 0), 1e12),
                 Unsupported_file_format_exception);
  EXPECT_EQ(storage->blocks_searched(), 0u);
}

TEST(Geometry_storage, OwnConsumptionCountsTablesSlotsAndScratch)
{
  // shapes_mixed: 12 blocks with xy and zm positions, 10 slots per stream,
  // 4 records per block, a 288-byte block buffer, at most 2 parts and 5
  // points a record.
  auto storage = open_storage("shapes_mixed.shs");
  const std::uint32_t expected = static_cast<std::uint32_t>(sizeof(Geometry_storage_impl)) +
                                 16 * 12 + 4 * 12 * 3 + (288 + 4 * 4 + 4) * 10 * 2 + 4 * (2 + 1) +
                                 8 * (5 + 1);
  EXPECT_EQ(storage->own_consumption(), expected);
  // The budget sees the grid storage's fixed memory on top, and the grid's
  // cache as the only adjustable part.
  EXPECT_GT(storage->mc_get_unajustable_mem(), expected);
  EXPECT_GT(storage->mc_get_adjustable_mem_max(), 0u);
}

TEST(Geometry_storage, MutatedStoragesAreReadOrRefusedWithoutHarm)
{
  // Under the sanitizers: every mutant either opens and answers or throws;
  // none reads or writes outside its buffers.
  const auto original = index_test::read_file(index_test::data_path("shapes_mixed.shs"));
  std::mt19937 random(133);
  int opened = 0;
  for (int mutant = 0; mutant < 1500; ++mutant) {
    auto bytes = original;
    for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
      bytes[random() % bytes.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
    try {
      auto storage = std::make_shared<Geometry_storage_impl>();
      storage->initialize(
          std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(bytes)),
          field_map);
      ++opened;
      for (std::uint32_t i = 0; i < storage->count() && i < 200; ++i)
        storage->get_geometry(i);
      storage->get_geometries_indexes(Point_2D(1100, 2100), 50);
      Envelope e;
      e.set_coords(-200, 1000, 1100, 3000);
      if (storage->count() > 0)
        storage->is_geometry_intersects(storage->count() - 1, e);
    } catch (const std::exception&) {
    }
  }
  EXPECT_GT(opened, 0);
}

TEST(Geometry_storage, OnlyLongitudesAreSearchedAgainAcrossTheMeridian)
{
  // Projected and local coordinates beyond ±180 cross no meridian: a
  // second search 360 units over would hand back records far outside the
  // radius (360 m away in the projected town), or every record twice.
  const auto all_once = [](std::vector<std::uint32_t> found) {
    std::sort(found.begin(), found.end());
    return std::adjacent_find(found.begin(), found.end()) == found.end();
  };
  for (const char* file :
       {"town_projected_streets.shs", "town_projected_areas.shs", "shapes_mixed.shs"}) {
    SCOPED_TRACE(file);
    auto storage = open_storage(file);
    const std::shared_ptr<Geometry::Envelope> extent = storage->get_envelope();
    const Point_2D centre((extent->get_xmin() + extent->get_xmax()) / 2,
                          (extent->get_ymin() + extent->get_ymax()) / 2);
    EXPECT_TRUE(all_once(storage->get_geometries_indexes(centre, 1e300)));
    // A box just clear of the data on its right meets nothing, though the
    // same box 360 units back lies over it.
    const Geometry::Envelope right(extent->get_xmax() + 0.5, extent->get_ymin(),
                                   extent->get_xmax() + 360.5, extent->get_ymax());
    for (std::uint32_t record = 0; record < storage->count(); ++record)
      EXPECT_FALSE(storage->is_geometry_intersects(record, right)) << record;
  }
  // Longitudes do wrap: every record is found once in place and once
  // across the meridian by a radius that covers the globe.
  auto geographic = open_storage("town_geographic_streets.shs");
  const std::vector<std::uint32_t> twice =
      geographic->get_geometries_indexes(Point_2D(179.9, -16.0), 1e300);
  EXPECT_EQ(twice.size(), 2 * std::size_t(geographic->count()));
}

// A block that lost its slot and comes back decodes from the nearest point
// its first decoding passed (one every other record), forwards and
// backwards, and reads what a fresh storage reads in order.
TEST(Geometry_storage, ABlockBackInASlotDecodesFromItsNearestResumePoint)
{
  const char* name = "town_projected_addresses";
  const auto expected = read_lines(std::string(name) + ".txt");
  auto storage = open_storage(std::string(name) + ".shs");
  // A block of at least ten records, and ten other blocks to evict it.
  std::uint32_t block = storage->block_count();
  std::uint32_t first_record = 0;
  for (std::uint32_t r = 0; r < storage->count(); ++r) {
    const auto info = storage->block_info_for_record(r);
    if (info.second == 0)
      first_record = r;
    if (info.second == 9) {
      block = info.first;
      break;
    }
  }
  ASSERT_LT(block, storage->block_count());
  ASSERT_GE(storage->block_count(), storage->cache_slots() + 1);
  const auto read = [&](std::uint32_t record) {
    ASSERT_EQ(normalise(describe(*storage->get_geometry(record), false, false)),
              normalise(expected[record]))
        << "record " << record;
  };
  const auto evict = [&] {
    std::uint32_t others = 0;
    for (std::uint32_t r = 0; r < storage->count() && others < storage->cache_slots(); ++r) {
      const auto info = storage->block_info_for_record(r);
      if (info.first != block && info.second == 0 && storage->slot_of(info.first) < 0) {
        read(r);
        ++others;
      }
    }
    ASSERT_EQ(storage->slot_of(block), -1);
  };
  struct Step {
    std::uint32_t in_block;
    std::uint64_t decoded; // records decoded by the read
  };
  // From the start the first time; after an eviction from record 8; behind
  // the slot's first from record 0, on from what the slot holds, and past
  // it from record 4; after another eviction from record 8 again, on, and
  // behind from record 2.
  const Step steps[] = {{9, 10}, {9, 2}, {1, 2}, {2, 1}, {5, 2}, {8, 1}, {9, 1}, {3, 2}};
  evict();
  for (std::size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
    SCOPED_TRACE(i);
    if (i == 1 || i == 5)
      evict();
    const std::uint64_t before = storage->records_decoded();
    read(first_record + steps[i].in_block);
    EXPECT_EQ(storage->records_decoded() - before, steps[i].decoded);
  }
}

// Reads that resume a block part-way go on with the number decoders as
// they stood there: with coordinates coded each from the one before, a
// decoder resumed from a wrong value shifts every vertex after it; with
// part sizes so coded, it gives the line a wrong vertex count. Read
// at random through evictions, every line comes back as written, and the
// points kept to resume from cost the memory budget a few bytes a record.
TEST(Geometry_storage, ResumedReadsGoOnWithTheDecodersRunningValues)
{
  constexpr std::uint32_t lines = 240, vertices = 3, per_block = 12;
  std::vector<std::int32_t> xy(std::size_t(lines) * vertices * 2);
  std::mt19937 random(5);
  std::int32_t x = 9000, y = 4000;
  for (std::size_t k = 0; k < xy.size(); k += 2) {
    x += static_cast<std::int32_t>(random() % 31) - 15;
    y += static_cast<std::int32_t>(random() % 31) - 15;
    xy[k] = x;
    xy[k + 1] = y;
  }
  std::vector<std::uint32_t> order;
  for (int pass = 0; pass < 3; ++pass)
    for (std::uint32_t r = 0; r < lines; ++r)
      order.push_back(r);
  std::shuffle(order.begin(), order.end(), std::mt19937(17));
  const struct {
    const char* name;
    bool coordinates_from_previous, part_sizes_from_previous;
  } codings[] = {
      {"coded from a base", false, false},
      {"coordinates coded from the previous value", true, false},
      {"part sizes coded from the previous value", false, true},
  };
  for (const auto& coding : codings) {
    SCOPED_TRACE(coding.name);
    index_encoding::Polyline_set set{xy, lines, vertices, per_block, 0.25, 10.0, 20.0, 6};
    set.coordinates_from_previous = coding.coordinates_from_previous;
    set.part_sizes_from_previous = coding.part_sizes_from_previous;
    auto storage = std::make_shared<Geometry_storage_impl>();
    storage->initialize(std::make_shared<Bit_stream>(std::make_shared<index_test::Memory_stream>(
                            index_encoding::geometry_storage_bytes(set))),
                        {0});
    ASSERT_GT(storage->block_count(), storage->cache_slots());
    const std::uint64_t opened = storage->mc_get_unajustable_mem();
    for (const std::uint32_t r : order) {
      const auto line = std::dynamic_pointer_cast<Geometry::Multi_path>(storage->get_geometry(r));
      ASSERT_TRUE(line) << "record " << r;
      ASSERT_EQ(line->get_point_count(), static_cast<int>(vertices)) << "record " << r;
      for (std::uint32_t v = 0; v < vertices; ++v) {
        const std::size_t k = (std::size_t(r) * vertices + v) * 2;
        const auto p = line->get_xy(static_cast<int>(v));
        ASSERT_EQ(p.x, 10.0 + xy[k] * 0.25) << "record " << r << " vertex " << v;
        ASSERT_EQ(p.y, 20.0 + xy[k + 1] * 0.25) << "record " << r << " vertex " << v;
      }
    }
    // A read decodes its record and steps past one at most, besides each
    // record stepped past once on the way to a point not yet known.
    EXPECT_LE(storage->records_decoded(), 2 * order.size() + lines);
    const std::uint64_t grown = storage->mc_get_unajustable_mem() - opened;
    EXPECT_GT(grown, 0u);
    EXPECT_LE(grown, 16u * lines);
  }
}

TEST(Geometry_storage, ABlockReadsItsHeaderAgainOnlyInASlotHoldingAnother)
{
  // 30 blocks of 10 four-vertex lines, read at random twice over, so that
  // blocks keep coming back into slots that last held blocks of their own
  // code or of another: every line as written, and with one code for all
  // blocks each block's header read once.
  constexpr std::uint32_t lines = 300, vertices = 4, per_block = 10;
  std::vector<std::int32_t> xy(std::size_t(lines) * vertices * 2);
  std::mt19937 random(3);
  std::int32_t x = 5000, y = 7000;
  for (std::size_t k = 0; k < xy.size(); k += 2) {
    x += static_cast<std::int32_t>(random() % 41) - 20;
    y += static_cast<std::int32_t>(random() % 41) - 20;
    xy[k] = x;
    xy[k + 1] = y;
  }
  struct Case {
    const char* name;
    std::vector<unsigned> code_bits; // by block, repeated
  };
  const Case cases[] = {
      {"one code", {5}},
      {"two codes in turn", {5, 6}},
      {"a third block of another code", {5, 5, 6}},
      {"runs of codes", {5, 5, 5, 6, 6, 7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto storage = std::make_shared<Geometry_storage_impl>();
    storage->initialize(
        std::make_shared<Bit_stream>(
            std::make_shared<index_test::Memory_stream>(index_encoding::geometry_storage_bytes(
                {xy, lines, vertices, per_block, 0.5, 100.0, 200.0, 5}, c.code_bits))),
        {0});
    ASSERT_EQ(storage->block_count(), lines / per_block);
    std::vector<std::uint32_t> order;
    for (int pass = 0; pass < 2; ++pass)
      for (std::uint32_t r = 0; r < lines; ++r)
        order.push_back(r);
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    std::uint64_t starts = 0;
    for (const std::uint32_t r : order) {
      SCOPED_TRACE(r);
      starts += storage->slot_of(storage->block_info_for_record(r).first) < 0;
      const auto line = std::dynamic_pointer_cast<Geometry::Multi_path>(storage->get_geometry(r));
      ASSERT_TRUE(line);
      ASSERT_EQ(line->get_point_count(), static_cast<int>(vertices));
      for (std::uint32_t v = 0; v < vertices; ++v) {
        const std::size_t k = (std::size_t(r) * vertices + v) * 2;
        const auto p = line->get_xy(static_cast<int>(v));
        ASSERT_EQ(p.x, 100.0 + xy[k] * 0.5);
        ASSERT_EQ(p.y, 200.0 + xy[k + 1] * 0.5);
      }
    }
    EXPECT_GT(starts, 2u * storage->block_count());
    if (c.code_bits.size() == 1) {
      EXPECT_EQ(storage->headers_read(), storage->block_count());
    } else {
      EXPECT_GT(storage->headers_read(), storage->block_count());
      EXPECT_LT(storage->headers_read(), starts);
    }
  }
}
