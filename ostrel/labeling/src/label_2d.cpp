// Label families, labels and their render positions: the text and its
// measured graphemes, the labels sized to the feature's parts, and the
// change detection that raises one dirty flag per changed property.
#include "label_2d.h"

#include "common/math_util.h"
#include "feature_2d.h"
#include "labeling/label_class_impl.h"
#include "labeling/label_symbol_interface.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Labeling {

using Geometry::Point_2D;

double Render_position_2D_::get_angle_deg() const
{
  // Nearly every label is upright, along +x: the turn is then the zero
  // of y's sign itself, as atan2 gives it, without the library's call.
  const double y = m_label_orientation.y;
  // The general case below turns the sign round: an orientation of (0, 1) gives -90 degrees and
  // (0, -1) gives 90.
  if (y == 0.0 && m_label_orientation.x > 0.0)
    return -y * 57.29577951308232;
  return -std::atan2(y, m_label_orientation.x) * 57.29577951308232;
}

bool Render_position_2D_::operator==(const Render_position<2>& other) const
{
  // Throws std::bad_cast for another kind of position. Scales, opacity and grapheme positions take
  // no part in the comparison, so two equal positions may still differ in what set_render_position
  // has to report.
  const Render_position_2D_& o = dynamic_cast<const Render_position_2D_&>(other);
  return m_feature_anchor == o.m_feature_anchor && m_offset == o.m_offset &&
         m_label_orientation == o.m_label_orientation && m_align_to_map == o.m_align_to_map;
}

const Grapheme_metrics& Render_position_2D_::get_grapheme_metrics() const
{
  return m_label->get_grapheme_metrics();
}

Label_2D::Label_2D(Label_family& family) : m_label_family(&family), m_render_position(this) {}

Label_2D::Label_2D(const Label_2D& other)
    : m_label_family(other.m_label_family), m_graphic_id(other.m_graphic_id),
      m_visible(other.m_visible), m_needs_review(other.m_needs_review), m_pending(other.m_pending),
      m_has_render_position(other.m_has_render_position), m_graphic_dirty(other.m_graphic_dirty),
      m_label_position(other.m_label_position), m_render_position(other.m_render_position),
      m_footprint(other.m_footprint)
{
  // The copied position brings along the other label's back pointer. Left as it is,
  // get_grapheme_metrics would go through that label, which may be gone by then.
  m_render_position.m_label = this;
}

Label_2D& Label_2D::operator=(const Label_2D& other)
{
  if (this != &other) {
    m_label_family = other.m_label_family;
    m_graphic_id = other.m_graphic_id;
    m_visible = other.m_visible;
    m_needs_review = other.m_needs_review;
    m_pending = other.m_pending;
    m_has_render_position = other.m_has_render_position;
    m_graphic_dirty = other.m_graphic_dirty;
    m_label_position = other.m_label_position;
    m_render_position = other.m_render_position;
    m_footprint = other.m_footprint;
  }
  // Needed after the assignment above for the same reason as in the copy constructor; on
  // self-assignment it changes nothing.
  m_render_position.m_label = this;
  return *this;
}

const Points* Label_2D::get_geometry() const
{
  const Label_family::Labels& labels = m_label_family->m_labels;
  // A label stores no index of its own: its place in the family's array is its part number. A copy
  // kept outside that array therefore has no geometry and gets null.
  if (labels.empty() || this < labels.data() || this >= labels.data() + labels.size())
    return nullptr;
  const std::size_t index = static_cast<std::size_t>(this - labels.data());
  const Feature_family::Parts& parts = m_label_family->m_feature_family.m_pntss;
  // Labels and parts can differ in number until resize_labels is called, so a label beyond the
  // last part gets null.
  return index < parts.size() ? &parts[index] : nullptr;
}

const std::string& Label_2D::get_text() const
{
  return m_label_family->m_text;
}

const Grapheme_metrics& Label_2D::get_grapheme_metrics() const
{
  return m_label_family->get_grapheme_metrics();
}

namespace {

bool same_graphemes(const std::vector<Grapheme_position<2>>& a,
                    const std::vector<Grapheme_position<2>>& b)
{
  // The sizes are compared first because std::equal is given no end for b and would read past it
  // if b were shorter.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
           return p.position == q.position && p.direction == q.direction;
         });
}

} // namespace

void Label_2D::set_render_position(const Render_position<2>& position, double W)
{
  // The pass hands over exactly this type: a type comparison where the
  // cast would walk the class hierarchy for every label shown.
  const Render_position_2D_& p = typeid(position) == typeid(Render_position_2D_)
                                     ? static_cast<const Render_position_2D_&>(position)
                                     : dynamic_cast<const Render_position_2D_&>(position);
  Render_position_2D_& r = m_render_position;
  // Nothing has been shown yet, so there is nothing to compare with and all the position's flags
  // are raised at once. The grapheme positions themselves are copied at the end, for both
  // branches.
  if (!m_has_render_position) {
    r.m_feature_anchor = p.m_feature_anchor;
    r.m_offset = p.m_offset;
    r.m_label_orientation = p.m_label_orientation;
    r.m_minscale = p.get_minscale();
    r.m_maxscale = p.get_maxscale();
    r.m_opacity = p.get_opacity();
    m_has_render_position = true;
    set_graphic_dirty(gdf_angle | gdf_position | gdf_offset | gdf_minscale | gdf_maxscale |
                      gdf_opacity | gdf_graphemes);
  } else {
    if (p.m_label_orientation != r.m_label_orientation) {
      r.m_label_orientation = p.m_label_orientation;
      set_graphic_dirty(gdf_angle);
    }
    if (p.m_feature_anchor != r.m_feature_anchor) {
      // The same place in another copy of the world is no move.
      const double dx = reduce_by_wrap(p.m_feature_anchor.x - r.m_feature_anchor.x, W);
      // Adding dx to the stored x, instead of testing dx for zero, also ignores a remainder too
      // small to change that x. With W = 360, a stored x of -179 and a new one of 181 differ by
      // 360, which reduces to 0: the old anchor stays and no flag is raised.
      if (!(r.m_feature_anchor.x + dx == r.m_feature_anchor.x &&
            p.m_feature_anchor.y == r.m_feature_anchor.y)) {
        r.m_feature_anchor = p.m_feature_anchor;
        set_graphic_dirty(gdf_position);
      }
    }
    if (p.m_offset != r.m_offset) {
      r.m_offset = p.m_offset;
      set_graphic_dirty(gdf_offset);
    }
    if (p.get_minscale() != r.m_minscale) {
      r.m_minscale = p.get_minscale();
      set_graphic_dirty(gdf_minscale);
    }
    if (p.get_maxscale() != r.m_maxscale) {
      r.m_maxscale = p.get_maxscale();
      set_graphic_dirty(gdf_maxscale);
    }
    if (p.get_opacity() != r.m_opacity) {
      r.m_opacity = p.get_opacity();
      set_graphic_dirty(gdf_opacity);
    }
    // Has to come before the copy at the end of the method, after which the two lists would be
    // equal.
    if (!same_graphemes(p.m_grapheme_positions, r.m_grapheme_positions))
      set_graphic_dirty(gdf_graphemes);
  }
  r.m_align_to_map = p.m_align_to_map;
  // Point labels have no grapheme positions: nothing to copy.
  if (!p.m_grapheme_positions.empty() || !r.m_grapheme_positions.empty())
    r.m_grapheme_positions = p.m_grapheme_positions;
}

Label_family::Label_family(Label_class_& label_class, Feature_family& feature_family)
    : m_label_class(label_class), m_feature_family(feature_family)
{
  // One label per part, in the parts' order, which get_geometry relies on. The labels only store
  // the address of the family, so passing it on during its construction is fine.
  m_labels.reserve(static_cast<std::size_t>(feature_family.num_geometries()));
  for (int i = 0; i < feature_family.num_geometries(); ++i)
    m_labels.emplace_back(*this);
}

void Label_family::set_text(const std::string& text)
{
  // Setting the same text again keeps the measured graphemes and raises no flag.
  if (text == m_text)
    return;
  m_text = text;
  // The metrics belong to the old text; the next get_grapheme_metrics measures the new one.
  m_grapheme_metrics.reset();
  for (Label_2D& label : m_labels)
    label.set_graphic_dirty(Label_2D::gdf_text);
}

const Grapheme_metrics& Label_family::get_grapheme_metrics() const
{
  // Measured on first use and then kept, even when the class has no symbol and the metrics stay
  // empty. A reference handed out earlier should not be held across a change of text.
  if (!m_grapheme_metrics) {
    auto metrics = std::make_shared<Grapheme_metrics>();
    if (const auto symbol = m_label_class.get_label_symbol())
      *metrics = symbol->calc_grapheme_metrics(m_text);
    // Layout indexes graphemes by row ends: keep them in order and within
    // the graphemes, whatever the symbol reported.
    const std::size_t count = metrics->graphemes.size();
    std::uint16_t previous = 0;
    for (std::uint16_t& end : metrics->row_ends) {
      // Row ends 3, 2, 9 with 5 graphemes become 3, 3, 5. The minimum is taken as size_t before
      // narrowing: a count of 70000 cast first would turn into 4464.
      end = static_cast<std::uint16_t>(std::min<std::size_t>(end, count));
      end = std::max(end, previous);
      previous = end;
    }
    m_grapheme_metrics = std::move(metrics);
  }
  return *m_grapheme_metrics;
}

bool Label_family::any_labels_visible() const
{
  return std::any_of(m_labels.begin(), m_labels.end(),
                     [](const Label_2D& l) { return l.m_visible; });
}

bool Label_family::any_labels_invisible() const
{
  // Not the opposite of any_labels_visible: with mixed labels both are true, and for a family
  // without labels both are false.
  return std::any_of(m_labels.begin(), m_labels.end(),
                     [](const Label_2D& l) { return !l.m_visible; });
}

void Label_family::resize_labels(int n, const std::function<void(int)>& on_remove)
{
  // A negative n removes all the labels.
  const std::size_t target = n < 0 ? 0 : static_cast<std::size_t>(n);
  while (m_labels.size() > target) {
    // The callback gets the graphic id before the label is gone. Removing from the back leaves the
    // remaining labels at their part numbers.
    on_remove(m_labels.back().m_graphic_id);
    m_labels.pop_back();
  }
  while (m_labels.size() < target)
    m_labels.emplace_back(*this);
}

} // namespace Labeling
} // namespace Wexo_ostrel
