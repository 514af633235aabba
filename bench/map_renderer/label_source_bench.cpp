// The label data source of a feature layer beside a bare loop over the same
// rows: 10,000 points of a view handed to a label pass through set_query and
// get_next_feature against one cursor query that copies the same points and
// texts; and the field values of 100,000 rows with a coded-value domain
// against reading the raw values.
#include "map_renderer/feature_cache.h"
#include "map_renderer/feature_layer_label_data_source.h"
#include "map_renderer/label_field_values.h"
#include "map_renderer/renderer.h"
#include "map_renderer/symbol.h"

#include "labeling/feature_data.h"
#include "labeling/label_class.h"

#include "geodatabase/catalog_database.h"
#include "geodatabase/query_filter.h"

#include "geometry/envelope.h"
#include "geometry/point.h"

#include "common/json_parser.h"
#include "common/json_value.h"

#include "labelable_fakes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace M = Wexo_ostrel::Map_renderer;
namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;
namespace gdb = Wexo_ostrel::Geodatabase;

// The Use field's domain has the codes 1, 2 and 3, which are the only values the rows made in
// Sites hold, so every row's code has a name to look up.
const char* const layer_json = R"({"id": 0, "name": "Sites", "type": "Feature Layer",
 "geometryType": "wexoGeometryPoint", "capabilities": "Create,Query,Update,Delete,Editing",
 "objectIdField": "OBJECTID",
 "extent": {"xmin": 0, "ymin": 0, "xmax": 1000, "ymax": 1000, "spatialReference": {"wkid": 4326}},
 "fields": [
  {"name": "OBJECTID", "type": "wexoFieldTypeOID", "alias": "OBJECTID"},
  {"name": "NAME", "type": "wexoFieldTypeString", "alias": "NAME", "length": 40},
  {"name": "Use", "type": "wexoFieldTypeInteger", "alias": "Use",
   "domain": {"type": "codedValue", "name": "LandUse", "codedValues": [{"name": "Residential", "code": 1},
              {"name": "Commercial", "code": 2}, {"name": "Industrial", "code": 3}]}},
  {"name": "SHAPE", "type": "wexoFieldTypeGeometry", "alias": "SHAPE"}]})";

// Builds one feature source with the given number of rows by writing them as a single JSON page
// and importing that. The benchmarks create it before their timed loop, so none of this is
// measured.
struct Sites {
  explicit Sites(int rows)
  {
    cache->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(layer_json), 0,
                                 nullptr);
    source = cache->get_feature_sources().at(0);
    std::string page =
        R"({"objectIdFieldName": "OBJECTID", "spatialReference": {"wkid": 4326}, "features": [)";
    // Ids start at 1, and a comma goes before every row but the first. The id also gives the
    // place: x is i % 1000 and y is i / 1000, each plus a half, so no two rows share a point. Row
    // 1 lies at (1.5, 0.5) with Use 2; row 1000 lies at (0.5, 1.5).
    for (int i = 1; i <= rows; ++i)
      page += std::string(i > 1 ? "," : "") +
              "{\"attributes\": {\"OBJECTID\": " + std::to_string(i) + ", \"NAME\": \"site " +
              std::to_string(i) + "\", \"Use\": " + std::to_string(1 + i % 3) +
              "}, \"geometry\": {\"x\": " + std::to_string(i % 1000) +
              ".5, \"y\": " + std::to_string(i / 1000) + ".5}}";
    page += "]}";
    Wexo_ostrel::Common::JSON_parser parser(page);
    source->import_rows(parser, false);
  }
  ~Sites()
  {
    // The database handle has to be fetched while the cache still exists. The source and then the
    // cache are let go before the database is closed, so this struct holds neither by then.
    auto db = cache->get_database();
    source.reset();
    cache.reset();
    gdb::close(db);
  }
  std::shared_ptr<M::Feature_cache> cache = M::Feature_cache::create();
  std::shared_ptr<M::Feature_cache::Feature_source> source;
};

// One symbol for every row, as a simple renderer gives.
class Sites_layer : public M::Feature_label_layer {
public:
  explicit Sites_layer(std::shared_ptr<M::Feature_cache::Feature_source> source)
      : source_(std::move(source)),
        renderer_(M::Renderer::create(std::string(R"({"type": "simple"})"))),
        symbol_(M::Simple_marker_symbol::create())
  {
  }
  std::shared_ptr<M::Feature_cache::Feature_source> label_feature_source_() const override
  {
    return source_;
  }
  std::shared_ptr<M::Renderer> label_renderer_() const override { return renderer_; }
  std::shared_ptr<M::Symbol>
  label_row_symbol_(const std::shared_ptr<M::Renderer>&, const gdb::Cursor&,
                    const std::unordered_set<std::string>&) const override
  {
    // The row is ignored and the same pointer is returned each time, which is what lets
    // label_symbol_varies_by_row_ answer false. Change the two together.
    return symbol_;
  }
  // As the feature source layer answers for a renderer that reads no field.
  bool label_symbol_varies_by_row_(const std::shared_ptr<M::Renderer>&,
                                   const std::unordered_set<std::string>&) const override
  {
    return false;
  }
  std::string label_display_where_() const override { return std::string(); }
  bool label_full_extent_(G::Envelope_2D& extent) const override
  {
    // The same rectangle as the layer's extent in the JSON and the view of the label pass; it
    // encloses every row Sites makes.
    extent = G::Envelope_2D(0, 0, 1000, 1000);
    return true;
  }

private:
  std::shared_ptr<M::Feature_cache::Feature_source> source_;
  std::shared_ptr<M::Renderer> renderer_;
  std::shared_ptr<M::Symbol> symbol_;
};

// With this many rows x runs from 0.5 to 999.5 and y from 0.5 to 10.5, so the whole set falls
// inside the 1000 x 1000 view.
constexpr int view_points = 10000;

void BM_label_pass_points(benchmark::State& state)
{
  // Declared first so that it is destroyed last: the layer holds its own pointer to the feature
  // source, and that must be gone before the destructor of Sites closes the database.
  Sites sites(view_points);
  auto layer = std::make_shared<Sites_layer>(sites.source);
  M::Feature_layer_label_data_source source(layer);
  auto cls = L::Label_class::create(std::make_shared<labelable_fakes::Plain_symbol>(), "[NAME]");
  const M::Label_extent_2D view(G::Envelope_2D(0, 0, 1000, 1000), G::Envelope_2D(), 1000, 1, 0, 0);
  L::Feature_parts<2> feature;
  for (auto _ : state) {
    // The loop below drains the source until it returns false, so each iteration has to start a
    // new pass here. The cost of setting the query is part of the measured time.
    source.set_query(*cls, view, {}, nullptr);
    std::size_t count = 0;
    while (source.get_next_feature(feature))
      count += feature.get_text().size() + feature.parts().size();
    benchmark::DoNotOptimize(count);
  }
  // Counts every row as handled, which is true only while all of them lie in the view.
  state.SetItemsProcessed(state.iterations() * view_points);
}
BENCHMARK(BM_label_pass_points)->Unit(benchmark::kMillisecond);

// The same query through a cursor, the points and texts copied into the
// same records.
void BM_bare_cursor_points(benchmark::State& state)
{
  Sites sites(view_points);
  const G::Envelope_2D view(0, 0, 1000, 1000);
  L::Feature_parts<2> feature;
  for (auto _ : state) {
    gdb::Query_filter filter;
    // Only the two fields the loop reads by name are asked for; the id comes from the cursor
    // itself.
    filter.set_subfields("NAME, SHAPE");
    gdb::Cursor cursor = sites.source->query(filter);
    std::size_t count = 0;
    while (cursor.next()) {
      // One record serves all rows, so the previous row's point and text are cleared before the
      // next are added.
      feature.clear();
      const std::shared_ptr<G::Geometry> shape = cursor["SHAPE"];
      // The cast is unchecked and relies on Sites giving every row a point geometry.
      const G::Point_2D p = static_cast<const G::Point&>(*shape).get_xy();
      // No row fails this test with the present data, so it adds its cost without changing the
      // count. A row outside would still get its id and text, but no part.
      if (view.contains(p.x, p.y))
        feature.add_point(p);
      feature.set_id(L::Feature_id(0, cursor.get_id()));
      feature.set_text(static_cast<std::string>(cursor["NAME"]));
      count += feature.get_text().size() + feature.parts().size();
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * view_points);
}
BENCHMARK(BM_bare_cursor_points)->Unit(benchmark::kMillisecond);

// Use is 1 + i % 3, so these rows hold code 2 33,334 times and codes 1 and 3 33,333 times each.
constexpr int value_rows = 100000;

// Reads the coded field of every row with the reader given.
template <typename Read>
void read_all_values(benchmark::State& state, Read&& read)
{
  Sites sites(value_rows);
  for (auto _ : state) {
    gdb::Query_filter filter;
    filter.set_subfields("Use");
    gdb::Cursor cursor = sites.source->query(filter);
    std::size_t kinds = 0;
    // Reused for all rows of a pass, so a reader must set it on each call or the last row's value
    // is counted again.
    M::Variant out;
    while (cursor.next()) {
      read(*sites.source, cursor, out);
      // Summing the type makes the result depend on every value read, which keeps the reads from
      // being optimised away.
      kinds += std::size_t(out.type());
    }
    benchmark::DoNotOptimize(kinds);
  }
  state.SetItemsProcessed(state.iterations() * value_rows);
}

void BM_coded_field_values(benchmark::State& state)
{
  // Made once outside the timed loop and captured by reference, so the same object serves every
  // row of every iteration.
  M::Label_field_values values;
  read_all_values(
      state, [&](const M::Feature_cache::Feature_source& source, const gdb::Cursor& cursor,
                 M::Variant& out) { values.get_field_value_(source, cursor, "Use", true, out); });
}
BENCHMARK(BM_coded_field_values)->Unit(benchmark::kMillisecond);

void BM_raw_field_values(benchmark::State& state)
{
  // Converts the stored code as it is and ignores the source, so no domain is consulted: row 1
  // yields the number 2, not a name.
  read_all_values(
      state, [](const M::Feature_cache::Feature_source&, const gdb::Cursor& cursor,
                M::Variant& out) { M::row_value_to_variant(gdb::Row_value(cursor["Use"]), out); });
}
BENCHMARK(BM_raw_field_values)->Unit(benchmark::kMillisecond);

} // namespace
