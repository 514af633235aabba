// The NTv2 shift. Loading refuses every sub-grid the interpolation cannot
// work on (fewer than two rows or columns, a spacing that is not positive,
// nodes that do not fill the rows), so that node reads stay inside the
// grids; a node that cannot be read from the file leaves its point alone.
#include "grids/ntv2_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "grids/grid_io.h"
#include "internal/numerics.h"

namespace {

constexpr double kToDeg = 57.29577951308232;
constexpr double kToRad = 0.017453292519943295;
constexpr double kTiny = 3.552713678800501e-15;  // 2^-48 degrees
constexpr int kMaxCorrections = 50;
constexpr int kNodeSize = 16;

// The file offset of a node of a sub-grid.
int64_t node_offset(const pe_ntv2_subfile_t *e, int row, int col) {
  const int64_t row_bytes =
      e->skip_before_row + static_cast<int64_t>(kNodeSize) * e->ncols + e->skip_after_row;
  return e->data_offset + e->skip_first + row * row_bytes + e->skip_before_row +
         static_cast<int64_t>(kNodeSize) * col;
}

// Reads a whole row of a sub-grid as (longitude, latitude) shift pairs in
// the file's unit, for the row cache.
bool read_row_pairs(const pe_ntv2_t *h, const pe_ntv2_subfile_t *e, int row, float *pairs) {
  if (!pe_grid_io::seek_to(h->file, node_offset(e, row, 0), SEEK_SET)) return false;
  constexpr int chunk = 64;
  float v[4 * chunk];
  for (int done = 0; done < e->ncols;) {
    const int n = std::min(chunk, e->ncols - done);
    if (std::fread(v, kNodeSize, static_cast<size_t>(n), h->file) != static_cast<size_t>(n)) return false;
    if (h->flip) pe_grid_io::swap_floats(v, 4 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) pairs[2 * (done + i)] = v[4 * i + 1], pairs[2 * (done + i) + 1] = v[4 * i];
    done += n;
  }
  return true;
}

// The cached row of a sub-grid read on demand, the cache set up on the
// sub-grid's first read; null when rows are not cached or the row cannot be
// read (rows_used tells which). Called under the handle's mutex.
const float *cached_row(const pe_ntv2_t *h, const pe_ntv2_subfile_t *e, int row, pe_grid_rows_t *&cache) {
  cache = h->row_caches ? &h->row_caches[e->index] : nullptr;
  if (!cache) return nullptr;
  if (cache->slots == 0) pe_grid_io::rows_init(cache, 2 * static_cast<size_t>(e->ncols));
  if (!pe_grid_io::rows_used(cache)) return nullptr;
  return pe_grid_io::rows_get(cache, row, [&](int r, float *dest) { return read_row_pairs(h, e, r, dest); });
}

// Shifts (longitude, latitude) in arc-seconds of n (1 or 2) nodes of one
// row from column col westwards.
bool read_nodes(const pe_ntv2_t *h, const pe_ntv2_subfile_t *e, int row, int col, int n, double out[2][2]) {
  if (e->shifts) {
    const float *p = e->shifts + 2 * (static_cast<size_t>(row) * e->ncols + col);
    const double k = h->in_seconds ? 1 : h->to_seconds;
    for (int i = 0; i < n; ++i) out[i][0] = p[2 * i] * k, out[i][1] = p[2 * i + 1] * k;
    return true;
  }
  float v[8];
  pe_mutex_enter(h->mutex);
  pe_grid_rows_t *cache = nullptr;
  const float *pairs = h->file ? cached_row(h, e, row, cache) : nullptr;
  if (cache && pe_grid_io::rows_used(cache)) {
    if (pairs)
      for (int i = 0; i < n; ++i)
        out[i][0] = pairs[2 * (col + i)] * h->to_seconds,
        out[i][1] = pairs[2 * (col + i) + 1] * h->to_seconds;
    pe_mutex_leave(h->mutex);
    return pairs != nullptr;
  }
  const bool ok = h->file && pe_grid_io::seek_to(h->file, node_offset(e, row, col), SEEK_SET) &&
                  std::fread(v, kNodeSize, static_cast<size_t>(n), h->file) == static_cast<size_t>(n);
  pe_mutex_leave(h->mutex);
  if (!ok) return false;
  if (h->flip) pe_grid_io::swap_floats(v, 4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[i][0] = v[4 * i + 1] * h->to_seconds, out[i][1] = v[4 * i] * h->to_seconds;
  return true;
}

// Bilinear in the cell (row r, column c) with fractions fx (westwards) and
// fy (northwards); a cell column or row that lies off the grid reads as 0
// when its edge is set (-1 before the first node, +1 after the last), and
// is not read at all when its fraction has no weight (wx or wy false).
bool cell_value(const pe_ntv2_t *h, const pe_ntv2_subfile_t *e, int r, int c, double fx, double fy, bool wx,
                bool wy, int cedge, int redge, double d[2]) {
  double lo[2][2] = {{0, 0}, {0, 0}}, hi[2][2] = {{0, 0}, {0, 0}};
  const int n = wx ? 2 : 1;
  if (!read_nodes(h, e, r, c, n, lo)) return false;
  if (wy && !read_nodes(h, e, r + 1, c, n, hi)) return false;
  for (int k = 0; k < 2; ++k) {
    double g00 = lo[0][k], g10 = lo[1][k], g01 = hi[0][k], g11 = hi[1][k];
    if (cedge < 0) g10 = g00, g11 = g01, g00 = g01 = 0;
    if (cedge > 0) g00 = g10, g01 = g11, g10 = g11 = 0;
    if (redge < 0) g01 = g00, g11 = g10, g00 = g10 = 0;
    if (redge > 0) g00 = g01, g10 = g11, g01 = g11 = 0;
    d[k] = g00 + (wx ? fx * (g10 - g00) : 0) + (wy ? fy * (g01 - g00) : 0) +
           (wx && wy ? fx * fy * (g11 - g10 - g01 + g00) : 0);
  }
  return true;
}

// Shifts (longitude, latitude) in arc-seconds at a point of a sub-grid.
bool interpolate(const pe_ntv2_t *h, const pe_ntv2_subfile_t *e, int kase, double lam, double phi,
                 double d[2]) {
  const double x = (e->lon_max - lam) / e->lon_inc, y = (phi - e->lat_min) / e->lat_inc;
  if (kase == 5) {
    // Within one cell outside a top-level grid, ringed by zero nodes.
    const int i = x < 0 ? -1 : static_cast<int>(std::min(x, static_cast<double>(e->ncols)));
    const int j = y < 0 ? -1 : static_cast<int>(std::min(y, static_cast<double>(e->nrows)));
    const int c = std::clamp(i, 0, e->ncols - 2), r = std::clamp(j, 0, e->nrows - 2);
    const int cedge = i < 0 ? -1 : (i > e->ncols - 2 ? 1 : 0),
              redge = j < 0 ? -1 : (j > e->nrows - 2 ? 1 : 0);
    return cell_value(h, e, r, c, x - i, y - j, true, true, cedge, redge, d);
  }
  // On a west edge (3, 4) the column is the last one, on a north edge (2,
  // 4) the row: taken exactly, not from a quotient that may fall short.
  auto node_below = [](double t, int n) {
    return static_cast<int>(std::clamp(t, 0.0, static_cast<double>(n - 1)));
  };
  const int i = (kase == 3 || kase == 4) ? e->ncols - 1 : node_below(x, e->ncols);
  const int j = (kase == 2 || kase == 4) ? e->nrows - 1 : node_below(y, e->nrows);
  // Case 1 on the north boundary of a top-level grid reads no row beyond it.
  const bool wx = (kase == 1 || kase == 2) && i + 1 < e->ncols;
  const bool wy = (kase == 1 || kase == 3) && j + 1 < e->nrows;
  return cell_value(h, e, j, i, x - i, y - j, wx, wy, 0, 0, d);
}

bool inside_open(double lo, double v, double hi) { return lo < v && v <= hi; }

bool shifts_at(const pe_ntv2_t *h, double lam, double phi, bool &found, double d[2]) {
  int kase = 0;
  const pe_ntv2_subfile_t *e = pe_ntv2_find_subfile(h, lam, phi, &kase);
  found = e != nullptr;
  return e && interpolate(h, e, kase, lam, phi, d);
}

// The interpolation needs a cell of two rows and two columns and nodes that
// fill the rows exactly.
bool usable_grids(const pe_ntv2_t *h) {
  for (int i = 0; i < h->count; ++i) {
    const pe_ntv2_subfile_t &e = h->subfiles[i];
    if (!e.active) continue;
    if (e.nrows < 2 || e.ncols < 2 || !(e.lat_inc > 0) || !(e.lon_inc > 0) ||
        static_cast<int64_t>(e.nrows) * e.ncols != e.count)
      return false;
  }
  return true;
}

}  // namespace

extern "C" {

const pe_ntv2_subfile_t *pe_ntv2_find_subfile(const pe_ntv2_t *h, double lam, double phi, int *kase) {
  if (!h) return nullptr;
  const pe_ntv2_subfile_t *taken = nullptr;
  int c = 6;
  for (const pe_ntv2_subfile_t *t = h->first_top; t; t = t->next_sibling) {
    if (inside_open(t->lat_min, phi, t->lat_max) && inside_open(t->lon_min, lam, t->lon_max)) {
      taken = t, c = 1;
      break;
    }
    if (lam == t->lon_min && phi == t->lat_max) {
      if (c > 4) taken = t, c = 4;
    } else if (t->lon_min - t->lon_inc < lam && lam < t->lon_max + t->lon_inc &&
               t->lat_min - t->lat_inc < phi && phi < t->lat_max + t->lat_inc) {
      if (!taken) taken = t, c = 5;
    }
  }
  if (!taken) return nullptr;
  const pe_ntv2_subfile_t *cur = taken;
  while (c != 5 && cur->first_child) {
    const pe_ntv2_subfile_t *child = nullptr;
    int lc = 6;
    for (const pe_ntv2_subfile_t *q = cur->first_child; q; q = q->next_sibling) {
      const bool in_lon = inside_open(q->lon_min, lam, q->lon_max), on_west = lam == q->lon_min;
      const bool in_lat = q->lat_min <= phi && phi < q->lat_max, on_north = phi == q->lat_max;
      if (in_lon && in_lat) {
        child = q, lc = 1;
        break;
      }
      if (in_lon && on_north) {
        if (lc > 2) child = q, lc = 2;
      } else if (on_west && in_lat) {
        if (lc > 3) child = q, lc = 3;
      } else if (on_west && on_north) {
        if (lc > 4) child = q, lc = 4;
      }
    }
    if (!child) break;
    cur = child;
    c = lc;
  }
  if (kase) *kase = c;
  return cur;
}

int pe_ntv2_load(pe_constants_t *c, pe_ntv2_t *h, int in_memory, const pe_gcs_extent_t *extent) {
  if (!c || !h || pe_ntv2_hdrs_read(h, 0) != PE_NTV2_OK) {
    pe_ntv2_close(h);
    return -1;
  }
  // Children that do not fit their parent (105..119) still shift; a grid
  // with bad bounds or counts cannot be interpolated.
  const int v = pe_ntv2_validate(h, nullptr);
  if (v >= 200 || (v >= 101 && v <= 104) || !usable_grids(h)) {
    pe_ntv2_close(h);
    return -1;
  }
  if (pe_ntv2_process_ext(h, extent) != PE_NTV2_OK) {
    pe_ntv2_close(h);
    return -2;
  }
  if (in_memory) {
    if (pe_ntv2_data_read(h, 1) != PE_NTV2_OK) {
      pe_ntv2_close(h);
      return -1;
    }
    std::fclose(h->file);
    h->file = nullptr;
  } else if (!(h->mutex = pe_mutex_create())) {
    pe_ntv2_close(h);
    return -1;
  } else {
    // Without room for the cache records every node is read from the file.
    h->row_caches =
        static_cast<pe_grid_rows_t *>(std::calloc(static_cast<size_t>(h->count), sizeof(pe_grid_rows_t)));
  }
  pe_constants_data_set(c, h);
  return 1;
}

void pe_ntv2_unload(pe_constants_t *c) {
  if (!c) return;
  pe_ntv2_close(static_cast<pe_ntv2_t *>(pe_constants_data(c)));
  pe_constants_data_set(c, nullptr);
}

int pe_ntv2_fwd(pe_ntv2_t *h, int n, double coord[][2]) {
  if (!h || !coord || n < 1) return 0;
  int done = 0;
  for (int i = 0; i < n; ++i) {
    const double lam = coord[i][0] * kToDeg, phi = coord[i][1] * kToDeg;
    double d[2];
    bool found;
    if (!shifts_at(h, lam, phi, found, d)) continue;
    coord[i][0] = pe_delta((lam - d[0] / 3600) * kToRad);
    coord[i][1] = (phi + d[1] / 3600) * kToRad;
    ++done;
  }
  return done;
}

int pe_ntv2_inv(pe_ntv2_t *h, int n, double coord[][2]) {
  if (!h || !coord || n < 1) return 0;
  int done = 0;
  for (int i = 0; i < n; ++i) {
    const double lt = coord[i][0] * kToDeg, pt = coord[i][1] * kToDeg;
    double le = lt, pe = pt;
    bool found = false, failed = false;
    int corrections = 0;
    for (;;) {
      double d[2];
      if (!shifts_at(h, le, pe, found, d)) {
        failed = found;  // a node that could not be read
        break;
      }
      const double rl = le - d[0] / 3600 - lt, rp = pe + d[1] / 3600 - pt;
      if (std::fabs(rl) <= kTiny && std::fabs(rp) <= kTiny) break;
      if (corrections == kMaxCorrections) break;
      le -= rl;
      pe -= rp;
      ++corrections;
      if (!std::isfinite(le) || !std::isfinite(pe)) break;
    }
    // A failed read or an estimate that ran off to NaN or infinity leaves the
    // point as it was.
    if (failed || !(found || corrections > 0) || !std::isfinite(le) || !std::isfinite(pe)) continue;
    coord[i][0] = pe_delta(le * kToRad);
    coord[i][1] = pe * kToRad;
    ++done;
  }
  return done;
}

}  // extern "C"
