// Point and text quads: corner placement and turning, texture coordinates,
// the nearest-optimizable bit through adds, turns, scales and transforms,
// glyphs refused once the sequence is in a buffer, and the text glyph given
// back only by its last holder.
#include "graphics_pipeline/low_level_renderer/point_sequence.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/textures_manager.h"

#include "common/exception.h"
#include "hal/image_argb_32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using Geometry::Point_2D;

namespace {

// A 10 x 12 glyph at (4, 0) of a halo atlas: bounds (-2, -14, 12, 2).
std::shared_ptr<Texture_glyph> atlas_glyph(std::shared_ptr<Texture_mosaic>* mosaic_out = nullptr)
{
  auto mosaic = Texture_mosaic::create(2048, 1024, true);
  auto glyph = Texture_glyph::create(Common::Fixed_128(1, 0, 0, 0), 10, 12);
  auto image = HAL::Image_ARGB_32::create(10, 12);
  image->fill(255, 0, 0, 255);
  mosaic->try_add_glyph(glyph, image, nullptr);
  if (mosaic_out)
    *mosaic_out = mosaic;
  return glyph;
}

// Records the property changes a point sequence reports.
class Recording_point_sequence : public Point_sequence {
public:
  static std::shared_ptr<Recording_point_sequence> create()
  {
    auto s = std::make_shared<Recording_point_sequence>();
    s->set_orientation(0, 0.0f); // aligned to the screen
    s->reports.clear();
    return s;
  }
  Recording_point_sequence()
      : Point_sequence(Private_key{}, nullptr, Point_2D(0, 0), 0.0, {}, {255, 255, 255, 255}, 1, 4)
  {
  }
  std::vector<std::uint32_t> reports;

protected:
  void sequence_properties_changed_(std::uint32_t flags) override
  {
    reports.push_back(flags);
    Point_sequence::sequence_properties_changed_(flags);
  }
};

std::vector<Point_2D> offsets(const Sequence& s)
{
  std::vector<Point_2D> all;
  for (int i = 0; i < s.vertices().vertex_count(); ++i)
    all.push_back(s.vertices().get_vertex_xy(i));
  return all;
}

} // namespace

TEST(Point_sequence, corners_and_texture_coordinates)
{
  auto glyph = atlas_glyph();
  auto s = Point_sequence::create(nullptr, {100, 50}, 0.0, {}, {1, 2, 3, 255}, 9, 1);
  s->add_glyph(glyph, {110, 45}, {3, -2}, {1, 2, 3, 255}, 0.0, {0, 0});
  // Triangles (left top, left bottom, right top), (right top, left bottom,
  // right bottom): the bounds plus (3, -2).
  const std::vector<Point_2D> want = {{1, 0}, {1, -16}, {15, 0}, {15, 0}, {1, -16}, {15, -16}};
  EXPECT_EQ(want, offsets(*s));
  const auto& list = s->vertices();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(10.0f, list.get_float(i, 0));
    EXPECT_EQ(-5.0f, list.get_float(i, 1));
  }
  const auto& t = glyph->tex_coords();
  EXPECT_EQ(t.u_left, list.get_float(0, 4));
  EXPECT_EQ(t.v_top, list.get_float(0, 5));
  EXPECT_EQ(t.u_right, list.get_float(5, 4));
  EXPECT_EQ(t.v_bottom, list.get_float(5, 5));
  EXPECT_THROW(list.get_vertex_xy(6), std::out_of_range);
  EXPECT_THROW(list.get_vertex_xy(-1), std::out_of_range);

  // Positive angles turn clockwise on screen: at 90 degrees about (0, 0)
  // the left top corner (-2, 2) goes to (2, 2).
  auto turned = Point_sequence::create(nullptr, {0, 0}, 0.0, {}, {1, 2, 3, 255}, 9, 1);
  turned->add_glyph(glyph, {0, 0}, {0, 0}, {1, 2, 3, 255}, 90.0, {0, 0});
  EXPECT_NEAR(2.0, turned->vertices().get_vertex_xy(0).x, 1e-6);
  EXPECT_NEAR(2.0, turned->vertices().get_vertex_xy(0).y, 1e-6);
  EXPECT_NEAR(-14.0, turned->vertices().get_vertex_xy(5).x, 1e-6);

  // A wrapping sequence folds the anchor into its world.
  auto wrapped = Point_sequence::create(nullptr, {0, 0}, 360.0, {}, {1, 2, 3, 255}, 9, 1);
  wrapped->add_glyph(glyph, {190, 0}, {0, 0}, {1, 2, 3, 255}, 0.0, {0, 0});
  EXPECT_EQ(-170.0f, wrapped->vertices().get_float(0, 0));

  // A cut-out quad takes the texture in proportion to the glyph's size.
  auto cut = Point_sequence::create(nullptr, {0, 0}, 0.0, {}, {1, 2, 3, 255}, 9, 1);
  cut->add_quad(glyph, {0, 0}, {0, 0}, {7, 4}, {1, 2, 3, 255});
  const double u1 = t.u_left + (t.u_right - t.u_left) * 7 / glyph->width();
  const double v1 = t.v_bottom + (t.v_top - t.v_bottom) * 4 / glyph->height();
  EXPECT_FLOAT_EQ(float(u1), cut->vertices().get_float(5, 4)); // the upper corner
  EXPECT_FLOAT_EQ(float(v1), cut->vertices().get_float(5, 5));
  EXPECT_EQ(Point_2D(7, 4), cut->vertices().get_vertex_xy(5));

  EXPECT_EQ(sequence_type_point, s->type());
  EXPECT_EQ(1, s->vertex_attributes_format());
}

TEST(Point_sequence, nearest_optimizable_by_angle)
{
  struct Case {
    double degrees;
    bool nearest;
  };
  const Case cases[] = {{0, true},   {90, true},    {-90, true}, {180, true}, {270, true},
                        {450, true}, {0.005, true}, {45, false}, {30, false}, {89.9, false}};
  auto glyph = atlas_glyph();
  for (const Case& c : cases) {
    auto s = Recording_point_sequence::create();
    s->add_glyph(glyph, {0, 0}, {0, 0}, {255, 255, 255, 255}, c.degrees, {0, 0});
    EXPECT_EQ(c.nearest, s->nearest_optimizable()) << c.degrees;
  }
  // Aligned to the map, a sequence is never nearest-optimizable.
  auto map_aligned = Point_sequence::create(nullptr, {0, 0}, 0.0, {}, {1, 2, 3, 255}, 9, 1);
  map_aligned->add_glyph(glyph, {0, 0}, {0, 0}, {1, 2, 3, 255}, 0.0, {0, 0});
  EXPECT_FALSE(map_aligned->nearest_optimizable());
  map_aligned->set_orientation(0, 0.0f);
  EXPECT_TRUE(map_aligned->nearest_optimizable());
}

// A text's glyphs handed over together draw what one add_glyph a glyph
// draws: the same words and indices, the same nearest bit, and the same
// first glyph's height, which a later scale checks the quads against.
TEST(Point_sequence, glyphs_added_together_are_the_glyphs_added_one_by_one)
{
  std::shared_ptr<Texture_mosaic> mosaic;
  auto low = atlas_glyph(&mosaic);
  auto tall = Texture_glyph::create(Common::Fixed_128(2, 0, 0, 0), 6, 20);
  auto image = HAL::Image_ARGB_32::create(6, 20);
  image->fill(0, 255, 0, 255);
  ASSERT_TRUE(mosaic->try_add_glyph(tall, image, nullptr));
  // Three edges of negative zero and a right edge of 5, as a glyph made at
  // its anchor has before it goes into an atlas.
  auto zero_edged = Texture_glyph::create(Common::Fixed_128(3, 0, 0, 0), Point_2D(-0.0, -0.0),
                                          Point_2D(5, -0.0), Point_2D(0, 0), 5, 3);
  struct Case {
    const char* what;
    std::size_t quads;
    bool index_buffer;
    double degrees;
    bool null_first;
    bool added_before;
    double first_x = 0;            // the first quad's offset x where not 0 (a -0 counts as given)
    double first_y = 0;            // and its offset y, likewise
    bool last_turned_only = false; // the others unturned
    bool zero_edges = false;       // every quad of zero_edged
  };
  const double largest = std::numeric_limits<double>::max();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto nan_bits = [](std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  };
  const Case cases[] = {
      {"three, no turn", 3, false, 0, false, false},
      {"three, indexed", 3, true, 0, false, false},
      {"past one batch", 37, false, 0, false, false},
      {"past one batch, indexed", 33, true, 0, false, false},
      {"turned a right angle", 5, false, 90, false, false},
      {"turned", 5, true, 30, false, false},
      {"a missing glyph first", 4, false, 0, true, false},
      {"after a glyph added alone", 6, false, 0, false, true},
      // Words that are not numbers keep the sign bits add_glyph gives them.
      {"a turn that is not a number, an infinite offset", 3, false, nan, false, false, inf},
      {"the same, indexed", 3, true, nan, false, false, inf},
      {"turned, an offset that is not a number", 4, false, 30, false, false, nan},
      {"an infinite turn", 2, true, inf, false, false},
      // Finite offsets whose corners are not ordinary floats: beyond their
      // range (infinite words), so far out that the glyph's own edges are
      // lost beside them, subnormal, or negative zeros; unturned and turned.
      {"an offset beyond the range of a float", 3, false, 0, false, false, 1.7e308, -1.7e308},
      {"the same, turned, indexed", 3, true, 30, false, false, -1.7e308, 1.7e308},
      {"an offset the glyph's edges vanish beside", 2, true, 0, false, false, 3e17, -2.5e16},
      {"the same, turned", 3, false, 30, false, false, 3e17, 1},
      {"a subnormal offset", 2, false, 0, false, false, 4.9e-324, -4.9e-324},
      {"negative zeros, turned half round", 2, true, 180, false, false, -0.0, -0.0},
      {"negative zeros, turned a right angle", 2, false, -90, false, false, -0.0, -0.0},
      // Unturned, where a zero's sign or the largest doubles could come out
      // otherwise than the turned arithmetic gives them.
      {"negative zeros on edges of zero, unturned", 3, false, 0, false, false, -0.0, -0.0, false,
       true},
      {"zeros of both signs on edges of zero, unturned, indexed", 2, true, 0, false, false, -0.0, 0,
       false, true},
      {"the largest offsets, unturned", 3, false, 0, false, false, largest, -largest},
      {"the largest offsets on edges of zero, unturned, indexed", 2, true, 0, false, false,
       -largest, largest, false, true},
      // Unturned texts with one quad that is not finite, or one turned quad
      // among unturned ones: every quad is written as it is alone.
      {"unturned, an offset that is not a number", 3, false, 0, false, false, nan},
      {"unturned, offsets that are not numbers, each of its own sign and payload", 3, true, 0,
       false, false, nan_bits(0xfff8000000001234u), nan_bits(0x7ff8000000005678u)},
      {"unturned, an infinite offset, indexed", 4, true, 0, false, false, 0, -inf},
      {"only the last quad turned", 4, false, 30, false, false, 0, 0, true},
      {"only the last quad turned, indexed", 2, true, 45, false, false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Cim_rasterizer::Color_RGBA color{9, 8, 7, 200};
    const auto make = [&] {
      auto s = Recording_point_sequence::create();
      s->set_use_index_buffer(c.index_buffer);
      if (c.added_before)
        s->add_glyph(low, {3, 4}, {1, 1}, color, 0, {1, 1});
      return s;
    };
    std::vector<Point_sequence::Glyph_quad> quads;
    for (std::size_t q = 0; q < c.quads; ++q) {
      const Texture_glyph* glyph = c.zero_edges ? zero_edged.get()
                                   : q % 3 == 1 ? low.get()
                                                : tall.get();
      if (q == 0 && c.null_first)
        glyph = nullptr;
      const auto given = [q](double v) { return q == 0 && (v != 0 || std::signbit(v)); };
      quads.push_back({glyph,
                       {given(c.first_x) ? c.first_x : 7.25 * double(q),
                        given(c.first_y) ? c.first_y : -1.5 * double(q % 4)},
                       c.last_turned_only && q + 1 < c.quads ? 0.0 : c.degrees});
    }
    auto alone = make(), together = make();
    for (const auto& quad : quads)
      if (quad.glyph)
        alone->add_glyph(quad.glyph == low.get()          ? low
                         : quad.glyph == zero_edged.get() ? zero_edged
                                                          : tall,
                         {110, 45}, quad.offset, color, quad.degrees, quad.offset);
    together->add_glyphs(quads.data(), quads.size(), {110, 45}, color);
    EXPECT_EQ(alone->vertices().words(), together->vertices().words());
    EXPECT_EQ(alone->vertices().indices(), together->vertices().indices());
    EXPECT_EQ(alone->nearest_optimizable(), together->nearest_optimizable());
    // Scaled by 1 the quads keep their size: nearest again only where the
    // height the sequence kept is its first glyph's.
    alone->scale(1.0, {0, 0});
    together->scale(1.0, {0, 0});
    EXPECT_EQ(alone->nearest_optimizable(), together->nearest_optimizable());
  }

  // A glyph whose edges are not numbers, each NaN of its own sign and
  // payload: the words keep the ones add_glyph gives, turned or not.
  const auto nan_of = [](std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  };
  auto odd = Texture_glyph::create(Common::Fixed_128(3, 0, 0, 0),
                                   Point_2D(nan_of(0x7fc12345u), nan_of(0xffc54321u)),
                                   Point_2D(4, nan_of(0x7fc00001u)), Point_2D(0, 0), 4, 4);
  for (const double degrees : {0.0, 30.0}) {
    SCOPED_TRACE(degrees);
    const Cim_rasterizer::Color_RGBA color{1, 2, 3, 4};
    auto alone = Recording_point_sequence::create(), together = Recording_point_sequence::create();
    const std::vector<Point_sequence::Glyph_quad> quads{{odd.get(), {5, -3}, degrees},
                                                        {tall.get(), {9, 1}, degrees}};
    alone->add_glyph(odd, {110, 45}, quads[0].offset, color, degrees, quads[0].offset);
    alone->add_glyph(tall, {110, 45}, quads[1].offset, color, degrees, quads[1].offset);
    together->add_glyphs(quads.data(), quads.size(), {110, 45}, color);
    EXPECT_EQ(alone->vertices().words(), together->vertices().words());
  }
}

// A sequence in a graphic buffer is closed for building: glyphs handed to
// it one at a time or a text's worth together are refused, and its
// vertices stay as they were (also for a text longer than one batch of
// quads, where the refusal comes after the first batch is laid out).
TEST(Point_sequence, a_sequence_in_a_buffer_refuses_glyphs_and_keeps_its_vertices)
{
  auto glyph = atlas_glyph();
  struct Case {
    const char* what;
    bool index_buffer;
    std::size_t quads; // 0: one add_glyph
  };
  const Case cases[] = {
      {"one glyph alone", false, 0},          {"one glyph alone, indexed", true, 0},
      {"three together", false, 3},           {"three together, indexed", true, 3},
      {"past one batch together", false, 20}, {"past one batch together, indexed", true, 20},
  };
  const Cim_rasterizer::Color_RGBA color{9, 8, 7, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = Recording_point_sequence::create();
    s->set_use_index_buffer(c.index_buffer);
    s->add_glyph(glyph, {110, 45}, {1, 1}, color, 0, {1, 1});
    s->add_to_buffer(Graphic_buffer::create({}, c.index_buffer ? Graphic_buffer::buffer_index_32
                                                               : Graphic_buffer::buffer_no_index));
    ASSERT_TRUE(s->in_buffer());
    const auto words = s->vertices().words();
    const auto indices = s->vertices().indices();

    if (c.quads == 0) {
      EXPECT_THROW(s->add_glyph(glyph, {110, 45}, {2, 3}, color, 30, {2, 3}),
                   Common::Internal_error_exception);
    } else {
      const std::vector<Point_sequence::Glyph_quad> quads(c.quads, {glyph.get(), {2, 3}, 30});
      EXPECT_THROW(s->add_glyphs(quads.data(), quads.size(), {110, 45}, color),
                   Common::Internal_error_exception);
    }
    EXPECT_EQ(words, s->vertices().words());
    EXPECT_EQ(indices, s->vertices().indices());
    EXPECT_EQ(c.index_buffer ? 4 : 6, s->vertices().vertex_count());
  }
}

TEST(Point_sequence, turns_and_scales_recheck_and_report)
{
  auto glyph = atlas_glyph();
  auto s = Recording_point_sequence::create();
  s->add_glyph(glyph, {0, 0}, {0, 0}, {255, 255, 255, 255}, 45.0, {0, 0});
  EXPECT_FALSE(s->nearest_optimizable());
  s->rotate(-45.0, {0, 0});
  EXPECT_TRUE(s->nearest_optimizable());
  EXPECT_EQ(std::vector<std::uint32_t>{pc_nearest_optimizable}, s->reports);
  s->rotate(180.0, {0, 0}); // still axis-aligned: nothing to report
  EXPECT_EQ(1u, s->reports.size());

  s->scale(2.0, {0, 0});
  EXPECT_FALSE(s->nearest_optimizable());
  s->scale(0.5, {0, 0});
  EXPECT_TRUE(s->nearest_optimizable());
  EXPECT_EQ(3u, s->reports.size());

  // Through transform: a turn and a scale are checked, a fade is not.
  s->transform({1, 1}, 30.0, 1.0, 255, true, true, false, false, {0, 0});
  EXPECT_FALSE(s->nearest_optimizable());
  EXPECT_EQ(4u, s->reports.size());
  EXPECT_EQ(1.0, s->vertices().origin().x);
}

TEST(Point_sequence, a_fade_writes_alpha_and_checks_nothing)
{
  auto glyph = atlas_glyph();
  auto s = Recording_point_sequence::create();
  // A cut-out quad first: its side does not match any glyph height, which
  // only a check would notice.
  s->add_quad(glyph, {0, 0}, {0, 0}, {5, 5}, {255, 255, 255, 255});
  s->add_glyph(glyph, {0, 0}, {0, 0}, {255, 255, 255, 255}, 0.0, {0, 0});
  ASSERT_TRUE(s->nearest_optimizable());
  s->transform({0, 0}, 0.0, 1.0, 128, false, false, false, true, {0, 0});
  for (int i = 0; i < s->vertices().vertex_count(); ++i)
    EXPECT_EQ(128u, s->vertices().words()[std::size_t(i) * 8 + 6] >> 24) << i;
  EXPECT_TRUE(s->nearest_optimizable());
  EXPECT_TRUE(s->reports.empty());
  s->transform({0, 0}, 0.0, 1.0, 128, false, true, false, false, {0, 0});
  EXPECT_FALSE(s->nearest_optimizable());
}

TEST(Text_sequence, gives_its_glyph_back_only_as_the_last_holder)
{
  auto manager = Textures_manager::create();
  const Common::Fixed_128 key(0x104, 1, 2, 3);
  auto rasterize = [&](std::shared_ptr<Texture_glyph>& glyph) {
    glyph = Texture_glyph::create(key, 20, 10);
    auto image = HAL::Image_ARGB_32::create(20, 10);
    image->fill(0, 0, 0, 255);
    return image;
  };
  auto glyph = manager->get_marker_glyph(key, false, rasterize, Textures_manager::storage_atlas);
  auto mosaic = glyph->mosaic();
  auto make_text = [&] {
    auto text = Text_sequence::create(mosaic, {0, 0}, 0.0, {}, {0, 0, 0, 255}, 1, 1);
    text->set_glyph(glyph);
    return text;
  };
  EXPECT_EQ(sequence_type_text, make_text()->type());
  ASSERT_TRUE(mosaic->has_glyph(key)); // the test still holds it
  {
    auto first = make_text();
    auto second = make_text();
    glyph.reset();
    first.reset(); // the second still holds it
    EXPECT_TRUE(mosaic->has_glyph(key));
  }
  EXPECT_FALSE(mosaic->has_glyph(key));
}
