// A uniform grid of segments for the buffer's ring cleanup: which segments
// come near a box, and the winding number of the rings about a point,
// without looking at every segment.
#ifndef WEXO_OSTREL_GEOMETRY_SEGMENT_GRID_H
#define WEXO_OSTREL_GEOMETRY_SEGMENT_GRID_H

#include "geometry/point_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Geometry {

inline double distance_to_segment(const Point_2D& p, const Point_2D& a, const Point_2D& b)
{
  const Point_2D ab = b - a;
  const double l2 = ab.sqr_length();
  double t = l2 > 0.0 ? (p - a).dot_product(ab) / l2 : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  return Point_2D::distance(p, a + ab * t);
}

// A uniform grid of segment envelopes, cells about twice the mean
// segment's extent; the few segments that would span many cells are looked
// at every time instead.
class Segment_grid {
public:
  Segment_grid() = default;
  Segment_grid(const std::vector<Point_2D>& a, const std::vector<Point_2D>& b) { build(a, b); }

  // The grid of segments a[i] to b[i], which must outlive it; the arrays of
  // an earlier build are reused, so a grid kept from call to call faults no
  // fresh pages in.
  void build(const std::vector<Point_2D>& a, const std::vector<Point_2D>& b)
  {
    m_a = &a;
    m_b = &b;
    const std::size_t n = a.size();
    // The seen marks of earlier queries stay below the next query's number,
    // so marks left from an earlier build need no clearing.
    if (m_seen.size() < n)
      m_seen.resize(n, 0);
    m_start.clear();
    m_wide.clear();
    m_nx = m_ny = 0;
    if (n == 0)
      return;
    double extent = 0.0;
    double xmin = std::numeric_limits<double>::infinity(), ymin = xmin;
    double xmax = -xmin, ymax = -ymin;
#if defined(__SSE2__)
    // x and y side by side in one register. minpd(u, v) is u < v ? u : v,
    // as std::min(v, u) is, so the bounds come out as the plain loop's
    // below, NaNs included.
    {
      const double* pa = &a[0].x;
      const double* pb = &b[0].x;
      __m128d lo = _mm_set1_pd(xmin), hi = _mm_set1_pd(xmax);
      const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
      for (std::size_t i = 0; i < n; ++i) {
        const __m128d va = _mm_loadu_pd(pa + 2 * i), vb = _mm_loadu_pd(pb + 2 * i);
        const __m128d d = _mm_and_pd(_mm_sub_pd(vb, va), magnitude);
        // std::max(dx, dy) is dy when dx < dy, else dx.
        extent += _mm_cvtsd_f64(_mm_max_sd(_mm_unpackhi_pd(d, d), d));
        lo = _mm_min_pd(_mm_min_pd(vb, va), lo);
        hi = _mm_max_pd(_mm_max_pd(vb, va), hi);
      }
      xmin = _mm_cvtsd_f64(lo);
      ymin = _mm_cvtsd_f64(_mm_unpackhi_pd(lo, lo));
      xmax = _mm_cvtsd_f64(hi);
      ymax = _mm_cvtsd_f64(_mm_unpackhi_pd(hi, hi));
    }
#else
    // Plain pairwise minima and maxima: the list forms do not keep the
    // bounds in registers.
    for (std::size_t i = 0; i < n; ++i) {
      const double ax = a[i].x, ay = a[i].y, bx = b[i].x, by = b[i].y;
      extent += std::max(std::fabs(bx - ax), std::fabs(by - ay));
      xmin = std::min(xmin, std::min(ax, bx));
      ymin = std::min(ymin, std::min(ay, by));
      xmax = std::max(xmax, std::max(ax, bx));
      ymax = std::max(ymax, std::max(ay, by));
    }
#endif
    m_xmin = xmin;
    m_ymin = ymin;
    double cell = 2.0 * extent / static_cast<double>(n);
    // About one cell per segment at most: finer cells cost more to fill
    // than they save the queries.
    const double area = (xmax - m_xmin) * (ymax - m_ymin);
    cell = std::max(cell, std::sqrt(area / static_cast<double>(n)));
    if (!(cell > 0.0) || !std::isfinite(cell))
      cell = std::max(xmax - m_xmin, ymax - m_ymin) + 1.0;
    size_cells_(cell, xmax, ymax);
    // The floor above keeps the cells near one per segment, but not where
    // the sides' product underflows (1e-160 by 1e-170) or the cell's
    // inverse overflows: cells sized to tiny segments would then fill the
    // capped columns and rows, 2^30 of them. Such a grid takes its floor
    // from the sides' roots, which do not underflow, or else the cell of a
    // degenerate extent. Ordinary input never comes here: where the area is
    // a usable double the floor keeps (w / cell) (h / cell) within n, so the
    // grid has at most n + nx + ny <= n + 2^16 cells, far under the
    // threshold, and keeps the cells it always had.
    if (static_cast<std::size_t>(m_nx) * m_ny > 16 * n + (1 << 17)) {
      const double width = xmax - m_xmin, height = ymax - m_ymin;
      cell =
          std::max(cell, std::sqrt(width) * std::sqrt(height) / std::sqrt(static_cast<double>(n)));
      if (!std::isfinite(1.0 / cell))
        cell = std::max(width, height) + 1.0;
      size_cells_(cell, xmax, ymax);
    }
    const std::size_t cells = static_cast<std::size_t>(m_nx) * m_ny;
    m_start.assign(cells + 1, 0);
    // Each segment's place, found once for the count and the placing: the
    // cell of a segment within one cell, which most are, or -1 for a wide
    // one, or -2 - j for one whose cell range is m_spans[4j .. 4j + 3].
    // The loops below work on raw pointers held in locals: the int stores
    // through the arrays would otherwise make the compiler reload every
    // member and cell bound after each one.
    // This and the entries below are grown only: the queries read no
    // further than the cells' ranges, and a grid kept from call to call
    // would otherwise fill them in afresh whenever it grows again.
    if (m_place.size() < n)
      m_place.resize(n);
    int* const place = m_place.data();
    // Room for every segment's range, grown only, so that the count loop
    // stores them without a capacity check each.
    if (m_spans.size() < 4 * n)
      m_spans.resize(4 * n);
    int* const spans_out = m_spans.data();
    int span_count = 0;
    int* const start = m_start.data();
    const int nx = m_nx, ny = m_ny;
    const double inv_cell = m_inv_cell;
    // The last column and row as doubles, converted once rather than in
    // every clamp.
    const double top_column = nx - 1, top_row = ny - 1;
#if defined(__SSE2__)
    // The column and row of a point at once; maxpd(v, 0) is 0 < v ? v : 0,
    // as std::max(0.0, v) is, so a NaN lands in cell 0 as before.
    const __m128d origin = _mm_set_pd(ymin, xmin), scale = _mm_set1_pd(inv_cell);
    const __m128d top = _mm_set_pd(top_row, top_column), zero = _mm_setzero_pd();
    auto cell_of = [=](const Point_2D& p, int& c, int& r) {
      const __m128d v = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(&p.x), origin), scale);
      const __m128i cr = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, zero), top));
      c = _mm_cvtsi128_si32(cr);
      r = _mm_cvtsi128_si32(_mm_srli_si128(cr, 4));
    };
#else
    auto cell_of = [=](const Point_2D& p, int& c, int& r) {
      c = static_cast<int>(std::min(std::max(0.0, (p.x - xmin) * inv_cell), top_column));
      r = static_cast<int>(std::min(std::max(0.0, (p.y - ymin) * inv_cell), top_row));
    };
#endif
    // Consecutive segments mostly lie in the same single cell: such a run
    // is entered in its cell once, as its first segment and its length
    // (two ints; a segment alone in its cell's run takes one), and its
    // count is added once the run ends.
    const bool runs = n < static_cast<std::size_t>(run_flag);
    m_runs = runs;
    std::size_t run_cell = 0;
    int run_length = 0;
    auto end_run = [&] {
      if (run_length > 0)
        start[run_cell] += runs && run_length > 1 ? 2 : run_length;
      run_length = 0;
    };
    // The cells are monotone in the coordinates, so a segment's range is
    // that of its ends' cells; along a path each segment starts where the
    // one before ends, whose cell is known.
    Point_2D last_end(std::numeric_limits<double>::quiet_NaN(), 0.0);
    int last_column = 0, last_row = 0;
    for (std::size_t i = 0; i < n; ++i) {
      int ca, ra;
      if (a[i] == last_end) {
        ca = last_column;
        ra = last_row;
      } else {
        cell_of(a[i], ca, ra);
      }
      last_end = b[i];
      cell_of(b[i], last_column, last_row);
      if (ca == last_column && ra == last_row) {
        const std::size_t k = static_cast<std::size_t>(ra) * nx + ca;
        place[i] = static_cast<int>(k);
        if (run_length > 0 && k == run_cell) {
          ++run_length;
        } else {
          end_run();
          run_cell = k;
          run_length = 1;
        }
        continue;
      }
      end_run();
      const int c0 = std::min(ca, last_column), c1 = std::max(ca, last_column);
      const int r0 = std::min(ra, last_row), r1 = std::max(ra, last_row);
      if ((c1 - c0 + 1) * (r1 - r0 + 1) > 16) {
        m_wide.push_back(static_cast<int>(i));
        place[i] = -1;
        continue;
      }
      place[i] = -2 - span_count;
      int* const g = spans_out + 4 * span_count++;
      g[0] = c0;
      g[1] = c1;
      g[2] = r0;
      g[3] = r1;
      // Most of the rest cross into one neighbouring cell.
      if ((c1 - c0) + (r1 - r0) == 1) {
        ++start[static_cast<std::size_t>(r0) * nx + c0];
        ++start[static_cast<std::size_t>(r1) * nx + c1];
        continue;
      }
      for (int r = r0; r <= r1; ++r) {
        int* const row = start + static_cast<std::size_t>(r) * nx;
        for (int c = c0; c <= c1; ++c)
          ++row[c];
      }
    }
    end_run();
    // start[k] is the end of cell k's entries; placing the segments from
    // the last down brings it back to the start while keeping each cell's
    // entries in segment order.
    for (std::size_t k = 1; k < cells; ++k)
      start[k] += start[k - 1];
    start[cells] = cells > 0 ? start[cells - 1] : 0;
    if (m_entries.size() < static_cast<std::size_t>(start[cells]))
      m_entries.resize(static_cast<std::size_t>(start[cells]));
    int* const entries = m_entries.data();
    const int* const spans = m_spans.data();
    // Runs are found again as the longest stretches of consecutive
    // segments placed in one cell, which is how the count ended them.
    for (std::size_t i = n; i-- > 0;) {
      const int k = place[i];
      if (k >= 0) {
        std::size_t j = i;
        if (runs) {
          while (j > 0 && place[j - 1] == k)
            --j;
        }
        if (j == i) {
          entries[--start[k]] = static_cast<int>(i);
        } else {
          entries[--start[k]] = static_cast<int>(i - j + 1);
          entries[--start[k]] = static_cast<int>(j) | run_flag;
        }
        i = j;
        continue;
      }
      if (k == -1)
        continue;
      const int* g = spans + 4 * (-2 - k);
      const int c0 = g[0], c1 = g[1], r0 = g[2], r1 = g[3];
      // Entered in several cells: marked (as ~i) for the queries to pass
      // over when met again.
      if ((c1 - c0) + (r1 - r0) == 1) {
        entries[--start[static_cast<std::size_t>(r0) * nx + c0]] = ~static_cast<int>(i);
        entries[--start[static_cast<std::size_t>(r1) * nx + c1]] = ~static_cast<int>(i);
        continue;
      }
      for (int r = r0; r <= r1; ++r) {
        int* const row = start + static_cast<std::size_t>(r) * nx;
        for (int c = c0; c <= c1; ++c)
          entries[--row[c]] = ~static_cast<int>(i);
      }
    }
  }

  // The bytes its arrays hold, for a cache that keeps it to bound.
  std::size_t capacity_bytes() const
  {
    return sizeof(int) * (m_start.capacity() + m_entries.capacity() + m_wide.capacity() +
                          m_place.capacity() + m_spans.capacity()) +
           sizeof(unsigned) * m_seen.capacity();
  }

  // Calls f(segment) once for every segment whose envelope meets the box
  // until f returns false; returns whether all calls returned true.
  template <typename F>
  bool all_of(double xmin, double ymin, double xmax, double ymax, F f) const
  {
    return all_but_of(xmin, ymin, xmax, ymax, 0, -1, f);
  }

  // As all_of, passing over the segments skip_first to skip_last without
  // calling f; a query about a stretch of the segments themselves finds
  // most of its own in its box.
  template <typename F>
  bool all_but_of(double xmin, double ymin, double xmax, double ymax, int skip_first, int skip_last,
                  F f) const
  {
    if (m_start.empty())
      return true;
    const int c0 = column_(xmin), c1 = column_(xmax);
    return walk_(xmin, ymin, xmax, ymax, skip_first, skip_last, f, [&](int, int& from, int& to) {
      from = c0;
      to = c1;
      return true;
    });
  }

  // As all_but_of over the convex quadrilateral q (its corners in order
  // round it), walking in each row of cells only the columns that q
  // crosses there: the box of a long slanting strip holds many more cells
  // than the strip itself, and most of them are empty.
  template <typename F>
  bool all_but_of_quad(const Point_2D (&q)[4], int skip_first, int skip_last, F f) const
  {
    if (m_start.empty())
      return true;
    double xmin = q[0].x, ymin = q[0].y, xmax = q[0].x, ymax = q[0].y;
    for (int k = 1; k < 4; ++k) {
      xmin = std::min(xmin, q[k].x);
      ymin = std::min(ymin, q[k].y);
      xmax = std::max(xmax, q[k].x);
      ymax = std::max(ymax, q[k].y);
    }
    const int r0 = row_(ymin), r1 = row_(ymax);
    const double cell = 1.0 / m_inv_cell;
    // Far more than the rounding of the cell arithmetic, so that no cell a
    // point of q falls in is missed.
    const double slack = 1e-6 * cell;
    // Each edge's y range and slope, the same in every row.
    double edge_lo[4], edge_hi[4], slope[4];
    for (int k = 0; k < 4; ++k) {
      const Point_2D& a = q[k];
      const Point_2D& b = q[(k + 1) & 3];
      edge_lo[k] = std::min(a.y, b.y);
      edge_hi[k] = std::max(a.y, b.y);
      slope[k] = edge_hi[k] > edge_lo[k] ? (b.x - a.x) / (b.y - a.y) : 0.0;
    }
    return walk_(xmin, ymin, xmax, ymax, skip_first, skip_last, f, [&](int r, int& from, int& to) {
      // The band of the row; the first and last rows take in all of q
      // below and above, as points beyond the grid clamp into them.
      const double lo = (r == r0 ? ymin : m_ymin + r * cell) - slack;
      const double hi = (r == r1 ? ymax : m_ymin + (r + 1) * cell) + slack;
      // The x extent of q within the band: each edge clipped to it.
      double x0 = std::numeric_limits<double>::infinity(), x1 = -x0;
      for (int k = 0; k < 4; ++k) {
        const Point_2D& a = q[k];
        const Point_2D& b = q[(k + 1) & 3];
        const double ya = edge_lo[k], yb = edge_hi[k];
        if (yb < lo || ya > hi)
          continue;
        if (!(yb > ya)) {
          x0 = std::min(x0, std::min(a.x, b.x));
          x1 = std::max(x1, std::max(a.x, b.x));
          continue;
        }
        const double at_lo = a.x + (std::max(ya, lo) - a.y) * slope[k];
        const double at_hi = a.x + (std::min(yb, hi) - a.y) * slope[k];
        x0 = std::min(x0, std::min(at_lo, at_hi));
        x1 = std::max(x1, std::max(at_lo, at_hi));
      }
      if (!(x0 <= x1))
        return false;
      from = column_(std::max(x0 - slack, xmin));
      to = column_(std::min(x1 + slack, xmax));
      return true;
    });
  }

  // The winding number about p of all the segments (counter-clockwise
  // positive), by a ray from p along the axis with the fewest cells to the
  // grid's edge; false when that is more than max_cells. The caller keeps p
  // clear of every segment.
  bool winding_number(const Point_2D& p, int max_cells, int& winding) const
  {
    winding = 0;
    if (m_start.empty())
      return true;
    const int c = column_(p.x), r = row_(p.y);
    const int reach[4] = {m_nx - c, c + 1, m_ny - r, r + 1};
    const int dir = static_cast<int>(std::min_element(reach, reach + 4) - reach);
    if (reach[dir] > max_cells)
      return false;
    next_query_();
    auto count = [&](int s) {
      const Point_2D& a = (*m_a)[static_cast<std::size_t>(s)];
      const Point_2D& b = (*m_b)[static_cast<std::size_t>(s)];
      if (dir >= 2) {
        // A vertical ray: the segments that straddle x = p.x.
        if ((a.x <= p.x) == (b.x <= p.x))
          return;
        const double y = a.y + (p.x - a.x) * (b.y - a.y) / (b.x - a.x);
        if (dir == 2 && y > p.y)
          winding += b.x < a.x ? 1 : -1;
        else if (dir == 3 && y < p.y)
          winding += b.x > a.x ? 1 : -1;
      } else {
        if ((a.y <= p.y) == (b.y <= p.y))
          return;
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (dir == 0 && x > p.x)
          winding += b.y > a.y ? 1 : -1;
        else if (dir == 1 && x < p.x)
          winding += b.y < a.y ? 1 : -1;
      }
    };
    for (int k = 0; k < reach[dir]; ++k) {
      const int cc = dir == 0 ? c + k : dir == 1 ? c - k : c;
      const int rr = dir == 2 ? r + k : dir == 3 ? r - k : r;
      each_new_in_cell_(rr, cc, [&](int s) {
        count(s);
        return true;
      });
    }
    for (int s : m_wide)
      count(s);
    return true;
  }

private:
  // The query behind all_but_of and all_but_of_quad: f for each segment
  // met in the cells that columns(row, from, to) names row by row (none
  // where it returns false) and for each wide one, whose envelope meets
  // the box, passing over skip_first to skip_last.
  template <typename F, typename Columns>
  bool walk_(double xmin, double ymin, double xmax, double ymax, int skip_first, int skip_last,
             F& f, Columns columns) const
  {
    next_query_();
    auto test = [&](int s) {
      return (s >= skip_first && s <= skip_last) || !touches_(s, xmin, ymin, xmax, ymax) || f(s);
    };
    for (int r = row_(ymin), r1 = row_(ymax); r <= r1; ++r) {
      int c0, c1;
      if (!columns(r, c0, c1))
        continue;
      for (int c = c0; c <= c1; ++c)
        if (!each_new_in_cell_(r, c, test, skip_first, skip_last))
          return false;
    }
    for (int s : m_wide)
      if (!test(s))
        return false;
    return true;
  }

  // Calls f for each segment of the cell not met yet in this query until
  // f returns false, passing over skip_first to skip_last without calling
  // it; returns whether all calls returned true.
  template <typename F>
  bool each_new_in_cell_(int row, int column, F f, int skip_first = 0, int skip_last = -1) const
  {
    const std::size_t k = static_cast<std::size_t>(row) * m_nx + column;
    // Locals, as the stores to the seen marks (unsigned, which may alias
    // the int arrays) would otherwise reload the cell's bounds each time.
    const int* const entries = m_entries.data();
    unsigned* const seen = m_seen.data();
    const unsigned query = m_query;
    for (int e = m_start[k], end = m_start[k + 1]; e < end; ++e) {
      int s = entries[e];
      if (s >= run_flag && m_runs) {
        // A run of segments within this one cell, met here only.
        const int first = s & ~run_flag, last = first + entries[++e] - 1;
        if (first >= skip_first && last <= skip_last)
          continue;
        for (int r = first; r <= last; ++r)
          if (!f(r))
            return false;
        continue;
      }
      // A segment within one cell is met once in a query; only those
      // entered in several cells need the marks.
      if (s < 0) {
        s = ~s;
        if (seen[s] == query)
          continue;
        seen[s] = query;
      }
      if (!f(s))
        return false;
    }
    return true;
  }

  // A fresh query number; on the rare wrap round the marks are cleared.
  void next_query_() const
  {
    if (++m_query == 0) {
      std::fill(m_seen.begin(), m_seen.end(), 0u);
      m_query = 1;
    }
  }

  // The columns and rows of cells of the given size up to xmax, ymax.
  void size_cells_(double cell, double xmax, double ymax)
  {
    m_inv_cell = 1.0 / cell;
    m_nx = 0;
    m_ny = 0;
    m_nx = std::min(column_(xmax) + 1, 1 << 15);
    m_ny = std::min(row_(ymax) + 1, 1 << 15);
  }

  int column_(double x) const
  {
    return clamp_((x - m_xmin) * m_inv_cell, m_nx);
  }
  int row_(double y) const
  {
    return clamp_((y - m_ymin) * m_inv_cell, m_ny);
  }
  // Without branches, as it runs four times for every segment placed:
  // std::max(0.0, v) is 0 for a NaN as well.
  static int clamp_(double v, int count)
  {
    const double top = count > 0 ? count - 1 : (1 << 15) - 1;
    return static_cast<int>(std::min(std::max(0.0, v), top));
  }
  bool touches_(int s, double xmin, double ymin, double xmax, double ymax) const
  {
    const Point_2D& a = (*m_a)[static_cast<std::size_t>(s)];
    const Point_2D& b = (*m_b)[static_cast<std::size_t>(s)];
    return std::max(a.x, b.x) >= xmin && std::min(a.x, b.x) <= xmax && std::max(a.y, b.y) >= ymin &&
           std::min(a.y, b.y) <= ymax;
  }

  // Marks an entry that starts a run; the run's length follows it.
  static constexpr int run_flag = 1 << 30;

  const std::vector<Point_2D>* m_a = nullptr;
  const std::vector<Point_2D>* m_b = nullptr;
  double m_xmin = 0.0, m_ymin = 0.0, m_inv_cell = 1.0;
  int m_nx = 0, m_ny = 0;
  // Whether runs are entered as such: the segments must be fewer than
  // run_flag.
  bool m_runs = false;
  std::vector<int> m_start;
  std::vector<int> m_entries;
  std::vector<int> m_wide;
  std::vector<int> m_place;
  std::vector<int> m_spans;
  mutable std::vector<unsigned> m_seen;
  mutable unsigned m_query = 0;
};

} // namespace Geometry
} // namespace Wexo_ostrel

#endif
