// DumpGpkgGeometry over GeoPackage blobs of each geometry kind, both byte
// orders and every dimension, and the malformed blobs it refuses.
#include "blob_builders.h"
#include "test_db.h"

#include <gtest/gtest.h>

#include <string>

using namespace spatial_sql_test;

namespace {

// WKB of any kind from its parts, in one byte order.
struct Wkb {
  bool little = true;
  Bytes b;
  Wkb& header(std::uint32_t type)
  {
    b.push_back(little ? 1 : 0);
    put_u32(b, type, little);
    return *this;
  }
  Wkb& count(std::uint32_t n)
  {
    put_u32(b, n, little);
    return *this;
  }
  Wkb& values(std::initializer_list<double> vs)
  {
    for (double v : vs)
      put_double(b, v, little);
    return *this;
  }
  Wkb& part(const Wkb& other)
  {
    b.insert(b.end(), other.b.begin(), other.b.end());
    return *this;
  }
};

std::string dump(Db& db, const Bytes& blob)
{
  return db.text("SELECT DumpGpkgGeometry(?)", {blob});
}

} // namespace

TEST(Dump_gpkg_geometry, geometries_of_every_kind)
{
  Db db;
  ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
  Wkb big;
  big.little = false;
  Wkb ring;
  ring.header(3).count(1).count(4).values({0, 0, 1, 0, 1, 1, 0, 0});
  Wkb collection;
  collection.header(7)
      .count(2)
      .part(Wkb().header(1).values({1, 2}))
      .part(Wkb().header(2).count(1).values({3, 4}));
  Wkb nested;
  nested.header(7).count(1).part(collection);
  const struct {
    const char* name;
    Bytes blob;
    const char* text;
  } cases[] = {
      {"point", geopackage(1, 4326, Wkb().header(1).values({1, 2}).b),
       "POINT\n1.00000000,2.00000000\n"},
      {"big-endian point", geopackage(0, 4326, big.header(1).values({1, 2}).b),
       "POINT\n1.00000000,2.00000000\n"},
      {"point with envelope", geopackage(3, 4326, Wkb().header(1).values({1, 2}).b, {1, 1, 2, 2}),
       "POINT\n1.00000000,2.00000000\n"},
      {"empty point", geopackage(0x11, 4326, Wkb().header(1).values({0, 0}).b), "POINT\nEMPTY\n"},
      {"point zm", geopackage(1, 4326, Wkb().header(3001).values({1, 2, 3, 4}).b),
       "POINT ZM\n1.00000000,2.00000000,3.00000000,4.00000000\n"},
      {"point m", geopackage(1, 4326, Wkb().header(2001).values({1, 2, 5}).b),
       "POINT M\n1.00000000,2.00000000,5.00000000\n"},
      {"one-point linestring", geopackage(1, 4326, Wkb().header(2).count(1).values({1, 2}).b),
       "LINESTRING\n1 points\n1.00000000,2.00000000\n"},
      {"empty linestring", geopackage(1, 4326, Wkb().header(2).count(0).b), "LINESTRING\nEMPTY\n"},
      {"polygon", geopackage(1, 4326, ring.b),
       "POLYGON\n1 ring\n4 "
       "points\n0.00000000,0.00000000\n1.00000000,0.00000000\n1.00000000,1.00000000\n"
       "0.00000000,0.00000000\n"},
      {"multipoint",
       geopackage(1, 4326,
                  Wkb()
                      .header(4)
                      .count(2)
                      .part(Wkb().header(1).values({1, 2}))
                      .part(Wkb().header(1).values({3, 4}))
                      .b),
       "MULTIPOINT\n2 points\n1.00000000,2.00000000\n3.00000000,4.00000000\n"},
      {"collection", geopackage(1, 4326, collection.b),
       "GEOMETRYCOLLECTION\n2 Parts\nPOINT\n1.00000000,2.00000000\nLINESTRING\n1 "
       "points\n3.00000000,4.00000000\n"},
      {"nested collection", geopackage(1, 4326, nested.b),
       "GEOMETRYCOLLECTION\n1 Part\nGEOMETRYCOLLECTION\n2 "
       "Parts\nPOINT\n1.00000000,2.00000000\nLINESTRING\n1 "
       "points\n3.00000000,4.00000000\n"},
      {"large value", geopackage(1, 4326, Wkb().header(1).values({1e300, -2}).b), nullptr},
  };
  for (const auto& c : cases) {
    const std::string text = dump(db, c.blob);
    if (c.text != nullptr)
      EXPECT_EQ(text, c.text) << c.name;
    else // 301 digits, the point and eight decimals: written in full
      EXPECT_TRUE(text.size() == 6 + 310 + 1 + 11 + 1 &&
                  text.compare(text.size() - 22, 22, ".00000000,-2.00000000\n") == 0)
          << c.name << ": " << text;
  }
}

TEST(Dump_gpkg_geometry, malformed_blobs)
{
  Db db;
  ASSERT_EQ(db.text("SELECT CreateGpkgTables()"), "10");
  const Bytes point = geopackage(1, 4326, Wkb().header(1).values({1, 2}).b);
  Bytes bad_magic = point;
  bad_magic[0] = 'X';
  Bytes envelope_5 = point;
  envelope_5[3] = 0x0B;
  Bytes extended = point;
  extended[3] = 0x21;
  Bytes cut = point;
  cut.resize(cut.size() - 3);
  Wkb deep;
  for (int i = 0; i < 40; ++i)
    deep.header(7).count(1);
  deep.header(1).values({1, 2});
  // As deep as a hostile file can make it: refused at the bound, whatever
  // lies below.
  Wkb deepest;
  for (int i = 0; i < 200000; ++i)
    deepest.header(7).count(1);
  deepest.header(1).values({1, 2});
  const struct {
    const char* name;
    Bytes blob;
    const char* error;
  } cases[] = {
      {"16 bytes", Bytes(point.begin(), point.begin() + 16), "-27:'Invalid shape"},
      {"magic", bad_magic, "-27:'"},
      {"envelope code 5", envelope_5, "-27:'"},
      {"extended", extended, "-29:'"},
      {"cut short", cut, "-27:'"},
      {"type 8", geopackage(1, 4326, Wkb().header(8).values({1, 2}).b),
       "-2006:'Invalid Error Code'"},
      {"too deep", geopackage(1, 4326, deep.b), "-27:'"},
      {"200,000 deep", geopackage(1, 4326, deepest.b), "-27:'"},
  };
  for (const auto& c : cases) {
    const std::string text = dump(db, c.blob);
    EXPECT_EQ(text.rfind("ERROR: DumpGpkgGeometry failed with Velm error ", 0), 0u)
        << c.name << ": " << text;
    EXPECT_NE(text.find(c.error), std::string::npos) << c.name << ": " << text;
  }
  EXPECT_EQ(db.text("SELECT DumpGpkgGeometry(NULL)"), "NULL");
  EXPECT_EQ(db.text("SELECT DumpGpkgGeometry(1)"),
            "ERROR: Invalid argument type, DumpGpkgGeometry");
}
