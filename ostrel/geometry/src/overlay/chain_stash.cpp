// Stands isolated stretches of raw buffer rings, or of the boundaries of
// areas being merged, in by their chords while the rings are simplified
// (see the header for why that is exact).
#include "overlay/chain_stash.h"

#include "overlay/loop_cutter.h"
#include "overlay/segment_grid.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "model/multi_path_impl.h"
#include "index/thread_scratch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Geometry {

namespace {

// Stretches are grown by doubling up to this many segments: longer ones
// have boxes that catch too much to pass.
constexpr int max_chain_segments = 64;
// Stretches that wind across their chords have frames along other axes,
// whose boxes grow faster with the length: the search stops sooner.
constexpr int max_across_segments = 20;
// Below this many vertices the rings are cheap to simplify as they are.
constexpr int min_ring_vertices = 32;

bool less_xy(const Point_2D& a, const Point_2D& b)
{
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// An empty polygon or polyline like g, with its fill rule.
std::shared_ptr<Multi_path> same_kind(const Multi_path& g)
{
  if (g.get_geometry_type() != Geometry::enum_polygon)
    return std::make_shared<Polyline>(g.get_description());
  auto p = std::make_shared<Polygon>(g.get_description());
  p->set_fill_rule(static_cast<const Polygon&>(g).get_fill_rule());
  return p;
}

// The frame of a stretch's chord: t along the chord from its first vertex,
// h across it, positive on the stretch's side; the stretch lies within
// [0, length] x [low, height], low being 0 unless it winds across. A
// stretch that winds across its chord has a frame along another axis, over
// which it and its chord are graphs, and the box holds both.
struct Chord_frame {
  Point_2D origin;
  Point_2D u;
  double side = 0.0;
  double length = 0.0;
  double low = 0.0;
  double height = 0.0;

  Point_2D local(const Point_2D& p) const
  {
    const Point_2D d = p - origin;
    return Point_2D(d.dot_product(u), side * u.cross_product(d));
  }

  // Whether the segment ab comes within margin of the frame's rectangle
  // (Liang-Barsky clipping in the frame).
  bool meets(const Point_2D& a, const Point_2D& b, double margin) const
  {
    const Point_2D la = local(a), lb = local(b);
    const double lo[2] = {-margin, low - margin};
    const double hi[2] = {length + margin, height + margin};
    const double p0[2] = {la.x, la.y};
    const double d[2] = {lb.x - la.x, lb.y - la.y};
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 2; ++k) {
      if (d[k] == 0.0) {
        if (p0[k] < lo[k] || p0[k] > hi[k])
          return false;
        continue;
      }
      double s = (lo[k] - p0[k]) / d[k], e = (hi[k] - p0[k]) / d[k];
      if (s > e)
        std::swap(s, e);
      t0 = std::max(t0, s);
      t1 = std::min(t1, e);
      if (t0 > t1)
        return false;
    }
    return true;
  }

  // The corners of the rectangle grown by margin, in order round it.
  void corners(double margin, Point_2D (&c)[4]) const
  {
    const Point_2D v(-u.y * side, u.x * side);
    const double t0 = -margin, t1 = length + margin, h0 = low - margin, h1 = height + margin;
    c[0] = origin + u * t0 + v * h0;
    c[1] = origin + u * t1 + v * h0;
    c[2] = origin + u * t1 + v * h1;
    c[3] = origin + u * t0 + v * h1;
  }
};

struct Chain {
  int first;
  int last;
  Chord_frame frame;
};

// The working arrays of a stash, kept per thread from one buffer to the
// next so that their pages are not faulted in afresh each time; past a few
// megabytes they are given back.
struct Stash_scratch {
  std::vector<Point_2D> raw, raw_end, chord_a, chord_b, kept;
  // The restore's copy of the simplified stand-in, apart from raw so that
  // the next stash does not find raw shrunk to it and fill it in afresh.
  std::vector<Point_2D> simplified;
  std::vector<int> raw_starts, next_short;
  std::vector<char> linked_to_previous, keep;
  std::vector<Chain> chains;
  Segment_grid segments, chords;
  Cut_rings cut;

  void release_if_large()
  {
    constexpr std::size_t kept_max = std::size_t(8) << 20;
    const std::size_t points = raw.capacity() + raw_end.capacity() + chord_a.capacity() +
                               chord_b.capacity() + kept.capacity() + simplified.capacity() +
                               cut.xy.capacity();
    const std::size_t ints = raw_starts.capacity() + next_short.capacity() + cut.starts.capacity() +
                             cut.origin.capacity();
    const std::size_t bytes =
        sizeof(Point_2D) * points + sizeof(int) * ints + linked_to_previous.capacity() +
        keep.capacity() + cut.gone.capacity() + sizeof(double) * cut.turning.capacity() +
        sizeof(Chain) * chains.capacity() + segments.capacity_bytes() + chords.capacity_bytes();
    if (bytes > kept_max)
      *this = Stash_scratch();
  }
};

// The arrays kept for rings and those kept for open paths: a polyline's
// buffer stashes both, of different sizes, and arrays shared between them
// would be shrunk for one and filled in afresh for the other every time.
template <bool Closed>
struct Kind_scratch {
  Stash_scratch scratch;
};

// The thread's arrays for one stash or restore, trimmed to their cap and
// handed back when it is done (a nested use gets arrays of its own).
struct Scratch_use {
  Stash_scratch scratch;
  const bool closed;
  explicit Scratch_use(bool rings) : closed(rings)
  {
    if (closed)
      take<true>();
    else
      take<false>();
  }
  ~Scratch_use()
  {
    scratch.release_if_large();
    if (closed)
      give<true>();
    else
      give<false>();
  }
  template <bool Closed>
  void take()
  {
    Kind_scratch<Closed> kept;
    if (Thread_scratch<Kind_scratch<Closed>>::take(kept))
      scratch = std::move(kept.scratch);
  }
  template <bool Closed>
  void give()
  {
    Kind_scratch<Closed> kept;
    kept.scratch = std::move(scratch);
    Thread_scratch<Kind_scratch<Closed>>::give(std::move(kept));
  }
};

// Reads the rings' coordinates into raw, the start of each path with
// vertices into raw_starts (the vertex count last) and the end of each
// segment into raw_end, segment i running from raw[i] to raw_end[i], and
// builds the raw segments' grid. The grid serves the loop cutting and, as
// the cut rings' segments lie on the raw ones, the stretches' test too.
void read_raw_rings(const Multi_path& rings, bool closed, Stash_scratch& scratch)
{
  const int raw_count = rings.get_point_count();
  std::vector<Point_2D>& raw = scratch.raw;
  raw.resize(static_cast<std::size_t>(raw_count));
  rings.query_coordinates(raw.data(), raw_count, 0, raw_count);
  std::vector<int>& raw_starts = scratch.raw_starts;
  raw_starts.clear();
  for (int p = 0; p < rings.get_path_count(); ++p)
    if (rings.get_path_size(p) > 0)
      raw_starts.push_back(rings.get_path_start(p));
  raw_starts.push_back(raw_count);
  std::vector<Point_2D>& raw_end = scratch.raw_end;
  raw_end.resize(raw.size());
  // Each segment ends where the next starts, copied as a range; a ring's
  // last closes on its first vertex, and an open path's last vertex starts
  // no segment: it stands as a point.
  for (std::size_t r = 0; r + 1 < raw_starts.size(); ++r) {
    const int s = raw_starts[r], e = raw_starts[r + 1];
    std::copy(raw.begin() + s + 1, raw.begin() + e, raw_end.begin() + s);
    raw_end[e - 1] = closed ? raw[s] : raw[e - 1];
  }
  scratch.segments.build(raw, raw_end);
}

// Cuts the isolated loops off the raw rings into scratch.cut, or, where
// no loop is to be cut, leaves it saying so (cut.any false, nothing gone).
void cut_isolated_loops_if(bool cut_rings, double margin, Stash_scratch& scratch)
{
  Cut_rings& cut = scratch.cut;
  if (cut_rings) {
    cut_isolated_loops(scratch.raw, scratch.raw_end, scratch.raw_starts, scratch.segments, margin,
                       cut);
  } else {
    cut.xy.clear();
    cut.starts.clear();
    cut.origin.clear();
    cut.gone.assign(scratch.raw.size(), 0);
    cut.any = false;
  }
}

// For each vertex k, the first segment from k on that is no longer than
// the margin (a path's last vertex counts as one): every stretch tried from
// a vertex asks, so it is found once.
void find_next_short(const std::vector<Point_2D>& xy, const std::vector<int>& starts, double margin,
                     std::vector<int>& next_short)
{
  const int n = static_cast<int>(xy.size());
  const int path_count = static_cast<int>(starts.size()) - 1;
  const double margin2 = margin * margin;
  next_short.resize(static_cast<std::size_t>(n) + 1);
  next_short[n] = n;
  for (int p = path_count - 1; p >= 0; --p) {
    const int s = starts[p], e = starts[p + 1];
    if (e == s)
      continue;
    // The answer for k + 1 is carried in a register rather than read back;
    // the last vertex is its own answer.
    int found = e - 1;
    next_short[e - 1] = found;
    for (int k = e - 2; k >= s; --k) {
      if (!((xy[k + 1] - xy[k]).sqr_length() > margin2))
        found = k;
      next_short[k] = found;
    }
  }
}

// The search along the rings (the cut ones where loops were cut) for the
// stretches to stash: a stretch's shape, its clearance from the raw
// segments, and the longest stretch from a vertex that passes.
class Stretch_search {
public:
  Stretch_search(const std::vector<Point_2D>& xy, const std::vector<int>& starts,
                 Stash_scratch& scratch, double margin, bool across, bool closed)
      : xy_(xy), starts_(starts), raw_(scratch.raw), raw_end_(scratch.raw_end),
        next_short_(scratch.next_short), segments_(scratch.segments), cut_(scratch.cut),
        cut_any_(scratch.cut.any), cut_origin_(scratch.cut.origin.data()), margin_(margin),
        across_(across), closed_(closed)
  {
  }

  // Appends the stretches found, path by path, to chains, and for each
  // whether it starts where the one before it ends.
  void run(std::vector<Chain>& chains, std::vector<char>& linked_to_previous);

private:
  // Segment i runs from vertex i to the next round its path; the stretches
  // tried lie in the path the search is in, from path_start_ to path_end_.
  int prev_(int i) const { return i == path_start_ ? path_end_ - 1 : i - 1; }
  int next_(int i) const { return i + 1 == path_end_ ? path_start_ : i + 1; }
  // The raw segment a vertex's segment lies on: uncut rings are the raw
  // ones, each vertex on its own raw segment.
  int origin_(int k) const { return cut_any_ ? cut_origin_[k] : k; }

  bool corner_ok_(const Chord_frame& f, int first, int last, bool at_first,
                  const Point_2D& far) const;
  bool shaped_(int first, int last, const Chain* linked, Chord_frame& f) const;
  bool clear_(int first, int last, const Chord_frame& f) const;
  template <class Test>
  int longest_(const Test& test, int i, int guess, int limit, const Chain* previous,
               Chord_frame& best_frame) const;

  const std::vector<Point_2D>& xy_;
  const std::vector<int>& starts_;
  const std::vector<Point_2D>& raw_;
  const std::vector<Point_2D>& raw_end_;
  const std::vector<int>& next_short_;
  Segment_grid& segments_;
  const Cut_rings& cut_;
  const bool cut_any_;
  const int* const cut_origin_;
  const double margin_;
  const bool across_;
  const bool closed_;
  int path_start_ = 0;
  int path_end_ = 0;
};

// Whether the segment from a stretch's end vertex corner to far meets the
// stretch there only: it leaves away from the stretch's side of the chord
// or beyond the chord's end, and keeps the margin from the stretch's other
// vertices.
bool Stretch_search::corner_ok_(const Chord_frame& f, int first, int last, bool at_first,
                                const Point_2D& far) const
{
  const std::vector<Point_2D>& xy = xy_;
  const double margin = margin_;
  const Point_2D& corner = xy[at_first ? first : last];
  const Point_2D& other = xy[at_first ? last : first];
  const Point_2D l = f.local(far);
  if (across_) {
    // The stretch may leave its end on either side of the chord: the
    // neighbour must leave behind the chord's end, clear of the chord and
    // of the stretch's end segment, whose far vertex and everything after
    // it lie more than the margin ahead.
    if (!(at_first ? l.x < 0.0 : l.x > f.length))
      return false;
    const Point_2D& near = xy[at_first ? first + 1 : last - 1];
    return Point_2D::distance(far, corner) > margin &&
           distance_to_segment(far, corner, other) > margin &&
           distance_to_segment(other, corner, far) > margin &&
           distance_to_segment(far, corner, near) > margin &&
           distance_to_segment(near, corner, far) > margin;
  }
  if (!(at_first ? (l.x < 0.0 || l.y < 0.0) : (l.x > f.length || l.y < 0.0)))
    return false;
  if (!(Point_2D::distance(far, corner) > margin) ||
      !(distance_to_segment(far, corner, other) > margin) ||
      !(distance_to_segment(other, corner, far) > margin))
    return false;
  // The inner vertices lie more than the margin on the stretch's side of
  // the chord; a segment across the chord keeps that far from them, one
  // behind the corner at least as far as the nearest inner vertex is
  // ahead of it (the stretch is monotone along the chord).
  if (l.y < 0.0)
    return true;
  const double ahead = at_first ? f.local(xy[first + 1]).x : f.length - f.local(xy[last - 1]).x;
  return ahead > margin;
}

// Vertices first to last (first < last within one path) as a stretch:
// monotone along the chord, strictly on one side of it, its ends meeting
// the neighbouring segments only there (shaped), and no other segment
// near it (clear).
// A stretch that starts where the previous one ends (linked) also has
// that one's chord for a neighbour, and is its neighbour in turn; both
// the chords and the segments they stand for must pass, so that either
// stretch may later stay as it is.
bool Stretch_search::shaped_(int first, int last, const Chain* linked, Chord_frame& f) const
{
  const std::vector<Point_2D>& xy = xy_;
  const double margin = margin_;
  const Point_2D d = xy[last] - xy[first];
  f.origin = xy[first];
  f.length = d.length();
  if (!(f.length > margin))
    return false;
  f.u = d * (1.0 / f.length);
  if (next_short_[first] < last)
    return false;
  bool bad = false;
  if (across_) {
    // A graph over some direction whose every segment advances more than
    // the margin along it, so that no vertex comes near a segment of the
    // stretch but its own two; the chord, their sum, is one too. The
    // chord's own direction gives the narrowest box; where a wobbling
    // boundary has segments that do not advance along it, the frame
    // takes the middle of the directions that every segment advances
    // along, narrowed segment by segment from the chord's half plane.
    bool along_chord = true;
    for (int k = first; k < last && along_chord; ++k)
      along_chord = (xy[k + 1] - xy[k]).dot_product(f.u) > margin;
    if (!along_chord) {
      Point_2D lo(d.y, -d.x), hi(-d.y, d.x);
      for (int k = first; k < last; ++k) {
        const Point_2D s = xy[k + 1] - xy[k];
        const bool lo_ok = lo.dot_product(s) > 0.0, hi_ok = hi.dot_product(s) > 0.0;
        if (!lo_ok && !hi_ok)
          return false;
        if (!lo_ok)
          lo = Point_2D(s.y, -s.x);
        else if (!hi_ok)
          hi = Point_2D(-s.y, s.x);
      }
      const Point_2D axis = lo * (1.0 / lo.length()) + hi * (1.0 / hi.length());
      const double axis_length = axis.length();
      if (!(axis_length > 0.0))
        return false;
      f.u = axis * (1.0 / axis_length);
    }
    f.side = 1.0;
    f.length = d.dot_product(f.u);
    const double end = f.u.cross_product(d);
    double low = std::min(0.0, end), height = std::max(0.0, end);
    for (int k = first; k < last; ++k) {
      bad |= !((xy[k + 1] - xy[k]).dot_product(f.u) > margin);
      if (k > first) {
        const double c = f.u.cross_product(xy[k] - f.origin);
        low = std::min(low, c);
        height = std::max(height, c);
      }
    }
    if (bad || !(f.length > margin))
      return false;
    f.low = low;
    f.height = height;
  } else {
    // One pass without early exits, which the searches' short stretches
    // do not pay for: every segment advances along the chord and every
    // inner vertex lies more than margin on the side of the first.
    f.side = f.u.cross_product(xy[first + 1] - f.origin) > 0.0 ? 1.0 : -1.0;
    bad = !((xy[first + 1] - xy[first]).dot_product(f.u) > 0.0);
    double height = 0.0;
    int k = first + 1;
#if defined(__SSE2__)
    // Two vertices a step, each lane doing the plain loop's arithmetic;
    // the lanes' heights are combined at the end, which gives the plain
    // loop's unless something was bad (a NaN among them makes it so),
    // when the height is not wanted.
    {
      const __m128d ux = _mm_set1_pd(f.u.x), uy = _mm_set1_pd(f.u.y);
      const __m128d ox = _mm_set1_pd(f.origin.x), oy = _mm_set1_pd(f.origin.y);
      const __m128d side = _mm_set1_pd(f.side), low = _mm_set1_pd(margin), zero = _mm_setzero_pd();
      __m128d good = _mm_castsi128_pd(_mm_set1_epi32(-1));
      __m128d top = zero;
      for (; k + 1 < last; k += 2) {
        const __m128d p0 = _mm_loadu_pd(&xy[k].x), p1 = _mm_loadu_pd(&xy[k + 1].x);
        const __m128d p2 = _mm_loadu_pd(&xy[k + 2].x);
        const __m128d x = _mm_unpacklo_pd(p0, p1), y = _mm_unpackhi_pd(p0, p1);
        const __m128d xn = _mm_unpacklo_pd(p1, p2), yn = _mm_unpackhi_pd(p1, p2);
        const __m128d c = _mm_mul_pd(
            side, _mm_sub_pd(_mm_mul_pd(ux, _mm_sub_pd(y, oy)), _mm_mul_pd(uy, _mm_sub_pd(x, ox))));
        const __m128d dot =
            _mm_add_pd(_mm_mul_pd(_mm_sub_pd(xn, x), ux), _mm_mul_pd(_mm_sub_pd(yn, y), uy));
        good = _mm_and_pd(good, _mm_and_pd(_mm_cmpgt_pd(dot, zero), _mm_cmpgt_pd(c, low)));
        // maxpd(c, top) is c > top ? c : top, as std::max(top, c) is.
        top = _mm_max_pd(c, top);
      }
      bad |= _mm_movemask_pd(good) != 3;
      height = std::max(_mm_cvtsd_f64(top), _mm_cvtsd_f64(_mm_unpackhi_pd(top, top)));
    }
#endif
    for (; k < last; ++k) {
      const double c = f.side * f.u.cross_product(xy[k] - f.origin);
      bad |= !((xy[k + 1] - xy[k]).dot_product(f.u) > 0.0) | !(c > margin);
      height = std::max(height, c);
    }
    if (bad)
      return false;
    f.low = 0.0;
    f.height = height;
  }
  const int before = prev_(first);
  const int after = next_(last);
  if (!corner_ok_(f, first, last, true, xy[before]) ||
      !corner_ok_(f, first, last, false, xy[after]))
    return false;
  return linked == nullptr ||
         (corner_ok_(f, first, last, true, xy[linked->first]) &&
          corner_ok_(linked->frame, linked->first, linked->last, false, xy[last]));
}

// Whether no other segment comes near the stretch in frame f.
bool Stretch_search::clear_(int first, int last, const Chord_frame& f) const
{
  const int before = prev_(first);
  Point_2D box[4];
  f.corners(margin_, box);
  // Raw segments: the stretch's own lie on origin[first] ..
  // origin[last - 1] (with the cut loops between them), its neighbours on
  // origin[before] and origin[last]; the rest lie under the cut rings'
  // other segments or were cut off.
  const int own_first = origin_(first), own_last = origin_(last - 1);
  const int left = origin_(before), right = origin_(last);
  return segments_.all_but_of_quad(box, own_first, own_last, [&](int s) {
    if (s == left || s == right || cut_.gone[s])
      return true;
    return !f.meets(raw_[s], raw_end_[s], margin_);
  });
}

// The longest stretch from i to at most limit that passes test, or -1.
// Neighbouring stretches tend to be alike: the search starts from the
// guessed length (the last stretch's), doubling or halving, then bisects.
template <class Test>
int Stretch_search::longest_(const Test& test, int i, int guess, int limit, const Chain* previous,
                             Chord_frame& best_frame) const
{
  Chord_frame f;
  int best = -1, fail = -1;
  int k = std::min(std::max(guess, 2), limit - i);
  if (test(i, i + k, previous, f)) {
    best = i + k;
    best_frame = f;
    while (best < limit) {
      k *= 2;
      const int j = std::min(i + k, limit);
      if (!test(i, j, previous, f)) {
        fail = j;
        break;
      }
      best = j;
      best_frame = f;
    }
  } else {
    fail = i + k;
    for (k /= 2; k >= 2; k /= 2) {
      if (test(i, i + k, previous, f)) {
        best = i + k;
        best_frame = f;
        break;
      }
      fail = i + k;
    }
  }
  if (best < 0)
    return -1;
  if (fail < 0)
    fail = best + 1;
  // The longest stretch between the last that passed and the first
  // that failed.
  while (fail - best > 1) {
    const int mid = best + (fail - best) / 2;
    if (test(i, mid, previous, f)) {
      best = mid;
      best_frame = f;
    } else {
      fail = mid;
    }
  }
  return best;
}

void Stretch_search::run(std::vector<Chain>& chains, std::vector<char>& linked_to_previous)
{
  const auto shaped = [this](int first, int last, const Chain* linked, Chord_frame& f) {
    return shaped_(first, last, linked, f);
  };
  const auto qualifies = [this](int first, int last, const Chain* linked, Chord_frame& f) {
    return shaped_(first, last, linked, f) && clear_(first, last, f);
  };
  const int path_count = static_cast<int>(starts_.size()) - 1;
  for (int p = 0; p < path_count; ++p) {
    const int s = starts_[p], e = starts_[p + 1];
    path_start_ = s;
    path_end_ = e;
    // A stretch never takes a path's last vertex, so that a ring keeps at
    // least three; on an open path it takes neither end, so that it has a
    // segment on either side.
    int i = closed_ ? s : s + 1;
    bool linked = false;
    int guess = 2;
    while (i + 2 <= e - 2) {
      const Chain* previous = linked ? &chains.back() : nullptr;
      // Most stretches meet nothing: the search runs on their shape alone
      // and asks the grid once, and only when something comes near looks
      // again with both tests, among the shorter ones.
      Chord_frame best_frame;
      int best = longest_(shaped, i, guess,
                          std::min(i + (across_ ? max_across_segments : max_chain_segments), e - 2),
                          previous, best_frame);
      if (best >= 0 && !clear_(i, best, best_frame))
        best =
            best - 1 >= i + 2 ? longest_(qualifies, i, guess, best - 1, previous, best_frame) : -1;
      if (best < 0) {
        ++i;
        linked = false;
        continue;
      }
      guess = best - i;
      chains.push_back(Chain{i, best, best_frame});
      linked_to_previous.push_back(linked ? 1 : 0);
      i = best;
      linked = true;
    }
  }
}

// Each stretch was checked against the rings' own segments; the chords
// that stand in for the others must keep away from it too. scratch.keep
// says for each stretch whether it does.
void keep_clear_of_chords(const std::vector<Point_2D>& xy, double margin, Stash_scratch& scratch)
{
  const std::vector<Chain>& chains = scratch.chains;
  const std::vector<char>& linked_to_previous = scratch.linked_to_previous;
  std::vector<Point_2D>& chord_a = scratch.chord_a;
  std::vector<Point_2D>& chord_b = scratch.chord_b;
  chord_a.clear();
  chord_b.clear();
  for (const Chain& c : chains) {
    chord_a.push_back(xy[c.first]);
    chord_b.push_back(xy[c.last]);
  }
  Segment_grid& chords = scratch.chords;
  chords.build(chord_a, chord_b);
  std::vector<char>& keep = scratch.keep;
  keep.assign(chains.size(), 1);
  for (std::size_t k = 0; k < chains.size(); ++k) {
    Point_2D box[4];
    chains[k].frame.corners(margin, box);
    // A linked neighbour's chord shares an end with this stretch and was
    // checked as its neighbour.
    const std::size_t before = linked_to_previous[k] ? k - 1 : k;
    const std::size_t after = k + 1 < chains.size() && linked_to_previous[k + 1] ? k + 1 : k;
    keep[k] = chords.all_but_of_quad(box, 0, -1, [&](int c) {
      const auto u = static_cast<std::size_t>(c);
      return u == k || u == before || u == after ||
             !chains[k].frame.meets(chord_a[c], chord_b[c], margin);
    });
  }
}

// The rings like rings but the inner vertices of the kept stretches, which
// come in path order: each path's vertices up to a stretch's first, then on
// from its last. vertex_count is the number of vertices that stay.
std::shared_ptr<Multi_path> without_kept_stretches(const Multi_path& rings,
                                                   const std::vector<Point_2D>& xy,
                                                   const std::vector<int>& starts, int vertex_count,
                                                   Stash_scratch& scratch)
{
  const std::vector<Chain>& chains = scratch.chains;
  const std::vector<char>& keep = scratch.keep;
  std::shared_ptr<Multi_path> out = same_kind(rings);
  Multi_path_impl& dst = *static_cast<Multi_path_impl*>(out->get_impl_());
  dst.reserve(vertex_count);
  std::vector<Point_2D>& kept = scratch.kept;
  const int path_count = static_cast<int>(starts.size()) - 1;
  std::size_t k = 0;
  for (int p = 0; p < path_count; ++p) {
    const int s = starts[p], e = starts[p + 1];
    kept.clear();
    int from = s;
    for (; k < chains.size() && chains[k].first < e; ++k) {
      if (!keep[k])
        continue;
      kept.insert(kept.end(), xy.begin() + from, xy.begin() + chains[k].first + 1);
      from = chains[k].last;
    }
    kept.insert(kept.end(), xy.begin() + from, xy.begin() + e);
    dst.add_path(kept.data(), static_cast<int>(kept.size()), true);
  }
  return out;
}

} // namespace

std::shared_ptr<Multi_path> Chain_stash::stash(const Multi_path& rings, double margin, bool across)
{
  // Rings close by themselves; the paths of a polyline are open.
  const bool closed = rings.get_geometry_type() == Geometry::enum_polygon;
  m_ends.clear();
  m_inner.clear();
  m_inner_start.clear();
  m_cut_loops = false;
  if (rings.get_point_count() < min_ring_vertices)
    return nullptr;
  Scratch_use use(closed);
  Stash_scratch& scratch = use.scratch;
  read_raw_rings(rings, closed, scratch);
  // Loops are cut off rings only: in a polyline every loop is its own.
  cut_isolated_loops_if(closed && !across, margin, scratch);
  const Cut_rings& cut = scratch.cut;
  m_cut_loops = cut.any;
  const std::vector<Point_2D>& xy = cut.any ? cut.xy : scratch.raw;
  const std::vector<int>& starts = cut.any ? cut.starts : scratch.raw_starts;
  find_next_short(xy, starts, margin, scratch.next_short);

  std::vector<Chain>& chains = scratch.chains;
  chains.clear();
  scratch.linked_to_previous.clear();
  Stretch_search(xy, starts, scratch, margin, across, closed)
      .run(chains, scratch.linked_to_previous);
  keep_clear_of_chords(xy, margin, scratch);

  const std::vector<char>& keep = scratch.keep;
  std::size_t inner_count = 0, kept_count = 0;
  for (std::size_t k = 0; k < chains.size(); ++k) {
    if (keep[k]) {
      inner_count += static_cast<std::size_t>(chains[k].last - chains[k].first - 1);
      ++kept_count;
    }
  }
  m_inner.reserve(inner_count);
  m_inner_start.reserve(kept_count + 1);
  m_ends.reserve(2 * kept_count);
  for (std::size_t k = 0; k < chains.size(); ++k) {
    if (!keep[k])
      continue;
    const Chain& c = chains[k];
    const int index = static_cast<int>(m_inner_start.size());
    m_inner_start.push_back(static_cast<int>(m_inner.size()));
    m_ends.push_back(End{xy[c.first], xy[c.last], index, true});
    m_ends.push_back(End{xy[c.last], xy[c.first], index, false});
    m_inner.insert(m_inner.end(), xy.begin() + c.first + 1, xy.begin() + c.last);
  }
  m_inner_start.push_back(static_cast<int>(m_inner.size()));
  if (m_inner.empty() && !cut.any)
    return nullptr;
  std::sort(m_ends.begin(), m_ends.end(),
            [](const End& a, const End& b) { return less_xy(a.at, b.at); });
  return without_kept_stretches(
      rings, xy, starts, static_cast<int>(xy.size()) - static_cast<int>(m_inner.size()), scratch);
}

std::shared_ptr<Multi_path> Chain_stash::restore(const Multi_path& simplified) const
{
  const bool closed = simplified.get_geometry_type() == Geometry::enum_polygon;
  const int n = simplified.get_point_count();
  // The thread's working arrays, which the stash is done with.
  Scratch_use use(closed);
  Stash_scratch& scratch = use.scratch;
  std::vector<Point_2D>& xy = scratch.simplified;
  xy.resize(static_cast<std::size_t>(n));
  simplified.query_coordinates(xy.data(), n, 0, n);
  std::shared_ptr<Multi_path> out = same_kind(simplified);
  Multi_path_impl& dst = *static_cast<Multi_path_impl*>(out->get_impl_());
  dst.reserve(n + static_cast<int>(m_inner.size()));
  std::vector<Point_2D>& path = scratch.kept;
  for (int p = 0; p < simplified.get_path_count(); ++p) {
    const int s = simplified.get_path_start(p), e = simplified.get_path_end(p);
    path.clear();
    for (int i = s; i < e; ++i) {
      const Point_2D& a = xy[i];
      path.push_back(a);
      if (i + 1 == e && !closed)
        break;
      const Point_2D& b = xy[i + 1 == e ? s : i + 1];
      auto range = std::equal_range(m_ends.begin(), m_ends.end(), End{a, b, 0, false},
                                    [](const End& x, const End& y) { return less_xy(x.at, y.at); });
      for (auto it = range.first; it != range.second; ++it) {
        if (it->other != b)
          continue;
        const auto from = m_inner.begin() + m_inner_start[it->chain];
        const auto to = m_inner.begin() + m_inner_start[it->chain + 1];
        if (it->first)
          path.insert(path.end(), from, to);
        else
          path.insert(path.end(), std::make_reverse_iterator(to), std::make_reverse_iterator(from));
        break;
      }
    }
    if (path.empty())
      continue;
    dst.add_path(path.data(), static_cast<int>(path.size()), true);
  }
  return out;
}

} // namespace Geometry
} // namespace Wexo_ostrel
