// The engine's in-memory region quad tree: int elements with 2D boxes over a
// fixed extent halved at every level, queried for the boxes that meet an
// envelope or a segment within a tolerance. Path storage keeps trees over
// its segments and paths as accelerators; the relational, clipping and
// point-in-polygon operators query them.
//
// Quads are int records in a flat table; an element's record holds its box
// beside its value, list links and quad, in blocks that never move, reused
// when elements are removed, so inserting allocates only when a block
// fills, and a hit's value and box come from one record found by its
// handle. A childless quad keeps up to 8 elements in its own list; the
// eighth pushes every box that fits a quadrant down. Quadrants: 0 upper
// right, 1 upper left, 2 lower left, 3 lower right.
//
// In duplicates mode a box is stored in every quad it overlaps at the level
// where it stops, so one element can be found more than once.
//
// Boxes that straddle a centre line stay high up, so the upper quads hold
// long lists that a query would scan whole, and walking them record by
// record is a cache miss per element. Each quad therefore also keeps its own
// elements' boxes contiguously in three groups: those across its vertical
// centre line, those across its horizontal one, and the rest, each with the
// union of its boxes. A query skips a group whose union it misses (a box
// away from the centre lines misses both straddling groups) and merges the
// groups it scans back into list order by the entries' sequence numbers.
// Each block also keeps the union of every box stored in its quad's
// sub-tree: most quads a small query enters hold nothing it meets, below
// them either, and the walk leaves them after one test.
// The groups share one block per quad with the quad's children's blocks: a
// query descends from block to block and reads nothing else, so a quad
// costs it the lines of one block, which it prefetches when it pushes the
// quad once the tree has outgrown the cache. A scan reads each entry's box
// in floats rounded outward, with the handle and sequence beside it (24
// bytes), and the element's exact box only when a side lies within a float
// step of the query's.
// Blocks come from a pool of large chunks (huge pages where the system has
// them), since a query's dozen blocks lie scattered over the whole tree.
//
// A fresh tree defers its inserts' block work: each box is placed in its
// quad as it comes, and the blocks are built in one pass at the first read
// (see defer_insert_).
//
// Threads: any number may read one tree at once (queries, counts, quad
// fields), also its first read, which builds under the tree's lock; inserts,
// removals and resets must not run beside any other call.
#pragma once

#include "index/bucket_sort.h"
#include "index/quad_tree_block_pool.h"

#include "geometry/dynamic_array.h"
#include "geometry/envelope_2d.h"
#include "geometry/point_2d.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Wexo_ostrel {
namespace Geometry {

class Geometry;

class Quad_tree_impl {
public:
  class Quad_tree_iterator_impl;
  class Quad_tree_sorted_iterator_impl;

  static constexpr int max_height = 16;

  // Heights 0 to 16; any other raises "invalid height".
  Quad_tree_impl(const Envelope_2D& extent, int height);
  Quad_tree_impl(const Envelope_2D& extent, int height, bool b_store_duplicates);
  ~Quad_tree_impl();
  Quad_tree_impl(const Quad_tree_impl&) = delete;
  Quad_tree_impl& operator=(const Quad_tree_impl&) = delete;

  // Element handle, or -1 (nothing stored) when the box does not lie within
  // the tree extent; an empty or NaN box never does. Duplicates mode returns
  // 0 on success.
  int insert(int element, const Envelope_2D& box);
  // Starts at the quad of the hint element (-1: none). A hint that is not a
  // live element of this tree starts at the root. Duplicates mode ignores it.
  int insert(int element, const Envelope_2D& box, int hint_element_handle);
  // Non-duplicates mode only; a handle that is not a live element raises
  // Invalid_argument_exception and changes nothing.
  void remove_element(int element_handle);
  // Drops everything. An invalid height is refused before anything changes.
  void reset(const Envelope_2D& extent, int height);

  // An element's value and box are kept from its insert on; everything
  // else about the quads is read after the deferred inserts are placed.
  int get_element(int element_handle) const { return m_elements[element_handle].element; }
  const Envelope_2D& get_element_extent(int element_handle) const
  {
    return m_elements[element_handle].box;
  }
  int get_quad(int element_handle) const
  {
    settle_();
    return m_elements[element_handle].quad;
  }
  int get_height(int quad) const
  {
    settle_();
    return qf_(quad, q_height);
  }
  Envelope_2D get_extent(int quad) const
  {
    settle_();
    return quad_extent_(quad);
  }
  int get_sub_tree_element_count(int quad) const
  {
    settle_();
    return qf_(quad, q_sub_tree_count);
  }
  int get_contained_sub_tree_element_count(int quad) const
  {
    settle_();
    return qf_(quad, m_b_store_duplicates ? q_contained_count : q_sub_tree_count);
  }
  int get_element_count() const { return get_sub_tree_element_count(m_root); }
  const Envelope_2D& get_data_extent() const { return m_data_extent; }
  const Envelope_2D& get_quad_tree_extent() const { return m_extent; }
  int get_root() const { return m_root; }
  int get_max_height() const { return m_height; }
  bool is_storing_duplicates() const { return m_b_store_duplicates; }

  // Hits of the query inflated by the tolerance, at most max_count when that
  // is above 0. In duplicates mode copies count.
  int get_intersection_count(const Envelope_2D& query, double tolerance, int max_count) const;
  bool has_data(const Envelope_2D& query, double tolerance) const
  {
    return get_intersection_count(query, tolerance, 1) > 0;
  }

  std::shared_ptr<Quad_tree_iterator_impl> get_iterator() const;
  std::shared_ptr<Quad_tree_iterator_impl> get_iterator(const Geometry& query,
                                                        double tolerance) const;
  std::shared_ptr<Quad_tree_iterator_impl> get_iterator(const Envelope_2D& query,
                                                        double tolerance) const;
  std::shared_ptr<Quad_tree_sorted_iterator_impl> get_sorted_iterator() const;
  std::shared_ptr<Quad_tree_sorted_iterator_impl> get_sorted_iterator(const Geometry& query,
                                                                      double tolerance) const;
  std::shared_ptr<Quad_tree_sorted_iterator_impl> get_sorted_iterator(const Envelope_2D& query,
                                                                      double tolerance) const;

  int estimate_memory_size() const;

  // Children in quadrant order (0 upper right, 1 upper left, 2 lower left,
  // 3 lower right); neighbouring children share their border lines.
  static void set_child_extents_(const Envelope_2D& e, Envelope_2D children[4])
  {
    const double cx = (e.xmin + e.xmax) * 0.5;
    const double cy = (e.ymin + e.ymax) * 0.5;
    children[0].xmin = cx, children[0].ymin = cy, children[0].xmax = e.xmax,
    children[0].ymax = e.ymax;
    children[1].xmin = e.xmin, children[1].ymin = cy, children[1].xmax = cx,
    children[1].ymax = e.ymax;
    children[2].xmin = e.xmin, children[2].ymin = e.ymin, children[2].xmax = cx,
    children[2].ymax = cy;
    children[3].xmin = cx, children[3].ymin = e.ymin, children[3].xmax = e.xmax,
    children[3].ymax = cy;
  }
  // One of them.
  static Envelope_2D child_extent_(const Envelope_2D& e, int quadrant)
  {
    const double cx = (e.xmin + e.xmax) * 0.5;
    const double cy = (e.ymin + e.ymax) * 0.5;
    Envelope_2D c;
    c.xmin = quadrant == 0 || quadrant == 3 ? cx : e.xmin;
    c.xmax = quadrant == 0 || quadrant == 3 ? e.xmax : cx;
    c.ymin = quadrant <= 1 ? cy : e.ymin;
    c.ymax = quadrant <= 1 ? e.ymax : cy;
    return c;
  }
  int get_child_(int quad, int quadrant) const
  {
    settle_();
    return qf_(quad, quadrant);
  }
  int get_first_element_(int quad) const
  {
    settle_();
    return qf_(quad, q_head);
  }
  int get_next_element_(int element_handle) const
  {
    settle_();
    return m_elements[element_handle].next;
  }

private:
  // A box in floats rounded outward, so that it covers the exact box, kept
  // as (xmin, ymin, -xmax, -ymax): every lane is a lower bound, merging two
  // is a minimum per lane, and one four-lane compare with the query kept as
  // (xmax, ymax, -xmin, -ymin), rounded up, tests all four sides. It can
  // report a box that the exact test then drops, never miss one.
  struct Coarse_box {
    float lane[4];
  };
  // What a block keeps of an entry: 24 bytes instead of the exact box's 32
  // and the handle and sequence beside it. Rounding moves a side by less
  // than one float step, so a box that meets the query with every side
  // more than a step inside is a hit without its exact box. Only the others
  // (mostly boxes that touch the query) read the element's stored box; a
  // copy in the block made it half as large again and the build slower,
  // for the few such hits.
  struct Quad_entry {
    Coarse_box coarse;
    int element_handle;
    std::uint32_t sequence; // list order within the quad
  };
  static_assert(std::is_trivially_copyable<Quad_entry>::value, "entries move as bytes");
  // The float at or below v. Conversion rounds to nearest, so when it
  // lands above v the float one step down is taken from its bits: a
  // positive float's pattern minus one, a negative one's plus one, and
  // below either zero the smallest negative subnormal (+infinity steps down
  // to the largest float). A libm call here cost a tenth of a small build.
  static float round_down_(double v)
  {
    const float f = static_cast<float>(v);
    if (!(f > v))
      return f;
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    if ((bits & 0x7fffffffu) == 0)
      bits = 0x80000001u;
    else
      bits += (bits >> 31) != 0 ? 1u : std::uint32_t(-1);
    float down;
    std::memcpy(&down, &bits, sizeof down);
    return down;
  }
#if defined(__SSE2__)
  // round_down_ of four lanes at once, (a.x, a.y, b.x, b.y), each side sign
  // flipped first where flip has its sign bit: boxes and queries take their
  // four roundings every insert and every query, and one at a time they
  // were a tenth of a small round.
  static Coarse_box round_down_4_(__m128d a, __m128d b, __m128d flip_a, __m128d flip_b)
  {
    const __m128d va = _mm_xor_pd(a, flip_a), vb = _mm_xor_pd(b, flip_b);
    const __m128 f = _mm_movelh_ps(_mm_cvtpd_ps(va), _mm_cvtpd_ps(vb));
    // Where the float came out above its double (never for a NaN).
    const __m128i above = lanes_(_mm_cmpgt_pd(_mm_cvtps_pd(f), va),
                                 _mm_cmpgt_pd(_mm_cvtps_pd(_mm_movehl_ps(f, f)), vb));
    // A lane of above is all ones, so adding it steps the float down.
    return store_(ordered_(_mm_add_epi32(ordered_(_mm_castps_si128(f)), above)));
  }
  // Float bits as integers in the order of the floats, and back (the same
  // map): a negative float's other bits are flipped, so that -0 lies just
  // below +0 and one step of a float down or up is one less or one more,
  // across zero and out of the infinities as well. The steps taken never
  // start from the zero on the far side (a float above its double is
  // never +0, one below it never -0), so each comes out as the next float.
  static __m128i ordered_(__m128i bits)
  {
    return _mm_xor_si128(bits, _mm_srli_epi32(_mm_srai_epi32(bits, 31), 1));
  }
  // Two masks of two double lanes as one of four float lanes.
  static __m128i lanes_(__m128d low, __m128d high)
  {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
  }
  static Coarse_box store_(__m128i bits)
  {
    Coarse_box c;
    _mm_storeu_ps(c.lane, _mm_castsi128_ps(bits));
    return c;
  }
  static __m128d sign_flip_()
  {
    return _mm_set1_pd(-0.0);
  }
#endif
  static Coarse_box coarse_box_(const Envelope_2D& box)
  {
#if defined(__SSE2__)
    return round_down_4_(_mm_loadu_pd(&box.xmin), _mm_loadu_pd(&box.xmax), _mm_setzero_pd(),
                         sign_flip_());
#else
    return Coarse_box{{round_down_(box.xmin), round_down_(box.ymin), round_down_(-box.xmax),
                       round_down_(-box.ymax)}};
#endif
  }
  // The query's side of the compare, rounded up; a NaN query meets nothing.
  static Coarse_box coarse_query_(const Envelope_2D& query)
  {
    return Coarse_box{{-round_down_(-query.xmax), -round_down_(-query.ymax),
                       -round_down_(query.xmin), -round_down_(query.ymin)}};
  }
  // The query rounded down instead: a coarse box whose every lane lies
  // below this one's is a hit. Its exact lane lies below the float after
  // its own, which is at most this lane, which is at most the exact one.
  static Coarse_box certain_query_(const Envelope_2D& query)
  {
    return Coarse_box{{round_down_(query.xmax), round_down_(query.ymax), round_down_(-query.xmin),
                       round_down_(-query.ymin)}};
  }
  // Both of them at once: the lanes (xmax, ymax, -xmin, -ymin) rounded up
  // and down from one conversion (rounding -v down and negating is rounding
  // v up).
  static void query_boxes_(const Envelope_2D& query, Coarse_box& coarse, Coarse_box& certain)
  {
#if defined(__SSE2__)
    const __m128d va = _mm_loadu_pd(&query.xmax);
    const __m128d vb = _mm_xor_pd(_mm_loadu_pd(&query.xmin), sign_flip_());
    const __m128 f = _mm_movelh_ps(_mm_cvtpd_ps(va), _mm_cvtpd_ps(vb));
    const __m128d fa = _mm_cvtps_pd(f), fb = _mm_cvtps_pd(_mm_movehl_ps(f, f));
    const __m128i bits = _mm_castps_si128(f);
    const __m128i above = lanes_(_mm_cmpgt_pd(fa, va), _mm_cmpgt_pd(fb, vb));
    const __m128i below = lanes_(_mm_cmplt_pd(fa, va), _mm_cmplt_pd(fb, vb));
    const __m128i key = ordered_(bits);
    certain = store_(ordered_(_mm_add_epi32(key, above)));
    coarse = store_(ordered_(_mm_sub_epi32(key, below)));
#else
    coarse = coarse_query_(query);
    certain = certain_query_(query);
#endif
  }
  // 0: a miss; 1: meets the coarse box only; 3: a hit.
  static int coarse_test_(const Coarse_box& box, const Coarse_box& query, const Coarse_box& certain)
  {
#if defined(__SSE2__)
    const __m128 b = _mm_loadu_ps(box.lane);
    if (_mm_movemask_ps(_mm_cmple_ps(b, _mm_loadu_ps(query.lane))) != 15)
      return 0;
    return _mm_movemask_ps(_mm_cmplt_ps(b, _mm_loadu_ps(certain.lane))) == 15 ? 3 : 1;
#else
    for (int k = 0; k < 4; ++k)
      if (!(box.lane[k] <= query.lane[k]))
        return 0;
    for (int k = 0; k < 4; ++k)
      if (!(box.lane[k] < certain.lane[k]))
        return 1;
    return 3;
#endif
  }
  static bool coarse_meet_(const Coarse_box& box, const Coarse_box& query)
  {
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(box.lane), _mm_loadu_ps(query.lane))) == 15;
#else
    return box.lane[0] <= query.lane[0] && box.lane[1] <= query.lane[1] &&
           box.lane[2] <= query.lane[2] && box.lane[3] <= query.lane[3];
#endif
  }
  // NaN in every lane: no compare holds, so it meets every query false,
  // even one over the whole plane, which +infinity would meet.
  static Coarse_box empty_group_bounds_()
  {
    const float none = std::numeric_limits<float>::quiet_NaN();
    return Coarse_box{{none, none, none, none}};
  }
  static void coarse_merge_(Coarse_box& bounds, const Coarse_box& box)
  {
#if defined(__SSE2__)
    _mm_storeu_ps(bounds.lane, _mm_min_ps(_mm_loadu_ps(bounds.lane), _mm_loadu_ps(box.lane)));
#else
    for (int k = 0; k < 4; ++k)
      bounds.lane[k] = std::min(bounds.lane[k], box.lane[k]);
#endif
  }
  // A quad's query data in one allocation, aligned to a cache line: its
  // children's blocks, so that a descent reads one block per quad, then the
  // three groups of its own entries (across the vertical centre line, across
  // the horizontal one, the rest), each with the coarse union of its boxes.
  // Behind the header come the entries of all groups. A child's
  // quad needs no place here: the walk yields element handles and reaches
  // children through their blocks.
  struct Quad_block {
    Quad_block* child_block[4];
    // How much of each child's block a walk reads at once: its header and
    // entries, in cache lines; loaded together when the child is pushed.
    std::uint8_t child_lines[4];
    std::uint8_t children; // bit q: child_block[q] is set
    int size[3];
    int capacity[3];
    // A group without entries has empty_group_bounds_(), which meet no
    // query: a walk tests the three bounds alone, not the sizes as well.
    Coarse_box bounds[3];
    // Covers every box stored in the quad or below it since the block's
    // quad was made (removals leave it as it was).
    Coarse_box tree_bounds;
    bool leaf() const { return children == 0; }
    Quad_entry* group(int g) { return entries_() + offset_(g); }
    const Quad_entry* group(int g) const { return entries_() + offset_(g); }

  private:
    // The rest first: in the deep quads, where most entries live, that is
    // nearly all of them, and they then start right behind the header.
    int offset_(int g) const
    {
      return g == 2 ? 0 : g == 0 ? capacity[2] : capacity[2] + capacity[0];
    }
    Quad_entry* entries_() { return reinterpret_cast<Quad_entry*>(this + 1); }
    const Quad_entry* entries_() const { return reinterpret_cast<const Quad_entry*>(this + 1); }
  };
  static_assert(sizeof(Quad_block) % alignof(Quad_entry) == 0, "the entries follow the header");
  static int group_of_(const Envelope_2D& box, const Envelope_2D& extent)
  {
    const double cx = (extent.xmin + extent.xmax) * 0.5;
    const double cy = (extent.ymin + extent.ymax) * 0.5;
    if (box.xmin <= cx && cx <= box.xmax)
      return 0;
    if (box.ymin <= cy && cy <= box.ymax)
      return 1;
    return 2;
  }
  const Quad_block* block_(int quad) const
  {
    return m_quad_tree_nodes.block(quad);
  }
  static std::size_t block_bytes_(const int capacity[3])
  {
    return sizeof(Quad_block) + sizeof(Quad_entry) * (static_cast<std::size_t>(capacity[0]) +
                                                      static_cast<std::size_t>(capacity[1]) +
                                                      static_cast<std::size_t>(capacity[2]));
  }
  // Group grow_group gets whatever room the pool's rounding leaves.
  void* allocate_block_(int capacity[3], int grow_group);
  Quad_block* new_block_(int capacity[3], int grow_group);
  void delete_block_(Quad_block* b);
  // The lines of a block's header and entries, up to a bound. A quad with
  // children keeps mostly boxes across its centre lines, which a small
  // query skips by the group bounds, so only the rest is read ahead there.
  static int hot_lines_(const Quad_block* b)
  {
    const int entries =
        b->leaf() ? b->capacity[0] + b->capacity[1] + b->capacity[2] : b->capacity[2];
    const std::size_t bytes =
        sizeof(Quad_block) + sizeof(Quad_entry) * static_cast<std::size_t>(entries);
    return static_cast<int>(std::min<std::size_t>(max_prefetch_lines_, (bytes + 63) / 64));
  }
  static void prefetch_block_(const Quad_block* b, int lines)
  {
    const char* p = reinterpret_cast<const char*>(b);
    for (int line = 0; line < lines; ++line)
      __builtin_prefetch(p + 64 * line);
  }
  static constexpr int max_prefetch_lines_ = 12;
  // Table entries carry the block's line count in the low bits, which the
  // block alignment leaves free.
  static Quad_block* tag_lines_(Quad_block* b)
  {
    return reinterpret_cast<Quad_block*>(reinterpret_cast<std::uintptr_t>(b) |
                                         static_cast<std::uintptr_t>(hot_lines_(b)));
  }
  static_assert(max_prefetch_lines_ < Quad_tree_block_pool::alignment,
                "the count fits the free bits");
  void free_blocks_();
  // The cell of a quad at its level: column and row from the left and the
  // bottom, each below 2^height.
  void cell_of_(int quad, int& column, int& row) const;
  // Tables every level that is filled enough and has none yet.
  void make_level_tables_();
  void set_level_block_(int quad, Quad_block* block);
  // Starts loading the blocks of the quads a query of this envelope is
  // going to enter at the levels that have a table.
  void prefetch_(const Envelope_2D& query) const;
  // Below this much block memory the tree stays in the cache between
  // queries, and loading ahead costs more than it saves: a tree of 10,000
  // segment boxes holds about 2 MiB, and loading ahead made its queries an
  // eighth slower.
  static constexpr std::size_t prefetch_min_bytes_ = std::size_t(4) << 20;
  bool worth_prefetching_() const
  {
    return m_pool.held_bytes() >= prefetch_min_bytes_;
  }
  // Puts a quad's (new) block in its place, its level table and its
  // parent's header.
  void link_block_(int quad, Quad_block* b);
  // Inline: every insert and every box a split moves adds one; regrowing
  // the block stays out of line.
  void add_entry_(int quad, int group, const Coarse_box& coarse, int element_handle)
  {
    Quad_block* b = m_quad_tree_nodes.block(quad);
    if (b->size[group] == b->capacity[group])
      b = grow_group_(quad, group);
    // The tree bounds of the quads above cover it already: it was inserted
    // through them, or moves down from one of them.
    coarse_merge_(b->tree_bounds, coarse);
    if (b->size[group] == 0)
      b->bounds[group] = coarse;
    else
      coarse_merge_(b->bounds[group], coarse);
    const int i = b->size[group]++;
    b->group(group)[i] = Quad_entry{coarse, element_handle, m_next_sequence++};
  }
  // A block with room for at least one more entry in the group, in the
  // quad's place.
  Quad_block* grow_group_(int quad, int group);
  // Gives the full group the room the block's other groups leave unused,
  // moving the entries within the block; false when there is none to give
  // or the block is too large to rearrange cheaply.
  static bool lend_room_(Quad_block* b, int group);
  // Leaves above the last level split at 8 entries, so their blocks stay
  // within this.
  static constexpr int max_lent_room_ = 16;
  void widen_tree_bounds_(int quad, const Coarse_box& box)
  {
    coarse_merge_(m_quad_tree_nodes.block(quad)->tree_bounds, box);
  }
  void remove_entry_(int quad, int element_handle);
  // With the entries per group it is about to take, or null.
  int new_quad_(const int* first_room);

  enum {
    q_head = 4,
    q_tail = 5,
    q_path = 6,
    q_local_count = 7,
    q_sub_tree_count = 8,
    q_parent = 9,
    q_height = 10,
    q_contained_count = 11
  };
  // Fixed stacks of the count and of the duplicates insert: at most four
  // children are pushed per level and one is taken next, so 16 levels need
  // at most 49 entries.
  static constexpr int stack_size_ = 64;

  // Envelope_2D::is_intersecting without branches (false with a NaN, as
  // there): the scans of long quad lists cannot predict the four tests, and
  // compilers keep them as branches unless told.
  static bool boxes_meet_(const Envelope_2D& a, const Envelope_2D& b)
  {
#if defined(__SSE2__)
    static_assert(offsetof(Envelope_2D, ymin) == offsetof(Envelope_2D, xmin) + sizeof(double) &&
                      offsetof(Envelope_2D, ymax) == offsetof(Envelope_2D, xmax) + sizeof(double),
                  "the pairs (xmin, ymin) and (xmax, ymax) are loaded together");
    const __m128d a_min = _mm_loadu_pd(&a.xmin), a_max = _mm_loadu_pd(&a.xmax);
    const __m128d b_min = _mm_loadu_pd(&b.xmin), b_max = _mm_loadu_pd(&b.xmax);
    return _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(a_min, b_max), _mm_cmple_pd(b_min, a_max))) == 3;
#else
    return a.is_intersecting(b);
#endif
  }
  static bool lies_within_(const Envelope_2D& box, const Envelope_2D& extent)
  {
    return box.xmin >= extent.xmin && box.xmax <= extent.xmax && box.ymin >= extent.ymin &&
           box.ymax <= extent.ymax;
  }
  // The first quadrant, in the order 0 to 3, whose extent holds a box that
  // lies within the extent; -1 when the box straddles a centre line.
  static int quadrant_of_(const Envelope_2D& box, const Envelope_2D& extent)
  {
    const double cx = (extent.xmin + extent.xmax) * 0.5;
    const double cy = (extent.ymin + extent.ymax) * 0.5;
    if (box.ymin >= cy) {
      if (box.xmin >= cx)
        return 0;
      if (box.xmax <= cx)
        return 1;
    }
    if (box.ymax <= cy) {
      if (box.xmax <= cx)
        return 2;
      if (box.xmin >= cx)
        return 3;
    }
    return -1;
  }
  int qf_(int quad, int field) const
  {
    return m_quad_tree_nodes.get_field(quad, field);
  }
  void set_qf_(int quad, int field, int value)
  {
    m_quad_tree_nodes.set_field(quad, field, value);
  }
  void add_qf_(int quad, int field, int delta)
  {
    m_quad_tree_nodes.record_(quad)[field] += delta;
  }

  void reset_(const Envelope_2D& extent, int height);
  // The quad an insert starts from, with its height and extent: the hint's
  // where the box lies within it, else the root; false when the box does
  // not lie within the tree. Inline: every insert runs it.
  inline bool start_quad_(const Envelope_2D& box, int hint_element_handle, int& quad, int& height,
                          const Envelope_2D*& extent);
  // Down from the quad while the box fits a quadrant of a quad that passes
  // boxes on, with the child make_child(quad, quadrant) makes where there
  // is none; entered(child, its record) for each quad entered.
  template <typename Make_child, typename Entered>
  inline void descend_(const Envelope_2D& box, int& quad, int& height, Envelope_2D& extent,
                       Make_child&& make_child, Entered&& entered);
  // The non-duplicates insert, from the hint's quad where the box fits it.
  int insert_(int element, const Envelope_2D& box, int hint_element_handle);
  // A fresh tree in non-duplicates mode defers the work of its inserts: a
  // small tree is mostly built once and then queried, and built one box at
  // a time it spent most of an insert making and regrowing quads' blocks
  // and moving entries between them at every split. A deferred insert
  // places its box in its quad exactly as an insert does, keeping only the
  // quads' children, paths and heights, the elements' quads and the lists'
  // order and counts. The blocks, entries, bounds and sub-tree counts are
  // built in one pass (build_deferred_) before anything else is read: a
  // query, a count, a quad's fields or a removal. After that, inserts are
  // made one by one again.
  int defer_insert_(int element, const Envelope_2D& box, int hint_element_handle);
  void defer_flush_(int quad, int height, const Envelope_2D& extent);
  int new_deferred_child_(int parent, int quadrant);
  void build_deferred_();
  // Const, as every read calls it; the first caller builds, under the
  // lock, so that readers on several threads may share a tree.
  void settle_() const
  {
    if (m_deferring.load(std::memory_order_acquire))
      settle_now_();
  }
  void settle_now_() const;
  Envelope_2D quad_extent_(int quad) const;
  void insert_duplicates_(int element, const Envelope_2D& box, int height,
                          const Envelope_2D& extent, int quad, bool b_flushing,
                          int flushed_element_handle);
  int insert_at_quad_(int element, const Envelope_2D& box, const Coarse_box& coarse, int height,
                      const Envelope_2D& extent, int quad, bool b_flushing, int flushed_quad,
                      int flushed_element_handle);
  // Puts an element (its record made, or taken out of its list) at the end
  // of the quad's list and its entry in the quad's block; true when that
  // fills the childless quad, which must then flush. Inline: every insert
  // runs it.
  bool append_(int el, const Envelope_2D& box, const Coarse_box& coarse, const Envelope_2D& extent,
               int quad)
  {
    int* qr = m_quad_tree_nodes.record_(quad);
    const int tail = qr[q_tail];
    Element_record& r = m_elements[el];
    r.quad = quad;
    r.prev = tail;
    r.next = -1;
    if (tail == -1)
      qr[q_head] = el;
    else
      m_elements[tail].next = el;
    qr[q_tail] = el;
    ++qr[q_local_count];
    add_entry_(quad, group_of_(box, extent), coarse, el);
    return can_flush_(qr);
  }
  // Also leaves the hint's quad, height and extent at the quad the newest
  // box has moved to, which the next insert starts from.
  void flush_(int quad, int height, const Envelope_2D& extent);
  // The boxes of a full quad, in list order: their handles, exact and
  // rounded boxes (copied once, as every level they pass tests them) and,
  // once they part, quadrants.
  struct Flushed_boxes;
  void gather_flushed_(int quad, const Envelope_2D& extent, Flushed_boxes& boxes) const;
  // The first part of a flush: while every element of the childless quad
  // fits the same quadrant, moves them all into that (new) child and goes
  // on from there.
  void sink_together_(int& quad, int& height, Envelope_2D& extent, Flushed_boxes& boxes);
  // The rest: moves every element that fits a quadrant into that child.
  void split_(int quad, const Envelope_2D& extent, const Flushed_boxes& boxes);
  void give_rest_room_to_straddlers_(int quad, const Quad_entry* across_x, int across_x_count,
                                     const Quad_entry* across_y, int across_y_count);
  // The entries at which a childless quad pushes its boxes down.
  static constexpr int split_count_ = 8;
  struct Flushed_boxes {
    int handles[split_count_];
    int quadrants[split_count_];
    Coarse_box coarse[split_count_];
    Envelope_2D exact[split_count_];
  };
  // On a quad's record, located once by the caller.
  static bool can_flush_(const int* quad_record)
  {
    return quad_record[q_local_count] == split_count_ && !has_children_(quad_record);
  }
  static bool can_push_down_(const int* quad_record)
  {
    return quad_record[q_local_count] >= split_count_ || has_children_(quad_record);
  }
  static bool has_children_(const int* quad_record)
  {
    return quad_record[0] != -1 || quad_record[1] != -1 || quad_record[2] != -1 ||
           quad_record[3] != -1;
  }
  bool can_push_down_(int quad) const
  {
    return can_push_down_(m_quad_tree_nodes.record_(quad));
  }
  int create_child_(int parent, int quadrant, const int* first_room = nullptr);
  // A new child's record tied to its parent's (children, height, path, no
  // elements); both records are handed back.
  inline void link_child_record_(int parent, int quadrant, int child, int*& pr, int*& cr);
  int create_element_and_box_node_(int element, const Envelope_2D& box)
  {
    const int el = m_elements.new_element();
    Element_record& r = m_elements[el];
    r.box = box;
    r.element = element;
    r.prev = -1;
    r.next = -1;
    r.quad = -1;
    return el;
  }
  void free_element_and_box_node_(int element_handle);
  void disconnect_element_handle_(int element_handle);
  [[noreturn]] static void stack_overflow_();

  Envelope_2D m_extent;
  Envelope_2D m_data_extent;
  // Quad records. A quad is only ever freed with all the others, so their
  // handles run 1, 2, 3, ... and a record lies at its index in a flat
  // table: found by a shift and an add instead of the pool's block
  // division, on every level of every insert. A record is the quad's fields
  // and its block, one cache line, so the walk up an insert makes reads one
  // line per level. Records move when the table grows, so a pointer into
  // one holds only until the next quad is made.
  struct alignas(64) Quad_record {
    int fields[12];
    Quad_block* block;
  };
  class Quad_records {
  public:
    // A record with every field -1 and no block.
    int new_element()
    {
      if (m_count == m_capacity)
        grow_();
      Quad_record& r = m_records[static_cast<std::size_t>(m_count)];
      std::fill(std::begin(r.fields), std::end(r.fields), -1);
      r.block = nullptr;
      return ++m_count;
    }
    // Forgets every record, keeping the memory; the handles start again.
    void delete_all() { m_count = 0; }
    int count() const { return m_count; }
    int element_to_index(int quad) const { return quad - 1; }
    bool is_live_element(int quad) const { return quad >= 1 && quad <= m_count; }
    int* record_(int quad) { return at_(quad).fields; }
    const int* record_(int quad) const { return at_(quad).fields; }
    Quad_block*& block(int quad) { return at_(quad).block; }
    Quad_block* block(int quad) const { return at_(quad).block; }
    int get_field(int quad, int field) const { return record_(quad)[field]; }
    void set_field(int quad, int field, int value) { record_(quad)[field] = value; }
    int estimate_memory_size() const
    {
      return static_cast<int>(sizeof(*this) +
                              static_cast<std::size_t>(m_capacity) * sizeof(Quad_record));
    }

  private:
    Quad_record& at_(int quad) const { return m_records[static_cast<std::size_t>(quad - 1)]; }
    // Doubling, without filling the new room.
    void grow_()
    {
      const int capacity = std::max(2 * m_capacity, 64);
      std::unique_ptr<Quad_record[]> grown(new Quad_record[static_cast<std::size_t>(capacity)]);
      if (m_count > 0)
        std::memcpy(static_cast<void*>(grown.get()), m_records.get(),
                    static_cast<std::size_t>(m_count) * sizeof(Quad_record));
      m_records = std::move(grown);
      m_capacity = capacity;
    }
    std::unique_ptr<Quad_record[]> m_records;
    int m_capacity = 0;
    int m_count = 0;
  };
  Quad_records m_quad_tree_nodes;
  // An element's record: its box, the caller's value, its place in its
  // quad's list and the quad. One record, so that a hit's element and box
  // come from one line, and making one is a few stores.
  struct Element_record {
    Envelope_2D box;
    int element;
    int prev;
    int next;
    int quad; // 0 once freed
  };
  static_assert(std::is_trivially_copyable<Element_record>::value &&
                    std::is_trivially_destructible<Element_record>::value,
                "records move as bytes and need no destruction");
  // Element records by handle (index plus one), in blocks that never move.
  // A freed record goes on a free list and is handed out again first,
  // except that freeing the newest one gives its index back: callers keep
  // handles, and they come back in a fixed order.
  class Element_records {
  public:
    Element_records() = default;
    ~Element_records() { release_(); }
    Element_records(const Element_records&) = delete;
    Element_records& operator=(const Element_records&) = delete;

    int new_element()
    {
      if (m_free_head != -1) {
        const int handle = m_free_head;
        m_free_head = (*this)[handle].next;
        return handle;
      }
      if (m_last == m_capacity)
        grow_();
      return ++m_last;
    }
    void delete_element(int handle)
    {
      Element_record& r = (*this)[handle];
      r.quad = 0;
      if (handle == m_last) {
        --m_last;
      } else {
        r.next = m_free_head;
        m_free_head = handle;
      }
    }
    // Forgets every record, keeping the memory; the handles start again.
    void delete_all()
    {
      m_last = 0;
      m_free_head = -1;
    }
    bool is_live_element(int handle) const
    {
      return handle >= 1 && handle <= m_last && (*this)[handle].quad != 0;
    }
    // With none removed, the live handles are 1 to this, in the order made.
    int last_handle() const { return m_last; }
    // f(handle, record) for the handles 1 to last_handle(), in order,
    // block by block.
    template <typename F>
    void for_each_made(F&& f)
    {
      int handle = 1;
      for (Element_record* block : m_blocks)
        for (int i = 0; i < block_records_ && handle <= m_last; ++i, ++handle)
          f(handle, block[i]);
    }
    Element_record& operator[](int handle) { return at_(handle); }
    const Element_record& operator[](int handle) const { return at_(handle); }
    std::size_t held_bytes() const
    {
      const std::size_t records = static_cast<std::size_t>(m_capacity) * sizeof(Element_record);
      // NOLINTNEXTLINE(bugprone-sizeof-expression): the table of block pointers
      return records + m_blocks.capacity() * sizeof(Element_record*);
    }

  private:
    static constexpr int block_shift_ = 10;
    static constexpr int block_records_ = 1 << block_shift_; // 48 KiB
    Element_record& at_(int handle) const
    {
      const auto i = static_cast<std::size_t>(handle - 1);
      return m_blocks[i >> block_shift_][i & static_cast<std::size_t>(block_records_ - 1)];
    }
    void grow_();
    void release_();

    std::vector<Element_record*> m_blocks;
    int m_capacity = 0;
    int m_last = 0; // records ever handed out, less those given back
    int m_free_head = -1;
  };
  Element_records m_elements;
  Quad_tree_block_pool m_pool;
  // A descent has to read a quad's block before it knows its children's,
  // so a query pays one memory latency per level below what the cache
  // holds. Levels that are mostly filled get a table of their blocks by
  // cell, from which a query learns every block it will enter at the start
  // and loads them all at once. A table costs a pointer per cell, so a
  // level gets one only once a quarter of its cells have quads; and only
  // once the tree is large enough for queries to load ahead at all: below
  // that the upkeep only costs the build.
  static constexpr int first_table_level_ = 4;
  static constexpr int last_table_level_ = 10;
  Quad_block** m_level_blocks[last_table_level_ + 1] = {}; // null: no table
  int m_level_quad_count[last_table_level_ + 1] = {};
  bool m_tables_due = false; // a level is filled enough but has no table
  bool m_level_tables_made = false;
  std::uint32_t m_next_sequence = 0;
  // The extent and height of the quad of the last hint (they never change).
  void set_hint_(int quad, int height, const Envelope_2D& extent)
  {
    m_hint_quad = quad;
    m_hint_height = height;
    m_hint_extent = extent;
  }
  int m_hint_quad = -1;
  int m_hint_height = 0;
  Envelope_2D m_hint_extent;
  // The handle the last insert returned, unless removed since: live.
  int m_last_handle = -1;
  int m_root = -1;
  int m_height = 0;
  bool m_b_store_duplicates;
  // Inserts are deferred (see defer_insert_), from the first one after a
  // reset on.
  bool m_defer_next = false;
  mutable std::atomic<bool> m_deferring{false};
  mutable std::mutex m_settle_mutex;
};

// Walks the tree depth first (a quad's own elements, then its children from
// quadrant 3 down to 0) and returns the element handles whose boxes meet the
// query. It holds a plain pointer to the tree, which must outlive it and not
// change during an iteration.
class Quad_tree_impl::Quad_tree_iterator_impl {
public:
  explicit Quad_tree_iterator_impl(const Quad_tree_impl* tree);
  Quad_tree_iterator_impl(const Quad_tree_impl* tree, const Geometry& query, double tolerance);
  Quad_tree_iterator_impl(const Quad_tree_impl* tree, const Envelope_2D& query, double tolerance);

  // A segment query also drops boxes farther than the tolerance from the
  // segment; any other geometry is queried by its envelope.
  void reset_iterator(const Geometry& query, double tolerance);
  void reset_iterator(const Envelope_2D& query, double tolerance);
  int next();
  const Quad_tree_impl* get_quad_tree() const { return m_quad_tree; }

private:
  void start_();
  // Inline: it runs once or more per quad of every query. Takes quads off
  // the top of the stack (of top entries) until one whose tree bounds meet
  // the query, and enters it; returns the stack's new size, 0 when none is
  // left. A child is pushed untested and its tree bounds are tested here,
  // beside its group bounds on the same line: testing them at the push
  // made every push wait for the child's line before the walk went on.
  // Which group bounds meet is hard to predict, so the four are tested
  // together, without a branch each. An empty group's bounds meet nothing,
  // and a group's bounds lie within the tree bounds.
  // pushed, when not null, is the block on top, just pushed: taken from
  // the register rather than from the stack, the walk down a single path
  // waits for no store to come back.
  // The block entered comes back in entered, for the same reason.
  int enter_top_quad_(int top, const Quad_block* pushed, const Quad_block*& entered)
  {
    if (pushed != nullptr) {
      entered = pushed;
      if (enter_if_met_(*pushed))
        return top;
      --top;
    }
    for (; top != 0; --top) {
      entered = m_blocks_stack[top - 1];
      if (enter_if_met_(*entered))
        return top;
    }
    return 0;
  }
  bool enter_if_met_(const Quad_block& b)
  {
#if defined(__SSE2__)
    const __m128 q = _mm_loadu_ps(m_coarse_query.lane);
    const auto meets = [&q](const Coarse_box& box) {
      return _mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(box.lane), q));
    };
    // The masks narrowed to bytes, one 32-bit lane per box, each all ones
    // only where the box meets the query in every lane.
    const __m128i narrowed =
        _mm_packs_epi16(_mm_packs_epi32(meets(b.bounds[0]), meets(b.bounds[1])),
                        _mm_packs_epi32(meets(b.bounds[2]), meets(b.tree_bounds)));
    const auto meet = static_cast<unsigned>(
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(narrowed, _mm_set1_epi32(-1)))));
#else
    const unsigned meet = static_cast<unsigned>(coarse_meet_(b.bounds[0], m_coarse_query)) |
                          static_cast<unsigned>(coarse_meet_(b.bounds[1], m_coarse_query)) << 1 |
                          static_cast<unsigned>(coarse_meet_(b.bounds[2], m_coarse_query)) << 2 |
                          static_cast<unsigned>(coarse_meet_(b.tree_bounds, m_coarse_query)) << 3;
#endif
    if ((meet & 8u) == 0)
      return false;
    m_next_in_group[0] = m_next_in_group[1] = m_next_in_group[2] = 0;
    m_groups_on = meet & 7u;
    return true;
  }
  // The box test of every candidate: the envelope always, and for a
  // segment query the segment as well.
  bool meets_(const Envelope_2D& box) const
  {
    return boxes_meet_(box, m_query) && (!m_b_linear || meets_segment_(box));
  }
  bool meets_segment_(const Envelope_2D& box) const;
  // The extent and centre of the quad pushed last, as the push made them:
  // a walk down a single path reads them from registers, not back from
  // the stack.
#if defined(__SSE2__)
  struct Pushed_extent {
    __m128d low, high, centre;
  };
#else
  struct Pushed_extent {};
#endif
  // Pushes the children of the quad just taken off the stack (of top
  // entries) that the query reaches; returns the stack's new size, with
  // last the block on top when it pushed one (else as it was). The quad's
  // own extent and centre are pushed's when from_pushed.
  int push_children_(const Quad_block& b, int top, const Quad_block*& last, Pushed_extent& pushed,
                     bool from_pushed);
  static const std::uint8_t quadrants_reached_[16];
#if defined(__SSE2__)
  struct alignas(16) Lane_pair {
    std::uint64_t bits[2];
  };
  static const Lane_pair quadrant_sides_[4];
#endif

  bool m_b_linear = false;
  Point_2D m_query_start;
  Point_2D m_query_end;
  Envelope_2D m_query;
  Coarse_box m_coarse_query;
  // Rounded down; for a segment query below everything, so that every
  // coarse hit is checked exactly against the segment.
  Coarse_box m_certain_query;
  double m_tolerance;
  // Position in each group of the top quad's entries, and the groups the
  // query can meet at all (bits).
  int m_next_in_group[3] = {0, 0, 0};
  unsigned m_groups_on = 0;
  // Whether the walk loads blocks ahead: a tree small enough to stay in
  // the cache only pays for the loads.
  bool m_prefetch = false;
  const Quad_tree_impl* m_quad_tree;
  // The quads still to walk (each tested when entered), as their blocks and
  // extents in step. A walk takes one quad and pushes at most four children
  // per level, so it never holds more than three per level and one; fixed
  // arrays spare every push a capacity test.
  static_assert(stack_size_ > 3 * max_height + 1, "the deepest walk fits the stacks");
  const Quad_block* m_blocks_stack[stack_size_];
  Envelope_2D m_extents_stack[stack_size_];
  // Their centres, (low + high) / 2 per axis as a walk computes them.
  double m_centres_stack[stack_size_][2];
  int m_top = 0;
};

// Drains a plain iterator once per reset and returns its handles in
// ascending element value.
class Quad_tree_impl::Quad_tree_sorted_iterator_impl {
public:
  explicit Quad_tree_sorted_iterator_impl(std::shared_ptr<Quad_tree_iterator_impl> iterator);

  void reset_iterator(const Geometry& query, double tolerance);
  void reset_iterator(const Envelope_2D& query, double tolerance);
  int next();

private:
  class Sorter;

  Bucket_sort m_bucket_sort;
  Dynamic_array<int, 10> m_sorted_handles;
  std::shared_ptr<Quad_tree_iterator_impl> m_quad_tree_iterator;
  const Quad_tree_impl* m_quad_tree;
  int m_index = -1;
};

} // namespace Geometry
} // namespace Wexo_ostrel
