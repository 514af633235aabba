// The export parameters' job fields and their JSON form.
#include "qt_api/export_tile_cache_parameters.h"

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/multi_point.h"
#include "qt_api/geometry/point.h"
#include "qt_api/geometry/polygon.h"
#include "qt_api/geometry/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Gavlin;

namespace {
// NaN marks a scale that was not set. It compares unequal even to itself, so the tests check for
// it with `std::isnan`.
const double unset = std::numeric_limits<double>::quiet_NaN();
}

// Compares the whole map of a default object, so an extra field would fail as well as a missing
// one. The package flag is a boolean while the optimize flag is the text "false".
TEST(Export_tile_cache_parameters, defaults_and_clear)
{
  ExportTileCacheParameters p;
  EXPECT_TRUE(p.isEmpty());
  QMap<QString, QVariant> expected;
  expected.insert("tile_package", true);
  expected.insert("optimizeTilesForSize", "false");
  EXPECT_EQ(p.generateRequestParams(), expected);
  // A range alone leaves the parameters empty.
  p.setMinScale(1000);
  p.setMaxScale(10);
  EXPECT_TRUE(p.isEmpty());
  // A recompression quality, unlike a scale range, makes the parameters count as filled.
  p.setRecompressionQuality(1);
  EXPECT_FALSE(p.isEmpty());
  p.clear();
  EXPECT_TRUE(p.isEmpty());
  EXPECT_FALSE(p.isCreateAsTilePackage()) << "clear() drops the default package flag";
  EXPECT_TRUE(std::isnan(p.minScale()));
  // -1 is the unset level. Level 0 is a real level, as the range table in the next test shows.
  EXPECT_EQ(p.maxLevelOfDetail(), -1);
}

// A range is written only when both of its ends are set, and a complete level range wins over a
// complete scale range. The second row sets both kinds and expects "1;3" by "levelId".
TEST(Export_tile_cache_parameters, ranges_in_the_job_fields)
{
  struct Case {
    double min_scale, max_scale;
    int min_level, max_level;
    const char* levels; // null: neither "levels" nor "exportBy"
    const char* by;
  };
  // Scales are written with six significant digits, so 591657527.591555 becomes 5.91658e+08. The
  // last row has 0 as its lower level and must still count as a complete range.
  const Case cases[] = {
      {591657527.591555, 4622324.434309, -1, -1, "5.91658e+08;4.62232e+06", "scale"},
      {591657527.591555, 4622324.434309, 1, 3, "1;3", "levelId"},
      {unset, 1000, -1, -1, nullptr, nullptr},
      {1000, unset, -1, -1, nullptr, nullptr},
      {unset, unset, 2, -1, nullptr, nullptr},
      {unset, unset, -1, 5, nullptr, nullptr},
      {unset, unset, 0, 5, "0;5", "levelId"},
  };
  // The trace prints the parameters as JSON, which tells the rows apart when one fails.
  for (const Case& c : cases) {
    ExportTileCacheParameters p;
    p.setMinScale(c.min_scale);
    p.setMaxScale(c.max_scale);
    p.setMinLevelOfDetail(c.min_level);
    p.setMaxLevelOfDetail(c.max_level);
    const auto fields = p.generateRequestParams();
    SCOPED_TRACE(p.toJson().toStdString());
    if (!c.levels) {
      EXPECT_FALSE(fields.contains("levels"));
      EXPECT_FALSE(fields.contains("exportBy"));
      continue;
    }
    EXPECT_EQ(fields.value("levels"), c.levels);
    EXPECT_EQ(fields.value("exportBy"), c.by);
  }
}

// Only extents that enclose an area, envelopes and polygons, give an "area_of_interest". Points,
// lines and multipoints leave the field out instead of sending an area the job could not use.
TEST(Export_tile_cache_parameters, area_of_interest_by_extent_type)
{
  const SpatialReference mercator(3857);
  struct Case {
    const char* name;
    Geometry extent;
    bool area;
  };
  Polygon polygon(QList<QList<QPointF>>{{{0, 0}, {0, 100000}, {100000, 100000}, {0, 0}}}, mercator);
  Polyline line(QList<QList<QPointF>>{{{0, 0}, {1000, 1000}}}, mercator);
  MultiPoint points(QList<Point>{Point(1, 2, mercator), Point(3, 4, mercator)});
  const Case cases[] = {{"envelope", Envelope(0, 0, 100000, 200000, mercator), true},
                        {"polygon", polygon, true},
                        {"point", Point(1, 2, mercator), false},
                        {"polyline", line, false},
                        {"multipoint", points, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportTileCacheParameters p;
    p.setExtent(c.extent);
    const auto fields = p.generateRequestParams();
    EXPECT_EQ(fields.contains("area_of_interest"), c.area);
    if (!c.area)
      continue;
    const QVariantMap area = fields.value("area_of_interest").toMap();
    EXPECT_EQ(area.value("geometryType"), "wexoGeometryPolygon");
    EXPECT_EQ(area.value("spatialReference").toMap().value("wkid"), 4326);
    const QVariantList features = area.value("features").toList();
    ASSERT_EQ(features.size(), 1);
    const QVariantList ring = features[0].toMap().value("geometry").toMap().value("rings").toList().value(0).toList();
    // A closed ring repeats its first vertex, so even the triangle above has four entries.
    ASSERT_GE(ring.size(), 4);
    // Degrees now: 100 km of web mercator is under a degree.
    for (const QVariant& vertex : ring)
      EXPECT_LT(std::fabs(vertex.toList().value(0).toDouble()), 2.0);
  }
  // The envelope's ring starts at its upper-left corner.
  ExportTileCacheParameters p;
  // Already in 4326, so no projection blurs the numbers and the corner can be compared as (0, 20):
  // the smallest x with the largest y.
  p.setExtent(Envelope(0, 0, 10, 20, SpatialReference(4326)));
  const QVariantList first = p.generateRequestParams()
                                 .value("area_of_interest")
                                 .toMap()
                                 .value("features")
                                 .toList()[0]
                                 .toMap()
                                 .value("geometry")
                                 .toMap()
                                 .value("rings")
                                 .toList()[0]
                                 .toList()[0]
                                 .toList();
  EXPECT_DOUBLE_EQ(first.value(0).toDouble(), 0.0);
  EXPECT_DOUBLE_EQ(first.value(1).toDouble(), 20.0);
}

// The quality is sent only while recompression is switched on, and then as text. Setting 75 alone
// gives no "compressionQuality"; adding the flag gives "75" and turns "optimizeTilesForSize" to
// "true".
TEST(Export_tile_cache_parameters, recompression_and_export_type_names)
{
  ExportTileCacheParameters p;
  p.setRecompressionQuality(75);
  EXPECT_FALSE(p.generateRequestParams().contains("compressionQuality"));
  p.setRecompressTileCache(true);
  EXPECT_EQ(p.generateRequestParams().value("compressionQuality"), "75");
  EXPECT_EQ(p.generateRequestParams().value("optimizeTilesForSize"), "true");

  using By = ExportTileCacheParameters::ExportBy;
  // Names are matched by exact case, so "Scale" is unknown and falls back to `LevelId`. The value
  // 7 below, outside the enumeration, falls back the same way when written.
  EXPECT_EQ(ExportTileCacheParameters::exportTypeFromString("Scale"), By::LevelId);
  EXPECT_EQ(ExportTileCacheParameters::exportTypeFromString("scale"), By::Scale);
  EXPECT_EQ(ExportTileCacheParameters::exportTypeFromString("resolution"), By::Resolution);
  EXPECT_EQ(ExportTileCacheParameters::exportTypeToString(static_cast<By>(7)), "levelId");
}

TEST(Export_tile_cache_parameters, json_round_trip_and_equal_texts)
{
  ExportTileCacheParameters levels;
  // The two ends are sorted on reading, so "3;1" gives minimum 1 and maximum 3.
  levels.fromJson(R"({"tile_package":true,"exportBy":"levelId","levels":"3;1"})");
  EXPECT_EQ(levels.minLevelOfDetail(), 1);
  EXPECT_EQ(levels.maxLevelOfDetail(), 3);
  EXPECT_TRUE(levels.isCreateAsTilePackage());

  // Passing doubles selects the scale range. It is held as given, with the larger value as
  // minimum, and is ordered only when read back from text: 1000 becomes the minimum and
  // 5.91658e+08 the maximum.
  ExportTileCacheParameters scales(Envelope(0, 0, 1, 1, SpatialReference(4326)), 591657527.591555, 1000.0, false);
  ExportTileCacheParameters back;
  back.fromJson(scales.toJson());
  EXPECT_EQ(back.minScale(), 1000.0);
  EXPECT_EQ(back.maxScale(), 591658000.0) << "six digits written, six digits read back";
  EXPECT_FALSE(back.isCreateAsTilePackage());

  // The area of interest as toJson writes it reads back as a polygon.
  EXPECT_EQ(back.extent().geometryType(), GeometryType::Polygon);
  EXPECT_EQ(back.extent().spatialReference().wkid(), 4326);
  EXPECT_EQ(back.generateRequestParams().value("area_of_interest"),
            scales.generateRequestParams().value("area_of_interest"))
      << back.toJson().toStdString() << "\n"
      << scales.toJson().toStdString();
  // An area without "features" is read as a plain geometry, so the corner fields give an envelope
  // and not the polygon of the feature form.
  ExportTileCacheParameters geometry_form;
  geometry_form.fromJson(R"({"area_of_interest":{"xmin":1,"ymin":2,"xmax":3,"ymax":4,
                             "spatialReference":{"wkid":4326}}})");
  EXPECT_EQ(geometry_form.extent().geometryType(), GeometryType::Envelope);

  // Equal parameters must give the same text, since the export task hashes this text to name its
  // job folder and compares it to recognise a job.
  ExportTileCacheParameters same(Envelope(0, 0, 1, 1, SpatialReference(4326)), 591657527.591555, 1000.0, false);
  EXPECT_EQ(same.toJson(), scales.toJson());
  // Copies are independent.
  ExportTileCacheParameters copy = same;
  copy.setMinScale(5);
  EXPECT_NE(copy.toJson(), same.toJson());
  EXPECT_EQ(same.minScale(), 591657527.591555);
}

// Recovery folders and users hand these texts back: damaged ones read safely.
TEST(Export_tile_cache_parameters, damaged_documents_read_safely)
{
  ExportTileCacheParameters source(Envelope(0, 0, 10, 10, SpatialReference(4326)), 1, 3, true);
  source.setRecompressTileCache(true);
  const QString whole = source.toJson();
  // Cuts the document at every second length, from the empty text on. Nothing is asserted about
  // the values read; the reader only has to return from each cut.
  for (int cut = 0; cut < whole.size(); cut += 2) {
    ExportTileCacheParameters p;
    p.fromJson(whole.left(cut));
  }
  // Changes one character per round and keeps the length, so the damage falls on names, values and
  // brackets in turn. Writing the result out again runs the writer on whatever fields were read.
  for (int i = 0; i < whole.size(); i += 3) {
    QString copy = whole;
    copy[i] = QLatin1Char("{}[]\":,;x"[i % 9]);
    ExportTileCacheParameters p;
    p.fromJson(copy);
    (void)p.toJson();
  }
  SUCCEED();
}
