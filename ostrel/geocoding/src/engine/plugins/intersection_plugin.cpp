// Segment ends are kept as flat records (position, segment, which end) so
// that any number of segments can end at one point. Where coinciding can
// only mean equal coordinates the ends are matched through a hash table and
// only the meeting points are sorted; otherwise both streets' ends are
// sorted with the tolerant order and merged.
#include "engine/plugins/intersection_plugin.h"

#include "engine/candidate.h"
#include "engine/plugins/plugin_support.h"

#include "geometry/multi_path.h"
#include "geometry/point.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Positions closer than this on every axis are one point. The tolerance is
// absolute, so beyond a magnitude of 1 only identical coordinates match.
constexpr double same_point = 2.220446049250313e-16;

int compare_axis(double a, double b)
{
  const double d = a - b;
  if (std::fabs(d) >= same_point)
    return d < 0 ? -1 : 1;
  return 0;
}

int compare_points(const Geometry::Point_3D& p, const Geometry::Point_3D& q)
{
  if (const int c = compare_axis(p.x, q.x))
    return c;
  if (const int c = compare_axis(p.y, q.y))
    return c;
  return compare_axis(p.z, q.z);
}

struct Segment_end {
  Geometry::Point_3D position;
  std::uint32_t segment = 0;
  bool at_start = false;
};

// A street: its segments and their geometries, and its segment ends in
// order of creation (by segment, a segment's first vertex before its last).
// The parameter arrays hold the candidates for the whole call, and with
// them the geometries the candidates and records keep, so plain pointers
// to them do; a record may make its geometry afresh on each request, and
// such geometries are held here.
struct Street {
  std::vector<const std::shared_ptr<Candidate>*> segments;
  std::vector<const Geometry::Multi_path*> paths;
  // Whether the path's vertices are plain x, y pairs, so that a vertex
  // point can be made from the end's position without reading the path.
  std::vector<bool> plain;
  std::vector<std::shared_ptr<Geometry::Geometry>> geometries;
  std::vector<Segment_end> ends;
};

// Where the streets meet: for each meeting point, in point order, the ends
// of each street there (indexes into its ends, in order of creation).
struct Meetings {
  struct Meeting {
    std::uint32_t first_begin, first_end, second_begin, second_end;
  };
  std::vector<Meeting> meetings;
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> second;
};

void read_street(const std::vector<Variant>& elements, Street& street)
{
  street.segments.reserve(elements.size());
  street.paths.reserve(elements.size());
  street.plain.reserve(elements.size());
  const Geometry::Vertex_description* xy_only =
      Geometry::Vertex_description_designer::get_default_description_2D();
  street.ends.reserve(2 * elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const std::shared_ptr<Candidate>& candidate = elements[i].get_candidate();
    if (!candidate)
      throw std::runtime_error("Variant casting issue");
    // The candidate's value at field 4294967295, read without building a
    // Variant: its geometry, which only a candidate with a record has.
    if (!candidate->get_record())
      throw_plugin_internal_error();
    // Held here only when neither the candidate nor its record keeps it;
    // taking no share per segment lets the reads of successive segments
    // overlap.
    std::shared_ptr<Geometry::Geometry> made;
    const std::shared_ptr<Geometry::Geometry>& geometry = candidate->get_geometry_view(made);
    if (!geometry)
      throw std::runtime_error("Variant casting issue");
    if (!Geometry::Geometry::is_multi_path(geometry->get_geometry_type()))
      throw_plugin_internal_error();
    const auto* path = static_cast<const Geometry::Multi_path*>(geometry.get());
    street.segments.push_back(&candidate);
    street.paths.push_back(path);
    street.plain.push_back(path->get_description() == xy_only);
    if (made)
      street.geometries.push_back(std::move(made));
    const int count = path->get_point_count();
    // A segment without vertices has no ends to meet at.
    if (count == 0)
      continue;
    const auto segment = static_cast<std::uint32_t>(i);
    // A record keeping its geometry's ends beside it spares a read of the
    // vertices.
    Geometry::Point_2D first;
    Geometry::Point_2D last;
    if (!candidate->get_kept_path_ends(first, last)) {
      first = path->get_xy(0);
      last = path->get_xy(count - 1);
    }
    // Without z every vertex is at the default height.
    double z_first =
        Geometry::Vertex_description::get_default_value(Geometry::Vertex_description::enum_z);
    double z_last = z_first;
    if (path->has_attribute(Geometry::Vertex_description::enum_z)) {
      z_first = path->get_attribute_as_dbl(Geometry::Vertex_description::enum_z, 0, 0);
      z_last = path->get_attribute_as_dbl(Geometry::Vertex_description::enum_z, count - 1, 0);
    }
    street.ends.push_back({{first.x, first.y, z_first}, segment, true});
    street.ends.push_back({{last.x, last.y, z_last}, segment, false});
  }
}

// When no coordinate lies strictly between -1 and 1 other than 0, distinct
// values differ by at least the tolerance, so coinciding means equal and
// the ends can be matched by hashing.
bool exact_coordinates(const Street& street)
{
  for (const Segment_end& e : street.ends)
    for (const double c : {e.position.x, e.position.y, e.position.z})
      if (!(c == 0.0 || std::fabs(c) >= 1.0))
        return false;
  return true;
}

// By sorting each street's ends with the tolerant point order and merging
// the two sorted lists. Ties in the sort keep the order of creation.
void meet_by_sorting(const Street& a, const Street& b, Meetings& out)
{
  const auto sorted = [](const Street& s) {
    std::vector<std::uint32_t> order(s.ends.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&s](std::uint32_t i, std::uint32_t j) {
      return compare_points(s.ends[i].position, s.ends[j].position) < 0;
    });
    return order;
  };
  const std::vector<std::uint32_t> ea = sorted(a);
  const std::vector<std::uint32_t> eb = sorted(b);
  // A run is the ends equal to its first end.
  const auto run_end = [](const Street& s, const std::vector<std::uint32_t>& e, std::size_t at) {
    std::size_t end = at + 1;
    while (end < e.size() && compare_points(s.ends[e[at]].position, s.ends[e[end]].position) == 0)
      ++end;
    return end;
  };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < ea.size() && j < eb.size()) {
    const std::size_t i_end = run_end(a, ea, i);
    const std::size_t j_end = run_end(b, eb, j);
    const int order = compare_points(a.ends[ea[i]].position, b.ends[eb[j]].position);
    if (order == 0) {
      Meetings::Meeting m;
      m.first_begin = static_cast<std::uint32_t>(out.first.size());
      out.first.insert(out.first.end(), ea.begin() + i, ea.begin() + i_end);
      m.first_end = static_cast<std::uint32_t>(out.first.size());
      m.second_begin = static_cast<std::uint32_t>(out.second.size());
      out.second.insert(out.second.end(), eb.begin() + j, eb.begin() + j_end);
      m.second_end = static_cast<std::uint32_t>(out.second.size());
      out.meetings.push_back(m);
    }
    if (order <= 0)
      i = i_end;
    if (order >= 0)
      j = j_end;
  }
}

// The ends of a street grouped by exact position in an open-addressing
// table; each group lists its ends in order of creation.
class End_groups {
public:
  explicit End_groups(const Street& street) : street_(street)
  {
    std::size_t size = 16;
    while (size < 2 * street.ends.size())
      size *= 2;
    slots_.assign(size, none);
    next_.assign(street.ends.size(), none);
    for (std::uint32_t e = 0; e < street.ends.size(); ++e) {
      std::uint32_t& slot = slot_of_(street.ends[e].position);
      if (slot == none) {
        slot = static_cast<std::uint32_t>(heads_.size());
        heads_.push_back(e);
        tails_.push_back(e);
      } else {
        next_[tails_[slot]] = e;
        tails_[slot] = e;
      }
    }
  }
  std::size_t group_count() const { return heads_.size(); }
  const Geometry::Point_3D& position(std::uint32_t group) const
  {
    return street_.ends[heads_[group]].position;
  }
  // The group at that position, or none.
  std::uint32_t find(const Geometry::Point_3D& p) const
  {
    return const_cast<End_groups*>(this)->slot_of_(p);
  }
  void append(std::uint32_t group, std::vector<std::uint32_t>& out) const
  {
    for (std::uint32_t e = heads_[group]; e != none; e = next_[e])
      out.push_back(e);
  }
  static constexpr std::uint32_t none = 0xFFFFFFFFu;

private:
  static std::uint64_t bits_(double v)
  {
    v += 0.0; // -0.0 is 0.0
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }
  std::uint32_t& slot_of_(const Geometry::Point_3D& p)
  {
    std::uint64_t h = bits_(p.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ bits_(p.y)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ bits_(p.z)) * 0x94D049BB133111EBull;
    std::size_t at = static_cast<std::size_t>(h ^ (h >> 32)) & (slots_.size() - 1);
    for (;;) {
      std::uint32_t& slot = slots_[at];
      if (slot == none)
        return slot;
      const Geometry::Point_3D& q = street_.ends[heads_[slot]].position;
      if (q.x == p.x && q.y == p.y && q.z == p.z)
        return slot;
      at = (at + 1) & (slots_.size() - 1);
    }
  }

  const Street& street_;
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> heads_;
  std::vector<std::uint32_t> tails_;
  std::vector<std::uint32_t> next_;
};

void meet_by_hashing(const Street& a, const Street& b, Meetings& out)
{
  const End_groups ga(a);
  const End_groups gb(b);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> matched;
  for (std::uint32_t g = 0; g < ga.group_count(); ++g) {
    const std::uint32_t h = gb.find(ga.position(g));
    if (h != End_groups::none)
      matched.emplace_back(g, h);
  }
  std::sort(matched.begin(), matched.end(), [&ga](const auto& l, const auto& r) {
    const Geometry::Point_3D& p = ga.position(l.first);
    const Geometry::Point_3D& q = ga.position(r.first);
    if (p.x != q.x)
      return p.x < q.x;
    if (p.y != q.y)
      return p.y < q.y;
    return p.z < q.z;
  });
  for (const auto& [g, h] : matched) {
    Meetings::Meeting m;
    m.first_begin = static_cast<std::uint32_t>(out.first.size());
    ga.append(g, out.first);
    m.first_end = static_cast<std::uint32_t>(out.first.size());
    m.second_begin = static_cast<std::uint32_t>(out.second.size());
    gb.append(h, out.second);
    m.second_end = static_cast<std::uint32_t>(out.second.size());
    out.meetings.push_back(m);
  }
}

// Asks for the lines the answer reads of a candidate: the object with its
// reference count just before it, and its text.
void prefetch_candidate(const Candidate& c)
{
  const char* object = reinterpret_cast<const char*>(&c);
  __builtin_prefetch(object - 16);
  __builtin_prefetch(object + 48);
  __builtin_prefetch(c.get_text().data());
}

// The parameter's stored array, or its value evaluated into scratch.
const Variant& stored_or_evaluated(Value_buffer& values, std::uint32_t index, Variant& scratch)
{
  const Variant& stored = values.get_value_ex(index);
  if (stored.type() == Variant_type::array)
    return stored;
  values.get_value(index, scratch);
  return scratch;
}

} // namespace

void Plugin_intersection::initialize(Property_set&, std::vector<Equivalency_table*>*,
                                     const Plugin_field_map&)
{
}

void Plugin_intersection::calculate(Value_buffer* values, Property_set*, Variant& result)
{
  if (!values || values->size() != 2)
    throw_invalid_locator_properties();
  // Arrays the buffer stores are read in place rather than copied with a
  // share of every candidate; the others are evaluated.
  Variant first_value;
  Variant second_value;
  const Variant& first_array = stored_or_evaluated(*values, 0, first_value);
  const Variant& second_array = stored_or_evaluated(*values, 1, second_value);
  if (first_array.type() != Variant_type::array || second_array.type() != Variant_type::array)
    throw_plugin_internal_error();
  const std::vector<Variant>& first_elements = first_array.get_array();
  const std::vector<Variant>& second_elements = second_array.get_array();
  if (first_elements.empty() || second_elements.empty())
    return;

  Street first;
  Street second;
  read_street(first_elements, first);
  read_street(second_elements, second);
  Meetings meetings;
  if (exact_coordinates(first) && exact_coordinates(second))
    meet_by_hashing(first, second, meetings);
  else
    meet_by_sorting(first, second, meetings);

  // The "Pct_along" of each segment is that of its last pair: the pair's
  // number and whether it met at the segment's first vertex.
  struct Last_pair {
    std::uint32_t pair = 0;
    bool at_start = false;
  };
  std::vector<Last_pair> first_pct(first.segments.size());
  std::vector<Last_pair> second_pct(second.segments.size());
  std::size_t pair_count = 0;
  for (const Meetings::Meeting& m : meetings.meetings)
    pair_count += std::size_t{m.first_end - m.first_begin} * (m.second_end - m.second_begin);
  // The candidates that meet are read out of the order they are stored in:
  // their lines are fetched ahead, all together, rather than missed one at
  // a time while the answer is made.
  for (const std::uint32_t e : meetings.first)
    prefetch_candidate(**first.segments[first.ends[e].segment]);
  for (const std::uint32_t e : meetings.second)
    prefetch_candidate(**second.segments[second.ends[e].segment]);
  std::vector<Variant> output;
  output.reserve(pair_count);
  for (const Meetings::Meeting& m : meetings.meetings) {
    // The intersection point keeps every attribute of the first street's
    // vertex there.
    const Segment_end& at = first.ends[meetings.first[m.first_begin]];
    Geometry::Point meeting;
    if (first.plain[at.segment]) {
      meeting.set_xy(at.position.x, at.position.y);
    } else {
      const Geometry::Multi_path& path = *first.paths[at.segment];
      path.get_point_by_val(at.at_start ? 0 : path.get_point_count() - 1, meeting);
    }
    for (std::uint32_t i = m.first_begin; i < m.first_end; ++i) {
      const Segment_end& f = first.ends[meetings.first[i]];
      const std::shared_ptr<Candidate>& fc = *first.segments[f.segment];
      for (std::uint32_t j = m.second_begin; j < m.second_end; ++j) {
        const Segment_end& s = second.ends[meetings.second[j]];
        const std::shared_ptr<Candidate>& sc = *second.segments[s.segment];
        auto c = std::make_shared<Candidate>();
        const std::wstring& ft = fc->get_text();
        const std::wstring& st = sc->get_text();
        std::wstring text;
        text.reserve(ft.size() + 3 + st.size());
        text.append(ft).append(L" & ").append(st);
        c->set_text(std::move(text));
        c->set_score((fc->get_score() + sc->get_score()) * 0.5);
        c->set_geometry(std::make_shared<Geometry::Point>(meeting));
        c->add_source_candidate(fc);
        c->add_source_candidate(sc);
        output.emplace_back(std::move(c));
        const auto pair = static_cast<std::uint32_t>(output.size());
        first_pct[f.segment] = {pair, f.at_start};
        second_pct[s.segment] = {pair, s.at_start};
      }
    }
  }

  // Written in pair order, first street before second within a pair, so
  // a candidate that takes part several times (even in both streets) ends
  // with the value of its last part.
  // Each pair has one segment of each street, so a pair and a side name at
  // most one write: the writes are placed by that number, not sorted.
  std::vector<std::pair<Candidate*, bool>> writes(2 * (output.size() + 1), {nullptr, false});
  const auto collect = [&writes](const Street& street, const std::vector<Last_pair>& pct,
                                 std::uint32_t side) {
    for (std::size_t i = 0; i < pct.size(); ++i)
      if (pct[i].pair != 0)
        writes[pct[i].pair * 2 + side] = {street.segments[i]->get(), pct[i].at_start};
  };
  collect(first, first_pct, 0);
  collect(second, second_pct, 1);
  const std::string pct_along = "Pct_along";
  const Variant at_start(0.0);
  const Variant at_end(100.0);
  for (const auto& w : writes)
    if (w.first)
      w.first->set_property(pct_along, w.second ? at_start : at_end);
  result = Variant(std::move(output));
}

} // namespace Geocoding
} // namespace Wexo_ostrel
