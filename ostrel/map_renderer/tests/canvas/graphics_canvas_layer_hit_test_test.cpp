// Hit tests of the canvas graphics layer: the order and count of results,
// what is never reported, the layer states that answer nothing, the symbol
// scale of a reference scale, shapes beyond the window, queued requests
// completed on the pulse (also when one of a batch fails), and grids of
// points, lines and polygons whose expected hits GEOS computes: a graphic
// is hit when its geometry, buffered by its symbol's reach in map units,
// intersects the shape.
#include <gtest/gtest.h>

#include "graphics_canvas_layer_hit_test_fixture.h"

namespace {

using namespace graphics_canvas_test;
using geo::Envelope_2D;
using geo::Point_2D;

TEST(Graphics_canvas_layer_hit_test, topmost_first_and_at_most_the_count)
{
  Hit_map m;
  auto& layer = *m.layer;
  const Point_2D spot = m.to_map(100, 75);
  const int low = layer.add_graphic(point_graphic(spot.x, spot.y, disc(10), 3));
  const int high = layer.add_graphic(point_graphic(spot.x, spot.y, disc(10), 5));
  const int later_low = layer.add_graphic(point_graphic(spot.x, spot.y, disc(10), 3));
  layer.add_graphic(point_graphic(spot.x + 500, spot.y, disc(10), 9)); // elsewhere
  struct Case {
    unsigned count;
    Ids expected;
  } cases[] = {{0, {high, later_low, low}},
               {1, {high}},
               {2, {high, later_low}},
               {7, {high, later_low, low}}};
  for (const Case& c : cases)
    EXPECT_EQ(layer.hit_test(m.box_at(spot), c.count), c.expected) << c.count;
  // Selection plays no part.
  layer.select_graphic(high, true);
  layer.set_selectable(false);
  EXPECT_EQ(layer.hit_test(m.box_at(spot), 1), Ids{high});
}

TEST(Graphics_canvas_layer_hit_test, what_is_never_reported)
{
  Hit_map m;
  auto& layer = *m.layer;
  const Point_2D spot = m.to_map(100, 75);
  auto hidden = point_graphic(spot.x, spot.y, disc(10));
  hidden->set_visible(false);
  layer.add_graphic(hidden);
  layer.add_graphic(mr::Graphic_2D::create(disc(10), nullptr));
  const int bare = layer.add_graphic(point_graphic(spot.x, spot.y));
  auto late = point_graphic(spot.x, spot.y, disc(10));
  late->set_attribute("t", mr::Variant(500));
  const int late_id = layer.add_graphic(late);
  EXPECT_EQ(layer.hit_test(m.box_at(spot), 0), Ids{late_id});
  // Time filtering on, the window before it: gone.
  layer.set_start_time_field("t");
  layer.set_time_aware(true);
  m.running.map->set_time_extent(mr::Time_extent{0, 100});
  m.running.map->on_pulse_();
  EXPECT_EQ(layer.hit_test(m.box_at(spot), 0), Ids{});
  // A renderer gives the bare graphic a symbol.
  layer.set_renderer(mr::Simple_renderer::create());
  EXPECT_EQ(layer.hit_test(m.box_at(spot), 0), Ids{bare});
}

TEST(Graphics_canvas_layer_hit_test, layer_states)
{
  Hit_map m;
  auto& layer = *m.layer;
  const Point_2D spot = m.to_map(100, 75);
  const int id = layer.add_graphic(point_graphic(spot.x, spot.y, disc(10)));
  layer.set_group_visible_(false);
  EXPECT_EQ(layer.hit_test(m.box_at(spot), 0), Ids{id}) << "a hidden group does not count";
  layer.set_group_visible_(true);
  layer.set_visible(false);
  EXPECT_EQ(layer.hit_test(m.box_at(spot), 0), Ids{});
  layer.set_visible(true);
  layer.set_minimum_scale(m.display->scale() / 2); // zoomed out beyond it
  EXPECT_EQ(layer.hit_test(m.box_at(spot), 0), Ids{});
  layer.set_minimum_scale(0);

  // Errors of the layer itself.
  auto loose = mr::Graphics_canvas_layer::create(nullptr);
  loose->initialize(nullptr, nullptr, nullptr);
  try {
    loose->hit_test(m.box_at(spot), 0);
    FAIL();
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Graphics layer is not bound to a map");
  }
  auto uninitialized = mr::Graphics_canvas_layer::create(nullptr);
  mr::Hit_testable::Hit_test_request_details request(m.box_at(spot), nullptr, 0);
  try {
    uninitialized->hit_test_(request, m.display);
    FAIL();
  } catch (const Wexo_ostrel::Common::Internal_error_exception& e) {
    EXPECT_STREQ(e.message(), "Layer has not been initialized!");
  }
}

TEST(Graphics_canvas_layer_hit_test, a_reference_scale_grows_the_symbols)
{
  Hit_map m;
  auto& layer = *m.layer;
  // A 2-point disc 12 pixels beside a 2 x 2 pick: out of reach at its
  // nominal size, in reach 15 times as large (the limit of the ratio).
  const Point_2D spot = m.to_map(100, 75);
  const Point_2D beside = m.to_map(112, 75);
  const int id = layer.add_graphic(point_graphic(beside.x, beside.y, disc(2)));
  struct Case {
    double reference;
    bool hit;
  } cases[] = {{0, false}, {m.display->scale(), false}, {m.display->scale() * 20, true}};
  for (const Case& c : cases) {
    layer.set_reference_scale(c.reference);
    EXPECT_EQ(layer.hit_test(m.box_at(spot, 2), 0), c.hit ? Ids{id} : Ids{}) << c.reference;
  }
}

TEST(Graphics_canvas_layer_hit_test, shapes_beyond_the_window)
{
  Hit_map m;
  auto& layer = *m.layer;
  const Point_2D inside = m.to_map(100, 75);
  const int id = layer.add_graphic(point_graphic(inside.x, inside.y, disc(10)));
  const Point_2D outside = m.to_map(-300, 75);
  layer.add_graphic(point_graphic(outside.x, outside.y, disc(10)));
  // Wholly off screen: nothing, whatever lies there.
  EXPECT_EQ(layer.hit_test(mr::Hit_testable::construct_rect(Point_2D(-300, 75), 20, 20), 0), Ids{});
  // Enormous: cut to the window, so it costs a window's bitmap and finds
  // what is on screen.
  EXPECT_EQ(
      layer.hit_test(mr::Hit_testable::construct_rect(Point_2D(100, 75), 4000000, 4000000), 0),
      Ids{id});
}

TEST(Graphics_canvas_layer_hit_test, among_many_graphics_one_in_another_world_copy_is_found)
{
  auto sr = map_renderer_test::web_mercator();
  sr->pannable = true;
  sr->pannable_extent = Envelope_2D(-2000, -2000, 2000, 2000);
  Hit_map m(sr);
  m.running.map->enable_wrap_around();
  m.running.map->on_pulse_();
  ASSERT_EQ(m.running.map->wrap_around_state(), mr::Map::wrap_in_force);
  m.display = m.running.map->display_properties();
  const double world = m.running.map->wrap_around_boundary();
  ASSERT_GT(world, 0);
  auto& layer = *m.layer;
  // Enough graphics for the index, none of them near the pick.
  for (int i = 0; i < 100; ++i) {
    const Point_2D far = m.to_map(5 + i % 10, 140 - i / 10);
    layer.add_graphic(point_graphic(far.x, far.y, disc(4)));
  }
  const Point_2D spot = m.to_map(120, 40);
  const int next_world = layer.add_graphic(point_graphic(spot.x + world, spot.y, disc(10)));
  const int world_before = layer.add_graphic(point_graphic(spot.x - 2 * world, spot.y, disc(10)));
  EXPECT_EQ(layer.hit_test(m.box_at(spot), 0), (Ids{world_before, next_world}));
}

TEST(Graphics_canvas_layer_hit_test, lines_and_markers_are_found_as_drawing_each_alone_finds_them)
{
  // Lines and round markers through, across and just beyond round and
  // square picks. Line widths around those taken without drawing (2 to 4
  // pixels), some lines within one pixel or bending within one; markers
  // small and large, opaque, half transparent and square. The layer reports
  // exactly the graphics that drawing each alone with its symbol finds.
  Hit_map m;
  auto& layer = *m.layer;
  const double ppp = double(mr::pixels_per_inch()) / mr::points_conversion_factor();
  std::vector<std::shared_ptr<mr::Symbol>> line_symbols, marker_symbols;
  for (double pixels : {1.0, 1.9, 2.0, 2.7, 4.0, 4.2})
    line_symbols.push_back(mr::Simple_line_symbol::create({0, 0, 200, 255}, float(pixels / ppp),
                                                          mr::Simple_line_symbol::Style::solid));
  for (int size : {3, 4, 5, 8, 13}) {
    auto opaque = disc(size);
    marker_symbols.push_back(opaque);
    auto faint =
        mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, size,
                                         Wexo_ostrel::Cim_rasterizer::Color_RGBA{0, 128, 0, 128});
    faint->set_outline(nullptr);
    marker_symbols.push_back(faint);
  }
  marker_symbols.push_back(square(6));
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> near(60, 140), step(-12, 12), tiny(-0.6, 0.6);
  std::vector<std::pair<std::shared_ptr<geo::Geometry>, std::shared_ptr<mr::Symbol>>> placed;
  for (int i = 0; i < 800; ++i) {
    Point_2D at(near(rng), near(rng) - 25);
    std::shared_ptr<geo::Geometry> geometry;
    std::shared_ptr<mr::Symbol> symbol;
    if (i % 2 == 0) {
      const Point_2D p = m.to_map(at.x, at.y);
      geometry = std::make_shared<geo::Point>(p.x, p.y);
      symbol = marker_symbols[std::size_t(i / 2) % marker_symbols.size()];
    } else {
      auto line = std::make_shared<geo::Polyline>();
      const bool small = i % 9 == 0;
      for (int v = 0; v < 3 + i % 3; ++v) {
        const Point_2D p = m.to_map(at.x, at.y);
        if (v == 0)
          line->start_path(p.x, p.y);
        else
          line->line_to(p.x, p.y);
        at = small ? Point_2D(at.x + tiny(rng), at.y + tiny(rng))
                   : Point_2D(at.x + step(rng), at.y + step(rng));
      }
      geometry = line;
      symbol = line_symbols[std::size_t(i / 2) % line_symbols.size()];
    }
    layer.add_graphic(mr::Graphic_2D::create(symbol, geometry));
    placed.emplace_back(geometry, symbol);
  }
  const auto ids = layer.get_graphics_ids();
  ASSERT_EQ(ids.size(), placed.size());

  const auto display = m.running.map->display_properties();
  for (const auto& shape : {mr::Hit_testable::construct_circle(Point_2D(100.3, 75.6), 20),
                            mr::Hit_testable::construct_circle(Point_2D(101, 74), 9),
                            mr::Hit_testable::construct_rect(Point_2D(99.5, 75.25), 15, 11)}) {
    SkPath path;
    for (int part = 0; part < shape->get_path_count(); ++part) {
      const int start = shape->get_path_start(part);
      for (int i = start; i < shape->get_path_end(part); ++i) {
        const Point_2D v = shape->get_xy(i);
        if (i == start)
          path.moveTo(float(v.x), float(v.y));
        else
          path.lineTo(float(v.x), float(v.y));
      }
      path.close();
    }
    mr::Pick_helper pick(path, layer.get_fringe(), display, 1.0, layer.antialias(),
                         mr::Pick_helper::Dynamic_graphics_mode::none);
    Ids drawn;
    for (std::size_t i = placed.size(); i-- > 0;)
      if (pick.test(placed[i].first, placed[i].second, 0))
        drawn.push_back(ids[i]);
    ASSERT_GT(drawn.size(), 20u) << "the fixture reaches the pick";
    EXPECT_EQ(layer.hit_test(shape, 0), drawn);
  }
}

// GEOS geometry from WKT, freed with the holder.
struct Geos {
  Geos() : h(GEOS_init_r()), reader(GEOSWKTReader_create_r(h)) {}
  ~Geos()
  {
    for (GEOSGeometry* g : owned)
      GEOSGeom_destroy_r(h, g);
    GEOSWKTReader_destroy_r(h, reader);
    GEOS_finish_r(h);
  }
  GEOSGeometry* read(const std::string& wkt)
  {
    owned.push_back(GEOSWKTReader_read_r(h, reader, wkt.c_str()));
    return owned.back();
  }
  GEOSGeometry* keep(GEOSGeometry* g)
  {
    owned.push_back(g);
    return g;
  }
  GEOSContextHandle_t h;
  GEOSWKTReader* reader;
  std::vector<GEOSGeometry*> owned;
};

// Spacing in pixels: 40 gives 20 graphics, which the test walks one by
// one; 20 gives 80, which it finds through its index.
class Geos_grid : public ::testing::TestWithParam<int> {};

TEST_P(Geos_grid, hits_agree_with_geos_buffers)
{
  const int spacing = GetParam();
  Hit_map m;
  auto& layer = *m.layer;
  const double upp = m.display->units_per_pixel();
  const double map_units_per_point =
      upp * double(mr::pixels_per_inch()) / mr::points_conversion_factor();
  Geos geos;

  struct Candidate {
    int id;
    int draw_index;
    GEOSGeometry* geometry;
    double reach; // map units
  };
  std::vector<Candidate> candidates;
  std::mt19937 random(90);
  std::uniform_int_distribution<int> index(0, 3);
  auto add = [&](std::shared_ptr<geo::Geometry> g, std::shared_ptr<mr::Symbol> s,
                 const std::string& wkt, double reach_points) {
    auto graphic = mr::Graphic_2D::create(std::move(s), std::move(g));
    graphic->set_draw_index(index(random));
    const int id = layer.add_graphic(graphic);
    candidates.push_back(
        {id, graphic->draw_index(), geos.read(wkt), reach_points * map_units_per_point});
  };
  // Points with discs, lines and polygons over the window, 40 pixels apart.
  for (int row = 0; row < 160 / spacing; ++row)
    for (int column = 0; column < 200 / spacing; ++column) {
      const Point_2D c = m.to_map(spacing / 2 + spacing * column, spacing / 2 - 5 + spacing * row);
      const double step = spacing * upp;
      std::ostringstream wkt;
      wkt.precision(17);
      switch ((row + column) % 3) {
      case 0:
        wkt << "POINT (" << c.x << ' ' << c.y << ')';
        add(std::make_shared<geo::Point>(c.x, c.y), disc(12), wkt.str(), 6);
        break;
      case 1: {
        auto line = std::make_shared<geo::Polyline>();
        line->start_path(c.x - step * 0.3, c.y - step * 0.2);
        line->line_to(c.x + step * 0.3, c.y + step * 0.25);
        wkt << "LINESTRING (" << c.x - step * 0.3 << ' ' << c.y - step * 0.2 << ", "
            << c.x + step * 0.3 << ' ' << c.y + step * 0.25 << ')';
        add(line,
            mr::Simple_line_symbol::create({0, 0, 255, 255}, 4,
                                           mr::Simple_line_symbol::Style::solid),
            wkt.str(), 2);
        break;
      }
      default: {
        const double r = step * 0.25;
        auto polygon = std::make_shared<geo::Polygon>();
        polygon->start_path(c.x - r, c.y - r);
        polygon->line_to(c.x - r, c.y + r);
        polygon->line_to(c.x + r, c.y + r);
        polygon->line_to(c.x + r, c.y - r);
        wkt << "POLYGON ((" << c.x - r << ' ' << c.y - r << ", " << c.x - r << ' ' << c.y + r
            << ", " << c.x + r << ' ' << c.y + r << ", " << c.x + r << ' ' << c.y - r << ", "
            << c.x - r << ' ' << c.y - r << "))";
        auto fill = mr::Simple_fill_symbol::create();
        fill->set_outline(nullptr);
        add(polygon, fill, wkt.str(), 0);
      }
      }
    }

  std::uniform_real_distribution<double> sx(0, 200), sy(0, 150);
  std::uniform_int_distribution<int> size(6, 30);
  int tested = 0;
  for (int trial = 0; trial < 300 && tested < 80; ++trial) {
    const Point_2D centre(sx(random), sy(random));
    const unsigned s = unsigned(size(random));
    const bool round = trial % 2 == 0;
    const auto shape = round ? mr::Hit_testable::construct_circle(centre, s)
                             : mr::Hit_testable::construct_rect(centre, s, s);
    // The same shape in map units for GEOS.
    std::ostringstream wkt;
    wkt.precision(17);
    wkt << "POLYGON ((";
    const int n = shape->get_point_count();
    for (int i = 0; i <= n; ++i) {
      const Point_2D p = shape->get_xy(i % n);
      const Point_2D q = m.to_map(p.x, p.y);
      wkt << (i ? ", " : "") << q.x << ' ' << q.y;
    }
    wkt << "))";
    GEOSGeometry* pick = geos.read(wkt.str());
    ASSERT_TRUE(pick) << wkt.str();

    // Expected hits, unless the answer changes when a candidate's reach
    // grows or shrinks by 2 pixels (a boundary tie).
    bool tie = false;
    std::vector<const Candidate*> hits;
    auto meets = [&](const Candidate& c, double reach) {
      GEOSGeometry* grown = geos.keep(GEOSBuffer_r(geos.h, c.geometry, reach, 16));
      return GEOSIntersects_r(geos.h, grown, pick) == 1;
    };
    for (const Candidate& c : candidates) {
      const bool hit = meets(c, c.reach);
      if (meets(c, c.reach + 2 * upp) != meets(c, c.reach - 2 * upp))
        tie = true;
      if (hit)
        hits.push_back(&c);
    }
    if (tie)
      continue;
    ++tested;
    std::sort(hits.begin(), hits.end(), [](const Candidate* a, const Candidate* b) {
      return a->draw_index != b->draw_index ? a->draw_index > b->draw_index : a->id > b->id;
    });
    Ids expected;
    for (const Candidate* c : hits)
      expected.push_back(c->id);
    EXPECT_EQ(layer.hit_test(shape, 0), expected)
        << (round ? "circle " : "square ") << s << " at " << centre.x << ", " << centre.y;
  }
  EXPECT_GE(tested, 40);
}

INSTANTIATE_TEST_SUITE_P(Graphics_canvas_layer_hit_test, Geos_grid, ::testing::Values(40, 20));

} // namespace
