// The factory end to end on llvmpipe: symbols on a point, a multipoint, a
// polyline, a polygon and an envelope built into one graphic buffer, then
// found again by their pick ids in the pick frame buffer, as GPU hit tests
// see them.
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "graphics_pipeline/low_level_renderer/sequence_pick_visitor.h"

#include "../../gl_host.h"
#include "geometry/envelope.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Geometry::Point_2D;

namespace {

using Ids = std::vector<std::uint32_t>;

class Factory_draw : public testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
    pipeline_ = Vector_pipeline::create();
    display_ = Display_properties::create(1.0, {0, 0}, 96.0, 0.0, 64, 48, 96);
    buffer_ = Graphic_buffer::create(pipeline_, Graphic_buffer::buffer_index_32);
    buffer_->on_world_origin_changed(display_->world_origin());
  }
  void TearDown() override
  {
    if (pipeline_)
      pipeline_->release_renderer_resources(device_);
  }
  std::shared_ptr<Multi_sequence> add(const std::shared_ptr<Symbol>& symbol,
                                      const std::shared_ptr<Geometry::Geometry>& geometry, int id)
  {
    auto group =
        buffer_->create_sequence_factory(Sequence_factory_mode::all, -1.0, 1.0)
            ->create(symbol, geometry, {0, 0, 0}, 0, id, {}, Line_connector_mode::as_symbol);
    if (group)
      group->add_to_buffer(buffer_);
    return group;
  }
  Ids pick(const Point_2D& screen, int size)
  {
    pipeline_->prepare(device_);
    auto visitor = Sequence_pick_visitor::create(device_, *display_);
    visitor->set_pick_parameters(screen, size, size, nullptr);
    buffer_->visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
    Ids ids;
    for (const auto& r : visitor->take_results())
      ids.push_back(std::uint32_t(r.first));
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::shared_ptr<HAL::Device> device_;
  std::shared_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Display_properties> display_;
  std::shared_ptr<Graphic_buffer> buffer_;
};

std::shared_ptr<Geometry::Polygon> box(double x0, double y0, double x1, double y1)
{
  auto p = std::make_shared<Geometry::Polygon>();
  p->start_path(x0, y0);
  p->line_to(x1, y0);
  p->line_to(x1, y1);
  p->line_to(x0, y1);
  return p;
}

} // namespace

TEST_F(Factory_draw, every_geometry_kind_is_drawn_and_picked_by_its_id)
{
  // One map unit a pixel, map (0, 0) at screen (32, 24), y up on the map.
  auto marker =
      Simple_marker_symbol::create(Simple_marker_symbol::Style::square, 10, {255, 0, 0, 255});
  auto on_point = add(marker, std::make_shared<Geometry::Point>(-20.0, 10.0), 11);
  auto line = add(
      Simple_line_symbol::create({0, 0, 255, 255}, 3, Simple_line_symbol::Style::solid),
      [] {
        auto l = std::make_shared<Geometry::Polyline>();
        l->start_path(-30, -15);
        l->line_to(30, -15);
        return l;
      }(),
      12);
  auto fill = Simple_fill_symbol::create();
  fill->set_color({0, 160, 0, 255});
  auto on_polygon = add(fill, box(5, 0, 15, 10), 13);
  auto on_envelope = add(fill, std::make_shared<Geometry::Envelope>(18, 8, 28, 18), 14);
  auto points = std::make_shared<Geometry::Multi_point>();
  points->add(-28, -5);
  points->add(-10, -5);
  auto on_points = add(marker, points, 15);

  ASSERT_TRUE(on_point && line && on_polygon && on_envelope && on_points);
  EXPECT_TRUE(on_point->find(sequence_type_point));
  EXPECT_TRUE(line->find(sequence_type_line));
  EXPECT_TRUE(on_polygon->find(sequence_type_area));
  EXPECT_TRUE(on_envelope->find(sequence_type_area));
  EXPECT_EQ(1u, on_points->size());

  EXPECT_EQ(Ids{11}, pick({12, 14}, 3)) << "the marker on its point";
  EXPECT_EQ(Ids{12}, pick({32, 39}, 3)) << "the line";
  EXPECT_EQ(Ids{13}, pick({42, 19}, 3)) << "the polygon's fill";
  EXPECT_EQ(Ids{14}, pick({55, 11}, 3)) << "the envelope's fill";
  EXPECT_EQ(Ids{15}, pick({4, 29}, 3)) << "the first of the multipoint's markers";
  EXPECT_EQ(Ids{15}, pick({22, 29}, 3)) << "the second";
  EXPECT_EQ(Ids{}, pick({32, 5}, 3)) << "empty space";
}
