// The sweep and brute-force states of the envelope intersector.
#include "index/envelope_2d_intersector_impl.h"

#include "index/bucket_sort.h"
#include "index/thread_scratch.h"

#include "geometry/geometry_exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Geometry {

namespace {
constexpr int brute_force_limit = 10;

// The first position from k on whose extent [xmin, xmax] meets [lo, hi], or
// n. Hits are rare, so four extents are compared per branch.
size_t first_meeting(const double* xmin, const double* xmax, size_t k, size_t n, double lo,
                     double hi)
{
#if defined(__SSE2__)
  const __m128d vlo = _mm_set1_pd(lo), vhi = _mm_set1_pd(hi);
  for (; k + 4 <= n; k += 4) {
    const __m128d m01 = _mm_and_pd(_mm_cmple_pd(_mm_loadu_pd(xmin + k), vhi),
                                   _mm_cmple_pd(vlo, _mm_loadu_pd(xmax + k)));
    const __m128d m23 = _mm_and_pd(_mm_cmple_pd(_mm_loadu_pd(xmin + k + 2), vhi),
                                   _mm_cmple_pd(vlo, _mm_loadu_pd(xmax + k + 2)));
    const int m = _mm_movemask_pd(m01) | (_mm_movemask_pd(m23) << 2);
    if (m != 0)
      return k + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(m)));
  }
#endif
  for (; k < n; ++k)
    if ((xmin[k] <= hi) & (lo <= xmax[k]))
      return k;
  return n;
}

// The x extent [xmin, xmax] of a tree query, widened by the tolerance. An
// infinite tolerance widens it over the whole line, an infinite bound
// included, where the widened bound would be NaN (inf - inf).
Envelope_1D widened(double xmin, double xmax, double tolerance)
{
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (tolerance == inf)
    return Envelope_1D{-inf, inf};
  return Envelope_1D{xmin - tolerance, xmax + tolerance};
}
} // namespace

Envelope_2D_intersector_impl::Envelope_2D_intersector_impl()
{
  using Kept = Thread_scratch<Colour, 2>;
  if (Kept::take(m_red))
    m_red.clear_for_reuse();
  if (Kept::take(m_blue))
    m_blue.clear_for_reuse();
}

Envelope_2D_intersector_impl::~Envelope_2D_intersector_impl()
{
  // Blue first, so that the next intersector's red colour (the one every
  // run uses) starts on this one's red storage.
  using Kept = Thread_scratch<Colour, 2>;
  if (m_blue.clear_for_reuse() <= max_kept_colour_bytes_)
    Kept::give(std::move(m_blue));
  if (m_red.clear_for_reuse() <= max_kept_colour_bytes_)
    Kept::give(std::move(m_red));
}

std::size_t Envelope_2D_intersector_impl::Colour::clear_for_reuse()
{
  iterator.reset();
  tree.reset();
  std::size_t bytes = 0;
  envelopes.clear();
  bytes += capacity_bytes(envelopes);
  elements.clear();
  sorted_end_indices.clear();
  queued_nodes.clear();
  bytes += (static_cast<std::size_t>(elements.capacity()) +
            static_cast<std::size_t>(sorted_end_indices.capacity()) +
            static_cast<std::size_t>(queued_nodes.capacity())) *
           sizeof(int);
  sorted_keys.clear();
  keyed_ends.clear();
  keyed_spread.clear();
  bucket_starts.clear();
  top_boxes.clear();
  active_xmin.clear();
  active_xmax.clear();
  active_index.clear();
  active_slot.clear();
  bytes += capacity_bytes(sorted_keys) + capacity_bytes(keyed_ends) + capacity_bytes(keyed_spread) +
           capacity_bytes(bucket_starts) + capacity_bytes(top_boxes) + capacity_bytes(active_xmin) +
           capacity_bytes(active_xmax) + capacity_bytes(active_index) + capacity_bytes(active_slot);
  tolerance = 0;
  queued_list = -1; // a list of the intersector that made it
  sweep_index = -1;
  prepared = false;
  tree_ready = false;
  return bytes;
}

void Envelope_2D_intersector_impl::set_tolerance(double tolerance)
{
  if (tolerance < 0)
    throw_invalid_argument_exception(message_text("negative tolerance ", tolerance).c_str());
  m_tolerance = tolerance;
}

bool Envelope_2D_intersector_impl::pair_test_(const Envelope_2D& a, const Envelope_2D& b) const
{
  if (!is_usable_(a) || !is_usable_(b))
    return false;
  if (m_tolerance == std::numeric_limits<double>::infinity())
    return true;
  Envelope_2D inflated = a;
  inflated.inflate(m_tolerance, m_tolerance);
  return inflated.is_intersecting(b);
}

// The ends ascending by key, a bottom before a top of the same key (so that
// the sweep, walking down from the last, meets tops first and touching
// envelopes pair), with the keys in that order beside them.
void Envelope_2D_intersector_impl::sort_ends_(Colour& c)
{
  Dynamic_array<int, 10>& ends = c.sorted_end_indices;
  const int m = ends.size();
  std::vector<Keyed_end>& keyed = c.keyed_ends;
  keyed.resize(static_cast<size_t>(m));
  const double half = c.tolerance * 0.5;
  for (int k = 0; k < m; ++k) {
    const int end = ends[k];
    const Envelope_2D& e = c.envelopes[static_cast<size_t>(end >> 1)];
    keyed[static_cast<size_t>(k)] = Keyed_end{(end & 1) != 0 ? e.ymax + half : e.ymin - half, end};
  }
  if (!std::isfinite(half)) {
    // An infinite tolerance widens every envelope over the whole line, an
    // infinite bound included, where the sum is NaN (inf - inf). A NaN
    // tolerance makes every key NaN; its ends are placed the same way. A
    // NaN key would leave the order undefined, and a bottom sorted before
    // its top would leave the sweep before it entered.
    for (Keyed_end& k : keyed)
      if (std::isnan(k.key))
        k.key = (k.end & 1) != 0 ? std::numeric_limits<double>::infinity()
                                 : -std::numeric_limits<double>::infinity();
  }
  bucket_sort_by_key(
      keyed, c.keyed_spread, c.bucket_starts, [](const Keyed_end& e) { return e.key; },
      [](const Keyed_end& a, const Keyed_end& b) {
        return a.key < b.key || (a.key == b.key && (a.end & 1) == 0 && (b.end & 1) != 0);
      });
  c.sorted_keys.resize(static_cast<size_t>(m));
  for (int k = 0; k < m; ++k) {
    ends[k] = keyed[static_cast<size_t>(k)].end;
    c.sorted_keys[static_cast<size_t>(k)] = keyed[static_cast<size_t>(k)].key;
  }
}

// Construction.

void Envelope_2D_intersector_impl::delete_queue_(Colour& c)
{
  if (c.queued_list != -1) {
    m_queued_lists.delete_list(c.queued_list);
    c.queued_list = -1;
  }
  c.queued_nodes.clear();
}

void Envelope_2D_intersector_impl::reset_()
{
  m_b_adding = m_b_adding_red = m_b_adding_blue = false;
  m_b_done = true;
  m_red.sweep_index = -1;
  m_blue.sweep_index = -1;
  delete_queue_(m_red);
  delete_queue_(m_blue);
}

void Envelope_2D_intersector_impl::start_(Colour& c)
{
  reset_();
  c.elements.clear();
  c.envelopes.clear();
  c.prepared = false;
}

void Envelope_2D_intersector_impl::add_(bool open, Colour& c, int element,
                                        const Envelope_2D& envelope)
{
  if (!open)
    throw_invalid_call_exception("");
  c.elements.add(element);
  c.envelopes.push_back(envelope);
}

void Envelope_2D_intersector_impl::start_construction()
{
  start_(m_red);
  m_b_adding = true;
}

void Envelope_2D_intersector_impl::add_envelope(int element, const Envelope_2D& envelope)
{
  add_(m_b_adding, m_red, element, envelope);
}

void Envelope_2D_intersector_impl::end_construction()
{
  if (!m_b_adding)
    throw_invalid_call_exception("");
  m_b_adding = false;
  if (m_red.count() > 0) {
    m_function = State::initialize;
    m_b_done = false;
  }
}

// With no run yet, or the other colour's new set still waiting, both sets
// are new; otherwise only this colour's is.
void Envelope_2D_intersector_impl::end_colour_(bool& adding, State other_new, State self_new)
{
  if (!adding)
    throw_invalid_call_exception("");
  adding = false;
  if (m_red.count() == 0 || m_blue.count() == 0)
    return;
  if (m_function == State::none || m_function == other_new)
    m_function = State::initialize_red_blue;
  else if (m_function != State::initialize_red_blue)
    m_function = self_new;
  m_b_done = false;
}

void Envelope_2D_intersector_impl::start_red_construction()
{
  start_(m_red);
  m_b_adding_red = true;
}

void Envelope_2D_intersector_impl::add_red_envelope(int element, const Envelope_2D& envelope)
{
  add_(m_b_adding_red, m_red, element, envelope);
}

void Envelope_2D_intersector_impl::end_red_construction()
{
  end_colour_(m_b_adding_red, State::initialize_blue, State::initialize_red);
}

void Envelope_2D_intersector_impl::start_blue_construction()
{
  start_(m_blue);
  m_b_adding_blue = true;
}

void Envelope_2D_intersector_impl::add_blue_envelope(int element, const Envelope_2D& envelope)
{
  add_(m_b_adding_blue, m_blue, element, envelope);
}

void Envelope_2D_intersector_impl::end_blue_construction()
{
  end_colour_(m_b_adding_blue, State::initialize_red, State::initialize_blue);
}

// Sweep preparation.

// Sorts the colour's y end points. Unusable envelopes get no end points:
// they are never activated.
void Envelope_2D_intersector_impl::prepare_(Colour& c)
{
  const int n = c.count();
  c.sorted_end_indices.clear();
  if (c.sorted_end_indices.capacity() < 2 * n)
    c.sorted_end_indices.set_capacity(2 * n);
  c.tolerance = m_tolerance;
  for (int i = 0; i < n; ++i) {
    if (is_usable_(c.envelopes[static_cast<size_t>(i)])) {
      c.sorted_end_indices.add(2 * i);
      c.sorted_end_indices.add(2 * i + 1);
    }
  }
  sort_ends_(c);
  c.sweep_index = c.sorted_end_indices.size();
  delete_queue_(c);
  c.prepared = true;
  c.tree_ready = false;
}

// Sweeps a prepared colour again from the top.
void Envelope_2D_intersector_impl::rewind_(Colour& c)
{
  c.sweep_index = c.sorted_end_indices.size();
  delete_queue_(c);
}

// Builds the interval tree over the x extents on its first use after the
// set changed, else empties it of an earlier run's active intervals.
// Unusable envelopes get a placeholder interval, so that tree indices stay
// envelope indices.
void Envelope_2D_intersector_impl::begin_tree_(Colour& c)
{
  if (c.tree_ready) {
    if (c.tree->size() > 0)
      c.tree->reset();
    return;
  }
  if (!c.tree)
    c.tree = std::make_unique<Interval_tree_impl>(true);
  const int n = c.count();
  c.tree->start_construction();
  for (int i = 0; i < n; ++i) {
    const Envelope_2D& e = c.envelopes[static_cast<size_t>(i)];
    if (is_usable_(e))
      c.tree->add_interval(e.xmin, e.xmax);
    else
      c.tree->add_interval(0.0, 0.0);
  }
  c.tree->end_construction();
  if (!c.iterator)
    c.iterator = c.tree->get_iterator();
  c.tree_ready = true;
}

// Walks the end points in sweep order counting what the flat scans would
// test: at each top, the other colour's active envelopes. The flat sweep
// pays while that stays within a few tree descents per top.
bool Envelope_2D_intersector_impl::flat_sweep_pays_(bool red_red) const
{
  if (!(m_tolerance >= 0))
    return false;
  const Dynamic_array<int, 10>& red_ends = m_red.sorted_end_indices;
  const Dynamic_array<int, 10>& blue_ends = m_blue.sorted_end_indices;
  int ri = red_ends.size();
  int bi = red_red ? 0 : blue_ends.size();
  const long long events = static_cast<long long>(ri) + bi;
  int depth = 1;
  while ((1LL << depth) < events)
    ++depth;
  const long long limit = 8LL * events * depth;
  long long active[2] = {0, 0}; // red, blue
  long long cost = 0;
  while (ri > 0 && (red_red || bi > 0)) {
    const bool red = red_red || red_goes_first_(ri - 1, bi - 1);
    const int e = red ? red_ends[--ri] : blue_ends[--bi];
    long long& own = active[red ? 0 : 1];
    if ((e & 1) != 0) {
      cost += red_red ? own : active[red ? 1 : 0];
      if (cost > limit)
        return false;
      ++own;
    } else {
      --own;
    }
  }
  return true;
}

// The x extents of the tops are copied into sweep order once: read at each
// top in turn, from the envelopes they would be a cache miss each. Bottoms
// need no copy (they leave through their active slot), so the copy holds
// one box an envelope, and the sweep takes them from the last.
void Envelope_2D_intersector_impl::begin_flat_(Colour& c)
{
  c.active_xmin.clear();
  c.active_xmax.clear();
  c.active_index.clear();
  c.active_slot.assign(static_cast<size_t>(c.count()), -1);
  const int ends = c.sorted_end_indices.size();
  c.top_boxes.clear();
  c.top_boxes.reserve(static_cast<size_t>(ends / 2));
  for (int k = 0; k < ends; ++k) {
    const int end = c.sorted_end_indices[k];
    if ((end & 1) == 0)
      continue;
    const Envelope_2D& e = c.envelopes[static_cast<size_t>(end >> 1)];
    c.top_boxes.push_back(Active_box{e.xmin, e.xmax, end >> 1});
  }
}

// Both colours (red only in red-red mode) are prepared and rewound.
void Envelope_2D_intersector_impl::begin_sweep_(bool red_red)
{
  m_scan_self = m_scan_other = nullptr;
  if (flat_sweep_pays_(red_red)) {
    m_b_flat_red_red = red_red;
    begin_flat_(m_red);
    if (!red_red)
      begin_flat_(m_blue);
    m_function = State::sweep_flat;
    return;
  }
  begin_tree_(m_red);
  if (red_red) {
    m_function = State::sweep;
    return;
  }
  begin_tree_(m_blue);
  m_function = State::sweep_red_blue;
}

// Runs the flat sweep to the next pair. An envelope's top end point scans
// the other colour's active list (its own in red-red mode) and then joins
// its own list; its bottom end point leaves it.
bool Envelope_2D_intersector_impl::sweep_flat_()
{
  for (;;) {
    if (m_scan_self != nullptr) {
      const Colour& other = *m_scan_other;
      const size_t n = other.active_index.size();
      const size_t k = first_meeting(other.active_xmin.data(), other.active_xmax.data(), m_scan_pos,
                                     n, m_scan_xmin, m_scan_xmax);
      if (k < n) {
        m_scan_pos = k + 1;
        if (m_scan_self == &m_blue) {
          m_envelope_handle_a = other.active_index[k];
          m_envelope_handle_b = m_scan_index;
        } else {
          m_envelope_handle_a = m_scan_index;
          m_envelope_handle_b = other.active_index[k];
        }
        return false;
      }
      Colour& self = *m_scan_self;
      const Active_box& box = self.top_boxes.back();
      self.active_slot[static_cast<size_t>(m_scan_index)] =
          static_cast<int>(self.active_index.size());
      self.active_xmin.push_back(box.xmin);
      self.active_xmax.push_back(box.xmax);
      self.active_index.push_back(m_scan_index);
      self.top_boxes.pop_back();
      m_scan_self = nullptr;
    }
    Colour* self = &m_red;
    if (m_b_flat_red_red) {
      if (m_red.sweep_index == 0)
        return end_run_();
    } else {
      if (m_red.sweep_index == 0 || m_blue.sweep_index == 0)
        return end_run_();
      if (!red_goes_first_(m_red.sweep_index - 1, m_blue.sweep_index - 1))
        self = &m_blue;
    }
    const int e = self->sorted_end_indices[--self->sweep_index];
    const int i = e >> 1;
    if ((e & 1) != 0) {
      // The top's box stays last until the scan ends and it is activated.
      const Active_box& box = self->top_boxes.back();
      m_scan_self = self;
      m_scan_other = m_b_flat_red_red ? self : (self == &m_red ? &m_blue : &m_red);
      m_scan_index = i;
      m_scan_xmin = box.xmin - m_tolerance;
      m_scan_xmax = box.xmax + m_tolerance;
      // Widened by an infinite tolerance a box covers the whole line, an
      // infinite bound included, where the sums above give NaN (inf - inf).
      // Decided at each top, not once a run: a tolerance changed between
      // pairs counts from the next scan, as the sums do.
      if (m_tolerance == std::numeric_limits<double>::infinity()) {
        m_scan_xmin = -std::numeric_limits<double>::infinity();
        m_scan_xmax = std::numeric_limits<double>::infinity();
      }
      m_scan_pos = 0;
      continue;
    }
    // Tops come before bottoms (no tolerance is negative, no key is NaN), so
    // i is active.
    const size_t slot = static_cast<size_t>(self->active_slot[static_cast<size_t>(i)]);
    self->active_xmin[slot] = self->active_xmin.back();
    self->active_xmax[slot] = self->active_xmax.back();
    self->active_index[slot] = self->active_index.back();
    self->active_slot[static_cast<size_t>(self->active_index[slot])] = static_cast<int>(slot);
    self->active_xmin.pop_back();
    self->active_xmax.pop_back();
    self->active_index.pop_back();
  }
}

bool Envelope_2D_intersector_impl::end_run_()
{
  m_envelope_handle_a = m_envelope_handle_b = -1;
  m_b_done = true;
  return false;
}

bool Envelope_2D_intersector_impl::next()
{
  if (m_b_done)
    return false;
  while (step_()) {
  }
  return !m_b_done;
}

bool Envelope_2D_intersector_impl::step_()
{
  switch (m_function) {
  case State::none:
    return end_run_();
  case State::initialize:
    return initialize_();
  case State::initialize_red_blue:
    return initialize_red_blue_();
  case State::initialize_red:
    return initialize_one_(true);
  case State::initialize_blue:
    return initialize_one_(false);
  case State::sweep:
    return sweep_();
  case State::iterate:
    return iterate_();
  case State::sweep_red_blue:
    return sweep_red_blue_();
  case State::iterate_red:
    return iterate_red_();
  case State::iterate_blue:
    return iterate_blue_();
  case State::sweep_brute_force:
    return sweep_brute_force_();
  case State::iterate_brute_force:
    return iterate_brute_force_();
  case State::sweep_red_blue_brute_force:
    return sweep_red_blue_brute_force_();
  case State::iterate_red_blue_brute_force:
    return iterate_red_blue_brute_force_();
  case State::sweep_flat:
    return sweep_flat_();
  }
  return end_run_();
}

// Red-red mode.

bool Envelope_2D_intersector_impl::initialize_()
{
  m_envelope_handle_a = m_envelope_handle_b = -1;
  if (m_red.count() < brute_force_limit) {
    m_red.sweep_index = m_red.count();
    m_function = State::sweep_brute_force;
    return true;
  }
  prepare_(m_red);
  begin_sweep_(true);
  return true;
}

bool Envelope_2D_intersector_impl::sweep_()
{
  if (m_red.sweep_index == 0)
    return end_run_();
  const int e = m_red.sorted_end_indices[--m_red.sweep_index];
  const int i = e >> 1;
  if ((e & 1) != 0) {
    const Envelope_2D& env = m_red.envelopes[static_cast<size_t>(i)];
    m_red.iterator->reset_iterator(widened(env.xmin, env.xmax, m_tolerance), 0.0);
    m_envelope_handle_a = i;
    m_function = State::iterate;
    return true;
  }
  m_red.tree->remove(i);
  if (m_red.sweep_index == 0)
    return end_run_();
  return true;
}

// The next envelope of the queried tree that pairs with red envelope a;
// when there is none left, a becomes active and the sweep goes on.
bool Envelope_2D_intersector_impl::iterate_with_red_(Colour& queried, State sweep)
{
  int b = queried.iterator->next();
  if (b != -1) {
    m_envelope_handle_b = b;
    return false;
  }
  m_red.tree->insert(m_envelope_handle_a);
  m_function = sweep;
  return true;
}

bool Envelope_2D_intersector_impl::iterate_()
{
  return iterate_with_red_(m_red, State::sweep);
}

bool Envelope_2D_intersector_impl::sweep_brute_force_()
{
  if (m_red.sweep_index <= 0)
    return end_run_();
  m_blue.sweep_index = --m_red.sweep_index;
  m_function = State::iterate_brute_force;
  return true;
}

bool Envelope_2D_intersector_impl::iterate_brute_force_()
{
  const int i = m_red.sweep_index;
  const Envelope_2D& a = m_red.envelopes[static_cast<size_t>(i)];
  while (m_blue.sweep_index > 0) {
    const int j = --m_blue.sweep_index;
    if (pair_test_(a, m_red.envelopes[static_cast<size_t>(j)])) {
      m_envelope_handle_a = i;
      m_envelope_handle_b = j;
      return false;
    }
  }
  m_function = State::sweep_brute_force;
  return true;
}

// Red-blue mode.

bool Envelope_2D_intersector_impl::initialize_red_blue_()
{
  m_envelope_handle_a = m_envelope_handle_b = -1;
  if (m_red.count() < brute_force_limit || m_blue.count() < brute_force_limit) {
    m_red.sweep_index = m_red.count();
    m_function = State::sweep_red_blue_brute_force;
    return true;
  }
  prepare_(m_red);
  prepare_(m_blue);
  begin_sweep_(false);
  return true;
}

// One colour is new, the other unchanged. The unchanged one is swept again
// from its stored end points when an earlier sweep prepared them; after a
// brute-force run, or a red-red run that used the red tree, it has none and
// is prepared here too.
bool Envelope_2D_intersector_impl::initialize_one_(bool red)
{
  m_envelope_handle_a = m_envelope_handle_b = -1;
  if (m_red.count() < brute_force_limit || m_blue.count() < brute_force_limit) {
    m_red.sweep_index = m_red.count();
    m_function = State::sweep_red_blue_brute_force;
    return true;
  }
  Colour& fresh = red ? m_red : m_blue;
  Colour& kept = red ? m_blue : m_red;
  prepare_(fresh);
  // Stored end points sorted under another tolerance have other keys.
  if (kept.prepared && kept.tolerance == m_tolerance)
    rewind_(kept);
  else
    prepare_(kept);
  begin_sweep_(false);
  return true;
}

bool Envelope_2D_intersector_impl::sweep_red_blue_()
{
  if (m_red.sweep_index == 0 || m_blue.sweep_index == 0)
    return end_run_();
  return sweep_colour_(red_goes_first_(m_red.sweep_index - 1, m_blue.sweep_index - 1));
}

void Envelope_2D_intersector_impl::flush_queue_(Colour& c)
{
  if (c.queued_list == -1)
    return;
  for (int node = m_queued_lists.get_first(c.queued_list); node != -1;
       node = m_queued_lists.get_next(node)) {
    int index = m_queued_lists.get_data(node);
    c.tree->insert(index);
    c.queued_nodes[index] = -1;
  }
  m_queued_lists.clear(c.queued_list);
}

void Envelope_2D_intersector_impl::queue_(Colour& c, int index)
{
  if (c.queued_list == -1) {
    c.queued_list = m_queued_lists.create_list(0);
    c.queued_nodes.resize(c.count(), -1);
    for (int k = 0; k < c.count(); ++k)
      c.queued_nodes[k] = -1;
  }
  c.queued_nodes[index] = m_queued_lists.add_element(c.queued_list, index);
}

// Sweeps the next end point of one colour against the other colour's tree.
bool Envelope_2D_intersector_impl::sweep_colour_(bool red)
{
  Colour& self = red ? m_red : m_blue;
  Colour& other = red ? m_blue : m_red;
  const int e = self.sorted_end_indices[--self.sweep_index];
  const int i = e >> 1;
  if ((e & 1) != 0) {
    flush_queue_(other);
    if (other.tree->size() == 0) {
      queue_(self, i); // nothing of the other colour is active: no query
      return true;
    }
    const Envelope_2D& env = self.envelopes[static_cast<size_t>(i)];
    other.iterator->reset_iterator(widened(env.xmin, env.xmax, m_tolerance), 0.0);
    if (red) {
      m_envelope_handle_a = i;
      m_function = State::iterate_blue;
    } else {
      m_envelope_handle_b = i;
      m_function = State::iterate_red;
    }
    return true;
  }
  if (self.queued_list != -1 && self.queued_nodes[i] != -1) {
    m_queued_lists.delete_element(self.queued_list, self.queued_nodes[i]);
    self.queued_nodes[i] = -1;
  } else {
    self.tree->remove(i);
  }
  if (self.sweep_index == 0)
    return end_run_();
  return true;
}

bool Envelope_2D_intersector_impl::iterate_blue_()
{
  return iterate_with_red_(m_blue, State::sweep_red_blue);
}

bool Envelope_2D_intersector_impl::iterate_red_()
{
  int a = m_red.iterator->next();
  if (a != -1) {
    m_envelope_handle_a = a;
    return false;
  }
  int blue = m_envelope_handle_b;
  m_envelope_handle_b = -1;
  m_blue.tree->insert(blue);
  m_function = State::sweep_red_blue;
  return true;
}

bool Envelope_2D_intersector_impl::sweep_red_blue_brute_force_()
{
  if (m_red.sweep_index <= 0)
    return end_run_();
  --m_red.sweep_index;
  m_blue.sweep_index = m_blue.count();
  m_function = State::iterate_red_blue_brute_force;
  return true;
}

bool Envelope_2D_intersector_impl::iterate_red_blue_brute_force_()
{
  const int i = m_red.sweep_index;
  const Envelope_2D& a = m_red.envelopes[static_cast<size_t>(i)];
  while (m_blue.sweep_index > 0) {
    const int j = --m_blue.sweep_index;
    if (pair_test_(a, m_blue.envelopes[static_cast<size_t>(j)])) {
      m_envelope_handle_a = i;
      m_envelope_handle_b = j;
      return false;
    }
  }
  m_function = State::sweep_red_blue_brute_force;
  return true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
