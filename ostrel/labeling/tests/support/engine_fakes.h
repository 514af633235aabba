// What drives the label engine in its tests: a label layer that records
// every call with its values and keeps the set of graphics it holds, data
// sources over feature rows that record every query (one of them 3D), an
// extent with a real scale, and label classes over a symbol of fixed
// metrics that compares by font.
#pragma once

#include "label_engine_2d.h"
#include "labeling/label_class_impl.h"
#include "metric_symbol.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine_fakes {

namespace L = Wexo_ostrel::Labeling;
namespace G = Wexo_ostrel::Geometry;

// Graphemes 10 px wide, ink 12 px high (2 below the baseline).
class Font_symbol : public label_fakes::Metric_symbol {
public:
  // The copy constructor copies the measures pointer, not the number behind it, so a measurement
  // made through a clone is counted in the symbol the test holds.
  std::shared_ptr<Label_symbol_interface> clone() const override
  {
    return std::make_shared<Font_symbol>(*this);
  }
  // Goes through the interface's font name, so a symbol of another class with the same font is
  // equal too; null is not.
  bool equal(std::shared_ptr<const Label_symbol_interface> other) const override
  {
    return other && other->get_font_name() == font;
  }
  // The counter sits behind a pointer, which lets this const method raise it. Reading *measures
  // before and after a step tells how many texts were measured in between.
  Envelope_2D measure_text(const std::string& text) const override
  {
    ++*measures;
    return Metric_symbol::measure_text(text);
  }
  // Shared by the clones the engine's class copies make.
  std::shared_ptr<int> measures = std::make_shared<int>(0);
};

// Each call makes a fresh symbol, so two classes from here have separate measure counters, both
// starting at 0. The buffer is set to 0 so that it adds nothing to the expected label sizes.
inline std::shared_ptr<L::Label_class_>
make_class(L::Label_position position = L::Wexo_server_point_placement_above_right,
           const std::string& where = "")
{
  auto cls = std::make_shared<L::Label_class_>(std::make_shared<Font_symbol>(), "[NAME]", where);
  cls->set_placement_position(position);
  cls->set_num_label_buffer_pixels(0);
  return cls;
}

// The box, the scale and the units per pixel are independent inputs: none is computed from
// another, so a test can change the scale and keep the box, or the reverse.
class Scale_extent : public L::Extent {
public:
  Scale_extent(double xmin, double ymin, double xmax, double ymax, double scale = 1000.0,
               double units_per_pixel = 1.0)
      : box(xmin, ymin, xmax, ymax), scale(scale), upp(units_per_pixel)
  {
  }
  // Compares the doubles exactly, so even a rounding difference makes two extents unequal. The
  // cast gives null for another extent type, which is then unequal.
  bool equals(const L::Extent& other) const override
  {
    auto o = dynamic_cast<const Scale_extent*>(&other);
    return o && o->box.xmin == box.xmin && o->box.ymin == box.ymin && o->box.xmax == box.xmax &&
           o->box.ymax == box.ymax && o->scale == scale && o->upp == upp;
  }
  bool contains(const G::Point_2D& p) const override { return box.contains(p); }
  bool contains(const G::Point_3D& p) const override { return box.contains(p.x, p.y); }
  // An empty envelope counts as outside, whatever the box is.
  bool contains(const G::Envelope_2D& e) const override { return !e.is_empty() && box.contains(e); }
  // Looks at the x and y footprint only and ignores the z range; going through the 2D overload
  // applies its empty test as well.
  bool contains(const G::Envelope_3D& e) const override
  {
    return contains(G::Envelope_2D(e.xmin, e.ymin, e.xmax, e.ymax));
  }
  // One flat side is enough: a box from 0,0 to 100,0 is zero although it is 100 wide.
  bool is_zero() const override { return box.get_width() == 0.0 || box.get_height() == 0.0; }
  // Both limits are inclusive, and minscale is the larger number. With maxscale 500 and minscale
  // 2000, scales 500, 1000 and 2000 are visible and 2500 is not. A minscale of 0 means no upper
  // limit.
  bool is_visible(const L::Label_class& cls) const override
  {
    return scale >= cls.get_maxscale() &&
           (cls.get_minscale() == 0.0 || scale <= cls.get_minscale());
  }
  // The boxes are not compared, so an extent of the same scale counts as a pan however far it
  // moved, and also when it did not move.
  bool is_change_simple_pan(const L::Extent& other) const override
  {
    return other.get_scale() == scale;
  }
  // Works in one direction: this scale must exceed 1.4 times the other's. 1500 against 1000 is
  // significant (limit 1400), 1300 against 1000 is not, and neither is 1000 against 1500. A scale
  // of 0 on either side gives false.
  bool is_change_significant_scale(const L::Extent& other) const override
  {
    return scale != 0.0 && other.get_scale() != 0.0 && scale > 1.4 * other.get_scale();
  }
  double get_units_per_pixel() const override { return upp; }
  double get_scale() const override { return scale; }
  double get_wrap_around_width() const override { return 0.0; }
  double get_orientation_deg() const override { return 0.0; }

  G::Envelope_2D box;
  double scale;
  double upp;
};

// Returns a pointer to const, so a test that needs another view makes a new extent instead of
// altering the public fields of one already handed over.
inline std::shared_ptr<const L::Extent> extent(double xmin, double ymin, double xmax, double ymax,
                                               double scale = 1000.0, double upp = 1.0)
{
  return std::make_shared<Scale_extent>(xmin, ymin, xmax, ymax, scale, upp);
}

// Records every call the engine makes, with its values, and keeps the
// graphics it holds: their text and whether they are shown.
class Recording_layer : public L::Label_layer_interface<2> {
public:
  // Holds what tests ask about the current state. Offset, angle, opacity and the other settings
  // leave a trace in calls alone.
  struct Graphic {
    std::string text;
    bool visible = true;
    // Starts as the feature anchor of the render position and is replaced by each later position
    // call.
    G::Point_2D anchor;
  };

  // Ids start at 1 and are not reused after a removal, so a label that is removed and added again
  // shows up under a new id. The first label "Paris" is logged as "add 1 Paris".
  int add_graphic_label(const std::string& text, const L::Label_class&,
                        const L::Render_position<2>& position) override
  {
    const int id = ++last_id;
    graphics[id] = Graphic{text, true, position.get_feature_anchor()};
    calls.push_back("add " + std::to_string(id) + " " + text);
    return id;
  }
  void set_graphic_label_position(int id, const G::Point_2D& p) override
  {
    graphics[id].anchor = p;
    record("position", id, point(p));
  }
  // Logged but not kept in the graphic: anchor stays the position without the offset.
  void set_graphic_label_offset(int id, const G::Point_2D& p) override
  {
    record("offset", id, point(p));
  }
  void set_graphic_label_text(int id, const std::string& text) override
  {
    graphics[id].text = text;
    record("text", id, text);
  }
  void set_graphic_label_angle(int id, double a) override { record("angle", id, number(a)); }
  // Logs how many graphemes came, not where they are: 5 positions for id 2 give "graphemes 2 5".
  void set_graphic_label_graphemes(int id, const std::vector<L::Grapheme_position<2>>& g) override
  {
    record("graphemes", id, std::to_string(g.size()));
  }
  // A hidden graphic stays in the map, so hiding and removing can be told apart: shown() leaves
  // out both, graphics still has the hidden one.
  void set_graphic_label_visibility(int id, bool v) override
  {
    graphics[id].visible = v;
    record("visibility", id, v ? "true" : "false");
  }
  void set_graphic_label_opacity(int id, double o) override { record("opacity", id, number(o)); }
  void set_graphic_label_minscale(int id, double s) override { record("minscale", id, number(s)); }
  void set_graphic_label_maxscale(int id, double s) override { record("maxscale", id, number(s)); }
  // Erasing an id that is not in the map does nothing, but the call is logged all the same. The
  // empty value keeps the entry to "remove 3", with no trailing space.
  void remove_graphic_label(int id) override
  {
    graphics.erase(id);
    record("remove", id, "");
  }
  // The class hooks log into the same list as the graphic calls, so a test can check which
  // graphics were changed between a before and an after entry.
  void before_add_update_label_class(const std::shared_ptr<L::Label_class>& cls) override
  {
    calls.push_back("before_add_update " + std::to_string(cls->get_id()));
  }
  void after_add_update_label_class(const std::shared_ptr<L::Label_class>& cls) override
  {
    calls.push_back("after_add_update " + std::to_string(cls->get_id()));
  }
  void before_remove_label_class(const std::shared_ptr<L::Label_class>& cls) override
  {
    calls.push_back("before_remove " + std::to_string(cls->get_id()));
  }
  void after_remove_label_class(const std::shared_ptr<L::Label_class>& cls) override
  {
    calls.push_back("after_remove " + std::to_string(cls->get_id()));
  }
  // std::to_string promotes the 8-bit value to int, so 5 is logged as "fade 5" and not as a
  // character.
  void set_animation_fade_frames(std::uint8_t n) override
  {
    calls.push_back("fade " + std::to_string(n));
  }
  void set_animation_move_frames(std::uint8_t n) override
  {
    calls.push_back("move " + std::to_string(n));
  }
  void set_animation_rotate_frames(std::uint8_t n) override
  {
    calls.push_back("rotate " + std::to_string(n));
  }

  // The texts of the shown graphics, sorted.
  std::multiset<std::string> shown() const
  {
    // A multiset, because two shown graphics may carry the same text and a test must see both.
    std::multiset<std::string> out;
    for (const auto& g : graphics)
      if (g.second.visible)
        out.insert(g.second.text);
    return out;
  }
  // The calls whose name starts with the prefix.
  std::vector<std::string> calls_of(const std::string& prefix) const
  {
    std::vector<std::string> out;
    // The match is anchored at the start: "move" finds "move 5" but not "remove 5". It is not
    // bound to whole words or ids, so "remove 1" also finds "remove 12"; an empty prefix returns
    // the whole list.
    for (const std::string& c : calls)
      if (c.compare(0, prefix.size(), prefix) == 0)
        out.push_back(c);
    return out;
  }

  // %g keeps six significant digits and drops trailing zeros, so expected strings read "0.5" or
  // "1000", while 1234567 becomes "1.23457e+06". Values that differ beyond the sixth digit look
  // the same in the log.
  static std::string number(double v)
  {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
  }
  // Written without a space after the comma, as in "3,4.5".
  static std::string point(const G::Point_2D& p) { return number(p.x) + "," + number(p.y); }

  // In call order and not cleared by the layer itself; a test that wants one step's calls clears
  // the list before that step.
  std::vector<std::string> calls;
  std::map<int, Graphic> graphics;
  int last_id = 0;

private:
  // The parentheses build a std::string from the id first, since two plain character pointers
  // cannot be added. An entry reads name, id and then the value if there is one.
  void record(const char* what, int id, const std::string& value)
  {
    calls.push_back(what + (" " + std::to_string(id)) + (value.empty() ? "" : " " + value));
  }
};

// An aggregate: point_row and line_row fill it by position, so new fields belong at the end, with
// a default. One part with one point makes a point, one part with several points a line.
struct Row {
  std::int64_t object_id;
  std::vector<std::vector<G::Point_2D>> parts;
  std::string text;
  double width_pixel = 4.0;
  // get_next_feature throws for this row (after moving past it).
  bool throws = false;
  // Delivered to this class only; 0 for every class.
  int class_id = 0;
};

// The outer braces are the list of parts and the inner ones the single part's points. The width
// keeps its default of 4.
inline Row point_row(std::int64_t id, double x, double y, const std::string& text)
{
  return Row{id, {{G::Point_2D(x, y)}}, text};
}

// Passes a width of 0.0 in place of the default 4.
inline Row line_row(std::int64_t id, std::vector<G::Point_2D> points, const std::string& text)
{
  return Row{id, {std::move(points)}, text, 0.0};
}

// Delivers the rows with a point in the extent, of the listed ids when
// there is a list, that the recognizer does not know; records each query.
template <int D>
class Row_source_base : public L::Label_data_source<D> {
public:
  // An empty id list stands for a query without a list, one for the whole extent.
  struct Query {
    int class_id;
    std::vector<L::Feature_id> ids;
  };

  // Does the whole selection up front and copies the chosen rows, so changing rows afterwards has
  // no effect until the next query. The query is recorded first, even if it selects nothing. Rows
  // come out in the order they have in the list.
  void set_query(const L::Label_class& cls, const L::Extent& extent,
                 const std::vector<L::Feature_id>& ids,
                 const std::shared_ptr<L::Feature_recognizer>& recognizer) override
  {
    queries.push_back(Query{cls.get_id(), ids});
    pending_.clear();
    next_ = 0;
    for (const Row& r : rows) {
      // The base class depends on D, so m_id is found only through this.
      const L::Feature_id id(this->m_id, r.object_id);
      // A single vertex inside is enough, but segments are not tested: for an extent from 0,0 to
      // 100,100, a line from -50,50 to 150,50 is left out. A row without points is not delivered
      // at all.
      bool inside = false;
      for (const auto& part : r.parts)
        for (const G::Point_2D& p : part)
          inside = inside || extent.contains(p);
      if (!inside || (r.class_id != 0 && r.class_id != cls.get_id()))
        continue;
      // The listed ids are compared whole, data source included, so the same object id under
      // another source does not select the row.
      if (!ids.empty()) {
        bool listed = false;
        for (const L::Feature_id& i : ids)
          listed = listed || i == id;
        if (!listed)
          continue;
      }
      // Asked last, so the recognizer hears only of rows that passed the extent, class and list
      // tests. A null recognizer lets them all through.
      if (recognizer && recognizer->is_feature_known(id))
        continue;
      pending_.push_back(r);
    }
  }
  bool get_next_feature(L::Feature_data<D>& out) override
  {
    // Cleared before anything else, so nothing of the previous feature remains in it when the
    // method returns false or throws.
    out.clear();
    if (next_ >= pending_.size())
      return false;
    // The index moves on before the throw. With rows 1, 2 and 3 where 2 throws, four calls give 1,
    // the exception, 3 and then false.
    const Row& r = pending_[next_++];
    if (r.throws)
      throw std::runtime_error("cannot convert the attribute value");
    out.set_id(L::Feature_id(this->m_id, r.object_id));
    for (const auto& part : r.parts)
      add_part(out, part);
    out.set_text(r.text);
    out.set_width_pixel(r.width_pixel);
    return true;
  }

  std::vector<Row> rows;
  std::vector<Query> queries;

private:
  // The type of the feature data, and so D, picks between the two overloads; the caller's loop is
  // the same for both.
  static void add_part(L::Feature_data<2>& out, const std::vector<G::Point_2D>& part)
  {
    out.add_geometry(part);
  }
  // Rows hold only x and y, so each point of a 3D feature gets the same z, 7.0.
  static void add_part(L::Feature_data<3>& out, const std::vector<G::Point_2D>& part)
  {
    std::vector<G::Point_3D> p3;
    for (const G::Point_2D& p : part)
      p3.emplace_back(p.x, p.y, 7.0);
    out.add_geometry(p3);
  }

  std::vector<Row> pending_;
  std::size_t next_ = 0;
};

using Row_source = Row_source_base<2>;
using Row_source_3d = Row_source_base<3>;

// An engine with one data source bound to one class.
struct Engine_fixture {
  // The members are initialized in this order, which the later ones need: the engine takes the
  // layer by reference, and source_id comes from handing the source to the engine. Moving the
  // layer below the engine would pass on an object not yet built.
  Recording_layer layer;
  std::shared_ptr<L::Label_engine_2D_> engine = std::make_shared<L::Label_engine_2D_>(layer);
  std::shared_ptr<Row_source> source = std::make_shared<Row_source>();
  int source_id = engine->schedule_add_data_source(source);

  // The engine's own copy of the class.
  L::Label_class_& held(int class_id) { return *engine->label_classes().at(class_id); }
  // A default argument cannot name the member source_id, so -2 stands for it. Returns null when
  // there is no such family; otherwise the engine keeps ownership of the result.
  L::Feature_family* family(std::int64_t object_id, int data_source = -2)
  {
    auto at = engine->find_feature_family(
        L::Feature_id(data_source == -2 ? source_id : data_source, object_id));
    return at == engine->m_feature_families.end() ? nullptr : at->get();
  }
  // Walks feature families, then their label families, then the labels, without a test for
  // visibility. The pointers lead into the engine's own storage, so fetch them again after a step
  // that may change the labels.
  std::vector<L::Label_2D*> labels()
  {
    std::vector<L::Label_2D*> out;
    for (const auto& f : engine->m_feature_families)
      for (const auto& lf : f->m_label_families)
        for (L::Label_2D& l : lf->get_labels())
          out.push_back(&l);
    return out;
  }
};

} // namespace engine_fakes

namespace engine_fakes {

// Logs each pass into a shared log, beside the queries of a logging source.
class Counting_engine : public L::Label_engine_2D_ {
public:
  // Keeps a reference to the log, so the vector must outlive the engine. Giving the same vector to
  // a Logging_source puts passes and queries in one sequence.
  Counting_engine(L::Label_layer_interface<2>& layer, std::vector<std::string>& log)
      : L::Label_engine_2D_(layer), log_(log)
  {
  }
  // Logs before the real pass runs, so a query made during the pass stands after its "pass" entry.
  bool place_labels() override
  {
    log_.push_back("pass");
    return L::Label_engine_2D_::place_labels();
  }
  // Counts the entries that are exactly "pass" and skips the "query" ones. Clearing the log
  // therefore also restarts the count.
  int passes() const
  {
    int n = 0;
    for (const std::string& s : log_)
      n += s == "pass";
    return n;
  }

private:
  std::vector<std::string>& log_;
};

// Adds the shared order on top of the base's own records: queries still gets the class id and ids
// of each query.
class Logging_source : public Row_source {
public:
  explicit Logging_source(std::vector<std::string>& log) : log_(log) {}
  void set_query(const L::Label_class& cls, const L::Extent& extent,
                 const std::vector<L::Feature_id>& ids,
                 const std::shared_ptr<L::Feature_recognizer>& recognizer) override
  {
    // An entry carries the class id, as in "query 3", and is written before the rows are selected.
    log_.push_back("query " + std::to_string(cls.get_id()));
    Row_source::set_query(cls, extent, ids, recognizer);
  }

private:
  std::vector<std::string>& log_;
};

} // namespace engine_fakes
