// The label engine's benchmark fixture: a text symbol of fixed grapheme
// boxes (10 px wide, 12 px high), a rectangular view, a data source over a
// list of features, a label layer that keeps nothing, and an engine with
// one point class and one line class, so that every benchmark of the
// engine runs it on the same terms as its peers.
#pragma once

#include "label_engine_2d.h"
#include "labeling/label_class_impl.h"
#include "labeling/label_symbol_interface.h"

#include <memory>
#include <string>
#include <vector>

namespace label_bench {

namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;

// Graphemes 10 px wide, 12 px high.
class Bench_symbol : public L::Label_symbol_interface {
public:
  std::shared_ptr<Label_symbol_interface> clone() const override
  {
    return std::make_shared<Bench_symbol>(*this);
  }
  // Any non-null symbol counts as equal, which holds here because the fixture's symbols carry no
  // differing state.
  bool equal(std::shared_ptr<const Label_symbol_interface> o) const override { return bool(o); }
  void init_from_JSON(Wexo_ostrel::Common::JSON_parser&) override {}
  bool is_valid() const override { return true; }
  float get_text_size() const override { return 12.0f; }
  const std::string& get_font_name() const override { return font_; }
  int get_horizontal_alignment() const override { return 0; }
  double get_line_spacing() const override { return 14.0; }
  double get_descender() const override { return 2.0; }
  double get_text_outline_width() const override { return 0.0; }
  std::uint32_t get_text_color_RGBA() const override { return 0xff; }
  // The box reaches 2 below the baseline, matching get_descender, and 10 above it. Width counts
  // bytes, so "P12" measures 30 and a multi-byte character would count more than once.
  G::Envelope_2D measure_text(const std::string& text) const override
  {
    return G::Envelope_2D(0.0, -2.0, 10.0 * static_cast<double>(text.size()), 10.0);
  }
  // Makes one grapheme per byte, each with a box starting at 0 rather than at its place in the
  // row, and flags spaces. The text is a single row, so "P12" gives three graphemes and one row
  // end of 3. The 16-bit row end limits a text to 65535 bytes.
  L::Grapheme_metrics calc_grapheme_metrics(const std::string& text) const override
  {
    L::Grapheme_metrics m;
    for (char c : text)
      m.graphemes.push_back({G::Envelope_2D(0.0, -2.0, 10.0, 10.0), 10.0, c == ' '});
    m.row_ends.push_back(static_cast<std::uint16_t>(m.graphemes.size()));
    return m;
  }

private:
  std::string font_ = "Sans";
};

// A view with one map unit per pixel, no rotation and no wrap-around, so moving the box by 10
// units is a pan of 10 pixels.
class Bench_extent : public L::Extent {
public:
  Bench_extent(double x0, double y0, double x1, double y1) : box_(x0, y0, x1, y1) {}
  // Compares the corners exactly, without tolerance; an extent of another type is unequal.
  bool equals(const L::Extent& o) const override
  {
    auto e = dynamic_cast<const Bench_extent*>(&o);
    return e && e->box_.xmin == box_.xmin && e->box_.ymin == box_.ymin &&
           e->box_.xmax == box_.xmax && e->box_.ymax == box_.ymax;
  }
  bool contains(const G::Point_2D& p) const override { return box_.contains(p); }
  bool contains(const G::Point_3D& p) const override { return box_.contains(p.x, p.y); }
  bool contains(const G::Envelope_2D& e) const override { return box_.contains(e); }
  bool contains(const G::Envelope_3D& e) const override
  {
    return box_.contains(G::Envelope_2D(e.xmin, e.ymin, e.xmax, e.ymax));
  }
  bool is_zero() const override { return box_.get_width() == 0.0 || box_.get_height() == 0.0; }
  bool is_visible(const L::Label_class&) const override { return true; }
  // Every change of view is reported as a simple pan without a significant change of scale. This
  // is true only while a benchmark moves the box and keeps its size, as engine_pan does.
  bool is_change_simple_pan(const L::Extent&) const override { return true; }
  bool is_change_significant_scale(const L::Extent&) const override { return false; }
  double get_units_per_pixel() const override { return 1.0; }
  double get_scale() const override { return 1000.0; }
  double get_wrap_around_width() const override { return 0.0; }
  double get_orientation_deg() const override { return 0.0; }

private:
  G::Envelope_2D box_;
};

// A feature with exactly one point is a point feature; the benchmarks give lines several vertices.
struct Feature {
  std::vector<G::Point_2D> points;
  std::string text;
};

// Features are pulled: set_query rewinds the cursor, then get_next_feature returns one feature per
// call until it returns false. There is one cursor, so a new query abandons the one in progress.
class Bench_source : public L::Label_data_source<2> {
public:
  explicit Bench_source(const std::vector<Feature>& features) : features_(features) {}
  // The class, extent and id list are ignored, so features outside the view are delivered too;
  // only the recognizer narrows the result.
  void set_query(const L::Label_class&, const L::Extent&, const std::vector<L::Feature_id>&,
                 const std::shared_ptr<L::Feature_recognizer>& recognizer) override
  {
    recognizer_ = recognizer;
    next_ = 0;
  }
  bool get_next_feature(L::Feature_data<2>& out) override
  {
    while (next_ < features_.size()) {
      const std::size_t i = next_++;
      // The list index serves as the feature id, so a feature keeps its identity from query to
      // query and the recognizer can tell that it is already loaded.
      const L::Feature_id id(m_id, static_cast<std::int64_t>(i));
      if (recognizer_ && recognizer_->is_feature_known(id))
        continue;
      // Cleared first because the caller may pass the same object again, and geometry is added to
      // it rather than replaced.
      out.clear();
      out.set_id(id);
      out.add_geometry(features_[i].points);
      out.set_text(features_[i].text);
      out.set_width_pixel(features_[i].points.size() == 1 ? 4.0 : 0.0);
      return true;
    }
    return false;
  }

private:
  // Held by reference: the list must outlive the source, and a temporary must not be passed in.
  const std::vector<Feature>& features_;
  std::shared_ptr<L::Feature_recognizer> recognizer_;
  std::size_t next_ = 0;
};

// Discards what the engine sends, so no drawing cost enters the timings. It hands out the ids 1,
// 2, 3 and so on and does not reuse them after removal.
class Null_layer : public L::Label_layer_interface<2> {
public:
  int add_graphic_label(const std::string&, const L::Label_class&,
                        const L::Render_position<2>&) override
  {
    return ++last_;
  }
  void set_graphic_label_position(int, const G::Point_2D&) override {}
  void set_graphic_label_offset(int, const G::Point_2D&) override {}
  void set_graphic_label_text(int, const std::string&) override {}
  void set_graphic_label_angle(int, double) override {}
  void set_graphic_label_graphemes(int, const std::vector<L::Grapheme_position<2>>&) override {}
  void set_graphic_label_visibility(int, bool) override {}
  void set_graphic_label_opacity(int, double) override {}
  void remove_graphic_label(int) override {}

private:
  int last_ = 0;
};

// Classes differ only in placement position. With no buffer and no duplicate removal, labels
// compete through their overlaps alone, which keeps the comparison with the greedy placer on equal
// terms.
inline std::shared_ptr<L::Label_class_> bench_class(L::Label_position position)
{
  auto cls = std::make_shared<L::Label_class_>(std::make_shared<Bench_symbol>(), "[NAME]");
  cls->set_placement_position(position);
  cls->set_deconfliction_type(L::Label_class::deconfliction_alternative_positions);
  cls->set_num_label_buffer_pixels(0);
  cls->set_remove_duplicates(L::Label_class::remove_duplicates_none);
  return cls;
}

struct Engine_setup {
  // Must stay declared before the engine, which is initialised from it; members are constructed in
  // order of declaration and destroyed in reverse.
  Null_layer layer;
  L::Label_engine_2D_ engine{layer};
  std::shared_ptr<Bench_source> point_source, line_source;
  // Only schedules the sources and classes. The benchmarks set an extent and call update_labels
  // themselves, so they decide what is timed. Both feature lists must outlive this object.
  Engine_setup(const std::vector<Feature>& points, const std::vector<Feature>& lines)
      : point_source(std::make_shared<Bench_source>(points)),
        line_source(std::make_shared<Bench_source>(lines))
  {
    // The returned ids tie each class to its source, so the point placement goes with the points
    // and the line placement with the lines.
    const int ps = engine.schedule_add_data_source(point_source);
    const int ls = engine.schedule_add_data_source(line_source);
    engine.schedule_add_label_class(bench_class(L::Wexo_server_point_placement_above_right), ps);
    engine.schedule_add_label_class(bench_class(L::Wexo_server_line_placement_above_after), ls);
  }
};

} // namespace label_bench
