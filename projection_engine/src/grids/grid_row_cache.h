/*
 * A bounded cache of whole rows of a grid read on demand. The points of one
 * call usually lie near each other, so the rows of one cell serve many
 * points, and one seek and read of a row replaces the seeks and reads of
 * every cell on it. The record lives in the grid handles' C structs: zeroed
 * (as calloc leaves it) it is empty and unused. Callers hold the handle's
 * mutex around every use, since a lookup may read into a slot.
 */
#ifndef PE_SRC_GRIDS_GRID_ROW_CACHE_H
#define PE_SRC_GRIDS_GRID_ROW_CACHE_H

#include <cstddef>
#include <cstdlib>

typedef struct pe_grid_rows_s {
  float *values;  // slots * width floats
  int *rows;      // the row held in each slot, -1 for none
  int slots;      // 0: not set up yet; -1: rows are read cell by cell
  size_t width;   // floats per row
} pe_grid_rows_t;

namespace pe_grid_io {

// At most this much memory per grid, whatever the file's size.
constexpr size_t kRowCacheBytes = size_t{1} << 20;
constexpr int kRowCacheSlots = 64;

// Slots for rows of width floats, at least two (the two rows of a cell) and
// at most kRowCacheBytes in all; false, the cache marked unused, when two
// rows would not fit or memory is short, and the caller reads cells
// directly.
inline bool rows_init(pe_grid_rows_t *c, size_t width) {
  *c = pe_grid_rows_t{};
  c->slots = -1;
  if (width == 0 || width > kRowCacheBytes / (2 * sizeof(float))) return false;
  size_t slots = kRowCacheBytes / (width * sizeof(float));
  if (slots > static_cast<size_t>(kRowCacheSlots)) slots = kRowCacheSlots;
  c->values = static_cast<float *>(std::malloc(slots * width * sizeof(float)));
  c->rows = static_cast<int *>(std::malloc(slots * sizeof(int)));
  if (!c->values || !c->rows) {
    std::free(c->values);
    std::free(c->rows);
    *c = pe_grid_rows_t{};
    c->slots = -1;
    return false;
  }
  for (size_t i = 0; i < slots; ++i) c->rows[i] = -1;
  c->slots = static_cast<int>(slots);
  c->width = width;
  return true;
}

inline void rows_free(pe_grid_rows_t *c) {
  std::free(c->values);
  std::free(c->rows);
  *c = pe_grid_rows_t{};
}

inline bool rows_used(const pe_grid_rows_t *c) { return c->slots > 0; }

// Row r (r >= 0), read on a miss by read(r, dest), which fills width floats
// and returns false when it cannot; null after a failed read, which leaves
// the slot empty. Rows r and r + 1 sit in different slots, so a cell's two
// rows stay valid together.
template <class Read>
const float *rows_get(pe_grid_rows_t *c, int r, Read &&read) {
  const int slot = r % c->slots;
  float *dest = c->values + static_cast<size_t>(slot) * c->width;
  if (c->rows[slot] == r) return dest;
  c->rows[slot] = -1;
  if (!read(r, dest)) return nullptr;
  c->rows[slot] = r;
  return dest;
}

}  // namespace pe_grid_io

#endif
