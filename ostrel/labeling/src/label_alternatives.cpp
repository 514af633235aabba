// Where a colliding label may go instead, and the collision test itself:
// the other offset positions round a point (counter-clockwise), other
// distances along a line for labels that run along it, the other side or
// the centre of the line for the rest; a label collides with a placed
// label's footprint (its own grown by its buffer) or a point feature's
// circle.
#include "label_engine_2d.h"

#include "layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

// The generators are small values living for one label's attempts.
class Alternative_positions_generator {
public:
  virtual bool next() = 0;
  virtual Label_position current() const = 0;
  virtual double get_offset() const { return 0.0; }

protected:
  // Protected and non-virtual: no generator can be deleted through the base, so they have to live
  // as locals of their concrete final type, as for_each_alternative creates them.
  ~Alternative_positions_generator() = default;
};

// Walks the ring of values 0 to below_right, starting one past the position that collided and
// stopping on return to it. From start 2 the candidates are 3 and up to below_right, then 0 and 1;
// the start itself is not offered, having been tried already.
class Offset_point_positions_generator final : public Alternative_positions_generator {
public:
  explicit Offset_point_positions_generator(int start)
      : m_current(start == Wexo_server_point_placement_below_right ? 0 : start + 1), m_start(start)
  {
  }
  bool next() override
  {
    m_current = m_current == Wexo_server_point_placement_below_right ? 0 : m_current + 1;
    return m_current != m_start;
  }
  Label_position current() const override { return static_cast<Label_position>(m_current); }

private:
  int m_current;
  int m_start;
};

// Walks a list it holds by reference, so the vector must outlive the generator. It must also be
// non-empty, because current() reads index 0 before next() has been called.
class Positions_array_based_generator final : public Alternative_positions_generator {
public:
  explicit Positions_array_based_generator(const std::vector<Label_position>& positions)
      : m_positions(positions)
  {
  }
  bool next() override
  {
    const bool was_finished = m_finished;
    ++m_index;
    if (m_index >= static_cast<int>(m_positions.size())) {
      m_finished = true;
      return false;
    }
    return !was_finished;
  }
  Label_position current() const override { return m_positions[static_cast<std::size_t>(m_index)]; }

private:
  const std::vector<Label_position>& m_positions;
  int m_index = 0;
  bool m_finished = false;
};

class Positions_along_line_generator final : public Alternative_positions_generator {
public:
  explicit Positions_along_line_generator(Label_position position) : m_position(position) {}
  // Counts 0 to 15 are offered, sixteen attempts in all, which bounds the work for a label that
  // fits nowhere on its line.
  bool next() override { return static_cast<double>(++m_count) <= 15.0; }
  Label_position current() const override { return m_position; }
  // The middle first, then outwards in steps, after and before in turn.
  double get_offset() const override
  {
    if (m_count == 0)
      return 0.5;
    // Even counts go up from the middle and odd ones down, by whole steps: count 2 gives 0.5625,
    // count 3 gives 0.4375, count 14 gives 0.9375 and count 15 gives 0.0625. The offsets thus stay
    // inside 0 to 1 and never touch either end; more attempts or a larger step would break that.
    return 0.5 + std::floor(0.5 * m_count) * m_step * (m_count % 2 == 1 ? -1.0 : 1.0);
  }

private:
  Label_position m_position;
  double m_step = 0.0625;
  int m_count = 0;
};

// The other side keeps the reference point on the line: an above position
// tries the centre then below, below the centre then above, the centre
// above then below.
std::vector<Label_position> set_up_alternative_positions(Label_position p)
{
  using V = std::vector<Label_position>;
  switch (p) {
  case Wexo_server_line_placement_above_after:
    return V{Wexo_server_line_placement_center_after, Wexo_server_line_placement_below_after};
  case Wexo_server_line_placement_above_before:
    return V{Wexo_server_line_placement_center_before, Wexo_server_line_placement_below_before};
  case Wexo_server_line_placement_above_start:
    return V{Wexo_server_line_placement_center_start, Wexo_server_line_placement_below_start};
  case Wexo_server_line_placement_above_end:
    return V{Wexo_server_line_placement_center_end, Wexo_server_line_placement_below_end};
  case Wexo_server_line_placement_below_after:
    return V{Wexo_server_line_placement_center_after, Wexo_server_line_placement_above_after};
  case Wexo_server_line_placement_below_before:
    return V{Wexo_server_line_placement_center_before, Wexo_server_line_placement_above_before};
  case Wexo_server_line_placement_below_start:
    return V{Wexo_server_line_placement_center_start, Wexo_server_line_placement_above_start};
  case Wexo_server_line_placement_below_end:
    return V{Wexo_server_line_placement_center_end, Wexo_server_line_placement_above_end};
  case Wexo_server_line_placement_center_after:
    return V{Wexo_server_line_placement_above_after, Wexo_server_line_placement_below_after};
  case Wexo_server_line_placement_center_before:
    return V{Wexo_server_line_placement_above_before, Wexo_server_line_placement_below_before};
  case Wexo_server_line_placement_center_start:
    return V{Wexo_server_line_placement_above_start, Wexo_server_line_placement_below_start};
  case Wexo_server_line_placement_center_end:
    return V{Wexo_server_line_placement_above_end, Wexo_server_line_placement_below_end};
  // Positions without another side get an empty list, which the caller must check for before it
  // builds a generator on it.
  default:
    return V{};
  }
}

// Calls attempt with each candidate in order until it returns true.
template <typename Attempt>
bool for_each_alternative(Label_position p, Attempt attempt)
{
  // The attempt comes before next(), so a generator has to stand on a usable candidate as soon as
  // it is constructed. False means that the candidates ran out.
  auto run = [&attempt](Alternative_positions_generator& generator) {
    for (;;) {
      if (attempt(generator.current(), generator.get_offset()))
        return true;
      if (!generator.next())
        return false;
    }
  };
  if (is_point(p)) {
    // The centre positions lie outside the ring of offset positions, so they have no alternatives.
    if (p >= Wexo_server_point_placement_center_center)
      return false;
    Offset_point_positions_generator generator(p);
    return run(generator);
  }
  if (is_line(p)) {
    if (is_along_line(p)) {
      Positions_along_line_generator generator(p);
      return run(generator);
    }
    // Kept in a local because the generator refers to this vector for the whole run.
    const std::vector<Label_position> positions = set_up_alternative_positions(p);
    if (positions.empty())
      return false;
    Positions_array_based_generator generator(positions);
    return run(generator);
  }
  return false;
}

} // namespace

// The callback answers false each time, so the walk runs to its end and collects the full order of
// attempts with their offsets. For above_after that is center_after and below_after, both with
// offset 0.0; a position without alternatives gives an empty list.
std::vector<std::pair<Label_position, double>> alternative_candidates(Label_position p)
{
  std::vector<std::pair<Label_position, double>> out;
  for_each_alternative(p, [&out](Label_position q, double o) {
    out.emplace_back(q, o);
    return false;
  });
  return out;
}

// Takes the first candidate that can be placed. Position changes on success alone; render_position
// and footprint are scratch space shared by the attempts, so after false they describe no accepted
// place. The obstacle also carries over: what blocked one candidate is tested first against the
// next, as neighbouring candidates often hit the same thing.
bool Label_engine_2D_::use_alternative_positions(const Label_family& family, Label_2D& label,
                                                 const Points& part, Label_position& position,
                                                 Render_position_2D_& render_position,
                                                 Footprint& footprint,
                                                 Overlap_obstacle& obstacle) const
{
  return for_each_alternative(position, [&](Label_position q, double offset) {
    if (!can_place_at_position(family, label, q, offset, part, render_position, footprint,
                               obstacle))
      return false;
    position = q;
    return true;
  });
}

// Each step feeds the next: the spec gives the layout, the layout gives the footprint, and the
// footprint is tested for collisions. A failure at any step rejects the candidate, and the search
// through placed labels comes last because it costs the most.
bool Label_engine_2D_::can_place_at_position(const Label_family& family, Label_2D& label,
                                             Label_position position, double offset,
                                             const Points& part,
                                             Render_position_2D_& render_position,
                                             Footprint& footprint, Overlap_obstacle& obstacle) const
{
  const Label_class_& cls = family.get_label_class();
  const double resolution = m_extent->get_units_per_pixel();
  Layout_spec spec;
  calc_layout_spec(family, position, offset, part, spec);
  if (!calc_layout(label, family, spec, m_map_rotation, resolution, position, render_position))
    return false;
  if (!calc_footprint(family, resolution, m_extent->get_wrap_around_width(), m_map_rotation,
                      render_position, footprint))
    return false;
  // Applies to all labels, including those allowed to cross the view's edge: the centre has to be
  // in view even where the rest may stick out.
  if (!m_extent->contains(footprint.envelope.get_center()))
    return false;
  return !overlaps_placed_label(family.get_feature_family(), label, footprint,
                                !overlap_extent_allowed(cls.get_placement_position()),
                                cls.get_overlap_point_features() != overlap_none,
                                cls.get_num_label_buffer_pixels(), obstacle);
}

// True means blocked. The remembered obstacle is tried before any search, and a new blocker found
// in a search is stored in it for the next attempt. A failure at the view's edge leaves the
// obstacle as it was.
bool Label_engine_2D_::overlaps_placed_label(const Feature_family& family, const Label_2D& label,
                                             const Footprint& footprint, bool keep_inside_extent,
                                             bool avoid_point_features, int buffer_pixels,
                                             Overlap_obstacle& obstacle) const
{
  const Extent& view = *m_extent;
  if (keep_inside_extent && !view.is_zero() && !footprint.is_contained_in(view))
    return true;
  if (obstacle.feature != nullptr && obstacle.feature != &family &&
      obstacle.feature->overlaps(footprint, view))
    return true;
  const double W = view.get_wrap_around_width();
  // The buffer in map units: at 2 units per pixel, a buffer of 3 pixels grows each rectangle by 6.
  const double e = view.get_units_per_pixel() * buffer_pixels;
  // The buffer grows the new label only; placed labels keep their own
  // footprints. Without a buffer there is no second footprint to make
  // and destroy.
  std::optional<Footprint> grown_copy;
  if (e != 0.0) {
    Footprint& buffered = grown_copy.emplace(footprint);
    // The copied envelope still has the size without the buffer. It is emptied and merged again
    // from the grown rectangles; left as it was, the index search below would miss labels that lie
    // within the buffer alone.
    buffered.envelope.set_empty();
    for (Rect& r : buffered.rects) {
      r.expand(e);
      buffered.envelope.merge(r.bnds());
    }
    buffered.normalize_for_wrap_around(W);
  }
  // Refers to the grown copy or straight to the caller's footprint, so nothing is copied when
  // there is no buffer.
  const Footprint& grown = grown_copy ? *grown_copy : footprint;
  if (obstacle.label != nullptr && obstacle.label != &label &&
      grown.overlaps(obstacle.label->m_footprint, W))
    return true;
  // Point features are tested with the footprint without its buffer; the buffer keeps labels apart
  // from labels only.
  if (avoid_point_features && overlaps_feature_(footprint, family, obstacle))
    return true;
  // Held by reference by the index's search.
  struct Blocks {
    const Label_2D& label;
    const Overlap_obstacle& obstacle;
    const Footprint& grown;
    double W;
    bool operator()(const Label_2D& placed) const
    {
      // Skips the label itself, which may still be among the placed ones, and the remembered
      // blocker, which was already found not to overlap above. A null obstacle.label matches no
      // placed label.
      return &placed != &label && &placed != obstacle.label &&
             grown.overlaps(placed.m_footprint, W);
    }
  };
  const Blocks blocks{label, obstacle, grown, W};
  if (W <= 0.0) {
    // Without wrap-around only labels whose envelope meets this one's can
    // overlap it.
    if (Label_2D* blocker = m_placed_index.first(grown.envelope, blocks)) {
      obstacle.label = blocker;
      return true;
    }
    return false;
  }
  // With wrap-around, two labels can overlap although their envelopes lie a world's width apart,
  // so an envelope search could miss them. All placed labels are compared instead, with W passed
  // on to the overlap test.
  for (const ref_ptr<Label_2D>& placed : m_placed_labels)
    if (blocks(*placed)) {
      obstacle.label = placed.get();
      return true;
    }
  return false;
}

// Gives callers in other source files a way in, since the inline function below is defined in this
// one.
bool Label_engine_2D_::overlaps_feature(const Footprint& footprint, const Feature_family& family,
                                        Overlap_obstacle& obstacle) const
{
  return overlaps_feature_(footprint, family, obstacle);
}

// Looks for a point feature whose circle meets the footprint, one group of equal reach at a time,
// and stores the first one found in obstacle.feature. A remembered feature is skipped here, so the
// caller has to test it beforehand, as overlaps_placed_label does.
inline bool Label_engine_2D_::overlaps_feature_(const Footprint& footprint,
                                                const Feature_family& family,
                                                Overlap_obstacle& obstacle) const
{
  std::size_t g = 0;
  for (const auto& group : m_point_features) {
    // The grids are matched to the groups by position alone: both containers must have the same
    // order and length.
    const Point_feature_grid& grid = m_point_feature_grids[g++];
    // The group's obstacle reach: no circle of the group lies farther off.
    const double r = group.first;
    const Point_feature_refs& refs = group.second;
    // The window is the envelope widened by the reach. An envelope from x 10 to 30 with a reach of
    // 5 searches from 5 to 35.
    const double lo = footprint.envelope.xmin - r;
    const double hi = footprint.envelope.xmax + r;
    const Geometry::Envelope_2D window(lo, footprint.envelope.ymin - r, hi,
                                       footprint.envelope.ymax + r);
    const bool hit = grid.any_near(window, [&](std::uint32_t k) {
      const Point_feature_ref& ref = refs[k];
      // Half-open in x: a point exactly at lo is considered, one exactly at hi is not.
      if (!(ref.point().x >= lo && ref.point().x < hi))
        return false;
      // A feature does not block its own label, which usually sits right beside it.
      if (ref.family == &family || ref.family == obstacle.feature)
        return false;
      // The window is only a coarse filter; this tests the one geometry the grid entry stands for.
      if (!ref.family->overlaps(footprint, *m_extent, ref.geometry_id))
        return false;
      obstacle.feature = ref.family;
      return true;
    });
    if (hit)
      return true;
  }
  return false;
}

} // namespace Labeling
} // namespace Wexo_ostrel
