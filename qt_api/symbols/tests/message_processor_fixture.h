// Fixtures shared by message_processor_test.cpp and message_processor_concurrency_test.cpp.
#pragma once

#include "qt_api/symbols/message_helper.h"
#include "qt_api/symbols/message_processor.h"
#include "qt_api/symbols/symbol_dictionary.h"

#include "qt_api/internal/feature_impl.h"
#include "qt_api/internal/group_layer_impl.h"
#include "qt_api/graphic.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/group_layer.h"

#include "geometry/spatial_reference.h"
#include "map_renderer/geometry_spatial_reference.h"
#include "map_renderer/graphics_layer.h"
#include "military_message_test_support.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <iterator>
#include <memory>
#include <thread>

namespace {

using namespace Gavlin;

namespace mr = Wexo_ostrel::Map_renderer;

// The layers' queued work ends before the map goes. A layer's task says
// it is done just before it returns, so it is given a moment to return:
// a task still on its thread when the process ends shows as a leak.
inline void wait_for_layers(const std::shared_ptr<mr::Group_layer_2D>& core_group)
{
  bool waited = false;
  for (const auto& layer : core_group->get_layers())
    if (auto graphics = std::dynamic_pointer_cast<mr::Graphics_layer>(layer)) {
      waited = true;
      EXPECT_TRUE(gavlin_test::wait_until("the layer's queued work", [&] { return !graphics->processing_(); }));
    }
  if (waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// References made by the geometry engine, as the map makes them: the
// standards' engines convert control points through the geometry engine's
// reference a map reference carries, which the stand-ins have none of.
class Geometry_reference_source : public mr::Spatial_reference_source {
public:
  std::shared_ptr<mr::Spatial_reference> create(int wkid) override
  {
    return mr::as_map_spatial_reference(Wexo_ostrel::Geometry::Spatial_reference::create(wkid));
  }
  std::shared_ptr<mr::Spatial_reference> create(const std::string& text) override
  {
    return mr::as_map_spatial_reference(Wexo_ostrel::Geometry::Spatial_reference::create(text));
  }
};

// Installs geometry engine references in place of the stand-ins when asked.
struct Geometry_references {
  explicit Geometry_references(bool on)
  {
    if (on)
      mr::Spatial_reference_factory::set_source(std::make_shared<Geometry_reference_source>());
  }
};

class Message_processor_test : public ::testing::Test {
protected:
  // With geometry references, the map and the messages' references carry
  // the geometry engine's, as the standards' engines need.
  explicit Message_processor_test(bool geometry_references = false) : references(geometry_references)
  {
    folder.add_types({"unit.json"});
    running.map->add_layer(static_cast<Message_group_layer_impl*>(group->getImpl())->core_group());
  }
  ~Message_processor_test() override { wait_for_layers(core_group()); }

  std::shared_ptr<mr::Group_layer_2D> core_group() const
  {
    return static_cast<Message_group_layer_impl*>(group->getImpl())->core_group();
  }
  // The ids of the graphics drawn in the core layer of that name.
  std::vector<int> drawn(const std::string& layer) const
  {
    auto graphics = std::dynamic_pointer_cast<mr::Graphics_layer>(core_group()->get_layer_by_name(layer));
    return graphics ? graphics->get_graphics_ids() : std::vector<int>();
  }

  std::unique_ptr<MessageProcessor> make(double scale = 1.0)
  {
    return std::make_unique<MessageProcessor>(SymbolDictionaryType::Mil2525C, group.get(),
                                              QString::fromStdString(folder.path()), scale);
  }
  static Message update(const QString& id, const QMap<QString, QVariant>& attributes = {})
  {
    return MessageHelper::createUpdateMessage(SymbolDictionaryType::Mil2525C, id, "Unit", {Point(10, 20)}, attributes);
  }

  map_renderer_test::Message_environment environment;
  Geometry_references references;
  map_renderer_test::Message_dictionary_folder folder;
  map_renderer_test::Running_map running;
  std::unique_ptr<MessageGroupLayer> group = std::make_unique<MessageGroupLayer>();
};

} // namespace
