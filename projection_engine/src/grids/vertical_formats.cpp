// Headers of the vertical grid formats. Each reader applies its format's
// defaults, reads the file's header over them, derives the rest and has
// pe_vtm_hdr_check bound the result, so no count taken from a file (or
// derived from its reals, as EGM96 does) sizes a read unchecked.
#include "grids/vertical_formats.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "grids/grid_io.h"
#include "pe/pe_paths.h"

namespace {

using pe_grid_io::as_float;
using pe_grid_io::float_bits;
using pe_grid_io::machine_is_big_endian;
using pe_grid_io::seek_to;
using pe_grid_io::swap32;
using pe_grid_io::swap64;

// One row of constants per format: where pe_datahome_open looks for the file, and the header
// values apply_defaults copies into a handle before the file's own fields replace some of them.
struct Format {
  const char *subdir, *ext, *info;
  int hdrlen, lat_dir, mode, l_pad;
  double scale;
};
const Format kGeoid = {"geoid", "bin", "geoid", 44, PE_VTM_LAT_SN, PE_VTM_MODE_ABOVE, 0, 1};
// The 92 here is provisional. The header reader replaces hdrlen with the full record length,
// because the header fills the first record.
const Format kVertcon = {"vertcon", nullptr, "vertcon", 92, PE_VTM_LAT_SN, PE_VTM_MODE_ADD, 4, 1000};
const Format kEgm84 = {"egm", "grd", "EGM84", 0, PE_VTM_LAT_NS, PE_VTM_MODE_ABOVE, 0, 1};
const Format kEgm96 = {"egm", "grd", "EGM96", 24, PE_VTM_LAT_NS, PE_VTM_MODE_ABOVE, 0, 1};
const Format kVtd = {
    "vtgridfiles", "vtd", "VTGridFile", PE_VTM_FILE_HDR_SIZE, PE_VTM_LAT_SN, PE_VTM_MODE_ABOVE, 0, 1};

// Allocates a zeroed handle and attaches either the given stream or a file found in the data
// folder. With a stream, the name is just recorded as the path, but it must still be non-empty. On
// failure the handle is freed and null returned; a stream passed in is left open for the caller.
pe_vtm_hdr_t *open_header(const char *name, FILE *stream, const Format &fmt) {
  if (!name || !*name) return nullptr;
  auto *h = static_cast<pe_vtm_hdr_t *>(std::calloc(1, sizeof(pe_vtm_hdr_t)));
  if (!h) return nullptr;
  if (!pe_grid_io::copy_text(h->path, sizeof h->path, name)) {
    std::free(h);
    return nullptr;
  }
  if (stream) {
    h->file = stream;
    return h;
  }
  char path[PE_PATH_MAX];
  h->file = pe_datahome_open(path, "vertical", fmt.subdir, name, fmt.ext, 0);
  // The path that was found replaces the bare name. If it does not fit, the file opened here has
  // to be closed before the handle goes.
  if (!h->file || !pe_grid_io::copy_text(h->path, sizeof h->path, path)) {
    if (h->file) std::fclose(h->file);
    std::free(h);
    return nullptr;
  }
  return h;
}

// Resets a handle that may already be in use: file, mutex, data, row cache and path are carried
// over the memset, since clearing them would lose resources the handle still refers to. Bounds,
// counts and reclen become zero, so a reader must call this before storing anything it parsed.
void apply_defaults(pe_vtm_hdr_t *h, const Format &fmt, int interpolation, int file_type) {
  if (!h) return;
  FILE *f = h->file;
  pe_mutex_t *m = h->mutex;
  float *d = h->data;
  pe_grid_rows_t *rows = h->rows;
  char path[PE_VTM_PATH_MAX];
  std::memcpy(path, h->path, sizeof path);
  std::memset(h, 0, sizeof *h);
  h->file = f, h->mutex = m, h->data = d, h->rows = rows;
  std::memcpy(h->path, path, sizeof path);
  pe_grid_io::copy_text(h->info, sizeof h->info, fmt.info);
  h->hdrlen = fmt.hdrlen;
  h->lat_dir = fmt.lat_dir;
  h->mode = fmt.mode;
  h->l_pad = fmt.l_pad;
  h->scale = fmt.scale;
  h->empty = 9999;
  // flip is relative to the machine: 1 means the file's byte order differs from the native one.
  // The default assumes a big-endian file; readers that detect the order overwrite it.
  h->flip = machine_is_big_endian() ? 0 : 1;
  h->interpolation = interpolation;
  h->file_type = file_type;
}

// A short read counts as failure, so callers never parse a partly filled buffer.
bool read_at(FILE *f, int64_t offset, void *p, size_t n) {
  return f && seek_to(f, offset, SEEK_SET) && std::fread(p, 1, n, f) == n;
}

// Copied with memcpy because p is a position in a byte buffer and need not be aligned for a 32-bit
// read.
uint32_t word(const unsigned char *p, bool swap) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return swap ? swap32(v) : v;
}
double real(const unsigned char *p, bool swap) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if (swap) v = swap64(v);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// Row length in bytes for ncols values and the padding around them; false
// when the count cannot make a grid or the length overflows.
bool row_length(int ncols, int pad, int &reclen) {
  // Dividing the limit avoids overflowing in the test itself. With pad 4 the largest count is
  // 536870910, giving a length of 2147483644, which still fits an int.
  if (ncols < 2 || ncols > (std::numeric_limits<int>::max() - pad) / 4) return false;
  reclen = 4 * ncols + pad;
  return true;
}

// n nodes span n - 1 intervals: 37 columns 10 degrees apart starting at 0 end at 360, not 370.
void derive_bounds(pe_vtm_hdr_t *h) {
  h->lon_max = h->lon_min + h->delta_lon * (h->ncols - 1);
  h->lat_max = h->lat_min + h->delta_lat * (h->nrows - 1);
}

// Needs both longitude bounds set. The comparison is exact: 0 to 360 sets wrap, while a grid
// ending one column short, such as 0 to 359, does not.
void derive_centre(pe_vtm_hdr_t *h) {
  h->cm = (h->lon_min + h->lon_max) / 2;
  h->wrap = h->lon_max - h->lon_min == 360 ? 1 : 0;
}

// The words come in native order and are swapped in a copy, leaving the caller's array unchanged.
bool write_words(FILE *f, const uint32_t *w, int n, bool swap) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = swap ? swap32(w[i]) : w[i];
    if (std::fwrite(&v, 4, 1, f) != 1) return false;
  }
  return true;
}

bool write_real(FILE *f, double d, bool swap) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  if (swap) v = swap64(v);
  return std::fwrite(&v, 8, 1, f) == 1;
}

// A node count int((max - min) / delta + 0.5) + 1 from a file's reals; 0
// where that is no usable count.
int count_from_reals(double range, double delta) {
  // The half absorbs rounding in float32 spacings: 360 / 0.1f is slightly under 3600, yet still
  // gives 3601 nodes. A zero spacing yields infinity or NaN, which fails the comparisons, and the
  // upper bound keeps the cast to int defined.
  const double t = range / delta + 0.5;
  return t >= 1 && t < 1e8 ? static_cast<int>(t) + 1 : 0;
}

}  // namespace

extern "C" {

// Generates the open, defaults and exists functions of a format whose defaults are fully described
// by its Format row.
#define PE_VTM_OPEN_AND_DEFAULTS(key, fmt)                                                      \
  pe_vtm_hdr_t *pe_vtm_##key##_hdr_open(const char *name, FILE *stream) {                       \
    return open_header(name, stream, fmt);                                                      \
  }                                                                                             \
  void pe_vtm_##key##_hdr_default(pe_vtm_hdr_t *h, int interpolation, int file_type) {          \
    apply_defaults(h, fmt, interpolation, file_type);                                           \
  }                                                                                             \
  int pe_vtm_##key##_hdr_exists(const char *name) {                                             \
    return name && pe_datahome_find(nullptr, "vertical", fmt.subdir, name, fmt.ext, 0) ? 1 : 0; \
  }

PE_VTM_OPEN_AND_DEFAULTS(geoid, kGeoid)
PE_VTM_OPEN_AND_DEFAULTS(vertcon, kVertcon)
PE_VTM_OPEN_AND_DEFAULTS(egm96, kEgm96)
PE_VTM_OPEN_AND_DEFAULTS(vtgridfile, kVtd)
#undef PE_VTM_OPEN_AND_DEFAULTS

pe_vtm_hdr_t *pe_vtm_egm84_hdr_open(const char *name, FILE *stream) {
  return open_header(name, stream, kEgm84);
}
int pe_vtm_egm84_hdr_exists(const char *name) {
  return name && pe_datahome_find(nullptr, "vertical", kEgm84.subdir, name, kEgm84.ext, 0) ? 1 : 0;
}

// Written out by hand because this format has no header: the whole geometry is fixed here instead
// of being read.
void pe_vtm_egm84_hdr_default(pe_vtm_hdr_t *h, int interpolation, int file_type) {
  apply_defaults(h, kEgm84, interpolation, file_type);
  if (!h) return;
  // 360 / 10 + 1 columns, 180 / 10 + 1 rows, and 37 four-byte values per row make 148 bytes.
  h->ncols = 37, h->nrows = 19, h->reclen = 148;
  h->lon_min = 0, h->lon_max = 360, h->lat_min = -90, h->lat_max = 90;
  h->delta_lon = h->delta_lat = 10;
  h->cm = 180;
  h->wrap = 1;
}

// The header goes into a local buffer first, so a short file leaves the handle as it was; a later
// failure leaves it with fields already overwritten. The handle is not closed on failure.
int pe_vtm_geoid_hdr_from_file(pe_vtm_hdr_t *h, int interpolation, int file_type) {
  if (!h || !h->file) return -1;
  unsigned char b[44];
  if (!read_at(h->file, 0, b, sizeof b)) return -1;
  pe_vtm_geoid_hdr_default(h, interpolation, file_type);
  // The last word reveals the byte order. The writer stores 1 there; read in the wrong order, that
  // becomes 16777216, well above 10.
  const bool swap = static_cast<int32_t>(word(b + 40, false)) > 10;
  h->flip = swap ? 1 : 0;
  h->lat_min = real(b, swap);
  h->lon_min = real(b + 8, swap);
  h->delta_lat = real(b + 16, swap);
  h->delta_lon = real(b + 24, swap);
  h->nrows = static_cast<int32_t>(word(b + 32, swap));
  h->ncols = static_cast<int32_t>(word(b + 36, swap));
  if (!row_length(h->ncols, 0, h->reclen)) return -1;
  derive_bounds(h);
  derive_centre(h);
  return pe_vtm_hdr_check(h);
}

int pe_vtm_vertcon_hdr_from_file(pe_vtm_hdr_t *h, int interpolation, int file_type) {
  if (!h || !h->file) return -1;
  unsigned char b[92];
  if (!read_at(h->file, 0, b, sizeof b)) return -1;
  // Must come before the ident is copied, because the defaults clear and refill info.
  pe_vtm_vertcon_hdr_default(h, interpolation, file_type);
  // The 64-byte ident is not terminated in the file.
  std::memcpy(h->info, b, 64);
  h->info[64] = '\0';
  // Anything but 1 is first taken as the other byte order; the check after swapping then rejects
  // files where neither order gives 1.
  const bool swap = static_cast<int32_t>(word(b + 72, false)) != 1;
  h->flip = swap ? 1 : 0;
  h->ncols = static_cast<int32_t>(word(b + 64, swap));
  h->nrows = static_cast<int32_t>(word(b + 68, swap));
  // Every row starts with exactly one word, the one the padding skips.
  if (static_cast<int32_t>(word(b + 72, swap)) != 1) return -1;
  h->lon_min = as_float(word(b + 76, swap));
  h->delta_lon = as_float(word(b + 80, swap));
  h->lat_min = as_float(word(b + 84, swap));
  h->delta_lat = as_float(word(b + 88, swap));
  // The first record holds the 92-byte header: a shorter one would put the
  // first row inside it.
  if (!row_length(h->ncols, 4, h->reclen) || h->reclen < 92) return -1;
  // Rows start at the second record. With 100 columns a record is 404 bytes, so the first row is
  // at offset 404; 22 columns, giving exactly 92, is the smallest width accepted.
  h->hdrlen = h->reclen;
  derive_bounds(h);
  derive_centre(h);
  // On success the stream is left at the first row, and failing to get there fails the read.
  if (pe_vtm_hdr_check(h) != 0 || !seek_to(h->file, h->hdrlen, SEEK_SET)) return -1;
  return 0;
}

// Reads nothing from the file, so success says nothing about its contents or length.
int pe_vtm_egm84_hdr_from_file(pe_vtm_hdr_t *h, int interpolation, int file_type) {
  if (!h || !h->file) return -1;
  pe_vtm_egm84_hdr_default(h, interpolation, file_type);
  return pe_vtm_hdr_check(h);
}

int pe_vtm_egm96_hdr_from_file(pe_vtm_hdr_t *h, int interpolation, int file_type) {
  if (!h || !h->file) return -1;
  unsigned char b[24];
  if (!read_at(h->file, 0, b, sizeof b)) return -1;
  pe_vtm_egm96_hdr_default(h, interpolation, file_type);
  bool swap = false;
  // There is no marker word, so the first non-zero value decides the order; zero looks the same
  // either way and is skipped. 90.0f read in the wrong order is about 6.5e-41, far below the lower
  // limit.
  for (int i = 0; i < 6; ++i) {
    const float v = as_float(word(b + 4 * i, false));
    if (v != 0 && (std::fabs(v) < 1e-20f || std::fabs(v) > 1e20f)) {
      swap = true;
      break;
    }
    if (v != 0) break;
  }
  h->flip = swap ? 1 : 0;
  double v[6];
  for (int i = 0; i < 6; ++i) v[i] = as_float(word(b + 4 * i, swap));
  h->lat_min = v[0], h->lat_max = v[1], h->lon_min = v[2], h->lon_max = v[3];
  h->delta_lat = v[4], h->delta_lon = v[5];
  // Here the maxima come from the file and the counts are derived, so derive_bounds is not called.
  // An unusable column count is 0, which row_length refuses.
  h->ncols = count_from_reals(h->lon_max - h->lon_min, h->delta_lon);
  h->nrows = count_from_reals(h->lat_max - h->lat_min, h->delta_lat);
  if (!row_length(h->ncols, 0, h->reclen)) return -1;
  derive_centre(h);
  return pe_vtm_hdr_check(h);
}

int pe_vtm_vtgridfile_hdr_from_file(pe_vtm_hdr_t *h, int interpolation) {
  if (!h || !h->file) return -1;
  return pe_vtm_std_hdr_from_file(h, interpolation);
}

// Four reals and three words fill the 44 bytes at the offsets the reader uses. The maxima are not
// stored, as the reader derives them again.
int pe_vtm_geoid_hdr_to_file(pe_vtm_hdr_t *h) {
  if (!h || !h->file || !seek_to(h->file, 0, SEEK_SET)) return -1;
  const bool swap = h->flip != 0;
  bool ok = write_real(h->file, h->lat_min, swap) && write_real(h->file, h->lon_min, swap) &&
            write_real(h->file, h->delta_lat, swap) && write_real(h->file, h->delta_lon, swap);
  const uint32_t w[3] = {static_cast<uint32_t>(h->nrows), static_cast<uint32_t>(h->ncols), 1};
  ok = ok && write_words(h->file, w, 3, swap);
  // Flushing brings out write errors still held in the stream's buffer before success is reported.
  return ok && std::fflush(h->file) == 0 ? 0 : -1;
}

int pe_vtm_vertcon_hdr_to_file(pe_vtm_hdr_t *h) {
  if (!h || !h->file || !seek_to(h->file, 0, SEEK_SET)) return -1;
  char ident[64];
  // The ident is padded with blanks and gets no terminator; strnlen stops at 64 when info fills
  // the field.
  std::memset(ident, ' ', sizeof ident);
  std::memcpy(ident, h->info, strnlen(h->info, sizeof ident));
  bool ok = std::fwrite(ident, 1, sizeof ident, h->file) == sizeof ident;
  const uint32_t w[7] = {static_cast<uint32_t>(h->ncols),
                         static_cast<uint32_t>(h->nrows),
                         1,
                         float_bits(static_cast<float>(h->lon_min)),
                         float_bits(static_cast<float>(h->delta_lon)),
                         float_bits(static_cast<float>(h->lat_min)),
                         float_bits(static_cast<float>(h->delta_lat))};
  ok = ok && write_words(h->file, w, 7, h->flip != 0);
  // Zeros fill the rest of the first record so that rows begin at hdrlen: 312 bytes for a 404-byte
  // record, none when hdrlen is 92.
  for (int i = 92; ok && i < h->hdrlen; ++i) ok = std::fputc(0, h->file) != EOF;
  return ok && std::fflush(h->file) == 0 ? 0 : -1;
}

// With no header to write, this just reports whether the handle has an open file.
int pe_vtm_egm84_hdr_to_file(pe_vtm_hdr_t *h) { return h && h->file ? 0 : -1; }

// The counts are not written; a reader recomputes them from these bounds and spacings, which are
// narrowed to float32.
int pe_vtm_egm96_hdr_to_file(pe_vtm_hdr_t *h) {
  if (!h || !h->file || !seek_to(h->file, 0, SEEK_SET)) return -1;
  const double v[6] = {h->lat_min, h->lat_max, h->lon_min, h->lon_max, h->delta_lat, h->delta_lon};
  uint32_t w[6];
  for (int i = 0; i < 6; ++i) w[i] = float_bits(static_cast<float>(v[i]));
  return write_words(h->file, w, 6, h->flip != 0) && std::fflush(h->file) == 0 ? 0 : -1;
}

int pe_vtm_vtgridfile_hdr_to_file(pe_vtm_hdr_t *h) { return pe_vtm_std_hdr_to_file(h); }

}  // extern "C"
