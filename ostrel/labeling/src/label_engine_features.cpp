// Features changed directly by the engine's clients (a single point or
// line, removal, new text, a moved point) and the pieces that let a 3D data
// source feed the 2D engine.
#include "label_engine_2d.h"

#include <utility>

namespace Wexo_ostrel {
namespace Labeling {

// Drops a request without a class or text at once; otherwise the lambda holds its own copies of
// the arguments, so the caller's references may end before the queued change runs.
void Label_engine_2D_::schedule_add_feature(const Feature_id& id, const Geometry::Point_2D& point,
                                            double width_pixel, const int& label_class_id,
                                            const std::string& text)
{
  if (label_class_id == no_id || text.empty())
    return;
  const int c = label_class_id;
  enqueue_2d([=](Label_engine_2D_& e) {
    return e.add_single_feature(id, {point}, true, width_pixel, c, text);
  });
}

void Label_engine_2D_::schedule_line_add_feature(const Feature_id& id,
                                                 const std::vector<Geometry::Point_2D>& points,
                                                 double width_pixel, const int& label_class_id,
                                                 const std::string& text)
{
  if (label_class_id == no_id || text.empty())
    return;
  const int c = label_class_id;
  // The whole vector is copied into the change, and false routes it through add_geometry, even
  // when it holds a single point.
  enqueue_2d([=](Label_engine_2D_& e) {
    return e.add_single_feature(id, points, false, width_pixel, c, text);
  });
}

void Label_engine_2D_::schedule_remove_feature(const Feature_id& id)
{
  enqueue_2d([id](Label_engine_2D_& e) { return e.remove_feature_change(id); });
}

void Label_engine_2D_::schedule_set_feature_text(const Feature_id& id, const std::string& text)
{
  enqueue_2d([id, text](Label_engine_2D_& e) { return e.set_feature_text(id, text); });
}

void Label_engine_2D_::schedule_set_feature_location(const Feature_id& id,
                                                     const Geometry::Point_2D& point)
{
  enqueue_2d([id, point](Label_engine_2D_& e) { return e.set_feature_location(id, point); });
}

// Builds a temporary feature record and passes it to add_feature, the entry that takes a
// Feature_data and its class. With as_point set, points must not be empty, since front() is read;
// schedule_add_feature passes exactly one.
bool Label_engine_2D_::add_single_feature(const Feature_id& id,
                                          std::vector<Geometry::Point_2D> points, bool as_point,
                                          double width_pixel, int label_class_id,
                                          const std::string& text)
{
  if (text.empty())
    return false;
  // Looked up when the change runs, not when it was queued, so a class that is gone from the map
  // by then makes this return false.
  auto entry = m_label_classes.find(label_class_id);
  if (entry == m_label_classes.end() || !entry->second)
    return false;
  Feature_data_2D_ data;
  data.set_id(id);
  data.set_width_pixel(width_pixel);
  data.set_text(text);
  if (as_point)
    data.add_point(points.front());
  else
    data.add_geometry(points);
  return add_feature(data, *entry->second);
}

// Only a point feature makes other labels flagged here, and only once an extent is known; labels
// already flagged skip the overlap test. An unknown id returns false and changes nothing.
bool Label_engine_2D_::remove_feature_change(const Feature_id& id)
{
  auto at = find_feature_family(id);
  if (at == m_feature_families.end())
    return false;
  // An owning copy, so the family stays alive until this method returns, even after its list entry
  // is erased.
  const std::shared_ptr<Feature_family> removed = *at;
  // The hidden labels the point may have been keeping away.
  if (removed->m_feature_type == Feature_family::type_point && m_extent)
    for (const auto& family : m_feature_families)
      for (const auto& label_family : family->m_label_families)
        for (Label_2D& label : label_family->get_labels())
          if (label.is_invisible() && !label.m_needs_review &&
              removed->overlaps(label.m_footprint, *m_extent))
            label.m_needs_review = true;
  return remove_feature(id);
}

// Applies the text to the label families of every class that labels the feature. With families
// reading "A" and "B", setting "B" changes the first and returns true; setting "B" again returns
// false.
bool Label_engine_2D_::set_feature_text(const Feature_id& id, const std::string& text)
{
  auto at = find_feature_family(id);
  if (at == m_feature_families.end() || (*at)->m_label_families.empty())
    return false;
  bool r = false;
  for (const auto& label_family : (*at)->m_label_families) {
    if (label_family->get_text() == text)
      continue;
    // Taken off the connection while the family still has its old text, and added again only after
    // the new text and the flags are set.
    m_connection.remove_label(*label_family);
    label_family->set_text(text);
    // Labels on show need a new placement decision for the changed text; hidden ones keep the flag
    // they had.
    for (Label_2D& label : label_family->get_labels())
      if (label.is_visible())
        label.m_needs_review = true;
    m_connection.add_label(*label_family);
    r = true;
  }
  return r;
}

bool Label_engine_2D_::set_feature_location(const Feature_id& id, const Geometry::Point_2D& point)
{
  auto at = find_feature_family(id);
  // Moving the first vertex of a line or polygon would turn it into a
  // point feature: only points move.
  if (at == m_feature_families.end() || (*at)->m_feature_type != Feature_family::type_point ||
      (*at)->num_geometries() == 0 || (*at)->m_pntss[0].empty())
    return false;
  Feature_family& family = **at;
  // Compared exactly, without tolerance: from (10, 20) to (10, 20) returns false and flags
  // nothing, while (10, 20.001) counts as a move.
  const Geometry::Point_2D old = family.get_point(0);
  if (old.x == point.x && old.y == point.y)
    return false;
  family.set_point(0, point);
  // Runs after set_point because it has to work on the new coordinates; before any extent is set
  // there is no scale or wrap width to use.
  if (m_extent)
    family.normalize_geometry(m_extent->get_units_per_pixel(), m_extent->get_wrap_around_width());
  for (const auto& label_family : family.m_label_families)
    for (Label_2D& label : label_family->get_labels())
      if (label.is_visible())
        label.m_needs_review = true;
  return true;
}

void Label_data_source_adapter_3d_2d::set_query(
    const Label_class& cls, const Extent& extent, const std::vector<Feature_id>& ids,
    const std::shared_ptr<Feature_recognizer>& recognizer)
{
  m_source->set_query(cls, extent, ids, recognizer);
}

// Refills the one m_buffer on each call and copies it into out. The copy also happens when the
// source returns false, so out means something only after true.
bool Label_data_source_adapter_3d_2d::get_next_feature(Feature_data<2>& out)
{
  const bool r = m_source->get_next_feature(m_buffer);
  out.set_id(m_buffer.get_id());
  out.set_width_pixel(m_buffer.get_width_pixel());
  out.set_offset_angle(m_buffer.get_offset_angle());
  out.set_text(m_buffer.get_text());
  // Fresh parts carry no stale caches.
  out.clear();
  for (const auto& part : m_buffer.parts()) {
    // Reserves exactly the part's size, which the loop then fills: a part of (1, 2, 9) and (3, 4,
    // 9) becomes (1, 2) and (3, 4).
    Geometry::Point_2D* p = out.get_new_begin(static_cast<unsigned>(part.size()));
    for (const Geometry::Point_3D& q : part)
      *p++ = Geometry::Point_2D(q.x, q.y);
  }
  return r;
}

} // namespace Labeling
} // namespace Wexo_ostrel
