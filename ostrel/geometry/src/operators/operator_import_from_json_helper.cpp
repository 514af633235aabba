// Reading the toolkit's JSON. Service answers are untrusted: every value
// kind is checked before it is used, nested values the reader does not want
// are skipped whole, and vertices are gathered in flat arrays that grow
// geometrically, so no vertex costs an allocation of its own.
#include "operator_import_from_json_helper.h"

#include "geometry/attribute_stream.h"
#include "geometry/envelope.h"
#include "geometry/geographic_transformation.h"
#include "geometry/geometry_exception.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/point_2d.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"
#include "vertex_gatherer.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

using Common::JSON_iterator;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

bool is_container_start(JSON_iterator::JSON_token t)
{
  return t == JSON_iterator::start_object || t == JSON_iterator::start_array;
}

// Reads one vertex array into v (at most four numbers kept, any further
// numbers read and ignored) and returns how many numbers it held.
int read_vertex(JSON_iterator& it, double (&v)[4])
{
  int count = 0;
  while (it.next_token() != JSON_iterator::end_array) {
    double d = Operator_import_from_JSON_helper::read_double(it);
    if (count < 4)
      v[count] = d;
    ++count;
  }
  return count;
}

struct Multi_path_read {
  Vertex_gatherer vertices;
  std::vector<int> starts; // one per path
  // Rings whose last vertex repeats the first in x and y but not in every
  // further number: whether it closes the ring waits for the flags.
  std::vector<int> undecided;
};

// Two numbers of a vertex alike: 0 and -0 are, and so are two NaNs (a null
// or "NaN" closing a ring that starts with one).
bool same_number(double a, double b)
{
  return a == b || (std::isnan(a) && std::isnan(b));
}

void read_multi_path(bool polygon, JSON_iterator& it, Multi_path_read& out)
{
  if (it.current_token() != JSON_iterator::start_array)
    throw_invalid_argument_exception(
        "failed to parse multipath: array of array of vertices is expected");
  const int min_size = polygon ? 3 : 2;
  Vertex_gatherer& vs = out.vertices;
  while (it.next_token() != JSON_iterator::end_array) {
    if (it.current_token() != JSON_iterator::start_array)
      throw_invalid_argument_exception("failed to parse multipath: ring/path array is expected");
    int path_size = 0;
    double first[4] = {0, 0, 0, 0};
    int first_count = 0;
    double last[4] = {0, 0, 0, 0};
    int last_count = 0;
    JSON_iterator::JSON_token t = it.next_token();
    while (t != JSON_iterator::end_array) {
      if (t != JSON_iterator::start_array)
        throw_invalid_argument_exception("failed to parse multipath: array is expected, "
                                         "rings/paths vertices consist of arrays of cooridinates");
      double v[4] = {nan_value, nan_value, nan_value, nan_value};
      int count = read_vertex(it, v);
      if (count < 2)
        throw_invalid_argument_exception(
            "failed to parse multipath: each vertex array has to have at least 2 elements");
      t = it.next_token();
      count = count > 4 ? 4 : count;
      if (path_size == 0) {
        out.starts.push_back(vs.size());
        std::memcpy(first, v, sizeof v);
        first_count = count;
      }
      vs.add(v, count);
      ++path_size;
      // A path too short to have a segment (or a ring too short to have an
      // area) is completed by repeating its last vertex.
      while (path_size < min_size && t == JSON_iterator::end_array) {
        vs.add(v, count);
        ++path_size;
      }
      std::memcpy(last, v, sizeof v);
      last_count = count;
    }
    // A last vertex that repeats the first closes the ring and is dropped.
    // A z or m it differs in may be one no attribute takes, which only the
    // flags tell, and they may come after the rings.
    if (polygon && path_size > 3 && same_number(last[0], first[0]) &&
        same_number(last[1], first[1])) {
      bool same = last_count == first_count;
      for (int k = 2; same && k < first_count; ++k)
        same = same_number(last[k], first[k]);
      if (same)
        vs.drop_last();
      else
        out.undecided.push_back(static_cast<int>(out.starts.size()) - 1);
    }
  }
}

// Drops the last vertex of each undecided ring where it repeats the first in
// every number an attribute takes (the third number is z with hasZ, else m;
// the fourth m with both), so that a z read without hasZ does not keep a
// second copy of the first vertex in the ring.
void drop_closing_vertices(Multi_path_read& read, bool has_z, bool has_m)
{
  Vertex_gatherer& vs = read.vertices;
  const bool third = has_z || has_m, fourth = has_z && has_m;
  const int rings = static_cast<int>(read.starts.size());
  auto end_of = [&](int ring) { return ring + 1 < rings ? read.starts[ring + 1] : vs.size(); };
  std::vector<bool> drop(read.starts.size(), false);
  bool any = false;
  for (int ring : read.undecided) {
    const int first = read.starts[ring], last = end_of(ring) - 1;
    const bool same = (!third || !vs.has_third || same_number(vs.third[first], vs.third[last])) &&
                      (!fourth || !vs.has_fourth || same_number(vs.fourth[first], vs.fourth[last]));
    drop[ring] = same;
    any = any || same;
  }
  if (!any)
    return;
  Vertex_gatherer kept;
  std::vector<int> starts;
  const int count = 2 + (vs.has_third ? 1 : 0) + (vs.has_fourth ? 1 : 0);
  for (int ring = 0; ring < rings; ++ring) {
    starts.push_back(kept.size());
    const int end = end_of(ring) - (drop[ring] ? 1 : 0);
    for (int i = read.starts[ring]; i < end; ++i) {
      const double v[4] = {vs.xy[i].x, vs.xy[i].y, vs.has_third ? vs.third[i] : 0.0,
                           vs.has_fourth ? vs.fourth[i] : 0.0};
      kept.add(v, count);
    }
  }
  read.vertices = std::move(kept);
  read.starts = std::move(starts);
  read.undecided.clear();
}

void read_multi_point(JSON_iterator& it, Vertex_gatherer& vs)
{
  if (it.current_token() != JSON_iterator::start_array)
    throw_invalid_argument_exception("failed to parse multipoint: array of vertices is expected");
  while (it.next_token() != JSON_iterator::end_array) {
    if (it.current_token() != JSON_iterator::start_array)
      throw_invalid_argument_exception("failed to parse multipoint: array is expected, multipoint "
                                       "vertices consist of arrays of cooridinates");
    double v[4] = {nan_value, nan_value, nan_value, nan_value};
    int count = read_vertex(it, v);
    if (count < 2)
      throw_invalid_argument_exception(
          "failed to parse multipoint: each vertex array has to have at least 2 elements");
    vs.add(v, count > 4 ? 4 : count);
  }
}

enum Slot : int {
  s_x,
  s_y,
  s_z,
  s_m,
  s_xmin,
  s_ymin,
  s_xmax,
  s_ymax,
  s_zmin,
  s_zmax,
  s_mmin,
  s_mmax,
  slot_count
};
const char* const slot_names[slot_count] = {"x",    "y",    "z",    "m",    "xmin", "ymin",
                                            "xmax", "ymax", "zmin", "zmax", "mmin", "mmax"};

int find_slot(const std::string& key)
{
  for (int i = 0; i < slot_count; ++i)
    if (key == slot_names[i])
      return i;
  return -1;
}

// Takes "true" only from the literal; a nested value is skipped whole so the
// iterator does not stay inside it.
bool read_flag(JSON_iterator& it)
{
  if (is_container_start(it.current_token())) {
    it.skip_children();
    return false;
  }
  return it.current_token() == JSON_iterator::value_true;
}

// An ID is taken only from a 32-bit integer; other values leave the default.
void read_id(JSON_iterator& it, int& id)
{
  if (it.current_token() == JSON_iterator::value_int32)
    id = it.current_int32_value();
  else
    it.skip_children();
}

} // namespace

double Operator_import_from_JSON_helper::read_double(JSON_iterator& it)
{
  switch (it.current_token()) {
  case JSON_iterator::value_null:
    return nan_value;
  case JSON_iterator::value_string:
    if (it.current_string() == "NaN")
      return nan_value;
    return it.current_double_value();
  default:
    return it.current_double_value();
  }
}

std::shared_ptr<Geometry>
Operator_import_from_JSON_helper::import_geometry_from_JSON(int flags, Geometry::Geometry_type type,
                                                            JSON_iterator& it)
{
  std::shared_ptr<Geometry> geometry;
  std::shared_ptr<Spatial_reference> sr;
  import_map_geometry_from_JSON(type, flags, it, geometry, sr, true, false);
  return geometry;
}

void Operator_import_from_JSON_helper::import_map_geometry_from_JSON(
    Geometry::Geometry_type type, int /*flags*/, JSON_iterator& it,
    std::shared_ptr<Geometry>& geometry, std::shared_ptr<Spatial_reference>& sr, bool read_geometry,
    bool read_sr)
{
  double slots[slot_count];
  bool seen_slot[slot_count] = {};
  for (double& s : slots)
    s = nan_value;
  bool has_z = false, has_m = false;
  bool seen_has_z = false, seen_has_m = false, seen_sr = false;
  bool seen_rings = false, seen_paths = false, seen_points = false;
  std::shared_ptr<Geometry> multi; // the multi-vertex member read last
  std::shared_ptr<Spatial_reference> sr_read;
  Multi_path_read mp_read;
  Vertex_gatherer points_read;
  bool multi_polygon = false;
  enum { none, rings, paths, points } last_multi = none;

  const bool any = type == Geometry::enum_unknown;
  while (it.next_token() != JSON_iterator::end_object) {
    std::string key = it.current_string();
    it.next_token();
    if (key == "spatialReference" && read_sr && !seen_sr) {
      seen_sr = true;
      const JSON_iterator::JSON_token t = it.current_token();
      if (t == JSON_iterator::start_object) {
        sr_read = import_from_JSON_spatial_reference(it);
      } else if (t == JSON_iterator::start_array || t == JSON_iterator::value_string) {
        // A list or a text names no reference the reader knows, as an object
        // of an unknown ID does not: the geometry is read without one. The
        // value is skipped whole, so the members after it read as they would
        // without it.
        it.skip_children();
      } else if (t != JSON_iterator::value_null) {
        throw_invalid_argument_exception(
            "failed to parse spatial reference: object or null is expected");
      }
      continue;
    }
    if (read_geometry) {
      if (key == "hasZ" && !seen_has_z) {
        seen_has_z = true;
        has_z = read_flag(it);
        continue;
      }
      if (key == "hasM" && !seen_has_m) {
        seen_has_m = true;
        has_m = read_flag(it);
        continue;
      }
      if (key == "rings" && !seen_rings && (any || type == Geometry::enum_polygon)) {
        seen_rings = true;
        mp_read = Multi_path_read();
        read_multi_path(true, it, mp_read);
        last_multi = rings;
        multi_polygon = true;
        continue;
      }
      if (key == "paths" && !seen_paths && (any || type == Geometry::enum_polyline)) {
        seen_paths = true;
        mp_read = Multi_path_read();
        read_multi_path(false, it, mp_read);
        last_multi = paths;
        multi_polygon = false;
        continue;
      }
      if (key == "points" && !seen_points && (any || type == Geometry::enum_multi_point)) {
        seen_points = true;
        points_read = Vertex_gatherer();
        read_multi_point(it, points_read);
        last_multi = points;
        continue;
      }
      int slot = find_slot(key);
      if (slot >= 0 && !seen_slot[slot]) {
        bool point_key = slot <= s_m;
        if (any || (point_key ? type == Geometry::enum_point : type == Geometry::enum_envelope)) {
          seen_slot[slot] = true;
          slots[slot] = read_double(it);
          continue;
        }
      }
    }
    // Unknown, repeated or unwanted: skip the value whole.
    it.skip_children();
  }

  if (last_multi == rings && !mp_read.undecided.empty())
    drop_closing_vertices(mp_read, has_z, has_m);
  if (last_multi == rings || last_multi == paths)
    multi = make_multi_path(multi_polygon, mp_read.vertices, mp_read.starts, has_z, has_m);
  else if (last_multi == points)
    multi = make_multi_point(points_read, has_z, has_m);

  if (multi) {
    geometry = multi;
  } else if (seen_slot[s_x] || seen_slot[s_y] || seen_slot[s_z] || seen_slot[s_m]) {
    double x = std::isnan(slots[s_y]) ? nan_value : slots[s_x];
    auto p = std::make_shared<Point>(x, slots[s_y]);
    if (std::isnan(x))
      p = std::make_shared<Point>();
    if (seen_slot[s_z])
      p->set_z(slots[s_z]);
    if (seen_slot[s_m])
      p->set_m(slots[s_m]);
    geometry = p;
  } else {
    bool envelope = false;
    for (int s = s_xmin; s < slot_count; ++s)
      envelope = envelope || seen_slot[s];
    if (envelope) {
      double xmin = slots[s_xmin];
      if (std::isnan(slots[s_ymin]) || std::isnan(slots[s_xmax]) || std::isnan(slots[s_ymax]))
        xmin = nan_value;
      std::shared_ptr<Envelope> e;
      if (std::isnan(xmin))
        e = std::make_shared<Envelope>();
      else
        e = std::make_shared<Envelope>(xmin, slots[s_ymin], slots[s_xmax], slots[s_ymax]);
      if (seen_slot[s_zmin] && seen_slot[s_zmax])
        e->set_interval(Vertex_description::enum_z, 0, slots[s_zmin], slots[s_zmax]);
      if (seen_slot[s_mmin] && seen_slot[s_mmax])
        e->set_interval(Vertex_description::enum_m, 0, slots[s_mmin], slots[s_mmax]);
      geometry = e;
    }
  }
  sr = sr_read;
}

std::shared_ptr<Spatial_reference>
Operator_import_from_JSON_helper::import_from_JSON_spatial_reference(JSON_iterator& it)
{
  int wkid = -1, latest = -1, vcs = -1, latest_vcs = -1;
  bool seen[5] = {};
  std::string wkt;
  while (it.next_token() != JSON_iterator::end_object) {
    std::string key = it.current_string();
    it.next_token();
    int* target = nullptr;
    int index = -1;
    if (key == "wkid") {
      target = &wkid, index = 0;
    } else if (key == "latestWkid") {
      target = &latest, index = 1;
    } else if (key == "vcsWkid") {
      target = &vcs, index = 2;
    } else if (key == "latestVcsWkid") {
      target = &latest_vcs, index = 3;
    } else if (key == "wkt") {
      index = 4;
    }
    if (index < 0 || seen[index]) {
      it.skip_children();
      continue;
    }
    seen[index] = true;
    if (target) {
      read_id(it, *target);
    } else if (it.current_token() == JSON_iterator::value_string) {
      wkt = it.current_string();
    } else {
      it.skip_children();
    }
  }
  if (latest_vcs < 1 && vcs > 0)
    latest_vcs = vcs;
  // A reference the engine cannot make is no error: the next form is tried.
  if (!wkt.empty()) {
    try {
      if (auto sr = Spatial_reference::create(wkt))
        return sr;
    } catch (const std::exception&) {
      // Not a reference the engine can make: the next form is tried.
    }
  }
  if (latest > 0) {
    try {
      if (auto sr = Spatial_reference::create(latest, latest_vcs))
        return sr;
    } catch (const std::exception&) {
      // Not a reference the engine can make: the next form is tried.
    }
  }
  if (wkid > 0) {
    try {
      if (auto sr = Spatial_reference::create(wkid, vcs > 0 ? vcs : -1))
        return sr;
    } catch (const std::exception&) {
      // Not a reference the engine can make: the next form is tried.
    }
  }
  return nullptr;
}

std::shared_ptr<Geographic_transformation>
Operator_import_from_JSON_helper::import_from_JSON_geographic_transformation(JSON_iterator& it)
{
  int wkid = -1, latest = -1;
  bool forward = true;
  bool seen[4] = {};
  std::string wkt;
  while (it.next_token() != JSON_iterator::end_object) {
    std::string key = it.current_string();
    it.next_token();
    int index = key == "wkid"               ? 0
                : key == "latestWkid"       ? 1
                : key == "wkt"              ? 2
                : key == "transformForward" ? 3
                                            : -1;
    if (index < 0 || seen[index]) {
      it.skip_children();
      continue;
    }
    seen[index] = true;
    if (index == 0) {
      read_id(it, wkid);
    } else if (index == 1) {
      read_id(it, latest);
    } else if (index == 2 && it.current_token() == JSON_iterator::value_string) {
      wkt = it.current_string();
    } else if (index == 3 && it.current_token() == JSON_iterator::value_true) {
      forward = true;
    } else if (index == 3 && it.current_token() == JSON_iterator::value_false) {
      forward = false;
    } else {
      it.skip_children();
    }
  }
  const bool inverse = !forward;
  if (!wkt.empty()) {
    try {
      if (auto gt = Geographic_transformation::create(wkt, inverse))
        return gt;
    } catch (const std::exception&) {
      // Not a transformation the engine can make: the ids are tried next.
    }
  }
  for (int id : {latest, wkid}) {
    if (id <= 0)
      continue;
    try {
      if (auto gt = Geographic_transformation::create(id, inverse))
        return gt;
    } catch (const std::exception&) {
      // Not a known transformation id: the next form is tried.
    }
  }
  return nullptr;
}

std::shared_ptr<Composite_geographic_transformation>
Operator_import_from_JSON_helper::import_from_JSON_composite_geographic_transformation(
    JSON_iterator& it)
{
  if (it.current_token() == JSON_iterator::value_null)
    return nullptr;
  if (it.current_token() != JSON_iterator::start_array)
    throw_invalid_argument_exception(
        "failed to import geographic transformations: start of array is expected");
  auto chain = Composite_geographic_transformation::create();
  while (it.next_token() != JSON_iterator::end_array) {
    // An element that is no object cannot name a step: it is left out.
    if (it.current_token() != JSON_iterator::start_object) {
      it.skip_children();
      continue;
    }
    if (auto gt = import_from_JSON_geographic_transformation(it))
      chain->add(gt);
  }
  return chain;
}

std::shared_ptr<Projection_transformation>
Operator_import_from_JSON_helper::import_from_JSON_projection_transformation(JSON_iterator& it)
{
  std::shared_ptr<Spatial_reference> in, out;
  std::shared_ptr<Composite_geographic_transformation> chain;
  bool chain_present = false, chain_read = false;
  while (it.next_token() != JSON_iterator::end_object) {
    std::string key = it.current_string();
    it.next_token();
    const bool object = it.current_token() == JSON_iterator::start_object;
    // A value that is no object names no spatial reference.
    if (key == "srIn" && !in && object) {
      in = import_from_JSON_spatial_reference(it);
    } else if (key == "srOut" && !out && object) {
      out = import_from_JSON_spatial_reference(it);
    } else if (key == "geoTransformations") {
      chain_present = true;
      if (!chain_read) {
        chain_read = true;
        chain = import_from_JSON_composite_geographic_transformation(it);
      } else {
        it.skip_children();
      }
    } else {
      it.skip_children();
    }
  }
  if (!in || !out)
    return nullptr;
  if (chain_present)
    return Projection_transformation::create_ex(in, out, chain, nullptr);
  return Projection_transformation::create(in, out, Envelope_2D());
}

} // namespace Geometry
} // namespace Wexo_ostrel
