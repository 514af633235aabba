// Sequences: the vertex layout and building (quads with and without
// indices), in-place vertex changes, wrapping, vertex transfer and the
// change reports a buffer relies on.
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence.h"

#include "test_sequences.h"

#include "common/exception.h"
#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "platform/system_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;

namespace {

float word_float(const Sequence_vertex_list& list, int vertex, int word)
{
  return list.get_float(vertex, word);
}

std::uint32_t word_at(const Sequence_vertex_list& list, int vertex, int word)
{
  // Eight words per vertex: 0 and 1 map position, 2 and 3 screen offset, 4 and 5 texture
  // coordinates, 6 colour, 7 id. The tests below address words by these numbers.
  return list.words()[static_cast<std::size_t>(vertex) * 8 + word];
}

} // namespace

TEST(Sequence, vertex_is_eight_words_in_the_shaders_layout)
{
  const auto& d = Sequence_vertex_list::vertex_attribute_descriptions();
  struct Row {
    int type;
    const char* name;
    int components;
    int offset;
  };
  // Offsets are in bytes and the rows follow them, not the type numbers. Colour and id have four
  // components within one 32-bit word each, so they end at 28 and 32, the size of a vertex.
  const Row rows[] = {{0, "mapcoor", 2, 0},
                      {2, "vertex", 2, 8},
                      {1, "tex_coord", 2, 16},
                      {5, "color", 4, 24},
                      {6, "id", 4, 28}};
  ASSERT_EQ(5u, d.size());
  for (const Row& row : rows) {
    const auto& e = d.at(row.type);
    EXPECT_EQ(row.type, e.type);
    EXPECT_EQ(row.name, e.name);
    EXPECT_EQ(row.components, e.components);
    EXPECT_EQ(row.offset, e.offset);
    EXPECT_FALSE(e.normalized);
  }

  Test_sequence::Options o;
  o.color = {0x11, 0x22, 0x33, 0x44};
  o.id = 0xABCDEF;
  auto s = Test_sequence::create(o);
  s->add_vertex_relative_({{1.5, -2.5}, {3, 4}, 0.25, 0.75}, o.color);
  const auto& v = s->vertices();
  ASSERT_EQ(8u, v.words().size());
  EXPECT_EQ(32, v.vertex_bytes());
  // All six values are exact in single precision, so they can be compared without a tolerance.
  const float expected[] = {1.5f, -2.5f, 3.f, 4.f, 0.25f, 0.75f};
  for (int w = 0; w < 6; ++w)
    EXPECT_EQ(expected[w], word_float(v, 0, w)) << "word " << w;
  EXPECT_EQ(0x44332211u, word_at(v, 0, 6)); // red low, alpha high
  EXPECT_EQ(0xABCDEFu, word_at(v, 0, 7));
}

TEST(Sequence, first_quad_with_and_without_indices)
{
  struct Case {
    bool indices;
    std::vector<std::uint32_t> index_list;
    // Corner of each stored vertex: 0..3 = p0..p3.
    std::vector<int> corners;
  };
  // The corners run around the quad, but p3 is stored before p2 when there are indices. Indices 0,
  // 1, 2 and 2, 1, 3 therefore name p0 p1 p3 and p3 p1 p2, the same two triangles that the
  // unindexed list spells out in six vertices.
  const Case cases[] = {
      {true, {0, 1, 2, 2, 1, 3}, {0, 1, 3, 2}},
      {false, {}, {0, 1, 3, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    Test_sequence::Options o;
    o.indices = c.indices;
    auto s = Test_sequence::create(o);
    // Corner k has screen offset (k, 10 k) so it can be told apart.
    std::vector<Relative_vertex> p(4);
    for (int k = 0; k < 4; ++k)
      p[k] = {{0, 0}, {double(k), 10.0 * k}, 0, 0};
    s->add_quad_relative_(p[0], p[1], p[2], p[3], o.color);
    const auto& v = s->vertices();
    EXPECT_EQ(c.index_list, std::vector<std::uint32_t>(v.indices().begin(), v.indices().end()))
        << "indices " << c.indices;
    ASSERT_EQ(static_cast<int>(c.corners.size()), v.vertex_count());
    // Word 2 is the x screen offset, which was set to the corner's number.
    for (std::size_t i = 0; i < c.corners.size(); ++i)
      EXPECT_EQ(float(c.corners[i]), word_float(v, int(i), 2)) << "vertex " << i;
  }
}

// Quads laid in one step against the same corners laid vertex by vertex
// (append, append again) on a twin: every word and index equal, after a
// vertex of another kind and across the lists' growth, with and without
// an index buffer.
TEST(Sequence, quads_are_the_vertices_and_indices_of_their_corners_one_by_one)
{
  for (const bool indices : {true, false}) {
    Test_sequence::Options o;
    o.indices = indices;
    o.id = 0x123456;
    auto quads = Test_sequence::create(o);
    auto twin = Test_sequence::create(o);
    // With this vertex in front, the first quad's indices must start at 1; a quad that counted
    // from 0 would differ from the twin.
    const Relative_vertex lone{{-3.25, 8.5}, {1, 2}, 0.5, 0.5};
    quads->add_vertex_relative_(lone, o.color);
    twin->add_vertex_relative_(lone, o.color);
    for (int q = 0; q < 40; ++q) {
      const Cim_rasterizer::Color_RGBA color{std::uint8_t(q), std::uint8_t(3 * q), 200,
                                             std::uint8_t(255 - q)};
      Relative_vertex p[4];
      // Values such as 1e5 + q * 0.1 have no exact single precision form, so the quad path must
      // narrow them just as the casts for the twin do.
      for (int k = 0; k < 4; ++k)
        p[k] = {{1e5 + q * 0.1, -2.0 * q}, {q + 0.25 * k, 10.0 * k - q}, k * 0.125 + q, 1.0 - k};
      quads->add_quad_relative_(p[0], p[1], p[2], p[3], color);
      const std::uint32_t word = Sequence::color_word(color);
      // Appends a corner not used before and returns its number, which the shared appends below
      // take to refer to it again.
      auto unique = [&](const Relative_vertex& v) {
        return twin->append_unique_vertex(float(v.map.x), float(v.map.y), float(v.offset.x),
                                          float(v.offset.y), float(v.u), float(v.v), word);
      };
      unique(p[0]);
      const std::uint32_t v1 = unique(p[1]);
      const std::uint32_t v3 = unique(p[3]);
      // The second triangle is p3 p1 p2, so the shared corners go in as v3, then v1. The order
      // matters, as the lists are compared word for word.
      twin->append_shared_vertex(v3);
      twin->append_shared_vertex(v1);
      unique(p[2]);
    }
    const auto& a = quads->vertices();
    const auto& b = twin->vertices();
    EXPECT_EQ(std::vector<std::uint32_t>(b.words().begin(), b.words().end()),
              std::vector<std::uint32_t>(a.words().begin(), a.words().end()))
        << "indices " << indices;
    EXPECT_EQ(std::vector<std::uint32_t>(b.indices().begin(), b.indices().end()),
              std::vector<std::uint32_t>(a.indices().begin(), a.indices().end()))
        << "indices " << indices;
    // Each quad adds four vertices with indices and six without, where the two shared corners are
    // written again: 161 against 241 with the lone vertex.
    EXPECT_EQ(1 + 40 * (indices ? 4 : 6), a.vertex_count());
  }
}

TEST(Sequence, building_rules)
{
  auto s = Test_sequence::create();
  s->add_quad(0, 0);
  // Index use can't change once there are vertices, because those already stored were laid out for
  // the other form.
  EXPECT_THROW(s->set_use_index_buffer(true), Common::Internal_error_exception);

  // In a buffer it is closed for new triangles.
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  s->add_to_buffer(buffer);
  EXPECT_THROW(s->add_quad(1, 1), Common::Internal_error_exception);
  EXPECT_THROW(s->add_map_triangle(0, 0, 1, 0, 0, 1), Common::Internal_error_exception);
  // Still the six vertices of the first quad: the refused calls added nothing before throwing.
  EXPECT_EQ(6, s->vertices().vertex_count());
}

TEST(Sequence, adding_twice_or_with_the_wrong_index_use)
{
  std::vector<std::string> logged;
  // The hook writes into a local vector by reference, so it has to be taken off again before the
  // test ends; otherwise a later message would write to a dead object.
  Platform::set_log_hook(
      [&](int, const std::string&, const std::string& m) { logged.push_back(m); });
  auto buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_no_index);
  auto s = Test_sequence::create();
  s->add_quad(0, 0);
  s->add_to_buffer(buffer);
  // The second add is only logged. It neither throws nor queues the sequence again.
  s->add_to_buffer(buffer);
  Platform::set_log_hook({});
  EXPECT_EQ(std::vector<std::string>{"Already in buffer"}, logged);
  // Counted once.
  EXPECT_EQ(6 * 32, buffer->sequence_bytes_total());
  EXPECT_EQ(1u, buffer->pending_count());

  // A refused add leaves the sequence free to go into a matching buffer.
  Test_sequence::Options o;
  o.indices = true;
  auto indexed = Test_sequence::create(o);
  indexed->add_quad(0, 0);
  // The buffer takes no indices and refuses the sequence by throwing, which must not leave it
  // marked as being in a buffer, or the add below would be ignored.
  EXPECT_THROW(indexed->add_to_buffer(buffer), Common::Invalid_argument_exception);
  EXPECT_FALSE(indexed->in_buffer());
  auto indexed_buffer = Graphic_buffer::create({}, Graphic_buffer::buffer_index_32);
  indexed->add_to_buffer(indexed_buffer);
  EXPECT_TRUE(indexed->in_buffer());
  // Four stored vertices of 32 bytes, and six indices of 4 bytes each in a 32-bit index buffer.
  EXPECT_EQ(4 * 32, indexed_buffer->sequence_bytes_total());
  EXPECT_EQ(6 * 4, indexed_buffer->sequence_index_bytes_total());
}

TEST(Sequence, rotate_scale_and_move_change_screen_offsets_of_points_only)
{
  auto point = Test_sequence::create();
  point->add_vertex_relative_({{0, 0}, {1, 0}, 0, 0}, {});
  // A positive angle takes (1, 0) to (0, -1). The tolerance covers the rounding of sine and
  // cosine.
  point->rotate(90, {0, 0});
  EXPECT_NEAR(0.0f, word_float(point->vertices(), 0, 2), 1e-6);
  EXPECT_NEAR(-1.0f, word_float(point->vertices(), 0, 3), 1e-6);
  // Added to the rotated offset: (0, -1) + (2, 3) = (2, 2).
  point->move_screen_coordinates({2, 3});
  EXPECT_NEAR(2.0f, word_float(point->vertices(), 0, 2), 1e-6);
  EXPECT_NEAR(2.0f, word_float(point->vertices(), 0, 3), 1e-6);
  point->scale(2, {2, 3}); // about the point itself: (2, 2) -> (2, 1)
  EXPECT_NEAR(1.0f, word_float(point->vertices(), 0, 3), 1e-6);
  // Drops the reports of the rotate, move and scale above, so the check after the next call sees
  // that call's alone.
  point->clear_reports();
  point->scale(0, {0, 0}); // no change, but a report
  EXPECT_NEAR(2.0f, word_float(point->vertices(), 0, 2), 1e-6);
  EXPECT_EQ(std::vector<std::uint32_t>{vf_transformed_in_place}, point->content_reports());

  Test_sequence::Options o;
  o.type = sequence_type_line;
  o.format = 2;
  auto line = Test_sequence::create(o);
  line->add_vertex_relative_({{0, 0}, {1, 0}, 0, 0}, {});
  // For a line both calls do nothing: the offset stays exactly (1, 0) and no report is made.
  line->rotate(90, {0, 0});
  line->scale(3, {0, 0});
  EXPECT_EQ(1.0f, word_float(line->vertices(), 0, 2));
  EXPECT_TRUE(line->content_reports().empty());

  // Moving the map position moves the origin, not the words.
  line->move_map_coordinates({10, -5});
  EXPECT_EQ(10.0, line->vertices().origin().x);
  EXPECT_EQ(-5.0, line->vertices().origin().y);
  EXPECT_EQ(0.0f, word_float(line->vertices(), 0, 0));

  // The screen offset is multiplied by 2 and added to the map position, then cleared: 0 + 1 * 2 =
  // 2 in word 0, and 0 in word 2.
  line->convert_to_map_coordinates(2.0);
  EXPECT_EQ(2.0f, word_float(line->vertices(), 0, 0));
  EXPECT_EQ(0.0f, word_float(line->vertices(), 0, 2));
}

TEST(Sequence, apply_alpha_scales_by_the_base_alpha_and_keeps_the_colour)
{
  struct Case {
    std::uint8_t base, alpha, expected;
  };
  // The result is base * alpha / 255 rounded down: 128 * 128 / 255 = 64.25 gives 64. A base of 0
  // stays 0 whatever alpha is asked for.
  for (const Case& c :
       {Case{255, 128, 128}, Case{128, 128, 64}, Case{255, 0, 0}, Case{0, 255, 0}}) {
    Test_sequence::Options o;
    o.color = {1, 2, 3, c.base};
    auto s = Test_sequence::create(o);
    s->add_quad(0, 0);
    s->apply_alpha(c.alpha);
    for (int i = 0; i < s->vertices().vertex_count(); ++i) {
      EXPECT_EQ(c.expected, word_at(s->vertices(), i, 6) >> 24)
          << int(c.base) << " " << int(c.alpha);
      // Red is the lowest byte, so the colour 1, 2, 3 reads as 0x030201 below the alpha.
      EXPECT_EQ(0x030201u, word_at(s->vertices(), i, 6) & 0xFFFFFF);
    }
  }
}

// Lists of every length around the four vertices of a quad, each word
// distinct: only the alpha byte of each colour word changes, the last
// vertex's too.
TEST(Sequence, apply_alpha_rewrites_the_alpha_byte_of_every_vertex_alone)
{
  for (std::size_t count = 0; count <= 13; ++count) {
    std::vector<std::uint32_t> words(count * 8);
    // Multiplying by an odd number modulo 2^32 maps different factors to different results, so a
    // word that was moved or swapped would be noticed.
    for (std::size_t i = 0; i < words.size(); ++i)
      words[i] = 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
    Sequence_vertex_list list;
    // Puts the raw words in as they are, with no indices, so the alpha bytes start out arbitrary.
    list.append_block(words.data(), count, nullptr, 0);
    list.apply_alpha(200, 128);
    ASSERT_EQ(words.size(), list.words().size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      // The new alpha comes from the two arguments alone, 200 * 128 / 255 = 100, and replaces the
      // old byte instead of scaling it. Words other than the seventh of each vertex must come
      // through untouched.
      const std::uint32_t expected =
          i % 8 == 6 ? (words[i] & 0x00FFFFFFu) | (200u * 128u / 255u) << 24 : words[i];
      EXPECT_EQ(expected, list.words()[i]) << count << " vertices, word " << i;
    }
  }
}

TEST(Sequence, transform_applies_each_part_that_is_asked_for)
{
  Test_sequence::Options o;
  o.color = {1, 2, 3, 200};
  auto s = Test_sequence::create(o);
  s->add_vertex_relative_({{0, 0}, {1, 0}, 0, 0}, o.color);
  // The move goes to the origin while the offset is turned and then doubled: (1, 0) to (0, -1) to
  // (0, -2). Alpha 255 leaves the base alpha of 200 as it is.
  s->transform({5, 6}, 90, 2, 255, true, true, true, true, {0, 0});
  EXPECT_EQ(5.0, s->vertices().origin().x);
  EXPECT_NEAR(0.0f, word_float(s->vertices(), 0, 2), 1e-6);
  EXPECT_NEAR(-2.0f, word_float(s->vertices(), 0, 3), 1e-6);
  EXPECT_EQ(200u, word_at(s->vertices(), 0, 6) >> 24);
  // Four changes in one call make a single report, not one for each part.
  EXPECT_EQ(std::vector<std::uint32_t>{vf_transformed_in_place}, s->content_reports());
}

TEST(Sequence, normalize_wraps_x_into_the_world)
{
  Test_sequence::Options o;
  o.world_width = 360;
  o.origin = {10, 0};
  auto s = Test_sequence::create(o);
  // Both edges, 180 and -180, count as inside and stay. Values outside move by whole worlds: 550 -
  // 2 * 360 = -170, and 900 - 3 * 360 = -180, which is not turned into 180.
  const double cases[][2] = {{190, -170}, {-190, 170}, {180, 180}, {-180, -180},
                             {550, -170}, {0, 0},      {900, -180}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c[1], s->normalize_({c[0], 5}).x) << c[0];
    // The origin is subtracted after wrapping, so the result can lie outside the half-world range:
    // 190 wraps to -170 and gives -180, while -180 gives -190.
    EXPECT_DOUBLE_EQ(c[1] - 10, s->normalize_relative_({c[0], 5}).x) << c[0];
  }
  // A world width of 0 turns wrapping off.
  o.world_width = 0;
  EXPECT_EQ(190.0, Test_sequence::create(o)->normalize_({190, 0}).x);
}

TEST(Sequence, transfer_vertices_reports_what_changed)
{
  struct Case {
    int own_quads, other_quads;
    bool indices;
    bool reorder; // same counts, other index values
    std::uint32_t expected;
  };
  // Equal counts report 4, with or without indices. A different number of quads reports 15, and
  // index values that differ under equal counts add 8 to the 4.
  const Case cases[] = {
      {1, 1, false, false, 4},
      {1, 1, true, false, 4},
      {1, 2, false, false, 15},
      {1, 1, true, true, 12},
  };
  for (const Case& c : cases) {
    Test_sequence::Options o;
    o.indices = c.indices;
    auto own = Test_sequence::create(o);
    auto other = Test_sequence::create(o);
    for (int i = 0; i < c.own_quads; ++i)
      own->add_quad(0, 0);
    for (int i = 0; i < c.other_quads; ++i)
      other->add_quad(1, 1);
    // Swapping two indices keeps the counts and the vertices, so only a comparison of the index
    // values can tell the lists apart.
    if (c.reorder)
      std::swap(other->vertices_for_building_().indices()[0],
                other->vertices_for_building_().indices()[1]);
    // Set on the source alone, to show that the flag comes over together with the vertices.
    other->set_scale_dependent(true);
    own->transfer_vertices(*other);
    ASSERT_EQ(1u, own->content_reports().size());
    EXPECT_EQ(c.expected, own->content_reports()[0]);
    // The vertices are moved, not copied: the source is left empty.
    EXPECT_TRUE(other->vertices().empty());
    EXPECT_TRUE(own->scale_dependent());
  }
  // Only the index count differs: vertices shared differently.
  Test_sequence::Options o;
  o.indices = true;
  auto own = Test_sequence::create(o);
  auto other = Test_sequence::create(o);
  own->add_quad(0, 0);
  other->add_quad(0, 0);
  // Adds a seventh index to the four vertices without a new vertex. The report is then 6, without
  // the 8 that stands for changed values under equal counts.
  other->append_shared_vertex(0);
  own->transfer_vertices(*other);
  EXPECT_EQ(std::vector<std::uint32_t>{6}, own->content_reports());

  Test_sequence::Options line;
  line.type = sequence_type_line;
  // Sequences of different types can't exchange vertices; the call throws.
  EXPECT_THROW(own->transfer_vertices(*Test_sequence::create(line)),
               Common::Invalid_argument_exception);
}

TEST(Sequence, property_setters_report_changes_only)
{
  auto s = Test_sequence::create();
  EXPECT_TRUE(s->visible());
  EXPECT_EQ(1, s->orientation_mode());
  // Each of these sets the value a new sequence already has, so none may report. An angle that
  // differs by 5e-7 also counts as unchanged.
  s->set_visible(true);
  s->set_halo_active(false);
  s->set_scale_dependent(false);
  s->set_screen_scale(1.0f);
  s->set_orientation(1, 0.0f);
  s->set_orientation(1, 5e-7f);
  EXPECT_TRUE(s->property_reports().empty());

  s->set_visible(false);
  // Two different styles make two reports, and neither switches the halo on: halo() is still false
  // at the end.
  s->set_halo_style(1);
  s->set_halo_style(2);
  s->set_scale_dependent(true);
  s->set_screen_scale(2.0f);
  // Changing the mode alone reports, and so does changing the angle alone in the next call.
  s->set_orientation(0, 0.0f);
  s->set_orientation(0, 45.0f);
  s->change_z_order({1, 0, 0});
  // The same order a second time is no change, which is why the expected list holds pc_z_order
  // once.
  s->change_z_order({1, 0, 0});
  const std::vector<std::uint32_t> expected = {pc_visible,         pc_halo,         pc_halo,
                                               pc_scale_dependent, pc_screen_scale, pc_orientation,
                                               pc_orientation,     pc_z_order};
  EXPECT_EQ(expected, s->property_reports());
  EXPECT_FALSE(s->visible());
  EXPECT_FALSE(s->halo());
  EXPECT_EQ(0, s->orientation_mode());
  EXPECT_EQ(45.0f, s->orientation());
  EXPECT_EQ(1, s->z_order().primary);
}

TEST(Sequence, local_origin_and_multi_paths_from_geometries)
{
  // Without a geometry there is no centre, and the origin is NaN rather than (0, 0), which would
  // be a real position.
  EXPECT_TRUE(std::isnan(Sequence::calc_local_origin(nullptr, 360).x));
  auto envelope = std::make_shared<Geometry::Envelope>(170, 0, 210, 10);
  // The centre of the envelope is (190, 5). In a world 360 wide its x folds to 190 - 360 = -170;
  // with width 0 below it stays 190.
  const auto origin = Sequence::calc_local_origin(envelope, 360);
  EXPECT_DOUBLE_EQ(-170.0, origin.x);
  EXPECT_DOUBLE_EQ(5.0, origin.y);
  EXPECT_DOUBLE_EQ(190.0, Sequence::calc_local_origin(envelope, 0).x);

  auto path = Sequence::to_multi_path_(envelope);
  ASSERT_TRUE(path);
  // The envelope becomes a ring of its four corners without repeating the first, so points 0 and 2
  // are opposite corners.
  EXPECT_EQ(4, path->get_point_count());
  EXPECT_EQ(Geometry::Point_2D(170, 0), path->get_xy(0));
  EXPECT_EQ(Geometry::Point_2D(210, 10), path->get_xy(2));
  auto polygon = std::make_shared<Geometry::Polygon>();
  // A polygon already is a multi path and comes back as the same object, not a copy, while a point
  // has no path and gives null.
  EXPECT_EQ(polygon, Sequence::to_multi_path_(polygon));
  EXPECT_FALSE(Sequence::to_multi_path_(std::make_shared<Geometry::Point>(1, 2)));
}

TEST(Sequence, placeholder_stands_for_another_kind)
{
  auto p = Placeholder_sequence::create(Common::Fixed_128(1, 2, 3, 4), sequence_type_point);
  // The placeholder has a type of its own, 5; the type it stands for is kept apart in
  // represented_type().
  EXPECT_EQ(5, p->type());
  EXPECT_EQ(0, p->vertex_attributes_format());
  EXPECT_EQ(sequence_type_point, p->represented_type());
  EXPECT_EQ(Common::Fixed_128(1, 2, 3, 4), p->identifier());
  EXPECT_FALSE(p->wraps());
  EXPECT_TRUE(p->vertices().empty());
}
