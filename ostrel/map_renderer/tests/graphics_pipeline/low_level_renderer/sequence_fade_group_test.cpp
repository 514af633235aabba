// Fading in the draw on llvmpipe: the point programs, given a vertex's base
// alpha and a fade alpha, give every pixel (and every pick) that the byte
// floor(fade * base / 255) rewritten into the vertex gives through the
// plain normalisation; sequences of a fade group draw and pick as their
// rewritten twins, the group's alpha changed alone; runs split where the
// group changes; an alpha given to the vertices ends the membership, and
// kinds whose programs cannot fade in the draw never join.
#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/multi_sequence.h"
#include "graphics_pipeline/low_level_renderer/point_sequence.h"
#include "graphics_pipeline/low_level_renderer/seq_shaders_point.h"
#include "graphics_pipeline/low_level_renderer/sequence_alpha_batch.h"
#include "graphics_pipeline/low_level_renderer/sequence_draw_visitor.h"
#include "graphics_pipeline/low_level_renderer/sequence_factory.h"
#include "graphics_pipeline/low_level_renderer/sequence_fade_group.h"
#include "graphics_pipeline/low_level_renderer/sequence_pick_visitor.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "../../gl_host.h"

#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

namespace {

constexpr int width = map_renderer_test::gl_host_width, height = map_renderer_test::gl_host_height;

using Frame = std::vector<unsigned char>;

Frame read_frame()
{
  Frame f(static_cast<std::size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, f.data());
  return f;
}

std::size_t differing_bytes(const Frame& a, const Frame& b)
{
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    n += a[i] != b[i];
  return n;
}

// The programs as they were before the fade alpha: the vertex byte
// normalised by the GL is the alpha.
const char* const plain_normal_vertex = R"(precision highp float;
attribute highp vec2 mapcoor;
attribute lowp vec4 color;
attribute mediump vec2 vertex;
attribute mediump vec2 tex_coord;
uniform highp mat4 world_matrix;
uniform highp mat4 matrix_anti_sr;
uniform lowp float opacity;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
void main()
{
  gl_Position = world_matrix * (vec4(mapcoor, 0.0, 1.0) + matrix_anti_sr * vec4(vertex, 0.0, 0.0));
  my_tex = tex_coord;
  my_color = vec4(color.rgb, color.a * opacity);
}
)";
const char* const plain_pick_vertex = R"(precision highp float;
attribute highp vec2 mapcoor;
attribute mediump vec4 color;
attribute mediump vec4 id;
attribute mediump vec2 vertex;
attribute mediump vec2 tex_coord;
uniform highp mat4 world_matrix;
uniform highp mat4 matrix_anti_sr;
varying mediump vec2 my_tex;
varying lowp vec4 my_color;
varying mediump vec4 my_id;
void main()
{
  gl_Position = world_matrix * (vec4(mapcoor, 0.0, 1.0) + matrix_anti_sr * vec4(vertex, 0.0, 0.0));
  my_tex = tex_coord;
  my_color = color;
  my_id = vec4(id.rgb, 1.0);
}
)";

GLuint link_program(const char* vertex, const char* fragment)
{
  const GLuint p = glCreateProgram();
  glAttachShader(p, map_renderer_test::compile_shader(GL_VERTEX_SHADER, vertex));
  glAttachShader(p, map_renderer_test::compile_shader(GL_FRAGMENT_SHADER, fragment));
  glBindAttribLocation(p, 0, "mapcoor");
  glBindAttribLocation(p, 1, "color");
  glBindAttribLocation(p, 2, "vertex");
  glBindAttribLocation(p, 3, "tex_coord");
  glBindAttribLocation(p, 4, "id");
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok);
  return p;
}

struct Pixel_vertex {
  float x, y;
  std::uint8_t rgba[4];
};

// One pixel-sized quad per value, in rows from the bottom left, each
// vertex's alpha byte the value's.
std::vector<Pixel_vertex> pixel_quads(const std::vector<std::uint8_t>& alphas)
{
  std::vector<Pixel_vertex> v;
  for (std::size_t i = 0; i < alphas.size(); ++i) {
    const float x0 = static_cast<float>(i % width) * 2.0f / width - 1.0f;
    const float y0 = static_cast<float>(i / width) * 2.0f / height - 1.0f;
    const float x1 = x0 + 2.0f / width, y1 = y0 + 2.0f / height;
    const std::uint8_t r = static_cast<std::uint8_t>(i * 7), g = static_cast<std::uint8_t>(i * 13);
    for (const auto& [x, y] :
         {std::pair<float, float>{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}})
      v.push_back({x, y, {r, g, 200, alphas[i]}});
  }
  return v;
}

void draw_quads(GLuint program, const std::vector<Pixel_vertex>& v, float opacity, float fade)
{
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static const float zero[16] = {};
  glUseProgram(program);
  glUniformMatrix4fv(glGetUniformLocation(program, "world_matrix"), 1, GL_FALSE, identity);
  glUniformMatrix4fv(glGetUniformLocation(program, "matrix_anti_sr"), 1, GL_FALSE, zero);
  glUniform1f(glGetUniformLocation(program, "opacity"), opacity);
  glUniform1f(glGetUniformLocation(program, "fade_out"), 255.0f - fade);
  glUniform1i(glGetUniformLocation(program, "sampler2d"), 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Pixel_vertex), &v[0].x);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Pixel_vertex), v[0].rgba);
  glVertexAttrib2f(2, 0.0f, 0.0f);
  glVertexAttrib2f(3, 0.5f, 0.5f);
  glVertexAttrib4f(4, 0.25f, 0.5f, 0.75f, 1.0f);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
}

} // namespace

// Every (base, fade) pair of bytes, through each texel and opacity, blended
// as the map blends over a coloured background: the program's pixels with
// the base byte and the fade alpha, and with the rewritten byte and no
// fade (255), are the plain program's with the rewritten byte. So are the
// pick frames, whose threshold sees the same alpha.
TEST(Fade_in_draw, point_programs_give_the_pixels_of_the_rewritten_vertex_byte)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  const GLuint normal = link_program(point_normal_vertex_source, point_normal_fragment_source);
  const GLuint pick = link_program(point_pick_vertex_source, point_pick_fragment_source);
  const GLuint plain_normal = link_program(plain_normal_vertex, point_normal_fragment_source);
  const GLuint plain_pick = link_program(plain_pick_vertex, point_pick_fragment_source);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  const std::array<std::array<std::uint8_t, 4>, 3> texels{
      {{255, 255, 255, 255}, {200, 100, 50, 128}, {13, 200, 90, 3}}};
  const std::size_t per_frame = static_cast<std::size_t>(width) * height;
  // Whole frames of one fade alpha each: one draw gives all bases of it.
  const std::size_t fades_per_frame = per_frame / 256;
  for (const auto& t : texels) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
    for (const float opacity : {1.0f, 0.6f}) {
      for (std::size_t first = 0; first < 256; first += fades_per_frame) {
        const std::size_t last = std::min<std::size_t>(256, first + fades_per_frame);
        // The frame of fades [first, last): row block k is fade first + k.
        std::vector<std::uint8_t> base, rewritten;
        for (std::size_t fade = first; fade < last; ++fade)
          for (std::size_t b = 0; b < 256; ++b) {
            base.push_back(static_cast<std::uint8_t>(b));
            rewritten.push_back(static_cast<std::uint8_t>(fade * b / 255));
          }
        const auto quads_base = pixel_quads(base), quads_rewritten = pixel_quads(rewritten);
        const auto frame = [&](GLuint program, const std::vector<Pixel_vertex>& quads,
                               bool per_fade, bool picking) {
          if (picking)
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
          else
            glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
          glClear(GL_COLOR_BUFFER_BIT);
          const std::size_t each = 256 * 6;
          for (std::size_t fade = first; fade < last; ++fade) {
            const std::vector<Pixel_vertex> part(
                quads.begin() + static_cast<std::ptrdiff_t>((fade - first) * each),
                quads.begin() + static_cast<std::ptrdiff_t>((fade - first + 1) * each));
            draw_quads(program, part, opacity, per_fade ? static_cast<float>(fade) : 255.0f);
          }
          return read_frame();
        };
        for (const bool picking : {false, true}) {
          const GLuint program = picking ? pick : normal;
          const Frame expected =
              frame(picking ? plain_pick : plain_normal, quads_rewritten, false, picking);
          const Frame faded = frame(program, quads_base, true, picking);
          const Frame unfaded = frame(program, quads_rewritten, false, picking);
          ASSERT_EQ(differing_bytes(expected, faded), 0u)
              << (picking ? "pick" : "normal") << ", texel alpha " << int(t[3]) << ", opacity "
              << opacity << ", fades " << first << " to " << last - 1;
          ASSERT_EQ(differing_bytes(expected, unfaded), 0u)
              << (picking ? "pick" : "normal") << " without a fade, texel alpha " << int(t[3])
              << ", fades " << first << " to " << last - 1;
        }
      }
    }
  }
  glDeleteTextures(1, &texture);
  for (const GLuint p : {normal, pick, plain_normal, plain_pick})
    glDeleteProgram(p);
  glUseProgram(0);
  glDisable(GL_BLEND);
  device->unbind_objects();
}

namespace {

class Fade_group_test : public ::testing::Test {
protected:
  void SetUp() override
  {
    std::string why;
    device_ = map_renderer_test::bind_gl_host(why);
    if (!device_)
      GTEST_SKIP() << why;
    pipeline_ = Vector_pipeline::create();
    ASSERT_TRUE(pipeline_->prepare(device_));
    // One map unit a pixel, map (0, 0) at the frame's centre.
    display_ = Display_properties::create(1.0, {0, 0}, 96.0, 0.0, width, height, 96);
    mosaic_ = Texture_mosaic::create(64, 64, true);
    auto image = HAL::Image_ARGB_32::create(8, 8);
    image->fill(255, 255, 255, 255);
    glyph_ = Texture_glyph::create(Common::Fixed_128(1, 0, 0, 0), 8, 8);
    mosaic_->try_add_glyph(glyph_, image, image);
    mosaic_->prepare(device_);
  }
  void TearDown() override
  {
    if (pipeline_)
      pipeline_->release_renderer_resources(device_);
  }
  std::shared_ptr<Graphic_buffer> buffer()
  {
    auto b = Graphic_buffer::create(pipeline_, Graphic_buffer::buffer_index_32);
    b->on_world_origin_changed(display_->world_origin());
    return b;
  }
  std::shared_ptr<Point_sequence> point(const std::shared_ptr<Graphic_buffer>& buffer, double x,
                                        std::uint8_t base, std::uint32_t id, int z = 0)
  {
    auto s = Point_sequence::create(mosaic_, {0, 0}, 0.0, {z, 0, 0}, {250, 120, 30, base}, id, 1);
    s->set_use_index_buffer(true);
    s->set_orientation(0, 0.0f);
    s->add_glyph(glyph_, {x, 0}, {0, 0}, {250, 120, 30, base}, 0.0, {0, 0});
    s->add_to_buffer(buffer);
    return s;
  }
  Frame draw(const std::shared_ptr<Graphic_buffer>& buffer)
  {
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    auto visitor = Sequence_draw_visitor::create(device_, display_, 0.0f);
    buffer->visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
    glDisable(GL_BLEND);
    return read_frame();
  }
  std::vector<std::uint32_t> pick(const std::shared_ptr<Graphic_buffer>& buffer)
  {
    auto visitor = Sequence_pick_visitor::create(device_, *display_);
    visitor->set_pick_parameters({width / 2.0, height / 2.0}, width, height, nullptr);
    buffer->visit_sequences(device_, *visitor, Graphic_buffer::throttling_off);
    std::vector<std::uint32_t> ids;
    for (const auto& r : visitor->take_results())
      ids.push_back(r.first);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static int run_count(Graphic_buffer& buffer)
  {
    return buffer.retrieve_sequence_runs(Sequence_pick_visitor::draw_runs_name)->run_count();
  }
  // The colour word is the seventh of a vertex.
  static unsigned vertex_alpha(const Sequence& s) { return s.vertices().words()[6] >> 24; }

  std::shared_ptr<HAL::Device> device_;
  std::shared_ptr<Vector_pipeline> pipeline_;
  std::shared_ptr<Display_properties> display_;
  std::shared_ptr<Texture_mosaic> mosaic_;
  std::shared_ptr<Texture_glyph> glyph_;
};

} // namespace

// The label step's way: the members join once, then only the group's alpha
// changes. Each frame and each pick is that of twins whose vertices are
// rewritten to the alpha; the faintest base shows where a vertex byte of 0
// stops picking (fade 127 against 128).
TEST_F(Fade_group_test, members_draw_and_pick_as_twins_with_rewritten_vertices)
{
  const std::array<std::uint8_t, 4> bases{255, 200, 77, 2};
  auto twins = buffer(), members = buffer();
  std::vector<std::shared_ptr<Point_sequence>> twin, member;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    const double x = -24.0 + 16.0 * static_cast<double>(i);
    twin.push_back(point(twins, x, bases[i], static_cast<std::uint32_t>(i + 1)));
    member.push_back(point(members, x, bases[i], static_cast<std::uint32_t>(i + 1)));
  }
  const std::array<std::uint8_t, 7> fades{0, 1, 127, 128, 200, 254, 255};
  auto group = std::make_shared<Sequence_fade_group>(fades[0]);
  Sequence_alpha_batch batch;
  for (const auto& s : member)
    batch.add(s, fades[0], group);
  batch.apply();
  for (const auto& s : member) {
    EXPECT_EQ(s->fade_group(), group.get());
    EXPECT_EQ(vertex_alpha(*s), s->base_alpha()) << "members keep their base alpha";
  }
  for (const std::uint8_t fade : fades) {
    group->set_alpha(fade);
    for (const auto& s : twin)
      s->apply_alpha(fade);
    const Frame expected = draw(twins);
    EXPECT_EQ(differing_bytes(expected, draw(members)), 0u) << "fade " << int(fade);
    EXPECT_EQ(pick(twins), pick(members)) << "fade " << int(fade);
  }
  EXPECT_EQ(pick(members), (std::vector<std::uint32_t>{1, 2, 3, 4}));
  group->set_alpha(127);
  EXPECT_EQ(pick(members), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(Fade_group_test, runs_split_at_group_changes_and_vertex_alphas_end_membership)
{
  auto b = buffer();
  auto s1 = point(b, -24, 200, 1, 1), s2 = point(b, -8, 200, 2, 2), s3 = point(b, 8, 200, 3, 3),
       s4 = point(b, 24, 200, 4, 4);
  auto group = std::make_shared<Sequence_fade_group>(90);
  Sequence_alpha_batch batch;
  for (const auto& s : {s1, s2, s4})
    batch.add(s, 90, group);
  batch.add(s3, 90);
  batch.apply();
  draw(b);
  EXPECT_EQ(run_count(*b), 3) << "{1, 2} {3} {4}";
  EXPECT_EQ(vertex_alpha(*s3), 90u * 200u / 255u);

  s4->apply_alpha(100);
  EXPECT_EQ(s4->fade_group(), nullptr);
  EXPECT_EQ(vertex_alpha(*s4), 100u * 200u / 255u);
  draw(b);
  EXPECT_EQ(run_count(*b), 2) << "{1, 2} {3, 4}";

  s2->transform({0, 0}, 0.0, 1.0, 40, false, false, false, true, {0, 0});
  EXPECT_EQ(s2->fade_group(), nullptr);
  EXPECT_EQ(vertex_alpha(*s2), 40u * 200u / 255u);
  s1->transform({0, 0}, 0.0, 1.0, 40, true, false, false, false, {0, 0});
  EXPECT_EQ(s1->fade_group(), group.get()) << "a change without a fade keeps the group";
  draw(b);
  EXPECT_EQ(run_count(*b), 2) << "{1} {2, 3, 4}";

  // Vertices taken over from another sequence carry its alpha.
  auto donor = Point_sequence::create(mosaic_, {0, 0}, 0.0, {}, {250, 120, 30, 200}, 1, 1);
  donor->add_glyph(glyph_, {-24, 0}, {0, 0}, {250, 120, 30, 200}, 0.0, {0, 0});
  donor->apply_alpha(30);
  s1->transfer_vertices(*donor);
  EXPECT_EQ(s1->fade_group(), nullptr);
  EXPECT_EQ(vertex_alpha(*s1), 30u * 200u / 255u);
  draw(b);
  EXPECT_EQ(run_count(*b), 1) << "{1, 2, 3, 4}";

  // A placeholder has no program to fade it: it stays out of the group.
  // A sequence outside a buffer joins as one inside.
  auto placeholder = Placeholder_sequence::create(Common::Fixed_128(9, 0, 0, 0), 1);
  placeholder->apply_fade(70, group);
  EXPECT_EQ(placeholder->fade_group(), nullptr);
  auto loose = Point_sequence::create(mosaic_, {0, 0}, 0.0, {}, {0, 0, 255, 180}, 10, 1);
  loose->add_glyph(glyph_, {0, 0}, {0, 0}, {0, 0, 255, 180}, 0.0, {0, 0});
  Sequence_alpha_batch outside;
  outside.add(loose, 70, group);
  outside.apply();
  EXPECT_EQ(loose->fade_group(), group.get());
  EXPECT_EQ(vertex_alpha(*loose), 180u);
  EXPECT_EQ(loose->draw_fade_alpha(), 90);
}

// A step of labels that started fading at different times gives many
// groups in one batch, its changes naming them in any order and in two
// buffers and none, a group coming back after others: each member joins
// the group its own change names, and one named without a group leaves.
TEST_F(Fade_group_test, each_change_joins_its_own_group_among_many_in_one_batch)
{
  auto first = buffer(), second = buffer();
  std::vector<std::shared_ptr<Sequence_fade_group>> groups;
  for (int i = 0; i < 7; ++i)
    groups.push_back(std::make_shared<Sequence_fade_group>(static_cast<std::uint8_t>(10 + i)));
  // Which group each change names: runs of one, repeats, a return after
  // six others, and -1 for none.
  const std::vector<int> named{0, 0, 1, 2, 1, 3, 4, 5, 6, 0, -1, 6, 6, 2};
  std::vector<std::shared_ptr<Point_sequence>> members;
  for (std::size_t i = 0; i < named.size(); ++i) {
    const double x = -28.0 + 4.0 * static_cast<double>(i);
    const auto id = static_cast<std::uint32_t>(i + 1);
    if (i % 5 == 4) {
      auto loose = Point_sequence::create(mosaic_, {0, 0}, 0.0, {}, {250, 120, 30, 200}, id, 1);
      loose->add_glyph(glyph_, {x, 0}, {0, 0}, {250, 120, 30, 200}, 0.0, {0, 0});
      members.push_back(loose);
    } else {
      members.push_back(point(i % 2 ? second : first, x, 200, id));
    }
  }
  // All in one group first: the step's changes then move them on.
  auto start = std::make_shared<Sequence_fade_group>(5);
  Sequence_alpha_batch batch;
  for (const auto& s : members)
    batch.add(s, 5, start);
  batch.apply();
  for (std::size_t i = 0; i < named.size(); ++i) {
    const int g = named[i];
    batch.add(members[i], static_cast<std::uint8_t>(g < 0 ? 70 : 10 + g),
              g < 0 ? nullptr : groups[static_cast<std::size_t>(g)]);
  }
  batch.apply();
  for (std::size_t i = 0; i < named.size(); ++i) {
    SCOPED_TRACE(i);
    const int g = named[i];
    EXPECT_EQ(members[i]->fade_group(),
              g < 0 ? nullptr : groups[static_cast<std::size_t>(g)].get());
    EXPECT_EQ(vertex_alpha(*members[i]), g < 0 ? 70u * 200u / 255u : 200u);
  }
  // The batch keeps none of them once applied.
  for (const auto& g : groups)
    EXPECT_EQ(g.use_count(),
              1 + std::count(named.begin(), named.end(), static_cast<int>(&g - groups.data())));
}

// A step's group alphas wait for its changes: a draw between the two would
// show a member that is leaving at the group's new alpha.
TEST_F(Fade_group_test, group_alphas_are_set_with_the_changes)
{
  auto b = buffer();
  auto stays = point(b, -8, 200, 1), leaves = point(b, 8, 200, 2);
  auto group = std::make_shared<Sequence_fade_group>(60);
  Sequence_alpha_batch batch;
  batch.add(stays, 60, group);
  batch.add(leaves, 60, group);
  batch.apply();

  batch.set_group_alpha(group, 80);
  batch.add(leaves, 50);
  EXPECT_EQ(group->alpha(), 60);
  EXPECT_EQ(vertex_alpha(*leaves), 200u);
  batch.apply();
  EXPECT_EQ(group->alpha(), 80);
  EXPECT_EQ(leaves->fade_group(), nullptr);
  EXPECT_EQ(vertex_alpha(*leaves), 50u * 200u / 255u);

  // Without vertex changes the alphas are set by apply alone.
  batch.set_group_alpha(group, 90);
  EXPECT_FALSE(batch.empty());
  EXPECT_EQ(group->alpha(), 80);
  batch.apply();
  EXPECT_EQ(group->alpha(), 90);
  EXPECT_TRUE(batch.empty());
}

// Lines and areas, built by the factory with translucent colours, fade
// through a group as points do.
TEST_F(Fade_group_test, lines_and_areas_draw_as_twins_with_rewritten_vertices)
{
  const auto line =
      Simple_line_symbol::create({0, 0, 255, 200}, 3, Simple_line_symbol::Style::solid);
  auto fill = Simple_fill_symbol::create();
  fill->set_color({0, 160, 0, 77});
  auto path = std::make_shared<Geometry::Polyline>();
  path->start_path(-30, -15);
  path->line_to(30, 10);
  auto square = std::make_shared<Geometry::Polygon>();
  square->start_path(-10, -10);
  square->line_to(10, -10);
  square->line_to(10, 10);
  square->line_to(-10, 10);
  // The line crosses the area's corner, so the two must draw in one order
  // in both buffers: sequences of equal z-order keys draw by address, which
  // would make the frames depend on what the process allocated before.
  struct Part {
    std::shared_ptr<Symbol> symbol;
    std::shared_ptr<Geometry::Geometry> geometry;
    Sequence_z_order z;
  };
  const std::array<Part, 2> parts{{{fill, square, {0, 0, 0}}, {line, path, {1, 0, 0}}}};
  const auto build = [&](const std::shared_ptr<Graphic_buffer>& b) {
    auto all = Multi_sequence::create();
    for (const Part& part : parts) {
      auto made = b->create_sequence_factory(Sequence_factory_mode::all, -1.0, 1.0)
                      ->create(part.symbol, part.geometry, part.z, 0, 7, {},
                               Line_connector_mode::as_symbol);
      EXPECT_TRUE(made);
      made->add_to_buffer(b);
      for (const auto& m : made->members())
        all->add(m);
    }
    return all;
  };
  auto twins = buffer(), members = buffer();
  const auto twin = build(twins), member = build(members);
  ASSERT_TRUE(member->find(sequence_type_line) && member->find(sequence_type_area));
  auto group = std::make_shared<Sequence_fade_group>(10);
  Sequence_alpha_batch batch;
  batch.add(*member, 10, group);
  batch.apply();
  for (const auto& m : member->members())
    EXPECT_EQ(m->fade_group(), group.get());
  for (const std::uint8_t fade : {0, 10, 99, 128, 255}) {
    group->set_alpha(fade);
    twin->apply_alpha(fade);
    const Frame expected = draw(twins);
    EXPECT_EQ(differing_bytes(expected, draw(members)), 0u) << "fade " << int(fade);
    EXPECT_EQ(pick(twins), pick(members)) << "fade " << int(fade);
  }
}
