// Stand-ins for what the map core gives the label engine: a text symbol that
// measures a fixed width per byte, an extent over one envelope, a data
// source over a list of records, a recognizer over a set of ids and a label
// layer that records its calls. The engine's tests drive it through these.
#pragma once

#include "common/json_parser.h"
#include "labeling/extent.h"
#include "labeling/feature_data.h"
#include "labeling/label_class.h"
#include "labeling/label_data_source.h"
#include "labeling/label_layer_interface.h"
#include "labeling/label_symbol_interface.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace label_fakes {

namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;

// 10 pixels wide and 12 high per byte; the symbol's JSON value is a string
// naming the font, and "invalid" makes a symbol that cannot draw.
class Fake_symbol : public L::Label_symbol_interface {
public:
  // Counts on the symbol that is cloned and starts the copy at 0, so clones tells how often this
  // very object was copied; a clone of a clone counts on the middle one.
  std::shared_ptr<L::Label_symbol_interface> clone() const override
  {
    auto copy = std::make_shared<Fake_symbol>(*this);
    copy->clones = 0;
    ++clones;
    return copy;
  }
  // Only the font decides: validity and the clone count play no part. Null or a symbol of another
  // class is unequal.
  bool equal(std::shared_ptr<const L::Label_symbol_interface> other) const override
  {
    auto o = std::dynamic_pointer_cast<const Fake_symbol>(other);
    return o && o->font == font;
  }
  void init_from_JSON(Wexo_ostrel::Common::JSON_parser& parser) override
  {
    // An object or array is taken as a whole, its text becoming the font name, so symbols given as
    // JSON objects can still be compared by font.
    const auto t = parser.current_token();
    font = t == parser.start_object || t == parser.start_array ? parser.children_as_string()
                                                               : parser.current_string();
    // Set on each call, so a symbol that was invalid becomes valid again with another name.
    valid = font != "invalid";
  }
  bool is_valid() const override { return valid; }
  float get_text_size() const override { return 12.0f; }
  const std::string& get_font_name() const override { return font; }
  int get_horizontal_alignment() const override { return 0; }
  double get_line_spacing() const override { return 0.0; }
  double get_descender() const override { return 2.0; }
  double get_text_outline_width() const override { return 0.0; }
  std::uint32_t get_text_color_RGBA() const override { return 0x000000ffu; }
  // Counts bytes, not letters: "Name" is 40 wide, and a letter of two UTF-8 bytes takes 20. Empty
  // text is 0 wide but still 12 high. The box starts at 0,0, so the descender does not show in it.
  G::Envelope_2D measure_text(const std::string& text) const override
  {
    G::Envelope_2D e;
    e.xmin = 0;
    e.ymin = 0;
    e.xmax = 10.0 * static_cast<double>(text.size());
    e.ymax = 12;
    return e;
  }
  // One grapheme per byte at 10.0 each, which adds up to the width measure_text gives. "a b"
  // yields three graphemes, the middle one flagged as a space, and one row ending at 3; a newline
  // does not start a new row.
  L::Grapheme_metrics calc_grapheme_metrics(const std::string& text) const override
  {
    L::Grapheme_metrics m;
    for (char c : text)
      m.graphemes.push_back({G::Envelope_2D(), 10.0, c == ' '});
    m.row_ends.push_back(static_cast<std::uint16_t>(m.graphemes.size()));
    return m;
  }

  std::string font = "Sans";
  bool valid = true;
  // Mutable because clone is const and still has to count.
  mutable int clones = 0;
};

// Units per pixel stay at 1 whatever the scale, so distances in map units and in pixels are the
// same number in these tests.
class Fake_extent : public L::Extent {
public:
  Fake_extent(double xmin, double ymin, double xmax, double ymax, double scale)
      : xmin_(xmin), ymin_(ymin), xmax_(xmax), ymax_(ymax), scale_(scale)
  {
  }
  bool equals(const L::Extent& other) const override
  {
    auto o = dynamic_cast<const Fake_extent*>(&other);
    return o && o->xmin_ == xmin_ && o->ymin_ == ymin_ && o->xmax_ == xmax_ && o->ymax_ == ymax_ &&
           o->scale_ == scale_;
  }
  // The edges belong to the extent: a point exactly on xmax is inside.
  bool contains(const G::Point_2D& p) const override
  {
    return p.x >= xmin_ && p.x <= xmax_ && p.y >= ymin_ && p.y <= ymax_;
  }
  bool contains(const G::Point_3D& p) const override { return contains(p.get_xy()); }
  // The envelope must lie inside completely; one that merely overlaps is not contained, and
  // neither is an empty one.
  bool contains(const G::Envelope_2D& e) const override
  {
    return !e.is_empty() && e.xmin >= xmin_ && e.xmax <= xmax_ && e.ymin >= ymin_ &&
           e.ymax <= ymax_;
  }
  // The z range is not looked at.
  bool contains(const G::Envelope_3D& e) const override
  {
    return !e.is_empty() && e.xmin >= xmin_ && e.xmax <= xmax_ && e.ymin >= ymin_ &&
           e.ymax <= ymax_;
  }
  bool is_zero() const override { return xmax_ == xmin_ || ymax_ == ymin_; }
  // A minscale of 0 lifts the upper limit. With maxscale 0 and minscale 5000, scale 5000 is still
  // visible and 5001 is not.
  bool is_visible(const L::Label_class& cls) const override
  {
    return scale_ >= cls.get_maxscale() &&
           (cls.get_minscale() == 0 || scale_ <= cls.get_minscale());
  }
  bool is_change_simple_pan(const L::Extent& other) const override
  {
    return other.get_scale() == scale_;
  }
  // True when the scale number grew by more than 1.4 times: 3000 after 2000 passes the limit of
  // 2800, while 2000 after 3000 does not count.
  bool is_change_significant_scale(const L::Extent& other) const override
  {
    return scale_ != 0 && other.get_scale() != 0 && scale_ > 1.4 * other.get_scale();
  }
  double get_units_per_pixel() const override { return 1.0; }
  double get_scale() const override { return scale_; }
  double get_wrap_around_width() const override { return 0.0; }
  double get_orientation_deg() const override { return 0.0; }

private:
  double xmin_, ymin_, xmax_, ymax_, scale_;
};

// The test fills known itself; asking about a feature does not make it known.
class Fake_recognizer : public L::Feature_recognizer {
public:
  bool is_feature_known(const L::Feature_id& id) override
  {
    // Counts before the lookup, so questions includes the ids that turn out to be unknown.
    ++questions;
    return known.count(id) != 0;
  }
  std::set<L::Feature_id> known;
  int questions = 0;
};

// Points with object ids; a query delivers those in the extent, of the
// listed ids when there is a list, that the recognizer does not know.
class Fake_data_source : public L::Label_data_source<2> {
public:
  struct Row {
    std::int64_t object_id;
    G::Point_2D point;
    std::string text;
  };

  // Selects and copies the rows at once, so later edits to rows wait for the next query. The
  // recognizer comes last: of three rows with one outside the extent and no id list, it is asked
  // about two.
  void set_query(const L::Label_class&, const L::Extent& extent,
                 const std::vector<L::Feature_id>& ids,
                 const std::shared_ptr<L::Feature_recognizer>& recognizer) override
  {
    pending_.clear();
    for (const Row& r : rows) {
      L::Feature_id id(m_id, r.object_id);
      if (!extent.contains(r.point))
        continue;
      // Compares object ids alone; the data source part of a listed id is not looked at. An empty
      // list sets no restriction.
      if (!ids.empty() && std::none_of(ids.begin(), ids.end(), [&](const L::Feature_id& i) {
            return i.object_id == r.object_id;
          }))
        continue;
      if (recognizer && recognizer->is_feature_known(id))
        continue;
      pending_.push_back(r);
    }
    // Starting over drops whatever the previous query had not yet delivered.
    next_ = 0;
  }
  bool get_next_feature(L::Feature_data<2>& out) override
  {
    // Done first, so the caller gets cleared data along with the false that ends the query.
    out.clear();
    if (next_ >= pending_.size())
      return false;
    const Row& r = pending_[next_++];
    out.set_id(L::Feature_id(m_id, r.object_id));
    out.add_point(r.point);
    out.set_text(r.text);
    // Width and angle are the same for each row, since Row has no fields for them.
    out.set_width_pixel(4.0);
    out.set_offset_angle(0.0);
    return true;
  }

  std::vector<Row> rows;

private:
  std::vector<Row> pending_;
  std::size_t next_ = 0;
};

// Records the calls the engine makes; ids count from 1.
class Fake_layer : public L::Label_layer_interface<2> {
public:
  // The text is logged without the id, so a test works out the id from the order of the adds: the
  // second one is 2.
  int add_graphic_label(const std::string& text, const L::Label_class&,
                        const L::Render_position<2>&) override
  {
    calls.push_back("add " + text);
    return ++last_id;
  }
  // The setters log the name and the id and drop the value, as in "position 1". They show that a
  // call was made, not what it set.
  void set_graphic_label_position(int id, const G::Point_2D&) override { record("position", id); }
  void set_graphic_label_offset(int id, const G::Point_2D&) override { record("offset", id); }
  void set_graphic_label_text(int id, const std::string&) override { record("text", id); }
  void set_graphic_label_angle(int id, double) override { record("angle", id); }
  void set_graphic_label_graphemes(int id, const std::vector<L::Grapheme_position<2>>&) override
  {
    record("graphemes", id);
  }
  void set_graphic_label_visibility(int id, bool) override { record("visibility", id); }
  void set_graphic_label_opacity(int id, double) override { record("opacity", id); }
  void remove_graphic_label(int id) override { record("remove", id); }

  std::vector<std::string> calls;
  int last_id = 0;

private:
  // The inner parentheses make a std::string first; adding the literal straight to what would not
  // compile.
  void record(const char* what, int id) { calls.push_back(what + (" " + std::to_string(id))); }
};

} // namespace label_fakes
