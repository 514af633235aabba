// Export requests as the services see them: one row per layer state with
// the parameters it must send, the antimeridian re-centring of Web
// Mercator and WGS 1984 views against meridians from cs2cs, and the
// hidden sub-layer lists.
#include "image_request.h"
#include "layers_test_data.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using Gavlin::Envelope;
using Gavlin::Export_request_state;
using Gavlin::SpatialReference;
using Params = QHash<QString, QString>;

// These tests turn a layer state into export request parameters and move map extents back into one
// world width around the antimeridian. The state built here is the starting point of the parameter
// table: each row gets a fresh copy, changes a few fields and compares the complete parameter map.
// The wrap-around tests work on extents directly, and the central meridian one call returns is the
// input for the spatial reference text that the next call writes.
Export_request_state world_state()
{
  Export_request_state s;
  s.sr = SpatialReference(4326);
  s.request_extent = Envelope(-180, -90, 180, 90, s.sr);
  s.width = 800;
  s.height = 400;
  s.render_ppi = 96.0f;
  s.engine_ppi = 144.0f;
  return s;
}

// Whole maps are compared, so a parameter that a row does not mention must still have its base
// value, and an extra one fails the row. The base has no layers, time or override entries, which
// means a state without them must leave those keys out.
TEST(Export_request, parameters_follow_the_layer_state)
{
  const Params base{{"bbox", "-180.000000,-90.000000,180.000000,90.000000"},
                    {"bboxSR", "4326"},
                    {"imageSR", "4326"},
                    {"size", "800,400"},
                    {"format", "png32"},
                    {"transparent", "true"},
                    {"dpi", "96"},
                    {"f", "image"}};
  struct Row {
    const char* name;
    // A plain function pointer is enough because the row lambdas capture nothing; one that
    // captures would not convert.
    void (*change)(Export_request_state&);
    Params set; // changed or added
    QStringList absent;
  };
  // The dpi is the lower of the two resolutions: 96 against 144 gives 96, and 72.5 against 96
  // gives 72.5. One width or height of zero or below drops the whole size. An empty extent loses
  // bboxSR but keeps imageSR, while a re-centred text replaces the number in both.
  const Row rows[] = {
      {"plain world", [](Export_request_state&) {}, {}, {}},
      {"no width", [](Export_request_state& s) { s.width = 0; }, {}, {"size"}},
      {"no height", [](Export_request_state& s) { s.height = -3; }, {}, {"size"}},
      {"empty extent keeps imageSR",
       [](Export_request_state& s) { s.request_extent = Envelope(); },
       {{"bbox", "nan,nan,nan,nan"}},
       {"bboxSR"}},
      {"engine below render ppi", [](Export_request_state& s) { s.engine_ppi = 72.5f; }, {{"dpi", "72.5"}}, {}},
      {"no render ppi", [](Export_request_state& s) { s.render_ppi = 0.0f; }, {}, {"dpi"}},
      {"no spatial reference", [](Export_request_state& s) { s.sr = SpatialReference(); }, {}, {"bboxSR", "imageSR"}},
      {"re-centred",
       [](Export_request_state& s) { s.recentred_sr_text = "{\"wkt\":\"X\"}"; },
       {{"bboxSR", "{\"wkt\":\"X\"}"}, {"imageSR", "{\"wkt\":\"X\"}"}},
       {}},
      {"overrides and time",
       [](Export_request_state& s) {
         s.dynamic_layers = "[{\"id\":1}]";
         s.layer_time_options = "{\"1\":{}}";
         s.time = "100,200";
       },
       {{"dynamicLayers", "[{\"id\":1}]"}, {"layerTimeOptions", "{\"1\":{}}"}, {"time", "100,200"}},
       {}},
      {"all sub-layers shown",
       [](Export_request_state& s) {
         // With nothing hidden the list is still sent, as hide:-1, and not left out.
         s.sub_layers = {{0, true, {}}, {1, true, {}}};
       },
       {{"layers", "hide:-1"}},
       {}},
      {"two hidden",
       [](Export_request_state& s) {
         s.sub_layers = {{1, true, {}}, {2, false, {}}, {5, false, {}}};
       },
       {{"layers", "hide:2,5"}},
       {}},
      {"hidden group with its children",
       [](Export_request_state& s) {
         // Sub-layers 1 and 2 are themselves visible, but they are children of hidden group 0, so
         // all three ids are listed.
         s.sub_layers = {{0, false, {1, 2}}, {1, true, {}}, {2, true, {}}};
       },
       {{"layers", "hide:0,1,2"}},
       {}},
  };
  for (const Row& row : rows) {
    Export_request_state state = world_state();
    row.change(state);
    Params want = base;
    for (auto it = row.set.begin(); it != row.set.end(); ++it)
      want.insert(it.key(), it.value());
    for (const QString& key : row.absent)
      want.remove(key);
    const Params got = Gavlin::export_parameters(state);
    EXPECT_EQ(got, want) << row.name;
  }
}

// Centre x (metres) → longitude, as cs2cs computes it.
QList<QPair<double, double>> cs2cs_meridians()
{
  // A file that cannot be opened gives an empty list, which the caller's row count check turns
  // into a failure.
  QList<QPair<double, double>> rows;
  QFile file(layers_test::data_path("recentred_meridians.csv"));
  if (!file.open(QIODevice::ReadOnly))
    return rows;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.startsWith('#') || line.isEmpty())
      continue;
    // Each data line needs at least two comma-separated cells, since both are read by index.
    const QStringList cells = line.split(',');
    rows.append({cells[0].toDouble(), cells[1].toDouble()});
  }
  return rows;
}

TEST(Wrap_around, a_straddling_web_mercator_view_is_recentred_on_its_meridian)
{
  const SpatialReference mercator(3857);
  const auto rows = cs2cs_meridians();
  // Without this check a missing data file would let the loop below pass with no rows tested.
  ASSERT_EQ(rows.size(), 3);
  for (const auto& row : rows) {
    const double centre = row.first;
    // The view reaches 1,000,000 metres to each side of its centre, so after re-centring it must
    // run from -1e6 to 1e6 whatever the centre was. The y range is not touched.
    const Envelope requested(centre - 1e6, -5e6, centre + 1e6, 5e6, mercator);
    const Gavlin::Wrapped_extent w = Gavlin::adjust_for_wrap_around(requested, mercator, true);
    EXPECT_TRUE(w.recentred) << centre;
    EXPECT_NEAR(w.extent.xMin(), -1e6, 1e-6) << centre;
    EXPECT_NEAR(w.extent.xMax(), 1e6, 1e-6) << centre;
    EXPECT_DOUBLE_EQ(w.extent.yMin(), -5e6);
    EXPECT_NEAR(w.central_meridian, row.second, 1e-6) << centre;
  }
  // 19,000,000 … 21,000,000 carries Central_Meridian 179.663 in the text.
  const Gavlin::Wrapped_extent w =
      Gavlin::adjust_for_wrap_around(Envelope(19e6, 0, 21e6, 1e6, mercator), mercator, true);
  // The centre is 20,000,000 m, and 20,000,000 / 20,037,508.34 * 180 is about 179.66306 degrees.
  // The text holds it shortened to 179.663. The WKT sits inside a JSON string, so its quotes
  // appear with backslashes.
  const QString text = Gavlin::recentred_spatial_reference_text(mercator, w.central_meridian);
  EXPECT_TRUE(text.startsWith("{\"wkt\":\"PROJCS[\\\"WGS_1984_Web_Mercator_Auxiliary_Sphere\\\""))
      << text.toStdString();
  EXPECT_TRUE(text.contains("PARAMETER[\\\"Central_Meridian\\\",179.663],")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("UNIT[\\\"Meter\\\",1.0]]\"}"));
}

TEST(Wrap_around, extents_that_need_no_recentring)
{
  const SpatialReference wgs(4326);
  const SpatialReference mercator(3857);
  const SpatialReference other(32633);
  struct Row {
    const char* name;
    Envelope requested;
    SpatialReference sr;
    bool wrapping;
    double want_xmin;
  };
  // The first row crosses 180 degrees and stays as it is because wrapping is off; the second lies
  // far out but in a reference that is not wrapped. In the last row -41,000,000 + 40,075,016.68
  // gives -924,983.32, which puts the view inside the world.
  const Row rows[] = {
      {"wrap-around off", Envelope(170, 0, 190, 10, wgs), wgs, false, 170},
      {"other reference", Envelope(3e7, 0, 3.1e7, 10, other), other, true, 3e7},
      {"inside the world", Envelope(-10, 0, 10, 10, wgs), wgs, true, -10},
      // A whole copy to the east moves back by one world width.
      {"one world east", Envelope(350, 0, 370, 10, wgs), wgs, true, -10},
      {"mercator one world west", Envelope(-4.1e7, 0, -4.0e7, 10, mercator), mercator, true, -4.1e7 + 2 * 20037508.34},
  };
  for (const Row& row : rows) {
    const Gavlin::Wrapped_extent w = Gavlin::adjust_for_wrap_around(row.requested, row.sr, row.wrapping);
    EXPECT_FALSE(w.recentred) << row.name;
    EXPECT_NEAR(w.extent.xMin(), row.want_xmin, 1e-6) << row.name;
    EXPECT_NEAR(w.extent.width(), row.requested.width(), 1e-6) << row.name;
  }
}

TEST(Wrap_around, recentred_texts_by_reference_kind)
{
  const QString geographic = Gavlin::recentred_spatial_reference_text(SpatialReference(4326), -170.5);
  EXPECT_TRUE(geographic.contains("PROJECTION[\\\"Plate_Carree\\\"]"));
  EXPECT_TRUE(geographic.contains("PARAMETER[\\\"Central_Meridian\\\",-170.5]"));
  // A UTM reference gets no re-centred text, and the empty string says so. 102100 is another id
  // for Web Mercator and must be treated like 3857.
  EXPECT_TRUE(Gavlin::recentred_spatial_reference_text(SpatialReference(32633), 10).isEmpty());
  EXPECT_TRUE(Gavlin::recentred_spatial_reference_text(SpatialReference(102100), 1).contains("Mercator"));
}

} // namespace
