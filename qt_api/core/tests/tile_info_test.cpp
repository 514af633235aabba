// Tiling schemes read from a service's "tileInfo": conversions, appending
// reads, text forms and their case-insensitive equality, deep copies and
// what a moved-from value answers.
#include "qt_api/tile_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

const char* const scheme_json = R"({"rows": 256, "cols": 256, "dpi": 96, "format": "PNG",
  "compressionQuality": 0, "origin": {"x": -20037508.342787, "y": 20037508.342787},
  "spatialReference": {"wkid": 3857},
  "lods": [{"level": 0, "resolution": 156543.03392800014, "scale": 591657527.591555},
           {"level": 1, "resolution": 78271.51696399994, "scale": 295828763.795777},
           {"level": 2, "resolution": 39135.75848200009, "scale": 147914381.897889},
           {"level": 3, "resolution": 19567.87924099992, "scale": 73957190.948944}]})";

TEST(Lod, default_and_read_values)
{
  Gavlin::LOD lod;
  EXPECT_TRUE(lod.isEmpty());
  EXPECT_EQ(lod.toString(), "LOD [level=-1, resolution=nan, scale=nan]");
  lod.fromJson("{}");
  EXPECT_FALSE(lod.isEmpty());
  EXPECT_EQ(lod.toString(), "LOD [level=0, resolution=0, scale=0]");
  lod.clear();
  EXPECT_TRUE(lod.isEmpty());
}

TEST(Tile_info, reads_fields_and_appends_levels_on_a_second_read)
{
  Gavlin::TileInfo info;
  EXPECT_TRUE(info.isEmpty());
  info.fromJson(scheme_json);
  EXPECT_EQ(info.rows(), 256);
  EXPECT_EQ(info.cols(), 256);
  EXPECT_EQ(info.dpi(), 96);
  ASSERT_EQ(info.lods().size(), 4);
  EXPECT_EQ(info.lods().at(2).level(), 2);
  EXPECT_DOUBLE_EQ(info.lods().at(1).resolution(), 78271.51696399994);
  EXPECT_DOUBLE_EQ(info.origin().x(), -20037508.342787);
  EXPECT_TRUE(info.isUsable());
  info.fromJson(scheme_json);
  EXPECT_EQ(info.lods().size(), 8);
}

TEST(Tile_info, converts_texts_and_turns_non_empty_from_any_field)
{
  Gavlin::TileInfo rows;
  rows.fromJson(R"({"rows": "512"})");
  EXPECT_EQ(rows.rows(), 512);

  const char* const single_fields[] = {R"({"format": "JPEG"})", R"({"compressionQuality": 75})", R"({"dpi": 96})",
                                       R"({"origin": {"x": 1, "y": 2}})"};
  for (const char* json : single_fields) {
    Gavlin::TileInfo info;
    info.fromJson(json);
    EXPECT_FALSE(info.isEmpty()) << json;
  }
}

TEST(Tile_info, text_form_and_equality)
{
  Gavlin::TileInfo a;
  a.fromJson(R"({"rows": 256, "cols": 256, "dpi": 96, "format": "PNG", "origin": {"x": 1.5, "y": -2},
                 "lods": [{"level": 0, "resolution": 2, "scale": 1000000}]})");
  EXPECT_EQ(a.toString(), "TileInfo [rows=256, cols=256, compressionQuality=0, dpi=96, format=PNG, "
                          "lods={LOD [level=0, resolution=2, scale=1e+06]}, origin={1.5,-2}, "
                          "spatialReference={-1,}]");
  Gavlin::TileInfo b;
  // Beyond six digits and in letter case only.
  b.fromJson(R"({"rows": 256, "cols": 256, "dpi": 96, "format": "png", "origin": {"x": 1.5, "y": -2},
                 "lods": [{"level": 0, "resolution": 2, "scale": 1000000.4}]})");
  EXPECT_TRUE(a == b);
  b.setRows(512);
  EXPECT_FALSE(a == b);
}

TEST(Tile_info, copies_are_deep)
{
  Gavlin::TileInfo info;
  info.fromJson(scheme_json);
  Gavlin::TileInfo copy = info;
  copy.setRows(1);
  QList<Gavlin::LOD> lods = copy.lods();
  lods[0].setLevel(42);
  EXPECT_EQ(info.rows(), 256);
  EXPECT_EQ(info.lods().at(0).level(), 0);
}

TEST(Tile_info, moved_from_values_answer_the_defaults)
{
  Gavlin::TileInfo info;
  info.fromJson(scheme_json);
  Gavlin::TileInfo target(std::move(info));
  EXPECT_TRUE(info.isEmpty()); // NOLINT(bugprone-use-after-move): the answer of a moved-from value
  EXPECT_EQ(info.rows(), 0);
  EXPECT_TRUE(info.lods().isEmpty());
  EXPECT_FALSE(info.toString().isEmpty());
  Gavlin::TileInfo copy(info);
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_EQ(target.lods().size(), 4);

  Gavlin::LOD lod;
  lod.setLevel(3);
  Gavlin::LOD taken(std::move(lod));
  EXPECT_TRUE(lod.isEmpty()); // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(lod.level(), -1);
  EXPECT_EQ(taken.level(), 3);
}

TEST(Tile_info, usable_only_with_a_tile_size_and_valid_levels)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    int rows, cols;
    double resolution, scale;
    bool with_level;
    bool usable;
  } rows[] = {
      {256, 256, 1.0, 1000.0, true, true},   {0, 256, 1.0, 1000.0, true, false},   {256, -1, 1.0, 1000.0, true, false},
      {256, 256, 1.0, 1000.0, false, false}, {256, 256, 0.0, 1000.0, true, false}, {256, 256, 1.0, -5.0, true, false},
      {256, 256, nan, 1000.0, true, false},  {256, 256, 1.0, inf, true, false},
  };
  for (const Row& r : rows) {
    Gavlin::TileInfo info;
    info.setRows(r.rows);
    info.setCols(r.cols);
    if (r.with_level) {
      Gavlin::LOD lod;
      lod.setLevel(0);
      lod.setResolution(r.resolution);
      lod.setScale(r.scale);
      info.setLODs({lod});
    }
    EXPECT_EQ(info.isUsable(), r.usable) << r.rows << " " << r.cols << " " << r.resolution << " " << r.scale;
  }
}

} // namespace
