// A map with the real label engine and label layer for the label tests: a
// GPU and a canvas graphics layer, both labelled with the tests' name class
// (tests/data/labels/names.json), pulsed on the fake clock until labelling
// and fading are done, and the label layer's shown graphics read back with
// their texts, anchors, angles and footprints.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../fake_clock.h"
#include "../map_test_support.h"
#include "geometry/envelope_2d.h"
#include "geometry/point.h"
#include "label_test_support.h"
#include "map_renderer/graphics_canvas_layer.h"
#include "map_renderer/graphics_pipeline/text_symbol.h"
#include "map_renderer/label_layer.h"
#include "map_renderer/symbol.h"

namespace real_labels {

namespace mr = Wexo_ostrel::Map_renderer;
namespace geo = Wexo_ostrel::Geometry;

struct Shown_label {
  std::string text;
  geo::Point_2D anchor;
  float angle;
  std::string footprint;   // well-known text, pixels
  geo::Envelope_2D bounds; // the footprint's bounds, pixels
};

class Labels_end_to_end : public testing::Test {
protected:
  void SetUp() override
  {
    map = map_renderer_test::make_labelling_map();
    labels = map->label_layer();
    ASSERT_TRUE(labels);
    ASSERT_EQ(map->label_engine(), labels->label_engine());
    gpu->initialize(nullptr, nullptr, nullptr);
    canvas->initialize(nullptr, nullptr, nullptr);
    ASSERT_TRUE(map->add_layer(gpu));
    ASSERT_TRUE(map->add_layer(canvas));
    for (mr::Labelable<2>* layer : {static_cast<mr::Labelable<2>*>(gpu.get()),
                                    static_cast<mr::Labelable<2>*>(canvas.get())}) {
      const auto cls = label_test::json_class("names.json");
      ASSERT_TRUE(cls);
      layer->add_label_class(cls);
      layer->set_labels_enabled(true);
    }
  }
  void TearDown() override { map.reset(); }

  void pulse_until_settled()
  {
    for (int i = 0; i < 100; ++i) {
      clock->advance(0.020);
      map->on_pulse_();
      labels->wait_for_tasks();
    }
  }
  std::vector<Shown_label> shown() const
  {
    std::vector<Shown_label> out;
    const auto dp = map->copy_display_properties();
    const double upp = dp->units_per_pixel();
    for (const int id : labels->get_graphics_ids()) {
      if (!labels->is_graphic_visible(id))
        continue;
      const auto g = labels->graphic(id);
      const auto* symbol = dynamic_cast<const mr::Text_symbol*>(g->symbol().get());
      const auto* point = dynamic_cast<const geo::Point*>(g->geometry().get());
      if (!symbol || !point)
        continue;
      Shown_label label{symbol->text(), point->get_xy(), labels->get_graphic_rotation(id), {}, {}};
      // The text's box around the anchor in pixels (y up), turned by the
      // label's angle (clockwise) about the anchor.
      const geo::Envelope_2D box = symbol->measure_text(symbol->text(), 1.0);
      const double ox = symbol->offset_x() * 96.0 / 72.0, oy = symbol->offset_y() * 96.0 / 72.0;
      const double a = -label.angle * M_PI / 180.0;
      const double cx = label.anchor.x / upp, cy = label.anchor.y / upp;
      std::ostringstream wkt;
      wkt.precision(10);
      wkt << "POLYGON((";
      const double xs[] = {box.xmin, box.xmax, box.xmax, box.xmin, box.xmin};
      const double ys[] = {box.ymin, box.ymin, box.ymax, box.ymax, box.ymin};
      for (int k = 0; k < 5; ++k) {
        const double x = xs[k] + ox, y = ys[k] + oy;
        const double px = cx + x * std::cos(a) - y * std::sin(a),
                     py = cy + x * std::sin(a) + y * std::cos(a);
        wkt << (k ? "," : "") << px << " " << py;
        if (k == 0)
          label.bounds = geo::Envelope_2D(px, py, px, py);
        else
          label.bounds.merge(geo::Point_2D(px, py));
      }
      wkt << "))";
      label.footprint = wkt.str();
      out.push_back(label);
    }
    return out;
  }

public:
  // A further graphics layer on the map, labelled by the classes given
  // (in that order) and by nothing else.
  std::shared_ptr<mr::Graphics_layer>
  labelled_layer(const std::vector<std::shared_ptr<Wexo_ostrel::Labeling::Label_class>>& classes)
  {
    auto layer = mr::Graphics_layer::create(nullptr);
    layer->initialize(nullptr, nullptr, nullptr);
    EXPECT_TRUE(map->add_layer(layer));
    for (const auto& cls : classes)
      layer->add_label_class(cls);
    layer->set_labels_enabled(true);
    return layer;
  }
  // The texts of the labels shown, sorted.
  std::multiset<std::string> shown_texts() const
  {
    std::multiset<std::string> out;
    for (const Shown_label& l : shown())
      out.insert(l.text);
    return out;
  }

  map_renderer_test::Installed_fake_clock clock;
  std::shared_ptr<mr::Map> map;
  std::shared_ptr<mr::Label_layer> labels;
  std::shared_ptr<mr::Graphics_layer> gpu = mr::Graphics_layer::create(nullptr);
  std::shared_ptr<mr::Graphics_canvas_layer> canvas = mr::Graphics_canvas_layer::create(nullptr);
};

inline std::shared_ptr<mr::Graphic_2D> named(std::shared_ptr<geo::Geometry> geometry,
                                             std::shared_ptr<mr::Symbol> symbol,
                                             const std::string& name)
{
  auto g = mr::Graphic_2D::create(std::move(symbol), std::move(geometry));
  g->set_attribute("NAME", mr::Variant(name));
  return g;
}

inline std::shared_ptr<mr::Symbol> dot()
{
  return mr::Simple_marker_symbol::create(mr::Simple_marker_symbol::Style::circle, 4,
                                          {0, 0, 0, 255});
}

} // namespace real_labels
