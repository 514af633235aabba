// The placement pass: every flagged label, class priority by class
// priority, is tried at its position (and, for classes that allow it, at
// alternative positions) against the settled labels and the point
// features; what changed reaches the label layer as the fewest calls that
// say it. Also the review operations that flag labels for the next pass.
#include "label_engine_2d.h"

#include "layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace Wexo_ostrel {
namespace Labeling {

bool Label_engine_2D_::place_labels()
{
  if (is_cancel_requested())
    return false;
  if (!m_extent)
    return true;
  m_all_flagged = false;
  struct Priority_group {
    std::vector<Label_family*> families;
    // Whether one of their labels is shown and needs review: without one
    // the sweep of the shown labels has nothing to place (the pass shows a
    // label only once it has placed it, and then it needs no review).
    bool any_shown = false;
  };
  std::map<int, Priority_group> by_priority;
  // Families of one class mostly come in runs: whether the class is shown
  // and the list of its priority are asked once a run. Nothing in this
  // loop changes either answer.
  const Label_class_* run_class = nullptr;
  bool run_accepted = false;
  Priority_group* run_group = nullptr;
  // Grouped in the walk over the families that sets up the caches: a view
  // of many features has them far beyond the processor's caches, and a
  // second walk would read each family and its labels from memory again.
  auto group_family = [&](Label_family& family) {
    // Whether a label needs review, and whether one of those is shown,
    // in one walk.
    bool needs_review = false, shown = false;
    for (const Label_2D& label : family.get_labels())
      if (label.m_needs_review) {
        needs_review = true;
        shown = shown || label.is_visible();
      }
    if (!needs_review)
      return;
    Label_class_& cls = family.get_label_class();
    if (&cls != run_class) {
      run_class = &cls;
      const int source = cls.get_data_source_id();
      run_accepted = m_all_labels_visible && (source == no_id || is_data_source_visible(source)) &&
                     cls.is_visible() && m_extent->is_visible(cls);
      run_group = run_accepted ? &by_priority[cls.label_priority()] : nullptr;
      // Nearly every view has one priority: its list gets room for every
      // feature's family at once instead of growing by doubling.
      if (run_group && run_group->families.capacity() == 0)
        run_group->families.reserve(m_feature_families.size());
    }
    if (run_accepted) {
      run_group->families.push_back(&family);
      run_group->any_shown = run_group->any_shown || shown;
      return;
    }
    for (Label_2D& label : family.get_labels()) {
      if (label.is_visible())
        set_label_visible(family, label, false);
      label.m_needs_review = false;
      label.m_pending = false;
    }
  };
  setup_caches_(group_family);
  for (const auto& entry : by_priority)
    // Labels already on screen keep their place before new ones may take it.
    for (const bool visible_sweep : {true, false}) {
      if (visible_sweep && !entry.second.any_shown)
        continue;
      for (Label_family* family : entry.second.families) {
        if (is_cancel_requested())
          return false;
        const Label_class_& cls = family->get_label_class();
        const Label_position p0 = cls.get_placement_position();
        const auto deconfliction = std::min(cls.get_deconfliction_type(), m_deconfliction_type);
        Label_family::Labels& labels = family->get_labels();
        for (std::size_t i = 0; i < labels.size(); ++i)
          if (labels[i].m_needs_review && labels[i].is_visible() == visible_sweep)
            place_label(*family, labels[i], static_cast<int>(i), p0, deconfliction);
      }
    }
  commit_placed_line_labels();
  return true;
}

namespace {

using Point_ref = Label_engine_2D_::Point_feature_ref;
using Point_refs = Label_engine_2D_::Point_feature_refs;

// A function object, so that the sorts inline the comparison.
struct By_point {
  bool operator()(const Point_ref& a, const Point_ref& b) const
  {
    const Geometry::Point_2D& p = a.point();
    const Geometry::Point_2D& q = b.point();
    return p.x != q.x ? p.x < q.x : p.y < q.y;
  }
};
constexpr By_point by_point{};

// Sorts refs by_point. A pass that sorts its point features as lists
// sorts all of them again, so a large group is sorted by the bits of x in
// linear time (below some four thousand points the comparison sort runs
// fewer instructions): a stable radix sort of the order-preserving integer
// image of x rounded to a float (a zero of either sign is one key), then
// each run of one key by_point. Rounding is monotone, so the keys never
// order two points against x; the few points whose x only differ past a
// float's precision share a key and are ordered by the comparison. Equal
// points keep their listed order, which by_point leaves open. A coordinate
// that is not a number has no place in that order; such a group is sorted
// as before. The sorted list is a new one, written once from refs: a copy
// sorted in place would take a second list of the group's size, fresh
// memory a large group pays a page fault for every hundred points.
Point_refs sorted_by_point(const Point_refs& refs)
{
  constexpr std::size_t radix_from = 4096;
  const std::size_t n = refs.size();
  auto compared = [&] {
    Point_refs sorted = refs;
    std::sort(sorted.begin(), sorted.end(), by_point);
    return sorted;
  };
  if (n < radix_from)
    return compared();
  struct Keyed {
    std::uint32_t key;
    std::uint32_t index;
  };
  std::vector<Keyed> keyed(n), spare(n);
  constexpr double widest = std::numeric_limits<float>::max();
  constexpr float infinity = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < n; ++i) {
    const Geometry::Point_2D& p = refs[i].point();
    if (std::isnan(p.x) || std::isnan(p.y))
      return compared();
    // Beyond a float's range (where the conversion is undefined) x has the
    // key of an infinity.
    const float x = p.x > widest    ? infinity
                    : p.x < -widest ? -infinity
                                    : static_cast<float>(p.x + 0.0);
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr std::uint32_t sign = std::uint32_t{1} << 31;
    keyed[i] = Keyed{(bits & sign) != 0 ? ~bits : bits | sign, static_cast<std::uint32_t>(i)};
  }
  // Digits of 11 bits, least significant first; a digit all keys share
  // needs no pass.
  constexpr unsigned digit_bits = 11, digits = 3;
  constexpr std::size_t buckets = std::size_t{1} << digit_bits;
  // Value-initialised: every count starts at 0.
  std::vector<std::array<std::uint32_t, buckets>> counts(digits);
  for (const Keyed& k : keyed) {
    ++counts[0][k.key & (buckets - 1)];
    ++counts[1][(k.key >> digit_bits) & (buckets - 1)];
    ++counts[2][k.key >> (2 * digit_bits)];
  }
  for (unsigned d = 0; d < digits; ++d) {
    auto& c = counts[d];
    if (c[(keyed[0].key >> (d * digit_bits)) & (buckets - 1)] == n)
      continue;
    std::uint32_t at = 0;
    for (std::uint32_t& count : c)
      at += std::exchange(count, at);
    for (const Keyed& k : keyed)
      spare[c[(k.key >> (d * digit_bits)) & (buckets - 1)]++] = k;
    keyed.swap(spare);
  }
  Point_refs sorted(refs.get_allocator());
  sorted.reserve(n);
  for (const Keyed& k : keyed)
    sorted.push_back(refs[k.index]);
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    while (j < n && keyed[j].key == keyed[i].key)
      ++j;
    if (j - i > 1)
      std::stable_sort(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                       sorted.begin() + static_cast<std::ptrdiff_t>(j), by_point);
    i = j;
  }
  return sorted;
}

bool same_point_feature(const Point_ref& a, const Point_ref& b)
{
  return a.family == b.family && a.geometry_id == b.geometry_id && a.at.x == b.at.x &&
         a.at.y == b.at.y;
}

// The group's points sorted, from the group as listed now and the sorted
// group of the pass before (with what it was made from). A pan keeps most
// features in their order and appends the new ones: those kept are taken
// from the old order and only the rest are sorted and merged in.
Point_refs sorted_group(const Point_refs& listed, const Point_refs* listed_before,
                        const Point_refs* sorted_before)
{
  Point_refs sorted(listed.get_allocator());
  std::size_t matched = 0;
  std::vector<int> now_at; // by index in the old listing: index now, or -1
  if (listed_before && sorted_before) {
    now_at.assign(listed_before->size(), -1);
    for (std::size_t i = 0; i < listed_before->size() && matched < listed.size(); ++i)
      if (same_point_feature((*listed_before)[i], listed[matched]))
        now_at[i] = static_cast<int>(matched++);
  }
  // Few kept, or many new: sorting all is as quick.
  if (matched == 0 || (listed.size() - matched) * 8 > listed.size())
    return sorted_by_point(listed);
  Point_refs kept(listed.get_allocator());
  kept.reserve(matched);
  for (const Point_ref& ref : *sorted_before)
    if (now_at[static_cast<std::size_t>(ref.listed_index)] >= 0) {
      kept.push_back(ref);
      kept.back().listed_index = now_at[static_cast<std::size_t>(ref.listed_index)];
    }
  const Point_refs added = sorted_by_point(Point_refs(
      listed.begin() + static_cast<std::ptrdiff_t>(matched), listed.end(), listed.get_allocator()));
  sorted.reserve(listed.size());
  std::merge(kept.begin(), kept.end(), added.begin(), added.end(), std::back_inserter(sorted),
             by_point);
  return sorted;
}

// Whether the group is sorted by_point with no two points equal, its
// reach a number and its points finite (a sort among points that are not
// numbers is left in no order, and a grid has no cell for an infinite one,
// so a view that keeps one would build a grid to throw away every pass).
bool strictly_sorted(double reach, const Point_refs& refs)
{
  if (std::isnan(reach))
    return false;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const Geometry::Point_2D& q = refs[i].point();
    if (!std::isfinite(q.x) || !std::isfinite(q.y))
      return false;
    if (i > 0 && !by_point(refs[i - 1], refs[i]))
      return false;
  }
  return true;
}

} // namespace

void Label_engine_2D_::update_sorted_point_features_(std::map<double, Point_feature_refs>&& listed)
{
  // Cells of 32 pixels, some three rows of text, so that a candidate
  // meets a few of them.
  const double resolution = m_extent ? m_extent->get_units_per_pixel() : 0.0;
  const double cell = 32.0 * resolution;
  auto points_of = [](const Point_feature_refs& refs) {
    return [&refs](std::size_t k) -> const Geometry::Point_2D& { return refs[k].point(); };
  };
  // Each grid's arrays come from the pool, as the lists do.
  auto grids_for = [this](std::size_t groups) {
    while (m_point_feature_grids.size() < groups)
      m_point_feature_grids.emplace_back(m_family_pool.blocks());
    m_point_feature_grids.resize(groups);
  };
  // Where every group of the pass before was sorted by its points, so is
  // every group sorted now from it (the sort keeps what it takes over from
  // the pass before in its order and merges the rest in): where the points
  // of every group settle that order now (no two equal, all numbers), the
  // groups keep the families' order and their grids' cells hold it. A
  // reach that is not a number has no place among the groups' keys. A
  // view whose lists held equal points the pass before is sorted as lists
  // again without the try, which would mostly meet them again; the pass
  // after the one that finds them all apart tries.
  if (m_point_features_listed.empty() || m_point_features_strictly_sorted) {
    grids_for(listed.size());
    bool own_order = true;
    std::size_t g = 0;
    for (const auto& group : listed)
      if (std::isnan(group.first) || !m_point_feature_grids[g++].build_in_point_order(
                                         group.second.size(), points_of(group.second), cell)) {
        own_order = false;
        break;
      }
    if (own_order) {
      m_point_features = std::move(listed);
      m_point_features_listed.clear();
      return;
    }
  }
  // Sorted as lists, from the lists the pass before sorted: where those
  // kept the families' order, their sorted lists are their points' own
  // order.
  if (m_point_features_listed.empty()) {
    m_point_features_listed = std::move(m_point_features);
    m_point_features.clear();
    for (const auto& group : m_point_features_listed)
      m_point_features.emplace(group.first, sorted_by_point(group.second));
  }
  std::map<double, Point_feature_refs> sorted;
  for (const auto& group : listed) {
    const auto before = m_point_features_listed.find(group.first);
    const auto sorted_before = m_point_features.find(group.first);
    const bool known =
        before != m_point_features_listed.end() && sorted_before != m_point_features.end();
    sorted.emplace(group.first, sorted_group(group.second, known ? &before->second : nullptr,
                                             known ? &sorted_before->second : nullptr));
  }
  m_point_features = std::move(sorted);
  m_point_features_listed = std::move(listed);
  m_point_features_strictly_sorted =
      std::all_of(m_point_features.begin(), m_point_features.end(),
                  [](const auto& group) { return strictly_sorted(group.first, group.second); });
  grids_for(m_point_features.size());
  std::size_t g = 0;
  for (const auto& group : m_point_features)
    m_point_feature_grids[g++].build(group.second.size(), points_of(group.second), cell);
}

void Label_engine_2D_::setup_caches()
{
  setup_caches_([](Label_family&) {});
}

template <typename On_family>
void Label_engine_2D_::setup_caches_(const On_family& on_family)
{
  // The point features of this pass in the families' order, by how far
  // they reach.
  std::map<double, Point_feature_refs> listed;
  m_placed_labels.clear();
  m_line_labels_placed = false;
  m_families_by_text.clear();
  m_families_by_text_built = false;
  const double resolution = m_extent ? m_extent->get_units_per_pixel() : 0.0;
  // Every label of the families, settled or not: at most the pass places
  // those not settled.
  std::size_t labels = 0;
  // Point features of one reach mostly come in runs: the group of the last
  // reach is kept instead of looked up again.
  double run_reach = std::numeric_limits<double>::quiet_NaN();
  Point_feature_refs* run_group = nullptr;
  // Cells laid out over where the settled labels and the features (whose
  // labels the pass places near them) are; the index takes the settled
  // labels in the same order.
  Geometry::Envelope_2D likely;
  likely.set_empty();
  for (const auto& feature : m_feature_families) {
    if (!feature->m_envelope.is_empty())
      merge_envelope(likely, feature->m_envelope);
    if (feature->m_feature_type == Feature_family::type_point) {
      const double reach = feature->obstacle_reach(resolution);
      // A reach that is not a number never equals the last: looked up.
      if (!(reach == run_reach)) {
        run_reach = reach;
        run_group =
            &listed.try_emplace(reach, Block_allocator<Point_feature_ref>(m_family_pool.blocks()))
                 .first->second;
        // Nearly every view has one reach: its list gets room for every
        // feature at once, as the priorities' lists do.
        if (run_group->capacity() == 0)
          run_group->reserve(m_feature_families.size());
      }
      Point_feature_refs& group = *run_group;
      for (int i = 0; i < feature->num_geometries(); ++i)
        if (!feature->m_pntss[i].empty())
          group.push_back(Point_feature_ref{feature.get(), feature->m_pntss[i][0], i,
                                            static_cast<int>(group.size())});
    }
    for (const auto& family : feature->m_label_families) {
      for (Label_2D& label : family->get_labels()) {
        ++labels;
        if (label.is_visible() && !label.m_needs_review) {
          m_placed_labels.emplace_back(label);
          if (!m_line_labels_placed)
            m_line_labels_placed = is_line(family->get_label_class().get_placement_position());
        }
      }
      on_family(*family);
    }
  }
  for (const ref_ptr<Label_2D>& label : m_placed_labels)
    if (!label->m_footprint.envelope.is_empty())
      merge_envelope(likely, label->m_footprint.envelope);
  // The cells are 192 pixels a side, a few short labels wide: the
  // collision tests then look at a few more labels than in cells of one
  // label, but each minimum-scale search, which looks out as far as the
  // nearest placed label (points one to 20,000 square pixels are about
  // 140 pixels apart), walks fewer cells and steps, and the pass costs
  // less over all. Cells of 256 pixels take about 1 % fewer instructions
  // but more time, at 10k points as at 100k: each cell holds more entries
  // to read. The answers do not depend on the cells.
  m_placed_index.clear(192.0 * resolution, likely);
  std::vector<Label_2D*> settled_labels;
  settled_labels.reserve(m_placed_labels.size());
  for (const ref_ptr<Label_2D>& label : m_placed_labels)
    settled_labels.push_back(label.get());
  m_placed_index.add_all(settled_labels);
  m_placed_index.reserve(labels - settled_labels.size());
  // Every label may be placed: the list of placed labels grows once.
  m_placed_labels.reserve(labels);
  update_sorted_point_features_(std::move(listed));
}

void Label_engine_2D_::place_label(Label_family& family, Label_2D& label, int geometry_id,
                                   Label_position p0,
                                   Label_class::Label_deconfliction_type deconfliction)
{
  const Label_class_& cls = family.get_label_class();
  const Feature_family& feature = family.get_feature_family();
  if (geometry_id >= feature.num_geometries())
    return;
  const Points& part = feature.m_pntss[static_cast<std::size_t>(geometry_id)];
  // Only line labels take part in connections and wait for the commit at
  // the end of the pass; asked once per label.
  const bool line = is_line(cls.get_placement_position());
  if (line && !m_connection.should_attempt_placement(family, label, part))
    return;
  bool placed = false;
  Label_position p =
      label.m_label_position == -1 ? p0 : static_cast<Label_position>(label.m_label_position);
  Render_position_2D_ render_position(&label);
  // The scales are worked out again when the label is shown; seeded with
  // the current ones, an unchanged scale is not sent again.
  render_position.m_minscale = label.m_render_position.m_minscale;
  render_position.m_maxscale = label.m_render_position.m_maxscale;
  // The label keeps the footprint it is placed with: its rectangles come
  // from the engine's pool, as the families do, instead of one heap block
  // a label.
  const Block_allocator<Rect> rect_blocks(m_family_pool.blocks());
  Footprint footprint{Rects(rect_blocks), {}};
  const bool duplicate = cls.get_remove_duplicates() != Label_class::remove_duplicates_none &&
                         is_duplicate_already_placed(family, label);
  if (!duplicate) {
    // Nearly every label is one rectangle: its block is taken up front,
    // so that the first candidate's rectangle goes in without the
    // vector's growth path.
    footprint.rects.reserve(1);
    const double resolution = m_extent->get_units_per_pixel();
    const double W = m_extent->get_wrap_around_width();
    Layout_spec spec;
    calc_layout_spec(family, p, part, spec);
    Overlap_obstacle obstacle;
    bool fitted =
        calc_layout(label, family, spec, m_map_rotation, resolution, p, render_position) &&
        calc_footprint(family, resolution, W, m_map_rotation, render_position, footprint);
    // Kept for a label that finds no place: removing what blocked it
    // there flags it again.
    Footprint first_footprint{Rects(rect_blocks), {}};
    if (fitted) {
      const bool inside = m_extent->contains(footprint.envelope.get_center());
      if (deconfliction == Label_class::deconfliction_none || !inside)
        placed = inside;
      else
        placed = !overlaps_placed_label(feature, label, footprint,
                                        !overlap_extent_allowed(cls.get_placement_position()),
                                        cls.get_overlap_point_features() != overlap_none,
                                        cls.get_num_label_buffer_pixels(), obstacle);
    }
    if (!placed && fitted)
      // Each alternative is written into footprint; only a failed first
      // candidate is kept, by taking its storage.
      std::swap(first_footprint, footprint);
    if (!placed && deconfliction == Label_class::deconfliction_alternative_positions)
      placed =
          use_alternative_positions(family, label, part, p, render_position, footprint, obstacle);
    if (placed) {
      if (Label_2D* yielding = line ? m_connection.label_to_remove(family, label) : nullptr) {
        auto at =
            std::find(m_placed_labels.begin(), m_placed_labels.end(), ref_ptr<Label_2D>(yielding));
        if (at != m_placed_labels.end())
          m_placed_labels.erase(at);
        m_placed_index.remove(*yielding);
        yielding->m_pending = false;
        set_label_visible(*yielding->m_label_family, *yielding, false);
      }
      render_position.set_opacity(cls.get_opacity());
      label.m_label_position = p;
      label.set_render_position(render_position, W);
      label.m_footprint = std::move(footprint);
      m_placed_labels.emplace_back(label);
      m_line_labels_placed = m_line_labels_placed || line;
      // Any other label goes into the index once it is shown: its minimum
      // scale then need not meet the label itself, whose term is 0.
      if (line)
        m_placed_index.add(label);
    } else {
      label.m_label_position = -1;
      label.m_footprint = std::move(first_footprint);
    }
  }
  if (line && placed) {
    // Shown by the commit at the end of the pass.
    label.m_pending = true;
    return;
  }
  set_label_visible(family, label, placed);
  if (placed)
    m_placed_index.add(label);
  label.m_needs_review = false;
}

bool Label_engine_2D_::is_duplicate_already_placed(const Label_family& family,
                                                   const Label_2D& label) const
{
  const auto mode = family.get_label_class().get_remove_duplicates();
  if (mode == Label_class::remove_duplicates_none)
    return false;
  const bool same_type_only = mode == Label_class::remove_duplicates_by_feature_type ||
                              mode == Label_class::remove_duplicates_by_feature_type_alt;
  const int type = family.get_feature_family().m_feature_type;
  if (!m_families_by_text_built) {
    for (const auto& feature : m_feature_families)
      for (const auto& f : feature->m_label_families)
        m_families_by_text[f->get_text()].push_back(f.get());
    m_families_by_text_built = true;
  }
  auto same_text = m_families_by_text.find(family.get_text());
  if (same_text == m_families_by_text.end())
    return false;
  for (const Label_family* other : same_text->second) {
    if (same_type_only && other->get_feature_family().m_feature_type != type)
      continue;
    for (const Label_2D& candidate : other->get_labels())
      if (&candidate != &label && candidate.is_visible() && !candidate.m_needs_review)
        return true;
  }
  return false;
}

double calc_label_visiblity_minscale(const Footprint& footprint, const Geometry::Point_2D& size,
                                     const std::vector<ref_ptr<Label_2D>>& placed, double minscale,
                                     double k)
{
  const Geometry::Point_2D c0 = footprint.envelope.get_center();
  const double d0 = size.length();
  double result = minscale;
  for (const ref_ptr<Label_2D>& q : placed) {
    const double t = visibility_minscale_term(c0, d0, *q, k);
    if (t > 0.0 && (result == 0.0 || result > t))
      result = t;
  }
  return result;
}

inline void Label_engine_2D_::set_label_visible(Label_family& family, Label_2D& label, bool visible)
{
  const Label_class_& cls = family.get_label_class();
  Label_layer_interface<2>& layer = label_layer();
  const bool was = label.is_visible();
  label.set_visibility(visible);
  const bool now = label.is_visible();
  if (was == now && (!now || !label.is_graphic_dirty(Label_2D::gdf_any)))
    return;
  if (!now) {
    if (label.m_graphic_id == no_id)
      return;
    layer.set_graphic_label_minscale(label.m_graphic_id, 1.0);
    layer.set_graphic_label_maxscale(label.m_graphic_id, 2.0);
    layer.set_graphic_label_visibility(label.m_graphic_id, false);
    return;
  }
  Render_position_2D_& rp = label.m_render_position;
  // The grid holds the same labels as m_placed_labels (a point label being
  // placed aside, whose own term is 0) and answers as
  // calc_label_visiblity_minscale over them would.
  const double minscale = m_placed_index.minscale(
      label.m_footprint, Geometry::Point_2D(family.m_width, family.m_height), cls.get_minscale(),
      scale_factor());
  if (minscale != rp.m_minscale) {
    rp.m_minscale = minscale;
    label.set_graphic_dirty(Label_2D::gdf_minscale);
  }
  if (cls.get_maxscale() != rp.m_maxscale) {
    rp.m_maxscale = cls.get_maxscale();
    label.set_graphic_dirty(Label_2D::gdf_maxscale);
  }
  if (label.m_graphic_id == no_id) {
    label.m_graphic_id = layer.add_graphic_label(family.get_text(), cls, rp);
  } else {
    const int id = label.m_graphic_id;
    if (label.is_graphic_dirty(Label_2D::gdf_position))
      layer.set_graphic_label_position(id, rp.get_feature_anchor());
    if (label.is_graphic_dirty(Label_2D::gdf_offset))
      layer.set_graphic_label_offset(id, rp.get_offset());
    if (label.is_graphic_dirty(Label_2D::gdf_text))
      layer.set_graphic_label_text(id, family.get_text());
    if (label.is_graphic_dirty(Label_2D::gdf_angle))
      layer.set_graphic_label_angle(id, rp.get_angle_deg());
    if (label.is_graphic_dirty(Label_2D::gdf_minscale))
      layer.set_graphic_label_minscale(id, rp.get_minscale());
    if (label.is_graphic_dirty(Label_2D::gdf_maxscale))
      layer.set_graphic_label_maxscale(id, rp.get_maxscale());
    if (label.is_graphic_dirty(Label_2D::gdf_opacity))
      layer.set_graphic_label_opacity(id, rp.get_opacity());
    if (label.is_graphic_dirty(Label_2D::gdf_graphemes))
      layer.set_graphic_label_graphemes(id, rp.get_grapheme_positions());
    if (!was)
      layer.set_graphic_label_visibility(id, true);
  }
  label.set_graphic_clean();
}

void Label_engine_2D_::commit_placed_line_labels()
{
  if (!m_line_labels_placed)
    return;
  // A copy: showing a label never changes the list, but the walk must not
  // depend on that.
  const std::vector<ref_ptr<Label_2D>> placed = m_placed_labels;
  for (const ref_ptr<Label_2D>& label : placed) {
    Label_family& family = *label->m_label_family;
    if (!is_line(family.get_label_class().get_placement_position()))
      continue;
    set_label_visible(family, *label, true);
    label->m_needs_review = false;
    label->m_pending = false;
  }
}

Label_2D* Label_engine_2D_::get_label(int graphic_id)
{
  for (const auto& feature : m_feature_families)
    for (const auto& family : feature->m_label_families)
      for (Label_2D& label : family->get_labels())
        if (label.m_graphic_id == graphic_id)
          return &label;
  return nullptr;
}

// --- Review operations ---

namespace {

template <typename Select>
bool flag_labels(const Label_engine_2D_::Feature_families& features, Select select)
{
  bool any = false;
  for (const auto& feature : features)
    for (const auto& family : feature->m_label_families)
      if (select(*family))
        for (Label_2D& label : family->get_labels()) {
          label.m_needs_review = true;
          any = true;
        }
  return any;
}

} // namespace

bool Label_engine_2D_::review_label_positions()
{
  m_all_flagged = true;
  return flag_labels(m_feature_families, [](const Label_family&) { return true; });
}

bool Label_engine_2D_::review_label_positions_for_data_source(const int& id)
{
  return flag_labels(m_feature_families, [id](const Label_family& family) {
    return family.get_label_class().get_data_source_id() == id;
  });
}

bool Label_engine_2D_::review_label_positions_for_label_class(const Label_class_& cls)
{
  return flag_labels(m_feature_families, [&cls](const Label_family& family) {
    return &family.get_label_class() == &cls;
  });
}

bool Label_engine_2D_::review_for_label_class_change(const Label_class_& current,
                                                     const Label_class_& updated)
{
  const bool moved = updated.get_placement_position() != current.get_placement_position();
  const double k = scale_factor();
  bool any = false;
  for (const auto& feature : m_feature_families) {
    bool has = false;
    for (const auto& family : feature->m_label_families) {
      const Label_class_* cls = &family->get_label_class();
      if (cls != &current && cls != &updated)
        continue;
      has = true;
      for (Label_2D& label : family->get_labels()) {
        label.m_needs_review = true;
        if (moved)
          label.m_label_position = -1;
      }
    }
    if (has) {
      feature->simplify_coords(k);
      any = true;
    }
  }
  return any;
}

} // namespace Labeling
} // namespace Wexo_ostrel
