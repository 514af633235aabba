// Feature records and feature families: geometry taken over from the data
// source, the move into the central world, the point-feature tests and the
// label family per class.
#include "feature_2d.h"

#include "common/math_util.h"
#include "label_2d.h"
#include "labeling/extent.h"
#include "labeling/label_class_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Labeling {

using Geometry::Point_2D;

bool Feature_data_2D_::add_geometry(const std::vector<Point_2D>& points)
{
  if (points.empty())
    return false;
  m_pntss.emplace_back(points);
  return true;
}

bool Feature_data_2D_::add_point(const Point_2D& p)
{
  m_pntss.emplace_back().coords.push_back(p);
  return true;
}

// With n of 0 a part without points is still appended, unlike in add_geometry, so later code has
// to test a part for points before it reads the first one.
Point_2D* Feature_data_2D_::get_new_begin(unsigned n)
{
  m_pntss.emplace_back(static_cast<std::size_t>(n));
  return n == 0 ? nullptr : m_pntss.back().coords.data();
}

void Feature_data_2D_::swap_geometry(Feature_data<2>& other)
{
  Feature_data_2D_& o = dynamic_cast<Feature_data_2D_&>(other);
  m_pntss.swap(o.m_pntss);
}

void Feature_family::swap_geometry(Feature_data_2D_& data)
{
  // Part by part, in place: the record keeps its list's storage for the
  // next feature it is filled with, and a part the family holds in place
  // costs no allocation.
  std::vector<Points>& incoming = data.m_pntss;
  // Both counts are read before anything moves, because the loops below change the sizes of the
  // two lists.
  const std::size_t held = m_pntss.size(), taken = incoming.size();
  if (held == taken) {
    for (std::size_t i = 0; i < held; ++i)
      swap(m_pntss[i], incoming[i]);
  } else if (held == 0 && taken == 1) {
    // A new family's single part (nearly every loaded feature).
    m_pntss.emplace_back(std::move(incoming.back()));
    incoming.pop_back();
  } else if (held == 0) {
    m_pntss.reserve(taken);
    for (Points& part : incoming)
      m_pntss.emplace_back(std::move(part));
    incoming.clear();
  } else {
    // Room first, so that nothing has moved when it cannot be had.
    if (held > taken)
      incoming.reserve(held);
    else
      m_pntss.reserve(taken);
    // With 3 parts held and 1 taken, part 0 is swapped, parts 1 and 2 go to the record, and the
    // family is cut to 1. With 1 held and 3 taken, parts 1 and 2 go to the family and the record
    // is cut to 1.
    const std::size_t common = std::min(held, taken);
    for (std::size_t i = 0; i < common; ++i)
      swap(m_pntss[i], incoming[i]);
    for (std::size_t i = common; i < held; ++i)
      incoming.push_back(std::move(m_pntss[i]));
    for (std::size_t i = common; i < taken; ++i)
      m_pntss.push_back(std::move(incoming[i]));
    m_pntss.resize(taken);
    incoming.resize(held);
  }
  // simplify_line_coords copies the parts only while this list is empty; a list left from the old
  // geometry would bring the old lines back.
  m_original_pntss.clear();
  // The old holes would pile up with every reload and keep the label point
  // away from places that are no longer holes.
  m_holes.clear();
  // normalize_geometry returns early for the resolution it saw last, so the value is cleared to
  // have the new points moved and enveloped.
  m_normalized_resolution = 0.0;
}

void Feature_family::setup_feature_type(const Label_class_& cls)
{
  // The first class sets the type and later calls leave it, whereas get_or_create_label_family
  // sets it anew whenever it makes a family.
  if (m_feature_type == type_none)
    setup_feature_type(cls.get_placement_position());
}

Point_2D Feature_family::get_point(int geometry_id) const
{
  if (geometry_id < 0 || geometry_id >= num_geometries() || m_pntss[geometry_id].empty())
    return Point_2D(0.0, 0.0);
  return m_pntss[geometry_id][0];
}

void Feature_family::set_point(int geometry_id, const Point_2D& p)
{
  if (geometry_id < 0 || geometry_id >= num_geometries() || m_pntss[geometry_id].empty())
    return;
  Points& part = m_pntss[geometry_id];
  part.coords[0] = p;
  part.cache_flags = 0;
  // The envelope still describes the old place until the next normalize_geometry, which this reset
  // keeps from returning early.
  m_normalized_resolution = 0.0;
  m_feature_type = type_point;
}

void Feature_family::normalize_geometry(double resolution, double W)
{
  if (m_pntss.empty() || resolution == m_normalized_resolution)
    return;
  m_normalized_resolution = resolution;
  const double r = buffered_radius(resolution);
  m_pntss[0].cache_flags = 0;
  if (m_pntss.size() == 1 && m_pntss[0].size() == 1) {
    Point_2D& p = m_pntss[0].coords[0];
    // Without wrap-around no point moves.
    if (W > 0.0) {
      // The right edge decides the shift, not the point: with W = 360 and r = 2, a point at 179
      // has its edge at 181, which reduces to -179, so the point moves to -181.
      const double h = p.x + r;
      const double reduced = reduce_by_wrap(h, W);
      if (reduced != h)
        p.x += reduced - h;
    }
    // The envelope of the one point, inflated by the reach: what the
    // general merge and inflate below give, without their calls (nearly
    // every loaded feature is a point).
    Geometry::Envelope_2D& e = m_envelope;
    e.xmin = e.xmax = p.x;
    e.ymin = e.ymax = p.y;
    if (!e.is_empty()) {
      const double reach = obstacle_reach(resolution);
      e.xmin -= reach;
      e.xmax += reach;
      e.ymin -= reach;
      e.ymax += reach;
      // A negative symbol width can make the reach negative and turn the box inside out: width -4
      // at resolution 1 gives max(-1, -3) = -1.
      if (e.xmin > e.xmax || e.ymin > e.ymax)
        e.set_empty();
    }
    return;
  }
  if (W > 0.0) {
    double m = -std::numeric_limits<double>::infinity();
    for (const Points& part : m_pntss)
      for (const Point_2D& p : part)
        m = std::max(m, p.x);
    const double h = m + r;
    const double delta = reduce_by_wrap(h, W) - h;
    // One shift for all parts keeps their places relative to each other. If no part has a point, m
    // is still minus infinity and delta is not finite, so nothing is moved.
    if (delta != 0.0 && std::isfinite(delta))
      for (Points& part : m_pntss) {
        for (Point_2D& p : part.coords)
          p.x += delta;
        part.cache_flags = 0;
      }
  }
  m_envelope.set_empty();
  for (const Points& part : m_pntss)
    for (const Point_2D& p : part)
      m_envelope.merge(p);
  const double reach = obstacle_reach(resolution);
  m_envelope.inflate(reach, reach);
}

bool Feature_family::does_wrap_around(double W) const
{
  // Testing the left side is enough, since normalize_geometry has put the right edge into the
  // central world. The point moved to -181 above, with a reach of 2, has xmin = -183, which is
  // below -180.
  return W > 0.0 && m_envelope.xmin < -W * 0.5;
}

bool Feature_family::is_outside_extent(const Extent& extent) const
{
  return is_outside_extent(extent, extent.get_wrap_around_width());
}

bool Feature_family::is_outside_extent(const Extent& extent, double W) const
{
  if (m_feature_type != type_point)
    return false;
  // The stored x may lie outside the central world after normalisation, so a reduced copy is
  // tested: -181 is looked up as 179 when W is 360. If no part has a point, the feature counts as
  // outside.
  for (const Points& part : m_pntss) {
    if (part.empty())
      continue;
    // Without wrap-around the point stands where it is.
    const Point_2D p(W > 0.0 ? reduce_by_wrap(part[0].x, W) : part[0].x, part[0].y);
    if (extent.contains(p))
      return false;
  }
  return true;
}

bool Feature_family::overlaps(const Footprint& footprint, const Extent& extent) const
{
  const double W = extent.get_wrap_around_width();
  if (!footprint.overlaps(m_envelope, W))
    return false;
  // The envelope test relies on normalize_geometry having run at this resolution. At 2 units per
  // pixel and a width of 8 the radius is 12 and the buffered radius 10, so the envelope was
  // inflated by 12 and cannot hide a hit on the circle.
  const double radius = symbol_radius(extent.get_units_per_pixel());
  for (const Points& part : m_pntss)
    if (!part.empty() && footprint.overlaps_circle(part[0], radius, W))
      return true;
  return false;
}

bool Feature_family::overlaps(const Footprint& footprint, const Extent& extent,
                              int geometry_id) const
{
  const double W = extent.get_wrap_around_width();
  if (!footprint.overlaps(m_envelope, W))
    return false;
  if (geometry_id < 0 || geometry_id >= num_geometries() || m_pntss[geometry_id].empty())
    return false;
  const double radius = symbol_radius(extent.get_units_per_pixel());
  return footprint.overlaps_circle(m_pntss[geometry_id][0], radius, W);
}

const Feature_family::Label_family_entry*
Feature_family::find_label_family(const Label_class& cls) const
{
  // Classes are matched by address, not by content. An entry that is still empty is passed over,
  // so it must be filled before the class is looked up again.
  for (const Label_family_entry& entry : m_label_families)
    if (entry && static_cast<const Label_class*>(&entry->m_label_class) == &cls)
      return &entry;
  return nullptr;
}

Feature_family::Label_family_entry* Feature_family::find_label_family(const Label_class& cls)
{
  return const_cast<Label_family_entry*>(
      static_cast<const Feature_family*>(this)->find_label_family(cls));
}

std::shared_ptr<Label_family> Feature_family::get_label_family(const Label_class_& cls) const
{
  const Label_family_entry* entry = find_label_family(cls);
  return entry ? *entry : nullptr;
}

Feature_family::Label_family_entry& Feature_family::get_label_family(const Label_class_& cls)
{
  if (Label_family_entry* entry = find_label_family(cls))
    return *entry;
  // Counted when the entry is appended, not when it is filled; remove_labels takes the count back.
  if (cls.get_data_source_id() == no_id)
    ++m_num_unbound_label_families;
  m_label_families.emplace_back();
  return m_label_families.back();
}

const std::shared_ptr<Label_family>&
Feature_family::get_or_create_label_family(Label_class_& cls, const Family_pool& pool)
{
  Label_family_entry& entry = get_label_family(cls);
  if (!entry) {
    // The family's constructor makes one label per part, so the geometry should be in place by
    // now; otherwise resize_labels has to catch up.
    entry = make_family<Label_family>(pool, cls, *this);
    m_feature_type = get_feature_type(cls.get_placement_position());
  }
  return entry;
}

bool Feature_family::remove_labels(const Label_class_& cls,
                                   const std::function<void(Label_family&)>& on_family,
                                   const std::function<void(int)>& on_label)
{
  Label_family_entry* entry = find_label_family(cls);
  if (entry == nullptr)
    return false;
  // The test for zero keeps the unsigned count from wrapping round.
  if (cls.get_data_source_id() == no_id && m_num_unbound_label_families > 0)
    --m_num_unbound_label_families;
  // This copy keeps the family alive while its labels are walked. The entry pointer is used again
  // for the erase, so the callbacks must not add or remove label families of this feature.
  std::shared_ptr<Label_family> family = *entry;
  on_family(*family);
  for (const Label_2D& label : family->get_labels())
    on_label(label.m_graphic_id);
  m_label_families.erase(m_label_families.begin() + (entry - m_label_families.data()));
  return true;
}

} // namespace Labeling
} // namespace Wexo_ostrel
