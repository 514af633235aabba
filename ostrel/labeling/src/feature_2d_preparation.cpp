// Preparing a feature's geometry for the placement its label classes use:
// polygon rings closed and holes set aside, line parts that continue each
// other joined (points must match exactly), and lines simplified at the
// height of the label text of the class with the smallest maximum scale.
// Simplification always starts again from the unsimplified copy, so
// tolerances never compound.
#include "feature_2d.h"

#include "label_2d.h"
#include "labeling/label_class_impl.h"

#include <algorithm>
#include <limits>

namespace Wexo_ostrel {
namespace Labeling {

using Geometry::Point_2D;

void Feature_family::close_geometries()
{
  for (Points& part : m_pntss) {
    if (part.empty())
      continue;
    part.cache_flags = 0;
    if (part.back() != part.front())
      part.coords.push_back(part.front());
  }
  for (std::vector<Point_2D>& hole : m_holes)
    if (!hole.empty() && hole.back() != hole.front())
      hole.push_back(hole.front());
}

void Feature_family::detect_and_move_holes()
{
  // Outer rings (area >= 0, clockwise with y up) to the front; a NaN area
  // counts as a hole.
  auto is_outer = [](const Points& part) { return area(part.coords) >= 0.0; };
  std::size_t front = 0;
  std::size_t back = m_pntss.size();
  for (;;) {
    while (front < back) {
      m_pntss[front].cache_flags = 0;
      if (!is_outer(m_pntss[front]))
        break;
      ++front;
    }
    while (back > front) {
      m_pntss[back - 1].cache_flags = 0;
      if (is_outer(m_pntss[back - 1]))
        break;
      --back;
    }
    if (front >= back)
      break;
    std::swap(m_pntss[front], m_pntss[back - 1]);
    ++front;
    --back;
  }
  for (std::size_t i = front; i < m_pntss.size(); ++i)
    m_holes.emplace_back(m_pntss[i].begin(), m_pntss[i].end());
  m_pntss.erase(m_pntss.begin() + static_cast<std::ptrdiff_t>(front), m_pntss.end());
}

bool connection_allowed_at_point(const Point_2D& p, const std::vector<Points>& parts)
{
  return connection_allowed_at_point(p, parts.data(), parts.data() + parts.size());
}

bool connection_allowed_at_point(const Point_2D& p, const Points* first, const Points* last)
{
  int count = 0;
  for (const Points* part = first; part != last; ++part) {
    if (part->empty())
      continue;
    if (part->front() == p || part->back() == p)
      if (++count > 2)
        return false;
  }
  return true;
}

namespace {

// The points of a part in reverse, without the one that is shared.
std::vector<Point_2D> reversed_without_first(const Points& part)
{
  return std::vector<Point_2D>(part.coords.rbegin(), part.coords.rend() - 1);
}

std::vector<Point_2D> reversed_without_last(const Points& part)
{
  return std::vector<Point_2D>(part.coords.rbegin() + 1, part.coords.rend());
}

// Joins j onto k by the first rule that applies.
bool join(Points& k, const Points& j, bool start_ok, bool end_ok)
{
  Coords& kc = k.coords;
  const Coords& jc = j.coords;
  if (k.front() == j.front() && start_ok) {
    const std::vector<Point_2D> head = reversed_without_first(j);
    kc.insert(kc.begin(), head.begin(), head.end());
  } else if (k.back() == j.back() && end_ok) {
    const std::vector<Point_2D> tail = reversed_without_last(j);
    kc.insert(kc.end(), tail.begin(), tail.end());
  } else if (k.back() == j.front() && end_ok) {
    kc.insert(kc.end(), jc.begin() + 1, jc.end());
  } else if (k.front() == j.back() && start_ok) {
    kc.insert(kc.begin(), jc.begin(), jc.end() - 1);
  } else {
    return false;
  }
  k.cache_flags = 0;
  return true;
}

} // namespace

void Feature_family::connect_geometries(const Label_class_& cls)
{
  if (m_feature_type != type_line || !is_line(cls.get_placement_position()))
    return;
  for (std::size_t k = 0; k < m_pntss.size(); ++k) {
    // Parts without points take part in no join.
    if (m_pntss[k].empty())
      continue;
    const Points* first = m_pntss.data();
    const Points* last = first + m_pntss.size();
    const bool start_ok = connection_allowed_at_point(m_pntss[k].front(), first, last);
    const bool end_ok = connection_allowed_at_point(m_pntss[k].back(), first, last);
    if (!start_ok && !end_ok)
      continue;
    for (std::size_t j = k + 1; j < m_pntss.size();) {
      Points& pk = m_pntss[k];
      const Points& pj = m_pntss[j];
      if (!pj.empty() && (pj.coords == pk.coords || join(pk, pj, start_ok, end_ok))) {
        pk.cache_flags = 0;
        m_pntss.erase(m_pntss.begin() + static_cast<std::ptrdiff_t>(j));
        j = k + 1;
      } else {
        ++j;
      }
    }
  }
}

void Feature_family::simplify_line_coords(double scale_per_resolution)
{
  if (m_original_pntss.empty())
    m_original_pntss.assign(m_pntss.begin(), m_pntss.end());
  const Label_family* chosen = nullptr;
  double best = std::numeric_limits<double>::max();
  for (const Label_family_entry& entry : m_label_families) {
    if (!entry || entry->get_labels().empty())
      continue;
    const double maxscale = entry->m_label_class.get_maxscale();
    if (maxscale < best) {
      best = maxscale;
      chosen = entry.get();
    }
  }
  if (chosen == nullptr || best == 0.0)
    return;
  // The label height in map units at the class's maximum scale; a height or
  // ratio that is not finite leaves the lines as they are (see simplify).
  const double tolerance = chosen->height(best / scale_per_resolution);
  m_pntss.resize(m_original_pntss.size());
  for (std::size_t i = 0; i < m_original_pntss.size(); ++i)
    m_pntss[i] = simplify(m_original_pntss[i], tolerance);
}

} // namespace Labeling
} // namespace Wexo_ostrel
