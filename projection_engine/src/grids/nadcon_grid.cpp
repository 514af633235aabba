// NADCON/HARN shift grid pairs. Both files come from outside, so every header
// field is bounded before it sizes an allocation or a seek, and the .los header
// must describe the same grid as the .las one (the rows of both are read with
// one layout).
#include "grids/nadcon_grid.h"

#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "grids/grid_io.h"
#include "internal/numerics.h"
#include "pe/pe_paths.h"
#include "pe/pe_strings.h"

namespace {

constexpr double kToDeg = 57.29577951308232;
constexpr double kToRad = 0.017453292519943295;
constexpr double kTiny = 3.552713678800501e-15;  // 2^-48 degrees
constexpr int kHeaderSize = 96;
// Bounds the inverse iteration, so a point whose estimate keeps jumping between cells still ends.
constexpr int kMaxCorrections = 50;

using pe_grid_io::as_float;
using pe_grid_io::copy_text;
using pe_grid_io::file_size;
using pe_grid_io::float_bits;
using pe_grid_io::seek_to;
using pe_grid_io::swap32;
using pe_grid_io::swap_floats;

uint32_t word_at(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// One file's header in native byte order. flip records that the file has the other order, which
// also decides how its rows are decoded and how a subset is written back.
struct Grid_header {
  char ident[PE_NH_IDENT_LEN + 1];
  int ncols, nrows, nz, flip;
  float xmin, dx, ymin, dy, angle;
};

// Reads and checks one header; false for a short file or a geometry that the
// cell and margin rules cannot work with (fewer than 2 x 2 nodes, a spacing
// that is not a positive finite number, a record too short for the header,
// a size that overflows or a file shorter than its rows).
bool read_header(FILE *f, Grid_header &g) {
  unsigned char b[kHeaderSize];
  if (!f || !seek_to(f, 0, SEEK_SET) || std::fread(b, 1, kHeaderSize, f) != kHeaderSize) return false;
  std::memcpy(g.ident, b, PE_NH_IDENT_LEN);
  g.ident[PE_NH_IDENT_LEN] = '\0';
  uint32_t w[8];
  for (int i = 0; i < 8; ++i) w[i] = word_at(b + 64 + 4 * i);
  const int32_t raw_cols = static_cast<int32_t>(w[0]);
  // The column count reveals the byte order: 100 columns read the wrong way round become
  // 0x64000000, or 1677721600. 128 columns become a negative number, hence the test on both sides.
  g.flip = (raw_cols > 99999 || raw_cols < -99999) ? 1 : 0;
  if (g.flip)
    for (uint32_t &v : w) v = swap32(v);
  g.ncols = static_cast<int32_t>(w[0]);
  g.nrows = static_cast<int32_t>(w[1]);
  g.nz = static_cast<int32_t>(w[2]);
  g.xmin = as_float(w[3]);
  g.dx = as_float(w[4]);
  g.ymin = as_float(w[5]);
  g.dy = as_float(w[6]);
  g.angle = as_float(w[7]);
  if (g.ncols < 2 || g.nrows < 2 || g.nz < 0) return false;
  if (!(std::isfinite(g.dx) && g.dx > 0) || !(std::isfinite(g.dy) && g.dy > 0)) return false;
  if (!std::isfinite(g.xmin) || !std::isfinite(g.ymin)) return false;
  const int64_t reclen = (static_cast<int64_t>(g.ncols) + g.nz) * 4;
  // The header has to fit in the first record: 20 columns and 1 leading word make 84 bytes and are
  // refused, while 23 and 1 make exactly 96. The upper bound lets reclen be an int later.
  if (reclen < kHeaderSize || reclen > std::numeric_limits<int32_t>::max()) return false;
  if (static_cast<int64_t>(g.ncols) * g.nrows > std::numeric_limits<int32_t>::max()) return false;
  const int64_t size = file_size(f);
  return size >= 0 && size >= reclen * (static_cast<int64_t>(g.nrows) + 1);
}

// The text and the angle are not compared; neither is used to find a node in the files.
bool same_geometry(const Grid_header &a, const Grid_header &b) {
  return a.ncols == b.ncols && a.nrows == b.nrows && a.nz == b.nz && a.flip == b.flip && a.xmin == b.xmin &&
         a.dx == b.dx && a.ymin == b.ymin && a.dy == b.dy;
}

void close_files(pe_mth_nh_t *h) {
  if (h->las_file) std::fclose(h->las_file);
  if (h->los_file) std::fclose(h->los_file);
  h->las_file = h->los_file = nullptr;
}

// Reads the two values of a row at (row, col) and (row, col + 1) on demand.
bool read_pair(const pe_mth_nh_t *h, FILE *f, int row, int col, float v[2]) {
  // Record 0 is the header, so row r is record r + 1, and nz words precede its values. With 100
  // columns and nz of 1 a record has 404 bytes, and row 2, column 5 starts at 3 * 404 + 6 * 4 =
  // 1236.
  const int64_t at = (static_cast<int64_t>(row) + 1) * h->reclen + (static_cast<int64_t>(col) + h->nz) * 4;
  if (!seek_to(f, at, SEEK_SET) || std::fread(v, 4, 2, f) != 2) return false;
  if (h->flip) swap_floats(v, 2);
  return true;
}

// Reads the whole row into v (ncols values) for the row cache.
bool read_row(const pe_mth_nh_t *h, FILE *f, int row, float *v) {
  const int64_t at = (static_cast<int64_t>(row) + 1) * h->reclen + static_cast<int64_t>(h->nz) * 4;
  const size_t n = static_cast<size_t>(h->ncols);
  if (!seek_to(f, at, SEEK_SET) || std::fread(v, 4, n, f) != n) return false;
  if (h->flip) swap_floats(v, n);
  return true;
}

// The four values of the cell (c, r) of one grid read on demand: from the
// cached rows, or from the file pair by pair when the rows are too wide to
// cache.
bool read_cell(pe_mth_nh_t *h, bool los, int c, int r, float lo[2], float hi[2]) {
  FILE *f = los ? h->los_file : h->las_file;
  if (!f) return false;
  pe_grid_rows_t *rows = los ? &h->los_rows : &h->las_rows;
  if (!pe_grid_io::rows_used(rows)) return read_pair(h, f, r, c, lo) && read_pair(h, f, r + 1, c, hi);
  auto read = [&](int row, float *dest) { return read_row(h, f, row, dest); };
  const float *a = pe_grid_io::rows_get(rows, r, read);
  const float *b = a ? pe_grid_io::rows_get(rows, r + 1, read) : nullptr;
  if (!b) return false;
  lo[0] = a[c], lo[1] = a[c + 1], hi[0] = b[c], hi[1] = b[c + 1];
  return true;
}

// The shift (arc-seconds) of one grid in the cell whose lower-left node is
// (c, r); edges of -1/+1 put the cell between the grid and its zero margin.
bool interpolate(pe_mth_nh_t *h, int c, int r, int cedge, double x, double y, int redge, bool los,
                 double &out) {
  float g00, g10, g01, g11;
  // Values in memory do not change after loading, so they are read without the lock; the shared
  // streams and caches do need it, as a read moves the file position and may refill a slot.
  if (const float *a = los ? h->los_values : h->las_values) {
    const size_t row0 = static_cast<size_t>(r) * h->ncols, row1 = row0 + h->ncols;
    g00 = a[row0 + c], g10 = a[row0 + c + 1], g01 = a[row1 + c], g11 = a[row1 + c + 1];
  } else {
    float lo[2], hi[2];
    pe_mutex_enter(h->mutex);
    const bool ok = read_cell(h, los, c, r, lo, hi);
    pe_mutex_leave(h->mutex);
    if (!ok) return false;
    g00 = lo[0], g10 = lo[1], g01 = hi[0], g11 = hi[1];
  }
  // West of the grid the first column becomes the east side of the cell and zeros the west side,
  // so a shift of 0.4 fades to 0.2 halfway across the margin. The other three sides work alike,
  // and at a corner two of these steps apply, leaving one node that is not zeroed.
  if (cedge < 0) g10 = g00, g11 = g01, g00 = g01 = 0;
  if (cedge > 0) g00 = g10, g01 = g11, g10 = g11 = 0;
  if (redge < 0) g01 = g00, g11 = g10, g00 = g10 = 0;
  if (redge > 0) g00 = g01, g10 = g11, g01 = g11 = 0;
  out = g00 + x * (g10 - g00) + y * (g01 - g00) + x * y * (g11 - g10 - g01 + g00);
  return true;
}

// Node index, fraction, clamped cell and edge along one axis.
struct Axis_cell {
  int index, cell, edge;
  double fraction;
};
Axis_cell locate(double t, int n) {
  // Five nodes span cells 0 to 3. A position of -0.25 gives index -1, fraction 0.75, cell 0 and
  // edge -1; 4.25 gives index 4, fraction 0.25, cell 3 and edge 1.
  Axis_cell a;
  a.index = t < 0 ? -1 : static_cast<int>(std::min(t, static_cast<double>(n)));  // t is finite here
  a.fraction = t - a.index;
  a.cell = a.index < 0 ? 0 : (a.index > n - 2 ? n - 2 : a.index);
  a.edge = a.index < 0 ? -1 : (a.index > n - 2 ? 1 : 0);
  return a;
}

// The .los grid gives the longitude shift and the .las grid the latitude shift, both from the same
// cell. An output may be left unset when a lookup fails, so callers test the result first.
bool shifts_at(pe_mth_nh_t *h, double lam, double phi, double &dlam, double &dphi) {
  const Axis_cell cx = locate((lam - h->xmin) / h->dx, h->ncols);
  const Axis_cell cy = locate((phi - h->ymin) / h->dy, h->nrows);
  return interpolate(h, cx.cell, cy.cell, cx.edge, cx.fraction, cy.fraction, cy.edge, true, dlam) &&
         interpolate(h, cx.cell, cy.cell, cx.edge, cx.fraction, cy.fraction, cy.edge, false, dphi);
}

// Degrees of a point in the grid's frame: longitudes east of 140 degrees are
// taken west of the antimeridian, and south-Pacific grids (stored with
// positive latitudes) are looked up mirrored; false outside grid and margin.
bool grid_point(const pe_mth_nh_t *h, const double p[2], double &lam, double &phi, double &sign) {
  lam = p[0] * kToDeg;
  phi = p[1] * kToDeg;
  // A longitude of 170 becomes -190, which keeps points on both sides of the antimeridian on one
  // continuous scale.
  if (lam > 140) lam -= 360;
  sign = 1;
  // Latitude -14 at longitude -170 is looked up at +14 with sign -1; the caller multiplies the
  // shifted latitude by sign to return south.
  if (phi < 0 && lam < -164) phi = -phi, sign = -1;
  // The test is strict, so the outer rim of the margin, where the shift has reached zero, already
  // counts as outside; NaN fails it too.
  return h->xmin - h->dx < lam && lam < h->xmax + h->dx && h->ymin - h->dy < phi && phi < h->ymax + h->dy;
}

bool write_grid(const pe_mth_nh_t *h, const char *path, const char *ident, bool los) {
  // A subset a few columns wide would give records shorter than the header;
  // more leading words keep the layout readable.
  const int nz = std::max(h->nz, kHeaderSize / 4 - h->ncols);
  const int reclen = (h->ncols + nz) * 4;
  FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  unsigned char hdr[kHeaderSize] = {0};
  std::memcpy(hdr, ident, PE_NH_IDENT_LEN);
  uint32_t w[8] = {static_cast<uint32_t>(h->ncols),
                   static_cast<uint32_t>(h->nrows),
                   static_cast<uint32_t>(nz),
                   float_bits(static_cast<float>(h->xmin)),
                   float_bits(static_cast<float>(h->dx)),
                   float_bits(static_cast<float>(h->ymin)),
                   float_bits(static_cast<float>(h->dy)),
                   float_bits(static_cast<float>(h->angle))};
  for (int i = 0; i < 8; ++i) {
    const uint32_t v = h->flip ? swap32(w[i]) : w[i];
    std::memcpy(hdr + 64 + 4 * i, &v, 4);
  }
  bool ok = std::fwrite(hdr, 1, kHeaderSize, f) == kHeaderSize;
  // Zero bytes extend the header to a full record, since the rows are found at multiples of
  // reclen.
  for (int i = kHeaderSize; ok && i < reclen; ++i) ok = std::fputc(0, f) != EOF;
  const float *a = los ? h->los_values : h->las_values;
  const size_t words = static_cast<size_t>(h->ncols) + nz;
  float *row = static_cast<float *>(std::calloc(words, sizeof(float)));
  ok = ok && row;
  for (int r = 0; ok && r < h->nrows; ++r) {
    std::memcpy(row + nz, a + static_cast<size_t>(r) * h->ncols, sizeof(float) * h->ncols);
    if (h->flip) swap_floats(row + nz, h->ncols);
    ok = std::fwrite(row, sizeof(float), words, f) == words;
  }
  std::free(row);
  return pe_grid_io::finish_write(f, ok);
}

std::string file_base(const char *path) {
  std::string base = pe_path_basename(path);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return base;
}

}  // namespace

extern "C" {

// Finds the pair and returns a handle that owns both streams, with nothing parsed yet;
// pe_mth_nh_hdr_from_file comes next. Null when no directory yields both files or memory runs out.
pe_mth_nh_t *pe_mth_nh_open(const char *dataset, const char *dirs) {
  if (!dataset || !*dataset) return nullptr;
  pe_token_list_t list;
  if (!dirs || !*dirs || pe_str_tokenize(&list, dirs, ",", 0) <= 0) pe_str_tokenize(&list, ".", ",", 0);
  auto *h = static_cast<pe_mth_nh_t *>(std::calloc(1, sizeof(pe_mth_nh_t)));
  if (!h) return nullptr;
  char path[PE_PATH_MAX];
  // Both files must come from one directory entry: a .las without its .los is closed again and the
  // search moves on.
  for (int i = 0; i < list.count; ++i) {
    const char *dir = list.tokens[i];
    FILE *las = pe_datahome_open(path, dir, nullptr, dataset, "las", 1);
    if (!las) continue;
    if (!copy_text(h->las_path, sizeof h->las_path, path)) {
      std::fclose(las);
      continue;
    }
    FILE *los = pe_datahome_open(path, dir, nullptr, dataset, "los", 1);
    if (los && copy_text(h->los_path, sizeof h->los_path, path)) {
      h->las_file = las;
      h->los_file = los;
      return h;
    }
    if (los) std::fclose(los);
    std::fclose(las);
  }
  std::free(h);
  return nullptr;
}

// Accepts a handle at any stage of loading, since calloc left the unset members null and the
// releases cope with that. The mutex goes too, so no other thread may still be using the handle.
void pe_mth_nh_close(pe_mth_nh_t *h) {
  if (!h) return;
  close_files(h);
  pe_grid_io::rows_free(&h->las_rows);
  pe_grid_io::rows_free(&h->los_rows);
  if (h->mutex) pe_mutex_delete(h->mutex);
  std::free(h->las_values);
  std::free(h->los_values);
  std::free(h);
}

// Fills the handle from the .las header once both headers agree. Returns 0, or -1; after a refused
// header both streams are closed, but the handle stays the caller's to release.
int pe_mth_nh_hdr_from_file(pe_mth_nh_t *h) {
  if (!h || !h->las_file || !h->los_file) return -1;
  Grid_header las, los;
  if (!read_header(h->las_file, las) || !read_header(h->los_file, los) || !same_geometry(las, los)) {
    close_files(h);
    return -1;
  }
  std::memcpy(h->ident, las.ident, sizeof h->ident);
  h->ncols = las.ncols, h->nrows = las.nrows, h->nz = las.nz, h->flip = las.flip;
  h->reclen = (las.ncols + las.nz) * 4;
  h->xmin = las.xmin, h->dx = las.dx, h->ymin = las.ymin, h->dy = las.dy, h->angle = las.angle;
  h->xmax = h->xmin + h->dx * (h->ncols - 1);
  h->ymax = h->ymin + h->dy * (h->nrows - 1);
  if (!seek_to(h->las_file, h->reclen, SEEK_SET) || !seek_to(h->los_file, h->reclen, SEEK_SET)) {
    close_files(h);
    return -1;
  }
  return 0;
}

// Returns 1 with the values loaded, -2 when the extent misses the grid and -1 otherwise. After the
// -2 and after a failed read the handle is already freed, so the caller must not touch it.
int pe_mth_nh_data_from_file(pe_mth_nh_t *h, const pe_gcs_extent_t *extent) {
  if (!h || !h->las_file || !h->los_file) return -1;
  int west = 0, east = 0, south = 0, north = 0;
  if (extent && !pe_gcs_extent_is_empty(extent)) {
    const double k = extent->factor * kToDeg;
    const double w = extent->primem + k * extent->llon, e = extent->primem + k * extent->rlon;
    const double s = k * extent->slat, n = k * extent->nlat;
    // An extent across the antimeridian (west > east) covers two longitude
    // ranges: it misses the grid only when both do, and is not trimmed.
    const bool crosses = w > e;
    const bool lon_miss = crosses ? (h->xmax <= w && h->xmin >= e) : (h->xmax <= w || h->xmin >= e);
    if (lon_miss || h->ymax <= s || h->ymin >= n) {
      pe_mth_nh_close(h);
      return -2;
    }
    // Trimming keeps at least the two columns and rows of one cell.
    auto cut = [](double distance, double spacing, int count, int taken) {
      const double c = std::floor(distance / spacing);
      const int room = count - 2 - taken;
      // An extent starting 1.3 degrees inside a grid of 0.25 spacing cuts 5 columns, as the floor
      // of 5.2 keeps the cell around the edge. With 8 columns and 5 already taken, at most 1 more
      // can go.
      return c > 0 ? static_cast<int>(std::min(c, static_cast<double>(room > 0 ? room : 0))) : 0;
    };
    int cols = h->ncols, rows = h->nrows;
    if (!crosses && w > h->xmin) west = cut(w - h->xmin, h->dx, cols, 0);
    if (!crosses && e < h->xmax) east = cut(h->xmax - e, h->dx, cols, west);
    if (s > h->ymin) south = cut(s - h->ymin, h->dy, rows, 0);
    if (n < h->ymax) north = cut(h->ymax - n, h->dy, rows, south);
    h->ncols -= west + east;
    h->xmin += west * h->dx;
    h->xmax -= east * h->dx;
    h->nrows -= south + north;
    h->ymin += south * h->dy;
    h->ymax -= north * h->dy;
  }
  const size_t count = static_cast<size_t>(h->ncols) * h->nrows;
  h->las_values = static_cast<float *>(std::malloc(count * sizeof(float)));
  h->los_values = static_cast<float *>(std::malloc(count * sizeof(float)));
  bool ok = h->las_values && h->los_values;
  FILE *files[2] = {h->las_file, h->los_file};
  float *arrays[2] = {h->las_values, h->los_values};
  for (int g = 0; ok && g < 2; ++g) {
    FILE *f = files[g];
    const int64_t record = h->reclen;
    ok = seek_to(f, record * (1 + static_cast<int64_t>(south)), SEEK_SET);
    for (int r = 0; ok && r < h->nrows; ++r) {
      // Skips the header record, the rows cut in the south, the leading words and the columns cut
      // in the west.
      ok = seek_to(f,
                   record * (1 + static_cast<int64_t>(south) + r) + (static_cast<int64_t>(h->nz) + west) * 4,
                   SEEK_SET) &&
           std::fread(arrays[g] + static_cast<size_t>(r) * h->ncols, sizeof(float), h->ncols, f) ==
               static_cast<size_t>(h->ncols);
    }
  }
  if (!ok) {
    pe_mth_nh_close(h);
    return -1;
  }
  if (h->flip) {
    swap_floats(h->las_values, count);
    swap_floats(h->los_values, count);
  }
  close_files(h);
  return 1;
}

// Takes over h: on success it hangs on c, on failure it has been freed. A non-zero flag loads the
// values, trimmed to the extent; zero keeps the files open, and the extent is then not used.
int pe_mth_nh_load_constants(pe_constants_t *c, pe_mth_nh_t *h, int flag, const pe_gcs_extent_t *extent) {
  if (!c || !h) {
    pe_mth_nh_close(h);
    return -1;
  }
  if (pe_mth_nh_hdr_from_file(h) != 0) {
    pe_mth_nh_close(h);
    return -1;
  }
  if (flag) {
    const int rc = pe_mth_nh_data_from_file(h, extent);
    if (rc != 1) return rc;
  } else if (!(h->mutex = pe_mutex_create())) {
    pe_mth_nh_close(h);
    return -1;
  } else {
    // Without room for the rows the cells are read one by one.
    pe_grid_io::rows_init(&h->las_rows, static_cast<size_t>(h->ncols));
    pe_grid_io::rows_init(&h->los_rows, static_cast<size_t>(h->ncols));
  }
  pe_constants_data_set(c, h);
  return 1;
}

void pe_mth_nh_unload_constants(pe_constants_t *c) {
  if (!c) return;
  pe_mth_nh_close(static_cast<pe_mth_nh_t *>(pe_constants_data(c)));
  pe_constants_data_set(c, nullptr);
}

// Shifts points in radians in place and returns how many were changed; those outside grid and
// margin, or whose cell cannot be read, stay as they were.
int pe_mth_nh_fwd(pe_mth_nh_t *h, int n, double coord[][2]) {
  if (!h) return 0;
  int done = 0;
  for (int i = 0; i < n; ++i) {
    double lam, phi, sign, dlam, dphi;
    if (!grid_point(h, coord[i], lam, phi, sign)) continue;
    if (!shifts_at(h, lam, phi, dlam, dphi)) continue;
    // The longitude shift is subtracted and the latitude shift added. A dlam of 3.6 arc-seconds
    // moves the point 0.001 degrees west.
    coord[i][0] = pe_delta((lam - dlam / 3600) * kToRad);
    coord[i][1] = (dphi / 3600 + phi) * kToRad * sign;
    ++done;
  }
  return done;
}

// Looks for the point whose forward shift lands on the given one, correcting the estimate by the
// miss of each pass. The first estimate is the target itself.
int pe_mth_nh_inv(pe_mth_nh_t *h, int n, double coord[][2]) {
  if (!h) return 0;
  int done = 0;
  for (int i = 0; i < n; ++i) {
    double lt, pt, sign;
    if (!grid_point(h, coord[i], lt, pt, sign)) continue;
    double le = lt, pe = pt;
    bool ok = true;
    for (int k = 0;; ++k) {
      if (!std::isfinite(le) || !std::isfinite(pe)) break;
      double dlam, dphi;
      const Axis_cell cx = locate((le - h->xmin) / h->dx, h->ncols),
                      cy = locate((pe - h->ymin) / h->dy, h->nrows);
      // Past the upper margin there is no shift to look up, so the estimate reached so far is used
      // as it stands.
      if (cx.index >= h->ncols || cy.index >= h->nrows) break;
      if (!shifts_at(h, le, pe, dlam, dphi)) {
        ok = false;
        break;
      }
      // rl and rp tell how far the forward shift of the estimate misses the target. Subtracting
      // them sets le to lt + dlam / 3600, with the shift taken at the previous estimate.
      const double rl = le - dlam / 3600 - lt, rp = pe + dphi / 3600 - pt;
      if (std::fabs(rl) <= kTiny && std::fabs(rp) <= kTiny) break;
      if (k == kMaxCorrections) break;
      le -= rl;
      pe -= rp;
    }
    // A failed read or an estimate that ran off to NaN or infinity leaves the
    // point as it was.
    if (!ok || !std::isfinite(le) || !std::isfinite(pe)) continue;
    coord[i][0] = pe_delta(le * kToRad);
    coord[i][1] = pe * kToRad * sign;
    ++done;
  }
  return done;
}

// Writes the loaded pair to dir under the base name of las_path, with the bounds added for a
// subset. The values must be in memory, so an on-demand handle gives -1.
int pe_mth_nh_write_files(pe_mth_nh_t *h, const char *dir, int subset) {
  if (!h || !h->las_values || !h->los_values) return -1;
  char suffix[96] = "", ident_suffix[96] = "";
  if (subset) {
    // Latitudes from 36.25 to 40.25 appear as 36 and 41 in the name, since the cast drops the
    // fraction and 0.999 lifts the upper bound first.
    const int x0 = static_cast<int>(h->xmin), y0 = static_cast<int>(h->ymin);
    const int x1 = static_cast<int>(h->xmax + 0.999), y1 = static_cast<int>(h->ymax + 0.999);
    std::snprintf(suffix, sizeof suffix, "_%d_%d_%d_%d", x0, y0, x1, y1);
    std::snprintf(ident_suffix, sizeof ident_suffix, " subset (%d, %d) to (%d, %d)", x0, y0, x1, y1);
  }
  const std::string base = file_base(h->las_path);
  char ident[PE_NH_IDENT_LEN + 1];
  // Pads or cuts the text to exactly 64 characters, because write_grid copies that many bytes
  // whatever its length.
  std::snprintf(ident, sizeof ident, "%-64.64s", (base + ident_suffix).c_str());
  char stem[PE_NH_PATH_MAX], las[PE_NH_PATH_MAX], los[PE_NH_PATH_MAX];
  const int a = std::snprintf(stem, sizeof stem, "%s/%s%s", dir ? dir : ".", base.c_str(), suffix);
  if (a < 0 || a >= static_cast<int>(sizeof stem)) return -1;
  const int b = std::snprintf(las, sizeof las, "%s.%s", stem, "las");
  const int c = std::snprintf(los, sizeof los, "%s.%s", stem, "los");
  if (b < 0 || b >= static_cast<int>(sizeof las) || c < 0 || c >= static_cast<int>(sizeof los)) return -1;
  if (!write_grid(h, las, ident, false)) return -1;
  // The handle takes the new path once the file is complete, and pe_mth_nh_dump_hdr then lists
  // that name.
  copy_text(h->las_path, sizeof h->las_path, las);
  if (!write_grid(h, los, ident, true)) return -1;
  copy_text(h->los_path, sizeof h->los_path, los);
  return 0;
}

void pe_mth_nh_dump_hdr(const pe_mth_nh_t *h, FILE *out, int column_header) {
  if (!h || !out) return;
  if (column_header) {
    std::fprintf(out, "name           cols rows   lon-min  lat-min  lon-max  lat-max  lon-inc  lat-inc\n");
    std::fprintf(out, "-------------- ---- ---- --------- -------- -------- -------- -------- --------\n");
  }
  std::string name = file_base(h->las_path);
  if (name.size() > 14) {
    std::fprintf(out, "%s\n", name.c_str());
    name.clear();
  }
  std::fprintf(out, "%-14s %4d %4d %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", name.c_str(), h->ncols, h->nrows,
               h->xmin, h->ymin, h->xmax, h->ymax, h->dx, h->dy);
}

// Lists the nodes from the south-west corner eastwards, row by row, with shifts in arc-seconds.
// Needs the values in memory and returns -1 without them or after a write error.
int pe_mth_nh_dump_data(const pe_mth_nh_t *h, FILE *out) {
  if (!h || !out || !h->las_values || !h->los_values) return -1;
  for (int r = 0; r < h->nrows; ++r) {
    std::fprintf(out, "\n");
    std::fprintf(out, " row   col       longitude        latitude       lon-shift       lat-shift\n");
    std::fprintf(out, "----  ----  --------------  --------------  --------------  --------------\n");
    for (int c = 0; c < h->ncols; ++c) {
      const size_t k = static_cast<size_t>(r) * h->ncols + c;
      std::fprintf(out, "%4d  %4d  %14.8f  %14.8f  %14.8f  %14.8f\n", r, c, h->xmin + c * h->dx,
                   h->ymin + r * h->dy, h->los_values[k], h->las_values[k]);
    }
  }
  return std::ferror(out) ? -1 : 0;
}

}  // extern "C"
