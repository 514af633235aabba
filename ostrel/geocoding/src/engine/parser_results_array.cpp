// Admission, order and duplicate removal of a search's candidates. Places
// are compared once per candidate, not once per comparison: points by their
// coordinates, other shapes by the geometry engine's equals relation
// against one representative of each place met so far, so that the sort
// sees a consistent order and equal shapes stay together.
#include "engine/parser_results_array.h"

#include "geometry/geometry.h"
#include "geometry/operators/operator_simple_relation.h"
#include "geometry/point.h"

#include <algorithm>
#include <cstddef>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Where a candidate is, as a sort key: points first by x and y, then the
// other shapes by the place they share, then the candidates at no place,
// each a place of its own.
struct Place {
  int kind = 0; // 0 point, 1 other shape, 2 none
  double x = 0.0;
  double y = 0.0;
  std::size_t index = 0;

  bool same(const Place& o) const
  {
    if (kind != o.kind || kind == 2)
      return false;
    return kind == 0 ? x == o.x && y == o.y : index == o.index;
  }
  bool before(const Place& o) const
  {
    if (kind != o.kind)
      return kind < o.kind;
    if (kind == 0)
      return x < o.x || (x == o.x && y < o.y);
    return index < o.index;
  }
};

struct Entry {
  std::shared_ptr<Candidate> candidate;
  Place place;
};

std::vector<Entry> places_of(std::vector<std::shared_ptr<Candidate>>& candidates)
{
  std::vector<Entry> entries;
  entries.reserve(candidates.size());
  // One geometry per shape place met so far.
  std::vector<std::shared_ptr<Geometry::Geometry>> shapes;
  std::shared_ptr<Geometry::Operator_equals> equals;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    Entry e{std::move(candidates[i]), {}};
    const std::shared_ptr<Geometry::Geometry> g = e.candidate->get_geometry();
    if (!g || g->is_empty()) {
      e.place = {2, 0.0, 0.0, i};
    } else if (g->get_geometry_type() == Geometry::Geometry::enum_point) {
      const Geometry::Point_2D& xy = static_cast<const Geometry::Point&>(*g).get_xy();
      e.place = {0, xy.x, xy.y, 0};
    } else {
      if (!equals)
        equals = Geometry::Operator_equals::local();
      std::size_t s = 0;
      while (s < shapes.size() && !equals->execute(*shapes[s], *g, nullptr, nullptr))
        ++s;
      if (s == shapes.size())
        shapes.push_back(g);
      e.place = {1, 0.0, 0.0, s};
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

// Text order: a text before no text; code values, a proper prefix first.
int compare_texts(const std::wstring& a, const std::wstring& b)
{
  if (a.empty() != b.empty())
    return a.empty() ? 1 : -1;
  return a.compare(b);
}

} // namespace

void Parser_results_array::clear(bool reset_best)
{
  candidates.clear();
  perfect_count = 0;
  if (reset_best)
    best_score = std::numeric_limits<double>::min();
}

bool Parser_results_array::push_back(std::shared_ptr<Candidate> candidate, bool best_only,
                                     bool full)
{
  const double s = candidate->get_score();
  if (best_only && s > best_score)
    clear(true);
  if ((best_only || full) && s < best_score)
    return false;
  if (s == 1.0)
    ++perfect_count;
  best_score = std::max(best_score, s);
  candidates.push_back(std::move(candidate));
  return true;
}

void Parser_results_array::remove_duplicates(bool compare_text)
{
  std::vector<Entry> entries = places_of(candidates);
  const bool lower_rank_first = ranking_order;
  std::stable_sort(
      entries.begin(), entries.end(), [lower_rank_first](const Entry& a, const Entry& b) {
        if (!a.place.same(b.place))
          return a.place.before(b.place);
        const int text = compare_texts(a.candidate->get_text(), b.candidate->get_text());
        if (text != 0)
          return text < 0;
        const double sa = a.candidate->get_score(), sb = b.candidate->get_score();
        if (sa != sb)
          return sa > sb;
        const double ra = a.candidate->get_rank(), rb = b.candidate->get_rank();
        return lower_rank_first ? ra < rb : ra > rb;
      });

  candidates.clear();
  perfect_count = 0;
  const Entry* kept = nullptr;
  for (const Entry& e : entries) {
    if (kept && kept->place.same(e.place) &&
        (!compare_text || kept->candidate->get_text() == e.candidate->get_text()))
      continue;
    kept = &e;
    if (e.candidate->get_score() == 1.0)
      ++perfect_count;
    candidates.push_back(e.candidate);
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
