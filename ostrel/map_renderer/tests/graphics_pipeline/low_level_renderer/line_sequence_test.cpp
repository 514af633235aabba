// Stroked lines: every vertex of a set of lines (joins, caps, short and
// hairpin segments, closed rings, world-edge splits) against the expected
// triangle lists in tests/data/line_joins.csv, made at high precision by
// tools/gen_line_joins_csv.py; repeated points; alpha 1; index buffers.
#include "graphics_pipeline/low_level_renderer/line_sequence.h"

#include "graphics_pipeline/low_level_renderer/texture_mosaic.h"

#include "geometry/polyline.h"
#include "hal/image_argb_32.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Map_renderer;

namespace {

// A len x wid pattern anchored anchor_y pixels above its lower edge, alone
// in its mosaic: lo = anchor_y - wid, hi = anchor_y, v 0 to 1.
std::shared_ptr<Texture_glyph> line_glyph(int len, int wid, double anchor_y)
{
  auto glyph = Texture_glyph::create(Common::Fixed_128(0x4C, 0, 0, std::uint32_t(len * 100 + wid)),
                                     Geometry::Point_2D(0, 0), Geometry::Point_2D(len, wid),
                                     Geometry::Point_2D(0, anchor_y), float(len), float(wid));
  auto image = HAL::Image_ARGB_32::create(len, wid);
  image->fill(255, 255, 255, 255);
  Texture_mosaic::create(glyph, image, Graphics_abstraction::Texture_wrap_mode::repeat);
  return glyph;
}

struct Line_case {
  int id = 0;
  std::string name;
  int len = 0, wid = 0;
  double anchor_y = 0, origin_x = 0, origin_y = 0, world_width = 0, resolution = 1;
  bool connectors = true;
  std::vector<std::pair<bool, std::vector<Geometry::Point_2D>>> parts;
  std::vector<std::array<double, 6>> vertices;
};

std::vector<std::string> split(const std::string& text, char by)
{
  std::vector<std::string> fields;
  std::stringstream in(text);
  std::string field;
  while (std::getline(in, field, by))
    fields.push_back(field);
  return fields;
}

std::vector<Line_case> read_cases()
{
  std::ifstream in(std::string(GAVLIN_MAP_RENDERER_TEST_DATA) + "/line_joins.csv");
  std::map<int, Line_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const auto f = split(line, ',');
    Line_case& c = cases[std::stoi(f.at(1))];
    if (f[0] == "case") {
      c.id = std::stoi(f[1]);
      c.len = std::stoi(f[2]);
      c.wid = std::stoi(f[3]);
      c.anchor_y = std::stod(f[4]);
      c.origin_x = std::stod(f[5]);
      c.origin_y = std::stod(f[6]);
      c.world_width = std::stod(f[7]);
      c.resolution = std::stod(f[8]);
      c.connectors = f[9] == "1";
      c.name = f[10];
    } else if (f[0] == "part") {
      std::vector<Geometry::Point_2D> points;
      for (const auto& xy : split(f[3], ';')) {
        std::istringstream p(xy);
        double x, y;
        p >> x >> y;
        points.emplace_back(x, y);
      }
      c.parts.emplace_back(f[2] == "1", points);
    } else {
      std::array<double, 6> v{};
      for (int i = 0; i < 6; ++i)
        v[i] = std::stod(f.at(2 + i));
      c.vertices.push_back(v);
    }
  }
  std::vector<Line_case> all;
  for (auto& entry : cases)
    all.push_back(entry.second);
  return all;
}

Geometry::Polyline to_polyline(const Line_case& c)
{
  Geometry::Polyline lines;
  for (const auto& part : c.parts) {
    lines.start_path(part.second[0]);
    for (std::size_t i = 1; i < part.second.size(); ++i)
      lines.line_to(part.second[i]);
    if (part.first)
      lines.close_path_with_line();
  }
  return lines;
}

std::shared_ptr<Line_sequence> make_line(const Line_case& c, bool indices = false)
{
  auto s = Line_sequence::create(nullptr, {c.origin_x, c.origin_y}, c.world_width, {},
                                 {255, 0, 0, 255}, 3, 0);
  s->set_use_index_buffer(indices);
  return s;
}

void stroke(Line_sequence& s, const Line_case& c, const std::shared_ptr<Texture_glyph>& glyph,
            const Geometry::Polyline& lines)
{
  if (c.connectors)
    s.add_lines_with_connectors(glyph, lines, {255, 0, 0, 255}, c.resolution);
  else
    s.add_lines_without_connectors(glyph, lines, {255, 0, 0, 255}, c.resolution);
}

// The triangle list as (map x, map y, offset x, offset y, u, v), indices
// resolved.
std::vector<std::array<double, 6>> triangle_list(const Sequence& s)
{
  const auto& list = s.vertices();
  std::vector<int> order;
  if (list.use_index_buffer())
    for (auto i : list.indices())
      order.push_back(int(i));
  else
    for (int i = 0; i < list.vertex_count(); ++i)
      order.push_back(i);
  std::vector<std::array<double, 6>> out;
  for (int i : order) {
    std::array<double, 6> v{};
    for (int w = 0; w < 6; ++w)
      v[w] = list.get_float(i, w);
    out.push_back(v);
  }
  return out;
}

} // namespace

TEST(Line_sequence, vertices_match_the_reference_strokes)
{
  const auto cases = read_cases();
  ASSERT_GE(cases.size(), 10u) << "line_joins.csv";
  for (const Line_case& c : cases) {
    SCOPED_TRACE(c.name);
    auto glyph = line_glyph(c.len, c.wid, c.anchor_y);
    ASSERT_EQ(c.anchor_y - c.wid, glyph->bounds().bottom);
    ASSERT_EQ(c.anchor_y, glyph->bounds().top);
    auto s = make_line(c);
    stroke(*s, c, glyph, to_polyline(c));
    const auto got = triangle_list(*s);
    ASSERT_EQ(c.vertices.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      for (int w = 0; w < 6; ++w) {
        // Stored in single precision: 1e-6 px, or the float's own step.
        const double want = c.vertices[i][w];
        EXPECT_NEAR(want, got[i][w], 1e-6 + 2e-7 * std::abs(want))
            << "vertex " << i << " word " << w;
      }
    // The same triangles through an index buffer, corners shared.
    auto indexed = make_line(c, true);
    stroke(*indexed, c, glyph, to_polyline(c));
    EXPECT_EQ(got, triangle_list(*indexed));
    EXPECT_LT(indexed->vertices().vertex_count(), s->vertices().vertex_count());
  }
}

TEST(Line_sequence, open_lines_in_one_array_stroke_as_their_multipath_does)
{
  // Every reference case's open parts, with a line of repeated points and
  // one of a single distinct point among them, through both forms.
  for (const Line_case& c : read_cases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Geometry::Point_2D>> lines;
    for (const auto& part : c.parts)
      if (!part.first)
        lines.push_back(part.second);
    if (lines.empty())
      continue;
    const Geometry::Point_2D a = lines[0].front(), b = lines[0].back();
    lines.insert(lines.begin() + 1, {a, a, b, b, b});
    lines.push_back({b, b});
    Geometry::Polyline multipath;
    std::vector<Geometry::Point_2D> points;
    std::vector<int> starts{0};
    for (const auto& line : lines) {
      multipath.add_path(line.data(), int(line.size()), true);
      points.insert(points.end(), line.begin(), line.end());
      starts.push_back(int(points.size()));
    }
    auto glyph = line_glyph(c.len, c.wid, c.anchor_y);
    for (const bool indices : {false, true}) {
      auto want = make_line(c, indices), got = make_line(c, indices);
      want->add_lines_without_connectors(glyph, multipath, {255, 0, 0, 255}, c.resolution);
      got->add_lines_without_connectors(glyph, points.data(), starts.data(), int(lines.size()),
                                        {255, 0, 0, 255}, c.resolution);
      EXPECT_FALSE(got->vertices().vertex_count() == 0);
      EXPECT_EQ(triangle_list(*want), triangle_list(*got)) << "indices " << indices;
    }
  }
}

TEST(Line_sequence, join_sizes)
{
  // The figures the reference strokes rest on, read off their vertices.
  const auto cases = read_cases();
  auto find = [&](const std::string& name) -> const Line_case& {
    for (const auto& c : cases)
      if (c.name == name)
        return c;
    throw std::runtime_error(name);
  };
  // Collinear: two plain bodies of six vertices each.
  EXPECT_EQ(12u, find("collinear").vertices.size());
  // Right angle, lo -2, hi 2, wid 4: the edges pulled back 2 px (r = 0.5, not
  // capped) at the end of the first segment: the body's far corners at
  // x offset -2.
  const auto& right = find("right angle").vertices;
  ASSERT_EQ(2u * 6 + 2u * 9, right.size());
  EXPECT_NEAR(-2.0, right[9 + 2][2], 1e-6);
  // Hairpin: the extension capped at half the width.
  const auto& hairpin = find("hairpin").vertices;
  EXPECT_NEAR(-2.0, hairpin[9 + 2][2], 1e-6);
  // A closed square: four connectors at each segment's two ends.
  EXPECT_EQ(4u * (6 + 2 * 9), find("closed square").vertices.size());
  // Wrap: 170 to 190 in a 360 world is drawn as 170-180 and -180 to -170.
  const auto& wrap = find("wrap 170 to 190").vertices;
  ASSERT_EQ(12u, wrap.size());
  EXPECT_DOUBLE_EQ(170.0, wrap[0][0]);
  EXPECT_DOUBLE_EQ(180.0, wrap[2][0]);
  EXPECT_DOUBLE_EQ(-180.0, wrap[6][0]);
  EXPECT_DOUBLE_EQ(-170.0, wrap[8][0]);
}

TEST(Line_sequence, repeated_points_make_no_segments)
{
  auto glyph = line_glyph(16, 4, 2);
  Geometry::Polyline clean, repeated;
  clean.start_path(0, 0);
  clean.line_to(10, 0);
  clean.line_to(10, 10);
  repeated.start_path(0, 0);
  repeated.line_to(0, 0);
  repeated.line_to(10, 0);
  repeated.line_to(10, 0);
  repeated.line_to(10, 10);
  repeated.line_to(10, 10);
  repeated.start_path(5, 5); // one distinct point: nothing
  repeated.line_to(5, 5);
  auto a = Line_sequence::create(nullptr, {0, 0}, 0, {}, {1, 2, 3, 255}, 1, 0);
  auto b = Line_sequence::create(nullptr, {0, 0}, 0, {}, {1, 2, 3, 255}, 1, 0);
  a->add_lines_with_connectors(glyph, clean, {1, 2, 3, 255}, 1.0);
  b->add_lines_with_connectors(glyph, repeated, {1, 2, 3, 255}, 1.0);
  const auto want = triangle_list(*a), got = triangle_list(*b);
  EXPECT_EQ(want, got);
  for (const auto& v : got)
    for (double x : v)
      EXPECT_TRUE(std::isfinite(x));
}

TEST(Line_sequence, alpha_one_is_drawn_as_two)
{
  struct Case {
    std::uint8_t in, out;
  };
  for (const Case c : {Case{1, 2}, Case{0, 0}, Case{2, 2}, Case{255, 255}}) {
    EXPECT_EQ(c.out, tweak_alpha({9, 8, 7, c.in}).a);
    auto s = Line_sequence::create(nullptr, {0, 0}, 0, {}, {9, 8, 7, c.in}, 1, 0);
    EXPECT_EQ(c.out, s->base_alpha());
    Geometry::Polyline line;
    line.start_path(0, 0);
    line.line_to(4, 0);
    s->add_lines_without_connectors(line_glyph(8, 2, 1), line, {9, 8, 7, c.in}, 1.0);
    EXPECT_EQ(Sequence::color_word(Cim_rasterizer::Color_RGBA{9, 8, 7, c.out}),
              s->vertices().words()[6]);
  }
  auto s = Line_sequence::create(nullptr, {0, 0}, 0, {}, {0, 0, 0, 255}, 1, 0);
  EXPECT_EQ(sequence_type_line, s->type());
  EXPECT_EQ(2, s->vertex_attributes_format());
  EXPECT_FALSE(s->nearest_optimizable());
}
