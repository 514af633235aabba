// Labels of graphics with the real label engine: a map with a GPU and a
// canvas graphics layer of point, line and polygon graphics, pulsed on the
// fake clock until labelling and fading are done. The label layer's
// graphics are read back: their texts, anchors and angles, and, with GEOS
// as the judge, that no two shown labels' footprints intersect while every
// graphic with room around it is labelled, and a label along a curved
// line follows the curve glyph by glyph.
#include "map_renderer/label_layer.h"

#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <map>
#include <sstream>

#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "labeling/label_engine.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/label_layout.h"
#include "map_renderer/symbol.h"
#include "real_labels_fixture.h"

namespace {

using namespace real_labels;

TEST_F(Labels_end_to_end, graphics_of_both_layers_are_labelled_without_overlaps)
{
  // Far apart: every one has room. (Map units: 10 per pixel; the view is
  // 0 ... 6400 by 0 ... 4800.)
  std::map<std::string, geo::Point_2D> roomy = {{"Alder", {800, 800}},
                                                {"Birch", {3200, 800}},
                                                {"Cedar", {5600, 800}},
                                                {"Damson", {800, 4000}}};
  for (const auto& entry : roomy)
    gpu->add_graphic(
        named(std::make_shared<geo::Point>(entry.second.x, entry.second.y), dot(), entry.first));
  canvas->add_graphic(named(std::make_shared<geo::Point>(5600, 4000), dot(), "Elm"));
  roomy["Elm"] = {5600, 4000};
  // A crowd in one spot: not all of them fit.
  for (int i = 0; i < 6; ++i)
    canvas->add_graphic(named(std::make_shared<geo::Point>(3200 + i * 20, 2400), dot(),
                              "Crowd" + std::to_string(i)));
  // A line and a polygon.
  auto line = std::make_shared<geo::Polyline>();
  line->start_path(1600, 2400);
  line->line_to(2600, 2400);
  gpu->add_graphic(named(line, mr::Simple_line_symbol::create(), "Road"));
  auto area = std::make_shared<geo::Polygon>();
  area->start_path(4200, 1800);
  area->line_to(4200, 3000);
  area->line_to(5400, 3000);
  area->line_to(5400, 1800);
  canvas->add_graphic(named(area, mr::Simple_fill_symbol::create(), "Park"));

  pulse_until_settled();
  const std::vector<Shown_label> labels_shown = shown();
  std::map<std::string, Shown_label> by_text;
  for (const auto& l : labels_shown)
    by_text[l.text] = l;

  for (const auto& entry : roomy) {
    ASSERT_TRUE(by_text.count(entry.first)) << entry.first << " has room but no label";
    const auto& l = by_text[entry.first];
    EXPECT_NEAR(l.anchor.x, entry.second.x, 1e-6) << entry.first;
    EXPECT_NEAR(l.anchor.y, entry.second.y, 1e-6) << entry.first;
    EXPECT_FLOAT_EQ(l.angle, 0.0f) << entry.first;
  }
  EXPECT_TRUE(by_text.count("Road"));
  EXPECT_TRUE(by_text.count("Park"));
  int crowd = 0;
  for (const auto& l : labels_shown)
    crowd += l.text.compare(0, 5, "Crowd") == 0;
  EXPECT_GE(crowd, 1);
  EXPECT_LT(crowd, 6);

  // Faded in completely.
  for (const int id : labels->get_graphics_ids())
    if (labels->is_graphic_visible(id)) {
      EXPECT_EQ(labels->graphic(id)->alpha(), 255);
    }

  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  std::vector<GEOSGeometry*> footprints;
  for (const auto& l : labels_shown)
    footprints.push_back(GEOSWKTReader_read_r(h, reader, l.footprint.c_str()));
  for (std::size_t i = 0; i < footprints.size(); ++i)
    for (std::size_t j = i + 1; j < footprints.size(); ++j)
      EXPECT_EQ(GEOSIntersects_r(h, footprints[i], footprints[j]), 0)
          << labels_shown[i].text << " " << labels_shown[i].footprint << " and "
          << labels_shown[j].text << " " << labels_shown[j].footprint;
  for (GEOSGeometry* g : footprints)
    GEOSGeom_destroy_r(h, g);
  GEOSWKTReader_destroy_r(h, reader);
  GEOS_finish_r(h);
}

TEST_F(Labels_end_to_end, a_label_along_a_curved_line_turns_glyph_by_glyph)
{
  auto roads = mr::Graphics_layer::create(nullptr);
  roads->initialize(nullptr, nullptr, nullptr);
  ASSERT_TRUE(map->add_layer(roads));
  const auto cls = label_test::json_class("white_line_names.json");
  ASSERT_TRUE(cls);
  roads->add_label_class(cls);
  roads->set_labels_enabled(true);
  // An arch of radius 200 pixels from 150 to 30 degrees, about 420 pixels
  // long: the label covers a fraction of it and bends with it.
  auto arch = std::make_shared<geo::Polyline>();
  for (int i = 0; i <= 60; ++i) {
    const double a = (150.0 - 2.0 * i) * M_PI / 180.0;
    const geo::Point_2D p(3200 + 2000 * std::cos(a), 400 + 2000 * std::sin(a));
    if (i == 0)
      arch->start_path(p.x, p.y);
    else
      arch->line_to(p.x, p.y);
  }
  roads->add_graphic(named(arch, mr::Simple_line_symbol::create(), "Long Winding Road"));

  pulse_until_settled();
  ASSERT_EQ(labels->graphics_count(), 1u);
  const int id = labels->get_graphics_ids().front();
  EXPECT_EQ(labels->get_graphic_rotation(id), 0.0f) << "the glyphs turn, not the label";
  const auto symbol =
      std::dynamic_pointer_cast<mr::Texture_font_symbol>(labels->graphic(id)->symbol());
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->text(), "Long Winding Road");
  const auto layout = std::dynamic_pointer_cast<const mr::Label_layout>(symbol->layout_object());
  ASSERT_TRUE(layout) << "the label is laid out by its graphemes";
  const auto runs = layout->layout(symbol->layout_font(), 0, symbol->text(),
                                   mr::Text_layout::Horizontal_alignment::center,
                                   mr::Text_layout::Vertical_alignment::middle, 3, 0);
  std::vector<float> turns;
  for (const auto& run : runs.runs)
    turns.insert(turns.end(), run.values.begin(), run.values.begin() + run.glyph_count());
  ASSERT_EQ(turns.size(), 17u);
  // Over the arch from left to right the baseline turns clockwise, so each
  // glyph is turned at least as far as the one before it (a degree of
  // slack for the engine's line simplification), and the label as a whole
  // bends by more than 10 degrees.
  for (std::size_t g = 1; g < turns.size(); ++g)
    EXPECT_GE(turns[g], turns[g - 1] - 1.0f) << "glyph " << g;
  EXPECT_GT(turns.back() - turns.front(), 10.0f);
}

} // namespace
