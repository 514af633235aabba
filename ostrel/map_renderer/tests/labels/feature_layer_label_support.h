// Shared by the tests of feature layer labels: a feature cache in a
// temporary folder with one layer from the fixtures, a stand-in for the
// feature source layer (what the label data source reads of its layer),
// and a label pass run the way the engine runs it.
#pragma once

#include "../feature_cache/feature_cache_fixture.h"
#include "labelable_fakes.h"

#include "map_renderer/feature_layer_label_data_source.h"
#include "map_renderer/renderer.h"
#include "map_renderer/symbol.h"

#include "geodatabase/catalog_database.h"

#include <atomic>
#include <functional>

namespace feature_label_test {

namespace L = Wexo_ostrel::Labeling;
namespace M = Wexo_ostrel::Map_renderer;
namespace G = Wexo_ostrel::Geometry;
namespace gdb = Wexo_ostrel::Geodatabase;
using feature_cache_test::Feature_cache;

inline std::shared_ptr<M::Symbol> marker(int size = 12)
{
  return M::Simple_marker_symbol::create(M::Simple_marker_symbol::Style::circle, size,
                                         {255, 0, 0, 255});
}

// Answers the data source from plain members, so a test can change one answer at a time. Only the
// renderer is exchanged atomically; the other members must not be changed while another thread
// reads them.
class Test_layer : public M::Feature_label_layer {
public:
  using Symbol_rule = std::function<std::shared_ptr<M::Symbol>(const gdb::Cursor&)>;

  // The renderer names no symbol, since rows get theirs from the rule. The default rule holds its
  // own reference to one marker and gives it to every row.
  explicit Test_layer(std::shared_ptr<Feature_cache::Feature_source> source)
      : source_(std::move(source)),
        renderer_(M::Renderer::create(std::string("{\"type\":\"simple\"}")))
  {
    const auto one = marker();
    rule_ = [one](const gdb::Cursor&) { return one; };
  }

  std::shared_ptr<Feature_cache::Feature_source> label_feature_source_() const override
  {
    return source_;
  }
  std::shared_ptr<M::Renderer> label_renderer_() const override
  {
    return std::atomic_load(&renderer_);
  }
  std::shared_ptr<M::Symbol>
  label_row_symbol_(const std::shared_ptr<M::Renderer>&, const gdb::Cursor& row,
                    const std::unordered_set<std::string>&) const override
  {
    // Renderer and field set are ignored. An empty rule would throw std::bad_function_call here.
    return rule_(row);
  }
  bool label_symbol_varies_by_row_(const std::shared_ptr<M::Renderer>&,
                                   const std::unordered_set<std::string>&) const override
  {
    // By default the symbol is said to vary even though the default rule gives one, so a test has
    // to set rows_share_symbol to claim otherwise.
    return !rows_share_symbol;
  }
  std::string label_display_where_() const override { return display_where; }
  bool label_full_extent_(G::Envelope_2D& extent) const override
  {
    // An empty full_extent stands for a layer without one: the answer is false and the caller's
    // envelope stays as it was.
    if (full_extent.is_empty())
      return false;
    extent = full_extent;
    return true;
  }

  void set_renderer(std::shared_ptr<M::Renderer> renderer)
  {
    // Pairs with the atomic_load in label_renderer_(), so a reader gets either the old renderer or
    // the new one, whole.
    std::atomic_store(&renderer_, std::move(renderer));
  }
  void set_symbol_rule(Symbol_rule rule) { rule_ = std::move(rule); }

  std::string display_where;
  G::Envelope_2D full_extent{0, 0, 100, 100};
  // Tells the data source that the rule gives every row one symbol.
  bool rows_share_symbol = false;

private:
  std::shared_ptr<Feature_cache::Feature_source> source_;
  std::shared_ptr<M::Renderer> renderer_;
  Symbol_rule rule_;
};

inline std::shared_ptr<L::Label_class> label_class(const std::string& expression = "[NAME]",
                                                   const std::string& where = "",
                                                   bool coded_values = false)
{
  auto cls = labelable_fakes::make_class(expression, where);
  cls->set_use_coded_values(coded_values);
  return cls;
}

// One view part, or two split at the wrap-around line.
inline M::Label_extent_2D view(G::Envelope_2D first, G::Envelope_2D second = G::Envelope_2D(),
                               double wrap_around_width = 0)
{
  // Only the envelopes and the wrap-around width differ between views. An unsplit view leaves the
  // second envelope empty and the width 0.
  return M::Label_extent_2D(first, second, 1000, 1, 0, wrap_around_width);
}

// set_query, then get_next_feature until it returns false; every feature
// as it was handed out.
inline std::vector<L::Feature_parts<2>> label_pass(M::Feature_layer_label_data_source& source,
                                                   const L::Label_class& cls,
                                                   const M::Label_extent_2D& extent,
                                                   const std::vector<L::Feature_id>& ids = {})
{
  // The query has to come first, as it decides what get_next_feature hands out. An empty id list
  // does not narrow the pass to particular rows.
  source.set_query(cls, extent, ids, nullptr);
  std::vector<L::Feature_parts<2>> out;
  L::Feature_parts<2> feature;
  while (source.get_next_feature(feature))
    out.push_back(feature);
  return out;
}

// Keeps the order of the pass and any repeats, so a test can check both. Entry i belongs to the
// same feature as entry i of texts_of.
inline std::vector<long long> ids_of(const std::vector<L::Feature_parts<2>>& features)
{
  std::vector<long long> ids;
  for (const auto& f : features)
    ids.push_back(f.get_id().object_id);
  return ids;
}

inline std::vector<std::string> texts_of(const std::vector<L::Feature_parts<2>>& features)
{
  std::vector<std::string> texts;
  for (const auto& f : features)
    texts.push_back(f.get_text());
  return texts;
}

// A cache in the test's folder with one layer of the fixture, optionally
// with another geometry type.
class Label_cache_test : public feature_cache_test::Cache_test {
protected:
  // Can be called again within a test: the previous cache is closed first, and the counter gives
  // the next one its own file, labels1 and then labels2.
  void open_layer(const std::string& fixture, const std::string& geometry_type = "")
  {
    std::string text = feature_cache_test::read_fixture(fixture);
    if (!geometry_type.empty()) {
      const std::string point = "wexoGeometryPoint";
      // Replaces only the first mention of the point type. A fixture without one makes replace
      // throw std::out_of_range, so the test cannot go on with the wrong geometry.
      text.replace(text.find(point), point.size(), geometry_type);
    }
    close_cache();
    cache_ =
        Feature_cache::create(path("labels" + std::to_string(++caches_) + ".geodatabase"), false);
    cache_->insert_feature_source(std::make_shared<Wexo_ostrel::Common::JSON_object>(text), 0,
                                  nullptr);
    source_ = cache_->get_feature_sources().at(0);
    layer_ = std::make_shared<Test_layer>(source_);
  }
  // Takes the feature objects separated by commas, without the enclosing brackets, and adds the
  // header that names the id field and the spatial reference. It needs open_layer first, since
  // source_ is null until then.
  void import(const std::string& features)
  {
    Wexo_ostrel::Common::JSON_parser parser(
        "{\"objectIdFieldName\":\"OBJECTID\",\"spatialReference\":{\"wkid\":4326},\"Features\":[" +
        features + "]}");
    source_->import_rows(parser, false);
  }
  long long insert(gdb::Row_values row) { return source_->insert_row_(row, false); }
  // Lets go from the outside in: the layer, which shares the source, then the source, then the
  // cache. The database handle is taken before the cache goes, because it is closed last. With
  // nothing open this does nothing.
  void close_cache()
  {
    layer_.reset();
    source_.reset();
    if (cache_) {
      auto db = cache_->get_database();
      cache_.reset();
      gdb::close(db);
    }
  }
  void TearDown() override
  {
    // Closes the database before the base fixture's teardown, while the test's folder is still in
    // its care.
    close_cache();
    feature_cache_test::Cache_test::TearDown();
  }

  std::shared_ptr<Feature_cache> cache_;
  std::shared_ptr<Feature_cache::Feature_source> source_;
  std::shared_ptr<Test_layer> layer_;
  int caches_ = 0;
};

} // namespace feature_label_test
