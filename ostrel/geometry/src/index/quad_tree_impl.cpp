// Insertion, flushing, removal and counting of the quad tree, and its plain
// and sorted iterators.
#include "index/quad_tree_impl.h"

#include "geometry/geometry.h"
#include "geometry/geometry_exception.h"
#include "geometry/segment.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

Quad_tree_impl::Quad_tree_impl(const Envelope_2D& extent, int height)
    : Quad_tree_impl(extent, height, false)
{
}

Quad_tree_impl::Quad_tree_impl(const Envelope_2D& extent, int height, bool b_store_duplicates)
    : m_b_store_duplicates(b_store_duplicates)
{
  reset_(extent, height);
}

Quad_tree_impl::~Quad_tree_impl()
{
  free_blocks_();
}

void Quad_tree_impl::stack_overflow_()
{
  throw_internal_error_exception("quad tree traversal stack overflow");
}

Envelope_2D Quad_tree_impl::quad_extent_(int quad) const
{
  Envelope_2D e = m_extent;
  const auto path = static_cast<unsigned>(qf_(quad, q_path));
  const int h = qf_(quad, q_height);
  for (int k = 0; k < h; ++k)
    e = child_extent_(e, static_cast<int>((path >> (2 * k)) & 3u));
  return e;
}

void Quad_tree_impl::reset_(const Envelope_2D& extent, int height)
{
  if (height < 0 || height > max_height)
    throw_invalid_argument_exception("invalid height");
  m_height = height;
  m_extent = extent;
  m_root = new_quad_(nullptr);
  set_qf_(m_root, q_path, 0);
  set_qf_(m_root, q_local_count, 0);
  set_qf_(m_root, q_sub_tree_count, 0);
  set_qf_(m_root, q_height, 0);
  if (m_b_store_duplicates)
    set_qf_(m_root, q_contained_count, 0);
  m_data_extent.set_empty();
  m_defer_next = !m_b_store_duplicates;
  m_deferring.store(false, std::memory_order_relaxed);
}

void Quad_tree_impl::reset(const Envelope_2D& extent, int height)
{
  // Refused first, so that a bad height leaves the tree as it was.
  if (height < 0 || height > max_height)
    throw_invalid_argument_exception("invalid height");
  m_quad_tree_nodes.delete_all();
  m_elements.delete_all();
  free_blocks_();
  m_hint_quad = -1;
  m_last_handle = -1;
  reset_(extent, height);
}

void* Quad_tree_impl::allocate_block_(int capacity[3], int grow_group)
{
  const std::size_t bytes = block_bytes_(capacity);
  const std::size_t size = Quad_tree_block_pool::rounded_size(bytes);
  capacity[grow_group] += static_cast<int>((size - bytes) / sizeof(Quad_entry));
  // The block's bytes now round to the same size.
  return m_pool.allocate(size);
}

Quad_tree_impl::Quad_block* Quad_tree_impl::new_block_(int capacity[3], int grow_group)
{
  Quad_block* b = new (allocate_block_(capacity, grow_group)) Quad_block;
  for (int i = 0; i < 4; ++i) {
    b->child_block[i] = nullptr;
    b->child_lines[i] = 0;
  }
  b->children = 0;
  for (int g = 0; g < 3; ++g) {
    b->size[g] = 0;
    b->capacity[g] = capacity[g];
    b->bounds[g] = empty_group_bounds_();
  }
  // Meets no finite query.
  const float above = std::numeric_limits<float>::infinity();
  b->tree_bounds = Coarse_box{{above, above, above, above}};
  return b;
}

void Quad_tree_impl::delete_block_(Quad_block* b)
{
  m_pool.deallocate(b, block_bytes_(b->capacity));
}

void Quad_tree_impl::free_blocks_()
{
  m_pool.release();
  for (int k = 0; k <= last_table_level_; ++k) {
    m_level_blocks[k] = nullptr; // given back with the pool
    m_level_quad_count[k] = 0;
  }
  m_tables_due = false;
  m_level_tables_made = false;
}

void Quad_tree_impl::cell_of_(int quad, int& column, int& row) const
{
  const auto path = static_cast<unsigned>(qf_(quad, q_path));
  const int h = qf_(quad, q_height);
  column = 0;
  row = 0;
  for (int k = 0; k < h; ++k) {
    const unsigned q = (path >> (2 * k)) & 3u;
    column = 2 * column + (q == 0 || q == 3 ? 1 : 0);
    row = 2 * row + (q <= 1 ? 1 : 0);
  }
}

void Quad_tree_impl::set_level_block_(int quad, Quad_block* block)
{
  const int h = qf_(quad, q_height);
  if (h < first_table_level_ || h > last_table_level_ || m_level_blocks[h] == nullptr)
    return;
  int column, row;
  cell_of_(quad, column, row);
  m_level_blocks[h][(static_cast<size_t>(row) << h) + static_cast<size_t>(column)] =
      tag_lines_(block);
}

void Quad_tree_impl::make_level_tables_()
{
  m_tables_due = false;
  bool made = false;
  for (int h = first_table_level_; h <= last_table_level_; ++h) {
    const size_t cells = size_t(1) << (2 * h);
    if (m_level_blocks[h] != nullptr || static_cast<size_t>(m_level_quad_count[h]) * 4 < cells)
      continue;
    // The tables only speed queries up, so without memory for one the
    // level goes on without it.
    try {
      // From the pool, so that lookups share the blocks' huge pages.
      // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of block pointers
      m_level_blocks[h] = static_cast<Quad_block**>(m_pool.allocate(cells * sizeof(Quad_block*)));
    } catch (const std::bad_alloc&) {
      continue;
    }
    std::fill(m_level_blocks[h], m_level_blocks[h] + cells, nullptr);
    made = true;
    m_level_tables_made = true;
  }
  if (!made)
    return;
  for (int q = 1; q <= m_quad_tree_nodes.count(); ++q)
    set_level_block_(q, m_quad_tree_nodes.block(q));
}

void Quad_tree_impl::prefetch_(const Envelope_2D& query) const
{
  // Small queries only: a long one enters too many quads for the loads to
  // come back before they are needed, and would only crowd the cache.
  constexpr int max_cells = 9;
  // The query's corners as fractions of the extent; a level's cells are
  // these times its power of two.
  const double w = m_extent.get_width(), h = m_extent.get_height();
  const double ux0 = (query.xmin - m_extent.xmin) / w, ux1 = (query.xmax - m_extent.xmin) / w;
  const double uy0 = (query.ymin - m_extent.ymin) / h, uy1 = (query.ymax - m_extent.ymin) / h;
  for (int k = first_table_level_; k <= last_table_level_ && k <= m_height; ++k) {
    Quad_block* const* table = m_level_blocks[k];
    if (table == nullptr)
      continue;
    const int n = 1 << k;
    // Cells from the query's corners, clamped; a NaN or infinite query gives
    // nothing to load.
    const double fx0 = ux0 * n, fx1 = ux1 * n, fy0 = uy0 * n, fy1 = uy1 * n;
    if (!(fx0 <= fx1 && fy0 <= fy1 && fx1 >= 0 && fy1 >= 0 && fx0 <= n && fy0 <= n))
      return;
    const double last = n - 1;
    const int c0 = static_cast<int>(std::max(0.0, fx0)), c1 = static_cast<int>(std::min(fx1, last));
    const int r0 = static_cast<int>(std::max(0.0, fy0)), r1 = static_cast<int>(std::min(fy1, last));
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > max_cells)
      return; // deeper levels are wider still
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const auto tagged = reinterpret_cast<std::uintptr_t>(
            table[(static_cast<size_t>(r) << k) + static_cast<size_t>(c)]);
        const std::uintptr_t lines = tagged % Quad_tree_block_pool::alignment;
        prefetch_block_(reinterpret_cast<const Quad_block*>(tagged - lines),
                        static_cast<int>(lines));
      }
  }
}

int Quad_tree_impl::new_quad_(const int* first_room)
{
  int quad = m_quad_tree_nodes.new_element();
  // A new quad is made for the boxes that go into it next, most often of the
  // rest group. Its first block has room for those it takes now and more of
  // the rest up to the eight at which it splits (five lines): its groups
  // lend each other that room, so the block is not regrown before the
  // split.
  int room[3] = {0, 0, 0};
  if (first_room != nullptr)
    std::copy(first_room, first_room + 3, room);
  room[2] += std::max(0, split_count_ - room[0] - room[1] - room[2]);
  m_quad_tree_nodes.block(quad) = new_block_(room, 2);
  return quad;
}

void Quad_tree_impl::link_block_(int quad, Quad_block* b)
{
  m_quad_tree_nodes.block(quad) = b;
  if (m_level_tables_made)
    set_level_block_(quad, b);
  const int parent = qf_(quad, q_parent);
  if (parent == -1)
    return;
  const int quadrant = static_cast<int>(
      (static_cast<unsigned>(qf_(quad, q_path)) >> (2 * (qf_(quad, q_height) - 1))) & 3u);
  Quad_block* parent_block = m_quad_tree_nodes.block(parent);
  parent_block->child_block[quadrant] = b;
  parent_block->children = static_cast<std::uint8_t>(parent_block->children | 1u << quadrant);
  parent_block->child_lines[quadrant] = static_cast<std::uint8_t>(hot_lines_(b));
}

// Most leaves take boxes of more than one group before they split, and the
// first room of a group rarely fits what comes: lending room another group
// does not use moves a few entries instead of making a new block. A group
// across a centre line takes one entry's room, as such boxes are few in a
// leaf; the rest takes all there is.
bool Quad_tree_impl::lend_room_(Quad_block* b, int group)
{
  const int total = b->capacity[0] + b->capacity[1] + b->capacity[2];
  const int used = b->size[0] + b->size[1] + b->size[2];
  if (used == total || total > max_lent_room_)
    return false;
  int capacity[3] = {b->capacity[0], b->capacity[1], b->capacity[2]};
  if (group == 2) {
    capacity[0] = b->size[0];
    capacity[1] = b->size[1];
    capacity[2] += total - used;
  } else {
    // From the group with the most to spare, the rest on a tie.
    int from = 2;
    for (const int g : {0, 1})
      if (g != group && capacity[g] - b->size[g] > capacity[from] - b->size[from])
        from = g;
    --capacity[from];
    ++capacity[group];
  }
  // The rest stays first; the other two move to their new places, the one
  // whose old place the other's new one may cover first.
  const int old_start[2] = {b->capacity[2], b->capacity[2] + b->capacity[0]};
  const int new_start[2] = {capacity[2], capacity[2] + capacity[0]};
  Quad_entry* entries = b->group(2);
  const auto move = [&](int g) {
    std::memmove(entries + new_start[g], entries + old_start[g],
                 sizeof(Quad_entry) * static_cast<std::size_t>(b->size[g]));
  };
  if (new_start[1] > old_start[1]) {
    move(1);
    move(0);
  } else {
    move(0);
    move(1);
  }
  for (int g = 0; g < 3; ++g)
    b->capacity[g] = capacity[g];
  return true;
}

Quad_tree_impl::Quad_block* Quad_tree_impl::grow_group_(int quad, int group)
{
  Quad_block* b = m_quad_tree_nodes.block(quad);
  const int rest_capacity = b->capacity[2];
  if (lend_room_(b, group)) {
    // A parent reads ahead only the rest of a quad with children.
    if (!b->leaf() && b->capacity[2] != rest_capacity)
      link_block_(quad, b);
    return b;
  }
  int capacity[3] = {b->capacity[0], b->capacity[1], b->capacity[2]};
  capacity[group] = std::max(4, 2 * capacity[group]);
  // The header as it was (children, sizes, bounds), then the new room.
  auto* grown = new (allocate_block_(capacity, group)) Quad_block(*b);
  for (int g = 0; g < 3; ++g)
    grown->capacity[g] = capacity[g];
  for (int g = 0; g < 3; ++g) {
    const auto n = static_cast<size_t>(b->size[g]);
    if (n > 0)
      std::memcpy(grown->group(g), b->group(g), sizeof(Quad_entry) * n);
  }
  delete_block_(b);
  link_block_(quad, grown);
  return grown;
}

// Flushes take elements from the front; removals from anywhere. A group's
// bounds stay as they were (still covering) until it empties, and then meet
// nothing.
void Quad_tree_impl::remove_entry_(int quad, int element_handle)
{
  Quad_block* b = m_quad_tree_nodes.block(quad);
  for (int g = 0; g < 3; ++g) {
    Quad_entry* entries = b->group(g);
    const int n = b->size[g];
    for (int i = 0; i < n; ++i) {
      if (entries[i].element_handle != element_handle)
        continue;
      const auto tail = static_cast<size_t>(n - i - 1);
      std::memmove(entries + i, entries + i + 1, sizeof(Quad_entry) * tail);
      if (--b->size[g] == 0)
        b->bounds[g] = empty_group_bounds_();
      return;
    }
  }
}

// Both records are located after the new one is made, which may move the
// table; a child is made about every third insert, so each field is
// written straight.
inline void Quad_tree_impl::link_child_record_(int parent, int quadrant, int child, int*& pr,
                                               int*& cr)
{
  pr = m_quad_tree_nodes.record_(parent);
  cr = m_quad_tree_nodes.record_(child);
  pr[quadrant] = child;
  cr[q_parent] = parent;
  const int ph = pr[q_height];
  cr[q_height] = ph + 1;
  cr[q_path] = static_cast<int>(static_cast<unsigned>(pr[q_path]) |
                                (static_cast<unsigned>(quadrant) << (2 * ph)));
  cr[q_local_count] = 0;
}

int Quad_tree_impl::create_child_(int parent, int quadrant, const int* first_room)
{
  const int child = new_quad_(first_room);
  int* pr;
  int* cr;
  link_child_record_(parent, quadrant, child, pr, cr);
  const int ph = pr[q_height];
  cr[q_sub_tree_count] = 0;
  if (m_b_store_duplicates)
    cr[q_contained_count] = 0;
  Quad_block* parent_block = m_quad_tree_nodes.block(parent);
  Quad_block* b = m_quad_tree_nodes.block(child);
  const bool first_child = parent_block->leaf();
  parent_block->child_block[quadrant] = b;
  parent_block->child_lines[quadrant] = static_cast<std::uint8_t>(hot_lines_(b));
  parent_block->children = static_cast<std::uint8_t>(parent_block->children | 1u << quadrant);
  const int h = ph + 1;
  if (h >= first_table_level_ && h <= last_table_level_) {
    if (m_level_blocks[h] != nullptr)
      set_level_block_(child, b);
    else if (static_cast<size_t>(++m_level_quad_count[h]) * 4 >= size_t(1) << (2 * h))
      m_tables_due = true;
  }
  if (m_tables_due && worth_prefetching_())
    make_level_tables_();
  // With a child the parent's walk reads less of its block at once; later
  // children change nothing more there.
  if (first_child)
    link_block_(parent, parent_block);
  return child;
}

void Quad_tree_impl::Element_records::grow_()
{
  // Whole blocks from the start: growing a first block by doubling copied
  // it five times over in a small tree, and pages of a block are only
  // touched as records fill it.
  if (m_capacity > std::numeric_limits<int>::max() - block_records_)
    throw std::bad_alloc(); // handles are ints
  m_blocks.reserve(m_blocks.size() + 1);
  m_blocks.push_back(static_cast<Element_record*>(
      ::operator new(static_cast<std::size_t>(block_records_) * sizeof(Element_record))));
  m_capacity += block_records_;
}

void Quad_tree_impl::Element_records::release_()
{
  for (Element_record* b : m_blocks)
    ::operator delete(b);
  m_blocks.clear();
  m_capacity = 0;
  delete_all();
}

void Quad_tree_impl::free_element_and_box_node_(int element_handle)
{
  m_elements.delete_element(element_handle);
}

void Quad_tree_impl::disconnect_element_handle_(int el)
{
  Element_record& r = m_elements[el];
  const int quad = r.quad;
  const int prev = r.prev;
  const int next = r.next;
  if (prev == -1)
    set_qf_(quad, q_head, next);
  else
    m_elements[prev].next = next;
  if (next == -1)
    set_qf_(quad, q_tail, prev);
  else
    m_elements[next].prev = prev;
  r.prev = -1;
  r.next = -1;
  add_qf_(quad, q_local_count, -1);
  remove_entry_(quad, el);
}

int Quad_tree_impl::insert(int element, const Envelope_2D& box)
{
  return insert(element, box, -1);
}

int Quad_tree_impl::insert(int element, const Envelope_2D& box, int hint_element_handle)
{
  int handle = 0;
  if (m_b_store_duplicates) {
    if (!lies_within_(box, m_extent))
      return -1;
    insert_duplicates_(element, box, 0, m_extent, m_root, false, -1);
  } else {
    if (m_defer_next) {
      // The first insert since the reset: from here on the inserts wait
      // for the first read.
      m_defer_next = false;
      m_deferring.store(true, std::memory_order_relaxed);
    }
    handle = m_deferring.load(std::memory_order_relaxed)
                 ? defer_insert_(element, box, hint_element_handle)
                 : insert_(element, box, hint_element_handle);
    if (handle == -1)
      return -1;
    m_last_handle = handle;
  }
  // The box lay within the extent, so it is neither empty nor NaN.
  if (m_data_extent.is_empty()) {
    m_data_extent = box;
  } else {
#if defined(__SSE2__)
    // The box's side first: where the two are equal the extent keeps its
    // own, as a merge by comparisons does (the sign of a zero included).
    _mm_storeu_pd(&m_data_extent.xmin,
                  _mm_min_pd(_mm_loadu_pd(&box.xmin), _mm_loadu_pd(&m_data_extent.xmin)));
    _mm_storeu_pd(&m_data_extent.xmax,
                  _mm_max_pd(_mm_loadu_pd(&box.xmax), _mm_loadu_pd(&m_data_extent.xmax)));
#else
    m_data_extent.merge_ne(box.xmin, box.ymin);
    m_data_extent.merge_ne(box.xmax, box.ymax);
#endif
  }
  return handle;
}

// A removed or foreign hint would start from a freed record. Builders hint
// with the element stored just before, which is live without a look-up, and
// whose quad is mostly the one whose extent and height were last derived.
inline bool Quad_tree_impl::start_quad_(const Envelope_2D& box, int hint_element_handle, int& quad,
                                        int& height, const Envelope_2D*& extent)
{
  quad = m_root;
  height = 0;
  extent = &m_extent;
  if (hint_element_handle != -1 &&
      (hint_element_handle == m_last_handle || m_elements.is_live_element(hint_element_handle))) {
    quad = m_elements[hint_element_handle].quad;
    if (quad != m_hint_quad) {
      set_hint_(quad, qf_(quad, q_height), quad_extent_(quad));
    }
    height = m_hint_height;
    extent = &m_hint_extent;
  }
  if (lies_within_(box, *extent))
    return true;
  // Outside the hint's quad: from the root.
  if (height == 0 || !lies_within_(box, m_extent))
    return false;
  quad = m_root;
  height = 0;
  extent = &m_extent;
  return true;
}

// Each quad's record is located once per visit. A record pointer is held
// only until the next quad is made, which may move the table.
template <typename Make_child, typename Entered>
inline void Quad_tree_impl::descend_(const Envelope_2D& box, int& quad, int& height,
                                     Envelope_2D& extent, Make_child&& make_child,
                                     Entered&& entered)
{
  const int* r = m_quad_tree_nodes.record_(quad);
  while (height < m_height && can_push_down_(r)) {
    const int quadrant = quadrant_of_(box, extent);
    if (quadrant == -1)
      break; // straddles a centre line
    int child = r[quadrant];
    if (child == -1)
      child = make_child(quad, quadrant);
    int* child_record = m_quad_tree_nodes.record_(child);
    entered(child, child_record);
    quad = child;
    r = child_record;
    extent = child_extent_(extent, quadrant);
    ++height;
  }
}

int Quad_tree_impl::insert_(int element, const Envelope_2D& box, int hint_element_handle)
{
  int quad, height;
  const Envelope_2D* start_extent;
  if (!start_quad_(box, hint_element_handle, quad, height, start_extent))
    return -1;
  // The counts and tree bounds of the quads from the root to the one below
  // which the box goes, and of those it enters on the way down.
  const Coarse_box coarse = coarse_box_(box);
  for (int q = quad; q != -1;) {
    int* r = m_quad_tree_nodes.record_(q);
    ++r[q_sub_tree_count];
    widen_tree_bounds_(q, coarse);
    q = r[q_parent];
  }
  Envelope_2D current = *start_extent;
  descend_(
      box, quad, height, current,
      [this](int q, int quadrant) { return create_child_(q, quadrant); },
      [this, &coarse](int child, int* child_record) {
        ++child_record[q_sub_tree_count];
        widen_tree_bounds_(child, coarse);
      });
  const int el = create_element_and_box_node_(element, box);
  // The next insert hints with this element: keep its quad's extent (a
  // flush keeps the one of the quad it moves the element to).
  if (append_(el, box, coarse, current, quad)) {
    flush_(quad, height, current);
  } else {
    set_hint_(quad, height, current);
  }
  return el;
}

int Quad_tree_impl::defer_insert_(int element, const Envelope_2D& box, int hint_element_handle)
{
  int quad, height;
  const Envelope_2D* start_extent;
  if (!start_quad_(box, hint_element_handle, quad, height, start_extent))
    return -1;
  Envelope_2D current = *start_extent;
  descend_(
      box, quad, height, current,
      [this](int q, int quadrant) { return new_deferred_child_(q, quadrant); }, [](int, int*) {});
  const int el = m_elements.new_element();
  Element_record& e = m_elements[el];
  e.box = box;
  e.element = element;
  e.prev = -1; // linked when the blocks are built
  e.next = -1;
  e.quad = quad;
  int* qr = m_quad_tree_nodes.record_(quad);
  if (qr[q_tail] == -1)
    qr[q_head] = el;
  else
    m_elements[qr[q_tail]].next = el;
  qr[q_tail] = el;
  ++qr[q_local_count];
  if (can_flush_(qr) && height < m_height) {
    defer_flush_(quad, height, current);
  } else if (quad != m_hint_quad) {
    // (A quad's height and extent never change, so the hint stays whole.)
    set_hint_(quad, height, current);
  }
  return el;
}

// What flush_ does to the quads and lists: the eight boxes sink together
// while they fit one quadrant, then each that fits one moves to that child
// (made in the order of its first box) and the others stay, every list in
// the order it had.
void Quad_tree_impl::defer_flush_(int quad, int height, const Envelope_2D& extent_in)
{
  const int n = split_count_;
  int handles[split_count_];
  int quadrants[split_count_];
  const Envelope_2D* boxes[split_count_]; // records never move
  {
    int i = 0;
    for (int el = qf_(quad, q_head); el != -1; el = m_elements[el].next, ++i) {
      handles[i] = el;
      boxes[i] = &m_elements[el].box;
    }
  }
  Envelope_2D extent = extent_in;
  for (; height < m_height; ++height) {
    bool together = true;
    for (int i = 0; i < n; ++i) {
      quadrants[i] = quadrant_of_(*boxes[i], extent);
      together = together && quadrants[i] != -1 && quadrants[i] == quadrants[0];
    }
    if (!together)
      break;
    const int child = new_deferred_child_(quad, quadrants[0]);
    int* qr = m_quad_tree_nodes.record_(quad);
    int* cr = m_quad_tree_nodes.record_(child);
    cr[q_head] = qr[q_head];
    cr[q_tail] = qr[q_tail];
    cr[q_local_count] = n;
    qr[q_head] = -1;
    qr[q_tail] = -1;
    qr[q_local_count] = 0;
    for (int i = 0; i < n; ++i)
      m_elements[handles[i]].quad = child;
    quad = child;
    extent = child_extent_(extent, quadrants[0]);
  }
  set_hint_(quad, height, extent);
  if (height == m_height)
    return; // the last level keeps them all
  // The children first, in the order of their first boxes: making one may
  // fail, and nothing has moved yet.
  int children[4] = {-1, -1, -1, -1};
  for (int i = 0; i < n; ++i) {
    const int q = quadrants[i];
    if (q != -1 && children[q] == -1)
      children[q] = new_deferred_child_(quad, q);
  }
  int tails[4] = {-1, -1, -1, -1};
  int counts[4] = {0, 0, 0, 0};
  int kept_tail = -1, kept = 0;
  for (int i = 0; i < n; ++i) {
    const int el = handles[i];
    const int q = quadrants[i];
    const int last = q == -1 ? kept_tail : tails[q];
    const int owner = q == -1 ? quad : children[q];
    Element_record& r = m_elements[el];
    r.quad = owner;
    r.next = -1;
    if (last == -1)
      set_qf_(owner, q_head, el);
    else
      m_elements[last].next = el;
    if (q == -1) {
      kept_tail = el;
      ++kept;
    } else {
      tails[q] = el;
      ++counts[q];
    }
  }
  for (int q = 0; q < 4; ++q) {
    if (children[q] == -1)
      continue;
    set_qf_(children[q], q_tail, tails[q]);
    set_qf_(children[q], q_local_count, counts[q]);
  }
  if (kept == 0)
    set_qf_(quad, q_head, -1);
  set_qf_(quad, q_tail, kept_tail);
  set_qf_(quad, q_local_count, kept);
  // Where the newest box went, for the next insert's hint.
  const int newest_quadrant = quadrants[n - 1];
  if (newest_quadrant != -1) {
    set_hint_(children[newest_quadrant], height + 1, child_extent_(extent, newest_quadrant));
  }
}

int Quad_tree_impl::new_deferred_child_(int parent, int quadrant)
{
  const int child = m_quad_tree_nodes.new_element();
  int* pr;
  int* cr;
  link_child_record_(parent, quadrant, child, pr, cr);
  return child;
}

void Quad_tree_impl::settle_now_() const
{
  std::lock_guard<std::mutex> lock(m_settle_mutex);
  if (!m_deferring.load(std::memory_order_relaxed))
    return;
  // Only a tree that was inserted into defers, so it is not a const object.
  const_cast<Quad_tree_impl*>(this)->build_deferred_();
  m_deferring.store(false, std::memory_order_release);
}

// The quads and lists are as the inserts one by one leave them; so are the
// blocks' groups, each in list order, as the handles are in the order the
// boxes came and every list follows it. The blocks have the room their
// entries need, and a leaf up to the eight at which it splits, as a new
// quad has.
void Quad_tree_impl::build_deferred_()
{
  const int quads = m_quad_tree_nodes.count();
  const int elements = m_elements.last_handle();
  const auto at = [](int handle) { return static_cast<std::size_t>(handle - 1); };
  // Made first: running out of memory here or among the blocks leaves the
  // tree as deferred as it was (blocks already made are kept for a retry).
  std::vector<Envelope_2D> extents(static_cast<std::size_t>(quads));
  std::vector<std::array<int, 3>> room(static_cast<std::size_t>(quads), {{0, 0, 0}});
  std::vector<std::uint8_t> groups(static_cast<std::size_t>(elements));
  extents[0] = m_extent;
  for (int q = 2; q <= quads; ++q) {
    const int* r = m_quad_tree_nodes.record_(q);
    const auto quadrant =
        static_cast<int>((static_cast<unsigned>(r[q_path]) >> (2 * (r[q_height] - 1))) & 3u);
    extents[at(q)] = child_extent_(extents[at(r[q_parent])], quadrant);
  }
  m_elements.for_each_made([&](int el, const Element_record& e) {
    const int g = group_of_(e.box, extents[at(e.quad)]);
    groups[at(el)] = static_cast<std::uint8_t>(g);
    ++room[at(e.quad)][static_cast<std::size_t>(g)];
  });
  if (Quad_block* reset_block = m_quad_tree_nodes.block(m_root)) {
    // The root's empty block of the reset: made again with the room it
    // needs.
    delete_block_(reset_block);
    m_quad_tree_nodes.block(m_root) = nullptr;
  }
  for (int q = 1; q <= quads; ++q) {
    if (m_quad_tree_nodes.block(q) != nullptr)
      continue;
    std::array<int, 3>& c = room[at(q)];
    int capacity[3] = {c[0], c[1], c[2]};
    const bool leaf = !has_children_(m_quad_tree_nodes.record_(q));
    if (leaf)
      capacity[2] += std::max(0, split_count_ - c[0] - c[1] - c[2]);
    m_quad_tree_nodes.block(q) = new_block_(capacity, leaf ? 2 : 0);
  }
  // Nothing below fails.
  for (int q = 1; q <= quads; ++q)
    set_qf_(q, q_tail, -1);
  m_elements.for_each_made([&](int el, Element_record& e) {
    int* qr = m_quad_tree_nodes.record_(e.quad);
    e.prev = qr[q_tail];
    qr[q_tail] = el;
    const int g = groups[at(el)];
    Quad_block* b = m_quad_tree_nodes.block(e.quad);
    const Coarse_box coarse = coarse_box_(e.box);
    coarse_merge_(b->tree_bounds, coarse);
    if (b->size[g] == 0)
      b->bounds[g] = coarse;
    else
      coarse_merge_(b->bounds[g], coarse);
    b->group(g)[b->size[g]++] = Quad_entry{coarse, el, m_next_sequence++};
  });
  // Children are made after their parents, so each quad is whole when its
  // parent takes its count, bounds and block.
  for (int q = quads; q >= 1; --q) {
    int* r = m_quad_tree_nodes.record_(q);
    Quad_block* b = m_quad_tree_nodes.block(q);
    int count = r[q_local_count];
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const int child = r[quadrant];
      if (child == -1)
        continue;
      const Quad_block* cb = m_quad_tree_nodes.block(child);
      count += qf_(child, q_sub_tree_count);
      coarse_merge_(b->tree_bounds, cb->tree_bounds);
      b->child_block[quadrant] = const_cast<Quad_block*>(cb);
      b->child_lines[quadrant] = static_cast<std::uint8_t>(hot_lines_(cb));
      b->children = static_cast<std::uint8_t>(b->children | 1u << quadrant);
    }
    r[q_sub_tree_count] = count;
    const int h = r[q_height];
    if (q != m_root && h >= first_table_level_ && h <= last_table_level_ &&
        static_cast<size_t>(++m_level_quad_count[h]) * 4 >= size_t(1) << (2 * h))
      m_tables_due = true;
  }
  if (m_tables_due && worth_prefetching_())
    make_level_tables_();
}

int Quad_tree_impl::insert_at_quad_(int element, const Envelope_2D& box, const Coarse_box& coarse,
                                    int height, const Envelope_2D& extent, int quad,
                                    bool b_flushing, int flushed_quad, int flushed_element_handle)
{
  int el;
  if (b_flushing) {
    if (quad == flushed_quad)
      return flushed_element_handle;
    disconnect_element_handle_(flushed_element_handle);
    el = flushed_element_handle;
  } else {
    el = create_element_and_box_node_(element, box);
  }
  if (append_(el, box, coarse, extent, quad))
    flush_(quad, height, extent);
  return el;
}

void Quad_tree_impl::flush_(int quad, int height, const Envelope_2D& extent_in)
{
  if (m_b_store_duplicates) {
    for (int el = qf_(quad, q_head); el != -1;) {
      const int next = m_elements[el].next;
      // A copy: storing the box's other copies adds boxes, which may move
      // the block that holds it.
      const Envelope_2D box = get_element_extent(el);
      insert_duplicates_(get_element(el), box, height, extent_in, quad, true, el);
      el = next;
    }
    return;
  }
  Flushed_boxes boxes;
  gather_flushed_(quad, extent_in, boxes);
  Envelope_2D extent = extent_in;
  sink_together_(quad, height, extent, boxes);
  const int newest = split_count_ - 1; // the box just inserted ends the list
  int newest_quadrant = -1;
  if (height < m_height) {
    split_(quad, extent, boxes);
    newest_quadrant = boxes.quadrants[newest];
  }
  // Where that box now lies, for the next insert's hint.
  m_hint_quad = m_elements[boxes.handles[newest]].quad;
  if (newest_quadrant == -1) {
    m_hint_height = height;
    m_hint_extent = extent;
  } else {
    m_hint_height = height + 1;
    m_hint_extent = child_extent_(extent, newest_quadrant);
  }
}

// The full quad's entries are in list order within each group, so each box
// finds its rounded box as the next entry of its group: taken from there
// instead of being rounded again at every level it moves down.
void Quad_tree_impl::gather_flushed_(int quad, const Envelope_2D& extent,
                                     Flushed_boxes& boxes) const
{
  const Quad_block* b = m_quad_tree_nodes.block(quad);
  int next_in_group[3] = {0, 0, 0};
  int i = 0;
  for (int el = qf_(quad, q_head); el != -1; el = m_elements[el].next, ++i) {
    boxes.exact[i] = get_element_extent(el);
    const int g = group_of_(boxes.exact[i], extent);
    boxes.handles[i] = el;
    boxes.coarse[i] = b->group(g)[next_in_group[g]++].coarse;
  }
}

// Eight boxes that all fit one quadrant would, reinserted one by one, each
// move to that child, whose eighth would flush it in turn, and so on down:
// every box unlinked, relinked and its entry rebuilt at every level. They
// move together instead, the list kept whole, in the same order and with
// the same child made, until they part or reach the last level. Where they
// part, each box's quadrant is left for the split.
void Quad_tree_impl::sink_together_(int& quad, int& height, Envelope_2D& extent,
                                    Flushed_boxes& boxes)
{
  const int n = split_count_;
  while (height < m_height) {
    bool together = true;
    for (int i = 0; i < n; ++i) {
      const int q = quadrant_of_(boxes.exact[i], extent);
      boxes.quadrants[i] = q;
      together = together && q != -1 && q == boxes.quadrants[0];
    }
    if (!together)
      return;
    const int quadrant = boxes.quadrants[0];
    const Envelope_2D child_extent = child_extent_(extent, quadrant);
    int room[3] = {0, 0, 0};
    int groups[split_count_];
    for (int i = 0; i < n; ++i) {
      groups[i] = group_of_(boxes.exact[i], child_extent);
      ++room[groups[i]];
    }
    const int child = create_child_(quad, quadrant, room);
    const int head = qf_(quad, q_head);
    const int tail = qf_(quad, q_tail);
    // The quad keeps only boxes across its centre lines from now on.
    give_rest_room_to_straddlers_(quad, nullptr, 0, nullptr, 0);
    set_qf_(quad, q_head, -1);
    set_qf_(quad, q_tail, -1);
    set_qf_(quad, q_local_count, 0);
    set_qf_(child, q_head, head);
    for (int i = 0; i < n; ++i) {
      const int el = boxes.handles[i];
      m_elements[el].quad = child;
      add_entry_(child, groups[i], boxes.coarse[i], el);
    }
    set_qf_(child, q_tail, tail);
    set_qf_(child, q_local_count, n);
    add_qf_(child, q_sub_tree_count, n);
    quad = child;
    extent = child_extent;
    ++height;
  }
}

// Storing a full quad's boxes again one by one, in list order, would move
// each box that fits a quadrant one level down into that child (made when
// its first box comes) and leave the others; no child can fill up, as the
// boxes part. The same happens here in one pass: the children's blocks are
// made for the entries they take, each child's list and entries follow the
// quad's order, and the quad keeps the rest of its list and entries.
void Quad_tree_impl::split_(int quad, const Envelope_2D& extent, const Flushed_boxes& boxes)
{
  Envelope_2D child_extents[4];
  set_child_extents_(extent, child_extents);
  const int n = split_count_;
  const int* quadrants = boxes.quadrants;
  int groups[split_count_];
  int room[4][3] = {};
  for (int i = 0; i < n; ++i) {
    const int q = quadrants[i];
    if (q != -1) {
      groups[i] = group_of_(boxes.exact[i], child_extents[q]);
      ++room[q][groups[i]];
    }
  }
  int children[4] = {-1, -1, -1, -1};
  int tails[4] = {-1, -1, -1, -1};
  int kept_head = -1, kept_tail = -1, kept = 0;
  for (int i = 0; i < n; ++i) {
    const int el = boxes.handles[i];
    const int q = quadrants[i];
    Element_record& r = m_elements[el];
    if (q == -1) {
      r.prev = kept_tail;
      r.next = -1;
      if (kept_tail == -1)
        kept_head = el;
      else
        m_elements[kept_tail].next = el;
      kept_tail = el;
      ++kept;
      continue;
    }
    if (children[q] == -1)
      children[q] = create_child_(quad, q, room[q]);
    const int child = children[q];
    r.quad = child;
    r.prev = tails[q];
    r.next = -1;
    if (tails[q] == -1)
      set_qf_(child, q_head, el);
    else
      m_elements[tails[q]].next = el;
    tails[q] = el;
    add_entry_(child, groups[i], boxes.coarse[i], el);
  }
  for (int q = 0; q < 4; ++q) {
    if (children[q] == -1)
      continue;
    int* cr = m_quad_tree_nodes.record_(children[q]);
    const int count = room[q][0] + room[q][1] + room[q][2];
    cr[q_tail] = tails[q];
    cr[q_local_count] = count;
    cr[q_sub_tree_count] += count;
  }
  int* qr = m_quad_tree_nodes.record_(quad);
  qr[q_head] = kept_head;
  qr[q_tail] = kept_tail;
  qr[q_local_count] = kept;
  // The entries of the boxes kept, in their order: all across a centre
  // line, as is every box the quad takes from now on.
  const Quad_block* b = m_quad_tree_nodes.block(quad);
  Quad_entry kept_entries[2][split_count_];
  int kept_count[2] = {0, 0};
  for (int g = 0; g < 2; ++g) {
    const Quad_entry* entries = b->group(g);
    for (int i = 0, end = b->size[g]; i < end; ++i)
      if (m_elements[entries[i].element_handle].quad == quad)
        kept_entries[g][kept_count[g]++] = entries[i];
  }
  give_rest_room_to_straddlers_(quad, kept_entries[0], kept_count[0], kept_entries[1],
                                kept_count[1]);
}

// A quad below the last level that has split (or passed its boxes down)
// takes only boxes across its centre lines: every other box fits a
// quadrant and goes on down. The room of its rest group, empty from then
// on, goes to the two others, which would otherwise regrow the block at
// their first boxes, and the walk reads only the header ahead.
void Quad_tree_impl::give_rest_room_to_straddlers_(int quad, const Quad_entry* across_x,
                                                   int across_x_count, const Quad_entry* across_y,
                                                   int across_y_count)
{
  Quad_block* b = m_quad_tree_nodes.block(quad);
  const int total = b->capacity[0] + b->capacity[1] + b->capacity[2];
  const int spare = total - across_x_count - across_y_count;
  b->capacity[2] = 0;
  b->capacity[0] = across_x_count + spare / 2;
  b->capacity[1] = total - b->capacity[0];
  const Quad_entry* kept[2] = {across_x, across_y};
  const int counts[3] = {across_x_count, across_y_count, 0};
  for (int g = 0; g < 3; ++g) {
    b->size[g] = counts[g];
    if (counts[g] == 0) {
      b->bounds[g] = empty_group_bounds_();
      continue;
    }
    Quad_entry* entries = b->group(g);
    b->bounds[g] = kept[g][0].coarse;
    for (int i = 0; i < counts[g]; ++i) {
      entries[i] = kept[g][i];
      coarse_merge_(b->bounds[g], kept[g][i].coarse);
    }
  }
  // The parent's and the level table's line counts of the block change.
  if (!b->leaf())
    link_block_(quad, b);
}

void Quad_tree_impl::insert_duplicates_(int element, const Envelope_2D& box, int height,
                                        const Envelope_2D& extent, int quad, bool b_flushing,
                                        int flushed_element_handle)
{
  const Coarse_box coarse = coarse_box_(box);
  if (!b_flushing) {
    add_qf_(m_root, q_sub_tree_count, 1);
    add_qf_(m_root, q_contained_count, 1);
    widen_tree_bounds_(m_root, coarse);
  }
  struct Entry {
    int quad;
    int height;
    Envelope_2D extent;
  };
  Entry stack[stack_size_];
  int top = 0;
  stack[top++] = Entry{quad, height, extent};
  const double box_side = std::max(box.get_width(), box.get_height());
  bool reuse = b_flushing;
  Envelope_2D children[4];
  while (top > 0) {
    const Entry entry = stack[--top];
    const bool split =
        entry.height + 1 < m_height && can_push_down_(entry.quad) &&
        box_side <= 0.5 * std::max(entry.extent.get_width(), entry.extent.get_height());
    if (!split) {
      if (reuse) {
        reuse = false;
        insert_at_quad_(element, box, coarse, entry.height, entry.extent, entry.quad, true, quad,
                        flushed_element_handle);
      } else {
        insert_at_quad_(element, box, coarse, entry.height, entry.extent, entry.quad, false, -1,
                        -1);
      }
      continue;
    }
    set_child_extents_(entry.extent, children);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const bool inside = lies_within_(box, children[quadrant]);
      if (!inside && !children[quadrant].is_intersecting(box))
        continue;
      if (top == stack_size_)
        stack_overflow_();
      int child = qf_(entry.quad, quadrant);
      if (child == -1)
        child = create_child_(entry.quad, quadrant);
      add_qf_(child, q_sub_tree_count, 1);
      widen_tree_bounds_(child, coarse);
      if (inside)
        add_qf_(child, q_contained_count, 1);
      stack[top++] = Entry{child, entry.height + 1, children[quadrant]};
      if (inside)
        break;
    }
  }
}

void Quad_tree_impl::remove_element(int element_handle)
{
  if (m_b_store_duplicates)
    throw_invalid_call_exception("");
  settle_();
  if (!m_elements.is_live_element(element_handle))
    throw_invalid_argument_exception(
        message_text("no element with handle ", element_handle, " in the quad tree").c_str());
  const int quad = m_elements[element_handle].quad;
  if (element_handle == m_last_handle)
    m_last_handle = -1;
  disconnect_element_handle_(element_handle);
  free_element_and_box_node_(element_handle);
  for (int q = quad; q != -1; q = qf_(q, q_parent))
    add_qf_(q, q_sub_tree_count, -1);
}

int Quad_tree_impl::get_intersection_count(const Envelope_2D& query, double tolerance,
                                           int max_count) const
{
  settle_();
  Envelope_2D q = query;
  q.inflate(tolerance, tolerance);
  if (q.is_empty())
    return 0;
  struct Entry {
    int quad;
    Envelope_2D extent;
  };
  Entry stack[stack_size_];
  int top = 0;
  stack[top++] = Entry{m_root, m_extent};
  int n = 0;
  const bool capped = max_count > 0;
  Coarse_box coarse_query, certain_query;
  query_boxes_(q, coarse_query, certain_query);
  Envelope_2D children[4];
  while (top > 0) {
    const Entry entry = stack[--top];
    if (q.contains(entry.extent)) {
      n += qf_(entry.quad, q_sub_tree_count);
      if (capped && n >= max_count)
        return max_count;
      continue;
    }
    if (!q.is_intersecting(entry.extent))
      continue;
    const Quad_block& b = *block_(entry.quad);
    for (int g = 0; g < 3; ++g) {
      if (b.size[g] == 0 || !coarse_meet_(b.bounds[g], coarse_query))
        continue;
      const Quad_entry* entries = b.group(g);
      for (int i = 0, size = b.size[g]; i < size; ++i) {
        const int test = coarse_test_(entries[i].coarse, coarse_query, certain_query);
        if (test == 3 ||
            (test == 1 && boxes_meet_(get_element_extent(entries[i].element_handle), q))) {
          ++n;
          if (capped && n >= max_count)
            return max_count;
        }
      }
    }
    if (qf_(entry.quad, q_height) >= m_height)
      continue;
    set_child_extents_(entry.extent, children);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const int child = qf_(entry.quad, quadrant);
      // The extent test first: it reads no memory, the count reads the child.
      if (child == -1 || !boxes_meet_(children[quadrant], q) || qf_(child, q_sub_tree_count) <= 0)
        continue;
      if (top == stack_size_)
        stack_overflow_();
      stack[top++] = Entry{child, children[quadrant]};
    }
  }
  return n;
}

int Quad_tree_impl::estimate_memory_size() const
{
  settle_();
  long long bytes = 376LL + m_quad_tree_nodes.estimate_memory_size() +
                    static_cast<long long>(m_elements.held_bytes());
  bytes += static_cast<long long>(m_pool.held_bytes());
  return static_cast<int>(std::min<long long>(bytes, INT32_MAX));
}

std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl> Quad_tree_impl::get_iterator() const
{
  return std::make_shared<Quad_tree_iterator_impl>(this);
}

std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl>
Quad_tree_impl::get_iterator(const Geometry& query, double tolerance) const
{
  return std::make_shared<Quad_tree_iterator_impl>(this, query, tolerance);
}

std::shared_ptr<Quad_tree_impl::Quad_tree_iterator_impl>
Quad_tree_impl::get_iterator(const Envelope_2D& query, double tolerance) const
{
  return std::make_shared<Quad_tree_iterator_impl>(this, query, tolerance);
}

std::shared_ptr<Quad_tree_impl::Quad_tree_sorted_iterator_impl>
Quad_tree_impl::get_sorted_iterator() const
{
  return std::make_shared<Quad_tree_sorted_iterator_impl>(get_iterator());
}

std::shared_ptr<Quad_tree_impl::Quad_tree_sorted_iterator_impl>
Quad_tree_impl::get_sorted_iterator(const Geometry& query, double tolerance) const
{
  return std::make_shared<Quad_tree_sorted_iterator_impl>(get_iterator(query, tolerance));
}

std::shared_ptr<Quad_tree_impl::Quad_tree_sorted_iterator_impl>
Quad_tree_impl::get_sorted_iterator(const Envelope_2D& query, double tolerance) const
{
  return std::make_shared<Quad_tree_sorted_iterator_impl>(get_iterator(query, tolerance));
}

// Plain iterator.

using Plain_iterator = Quad_tree_impl::Quad_tree_iterator_impl;

Plain_iterator::Quad_tree_iterator_impl(const Quad_tree_impl* tree)
    : m_tolerance(std::numeric_limits<double>::quiet_NaN()), m_quad_tree(tree)
{
}

Plain_iterator::Quad_tree_iterator_impl(const Quad_tree_impl* tree, const Geometry& query,
                                        double tolerance)
    : Quad_tree_iterator_impl(tree)
{
  reset_iterator(query, tolerance);
}

Plain_iterator::Quad_tree_iterator_impl(const Quad_tree_impl* tree, const Envelope_2D& query,
                                        double tolerance)
    : Quad_tree_iterator_impl(tree)
{
  reset_iterator(query, tolerance);
}

void Plain_iterator::start_()
{
  m_top = 0;
  m_quad_tree->settle_();
  const Envelope_2D& extent = m_quad_tree->get_quad_tree_extent();
  if (!boxes_meet_(m_query, extent))
    return;
  if (m_b_linear && !meets_segment_(extent))
    return;
  query_boxes_(m_query, m_coarse_query, m_certain_query);
  if (m_b_linear) {
    const float below = -std::numeric_limits<float>::infinity();
    m_certain_query = Coarse_box{{below, below, below, below}};
  }
  const Quad_block* root = m_quad_tree->block_(m_quad_tree->get_root());
  m_blocks_stack[0] = root;
  m_extents_stack[0] = extent;
  m_centres_stack[0][0] = (extent.xmin + extent.xmax) * 0.5;
  m_centres_stack[0][1] = (extent.ymin + extent.ymax) * 0.5;
  m_top = enter_top_quad_(1, root, root);
  if (m_top == 0)
    return;
  m_prefetch = m_quad_tree->worth_prefetching_();
  if (m_prefetch)
    m_quad_tree->prefetch_(m_query);
}

void Plain_iterator::reset_iterator(const Envelope_2D& query, double tolerance)
{
  m_query = query;
  // Inflating by nothing, as most callers ask, only empties an inverted
  // envelope; that much is done here without the call.
  if (tolerance != 0.0)
    m_query.inflate(tolerance, tolerance);
  else if (m_query.xmin > m_query.xmax || m_query.ymin > m_query.ymax)
    m_query.set_empty();
  m_tolerance = std::numeric_limits<double>::quiet_NaN();
  m_b_linear = false;
  start_();
}

void Plain_iterator::reset_iterator(const Geometry& query, double tolerance)
{
  query.query_envelope(m_query);
  m_query.inflate(tolerance, tolerance);
  m_b_linear = Geometry::is_segment(query.get_geometry_type());
  if (m_b_linear) {
    const auto& segment = static_cast<const Segment&>(query);
    m_query_start = segment.get_start_xy();
    m_query_end = segment.get_end_xy();
    m_tolerance = tolerance;
  } else {
    m_tolerance = std::numeric_limits<double>::quiet_NaN();
  }
  start_();
}

// For a segment query the box widened by the tolerance must still touch the
// segment.
bool Plain_iterator::meets_segment_(const Envelope_2D& box) const
{
  Envelope_2D widened = box;
  widened.inflate(m_tolerance, m_tolerance);
  Point_2D a = m_query_start;
  Point_2D b = m_query_end;
  return widened.clip_line(a, b) >= 1;
}

namespace {

// The quadrants whose two sides of the centre lines are reached, by the bits
// of the sides (0 east, 1 north, 2 west, 3 south).
constexpr std::uint8_t quadrant_mask_(int sides)
{
  const int east = sides & 1, north = (sides >> 1) & 1, west = (sides >> 2) & 1,
            south = (sides >> 3) & 1;
  return static_cast<std::uint8_t>((east & north) | (west & north) << 1 | (west & south) << 2 |
                                   (east & south) << 3);
}

} // namespace

#if defined(__SSE2__)
// All bits in the x lane for the quadrants east of the centre (0 and 3), in
// the y lane for those north of it (0 and 1).
alignas(16) const Plain_iterator::Lane_pair Plain_iterator::quadrant_sides_[4] = {
    {{~0ull, ~0ull}}, {{0ull, ~0ull}}, {{0ull, 0ull}}, {{~0ull, 0ull}}};
#endif

const std::uint8_t Plain_iterator::quadrants_reached_[16] = {
    quadrant_mask_(0),  quadrant_mask_(1),  quadrant_mask_(2),  quadrant_mask_(3),
    quadrant_mask_(4),  quadrant_mask_(5),  quadrant_mask_(6),  quadrant_mask_(7),
    quadrant_mask_(8),  quadrant_mask_(9),  quadrant_mask_(10), quadrant_mask_(11),
    quadrant_mask_(12), quadrant_mask_(13), quadrant_mask_(14), quadrant_mask_(15)};

// The children of the quad just taken from the stack that the query meets,
// pushed in quadrant order so that quadrant 3 is walked first.
inline int Plain_iterator::push_children_(const Quad_block& b, int top, const Quad_block*& last,
                                          Pushed_extent& pushed, bool from_pushed)
{
  // Every quad on the stack meets the query's envelope, so a child does
  // exactly when the query reaches over the centre lines towards it; a
  // segment query also tests the child's extent against the segment. The
  // children to enter come as bits, without a branch per quadrant that a
  // random query would mispredict. A child whose sub-tree holds nothing
  // (all removed) yields nothing either, so it is not worth reading its
  // count: that would cost the miss that the block layout saves.
  // Sides of the centre lines the query reaches: bit 0 east, 1 north, 2 west,
  // 3 south; a quadrant is entered when the query reaches both its sides.
#if defined(__SSE2__)
  // The extent's corners and centre as pairs (x, y); a child's corners are
  // picked from them by its quadrant's east and north lanes, the same
  // values child_extent_ gives.
  const Envelope_2D& extent = m_extents_stack[top];
  const __m128d low = from_pushed ? pushed.low : _mm_loadu_pd(&extent.xmin);
  const __m128d high = from_pushed ? pushed.high : _mm_loadu_pd(&extent.xmax);
  const __m128d centre = from_pushed ? pushed.centre : _mm_loadu_pd(m_centres_stack[top]);
  // The children's centres on either side, made before it is known which
  // children are entered: the walk down waits for no sum and product.
  const __m128d low_centre = _mm_mul_pd(_mm_add_pd(low, centre), _mm_set1_pd(0.5));
  const __m128d high_centre = _mm_mul_pd(_mm_add_pd(centre, high), _mm_set1_pd(0.5));
  const int sides = _mm_movemask_pd(_mm_cmple_pd(centre, _mm_loadu_pd(&m_query.xmax))) |
                    _mm_movemask_pd(_mm_cmple_pd(_mm_loadu_pd(&m_query.xmin), centre)) << 2;
#else
  static_cast<void>(pushed);
  static_cast<void>(from_pushed);
  const Envelope_2D extent = m_extents_stack[top];
  const double cx = m_centres_stack[top][0];
  const double cy = m_centres_stack[top][1];
  const int sides =
      static_cast<int>(cx <= m_query.xmax) | static_cast<int>(cy <= m_query.ymax) << 1 |
      static_cast<int>(m_query.xmin <= cx) << 2 | static_cast<int>(m_query.ymin <= cy) << 3;
  const double xs[3] = {extent.xmin, cx, extent.xmax};
  const double ys[3] = {extent.ymin, cy, extent.ymax};
#endif
  unsigned enter = quadrants_reached_[sides] & b.children;
  // In quadrant order, so that quadrant 3 is walked first. The child's
  // extent goes straight into its slot.
  const auto push = [&](unsigned quadrant) -> const Envelope_2D& {
    Envelope_2D& child = m_extents_stack[top];
#if defined(__SSE2__)
    const __m128d side = _mm_castsi128_pd(
        _mm_load_si128(reinterpret_cast<const __m128i*>(quadrant_sides_[quadrant].bits)));
    pushed.low = _mm_or_pd(_mm_and_pd(side, centre), _mm_andnot_pd(side, low));
    pushed.high = _mm_or_pd(_mm_and_pd(side, high), _mm_andnot_pd(side, centre));
    pushed.centre = _mm_or_pd(_mm_and_pd(side, high_centre), _mm_andnot_pd(side, low_centre));
    _mm_storeu_pd(&child.xmin, pushed.low);
    _mm_storeu_pd(&child.xmax, pushed.high);
    _mm_storeu_pd(m_centres_stack[top], pushed.centre);
#else
    const unsigned east = ((quadrant ^ (quadrant >> 1)) & 1u) ^ 1u; // 0 and 3
    const unsigned north = (quadrant >> 1) ^ 1u;                    // 0 and 1
    child.xmin = xs[east];
    child.ymin = ys[north];
    child.xmax = xs[east + 1];
    child.ymax = ys[north + 1];
    m_centres_stack[top][0] = (child.xmin + child.xmax) * 0.5;
    m_centres_stack[top][1] = (child.ymin + child.ymax) * 0.5;
#endif
    last = b.child_block[quadrant];
    m_blocks_stack[top] = last;
    return child;
  };
  if (!m_b_linear && !m_prefetch) {
    // Most walks: an envelope over a tree that stays in the cache.
#if defined(__SSE2__)
    // Each quadrant takes its corners and centre by fixed lane moves
    // (_mm_move_sd(a, b) is x from b, y from a), so the walk down waits for
    // no load of a lane mask by quadrant.
    const auto put = [&](__m128d child_low, __m128d child_high, __m128d child_centre,
                         unsigned quadrant) {
      pushed.low = child_low;
      pushed.high = child_high;
      pushed.centre = child_centre;
      _mm_storeu_pd(&m_extents_stack[top].xmin, child_low);
      _mm_storeu_pd(&m_extents_stack[top].xmax, child_high);
      _mm_storeu_pd(m_centres_stack[top], child_centre);
      last = b.child_block[quadrant];
      m_blocks_stack[top] = last;
      ++top;
    };
    if ((enter & 1u) != 0) // east and north
      put(centre, high, high_centre, 0);
    if ((enter & 2u) != 0) // west and north
      put(_mm_move_sd(centre, low), _mm_move_sd(high, centre), _mm_move_sd(high_centre, low_centre),
          1);
    if ((enter & 4u) != 0) // west and south
      put(low, centre, low_centre, 2);
    if ((enter & 8u) != 0) // east and south
      put(_mm_move_sd(low, centre), _mm_move_sd(centre, high), _mm_move_sd(low_centre, high_centre),
          3);
    return top;
#else
    for (; enter != 0; enter &= enter - 1) {
      push(static_cast<unsigned>(__builtin_ctz(enter)));
      ++top;
    }
    return top;
#endif
  }
  for (; enter != 0; enter &= enter - 1) {
    const auto quadrant = static_cast<unsigned>(__builtin_ctz(enter));
    const Envelope_2D& child = push(quadrant);
    if (m_b_linear && !meets_segment_(child)) {
      last = nullptr; // the slot is written again or left
      continue;
    }
    // Read when the child is entered: the header and the first coarse
    // boxes.
    if (m_prefetch)
      prefetch_block_(b.child_block[quadrant], b.child_lines[quadrant]);
    // Its tree bounds are tested when it is entered.
    ++top;
  }
  return top;
}

int Plain_iterator::next()
{
  // The stack's size in a local: the walk's stores through the stacks
  // would otherwise make every step store and reload the member.
  int top = m_top;
  if (top == 0)
    return -1;
  const Quad_block* entered = m_blocks_stack[top - 1];
  Pushed_extent pushed_extent{};
  bool from_pushed = false;
  for (;;) {
    // The next hit of each group the query can meet; the earliest in list
    // order is returned.
    const Quad_block& b = *entered;
    int best = -1;
    std::uint32_t best_sequence = 0;
    for (unsigned on = m_groups_on; on != 0; on &= on - 1) {
      const int g = __builtin_ctz(on);
      const Quad_entry* entries = b.group(g);
      const int n = b.size[g];
      int i = m_next_in_group[g];
      for (; i < n; ++i) {
        const int test = coarse_test_(entries[i].coarse, m_coarse_query, m_certain_query);
        if (test == 3 ||
            (test == 1 && meets_(m_quad_tree->get_element_extent(entries[i].element_handle))))
          break;
      }
      m_next_in_group[g] = i;
      if (i == n) {
        m_groups_on &= ~(1u << g);
        continue;
      }
      const std::uint32_t sequence = entries[i].sequence;
      if (best == -1 || sequence < best_sequence) {
        best = g;
        best_sequence = sequence;
      }
    }
    if (best != -1) {
      m_top = top;
      return b.group(best)[m_next_in_group[best]++].element_handle;
    }
    --top;
    const Quad_block* pushed = nullptr;
    if (!b.leaf())
      top = push_children_(b, top, pushed, pushed_extent, from_pushed);
    top = enter_top_quad_(top, pushed, entered);
    from_pushed = pushed != nullptr && entered == pushed;
    if (top == 0) {
      m_top = 0;
      return -1;
    }
  }
}

// Sorted iterator.

class Quad_tree_impl::Quad_tree_sorted_iterator_impl::Sorter final : public Bucket_sort::Sorter {
public:
  explicit Sorter(const Quad_tree_impl* tree) : m_tree(tree) {}
  double get_value(int handle) const override { return m_tree->get_element(handle); }
  void user_sort(int begin, int end, Dynamic_array<int, 10>& handles) override
  {
    const Quad_tree_impl* tree = m_tree;
    std::sort(handles.data() + begin, handles.data() + end,
              [tree](int a, int b) { return tree->get_element(a) < tree->get_element(b); });
  }

private:
  const Quad_tree_impl* m_tree;
};

using Sorted_iterator = Quad_tree_impl::Quad_tree_sorted_iterator_impl;

Sorted_iterator::Quad_tree_sorted_iterator_impl(std::shared_ptr<Quad_tree_iterator_impl> iterator)
    : m_quad_tree_iterator(std::move(iterator)), m_quad_tree(m_quad_tree_iterator->get_quad_tree())
{
}

void Sorted_iterator::reset_iterator(const Geometry& query, double tolerance)
{
  m_quad_tree_iterator->reset_iterator(query, tolerance);
  m_sorted_handles.clear();
  m_index = -1;
}

void Sorted_iterator::reset_iterator(const Envelope_2D& query, double tolerance)
{
  m_quad_tree_iterator->reset_iterator(query, tolerance);
  m_sorted_handles.clear();
  m_index = -1;
}

int Sorted_iterator::next()
{
  if (m_index == -1) {
    for (int h = m_quad_tree_iterator->next(); h != -1; h = m_quad_tree_iterator->next())
      m_sorted_handles.add(h);
    Sorter sorter(m_quad_tree);
    m_bucket_sort.sort(m_sorted_handles, 0, m_sorted_handles.size(), sorter);
  }
  if (m_index + 1 == m_sorted_handles.size())
    return -1;
  return m_sorted_handles[++m_index];
}

} // namespace Geometry
} // namespace Wexo_ostrel
