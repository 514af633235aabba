// Geometry blob readers: varints, headers, envelopes, validity, the R*Tree
// widening and the type tables; and that no reader goes past a blob's end.
#include "spatial_sql/blob.h"
#include "spatial_sql/coordref.h"

#include "blob_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Gavlin_spatial_sql;
using namespace spatial_sql_test;

namespace {

// A stored position p reads back as the false origin plus p divided by the units: with false_x
// -100 and units 10, position 5 is -99.5. Fields not passed in, such as the srid, keep the value
// the empty braces give them.
SgCoordRef reference(double false_x, double false_y, double units)
{
  SgCoordRef r{};
  r.false_x = false_x;
  r.false_y = false_y;
  r.xy_units = units;
  return r;
}

// The arguments run min x, min y, max x, max y. EXPECT rather than ASSERT lets one failure still
// show the other three sides, and the comparison tolerates a few units in the last place because a
// sum such as -200 + 0.7 is not exact in binary.
void expect_envelope(const db_envelope& e, double min_x, double min_y, double max_x, double max_y)
{
  EXPECT_DOUBLE_EQ(e.min_x, min_x);
  EXPECT_DOUBLE_EQ(e.min_y, min_y);
  EXPECT_DOUBLE_EQ(e.max_x, max_x);
  EXPECT_DOUBLE_EQ(e.max_y, max_y);
}

} // namespace

TEST(Geometry_blob, varints)
{
  // The first byte carries a continuation flag (0x80), a sign flag (0x40) and six value bits; each
  // later byte carries a continuation flag and seven value bits, lowest group first. So 0x80 0x01
  // is 0 + (1 << 6) = 64, 0xC0 0x01 is the same magnitude negated, and 0x41 is -1.
  const struct {
    Bytes bytes;
    std::int64_t value;
  } cases[] = {
      {{0x41}, -1},
      {{0x3F}, 63},
      {{0x80, 0x01}, 64},
      {{0xC0, 0x01}, -64},
      {{0x00}, 0},
      // The widest magnitudes a file can hold: 2^63 - 1 and 2^63, negated.
      {{0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
       std::numeric_limits<std::int64_t>::max()},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
       -std::numeric_limits<std::int64_t>::max()},
      {{0xC0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02},
       std::numeric_limits<std::int64_t>::min()},
  };
  for (const auto& c : cases) {
    std::int64_t v = 0;
    const auto* end = c.bytes.data() + c.bytes.size();
    // The returned pointer must be exactly one past the varint, because callers chain decodes by
    // passing it back in as the next start.
    EXPECT_EQ(VMS_decode_varINT64(c.bytes.data(), end, &v), end);
    EXPECT_EQ(v, c.value);
  }
  // A continuation flag on the last byte runs past the end.
  const Bytes cut = {0x80, 0x81};
  std::int64_t v = 0;
  EXPECT_EQ(VMS_decode_varINT64(cut.data(), cut.data() + cut.size(), &v), nullptr);
}

TEST(Geometry_blob, compressed_envelopes)
{
  Compressed empty;
  empty.entity_byte = 0;
  empty.shape_type = 0;

  Compressed point;
  point.positions = {{5, 7}};

  // The third running position is a part separator.
  Compressed line;
  line.shape_type = 12;
  line.entity_byte = 2;
  // Counting the separator (-1, 0) as a vertex would drag the minimum from (10, 5) down to (-1,
  // 0), so this expected envelope fails if the reader does not skip it.
  line.positions = {{10, 20}, {30, 5}, {-1, 0}, {40, 50}};

  // Negative coordinates: the maximum must not stay at 0.
  Compressed negative;
  negative.shape_type = 12;
  negative.entity_byte = 2;
  negative.positions = {{-50, -70}, {-30, -20}};

  // More than ten points: the stored extent, whatever the coordinates say.
  Compressed many;
  many.shape_type = 8;
  many.entity_byte = 0x41; // multi-part point
  for (int i = 0; i < 11; ++i)
    many.positions.push_back({i, i});
  // The vertices run from 0 to 10 on both axes, so an answer of 1, 2, 300, 400 can only have come
  // from the stored extent. Its order is min x, min y, max x, max y.
  many.extent[0] = 1, many.extent[1] = 2, many.extent[2] = 300, many.extent[3] = 400;

  const SgCoordRef units10 = reference(-100, -200, 10);
  const SgCoordRef plain = reference(0, 0, 1);
  db_envelope e;

  // An empty shape is a success with an empty envelope, not an error. Both temporaries made by
  // bytes() live until the whole call has finished, so the data pointer stays valid while the
  // reader uses it.
  ASSERT_EQ(
      db_geometry_blob_get_extent(empty.bytes().data(), int(empty.bytes().size()), &plain, &e), 0);
  EXPECT_TRUE(db_envelope_is_empty(e));
  // Compared exactly, since the empty envelope is marked by this precise value and a merely close
  // one would be taken for a coordinate.
  EXPECT_EQ(e.min_x, 9.999e+35);

  const Bytes p = point.bytes();
  ASSERT_EQ(db_geometry_blob_get_extent(p.data(), int(p.size()), &units10, &e), 0);
  // Position (5, 7) on a grid with origin (-100, -200) and ten units: x is -100 + 0.5 and y is
  // -200 + 0.7. A single point gives an envelope whose minimum and maximum are equal.
  expect_envelope(e, -99.5, -199.3, -99.5, -199.3);

  const Bytes l = line.bytes();
  ASSERT_EQ(db_geometry_blob_get_extent(l.data(), int(l.size()), &plain, &e), 0);
  expect_envelope(e, 10, 5, 40, 50);

  const Bytes n = negative.bytes();
  ASSERT_EQ(db_geometry_blob_get_extent(n.data(), int(n.size()), &plain, &e), 0);
  expect_envelope(e, -50, -70, -30, -20);

  const Bytes m = many.bytes();
  ASSERT_EQ(db_geometry_blob_get_extent(m.data(), int(m.size()), &plain, &e), 0);
  expect_envelope(e, 1, 2, 300, 400);

  // Positions mean nothing without an origin and a scale, so a null coordinate reference is
  // refused with its own code instead of being read as an identity grid.
  EXPECT_EQ(db_geometry_blob_get_extent(p.data(), int(p.size()), nullptr, &e), BLOB_NO_COORDREF);
  // The buffer is complete; just the length passed in is too small. The reader has to trust the
  // length, not what the bytes themselves claim.
  EXPECT_EQ(db_geometry_blob_get_extent(p.data(), 9, &plain, &e), BLOB_TOO_SHORT);
  Bytes bad_marker = p;
  // The first byte is the marker that identifies the blob, so a wrong one is refused even though
  // everything after it is well formed.
  bad_marker[0] = 99;
  EXPECT_EQ(db_geometry_blob_get_extent(bad_marker.data(), int(bad_marker.size()), &plain, &e),
            BLOB_INVALID_SHAPE);
}

TEST(Geometry_blob, compressed_header_and_entity_types)
{
  // For 0x41, 0x42 and 0x48 the result is 256 plus the low bits, for example 0x48 gives 256 + 8 =
  // 264. 101 and 166 do not follow that sum, as 101 also has bit 0x40 set yet maps to 1257, so
  // they need cases of their own in the mapping.
  const struct {
    int byte;
    int entity;
  } cases[] = {{0, 0},      {1, 1},      {8, 8},      {0x41, 257},
               {0x42, 258}, {0x48, 264}, {101, 1257}, {166, 1066}};
  for (const auto& c : cases) {
    Compressed blob;
    blob.entity_byte = c.byte;
    // Three different non-zero bytes, so a reader that drops one or joins them in the wrong order
    // cannot return the right srid by luck.
    blob.srid = 0x123456;
    const Bytes b = blob.bytes();
    compressed_feature_header h{};
    ASSERT_EQ(db_blob_get_compressed_feature_header(b.data(), int(b.size()), &h), 0);
    EXPECT_EQ(h.entity_type, c.entity) << c.byte;
    EXPECT_EQ(h.srid, 0x123456);
  }
}

TEST(Geometry_blob, compressed_validity)
{
  Compressed point;
  point.positions = {{5, 7}};
  // Still typed as a single point but with two positions: the point count has to agree with the
  // shape type.
  Compressed two_point_point = point;
  two_point_point.positions.push_back({6, 8});
  Compressed empty;
  empty.entity_byte = 0;
  Compressed multi_line;
  multi_line.shape_type = 20;
  multi_line.entity_byte = 0x42;
  multi_line.with_part_table = true;
  // An entry counts a part's vertices and its separator: two vertices plus (-1, 0) make 3. The
  // last part gets no entry, so two parts need one.
  multi_line.part_table = {3};
  multi_line.positions = {{0, 0}, {1, 1}, {-1, 0}, {5, 5}, {6, 6}};
  Compressed short_part = multi_line;
  // An entry of 2 leaves one vertex once the separator is taken off, and a line part needs two.
  short_part.part_table = {2};
  Compressed reversed_extent;
  reversed_extent.shape_type = 8;
  reversed_extent.entity_byte = 0x41;
  for (int i = 0; i < 11; ++i)
    reversed_extent.positions.push_back({i, i});
  // Minimum x becomes 10 and maximum x 0. The eleven points above matter, because the extent is
  // stored only when there are more than ten.
  reversed_extent.extent[0] = 10, reversed_extent.extent[2] = 0, reversed_extent.extent[3] = 10;

  // A valid blob ends exactly where its data does, so one spare byte after an otherwise good point
  // makes it invalid.
  Bytes trailing = point.bytes();
  trailing.push_back(0);

  const struct {
    const char* name;
    Bytes blob;
    int valid;
  } cases[] = {
      {"point", point.bytes(), 1},
      {"two-point point", two_point_point.bytes(), 0},
      {"empty", empty.bytes(), 1},
      {"multi-part line", multi_line.bytes(), 1},
      {"part shorter than a line", short_part.bytes(), 0},
      {"reversed extent", reversed_extent.bytes(), 0},
      {"trailing byte", trailing, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db_compressed_blob_is_valid(c.blob.data(), int(c.blob.size())), c.valid) << c.name;
}

TEST(Geometry_blob, geopackage_headers_and_envelopes)
{
  const Bytes point = wkb_points(1, {{3, 4}});
  db_envelope e;
  geopackage_geometry_header h{};

  // Flag 0x20 marks an extended geometry, which the header reader turns down as an entity it does
  // not handle. Its sibling below has ordinary flags but a version byte of 1 and fails with a
  // different code.
  const Bytes extended = geopackage(0x21, 4326, point);
  EXPECT_EQ(db_geopackage_blob_get_geometry_header(extended.data(), int(extended.size()), &h),
            BLOB_INVALID_ENTITY);
  const Bytes version1 = geopackage(0x01, 4326, point, {}, 1);
  EXPECT_EQ(db_geopackage_blob_get_geometry_header(version1.data(), int(version1.size()), &h),
            BLOB_INVALID_SHAPE);

  // Empty, little-endian: the empty envelope without reading the WKB.
  const Bytes empty = geopackage(0x11, 4326, wkb_points(1, {{NAN, NAN}}));
  ASSERT_EQ(db_geopackage_blob_get_extent(empty.data(), int(empty.size()), nullptr, &e), 0);
  EXPECT_TRUE(db_envelope_is_empty(e));

  // Big-endian header with an envelope.
  const Bytes big = geopackage(0x02, 27700, point, {1.5, 2.5, -3.5, -2.25});
  ASSERT_EQ(db_geopackage_blob_get_geometry_header(big.data(), int(big.size()), &h), 0);
  EXPECT_EQ(h.srs_id, 27700);
  EXPECT_EQ(h.wkb_type, 1u);
  EXPECT_EQ(h.envelope_indicator, 1);
  ASSERT_EQ(db_geopackage_blob_get_extent(big.data(), int(big.size()), nullptr, &e), 0);
  expect_envelope(e, 1.5, -3.5, 2.5, -2.25);

  // No envelope in the header: the WKB's own.
  const Bytes line = geopackage(0x01, 4326, wkb_points(2, {{1, 9}, {-4, 2}, {3, 3}}));
  ASSERT_EQ(db_geopackage_blob_get_geometry_header(line.data(), int(line.size()), &h), 0);
  EXPECT_EQ(h.envelope_indicator, 0);
  ASSERT_EQ(db_geopackage_blob_get_extent(line.data(), int(line.size()), nullptr, &e), 0);
  expect_envelope(e, -4, 2, 3, 9);

  // Malformed WKB behind a good header is an error, not an exception.
  Bytes broken = line;
  // Four bytes cut the last y coordinate in half, while the header and the WKB's point count still
  // look right.
  broken.resize(broken.size() - 4);
  EXPECT_NE(db_geopackage_blob_get_extent(broken.data(), int(broken.size()), nullptr, &e), 0);

  std::uint32_t type = 0;
  // Starts at -1 so that the 0 expected for the empty geometry further down has to be written by
  // the call.
  int parts = -1;
  // Just a byte order, a type and a count of 3, with no parts behind it: the info reader must take
  // the count from the WKB prefix without walking the parts. The type comes back as written, 1004,
  // with its Z offset kept.
  Bytes multi = {1};
  put_u32(multi, 1004, true);
  put_u32(multi, 3, true);
  const Bytes multipoint = geopackage(0x01, 4326, multi);
  ASSERT_EQ(
      db_geopackage_blob_get_info(multipoint.data(), int(multipoint.size()), 1, &type, &parts), 0);
  EXPECT_EQ(type, 1004u);
  EXPECT_EQ(parts, 3);
  ASSERT_EQ(db_geopackage_blob_get_info(empty.data(), int(empty.size()), 1, &type, &parts), 0);
  EXPECT_EQ(parts, 0);
}

// A collection's extent without an envelope in the header comes from all
// its parts, whatever they are and however deep they nest. Envelopes from
// GEOS: GEOSGeom_extractUniquePoints_r of the WKT, then GEOSGeom_getXMin_r
// and its siblings.
TEST(Geometry_blob, geopackage_collection_extent_from_its_parts)
{
  // GEOMETRYCOLLECTION (POINT (3 -1), LINESTRING (-2 6, 1 1),
  // GEOMETRYCOLLECTION (POINT (7 2)), POINT EMPTY): -2 7 -1 6.
  Bytes nested = {0};
  put_u32(nested, 7, false);
  put_u32(nested, 1, false);
  nested.push_back(0);
  put_u32(nested, 1, false);
  put_double(nested, 7, false);
  put_double(nested, 2, false);
  const Bytes mixed = wkb_collection({wkb_points(1, {{3, -1}}), wkb_points(2, {{-2, 6}, {1, 1}}),
                                      nested, wkb_points(1, {{NAN, NAN}})});
  // GEOMETRYCOLLECTION (MULTIPOINT Z (1e300 -4 1, 2 5 1),
  // POLYGON ((0 0, 1 0, 1 -9, 0 0))): 0 1e300 -9 5.
  Bytes multipoint = {1};
  put_u32(multipoint, 1004, true);
  put_u32(multipoint, 2, true);
  // Points of three doubles: a walker stepping by two would take a z of 1 for the next x and lose
  // its place. The large 1e300 also shows that the extent is kept in double precision.
  const double vertices[2][3] = {{1e300, -4, 1}, {2, 5, 1}};
  for (const auto& vertex : vertices) {
    multipoint.push_back(1);
    put_u32(multipoint, 1001, true);
    for (double v : vertex)
      put_double(multipoint, v, true);
  }
  Bytes polygon = {1};
  // Type 3, then one ring, then four points. A polygon has this extra level of counts, which line
  // strings and points lack.
  put_u32(polygon, 3, true);
  put_u32(polygon, 1, true);
  put_u32(polygon, 4, true);
  for (double v : {0.0, 0.0, 1.0, 0.0, 1.0, -9.0, 0.0, 0.0})
    put_double(polygon, v, true);
  const Bytes parts = wkb_collection({multipoint, polygon}, false);
  // Nested 100,000 deep around one point.
  Bytes deep;
  // Each level is nine bytes: byte order, type and a count of 1. A walker that recursed once per
  // level would need 100,000 stack frames here, so a change to the walk must keep its depth off
  // the call stack.
  for (int i = 0; i < 100000; ++i) {
    deep.push_back(1);
    put_u32(deep, 7, true);
    put_u32(deep, 1, true);
  }
  const Bytes point = wkb_points(1, {{-5, 8}});
  deep.insert(deep.end(), point.begin(), point.end());

  db_envelope e;
  const struct {
    const char* name;
    Bytes wkb;
    double expected[4]; // min x, min y, max x, max y
  } cases[] = {
      {"mixed and nested", mixed, {-2, -1, 7, 6}},
      {"multi part and polygon, big-endian", parts, {0, -9, 1e300, 5}},
      {"nested 100,000 deep", deep, {-5, 8, -5, 8}},
  };
  for (const auto& c : cases) {
    const Bytes blob = geopackage(0x01, 4326, c.wkb);
    ASSERT_EQ(db_geopackage_blob_get_extent(blob.data(), int(blob.size()), nullptr, &e), 0)
        << c.name;
    expect_envelope(e, c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
  }

  // No parts, or only empty ones: the empty envelope.
  for (const Bytes& empty : {wkb_collection({}), wkb_collection({wkb_collection({})}),
                             wkb_collection({wkb_points(1, {{NAN, NAN}})})}) {
    const Bytes blob = geopackage(0x01, 4326, empty);
    ASSERT_EQ(db_geopackage_blob_get_extent(blob.data(), int(blob.size()), nullptr, &e), 0);
    EXPECT_TRUE(db_envelope_is_empty(e));
  }

  // A collection that claims more than it holds, or holds a part the
  // library cannot read, is refused.
  Bytes cut = geopackage(0x01, 4326, mixed);
  // The byte lost belongs to the trailing empty point. That part adds nothing to the extent, yet
  // it still has to be complete.
  cut.pop_back();
  Bytes claims_more = geopackage(0x01, 4326, wkb_collection({point}));
  // Byte 13 is the low byte of the part count: 8 bytes of header, 1 of byte order and 4 of type
  // come before it. The collection now claims two parts and holds one.
  claims_more[13] = 2;
  // A point is empty only when both coordinates are NaN; with just one NaN it is malformed.
  const Bytes bad_part = geopackage(0x01, 4326, wkb_collection({point, wkb_points(1, {{1, NAN}})}));
  const Bytes unknown_part = geopackage(0x01, 4326, wkb_collection({point, wkb_points(8, {})}));
  for (const Bytes& refused : {cut, claims_more, bad_part, unknown_part})
    EXPECT_NE(db_geopackage_blob_get_extent(refused.data(), int(refused.size()), nullptr, &e), 0);
}

TEST(Geometry_blob, geopackage_validity)
{
  const Bytes point = wkb_points(1, {{3, 4}});
  Bytes bad_order = geopackage(0x01, 0, point);
  // Byte 8 is the first WKB byte, straight after a header that has no envelope. Only 0 and 1 are
  // byte orders.
  bad_order[8] = 2;
  // The flag cases split by bits: 0x41 sets a reserved bit, and 0x0B is little-endian with
  // indicator 5, since 0x0A >> 1 is 5. The last case fills the blob with 0x47, so the first magic
  // byte, G, matches and the second, P, does not.
  const struct {
    const char* name;
    Bytes blob;
    int valid;
  } cases[] = {
      {"point", geopackage(0x01, 4326, point), 1},
      {"srs -1", geopackage(0x01, -1, point), 1},
      {"srs -2", geopackage(0x01, -2, point), 0},
      {"reserved bit", geopackage(0x41, 4326, point), 0},
      {"indicator 5", geopackage(0x0B, 4326, point), 0},
      {"type 8", geopackage(0x01, 4326, wkb_points(8, {})), 0},
      {"type 3003", geopackage(0x01, 4326, wkb_points(3003, {})), 1},
      {"WKB byte order 2", bad_order, 0},
      {"no magic", Bytes(30, 0x47), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db_geopackage_is_valid(c.blob.data(), int(c.blob.size())), c.valid) << c.name;
}

TEST(Geometry_blob, rtree_widening_keeps_the_envelope_inside_the_float_box)
{
  db_envelope e{0, 0, 1, 1};
  db_expand_envelope_for_rtree(&e);
  // At 0 and 1 the margin is 2^-22. That is two float steps above 1, so 1 + d survives the
  // conversion to single precision unchanged.
  const double d = std::ldexp(1.0, -22);
  expect_envelope(e, -d, -d, 1 + d, 1 + d);

  // Values that single precision cannot hold: the float box still contains
  // the double envelope (float rounding is to nearest).
  db_envelope big{123456.789012, -98765.4321098, 123999.000123, -98000.1};
  const db_envelope original = big;
  db_expand_envelope_for_rtree(&big);
  EXPECT_LE(static_cast<float>(big.min_x), original.min_x);
  EXPECT_LE(static_cast<float>(big.min_y), original.min_y);
  EXPECT_GE(static_cast<float>(big.max_x), original.max_x);
  EXPECT_GE(static_cast<float>(big.max_y), original.max_y);
}

TEST(Geometry_blob, type_code_tables)
{
  // The result is a base code plus 2 for Z and 1 for M: type 5 with both is 16 + 3 = 19, and type
  // 11 with M alone is 24 + 1 = 25. Types without a shape code, such as 2 and 12, give 0 whatever
  // the flags.
  EXPECT_EQ(db_ogc_to_shape_sql_type(1, false, false), 4);
  EXPECT_EQ(db_ogc_to_shape_sql_type(5, true, true), 19);
  EXPECT_EQ(db_ogc_to_shape_sql_type(11, false, true), 25);
  EXPECT_EQ(db_ogc_to_shape_sql_type(2, true, false), 0);
  EXPECT_EQ(db_ogc_to_shape_sql_type(12, false, false), 0);
  // The thousands digit picks the dimension: none is 2, 1000 is 3, 2000 is 5 and 3000 is 4. Codes
  // outside the table, such as 7 and -1, come back as type 0 with dimension 4.
  const struct {
    int in, ogc, dimension;
  } cases[] = {{0, 0, 2},    {3, 5, 2},    {1000, 0, 3}, {1006, 11, 3}, {2001, 1, 5},
               {3001, 1, 4}, {3000, 0, 4}, {7, 0, 4},    {-1, 0, 4}};
  for (const auto& c : cases) {
    // Seeded with a value the table never yields, so an output left unset for an unknown code
    // shows up as a failure.
    int ogc = -9, dimension = -9;
    db_new_geo_type_to_old(c.in, &ogc, &dimension);
    EXPECT_EQ(ogc, c.ogc) << c.in;
    EXPECT_EQ(dimension, c.dimension) << c.in;
  }
}

TEST(Geometry_blob, readers_stay_inside_every_prefix_and_byte_flip)
{
  Compressed line;
  line.shape_type = 12;
  line.entity_byte = 2;
  // The large jumps between positions need varints of several bytes, so some of the cuts below
  // land in the middle of one.
  line.positions = {{10, 20}, {30000, 5}, {-1, 0}, {40, -5000000}};
  // Twelve positions and a part table put both optional blocks, extent and part table, into the
  // blob, so that each gets cut and flipped too.
  Compressed multi;
  multi.shape_type = 24;
  multi.entity_byte = 0x48;
  multi.with_part_table = true;
  multi.part_table = {5};
  for (int i = 0; i < 12; ++i)
    multi.positions.push_back({i * 1000, -i * 77});
  const std::vector<Bytes> compressed = {line.bytes(), multi.bytes()};
  const std::vector<Bytes> geopackages = {
      geopackage(0x03, 4326, wkb_points(2, {{1, 2}, {3, 4}}), {1, 3, 2, 4}),
      geopackage(0x01, 4326, wkb_points(2, {{1, 2}, {3, 4}, {5, 6}})),
  };
  const SgCoordRef plain = reference(0, 0, 1);
  auto exercise = [&](const Bytes& original, bool is_geopackage) {
    for (std::size_t cut = 0; cut <= original.size(); ++cut) {
      // A flip of -1 leaves the prefix intact. The cast of cut matters: compared with an unsigned
      // size, -1 would convert to a huge number and the loop would never run.
      for (int flip = -1; flip < int(cut); ++flip) {
        // An exact-size heap copy, so that AddressSanitizer sees any read
        // past the end.
        std::vector<std::uint8_t> copy(original.begin(), original.begin() + long(cut));
        if (flip >= 0)
          copy[std::size_t(flip)] ^= 0xFF;
        // A cut of 0 passes a null pointer with length 0, so the readers must check the length
        // before they touch the data.
        auto* data = copy.empty() ? nullptr : new std::uint8_t[copy.size()];
        if (data != nullptr)
          std::memcpy(data, copy.data(), copy.size());
        db_envelope e;
        const int length = int(copy.size());
        if (is_geopackage) {
          geopackage_geometry_header h;
          std::uint32_t type;
          int parts;
          // Return codes are ignored, since a flipped blob may be good or bad. What counts is that
          // no call reads outside the allocation, which needs a build with AddressSanitizer to be
          // noticed reliably.
          db_geopackage_blob_get_geometry_header(data, length, &h);
          db_geopackage_blob_get_extent(data, length, nullptr, &e);
          db_geopackage_is_valid(data, length);
          db_geopackage_blob_get_info(data, length, 1, &type, &parts);
        } else {
          compressed_feature_header h;
          db_blob_get_compressed_feature_header(data, length, &h);
          const int rc = db_geometry_blob_get_extent(data, length, &plain, &e);
          db_compressed_blob_is_valid(data, length);
          // Only unflipped proper prefixes have a known answer: a flipped byte could by chance
          // give another valid blob.
          if (cut < original.size() && cut >= 18 && flip < 0) {
            EXPECT_NE(db_compressed_blob_is_valid(data, length), 1) << cut;
          }
          (void)rc;
        }
        delete[] data;
      }
    }
  };
  for (const Bytes& b : compressed)
    exercise(b, false);
  for (const Bytes& b : geopackages)
    exercise(b, true);
}
