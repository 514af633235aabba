// The graphics layer's graphic state: ids, the transform's flag bits,
// placing a geometry by its centre, and the rebuild switch.
#include "map_renderer/graphics_layer.h"

#include <gtest/gtest.h>

#include <memory>

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "map_renderer/symbol.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

// Because ids are not repeated between the layers, an id from b finds nothing in a rather than
// some other graphic; -1 stands for no id, both before a graphic is added and when a null one is.
TEST(Graphics_layer, IdsComeFromOneCounterForEveryLayer)
{
  auto a = mr::Graphics_layer::create(nullptr);
  auto b = mr::Graphics_layer::create(nullptr);
  auto g1 = mr::Graphic_2D::create(nullptr, nullptr);
  auto g2 = mr::Graphic_2D::create(nullptr, nullptr);
  EXPECT_EQ(g1->id(), -1);
  const int id1 = a->add_graphic(g1);
  const int id2 = b->add_graphic(g2);
  EXPECT_EQ(g1->id(), id1);
  EXPECT_GT(id2, id1);
  EXPECT_EQ(a->graphic(id1), g1);
  EXPECT_EQ(a->graphic(id2), nullptr);
  EXPECT_EQ(a->add_graphic(nullptr), -1);
  // Unknown ids are ignored.
  a->set_graphic_alpha(id2, 3);
  EXPECT_EQ(g2->alpha(), 255);
}

TEST(Graphics_layer, TransformAppliesOnlyTheFlaggedItems)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  auto point = std::make_shared<geo::Point>(1.0, 2.0);
  auto g = mr::Graphic_2D::create(nullptr, point);
  const int id = layer->add_graphic(g);
  // All four values differ from the graphic's state but only two flags are set at a time, so a
  // value applied without its flag would show.
  mr::Transform_info t;
  t.rotation_angle = 30;
  t.scale_factor = 2;
  t.alpha = 9;
  t.location = geo::Point_2D(7, 8);
  t.flags = mr::Transform_info::angle_flag | mr::Transform_info::alpha_flag;
  layer->transform_graphic(id, t);
  EXPECT_FLOAT_EQ(g->orientation_angle(), 30);
  EXPECT_EQ(g->alpha(), 9);
  EXPECT_FLOAT_EQ(g->scale_factor(), 1);
  EXPECT_DOUBLE_EQ(point->get_x(), 1);
  t.flags = mr::Transform_info::location_flag | mr::Transform_info::scale_flag;
  layer->transform_graphic(id, t);
  // The layer moves the geometry object it was given, so the test's own pointer sees the new
  // place.
  EXPECT_DOUBLE_EQ(point->get_x(), 7);
  EXPECT_DOUBLE_EQ(point->get_y(), 8);
  EXPECT_FLOAT_EQ(g->scale_factor(), 2);

  // Without geometry nothing is applied, not even the angle.
  layer->set_geometry(id, nullptr);
  t.flags = mr::Transform_info::angle_flag;
  t.rotation_angle = 99;
  layer->transform_graphic(id, t);
  EXPECT_FLOAT_EQ(g->orientation_angle(), 30);
  // A move gives it a point.
  layer->move_graphic(id, 3, 4);
  const auto* placed = dynamic_cast<const geo::Point*>(g->geometry().get());
  ASSERT_TRUE(placed);
  EXPECT_DOUBLE_EQ(placed->get_x(), 3);
}

// The envelope runs from 0 to 4 by 0 to 2, with its centre at (2, 1); putting that centre at (10,
// 10) shifts the square by (8, 9), giving 8 to 12 by 9 to 11.
TEST(Graphics_layer, AnAreaIsPlacedByTheCentreOfItsEnvelope)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  auto square = std::make_shared<geo::Polygon>();
  square->start_path(0, 0);
  square->line_to(4, 0);
  square->line_to(4, 2);
  square->line_to(0, 2);
  auto g = mr::Graphic_2D::create(nullptr, square);
  const int id = layer->add_graphic(g);
  layer->move_graphic(id, 10, 10);
  geo::Envelope_2D e;
  square->query_envelope(e);
  EXPECT_DOUBLE_EQ(e.xmin, 8);
  EXPECT_DOUBLE_EQ(e.xmax, 12);
  EXPECT_DOUBLE_EQ(e.ymin, 9);
  EXPECT_DOUBLE_EQ(e.ymax, 11);
}

TEST(Graphics_layer, RebuildsAreQueuedUntilTheSwitchIsOff)
{
  auto layer = mr::Graphics_layer::create(nullptr);
  EXPECT_EQ(layer->asynchronous_rebuild(), 1);
  auto g = mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(0.0, 0.0));
  const int id = layer->add_graphic(g);
  layer->set_graphic_visibility(id, false);
  layer->scale_graphic(id, 2);
  // After two changes the queue holds the id once, and visible() below has changed already: only
  // the rebuild waits, not the state.
  EXPECT_EQ(layer->queued_rebuilds(), std::vector<int>{id});
  EXPECT_EQ(layer->rebuild_count(), 0u);
  EXPECT_FALSE(g->visible());

  layer->set_asynchronous_rebuild(0);
  // Cleared after the switch, so that a true changed() below can come only from set_symbol.
  layer->set_changed(false);
  layer->set_symbol(id, mr::Symbol_2D::create(mr::Symbol_2D::Symbol_type::simple_line));
  EXPECT_EQ(layer->rebuild_count(), 1u);
  EXPECT_TRUE(layer->changed());
  EXPECT_EQ(g->symbol()->kind(), 513);
}

TEST(Symbols, CopiesAreIndependent)
{
  auto marker = std::make_shared<mr::Simple_marker_symbol>();
  auto line = std::make_shared<mr::Simple_line_symbol>();
  line->set_width_points(3);
  marker->set_outline(line);
  marker->set_angle(15.0);
  EXPECT_TRUE(marker->dirty());
  auto copy = std::dynamic_pointer_cast<mr::Simple_marker_symbol>(marker->clone());
  ASSERT_TRUE(copy && copy->outline());
  // The clone must have an outline of its own: the line's width goes from 3 to 5 after cloning,
  // and the copy's has to stay at 3.
  EXPECT_NE(copy->outline(), line);
  line->set_width_points(5);
  EXPECT_FLOAT_EQ(copy->outline()->width_points(), 3);
  EXPECT_DOUBLE_EQ(copy->angle(), 15.0);

  // Setting the same angle or offset again does not mark it dirty.
  copy->clear_dirty();
  copy->set_angle(15.0);
  copy->set_offset(0.0f, 0.0f);
  EXPECT_FALSE(copy->dirty());
  copy->set_offset(1.0f, 0.0f);
  EXPECT_TRUE(copy->dirty());

  // The static casts check nothing at run time, so they rely on create and clone giving a
  // Fill_symbol; the last line checks that the copy's kind still carries the fill bit.
  auto fill = std::static_pointer_cast<mr::Fill_symbol>(
      mr::Symbol_2D::create(mr::Symbol_2D::Symbol_type::simple_fill));
  fill->set_outline(line);
  auto fill_copy = std::static_pointer_cast<mr::Fill_symbol>(fill->clone());
  EXPECT_NE(fill_copy->outline(), line);
  EXPECT_EQ(fill_copy->kind() & mr::Symbol::fill_bit, mr::Symbol::fill_bit);
}

} // namespace
