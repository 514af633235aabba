// Vertical grids. Headers come from outside: pe_vtm_hdr_check bounds every
// count, spacing, record length and the file's size before rows are
// allocated or read, windows are clamped inside the grid, trimming keeps at
// least the window, and a window too large for the grid falls back to
// bilinear. Kernels 3 and 4 interpolate with Lagrange polynomials through
// the window's nodes, so that nodes and constant grids are reproduced.
#include "grids/vertical_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "grids/grid_io.h"
#include "internal/numerics.h"
#include "pe/pe_paths.h"

extern "C" {
// The vertical transformation objects sit above the grids; their constants
// are reached through a late-bound reference.
pe_constants_t *pe_verttran_constants(const pe_verttran_t *t) __attribute__((weak));
}

namespace {

using pe_grid_io::machine_is_big_endian;
using pe_grid_io::seek_to;
using pe_grid_io::swap32;
using pe_grid_io::swap64;

// Decodes a 240-byte header and rows of float32 into a surface that is added to or subtracted from
// heights. A decoded header is checked, then handed to a constants object, either with its rows in
// memory or with an open file, a mutex and a row cache. The transform turns each point into grid
// degrees, picks a window of nodes around it and weights them with a kernel. Rows in memory run
// south to north, while rows in the file follow lat_dir. The check has to come before rows are
// read or interpolated, because later steps divide by the spacings and the scale.
constexpr double kToDeg = 57.29577951308232;
constexpr double kToRad = 0.017453292519943295;

// Copied with memcpy because the byte buffer need not be aligned for an int. No byte order is
// applied here, so callers swap before or afterwards.
int32_t int_at(const unsigned char *p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
double real_at(const unsigned char *p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}
void put_int(unsigned char *p, int32_t v) { std::memcpy(p, &v, 4); }
void put_real(unsigned char *p, double v) { std::memcpy(p, &v, 8); }

void swap_ints(unsigned char *p, int n) { pe_grid_io::swap_words(p, static_cast<size_t>(n)); }
// Each 8-byte value passes through a uint64_t, so the bits are reversed without being handled as a
// floating-point number in between.
void swap_reals(unsigned char *p, int n) {
  for (int i = 0; i < n; ++i) {
    uint64_t w;
    std::memcpy(&w, p + 8 * i, 8);
    w = swap64(w);
    std::memcpy(p + 8 * i, &w, 8);
  }
}
void swap_int(int &v) { v = static_cast<int>(swap32(static_cast<uint32_t>(v))); }
void swap_double(double &v) {
  uint64_t w;
  std::memcpy(&w, &v, 8);
  w = swap64(w);
  std::memcpy(&v, &w, 8);
}

// Nodes along one side of the window: 3 and 4 for the polynomial kernels, 2 for types 2 and 12,
// which need only the corners of a cell.
int window_size(int type) { return type == 3 ? 3 : type == 4 ? 4 : 2; }

// First node of a window of the given type along an axis of n nodes, for a
// point in the cell that starts at node i.
int window_start(int type, int i, int n) {
  // Away from the edges the polynomial windows start one node before the cell, and at the edges
  // they slide inwards. With n = 10 and type 4, i = 0 gives 0, i = 5 gives 4 (nodes 4 to 7) and i
  // = 8 gives 6 (nodes 6 to 9). For the two-node types a point on the last node, i = 9, uses the
  // cell starting at 8.
  int s;
  if (type == 3)
    s = i == 0 ? 0 : (i >= n - 1 ? n - 3 : i - 1);
  else if (type == 4)
    s = i == 0 ? 0 : (i >= n - 2 ? n - 4 : i - 1);
  else
    s = i >= n - 1 ? n - 2 : i;
  // The upper bound is negative when n is smaller than the window, which std::clamp does not
  // allow, so callers must first choose a type that fits the axis.
  return std::clamp(s, 0, n - window_size(type));
}

// Lagrange basis through n equally spaced nodes at 0, 1/(n-1), ..., 1.
void lagrange(int n, double t, double out[4]) {
  // Each weight is 1 at its own node and 0 at the others, and together they sum to 1. For n = 3
  // and t = 0.25 they are 0.375, 0.75 and -0.125, so a weight can be negative and a result can lie
  // outside the range of its nodes.
  for (int k = 0; k < n; ++k) {
    double l = 1;
    const double tk = static_cast<double>(k) / (n - 1);
    for (int m = 0; m < n; ++m) {
      if (m == k) continue;
      const double tm = static_cast<double>(m) / (n - 1);
      l *= (t - tm) / (tk - tm);
    }
    out[k] = l;
  }
}

double smoothstep(double t) { return t * t * (3 - 2 * t); }

// Whole cells to trim from one side: floor(distance / spacing), never so many
// that fewer than keep nodes are left.
int trim_count(double distance, double spacing, int count, int taken, int keep) {
  const double c = std::floor(distance / spacing);
  // Nodes already taken from the opposite side count against the room. With 10 nodes, 3 taken and
  // 4 to keep, the room is 3, so a distance of 2.6 at a spacing of 0.5 asks for 5 cells and gets
  // 3.
  const int room = count - keep - taken;
  if (!(c > 0) || room <= 0) return 0;
  // The comparison is made in double before the cast, so a very large quotient never reaches the
  // conversion to int.
  return c >= room ? room : static_cast<int>(c);
}

// x in the 360-degree window centred on c.
double wrap_degrees(double x, double c) { return c + std::remainder(x - c, 360.0); }

}  // namespace

namespace pe_vtm_impl {

bool grid_point(const pe_vtm_hdr_t *h, double factor, double lon_offset, const double p[2], double &lam,
                double &phi) {
  // The factor takes the caller's angular unit to radians. The optional offset is wrapped first
  // and the grid's central meridian second, so the final longitude lies in the window in which
  // lon_min and lon_max are compared.
  double l = factor * p[0];
  if (lon_offset != 0) l = pe_delta_center(l, lon_offset * kToRad);
  lam = pe_delta_center(l, h->cm * kToRad) * kToDeg;
  phi = factor * p[1] * kToDeg;
  // Without the snap, a point on the edge that rounding has pushed slightly outward would fail the
  // range test below. It also gives the exact bound to the index arithmetic in the interpolation.
  if (pe_eq(lam, h->lon_min)) lam = h->lon_min;
  if (pe_eq(lam, h->lon_max)) lam = h->lon_max;
  if (pe_eq(phi, h->lat_min)) phi = h->lat_min;
  if (pe_eq(phi, h->lat_max)) phi = h->lat_max;
  // Comparisons with NaN are false, so a coordinate that is not a number counts as outside the
  // grid.
  return h->lon_min <= lam && lam <= h->lon_max && h->lat_min <= phi && phi <= h->lat_max;
}

// s stays unset when the result is false, so the result has to be tested before s is used.
bool mode_sign(const pe_vtm_hdr_t *h, double &s) {
  if (h->mode == PE_VTM_MODE_ABOVE)
    s = -1;
  else if (h->mode == PE_VTM_MODE_ADD)
    s = 1;
  else
    return false;
  return true;
}

bool read_values(const pe_vtm_hdr_t *h, int64_t offset, int n, float *out) {
  // Seek and read form one step under the mutex because the threads share a single file position.
  // Swapping and scaling work on the caller's buffer and can wait until the mutex is released.
  pe_mutex_enter(h->mutex);
  const bool ok = h->file && seek_to(h->file, offset, SEEK_SET) &&
                  std::fread(out, sizeof(float), static_cast<size_t>(n), h->file) == static_cast<size_t>(n);
  pe_mutex_leave(h->mutex);
  if (!ok) return false;
  // The swap comes before the division, which needs floats in the machine's own byte order.
  if (h->flip) pe_grid_io::swap_floats(out, static_cast<size_t>(n));
  if (h->scale != 1)
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(out[i] / h->scale);
  return true;
}

// size values of a file row from column sc: through the row cache when the
// handle has one, else read directly.
bool read_window_row(const pe_vtm_hdr_t *h, int file_row, int sc, int size, float *out) {
  // The offset is built in 64 bits, since row times record length can exceed an int. With hdrlen
  // 240, no left pad and reclen 40, row 3 starts at byte 360 and its column 2 at 368.
  const int64_t row_start =
      static_cast<int64_t>(h->hdrlen) + h->l_pad + static_cast<int64_t>(file_row) * h->reclen;
  if (!h->rows || !pe_grid_io::rows_used(h->rows)) return read_values(h, row_start + 4LL * sc, size, out);
  pe_mutex_enter(h->mutex);
  // The loader fetches a whole row of ncols values, so neighbouring points can be served from the
  // same cached row.
  const float *row = pe_grid_io::rows_get(h->rows, file_row, [&](int, float *dest) {
    // The recursive mutex is taken again inside; the scaling is the one a
    // direct read applies.
    return read_values(h, row_start, h->ncols, dest);
  });
  // The row belongs to the shared cache, so its values are copied out before the mutex is
  // released.
  if (row) std::copy(row + sc, row + sc + size, out);
  pe_mutex_leave(h->mutex);
  return row != nullptr;
}

}  // namespace pe_vtm_impl

extern "C" {

// Reads from the current file position, so callers seek to the start first. A short read counts as
// failure.
int pe_vtm_file_hdr_read(unsigned char hdr[PE_VTM_FILE_HDR_SIZE], FILE *f) {
  if (!hdr || !f) return -1;
  return std::fread(hdr, 1, PE_VTM_FILE_HDR_SIZE, f) == PE_VTM_FILE_HDR_SIZE ? 0 : -1;
}

int pe_vtm_file_hdr_write(const unsigned char hdr[PE_VTM_FILE_HDR_SIZE], FILE *f) {
  if (!hdr || !f) return -1;
  return std::fwrite(hdr, 1, PE_VTM_FILE_HDR_SIZE, f) == PE_VTM_FILE_HDR_SIZE ? 0 : -1;
}

int pe_vtm_file_hdr_is_valid(const unsigned char hdr[PE_VTM_FILE_HDR_SIZE]) {
  if (!hdr) return 0;
  const uint32_t m = static_cast<uint32_t>(int_at(hdr));
  // The magic number is accepted in either byte order. Whether the other fields need swapping is
  // decided separately from the word at offset 4.
  return m == PE_VTM_MAGIC || swap32(m) == PE_VTM_MAGIC ? 1 : 0;
}

int pe_vtm_file_hdr_needs_flipping(const unsigned char hdr[PE_VTM_FILE_HDR_SIZE]) {
  if (!hdr) return 0;
  // The writer stores the integer 1 at offset 4. Its first byte is 1 in a little-endian file and 0
  // in a big-endian one, so one byte tells the order before anything is swapped.
  const bool file_big = hdr[4] == 0;
  return file_big != machine_is_big_endian() ? 1 : 0;
}

void pe_vtm_file_hdr_flip(unsigned char hdr[PE_VTM_FILE_HDR_SIZE]) {
  if (!hdr) return;
  // Four integers at the start, six at 144 and nine doubles at 168 are swapped, ending exactly at
  // byte 240. The text from 16 to 143 has no byte order and is left alone.
  swap_ints(hdr, 4);
  swap_ints(hdr + 144, 6);
  swap_reals(hdr + 168, 9);
}

// Swaps the fields that come from the file header. Pads, file type, interpolation, flip and wrap
// are set in memory and must stay out of the lists. A second call restores the first state.
void pe_vtm_hdr_flip(pe_vtm_hdr_t *h) {
  if (!h) return;
  for (int *v :
       {&h->ncols, &h->nrows, &h->hdrlen, &h->reclen, &h->lat_dir, &h->mode, &h->version, &h->reserved})
    swap_int(*v);
  for (double *v : {&h->lon_min, &h->lon_max, &h->lat_min, &h->lat_max, &h->delta_lon, &h->delta_lat,
                    &h->scale, &h->cm, &h->empty})
    swap_double(*v);
}

void pe_vtm_file_hdr_to_intr_hdr(const unsigned char hdr[PE_VTM_FILE_HDR_SIZE], int interpolation,
                                 pe_vtm_hdr_t *h) {
  if (!hdr || !h) return;
  // The file handle is cleared as well, so a caller that still needs it has to keep a copy, as
  // pe_vtm_std_hdr_from_file does.
  h->file = nullptr;
  h->mutex = nullptr;
  h->data = nullptr;
  // The info text is not trusted to be terminated in the file.
  std::memcpy(h->info, hdr + 16, PE_VTM_INFO_LEN);
  // Forces an end inside the 128-byte field, at the cost of its last byte if the text fills it.
  h->info[PE_VTM_INFO_LEN - 1] = '\0';
  h->version = int_at(hdr + 8);
  h->reserved = int_at(hdr + 12);
  h->ncols = int_at(hdr + 144);
  h->nrows = int_at(hdr + 148);
  h->hdrlen = int_at(hdr + 152);
  h->reclen = int_at(hdr + 156);
  h->lat_dir = int_at(hdr + 160);
  h->mode = int_at(hdr + 164);
  // The order of these pointers is the file layout: entry i is read from offset 168 + 8 * i. The
  // list in pe_vtm_intr_hdr_to_file_hdr has to keep the same order.
  double *reals[] = {&h->lon_min,   &h->lon_max, &h->lat_min, &h->lat_max, &h->delta_lon,
                     &h->delta_lat, &h->scale,   &h->cm,      &h->empty};
  for (int i = 0; i < 9; ++i) *reals[i] = real_at(hdr + 168 + 8 * i);
  h->l_pad = h->r_pad = 0;
  h->file_type = 0;
  h->interpolation = interpolation;
  h->flip = pe_vtm_file_hdr_needs_flipping(hdr);
  // The swap must follow the loading of all fields and precede the wrap test, which would
  // otherwise compare longitudes in the wrong byte order.
  if (h->flip) pe_vtm_hdr_flip(h);
  h->wrap = h->lon_max - h->lon_min == 360 ? 1 : 0;
}

void pe_vtm_intr_hdr_to_file_hdr(unsigned char hdr[PE_VTM_FILE_HDR_SIZE], const pe_vtm_hdr_t *h) {
  if (!hdr || !h) return;
  // Zeroing first leaves the rest of the info field as zero bytes. At most 127 characters are
  // copied, so the stored text is terminated.
  std::memset(hdr, 0, PE_VTM_FILE_HDR_SIZE);
  put_int(hdr, static_cast<int32_t>(PE_VTM_MAGIC));
  put_int(hdr + 4, 1);
  put_int(hdr + 8, h->version);
  put_int(hdr + 12, h->reserved);
  std::memcpy(hdr + 16, h->info, strnlen(h->info, PE_VTM_INFO_LEN - 1));
  // The header length stored is the fixed 240, not h->hdrlen.
  const int ints[] = {h->ncols, h->nrows, PE_VTM_FILE_HDR_SIZE, h->reclen, h->lat_dir, h->mode};
  for (int i = 0; i < 6; ++i) put_int(hdr + 144 + 4 * i, ints[i]);
  const double reals[] = {h->lon_min,   h->lon_max, h->lat_min, h->lat_max, h->delta_lon,
                          h->delta_lat, h->scale,   h->cm,      h->empty};
  for (int i = 0; i < 9; ++i) put_real(hdr + 168 + 8 * i, reals[i]);
  // Everything above is written in native order and swapped in one pass at the end, including the
  // word at offset 4, which thereby records the file's order.
  if (h->flip) pe_vtm_file_hdr_flip(hdr);
}

int pe_vtm_hdr_check(const pe_vtm_hdr_t *h) {
  if (!h) return -1;
  if (h->ncols < 2 || h->nrows < 2) return -1;
  // The product is taken in 64 bits and limited to 536870911 nodes, so that the rows' size in
  // bytes also stays within an int32_t.
  if (static_cast<int64_t>(h->ncols) * h->nrows > std::numeric_limits<int32_t>::max() / 4) return -1;
  // The negated form also refuses NaN. The spacings are divisors in trimming and in interpolation.
  for (double d : {h->delta_lon, h->delta_lat})
    if (!(std::isfinite(d) && d > 0)) return -1;
  for (double v : {h->lon_min, h->lon_max, h->lat_min, h->lat_max, h->cm})
    if (!std::isfinite(v)) return -1;
  if (!(h->lon_max > h->lon_min) || !(h->lat_max > h->lat_min)) return -1;
  // Values read from the file are divided by the scale.
  if (!std::isfinite(h->scale) || h->scale == 0) return -1;
  if (h->lat_dir != PE_VTM_LAT_SN && h->lat_dir != PE_VTM_LAT_NS) return -1;
  if (h->hdrlen < 0 || h->l_pad < 0 || h->r_pad < 0) return -1;
  // With 10 columns and pads of 4 bytes on each side, a record needs at least 4 + 40 + 4 = 48
  // bytes. A longer record is accepted, a shorter one would make rows overlap.
  if (static_cast<int64_t>(h->reclen) < static_cast<int64_t>(h->l_pad) + 4LL * h->ncols + h->r_pad) return -1;
  if (h->file) {
    const int64_t size = pe_grid_io::file_size(h->file);
    // The last row is counted only up to its values, so a file may lack the final trailing pad.
    // With hdrlen 240, 3 rows, reclen 48, l_pad 4 and 10 columns, 240 + 96 + 4 + 40 = 380 bytes
    // are needed.
    const int64_t need = static_cast<int64_t>(h->hdrlen) + static_cast<int64_t>(h->nrows - 1) * h->reclen +
                         h->l_pad + 4LL * h->ncols;
    if (size < 0 || size < need) return -1;
  }
  return 0;
}

int pe_vtm_std_hdr_from_file(pe_vtm_hdr_t *h, int interpolation) {
  if (!h || !h->file || !seek_to(h->file, 0, SEEK_SET)) return -1;
  unsigned char hdr[PE_VTM_FILE_HDR_SIZE];
  if (pe_vtm_file_hdr_read(hdr, h->file) != 0 || !pe_vtm_file_hdr_is_valid(hdr)) return -1;
  // The decoding below sets h->file to null, so the handle is kept aside and put back. On failure
  // the file stays open and remains with h.
  FILE *f = h->file;
  pe_vtm_file_hdr_to_intr_hdr(hdr, interpolation, h);
  h->file = f;
  return pe_vtm_hdr_check(h);
}

int pe_vtm_std_hdr_to_file(pe_vtm_hdr_t *h) {
  if (!h || !h->file || !seek_to(h->file, 0, SEEK_SET)) return -1;
  unsigned char hdr[PE_VTM_FILE_HDR_SIZE];
  pe_vtm_intr_hdr_to_file_hdr(hdr, h);
  return pe_vtm_file_hdr_write(hdr, h->file);
}

// Returns 1 with the rows in memory, -2 when the extent does not overlap the grid, and -1 for a
// failure. Trimming changes the header's counts and bounds before the first read, so after a
// failed read the header no longer describes the whole file. The file is closed once reading has
// been tried, but is still open after -2.
int pe_vtm_std_read_data(pe_vtm_hdr_t *h, const pe_gcs_extent_t *extent) {
  if (!h || !h->file) return -1;
  const int orig_rows = h->nrows;
  int west = 0, east = 0, south = 0, north = 0;
  if (extent && !pe_gcs_extent_is_empty(extent)) {
    // k takes the extent's unit to degrees. The prime meridian is added to the longitudes
    // unscaled, so it is already in degrees.
    const double k = extent->factor * kToDeg;
    double w = extent->primem + k * extent->llon, e = extent->primem + k * extent->rlon;
    const double s = k * extent->slat, n = k * extent->nlat;
    // Longitudes in the grid's own 360-degree window; an extent that then
    // runs across the window's edge (west > east) covers two ranges and is
    // not used to trim longitudes.
    if (e - w < 360) {
      w = wrap_degrees(w, h->cm);
      e = wrap_degrees(e, h->cm);
    }
    // With a centre of 0, an extent from 170 to 190 becomes 170 to -170 and crosses. The grid then
    // misses it only if it lies wholly in the gap, as one from -100 to 100 does.
    const bool crosses = w > e;
    const bool lon_miss =
        crosses ? (h->lon_max <= w && h->lon_min >= e) : (h->lon_max <= w || h->lon_min >= e);
    // Grid and extent that merely share an edge count as a miss.
    if (lon_miss || h->lat_max <= s || h->lat_min >= n) return -2;
    const int keep = window_size(h->interpolation);
    // When an axis has fewer nodes than the window, the whole axis is kept, as no room is left for
    // trimming.
    const int keep_cols = std::min(keep, h->ncols), keep_rows = std::min(keep, h->nrows);
    if (!crosses && w > h->lon_min) west = trim_count(w - h->lon_min, h->delta_lon, h->ncols, 0, keep_cols);
    if (!crosses && e < h->lon_max)
      east = trim_count(h->lon_max - e, h->delta_lon, h->ncols, west, keep_cols);
    if (s > h->lat_min) south = trim_count(s - h->lat_min, h->delta_lat, h->nrows, 0, keep_rows);
    if (n < h->lat_max) north = trim_count(h->lat_max - n, h->delta_lat, h->nrows, south, keep_rows);
    // Counts and bounds change only after all four trims are known, because each trim measures
    // from the original values. Trimming 5 columns of 0.5 degrees from the west moves lon_min from
    // 0 to 2.5.
    h->ncols -= west + east;
    h->lon_min += west * h->delta_lon;
    h->lon_max -= east * h->delta_lon;
    h->nrows -= south + north;
    h->lat_min += south * h->delta_lat;
    h->lat_max -= north * h->delta_lat;
  }
  const size_t count = static_cast<size_t>(h->ncols) * h->nrows;
  float *data = static_cast<float *>(std::malloc(count * sizeof(float)));
  bool ok = data != nullptr;
  for (int i = 0; ok && i < h->nrows; ++i) {
    const int from_south = south + i;
    // A north-to-south file is addressed through the untrimmed row count. With 10 rows and 2
    // trimmed in the south, the first row in memory is file row 10 - 1 - 2 = 7.
    const int file_row = h->lat_dir == PE_VTM_LAT_SN ? from_south : orig_rows - 1 - from_south;
    const int64_t at =
        static_cast<int64_t>(h->hdrlen) + static_cast<int64_t>(file_row) * h->reclen + h->l_pad + 4LL * west;
    ok = seek_to(h->file, at, SEEK_SET) &&
         std::fread(data + static_cast<size_t>(i) * h->ncols, sizeof(float), static_cast<size_t>(h->ncols),
                    h->file) == static_cast<size_t>(h->ncols);
  }
  // The handle is cleared after closing so that pe_vtm_hdr_close does not close it a second time.
  std::fclose(h->file);
  h->file = nullptr;
  if (!ok) {
    std::free(data);
    return -1;
  }
  // Swapping must precede scaling, and both run over the whole block once every row has been read.
  if (h->flip) pe_grid_io::swap_floats(data, count);
  if (h->scale != 1)
    for (size_t i = 0; i < count; ++i) data[i] = static_cast<float>(data[i] / h->scale);
  h->data = data;
  return 1;
}

int pe_vtm_std_write_data(pe_vtm_hdr_t *h) {
  // A grid read on demand has no rows in memory to write.
  if (!h || !h->file || !h->data) return -1;
  // One buffer serves all rows. Its pad bytes are zero and stay so, because only the values
  // between them are overwritten.
  std::vector<unsigned char> row(static_cast<size_t>(h->l_pad) + 4 * static_cast<size_t>(h->ncols) + h->r_pad,
                                 0);
  for (int i = 0; i < h->nrows; ++i) {
    // i counts rows in the file and r rows in memory, the reverse of the mapping used when
    // reading.
    const int r = h->lat_dir == PE_VTM_LAT_SN ? i : h->nrows - 1 - i;
    for (int c = 0; c < h->ncols; ++c) {
      // Multiplying by the scale undoes the division done on reading, and the swap comes last, on
      // the bits of the finished float.
      const float v = static_cast<float>(h->data[static_cast<size_t>(r) * h->ncols + c] * h->scale);
      uint32_t w = pe_grid_io::float_bits(v);
      if (h->flip) w = swap32(w);
      std::memcpy(row.data() + h->l_pad + 4 * static_cast<size_t>(c), &w, 4);
    }
    const int64_t at = static_cast<int64_t>(h->hdrlen) + static_cast<int64_t>(i) * h->reclen;
    // Flushing after each row lets a write error show up at that row, and the function stops
    // there.
    if (!seek_to(h->file, at, SEEK_SET) || std::fwrite(row.data(), 1, row.size(), h->file) != row.size() ||
        std::fflush(h->file) != 0)
      return -1;
  }
  return std::ferror(h->file) ? -1 : 0;
}

// Takes over h in every case. On success c holds it until unloading, and on failure it is closed
// here, so the caller must not touch it again. A non-zero flag reads the rows into memory, and
// zero keeps the file open for reading on demand, where extent is not used. The result of the
// read, including -2, is passed on unchanged.
int pe_vtm_std_load_constants(pe_constants_t *c, pe_vtm_hdr_t *h, int flag, const pe_gcs_extent_t *extent) {
  if (!c || !h) {
    pe_vtm_hdr_close(h);
    return -1;
  }
  if (flag) {
    const int rc = pe_vtm_std_read_data(h, extent);
    if (rc != 1) {
      pe_vtm_hdr_close(h);
      return rc;
    }
  } else if (!(h->mutex = pe_mutex_create())) {
    pe_vtm_hdr_close(h);
    return -1;
  } else if ((h->rows = static_cast<pe_grid_rows_t *>(std::calloc(1, sizeof(pe_grid_rows_t))))) {
    // Without the cache every window row is read from the file.
    pe_grid_io::rows_init(h->rows, static_cast<size_t>(h->ncols));
  }
  pe_constants_data_set(c, h);
  return 1;
}

// Clearing the pointer keeps a second unload from closing the same header again.
void pe_vtm_std_unload_constants(pe_constants_t *c) {
  if (!c) return;
  pe_vtm_hdr_close(static_cast<pe_vtm_hdr_t *>(pe_constants_data(c)));
  pe_constants_data_set(c, nullptr);
}

// Accepts null and partly filled headers, so the error paths above can all use it. No other thread
// may still be using the header, because the mutex goes first. The cache's contents are released
// before the block that holds them.
void pe_vtm_hdr_close(pe_vtm_hdr_t *h) {
  if (!h) return;
  if (h->mutex) pe_mutex_delete(h->mutex);
  if (h->file) std::fclose(h->file);
  if (h->rows) pe_grid_io::rows_free(h->rows);
  std::free(h->rows);
  std::free(h->data);
  std::free(h);
}

pe_vtm_hdr_t *pe_vtm_hdr_of(const pe_verttran_t *tran) {
  // An unresolved weak function has a null address, so this test keeps it from being called.
  if (!pe_verttran_constants) return nullptr;
  return static_cast<pe_vtm_hdr_t *>(pe_constants_data(pe_verttran_constants(tran)));
}

// Returns the number of heights changed. A point outside the grid or without a value keeps its
// height and is not counted, so a result below n is not an error as such.
int pe_vtm_std_transform(const pe_verttran_t *tran, double factor, double lon_offset, double k1, double k2,
                         int direction, int n, double coord[][2], double *heights) {
  const pe_vtm_hdr_t *h = pe_vtm_hdr_of(tran);
  if (!h || !coord || !heights || n < 1) return 0;
  double s;
  if (!pe_vtm_impl::mode_sign(h, s)) return 0;
  int done = 0;
  for (int i = 0; i < n; ++i) {
    double lam, phi, v;
    if (!pe_vtm_impl::grid_point(h, factor, lon_offset, coord[i], lam, phi)) continue;
    if (pe_vtm_std_interpolate(h, lam, phi, &v) != 0) continue;
    // With both factors 1, mode ABOVE and a grid value of 30, a height of 100 becomes 70, and the
    // inverse turns 70 back into 100. With other factors the inverse undoes the forward step when
    // it is given their reciprocals.
    heights[i] = direction == 0 ? k2 * (s * v + k1 * heights[i]) : k1 * (k2 * heights[i] - s * v);
    ++done;
  }
  return done;
}

int pe_vtm_std_interpolate(const pe_vtm_hdr_t *h, double lam, double phi, double *value) {
  if (!h || !value) return -1;
  int type = h->interpolation;
  if (type != 2 && type != 3 && type != 4 && type != 12) return -1;
  // A grid smaller than the window is interpolated bilinearly.
  if (window_size(type) > h->ncols || window_size(type) > h->nrows) type = 2;
  const double x = (lam - h->lon_min) / h->delta_lon, y = (phi - h->lat_min) / h->delta_lat;
  // Refuses points west or south of the grid and NaN. Points beyond the east or north edge are not
  // refused here, so callers test the range first, as grid_point does.
  if (!(x >= 0 && y >= 0)) return -1;
  // The limit is applied before the cast, so a large x cannot overflow the int.
  const int i = static_cast<int>(std::min(x, static_cast<double>(h->ncols - 1)));
  const int j = static_cast<int>(std::min(y, static_cast<double>(h->nrows - 1)));
  // Runs at most twice: a polynomial window holding an empty node is tried once more as a bilinear
  // cell, which may avoid that node.
  for (;;) {
    // step is the window's width in cells, one less than its nodes, and brings the position into
    // the 0 to 1 range the kernels expect.
    const int size = window_size(type), step = type == 3 ? 2 : type == 4 ? 3 : 1;
    const int sc = window_start(type, i, h->ncols), sr = window_start(type, j, h->nrows);
    double w[16];
    float row[4];
    for (int k = 0; k < size; ++k) {
      const int r = sr + k;
      if (h->data) {
        const float *p = h->data + static_cast<size_t>(r) * h->ncols + sc;
        std::copy(p, p + size, row);
      } else {
        // r counts from the south, so a file stored from the north is read from the mirrored row.
        const int file_row = h->lat_dir == PE_VTM_LAT_SN ? r : h->nrows - 1 - r;
        if (!pe_vtm_impl::read_window_row(h, file_row, sc, size, row)) return -1;
      }
      for (int c = 0; c < size; ++c) w[k * size + c] = row[c];
    }
    bool empty = false;
    // One empty or NaN node spoils the whole window, since it would enter the weighted sum.
    for (int k = 0; k < size * size; ++k)
      if (w[k] == h->empty || std::isnan(w[k])) empty = true;
    if (empty) {
      if (type == 3 || type == 4) {
        type = 2;
        continue;
      }
      return -1;
    }
    // For type 4, x = 5.5 in a grid of 10 columns has its window at 4, so fx = (5.5 - 4) / 3 =
    // 0.5.
    const float fx = static_cast<float>((x - sc) / step), fy = static_cast<float>((y - sr) / step);
    *value = pe_vtm_interpolate(type, fx, fy, w);
    return 0;
  }
}

// w holds the window row by row from the south, each row from west to east. x and y run from 0 to
// 1 across the whole window, not across one cell.
double pe_vtm_interpolate(int type, double x, double y, const double *w) {
  if (!w) return 0;
  switch (type) {
    case 2:
      // Corners 0, 10, 20 and 40 at x = y = 0.5 give 0 + 5 + 10 + 0.25 * 10 = 17.5, their mean.
      return w[0] + x * (w[1] - w[0]) + y * (w[2] - w[0]) + x * y * (w[3] - w[1] + w[0] - w[2]);
    case 3:
    case 4: {
      const int n = type;
      double bx[4], by[4];
      lagrange(n, x, bx);
      lagrange(n, y, by);
      double v = 0;
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) v += w[n * r + c] * bx[c] * by[r];
      return v;
    }
    case 12:
      // The four weights sum to 1, so a constant cell is reproduced, and the zero slope of
      // smoothstep flattens the surface at the cell's edges.
      return smoothstep(1 - x) * smoothstep(1 - y) * w[0] + smoothstep(x) * smoothstep(1 - y) * w[1] +
             smoothstep(1 - x) * smoothstep(y) * w[2] + smoothstep(x) * smoothstep(y) * w[3];
    default:
      return 0;
  }
}

void pe_vtm_dump_hdr(FILE *out, const pe_vtm_hdr_t *h, int detailed, int column_header) {
  if (!out || !h) return;
  const std::string name = pe_path_basename(h->path);
  if (detailed) {
    // The file is little-endian when it needs no swap on a little-endian machine, or a swap on a
    // big-endian one.
    const bool little = h->flip == (machine_is_big_endian() ? 1 : 0);
    std::fprintf(out, "-----------\n");
    std::fprintf(out, "pathname  = %s\n", name.c_str());
    std::fprintf(out, "info      = %s\n", h->info);
    std::fprintf(out, "ncols     = %d\n", h->ncols);
    std::fprintf(out, "nrows     = %d\n", h->nrows);
    std::fprintf(out, "hdrlen    = %d\n", h->hdrlen);
    std::fprintf(out, "reclen    = %d\n", h->reclen);
    std::fprintf(out, "qbyteflip = %s  (file is %s-endian)\n", h->flip ? "yes" : "no",
                 little ? "little" : "big");
    std::fprintf(out, "l_pad     = %d\n", h->l_pad);
    std::fprintf(out, "r_pad     = %d\n", h->r_pad);
    std::fprintf(out, "file-type = %d\n", h->file_type);
    std::fprintf(out, "lat-dir   = %s\n", h->lat_dir == PE_VTM_LAT_SN ? "S-N" : "N-S");
    std::fprintf(out, "wrap      = %s\n", h->wrap ? "yes" : "no");
    std::fprintf(out, "mode      = %s\n", h->mode == PE_VTM_MODE_ABOVE ? "ABOVE" : "ADD");
    std::fprintf(out, "version   = %d\n", h->version);
    std::fprintf(out, "lon-min   = %8.3f\n", h->lon_min);
    std::fprintf(out, "lon-max   = %8.3f\n", h->lon_max);
    std::fprintf(out, "lat-min   = %8.3f\n", h->lat_min);
    std::fprintf(out, "lat-max   = %8.3f\n", h->lat_max);
    std::fprintf(out, "delta-lon = %8.3f\n", h->delta_lon);
    std::fprintf(out, "delta_lat = %8.3f\n", h->delta_lat);
    std::fprintf(out, "scale     = %8.3f\n", h->scale);
    std::fprintf(out, "cm        = %8.3f\n", h->cm);
    std::fprintf(out, "empty     = %8.3f\n", h->empty);
    return;
  }
  if (column_header) {
    std::fprintf(out, "filename         nrow  ncol   lonmin   lonmax   latmin   latmax   d-lon   d-lat\n");
    std::fprintf(out, "--------------- ----- ----- -------- -------- -------- -------- ------- -------\n");
  }
  std::string column = name;
  // A name too long for its column gets a line of its own, and the column is left blank so that
  // the numbers stay aligned.
  if (name.size() > 15) {
    std::fprintf(out, "%s\n", name.c_str());
    column.clear();
  }
  std::fprintf(out, "%-15s %5d %5d %8.3f %8.3f %8.3f %8.3f %7.3f %7.3f\n", column.c_str(), h->nrows, h->ncols,
               h->lon_min, h->lon_max, h->lat_min, h->lat_max, h->delta_lon, h->delta_lat);
}

int pe_vtm_dump_data(FILE *out, const pe_vtm_hdr_t *h, int record_heading, int position_lines, int order,
                     int row_limit) {
  // A grid read on demand has no rows in memory to list.
  if (!out || !h || !h->data) return -1;
  const bool known = order == 1 || order == 2;
  for (int i = 0; i < h->nrows; ++i) {
    // A row_limit of zero or less lists every row.
    if (row_limit > 0 && i >= row_limit) break;
    const int r = (!known || order == h->lat_dir) ? i : h->nrows - 1 - i;
    const bool from_north = known ? order == 2 : h->lat_dir == 2;
    const double lat = h->lat_min + (from_north ? h->nrows - 1 - i : i) * h->delta_lat;
    if (record_heading)
      std::fprintf(out, "-------- Record %6d Row %6d - (%8.3f, %8.3f)\n", i + 1, r, h->lon_min, lat);
    for (int c = 0; c < h->ncols; ++c) {
      // Starts a new line after every ten values, with the position of the next value when both
      // headings are wanted.
      if (c % 10 == 0) {
        if (c > 0) std::fprintf(out, "\n");
        if (record_heading && position_lines)
          std::fprintf(out, "--------                            (%8.3f, %8.3f)\n",
                       h->lon_min + c * h->delta_lon, lat);
      }
      std::fprintf(out, "%8.3f", h->data[static_cast<size_t>(r) * h->ncols + c]);
    }
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n");
  // Write errors are not checked one by one, but the stream's error flag keeps them until here.
  return std::ferror(out) ? -1 : 0;
}

}  // extern "C"
