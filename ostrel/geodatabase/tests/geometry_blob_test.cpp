// Geometry columns through the command: the three blob formats written and
// read back, the GeoPackage header byte by byte, refusals of damaged
// headers without reading past the blob, and projection on the way in and
// out.
#include "storage_fixture.h"

#include "geodatabase/database_command.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/geometry_convert.h"
#include "geodatabase/geopackage_blob.h"

#include "geometry/envelope.h"
#include "geometry/operators/operator_simplify.h"
#include "geometry/operators/operator_wkb.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/operators/simple_polygon_wkb.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "test_data_dir.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using Type = Database_command::Type;
using Geometry::Spatial_reference;

namespace {

// enum_unknown sets no expected type, so one helper parses the points, lines and polygons used
// below.
std::shared_ptr<Geometry::Geometry> from_wkt(const std::string& wkt)
{
  return Geometry::Operator_import_from_WKT::local()->execute(0, Geometry::Geometry::enum_unknown,
                                                              wkt, nullptr);
}

// A missing geometry becomes the text "null", the same word the GDAL data file uses for one, so
// both cases can be compared as strings.
std::string to_wkt(const std::shared_ptr<Geometry::Geometry>& geometry)
{
  return geometry ? Geometry::Operator_export_to_WKT::local()->execute(0, *geometry, nullptr)
                  : std::string("null");
}

// The same text but for coordinates within the tolerance: compressed
// shapes store coordinates on the column's grid.
bool same_shape(const std::string& a, const std::string& b, double tolerance)
{
  // One cursor per string, because two spellings of the same number can differ in length: against
  // "10", the text "10.0000000001" moves its cursor by 13 characters and the other by 2.
  std::size_t i = 0;
  std::size_t j = 0;
  auto is_number_start = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; };
  while (i < a.size() && j < b.size()) {
    // A number is taken whole when both cursors stand at the start of one. Otherwise single
    // characters must match, so a digit facing a letter or a bracket ends the comparison as
    // different.
    if (is_number_start(a[i]) && is_number_start(b[j])) {
      std::size_t used_a = 0;
      std::size_t used_b = 0;
      const double x = std::stod(a.substr(i), &used_a);
      const double y = std::stod(b.substr(j), &used_b);
      if (std::abs(x - y) > tolerance)
        return false;
      i += used_a;
      j += used_b;
    } else if (a[i++] != b[j++]) {
      return false;
    }
  }
  // Both strings must be used up. Without this a text that is merely the beginning of the other
  // would count as the same shape.
  return i == a.size() && j == b.size();
}

// Each test gets its own database with the one table T. store and read go through the geometry
// conversion under test, while blob and put_blob move raw bytes past it, so a test can check the
// stored bytes without the reader, or feed the reader bytes that no writer made.
class Geometry_blob_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    db_ = Sqlite::create_temp_database(true, 4096);
    db_->execute_sql_("create table T(oid integer primary key, shape blob)");
  }

  // Prepares a statement whose geometry column has the given blob format and reference. The type
  // is query for the insert statements passed here as well. Each call builds a new Spatial_ref, so
  // commands made here share no reference object.
  std::unique_ptr<Database_command> command(const std::string& sql, Geometry_storage storage,
                                            int wkid)
  {
    auto c = db_->create_database_command_();
    c->set_sql(sql);
    c->set_geometry_storage(storage);
    c->set_spatial_ref(Spatial_ref::initialize(Spatial_reference::create(wkid)));
    c->prepare(Type::query, nullptr);
    return c;
  }
  // Stores the geometry as row `oid` and gives the blob stored.
  std::vector<unsigned char> store(long long oid, const std::shared_ptr<Geometry::Geometry>& g,
                                   Geometry_storage storage, int wkid = 4326,
                                   bool known_simple = false)
  {
    // oid is the primary key, so "or replace" lets a test store to the same row again, in another
    // format too, without clearing the table.
    auto insert = command("insert or replace into T values (?, ?)", storage, wkid);
    insert->bind(1, oid);
    insert->bind_geometry(2, g, known_simple);
    insert->execute();
    return blob(oid);
  }
  // Reads the column with no storage format or reference set, which gives the bytes as they lie in
  // the table.
  std::vector<unsigned char> blob(long long oid)
  {
    auto read = db_->create_database_command_();
    read->set_sql("select shape from T where oid = " + std::to_string(oid));
    read->prepare(Type::query, nullptr);
    EXPECT_TRUE(read->next());
    // NULL comes back as an empty vector, so a caller cannot tell it from a blob of no bytes.
    return read->is_null(0) ? std::vector<unsigned char>() : read->get_as_bytes(0);
  }
  // Binds the bytes as a plain blob with no geometry conversion, which is how damaged or foreign
  // blobs get into the table.
  void put_blob(long long oid, const std::vector<unsigned char>& bytes)
  {
    auto insert = db_->create_database_command_();
    insert->set_sql("insert or replace into T values (?, ?)");
    insert->prepare(Type::insert, nullptr);
    insert->bind(1, oid);
    insert->bind(2, bytes);
    insert->execute();
  }
  std::shared_ptr<Geometry::Geometry> read(long long oid, Geometry_storage storage, int wkid = 4326)
  {
    auto c = command("select shape from T where oid = " + std::to_string(oid), storage, wkid);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(c->next());
    return c->get_as_geometry(0);
  }

  std::shared_ptr<Database> db_;
};

// The length of the WKB alone, to be set against the stored blob's length, which also counts the
// header.
std::size_t wkb_size(const std::shared_ptr<Geometry::Geometry>& g)
{
  return static_cast<std::size_t>(
      Geometry::Operator_export_to_WKB::local()->execute(0, *g, nullptr)->size());
}

// Copies the bytes out because an offset into a blob need not be aligned for a double. The value
// is taken in the machine's byte order, and offset + 8 must not pass the end of the blob.
double double_at(const std::vector<unsigned char>& blob, std::size_t offset)
{
  double value = 0;
  std::memcpy(&value, blob.data() + offset, sizeof value);
  return value;
}

TEST_F(Geometry_blob_test, geopackage_blobs_carry_an_envelope_only_past_160_bytes_of_wkb)
{
  const std::vector<unsigned char> point =
      store(1, std::make_shared<Geometry::Point>(1.5, -2.5), Geometry_storage::geopackage);
  // 8 bytes of header and 21 of WKB: one for the byte order, four for the type and two doubles of
  // eight.
  ASSERT_EQ(29u, point.size());
  EXPECT_EQ('G', point[0]);
  EXPECT_EQ('P', point[1]);
  // The version byte counts from zero: 0 stands for version 1 of the blob format.
  EXPECT_EQ(0, point[2]);
  // The flags byte: bit 0 set for a little-endian header, envelope indicator 0 in bits 1 to 3, and
  // the empty bit clear.
  EXPECT_EQ(0x01, point[3]);
  // The srs id follows the flags in little-endian order: 4326 is 0x10E6, hence E6 10 00 00.
  EXPECT_EQ((std::vector<unsigned char>{0xE6, 0x10, 0, 0}),
            std::vector<unsigned char>(point.begin() + 4, point.begin() + 8));

  bool saw_small = false;
  bool saw_large = false;
  // Each vertex adds 16 bytes of WKB, so lines of 2 to 14 vertices fall on both sides of the
  // 160-byte limit.
  for (int n = 2; n <= 14; ++n) {
    std::ostringstream wkt;
    wkt << "LINESTRING (";
    for (int i = 0; i < n; ++i)
      wkt << (i ? ", " : "") << i << ' ' << (i % 2 ? 30 - i : -i);
    wkt << ')';
    const auto line = from_wkt(wkt.str());
    const std::size_t wkb = wkb_size(line);
    const std::vector<unsigned char> stored = store(n, line, Geometry_storage::geopackage);
    // The limit is on the WKB alone and is strict: exactly 160 bytes would still go without an
    // envelope.
    const bool large = wkb > 160;
    (large ? saw_large : saw_small) = true;
    // An envelope of four doubles takes the header from 8 to 8 + 32 = 40 bytes.
    ASSERT_EQ((large ? 40 : 8) + wkb, stored.size()) << wkt.str();
    // 0x03 is the little-endian bit plus envelope indicator 1 shifted left by one, the envelope of
    // x and y alone.
    EXPECT_EQ(large ? 0x03 : 0x01, stored[3]) << wkt.str();
    if (large) {
      // The envelope lies in the order min x, max x, min y, max y, at offsets 8, 16, 24 and 32. It
      // is not stored as two corner points.
      EXPECT_EQ(0.0, double_at(stored, 8));
      EXPECT_EQ(n - 1.0, double_at(stored, 16));
      // Even vertices have y = -i, so the lowest y belongs to the last even index: 12 for n = 13
      // and for n = 14. Odd vertices have y = 30 - i, which is highest at i = 1, giving the 29
      // expected below.
      const int last_even = (n - 1) % 2 == 0 ? n - 1 : n - 2;
      EXPECT_EQ(-last_even, double_at(stored, 24));
      EXPECT_EQ(29.0, double_at(stored, 32));
    }
    EXPECT_EQ(to_wkt(line), to_wkt(read(n, Geometry_storage::geopackage)));
  }
  // Guards the loop itself: if the line sizes stopped crossing the limit, one of the two layouts
  // would go untested while the loop still passed.
  EXPECT_TRUE(saw_small && saw_large);

  const std::vector<unsigned char> empty =
      store(99, from_wkt("POLYGON EMPTY"), Geometry_storage::geopackage);
  // 0x11 is the empty bit (0x10) with the little-endian bit, and an envelope indicator of 0.
  EXPECT_EQ(0x11, empty.at(3));
}

// Whether the command writes a polygon's WKB straight from its vertices or
// from the simplified copy, the blob is the header and record of the OGC
// simplify's answer, envelope included.
TEST_F(Geometry_blob_test, geopackage_polygons_are_stored_as_the_simplify_answers_them)
{
  // Zeros of both signs on the x axis, met in another order by the
  // simplified copy; its WKB is long enough for the header's envelope.
  auto signed_zeros = std::make_shared<Geometry::Polygon>();
  // 0.0 and -0.0 compare equal but differ in their sign bit, so the byte comparison below notices
  // which of the two ends up as the envelope's lowest y.
  const Geometry::Point_2D zeros[] = {{0, 10},  {2, 10}, {4, 10}, {6, 10},  {8, 10},
                                      {10, 10}, {10, 0}, {5, 0},  {-0.0, 0}};
  signed_zeros->add_path(zeros, 9, true);
  // A ring of n vertices around the origin. The factor of sin cycles through 10, 11 and 12, which
  // keeps the outline from being a plain ellipse.
  auto star = [](int n) {
    std::ostringstream wkt;
    wkt << "POLYGON ((";
    for (int i = 0; i < n; ++i)
      wkt << (i ? ", " : "") << 10 * std::cos(2 * M_PI * i / n) << ' '
          << (10 + i % 3) * std::sin(2 * M_PI * i / n);
    // Repeats the first vertex, which the loop writes as "10 0" for i = 0, because a WKT ring must
    // end where it began.
    wkt << ", 10 0))";
    return from_wkt(wkt.str());
  };
  // Whether each is written straight from its vertices, so that both ways
  // are held to the simplify's bytes.
  const std::vector<std::pair<std::shared_ptr<Geometry::Geometry>, bool>> polygons = {
      {from_wkt("POLYGON ((0 0, 10 0, 10 10, 5 12, 0 10, 0 0), (2 2, 2 3, 3 3, 2 2))"), true},
      {from_wkt("MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 1 2, 2 2, 2 1, 1 1)),"
                " ((20 0, 30 0, 30 9, 20 9, 20 0), (21 1, 21 2, 22 2, 22 1, 21 1)))"),
       true},
      {star(40), true},
      {from_wkt("POLYGON ((0 0, 10 10, 10 0, 0 10, 0 0))"), false},
      {from_wkt("POLYGON Z ((0 0 1, 10 0 2, 10 10 3, 0 10 4, 0 0 1))"), false},
      {star(140), false},
      {signed_zeros, false},
  };
  const auto reference = Spatial_reference::create(4326);
  long long oid = 0;
  // One object prepares each polygon in turn, so what it holds from an earlier polygon must not
  // change its answer for a later one.
  Geometry::Simple_polygon_WKB straight;
  for (const auto& c : polygons) {
    const auto& polygon = c.first;
    // Pins down which way each polygon takes. If prepare began to refuse or accept others, the
    // byte comparison could still pass while one of the two ways was no longer exercised.
    EXPECT_EQ(c.second, straight.prepare(*polygon, reference)) << to_wkt(polygon);
    // The expected blob is put together step by step from the general operators (simplify, export,
    // header), independently of the command whose result it is compared with.
    const auto simple =
        Geometry::Operator_simplify_OGC::local()->execute(polygon, reference, false, nullptr);
    const auto wkb = Geometry::Operator_export_to_WKB::local()->execute(0, *simple, nullptr);
    Geometry::Envelope envelope;
    simple->query_envelope(envelope);
    const std::size_t wkb_bytes = static_cast<std::size_t>(wkb->size());
    // The header is written in place, so the vector must first have exactly the header's size; the
    // WKB is then appended. Both header calls get the same WKB length, since that length decides
    // whether there is an envelope.
    std::vector<unsigned char> expected(geopackage_header_size(wkb_bytes));
    write_geopackage_header(expected.data(), 4326, envelope, simple->is_empty(), wkb_bytes);
    expected.insert(expected.end(), wkb->data(), wkb->data() + wkb_bytes);
    EXPECT_EQ(expected, store(++oid, polygon, Geometry_storage::geopackage)) << to_wkt(polygon);
  }
}

TEST_F(Geometry_blob_test, every_format_reads_back_what_it_stored)
{
  const std::vector<std::string> shapes = {
      "POINT (10 20)", "MULTIPOINT ((1 2), (3 4))", "LINESTRING (0 0, 10 10, 20 0)",
      "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))",
      "MULTIPOLYGON (((0 0, 0 1, 1 1, 1 0, 0 0)), ((5 5, 5 6, 6 6, 6 5, 5 5)))"};
  for (const Geometry_storage storage :
       {Geometry_storage::shape_record, Geometry_storage::compressed_shape,
        Geometry_storage::geopackage}) {
    // The index serves as oid, so each format overwrites the rows the format before it left.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const auto g = from_wkt(shapes[i]);
      store(static_cast<long long>(i), g, storage);
      const auto back = read(static_cast<long long>(i), storage);
      ASSERT_TRUE(back) << shapes[i];
      // Compares with the parsed geometry's text and not with shapes[i], since the model may write
      // parts and rings differently from the WKT it was given.
      EXPECT_PRED3(same_shape, to_wkt(g), to_wkt(back), 1e-9)
          << shapes[i] << " in mode " << static_cast<int>(storage);
    }
  }
}

// A row's bytes kept past its command read as the command read them there,
// in the set-up the reader was made with.
TEST_F(Geometry_blob_test, bytes_kept_from_a_row_read_after_the_command_went)
{
  const std::vector<std::string> shapes = {"POINT (10 20)", "LINESTRING (0 0, 10 10, 20 0)",
                                           "POLYGON ((0 0, 0 10, 10 10, 10 0, 0 0))"};
  for (const Geometry_storage storage :
       {Geometry_storage::shape_record, Geometry_storage::compressed_shape,
        Geometry_storage::geopackage}) {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      SCOPED_TRACE(shapes[i] + " in mode " + std::to_string(static_cast<int>(storage)));
      store(static_cast<long long>(i), from_wkt(shapes[i]), storage);
      // These three outlive the block below, which destroys the command. The reader is held by
      // shared_ptr for the same reason.
      std::vector<unsigned char> kept;
      std::shared_ptr<const Geometry_blob_reader> reader;
      std::string read_in_place;
      {
        auto c = command("select shape from T where oid = " + std::to_string(i), storage, 4326);
        ASSERT_TRUE(c->next());
        const unsigned char* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(c->read_geometry_bytes(0, data, size));
        // The pointer is into the command's current row, so the bytes have to be copied before the
        // command goes.
        kept.assign(data, data + size);
        reader = c->geometry_blob_reader();
        // The command's own reading of the same row is the reference answer, taken while it still
        // stands on that row.
        read_in_place = to_wkt(c->get_as_geometry(0));
      }
      ASSERT_TRUE(reader);
      EXPECT_EQ(read_in_place, to_wkt(reader->read(kept.data(), kept.size())));
    }
  }
  // Projected as the command projects; a reader made before the change
  // keeps its own set-up.
  auto insert = command("insert into T values (7, ?)", Geometry_storage::geopackage, 3857);
  // The point is in degrees and the column in web mercator, so binding projects it and the row
  // holds metres.
  insert->bind_map_geometry(1,
                            Geometry::Map_geometry(std::make_shared<Geometry::Point>(10, 50),
                                                   Spatial_reference::create(4326)),
                            false);
  insert->execute();
  auto c = command("select shape from T where oid = 7", Geometry_storage::geopackage, 3857);
  ASSERT_TRUE(c->next());
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  ASSERT_TRUE(c->read_geometry_bytes(0, data, size));
  const std::vector<unsigned char> kept(data, data + size);
  // This reader must be taken before the output reference changes and the next one after it; the
  // checks below depend on that order.
  const auto as_stored = c->geometry_blob_reader();
  c->set_output_spatial_reference(Spatial_reference::create(4326));
  const auto projecting = c->geometry_blob_reader();
  const std::string stored_text = to_wkt(read(7, Geometry_storage::geopackage, 3857));
  EXPECT_EQ(stored_text, to_wkt(as_stored->read(kept.data(), kept.size())));
  EXPECT_EQ(to_wkt(c->get_as_geometry(0)), to_wkt(projecting->read(kept.data(), kept.size())));
  // Shows that the projection did something. If the new output reference were ignored, the two
  // checks above could still agree with each other.
  EXPECT_NE(stored_text, to_wkt(projecting->read(kept.data(), kept.size())));
  // NULL and empty columns hand out no bytes.
  put_blob(8, {});
  // Written as SQL so that the row surely holds a blob of length zero, apart from what binding an
  // empty vector stores.
  db_->execute_sql_("insert into T values (9, x'')");
  for (const int oid : {8, 9}) {
    auto empty = command("select shape from T where oid = " + std::to_string(oid),
                         Geometry_storage::geopackage, 4326);
    ASSERT_TRUE(empty->next());
    EXPECT_FALSE(empty->read_geometry_bytes(0, data, size)) << oid;
  }
}

TEST_F(Geometry_blob_test, null_empty_and_handle_blobs_read_as_no_geometry)
{
  put_blob(1, {});
  db_->execute_sql_("insert into T values (2, x'')");
  for (const Geometry_storage storage :
       {Geometry_storage::shape_record, Geometry_storage::compressed_shape,
        Geometry_storage::geopackage}) {
    // Neither row may throw: having no geometry is an answer here, unlike the damaged blobs tested
    // further down.
    EXPECT_EQ(nullptr, read(1, storage));
    EXPECT_EQ(nullptr, read(2, storage));
  }
  // Four bytes in a shape-record column stand for a geometry of this
  // process; none is ever handed out, whatever the bytes say.
  put_blob(3, {0, 0, 0, 0});
  put_blob(4, {0x10, 0x20, 0x30, 0x40});
  EXPECT_EQ(nullptr, read(3, Geometry_storage::shape_record));
  EXPECT_EQ(nullptr, read(4, Geometry_storage::shape_record));
}

TEST_F(Geometry_blob_test, damaged_geopackage_headers_are_refused_with_their_reason)
{
  // A point's header has no envelope, so bytes 0 to 7 are the header and the WKB starts at offset
  // 8. The helpers below rely on that split.
  const std::vector<unsigned char> good =
      store(1, std::make_shared<Geometry::Point>(3, 4), Geometry_storage::geopackage);
  struct Case {
    const char* what;
    std::vector<unsigned char> blob;
    int column_wkid;
    const char* refusal; // null: read as the point
  };
  auto changed = [&good](std::size_t offset, unsigned char value) {
    std::vector<unsigned char> b = good;
    b[offset] = value;
    return b;
  };
  // Rewrites the header's srs id in either byte order. For 4326 the big-endian bytes are 00 00 10
  // E6. The WKB is left as it was, since it carries a byte order mark of its own.
  auto with_srs = [&good](std::int32_t srs, bool big_endian) {
    std::vector<unsigned char> b = good;
    b[3] = big_endian ? 0x00 : 0x01;
    for (int i = 0; i < 4; ++i)
      b[4 + (big_endian ? 3 - i : i)] = static_cast<unsigned char>(srs >> (8 * i));
    return b;
  };
  // Puts an envelope between header and WKB. The shift binds tighter than the "|", so indicator 4
  // gives 0x01 | 0x08 = 0x09. Bytes of 0xFF make each double a NaN, so the point reads back right
  // only if the envelope is skipped and not used.
  auto with_indicator = [&good](unsigned indicator, std::size_t envelope_bytes) {
    std::vector<unsigned char> b(good.begin(), good.begin() + 8);
    b[3] = static_cast<unsigned char>(0x01 | indicator << 1);
    b.insert(b.end(), envelope_bytes, 0xFF);
    b.insert(b.end(), good.begin() + 8, good.end());
    return b;
  };
  const std::vector<unsigned char> full_envelope = with_indicator(4, 64);
  // Indicator 4 promises 8 + 64 = 72 bytes of header, but the blob ends after 40, in the middle of
  // the envelope.
  const std::vector<unsigned char> cut_envelope(full_envelope.begin(), full_envelope.begin() + 40);
  // An srs id must match the column's, except 0, which is accepted in a column of any of the
  // references tried here. Indicators 2 and 3 take 48 bytes, 4 takes 64, and 5 is refused although
  // its bytes are there.
  const std::vector<Case> cases = {
      {"magic", changed(0, 'X'), 4326, "Geopackage header identifier wrong"},
      {"version 1", changed(2, 1), 4326, "Unknown version of Geopackage"},
      {"4326 in a 3857 column", good, 3857, "Geopackage geometry SRID does not match table SRID"},
      {"srs 0", with_srs(0, false), 3857, nullptr},
      {"big-endian header", with_srs(4326, true), 4326, nullptr},
      {"big-endian other srs", with_srs(3857, true), 4326,
       "Geopackage geometry SRID does not match table SRID"},
      {"indicator 2", with_indicator(2, 48), 4326, nullptr},
      {"indicator 3", with_indicator(3, 48), 4326, nullptr},
      {"indicator 4", with_indicator(4, 64), 4326, nullptr},
      {"indicator 5", with_indicator(5, 64), 4326,
       "Geopackage header has invalid envelope contents indicator"},
      {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 8), 4326, nullptr},
      {"cut inside the envelope", cut_envelope, 4326, "Geopackage blob is shorter than its header"},
  };
  for (const Case& c : cases) {
    put_blob(2, c.blob);
    // The trailing underscore is needed: a variable named command would hide the fixture's method
    // within its own initializer.
    auto command_ =
        command("select shape from T where oid = 2", Geometry_storage::geopackage, c.column_wkid);
    ASSERT_TRUE(command_->next());
    if (c.refusal == nullptr) {
      // A blob of just the eight header bytes passes the header checks and fails only when the WKB
      // is parsed, so no particular message is expected.
      if (c.blob.size() == 8)
        EXPECT_ANY_THROW(command_->get_as_geometry(0)) << c.what; // no WKB at all
      else
        EXPECT_EQ("POINT (3 4)", to_wkt(command_->get_as_geometry(0))) << c.what;
      continue;
    }
    // A try block and not EXPECT_THROW, because the message is compared too. An exception of
    // another type is not caught here and fails the test.
    try {
      command_->get_as_geometry(0);
      ADD_FAILURE() << c.what << " was read";
    } catch (const Invalid_shape_type_exception& e) {
      EXPECT_STREQ(c.refusal, e.message()) << c.what;
    }
    // A refusal leaves the command on its row, so a caller can still read other columns or move on
    // to the next row.
    EXPECT_TRUE(command_->is_on_row()) << c.what;
  }
  // Every blob shorter than the fixed header is refused before a byte of it
  // is read (ASan watches the copies below, which end exactly at the data).
  for (std::size_t size = 0; size < 8; ++size) {
    std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(size));
    EXPECT_THROW(read_geopackage_header(cut.data(), cut.size(), 4326), Invalid_shape_type_exception)
        << size;
  }
}

// Blobs come from files anyone can write: every truncation and single-bit
// flip of a stored blob either reads or is refused with an exception, and
// ASan sees that no read strays past the column's bytes.
TEST_F(Geometry_blob_test, truncated_and_flipped_blobs_are_read_or_refused)
{
  const auto shape = from_wkt("MULTIPOLYGON (((0 0, 0 10, 10 10, 10 0, 0 0), (2 2, 3 2, 3 3, 2 2)),"
                              " ((20 20, 20 30, 30 30, 20 20)))");
  // The fixed seed gives the same flips on each run, so a failure can be repeated. Taking the
  // remainder, and not a standard distribution, keeps them the same across standard libraries as
  // well.
  std::mt19937 random(102);
  for (const Geometry_storage storage :
       {Geometry_storage::shape_record, Geometry_storage::compressed_shape,
        Geometry_storage::geopackage}) {
    const std::vector<unsigned char> good = store(1, shape, storage);
    std::vector<std::vector<unsigned char>> corpus;
    // Lengths run from 0 to one short of the whole, so the undamaged blob is not among the
    // truncations.
    for (std::size_t size = 0; size < good.size(); ++size)
      corpus.emplace_back(good.begin(), good.begin() + static_cast<long>(size));
    for (int i = 0; i < 300; ++i) {
      std::vector<unsigned char> flipped = good;
      // Picks one bit of the whole blob: bit 13, for example, is in byte 13 / 8 = 1 under the mask
      // 1 << 5 = 0x20.
      const std::size_t bit = random() % (flipped.size() * 8);
      flipped[bit / 8] = static_cast<unsigned char>(flipped[bit / 8] ^ (1u << (bit % 8)));
      corpus.push_back(flipped);
    }
    int read_count = 0;
    for (const auto& blob : corpus) {
      put_blob(2, blob);
      auto c = command("select shape from T where oid = 2", storage, 4326);
      ASSERT_TRUE(c->next());
      try {
        c->get_as_geometry(0);
        // Counts calls that did not throw, including those that give no geometry, as the blob cut
        // to nothing does.
        ++read_count;
      } catch (const std::exception&) {
        // Refused: what a damaged blob must get.
      }
    }
    // At least one damaged blob must be refused in each format; otherwise a reader that let
    // everything through would pass.
    EXPECT_LT(read_count, static_cast<int>(corpus.size())) << static_cast<int>(storage);
  }
}

TEST_F(Geometry_blob_test, self_intersecting_rings_are_stored_simplified_unless_known_simple)
{
  // The two diagonals cross at (5, 5), so the ring is not simple and simplifying has to change it.
  const auto bowtie = from_wkt("POLYGON ((0 0, 10 10, 10 0, 0 10, 0 0))");
  const std::string as_given = to_wkt(bowtie);
  struct Case {
    Geometry_storage storage;
    bool known_simple;
    bool unchanged;
  };
  // known_simple spares the simplify in the compressed format alone: shape records and GeoPackage
  // blobs are simplified even when the caller vouches for the ring. The last two cases differ in
  // that flag only, and so do their results.
  const std::vector<Case> cases = {
      {Geometry_storage::shape_record, true, false},
      {Geometry_storage::geopackage, true, false},
      {Geometry_storage::compressed_shape, false, false},
      {Geometry_storage::compressed_shape, true, true},
  };
  long long oid = 0;
  for (const Case& c : cases) {
    store(++oid, bowtie, c.storage, 4326, c.known_simple);
    const std::string stored = to_wkt(read(oid, c.storage));
    // Compared with a tolerance because a compressed shape is snapped to the grid even when its
    // ring is left as given.
    EXPECT_EQ(c.unchanged, same_shape(stored, as_given, 1e-9))
        << static_cast<int>(c.storage) << " " << c.known_simple << ": " << stored;
  }
}

// lon and lat are degrees in WGS 84; x and y are the same place in web mercator metres.
struct Projected_point {
  double lon, lat, x, y;
};

std::vector<Projected_point> web_mercator_points()
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/web_mercator_points.csv");
  std::vector<Projected_point> points;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    // Zeroed first, so that fields a malformed row never reaches hold a known value.
    Projected_point p{};
    char comma = 0;
    std::istringstream(line) >> p.lon >> comma >> p.lat >> comma >> p.x >> comma >> p.y;
    points.push_back(p);
  }
  return points;
}

TEST_F(Geometry_blob_test, map_geometries_are_projected_into_the_column_and_back_out)
{
  const auto points = web_mercator_points();
  // A data file that cannot be opened gives an empty list, and the loop below would then check
  // nothing and pass.
  ASSERT_EQ(3u, points.size());
  const auto wgs84 = Spatial_reference::create(4326);
  const auto mercator = Spatial_reference::create(3857);
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto insert = command("insert into T values (?, ?)", Geometry_storage::geopackage, 3857);
    insert->bind(1, static_cast<long long>(i));
    insert->bind_map_geometry(
        2,
        Geometry::Map_geometry(std::make_shared<Geometry::Point>(points[i].lon, points[i].lat),
                               wgs84),
        false);
    insert->execute();

    auto stored = read(static_cast<long long>(i), Geometry_storage::geopackage, 3857);
    // The raw pointer borrows from stored, which must stay in scope as long as p is used.
    auto* p = dynamic_cast<Geometry::Point*>(stored.get());
    ASSERT_NE(nullptr, p);
    EXPECT_NEAR(points[i].x, p->get_x(), 1e-6);
    EXPECT_NEAR(points[i].y, p->get_y(), 1e-6);

    auto c = command("select shape from T where oid = " + std::to_string(i),
                     Geometry_storage::geopackage, 3857);
    ASSERT_TRUE(c->next());
    // Until told otherwise, a command gives geometries in the column's own reference.
    EXPECT_EQ(mercator->get_ID(), c->get_output_spatial_reference()->get_ID());
    // A separate reference object with the column's id must count as the same one: the text has to
    // stay identical, with no rounding from a needless projection.
    c->set_output_spatial_reference(Spatial_reference::create(3857));
    EXPECT_EQ(to_wkt(stored), to_wkt(c->get_as_geometry(0)));
    // Changed while the command already stands on the row: the next read of that row follows the
    // new output reference without running the query again.
    c->set_output_spatial_reference(wgs84);
    const auto back_geometry = c->get_as_geometry(0);
    auto* back = dynamic_cast<Geometry::Point*>(back_geometry.get());
    ASSERT_NE(nullptr, back);
    // Degrees get a tighter bound than the metres above: 1e-9 of a degree is about a tenth of a
    // millimetre on the ground.
    EXPECT_NEAR(points[i].lon, back->get_x(), 1e-9);
    EXPECT_NEAR(points[i].lat, back->get_y(), 1e-9);
  }
  // Without a reference of its own the geometry is stored as given.
  auto insert = command("insert into T values (9, ?)", Geometry_storage::geopackage, 3857);
  insert->bind_map_geometry(
      1, Geometry::Map_geometry(std::make_shared<Geometry::Point>(10, 50), nullptr), false);
  insert->execute();
  EXPECT_EQ("POINT (10 50)", to_wkt(read(9, Geometry_storage::geopackage, 3857)));
}

// Blobs GDAL's GeoPackage driver wrote (see data/make_gdal_geopackage_blobs.sh)
// read as the WKT ogrinfo gives for them.
TEST_F(Geometry_blob_test, geopackage_blobs_written_by_gdal_read_as_gdal_reads_them)
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/gdal_geopackage_blobs.csv");
  std::string line;
  int rows = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    // A row is fid|blob|WKT. Only the first two bars are searched for; whatever follows the second
    // is the expected text.
    const std::size_t first = line.find('|');
    const std::size_t second = line.find('|', first + 1);
    const long long fid = std::stoll(line.substr(0, first));
    put_blob(fid, blob_from_string(line.substr(first + 1, second - first - 1)));
    const std::string expected = line.substr(second + 1);
    const auto geometry = read(fid, Geometry_storage::geopackage);
    // Both through our own model: it keeps lines as multi-part lines and
    // rings in its own orientation.
    const std::string as_gdal_reads = expected == "null" ? expected : to_wkt(from_wkt(expected));
    EXPECT_EQ(as_gdal_reads, to_wkt(geometry)) << fid;
    // A small geometry of one part is written as GDAL writes it, byte for
    // byte (GDAL adds an envelope to everything but points).
    if (fid == 1) {
      // Stored under an oid of its own, 100, so the row GDAL's blob was put in is not overwritten.
      EXPECT_EQ(line.substr(first + 1, second - first - 1),
                to_string(store(100, geometry, Geometry_storage::geopackage)));
    }
    ++rows;
  }
  // The count also catches a data file that is missing, for which the loop would never run.
  EXPECT_EQ(4, rows);
}

// The blobs we write, as ogrinfo read them when they were put into a
// GDAL-made GeoPackage (see data/geopackage_blobs_read_by_ogrinfo.csv):
// every byte is still the same, and reads back as GDAL read it.
TEST_F(Geometry_blob_test, geopackage_blobs_we_write_are_those_gdal_reads)
{
  std::ifstream file(std::string(GAVLIN_TEST_DATA_DIR) + "/geopackage_blobs_read_by_ogrinfo.csv");
  std::string line;
  long long rows = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    // Here a row is WKT|blob|WKT: what is written, the bytes expected, and the text read back from
    // them.
    const std::size_t first = line.find('|');
    const std::size_t second = line.find('|', first + 1);
    const auto written = from_wkt(line.substr(0, first));
    // rows is raised inside this statement and then names the row just stored, so the read below
    // has to come after it.
    EXPECT_EQ(line.substr(first + 1, second - first - 1),
              to_string(store(++rows, written, Geometry_storage::geopackage)))
        << line;
    EXPECT_EQ(to_wkt(from_wkt(line.substr(second + 1))),
              to_wkt(read(rows, Geometry_storage::geopackage)))
        << line;
  }
  EXPECT_EQ(5, rows);
}

// An unregistered reference (srid 0) gets the database's row: found when
// present, inserted once otherwise, and the blobs then carry its srid.
TEST_F(Geometry_blob_test, an_unregistered_spatial_reference_is_registered_once)
{
  // Seeding sqlite_sequence with 299999 makes the next automatic id 300000, which is what the
  // first registration must receive.
  db_->execute_sql_(
      "create table st_aux_spatial_reference_systems(srid integer primary key autoincrement,"
      " srtext text, falsex real, falsey real, xyunits real, falsez real, zunits real,"
      " falsem real, munits real, xycluster_tol real, zcluster_tol real, mcluster_tol real,"
      " auth_name text, auth_srid integer, object_flags integer);"
      "insert into sqlite_sequence values ('st_aux_spatial_reference_systems', 299999);"
      "create view st_spatial_reference_systems as select * from st_aux_spatial_reference_systems");
  auto first = Spatial_ref::initialize(Spatial_reference::create(4326));
  // Setting the srid to 0 marks the reference as unregistered; initialize had given it its
  // well-known id.
  first->set_srid(0);
  first->check_custom_srid(db_);
  EXPECT_EQ(300000, first->get_srid());
  // A second object with the same definition must find the first one's row. A new insert would
  // give 300001 here and a count of 2 below.
  auto second = Spatial_ref::initialize(Spatial_reference::create(4326));
  second->set_srid(0);
  second->check_custom_srid(db_);
  EXPECT_EQ(300000, second->get_srid());
  EXPECT_EQ("1|EPSG|4326",
            storage_test::query_text(storage_test::connection_of(db_).handle(),
                                     "select count(*) || '|' || auth_name || '|' || auth_srid from "
                                     "st_aux_spatial_reference_systems"));

  // 3857 has no row yet, so storing a geometry with it has to add one, which takes the next id,
  // 300001.
  auto unregistered = Spatial_ref::initialize(Spatial_reference::create(3857));
  unregistered->set_srid(0);
  auto insert = db_->create_database_command_();
  insert->set_sql("insert into T values (1, ?)");
  insert->set_geometry_storage(Geometry_storage::geopackage);
  insert->set_spatial_ref(unregistered);
  // The command registers a copy: the field the reference came from, which
  // other definitions share, keeps its own srid.
  EXPECT_EQ(0, unregistered->get_srid());
  insert->prepare(Type::insert, nullptr);
  insert->bind_geometry(1, std::make_shared<Geometry::Point>(1, 2), false);
  insert->execute();
  const std::vector<unsigned char> stored = blob(1);
  // Fatal, because the copy below reads bytes 4 to 7 of the header.
  ASSERT_GE(stored.size(), 8u);
  std::int32_t srs = 0;
  std::memcpy(&srs, stored.data() + 4, 4);
  EXPECT_EQ(300001, srs);
}

// A table's registered reference comes from its layer row and the
// auxiliary table; without a layer table nothing changes.
TEST_F(Geometry_blob_test, the_layer_row_gives_a_table_its_registered_reference)
{
  auto reference = Spatial_ref::initialize(Spatial_reference::create(4326));
  // Kept to show that a lookup which finds no layer row leaves the grid alone as well as the srid.
  const double scale = reference->get_xy_scale();
  reference->check_srid(db_, "Parcels");
  EXPECT_EQ(4326, reference->get_srid());

  // The layer is stored in capitals and asked for below in small letters, so the name has to match
  // regardless of case. The grid values are unlike one another, so a mix-up between the columns
  // checked below would show.
  db_->execute_sql_(
      "create table GDB_Layers(table_name text, srid integer);"
      "insert into GDB_Layers values ('PARCELS', 300007);"
      "create table st_aux_spatial_reference_systems(srid integer primary key, srtext text,"
      " falsex real, falsey real, xyunits real, falsez real, zunits real, falsem real,"
      " munits real, xycluster_tol real, zcluster_tol real, mcluster_tol real, auth_name text,"
      " auth_srid integer, object_flags integer);"
      "insert into st_aux_spatial_reference_systems values (300007, 'x', -400, -300, 1e7, -1000,"
      " 1e4, -5, 1e3, 1e-6, 1e-3, 1e-2, 'EPSG', 4326, 1)");
  // The layer table now exists but has no row for this name, which must change nothing either.
  reference->check_srid(db_, "Roads");
  EXPECT_EQ(4326, reference->get_srid());
  EXPECT_EQ(scale, reference->get_xy_scale());
  reference->check_srid(db_, "parcels");
  EXPECT_EQ(300007, reference->get_srid());
  EXPECT_EQ(-400, reference->get_x_origin());
  EXPECT_EQ(-300, reference->get_y_origin());
  EXPECT_EQ(1e7, reference->get_xy_scale());
  EXPECT_EQ(-1000, reference->get_z_origin());
  EXPECT_EQ(1e3, reference->get_m_scale());
  EXPECT_EQ(1e-6, reference->get_xy_tolerance());
  EXPECT_EQ(1e-2, reference->get_m_tolerance());
  // The srid becomes the database's own id, while the well-known id still says which coordinate
  // system it is.
  EXPECT_EQ(4326, reference->get_wkid());
}

TEST_F(Geometry_blob_test, a_geometry_bind_needs_the_column_reference_and_a_geometry)
{
  auto insert = db_->create_database_command_();
  insert->set_sql("insert into T values (1, ?)");
  insert->prepare(Type::insert, nullptr);
  // No reference has been set on this command, so there is nothing to encode the point against,
  // and the bind is refused before anything runs.
  EXPECT_THROW(insert->bind_geometry(1, std::make_shared<Geometry::Point>(1, 2), false),
               Invalid_argument_exception);
  // The reference may be given after prepare. With it in place, the next throw can only be due to
  // the missing geometry: a null pointer is refused and not bound as NULL.
  insert->set_spatial_ref(Spatial_ref::initialize(Spatial_reference::create(4326)));
  EXPECT_THROW(insert->bind_geometry(1, nullptr, false), Invalid_argument_exception);

  store(2, std::make_shared<Geometry::Point>(1, 2), Geometry_storage::compressed_shape);
  auto read = db_->create_database_command_();
  read->set_sql("select shape from T where oid = 2");
  read->prepare(Type::query, nullptr);
  ASSERT_TRUE(read->next());
  // Reading needs the reference too: the row holds a good blob, and the command was given neither
  // a reference nor a storage format.
  EXPECT_THROW(read->get_as_geometry(0), Invalid_argument_exception);
}

} // namespace
