/*
 * Checks geohash encoding, decoding, coverings and neighbours through Spatial_reference, plus the
 * bit helpers for packing and interleaving. Points go in as longitude and latitude in the angular
 * unit of the geographic system. Bits alternate starting with longitude, five to a character, so a
 * cell of odd length has one more longitude bit than latitude bits. Results are held against
 * literals, against rows of a CSV file, and against the 25-character encoding of the same point,
 * whose prefix must equal the shorter ones.
 */
#include "geometry/spatial_reference.h"

#include "common/exception_definitions.h"
#include "thrown_message.h"
#include "csv_fixture.h"
#include "geodesy/geohash.h"

#include "pe/pe_factory_wrappers.h"
#include "pe/pe_wrappers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <functional>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

using Strings = std::vector<std::string>;

void expect_envelope(const Envelope_2D& e, double xmin, double ymin, double xmax, double ymax)
{
  EXPECT_DOUBLE_EQ(e.xmin, xmin);
  EXPECT_DOUBLE_EQ(e.ymin, ymin);
  EXPECT_DOUBLE_EQ(e.xmax, xmax);
  EXPECT_DOUBLE_EQ(e.ymax, ymax);
}

// Builds WGS84 with its angular unit swapped for grads, 0.9 degree each. The coordinate system
// copy, the unit and the clone all belong to this function, so each gets a Delete, and only after
// Spatial_reference::create has read the clone.
std::shared_ptr<Spatial_reference> grads_system()
{
  auto wgs84 = Spatial_reference::create(4326);
  auto* gcs = static_cast<WEXO_Torvik_PE::PeGeogcs*>(wgs84->get_pe_coordsys_copy());
  WEXO_Torvik_PE::PeAngunit* grad = WEXO_Torvik_PE::PeFactory::angunit(9105);
  WEXO_Torvik_PE::PeGeogcs* in_grads = gcs->cloneAlterUnits(grad);
  auto sr = Spatial_reference::create(in_grads, nullptr);
  in_grads->Delete();
  grad->Delete();
  gcs->Delete();
  return sr;
}
} // namespace

TEST(Geohash, BitHelpers)
{
  unsigned w[4];
  decode_geohash_bits("9qh9mzv6sgtkwz34", w);
  // The 16 characters form one 80-bit number with the last character in the lowest five bits: "4"
  // is 00100, the low end of 0x64. The first three, 9 q h, sit at the top of w[2], and w[3] stays
  // zero.
  EXPECT_EQ(w[0], 0xF32E7C64u);
  EXPECT_EQ(w[1], 0x99FF66C3u);
  EXPECT_EQ(w[2], 0x00004DA0u);
  EXPECT_EQ(w[3], 0u);
  std::string out;
  // Of the 16 characters held in the words, only the first five are written.
  Geohash_helper::encode_base32(reinterpret_cast<const int*>(w), 16, 5, out);
  EXPECT_EQ(out, "9qh9m");
  // Bits 0, 2, 4 and so on of 0x4154 give 0x9E. The odd variant takes bits 1, 3, 5 and so on, and
  // interleave_bits puts its first argument back on the even places.
  EXPECT_EQ(deinterleave_even(0x41544154u), 0x9E9Eu);
  EXPECT_EQ(deinterleave_odd(0x82A882A8u), 0x9E9Eu);
  int words[4];
  Bit_hacks::interleave_bits(0x9E9E, 0, words);
  EXPECT_EQ(static_cast<unsigned>(words[0]), 0x41544154u);
}

TEST(Geohash, EncodeAndCells)
{
  auto sr = Spatial_reference::create(4326);
  EXPECT_EQ(sr->to_geohash(Point_2D(-122.4194, 37.7749), 9), "9q8yyk8yt");
  EXPECT_EQ(sr->to_geohash(Point_2D(-122.4194, 37.7749), 0), "");
  // Longitude wraps and latitude is clamped: 190 becomes -170 and 95 becomes 90.
  EXPECT_EQ(sr->to_geohash(Point_2D(190, 95), 8), sr->to_geohash(Point_2D(-170, 90), 8));
  expect_envelope(sr->from_geohash_to_GCS_envelope(""), -180, -90, 180, 90);
  // "s" is 11000: longitude bits 1,0,0 narrow to 0..45 and latitude bits 1,0 to 0..45.
  expect_envelope(sr->from_geohash_to_GCS_envelope("s"), 0, 0, 45, 45);
  // The pole markers "S" and "N" decode to the same cell as "0", so the envelope does not tell
  // which pole was meant.
  expect_envelope(sr->from_geohash_to_GCS_envelope("S"), -180, -90, -135, -45);
  expect_envelope(sr->from_geohash_to_GCS_envelope("N"), -180, -90, -135, -45);
  EXPECT_EQ(thrown_message([&] { sr->from_geohash_to_GCS_envelope("A1"); }), "bad geohash");
  EXPECT_EQ(thrown_message([&] { sr->from_geohash_to_GCS_envelope(std::string(21, '0')); }),
            "geohash is too long");
  // A projected system works in its geographic system's coordinates.
  EXPECT_EQ(Spatial_reference::create(3857)->to_geohash(Point_2D(-122.4194, 37.7749), 9),
            "9q8yyk8yt");
}

TEST(Geohash, LengthOutsideTheBufferIsRefused)
{
  auto sr = Spatial_reference::create(4326);
  // 25 characters take 125 bits, the most whole characters that four 32-bit words can hold; 26
  // would need 130.
  EXPECT_EQ(sr->to_geohash(Point_2D(10, 10), 25).size(), 25u);
  for (int length : {26, 100, -1}) {
    SCOPED_TRACE(length);
    EXPECT_THROW(sr->to_geohash(Point_2D(10, 10), length), Common::Invalid_argument_exception);
  }
}

TEST(Geohash, CellsInGrads)
{
  auto sr = grads_system();
  // The 45-degree cell is 45 / 0.9 = 50 grads wide.
  expect_envelope(sr->from_geohash_to_GCS_envelope("s"), 0, 0, 50, 50);
  EXPECT_EQ(sr->to_geohash(Point_2D(-122.4194 / 0.9, 37.7749 / 0.9), 9), "9q8yyk8yt");
}

TEST(Geohash, AgreesWithGeographicLib)
{
  auto sr = Spatial_reference::create(4326);
  auto rows = csv_fixture::read("geohash_cells.csv");
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    SCOPED_TRACE(row[3]);
    // Columns are longitude, latitude, length, geohash, then the cell's xmin, ymin, xmax and ymax.
    const int length = std::stoi(row[2]);
    const Point_2D p(std::stod(row[0]), std::stod(row[1]));
    EXPECT_EQ(sr->to_geohash(p, length), row[3]);
    // Longer geohashes take the general bisection; their prefix is the same.
    EXPECT_EQ(sr->to_geohash(p, 25).substr(0, static_cast<size_t>(length)), row[3]);
    const Envelope_2D cell = sr->from_geohash_to_GCS_envelope(row[3]);
    // The tolerance is a millionth of the cell's width, so it shrinks with the cell and stays
    // meaningful for long geohashes.
    const double tol = (std::stod(row[6]) - std::stod(row[4])) * 1e-6;
    EXPECT_NEAR(cell.xmin, std::stod(row[4]), tol);
    EXPECT_NEAR(cell.ymin, std::stod(row[5]), tol);
    EXPECT_NEAR(cell.xmax, std::stod(row[6]), tol);
    EXPECT_NEAR(cell.ymax, std::stod(row[7]), tol);
  }
}

TEST(Geohash, ShortAndLongEncodingsAgreeOnCellBounds)
{
  // Lengths up to 18 take an exact division, longer ones the bisection;
  // points on cell bounds, the ends of the ranges and NaN are where they
  // could part.
  auto sr = Spatial_reference::create(4326);
  // A fixed seed makes the generator's sequence the same on each run.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> lon(-180.0, 180.0), lat(-90.0, 90.0);
  std::vector<Point_2D> points = {{-180, -90},       {180, 90},  {0, 0},
                                  {-180, 90},        {180, -90}, {std::nan(""), 10},
                                  {10, std::nan("")}};
  for (int i = 0; i < 2000; i++) {
    // Up to 45 bits, the longitude bits of an 18-character geohash. With 3 bits the cell is 45
    // degrees and x is one of -180, -135, ..., 135. These sums are exact in double, so x lies
    // right on a bound.
    const int bits = 1 + static_cast<int>(rng() % 45);
    const double cell = std::ldexp(360.0, -bits);
    const double x =
        -180.0 + static_cast<double>(rng() % (std::uint64_t(1) << std::min(bits, 40))) * cell;
    points.push_back({x, lat(rng)});
    // The double just below the bound belongs to the cell to the west; below -180 it leaves the
    // range, and both encodings must still agree.
    points.push_back({std::nextafter(x, -1e9), lat(rng)});
    points.push_back({lon(rng), lat(rng)});
  }
  for (const Point_2D& p : points) {
    const std::string full = sr->to_geohash(p, 25);
    for (int n = 1; n <= 20; n++)
      ASSERT_EQ(sr->to_geohash(p, n), full.substr(0, static_cast<size_t>(n)))
          << p.x << " " << p.y << " " << n;
  }
}

TEST(Geohash, ContainingCell)
{
  auto sr = Spatial_reference::create(4326);
  // The box crosses the 180th meridian, so no cell smaller than the world holds it. A box shrunk
  // to a point gives the longest answer, 20 characters.
  EXPECT_EQ(sr->calculate_containing_geohash(Envelope_2D(170, 0, 190, 1)), "");
  EXPECT_EQ(sr->calculate_containing_geohash(Envelope_2D(10, 20, 10, 20)),
            sr->to_geohash(Point_2D(10, 20), 20));
}

TEST(Geohash, Coverings)
{
  auto sr = Spatial_reference::create(4326);
  // The cells run clockwise from the south-west: south-west, north-west, north-east, south-east.
  EXPECT_EQ(sr->calculate_covering_geohashes(Envelope_2D(-122.5, 37.7, -122.3, 37.8), 0),
            (Strings{"9q8y", "9q8z", "9q9p", "9q9n"}));
  EXPECT_EQ(sr->calculate_covering_geohashes(Envelope_2D(179.9, 0, 180.1, 0.1), 0),
            (Strings{"xbpb", "8000"}));
  // One empty geohash means the whole world. It is a list with one entry, not an empty list.
  EXPECT_EQ(sr->calculate_covering_geohashes(Envelope_2D(-100, -50, 100, 50), 0), Strings{""});
  EXPECT_EQ(sr->calculate_covering_geohashes(Envelope_2D(-180, -10, 180, 10), 0), Strings{""});
  EXPECT_EQ(thrown_message([&] { sr->calculate_covering_geohashes(Envelope_2D(0, 0, 1, 1), 1); }),
            "reserved != 0");
  // A box wholly beyond the pole is refused, whereas to_geohash clamps such a latitude.
  EXPECT_EQ(thrown_message([&] { sr->calculate_covering_geohashes(Envelope_2D(0, 95, 1, 99), 0); }),
            "calculate_covering_geohashes: envelope out of bounds");
}

TEST(Geohash, Neighbours)
{
  auto sr = Spatial_reference::create(4326);
  struct Step {
    const char* from;
    int dx, dy;
    const char* to;
  };
  // Only the sign of dx and dy counts: 5 moves one cell, as 1 does. Longitude wraps, so north-west
  // of "0" is "r". A step along the polar row gives the pole marker, and stepping from a marker or
  // from the whole world gives "".
  const Step steps[] = {
      {"9qh", 1, 0, "9qj"}, {"9qh", 0, 1, "9qk"},  {"9q", 1, 0, "9w"},   {"9q", 0, 1, "9r"},
      {"9qh", 5, 0, "9qj"}, {"9qh", 0, -7, "9mu"}, {"9qh", 0, 0, "9qh"}, {"0", 1, 0, "S"},
      {"0", -1, 1, "r"},    {"", 1, 1, ""},        {"N", 1, 0, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.from) + " " + std::to_string(s.dx) + "," + std::to_string(s.dy));
    EXPECT_EQ(sr->calculate_geohash_neighbour(s.from, s.dx, s.dy), s.to);
  }
  // Neighbours come column by column from west to east, each from south to north. In a polar row,
  // those on the pole side and beside the cell collapse into one marker at the end.
  EXPECT_EQ(sr->calculate_geohash_neighbours("9qh"),
            (Strings{"9mg", "9q5", "9q7", "9mu", "9qk", "9mv", "9qj", "9qm"}));
  EXPECT_EQ(sr->calculate_geohash_neighbours("0"), (Strings{"r", "2", "3", "S"}));
  EXPECT_EQ(sr->calculate_geohash_neighbours("z"), (Strings{"w", "x", "8", "N"}));
  for (const char* none : {"N", "S", ""})
    EXPECT_TRUE(sr->calculate_geohash_neighbours(none).empty());
  EXPECT_EQ(thrown_message([&] { sr->calculate_geohash_neighbours(std::string(21, '0')); }),
            "geohash is too long");
}
