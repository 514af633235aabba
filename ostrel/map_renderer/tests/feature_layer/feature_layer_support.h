// Shared by the feature source layer's tests: a feature cache in memory
// with one point source in web Mercator (the layer description of
// tests/data/feature_layer), pages of points made in the test, a layer
// over it on a running map whose view is (0, 0) ... (640, 480) at 10 map
// units a pixel, and an item queue that keeps what the layer posts.
#pragma once

#include "map_renderer/feature_cache.h"
#include "map_renderer/feature_source_layer.h"
#include "map_renderer/renderer.h"

#include "geometry/spatial_reference.h"

#include "common/exception.h"
#include "common/json_parser.h"
#include "common/json_value.h"

#include "../map_test_support.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace feature_layer_test {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
namespace common = Wexo_ostrel::Common;
using mr::Feature_cache;
using mr::Feature_source_layer;
using Change_type = Feature_cache::Data_source::Change_type;

inline std::string read_fixture(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_FEATURE_LAYER_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::shared_ptr<common::JSON_object> json(const std::string& text)
{
  return std::make_shared<common::JSON_object>(text);
}

// The layer description with one member replaced, added or (with an
// empty value) removed; the value is JSON text.
inline std::shared_ptr<common::JSON_object> places_with(const std::string& key,
                                                        const std::string& value)
{
  auto layer = json(read_fixture("places_layer.json"));
  if (value.empty())
    layer->remove_pair(key);
  else
    layer->put_pair(key, json("{\"v\": " + value + "}")->get_JSON_value("v"));
  return layer;
}

struct Place {
  long long id;
  double x, y;
  std::string extra; // more attributes, "" or ", \"POP\": 5"
};

inline std::string page_of(const std::vector<Place>& places)
{
  std::string text = "{\"objectIdFieldName\": \"OBJECTID\", \"spatialReference\": {\"wkid\": "
                     "3857}, \"features\": [";
  for (std::size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    if (i > 0)
      text += ",";
    text += "{\"attributes\": {\"OBJECTID\": " + std::to_string(p.id) + p.extra + "}";
    if (!std::isnan(p.x))
      text += ", \"geometry\": {\"x\": " + std::to_string(p.x) + ", \"y\": " + std::to_string(p.y) +
              "}";
    text += "}";
  }
  return text + "], \"exceededTransferLimit\": false}";
}

// A cache with the point source; the rows are imported before any layer
// listens.
struct Places {
  explicit Places(
      const std::shared_ptr<common::JSON_object>& layer = json(read_fixture("places_layer.json")))
  {
    cache->insert_feature_source(layer, 0, geo::Spatial_reference::create(3857));
    source = cache->get_feature_sources().at(0);
  }
  void import(const std::vector<Place>& places)
  {
    common::JSON_parser parser(page_of(places));
    source->import_rows(parser, false);
  }

  std::shared_ptr<Feature_cache> cache = Feature_cache::create();
  std::shared_ptr<Feature_cache::Feature_source> source;
};

// Keeps every posted item, a fresh one for each request.
class Keeping_queue : public mr::Canvas_layer::Item::Queue {
public:
  void post_item(const std::shared_ptr<mr::Canvas_layer::Item>& item) override
  {
    if (item && item->geometry)
      posted.push_back(item);
    if (after_post)
      after_post();
  }
  std::shared_ptr<mr::Canvas_layer::Item> get_next_available_item() override
  {
    return std::make_shared<mr::Canvas_layer::Item>();
  }
  std::vector<std::shared_ptr<mr::Canvas_layer::Item>> posted;
  std::function<void()> after_post;
};

// A layer over the places, initialised, on a running map, after a pulse.
struct Layer_on_map {
  explicit Layer_on_map(
      const std::vector<Place>& rows,
      std::shared_ptr<mr::Spatial_reference> map_sr = map_renderer_test::web_mercator())
      : running(std::move(map_sr))
  {
    places.import(rows);
    layer->initialize(places.source, nullptr);
    running.map->add_layer(layer);
    running.map->on_pulse_();
    layer->take_update_envelope_();
    layer->take_changed_();
  }
  // The items of a drawing of the whole view.
  std::vector<long long>
  drawn_ids(std::shared_ptr<mr::Canvas_layer::Render_properties> drawing = nullptr)
  {
    Keeping_queue queue;
    if (!drawing)
      drawing = std::make_shared<mr::Canvas_layer::Render_properties>();
    layer->load_items_for_display_(queue, drawing, {geo::Envelope_2D(-1000, -1000, 2000, 2000)});
    std::vector<long long> ids;
    for (const auto& item : queue.posted) {
      geo::Envelope_2D e;
      item->geometry->query_envelope(e);
      ids.push_back(static_cast<long long>(e.xmin)); // the tests put row n at x = n
    }
    return ids;
  }

  Places places;
  map_renderer_test::Running_map running;
  std::shared_ptr<Feature_source_layer> layer = Feature_source_layer::create(nullptr);
};

template <typename F>
std::string message_of(F&& action)
{
  try {
    action();
  } catch (const common::Exception& e) {
    return e.message();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no exception";
}

} // namespace feature_layer_test
