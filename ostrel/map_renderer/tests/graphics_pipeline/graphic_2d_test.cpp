// A graphic and its drawing sequences: which sequences show for the
// visible, time-extent and text flags, the selection halo, and the moves,
// turns, scalings and fades applied to built sequences in place (read back
// from the vertices' screen offsets), with the cases that must change
// nothing.
#include "map_renderer/graphics_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/point.h"
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/symbol.h"
#include "map_renderer/vector_pipeline.h"

namespace {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;
using Access = mr::Graphic_2D::Access;

constexpr double pi = 3.141592653589793;

class Graphic_2D_sequences : public testing::Test {
protected:
  void SetUp() override
  {
    buffer_ = mr::Graphic_buffer::create(pipeline_, mr::Graphic_buffer::buffer_index_32);
    buffer_->on_world_origin_changed({0, 0});
    factory_ = buffer_->create_sequence_factory(mr::Sequence_factory_mode::all, -1.0, 1.0);
  }

  std::shared_ptr<mr::Graphic_2D> marker_graphic(double x = 5, double y = 5)
  {
    auto g =
        mr::Graphic_2D::create(mr::Simple_marker_symbol::create(
                                   mr::Simple_marker_symbol::Style::square, 10, {255, 0, 0, 255}),
                               std::make_shared<geo::Point>(x, y));
    g->set_id(7);
    return g;
  }
  void build(const std::shared_ptr<mr::Graphic_2D>& g)
  {
    Access::create_or_update_sequences(g, factory_, g->symbol(), 0.0f, {0, 0});
  }
  static std::shared_ptr<mr::Sequence> first(const std::shared_ptr<mr::Graphic_2D>& g)
  {
    return g->multi_sequence()->find(mr::sequence_type_point);
  }
  // Angle (degrees) and length of the first corner's screen offset.
  static double corner_angle(const std::shared_ptr<mr::Graphic_2D>& g)
  {
    const geo::Point_2D p = first(g)->vertices().get_vertex_xy(0);
    return std::atan2(p.y, p.x) * 180.0 / pi;
  }
  static double corner_length(const std::shared_ptr<mr::Graphic_2D>& g)
  {
    const geo::Point_2D p = first(g)->vertices().get_vertex_xy(0);
    return std::hypot(p.x, p.y);
  }

  std::shared_ptr<mr::Vector_pipeline> pipeline_ = mr::Vector_pipeline::create();
  std::shared_ptr<mr::Graphic_buffer> buffer_;
  std::shared_ptr<mr::Sequence_factory> factory_;
};

TEST_F(Graphic_2D_sequences, shown_only_while_visible_and_in_the_time_extent)
{
  auto g = marker_graphic();
  g->set_visible(false);
  build(g);
  ASSERT_TRUE(g->has_sequences());
  EXPECT_FALSE(g->multi_sequence()->visible()) << "hidden before its sequences existed";

  g->set_attribute("t", mr::Variant(static_cast<long long>(100)));
  EXPECT_FALSE(Access::update_for_time_extent(g, {200, 300}, "t", "", 0));
  g->set_visible(true);
  EXPECT_FALSE(g->multi_sequence()->visible()) << "outside the time extent";
  EXPECT_TRUE(Access::update_for_time_extent(g, {50, 150}, "t", "", 0));
  EXPECT_TRUE(g->multi_sequence()->visible());
  // An offset moves the graphic's time, not the extent.
  EXPECT_TRUE(Access::update_for_time_extent(g, {200, 300}, "t", "", 150));
}

TEST_F(Graphic_2D_sequences, text_visible_hides_only_the_text_of_layered_symbols)
{
  auto text =
      mr::Graphic_2D::create(mr::Text_symbol::create(), std::make_shared<geo::Point>(0.0, 0.0));
  std::static_pointer_cast<mr::Text_symbol>(text->symbol())->set_text("Ab");
  build(text);
  ASSERT_TRUE(text->has_sequences());
  text->set_text_visible(false);
  EXPECT_TRUE(text->multi_sequence()->visible())
      << "a plain text symbol is not a symbol's text part";

  // A sequence marked as a layered symbol's text follows text visible.
  auto g = marker_graphic();
  build(g);
  auto part = first(g);
  part->set_symbol_text(true);
  g->set_text_visible(false);
  EXPECT_FALSE(part->visible());
  g->set_text_visible(true);
  EXPECT_TRUE(part->visible());
  g->set_visible(false);
  g->set_visible(true);
  g->set_text_visible(false);
  EXPECT_FALSE(part->visible()) << "showing the graphic again keeps its text hidden";
}

TEST_F(Graphic_2D_sequences, the_halo_follows_selection_and_draw_mode)
{
  auto g = marker_graphic();
  g->set_selected(true);
  build(g);
  EXPECT_TRUE(g->multi_sequence()->halo_active()) << "selected, drawn with a halo";
  g->set_selection_draw_mode(mr::Graphic::sdm_selection_symbol);
  EXPECT_FALSE(g->multi_sequence()->halo_active());
  g->set_selection_draw_mode(mr::Graphic::sdm_halo);
  EXPECT_TRUE(g->multi_sequence()->halo_active());
  g->select_with_halo(false);
  EXPECT_FALSE(g->multi_sequence()->halo_active());
}

TEST_F(Graphic_2D_sequences, rotations_take_the_short_way_and_angles_stay_in_range)
{
  auto g = marker_graphic();
  build(g);
  const double before = corner_angle(g);
  ASSERT_TRUE(Access::rotate_(g, 170.0f, {0, 0}));
  const double at_170 = corner_angle(g);
  // Screen offsets may turn either way round with the angle; find which.
  const double turn = std::remainder(at_170 - before, 360.0);
  ASSERT_NEAR(std::fabs(turn), 170.0, 1e-3);
  const double sense = turn > 0 ? 1.0 : -1.0;
  ASSERT_TRUE(Access::rotate_(g, -170.0f, {0, 0}));
  EXPECT_FLOAT_EQ(g->orientation_angle(), -170.0f);
  EXPECT_NEAR(std::remainder(corner_angle(g) - at_170 - sense * 20.0, 360.0), 0.0, 1e-3);

  struct Case {
    float requested, stored;
  };
  for (const Case c :
       {Case{540, 180}, Case{-180, 180}, Case{-540, 180}, Case{190, -170}, Case{-190, 170}}) {
    Access::rotate_(g, c.requested, {0, 0});
    EXPECT_FLOAT_EQ(g->orientation_angle(), c.stored) << c.requested;
  }
}

TEST_F(Graphic_2D_sequences, scaling_applies_the_ratio_and_refuses_unusable_factors)
{
  auto g = marker_graphic();
  build(g);
  const double size = corner_length(g);
  ASSERT_TRUE(Access::scale_(g, 2.0f, {0, 0}));
  EXPECT_NEAR(corner_length(g), size * 2, 1e-4);
  ASSERT_TRUE(Access::scale_(g, 3.0f, {0, 0}));
  EXPECT_NEAR(corner_length(g), size * 3, 1e-4) << "2 to 3 scales by 1.5";

  for (float bad :
       {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(Access::scale_(g, bad, {0, 0})) << bad;
    EXPECT_FLOAT_EQ(g->scale_factor(), 3.0f);
  }
  ASSERT_TRUE(Access::scale_(g, 1.0f, {0, 0}));
  EXPECT_NEAR(corner_length(g), size, 1e-4) << "no vertex became NaN on the way";
}

TEST_F(Graphic_2D_sequences, moves_change_the_geometry_and_report_real_moves_only)
{
  auto g = marker_graphic(5, 5);
  build(g);
  EXPECT_FALSE(Access::move_to_(g, {5, 5})) << "already there";
  EXPECT_TRUE(Access::move_to_(g, {8, -1}));
  const auto& p = static_cast<const geo::Point&>(*g->geometry());
  EXPECT_DOUBLE_EQ(p.get_x(), 8);
  EXPECT_DOUBLE_EQ(p.get_y(), -1);

  // An envelope has no anchor to move by: nothing changes.
  auto box = std::make_shared<geo::Envelope>(0, 0, 2, 2);
  auto e = mr::Graphic_2D::create(nullptr, box);
  EXPECT_FALSE(Access::move_to_(e, {10, 10}));
  geo::Envelope_2D after;
  box->query_envelope(after);
  EXPECT_DOUBLE_EQ(after.xmin, 0);
}

TEST_F(Graphic_2D_sequences, transform_applies_only_flagged_items_and_needs_sequences)
{
  auto g = marker_graphic();
  mr::Transform_info t;
  t.rotation_angle = 30;
  t.scale_factor = 2;
  t.alpha = 9;
  t.location = {7, 8};
  t.flags = mr::Transform_info::angle_flag | mr::Transform_info::scale_flag |
            mr::Transform_info::alpha_flag;
  // Without sequences nothing is moved, but the state is kept for the
  // sequences built later.
  EXPECT_FALSE(Access::transform_(g, t, {0, 0}));
  EXPECT_FLOAT_EQ(g->orientation_angle(), 30.0f);
  EXPECT_FLOAT_EQ(g->scale_factor(), 2.0f);
  EXPECT_EQ(g->alpha(), 9);
  auto bare = mr::Graphic_2D::create();
  EXPECT_FALSE(Access::transform_(bare, t, {0, 0}));
  EXPECT_FLOAT_EQ(bare->orientation_angle(), 0.0f) << "without geometry nothing at all";

  t.flags = mr::Transform_info::angle_flag | mr::Transform_info::scale_flag |
            mr::Transform_info::alpha_flag;
  t.rotation_angle = 0;
  t.scale_factor = 1;
  t.alpha = 255;
  Access::transform_(g, t, {0, 0});
  t.rotation_angle = 30;
  t.scale_factor = 2;
  t.alpha = 9;
  build(g);
  const double angle = corner_angle(g), size = corner_length(g);
  t.flags = 0;
  EXPECT_TRUE(Access::transform_(g, t, {0, 0}));
  EXPECT_NEAR(corner_angle(g), angle, 1e-4);
  EXPECT_NEAR(corner_length(g), size, 1e-4);

  t.flags = mr::Transform_info::angle_flag | mr::Transform_info::alpha_flag;
  EXPECT_TRUE(Access::transform_(g, t, {0, 0}));
  EXPECT_FLOAT_EQ(g->orientation_angle(), 30.0f);
  EXPECT_EQ(g->alpha(), 9);
  EXPECT_FLOAT_EQ(g->scale_factor(), 1.0f);
  EXPECT_DOUBLE_EQ(static_cast<const geo::Point&>(*g->geometry()).get_x(), 5);

  t.flags = mr::Transform_info::location_flag | mr::Transform_info::scale_flag;
  EXPECT_TRUE(Access::transform_(g, t, {0, 0}));
  EXPECT_DOUBLE_EQ(static_cast<const geo::Point&>(*g->geometry()).get_x(), 7);
  EXPECT_FLOAT_EQ(g->scale_factor(), 2.0f);
  EXPECT_NEAR(corner_length(g), size * 2, 1e-4);
}

TEST_F(Graphic_2D_sequences, symbol_offsets_below_a_millionth_are_no_change)
{
  auto g = marker_graphic();
  build(g);
  auto* marker = static_cast<mr::Marker_symbol*>(g->symbol().get());
  EXPECT_FALSE(Access::set_symbol_offset_(g, {1e-7, 1e-7}));
  EXPECT_FLOAT_EQ(marker->offset_x(), 0.0f);
  EXPECT_TRUE(Access::set_symbol_offset_(g, {2, 0}));
  EXPECT_FLOAT_EQ(marker->offset_x(), 2.0f);

  auto line = mr::Graphic_2D::create(mr::Simple_line_symbol::create(),
                                     std::make_shared<geo::Point>(0.0, 0.0));
  EXPECT_FALSE(Access::set_symbol_offset_(line, {2, 2})) << "only markers have an offset";
}

TEST_F(Graphic_2D_sequences, a_clone_is_a_separate_graphic_without_sequences)
{
  auto g = marker_graphic();
  g->set_attribute("name", mr::Variant(std::string("a")));
  g->set_visible(false);
  g->set_alpha(40);
  g->set_selection_draw_mode(mr::Graphic::sdm_selection_symbol);
  build(g);
  auto c = std::static_pointer_cast<mr::Graphic_2D>(g->clone());
  EXPECT_FALSE(c->has_sequences());
  EXPECT_EQ(c->id(), 7);
  EXPECT_EQ(c->get_attribute("name").value_as_string(), "a");
  EXPECT_FALSE(c->visible());
  EXPECT_EQ(c->alpha(), 40);
  EXPECT_EQ(c->selection_draw_mode(), mr::Graphic::sdm_selection_symbol);
  EXPECT_NE(c->symbol(), g->symbol());
  EXPECT_NE(c->geometry(), g->geometry());
  EXPECT_EQ(c->shared_from_this(), c) << "its weak self pointer is its own";
}

TEST(Graphic_2D, assigning_another_kind_of_graphic_is_refused)
{
  class Other : public mr::Graphic {
  public:
    void set_alpha(std::uint8_t) override {}
    void set_visible(bool) override {}
    void set_text_visible(bool) override {}
    std::string to_JSON() const override { return "{}"; }
    std::shared_ptr<mr::Graphic> clone() const override { return nullptr; }
    void set_draw_index(std::int32_t) override {}
    void set_symbol(const std::shared_ptr<mr::Symbol>&) override {}
  };
  auto g = mr::Graphic_2D::create();
  Other other;
  try {
    *g = static_cast<const mr::Graphic&>(other);
    FAIL() << "no exception";
  } catch (const Wexo_ostrel::Common::Invalid_argument_exception& e) {
    EXPECT_STREQ(e.message(), "Invalid assignment between different class instances.");
  }
}

TEST(Graphic_2D, only_a_point_is_near)
{
  auto point = mr::Graphic_2D::create(nullptr, std::make_shared<geo::Point>(3.0, 4.0));
  EXPECT_TRUE(point->is_near({0, 0}, 5.0));
  EXPECT_FALSE(point->is_near({0, 0}, 4.99));
  EXPECT_FALSE(mr::Graphic_2D::create(nullptr, std::make_shared<geo::Envelope>(0, 0, 9, 9))
                   ->is_near({1, 1}, 100));
  EXPECT_FALSE(mr::Graphic_2D::create()->is_near({0, 0}, 100));
}

} // namespace
