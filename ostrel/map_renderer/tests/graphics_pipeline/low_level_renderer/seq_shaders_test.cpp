// The point, line and area shader sets on llvmpipe: each row draws one
// hand-built 4 x 4 pixel quad through one program into a 4 x 4 frame and
// reads the centre pixel back. The rows and their expected colours are in
// tests/data/shader_rows.csv, worked out from the programs' formulas by
// tools/gen_shader_rows_csv.py: normal = texel with its colour
// premultiplied by the vertex alpha, times the vertex colour; halo = texel
// times the selection colour (areas: the vertex colour); pick = the id
// where the (tinted) texel alpha reaches one 256th; areas read the pattern
// through their texture matrix. Texels are constant over each half of a
// 4 x 8 texture (image rows 0-3 upper half, A; rows 4-7 lower half, B), so
// nearest and linear sampling agree and the halo's half-texture shift and
// the pattern's turns are seen as A against B.
#include "graphics_pipeline/low_level_renderer/seq_shaders_area.h"
#include "graphics_pipeline/low_level_renderer/seq_shaders_line.h"
#include "graphics_pipeline/low_level_renderer/seq_shaders_point.h"

#include "graphics_pipeline/low_level_renderer/graphic_buffer.h"
#include "graphics_pipeline/low_level_renderer/sequence_runs.h"
#include "graphics_pipeline/low_level_renderer/sequence_visitor.h"
#include "graphics_pipeline/low_level_renderer/shaders_manager.h"
#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "../../gl_host.h"
#include "test_sequences.h"

#include "hal/frame_buffer.h"
#include "hal/image_argb_32.h"
#include "hal/shader_program.h"
#include "hal/texture.h"
#include "map_renderer/display_properties.h"
#include "map_renderer/vector_pipeline.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;
using map_renderer_test::Test_sequence;
namespace GA = Wexo_ostrel::Graphics_abstraction;

namespace {

using Rgba = std::array<int, 4>;

// Draws every visible sequence of a buffer as one run each with one
// program of one set, into the pipeline's pick frame (blending off).
class One_program_visitor : public Sequence_visitor {
public:
  One_program_visitor(std::shared_ptr<HAL::Device> device,
                      std::shared_ptr<Display_properties> display,
                      std::shared_ptr<Sequence_shaders> set, int type,
                      std::shared_ptr<HAL::Texture> texture)
      : device_(std::move(device)), display_(std::move(display)), set_(std::move(set)), type_(type),
        texture_(std::move(texture))
  {
  }
  bool begin(Graphic_buffer& buffer) override
  {
    buffer_ = &buffer;
    runs_ = buffer.retrieve_sequence_runs("one program");
    runs_->clear();
    return true;
  }
  bool visit(const std::shared_ptr<Sequence>& sequence) override
  {
    runs_->close_run();
    runs_->start_run(sequence);
    return true;
  }
  void end() override
  {
    runs_->close_run();
    runs_->finalize_run_construction(device_);
    runs_->validate();
    auto frame = buffer_->pipeline()->pick_frame_buffer();
    ASSERT_TRUE(frame->bind(device_, 4, 4));
    device_->set_viewport(0, 0, 4, 4);
    device_->clear(GA::clear_color, 0, 0, 0, 0, 1, 0);
    device_->set_enable_blending(false);
    runs_->begin_draw(device_);
    const int vertices = buffer_->vertex_buffer_size() / Sequence_vertex_list::vertex_size_in_bytes;
    for (int i = 0; i < runs_->run_count(); ++i) {
      if (texture_)
        texture_->bind(device_, 0);
      set_->activate_program(device_, display_, texture_, runs_->reference_sequence(i), type_);
      runs_->draw_run(device_, i, vertices);
      set_->deactivate_program(device_, type_);
    }
    runs_->end_draw(device_);
    ASSERT_TRUE(frame->read_pixels(device_));
    const unsigned char* p = frame->bits() + (1 * 4 + 1) * 4;
    centre = {p[0], p[1], p[2], p[3]};
    for (int i = 0; i < 16; ++i)
      alpha[i] = frame->bits()[i * 4 + 3];
    frame->un_bind(device_);
  }
  Rgba centre{-1, -1, -1, -1};
  // Alpha of every pixel, rows from the frame's first.
  std::array<int, 16> alpha{};

private:
  std::shared_ptr<HAL::Device> device_;
  std::shared_ptr<Display_properties> display_;
  std::shared_ptr<Sequence_shaders> set_;
  int type_;
  std::shared_ptr<HAL::Texture> texture_;
  Graphic_buffer* buffer_ = nullptr;
  std::shared_ptr<Sequence_runs> runs_;
};

struct Row {
  std::string what;
  int format;           // 1 point, 2 line, 3 area
  int program;          // 1 normal, 2 halo, 3 pick
  int texel_a, texel_b; // grey premultiplied bytes of the upper and lower halves
  Cim_rasterizer::Color_RGBA color;
  double t; // texture t on every corner
  float halo_offset;
  int orientation_mode;
  double map_rotation, angle; // degrees
  Rgba expected;
};

std::vector<Row> read_shader_rows()
{
  std::vector<Row> rows;
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/shader_rows.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');)
      f.push_back(field);
    if (f.size() != 18) {
      ADD_FAILURE() << "malformed row: " << line;
      continue;
    }
    auto byte = [&](int k) { return static_cast<std::uint8_t>(std::stoi(f[k])); };
    Row r;
    r.what = f[0];
    r.format = std::stoi(f[1]);
    r.program = std::stoi(f[2]);
    r.texel_a = std::stoi(f[3]);
    r.texel_b = std::stoi(f[4]);
    r.color = {byte(5), byte(6), byte(7), byte(8)};
    r.t = std::stod(f[9]);
    r.halo_offset = std::stof(f[10]);
    r.orientation_mode = std::stoi(f[11]);
    r.map_rotation = std::stod(f[12]);
    r.angle = std::stod(f[13]);
    r.expected = {std::stoi(f[14]), std::stoi(f[15]), std::stoi(f[16]), std::stoi(f[17])};
    rows.push_back(r);
  }
  return rows;
}

} // namespace

TEST(Sequence_shader_sets, every_set_builds_with_its_names)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  struct Case {
    std::shared_ptr<Sequence_shaders> set;
    const char* names[3];
  };
  const Case cases[] = {
      {Seq_shaders_point::create(),
       {"seq_render_point", "seq_render_point_halo", "seq_render_point_pick"}},
      {Seq_shaders_line::create(),
       {"seq_render_line", "seq_render_line_halo", "seq_render_line_pick"}},
      {Seq_shaders_area::create(), {"seq_render_area", "seq_render_area", "seq_render_area_pick"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.names[0], c.set->renderer_name());
    EXPECT_EQ(c.names[1], c.set->halo_name());
    EXPECT_EQ(c.names[2], c.set->pick_name());
    ASSERT_TRUE(c.set->setup_programs(device)) << c.names[0];
    EXPECT_TRUE(c.set->ready());
    for (int t = 1; t <= 3; ++t)
      EXPECT_TRUE(c.set->program(t) && c.set->attributes(t)) << c.names[0] << " " << t;
    c.set->teardown_programs(device);
  }
  // The pipeline's own manager builds all three.
  auto manager = Shaders_manager::create();
  ASSERT_TRUE(manager->initialize());
  EXPECT_TRUE(manager->init_graphics_hardware_resources(device));
  EXPECT_EQ("seq_render_line", manager->get_shaders_for(2)->renderer_name());
  manager->release_graphics_hardware_resources(device);
}

TEST(Sequence_shader_sets, programs_draw_as_their_formulas_say)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  const Cim_rasterizer::Color_RGBA saved = Vector_pipeline::selection_color();
  Vector_pipeline::set_selection_color({255, 0, 0, 255});
  const std::vector<Row> rows = read_shader_rows();
  ASSERT_GE(rows.size(), 20u);
  auto pipeline = Vector_pipeline::create();
  std::shared_ptr<Sequence_shaders> sets[4] = {
      nullptr, Seq_shaders_point::create(), Seq_shaders_line::create(), Seq_shaders_area::create()};
  for (int f = 1; f <= 3; ++f)
    ASSERT_TRUE(sets[f]->setup_programs(device));
  // The frame is made at its first bind.
  ASSERT_TRUE(pipeline->pick_frame_buffer()->bind(device, 4, 4));
  pipeline->pick_frame_buffer()->un_bind(device);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto display = Display_properties::create(1.0, {0, 0}, 96.0, row.map_rotation, 4, 4, 96);
    auto image = HAL::Image_ARGB_32::create(4, 8);
    auto upper = HAL::Image_ARGB_32::create(4, 4), lower = HAL::Image_ARGB_32::create(4, 4);
    // White at the row's alpha: stored premultiplied, every byte the alpha.
    upper->fill(255, 255, 255, std::uint8_t(row.texel_a));
    lower->fill(255, 255, 255, std::uint8_t(row.texel_b));
    image->draw_other_image_into_image(upper, 0, 0);
    image->draw_other_image_into_image(lower, 4, 0);
    auto glyph = Texture_glyph::create(Common::Fixed_128(7, 0, 0, 0), 4, 8);
    auto mosaic = Texture_mosaic::create(glyph, image, GA::Texture_wrap_mode::clamp);
    mosaic->prepare(device);
    ASSERT_TRUE(mosaic->texture());

    auto buffer = Graphic_buffer::create(pipeline, Graphic_buffer::buffer_no_index);
    buffer->on_world_origin_changed(display->world_origin());
    Test_sequence::Options o;
    o.format = row.format;
    o.type = row.format == 1   ? sequence_type_point
             : row.format == 2 ? sequence_type_line
                               : sequence_type_area;
    o.color = row.color;
    o.id = 0x030201;
    auto s = Test_sequence::create(o);
    s->set_orientation(row.orientation_mode, static_cast<float>(row.angle));
    // Areas place corners on the map, the others by pixel offsets.
    const bool by_map = row.format == 3;
    auto corner = [&](double x, double y) {
      return by_map ? Relative_vertex{{x, y}, {0, 0}, 0.0, row.t}
                    : Relative_vertex{{0, 0}, {x, y}, 0.5, row.t};
    };
    s->add_quad_relative_(corner(-2, 2), corner(-2, -2), corner(2, -2), corner(2, 2), row.color);
    s->add_to_buffer(buffer);
    sets[row.format]->halo_texture_offset = row.halo_offset;
    auto visitor = std::make_shared<One_program_visitor>(
        device, display, sets[row.format], row.program,
        row.program == 3 && row.format == 3 ? nullptr : mosaic->texture());
    buffer->visit_sequences(device, *visitor, Graphic_buffer::throttling_off);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(row.expected[k], visitor->centre[k], 1) << "channel " << k;
  }
  for (int f = 1; f <= 3; ++f)
    sets[f]->teardown_programs(device);
  pipeline->release_renderer_resources(device);
  Vector_pipeline::set_selection_color(saved);
}

TEST(Sequence_shader_sets, map_aligned_symbols_turn_with_the_map)
{
  std::string why;
  auto device = map_renderer_test::bind_gl_host(why);
  if (!device)
    GTEST_SKIP() << why;
  auto pipeline = Vector_pipeline::create();
  ASSERT_TRUE(pipeline->pick_frame_buffer()->bind(device, 4, 4));
  pipeline->pick_frame_buffer()->un_bind(device);
  auto image = HAL::Image_ARGB_32::create(4, 4);
  image->fill(255, 255, 255, 255);
  auto glyph = Texture_glyph::create(Common::Fixed_128(8, 0, 0, 0), 4, 4);
  auto mosaic = Texture_mosaic::create(glyph, image, GA::Texture_wrap_mode::clamp);
  mosaic->prepare(device);
  struct Case {
    int format;
    int mode;
    double map_rotation;
    int covered_in_last_column; // of 4
  };
  // A quad right of its anchor (x 0 to 2 px, y -2 to 2 px) fills the
  // frame's last column; turned with a map rotated by 90 degrees it fills
  // half of it.
  const Case cases[] = {{1, 0, 0, 4}, {1, 0, 90, 4}, {1, 1, 90, 2},
                        {1, 1, 0, 4}, {2, 0, 90, 4}, {2, 1, 90, 2}};
  for (const Case& c : cases) {
    auto set = c.format == 1 ? Seq_shaders_point::create() : Seq_shaders_line::create();
    ASSERT_TRUE(set->setup_programs(device));
    auto display = Display_properties::create(1.0, {0, 0}, 96.0, c.map_rotation, 4, 4, 96);
    auto buffer = Graphic_buffer::create(pipeline, Graphic_buffer::buffer_no_index);
    buffer->on_world_origin_changed(display->world_origin());
    Test_sequence::Options o;
    o.format = c.format;
    o.type = c.format == 1 ? sequence_type_point : sequence_type_line;
    o.color = {255, 255, 255, 255};
    auto s = Test_sequence::create(o);
    s->set_orientation(c.mode, 0.0f);
    auto corner = [](double x, double y) { return Relative_vertex{{0, 0}, {x, y}, 0.5, 0.5}; };
    s->add_quad_relative_(corner(0, 2), corner(0, -2), corner(2, -2), corner(2, 2), o.color);
    s->add_to_buffer(buffer);
    One_program_visitor visitor(device, display, set, shader_type_normal, mosaic->texture());
    buffer->visit_sequences(device, visitor, Graphic_buffer::throttling_off);
    int covered = 0, all = 0;
    for (int row = 0; row < 4; ++row) {
      covered += visitor.alpha[row * 4 + 3] > 128;
      for (int col = 0; col < 4; ++col)
        all += visitor.alpha[row * 4 + col] > 128;
    }
    EXPECT_EQ(c.covered_in_last_column, covered)
        << "format " << c.format << " mode " << c.mode << " map at " << c.map_rotation;
    EXPECT_EQ(8, all) << "format " << c.format << " mode " << c.mode;
    set->teardown_programs(device);
  }
  pipeline->release_renderer_resources(device);
}
