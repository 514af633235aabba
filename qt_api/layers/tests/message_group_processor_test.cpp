// The core military message processor over a public message group layer:
// the group's own request callback makes the graphics layers the processor
// asks for, the processor draws its graphics in their core layers, and the
// graphics stay there when the map draws (the public layers take their
// records' changes into the core layers before each frame).
#include "qt_api/internal/group_layer_impl.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/group_layer.h"

#include <gtest/gtest.h>

#include "map_renderer/graphics_layer.h"
#include "map_renderer/message_processor_keys.h"
#include "military_message_test_support.h"
#include "wait_until.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
using map_renderer_test::message;

TEST(Message_group_processor, the_core_processor_draws_in_the_layers_the_public_group_makes)
{
  map_renderer_test::Message_environment environment;
  map_renderer_test::Message_dictionary_folder folder;
  folder.add_types({"unit.json"});
  map_renderer_test::Running_map running;

  Gavlin::MessageGroupLayer group;
  auto* impl = static_cast<Gavlin::Message_group_layer_impl*>(group.getImpl());
  const auto core_group = impl->core_group();
  ASSERT_TRUE(core_group);
  running.map->add_layer(core_group);
  const auto processor =
      mr::Message_processor::create(mr::Message_processor::Mil_2525c, impl->graphics_layer_add_request_callback(),
                                    nullptr, core_group, folder.path(), 1.0);
  ASSERT_TRUE(processor);

  ASSERT_TRUE(processor->process_message(
      message({{"_ID", "a"}, {"_Action", "update"}, {"_Type", "Unit"}, {"_control_points", "10,20"}})));
  ASSERT_TRUE(processor->process_message(
      message({{"_ID", "b"}, {"_Action", "update"}, {"_Type", "Unit"}, {"_control_points", "0,0;5,5"}})));
  ASSERT_EQ(group.size(), 2);
  EXPECT_EQ(group.get(0)->name(), "Units_Lines");
  EXPECT_EQ(group.get(1)->name(), "Units");
  EXPECT_NE(qobject_cast<Gavlin::GraphicsLayer*>(group.get(1)), nullptr);

  auto units = std::dynamic_pointer_cast<mr::Graphics_layer>(core_group->get_layer_by_name("Units"));
  ASSERT_TRUE(units);
  std::int32_t graphic = -1;
  ASSERT_TRUE(processor->get_graphic_id("a", graphic));
  EXPECT_TRUE(units->has_graphic(graphic));
  running.map->on_pulse_();
  EXPECT_TRUE(units->has_graphic(graphic));
  EXPECT_TRUE(processor->get_graphic("a"));
  for (const auto& layer : core_group->get_layers())
    if (auto graphics = std::dynamic_pointer_cast<mr::Graphics_layer>(layer)) {
      EXPECT_TRUE(gavlin_test::wait_until("the layer's queued work", [&] { return !graphics->processing_(); }));
    }
}

} // namespace
