// NTv2 grid shift files. The file comes from outside: the sub-file count and
// every GS_COUNT are bounded by the file's size before anything is allocated
// or skipped, bounds turn into row and column counts without overflowing an
// int, and the grid reader checks for itself that the rows it reads fill the
// node array it allocated.
#include "grids/ntv2_file.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "grids/grid_io.h"
#include "internal/numerics.h"
#include "pe/pe_paths.h"

namespace {

using pe_grid_io::seek_to;
using pe_grid_io::swap32;
using pe_grid_io::swap64;

constexpr int kRecords = 11;
// An 8-byte keyword and an 8-byte value. A file without padding has 12-byte integer records on
// disk, but the headers kept in memory always use this size.
constexpr int kRecordSize = 16;
// Four floats: latitude shift, longitude shift, latitude accuracy, longitude accuracy.
constexpr int kNodeSize = 16;
constexpr double kRadToDeg = 57.29577951308232;
// Smallest sub-file header on disk: 10 records of 16 bytes and one 12-byte
// integer record.
constexpr int64_t kMinSubHeader = 10 * kRecordSize + 12;

struct Unit {
  const char *name;
  double to_degrees, to_seconds;
};
const Unit kUnits[] = {{"SECONDS ", 0.0002777777777777778, 1.0},
                       {"MINUTES ", 0.016666666666666666, 60.0},
                       {"DEGREES ", 1.0, 3600.0},
                       {"RADIANS ", 57.29577951308232, 206264.80624709636}};

// Keyword and value of one record, the value in native order; integers sit
// in the first 4 value bytes followed by 4 zero bytes, as in a padded file.
struct Record {
  // Records are copied whole into the kept headers, so key and value must lie back to back with no
  // gap between them.
  char key[8];
  unsigned char value[8];
};

int32_t int_of(const Record &r) {
  int32_t v;
  std::memcpy(&v, r.value, 4);
  return v;
}
double real_of(const Record &r) {
  double v;
  std::memcpy(&v, r.value, 8);
  return v;
}
// The last 4 bytes are cleared because the kept header is written out as it stands, and there they
// are the padding.
void set_int(unsigned char *value, int32_t v) {
  std::memcpy(value, &v, 4);
  std::memset(value + 4, 0, 4);
}
void set_real(unsigned char *value, double v) { std::memcpy(value, &v, 8); }

enum class Kind { integer, text, real };

// The kinds follow the order of the records in the file; reading, writing and dumping all index
// these tables by record number.
const Kind kOverviewKinds[kRecords] = {Kind::integer, Kind::integer, Kind::integer, Kind::text,
                                       Kind::text,    Kind::text,    Kind::text,    Kind::real,
                                       Kind::real,    Kind::real,    Kind::real};
const Kind kSubKinds[kRecords] = {Kind::text, Kind::text, Kind::text, Kind::text, Kind::real,   Kind::real,
                                  Kind::real, Kind::real, Kind::real, Kind::real, Kind::integer};

// Reads records in the file's layout and byte order.
struct Reader {
  FILE *f;
  int flip, padded;
  // Stays false after the first failed read, and later reads then take nothing from the file. A
  // caller can thus read all 11 records and test once at the end.
  bool ok = true;

  bool raw(void *p, size_t n) {
    ok = ok && std::fread(p, 1, n, f) == n;
    return ok;
  }
  Record read(Kind kind) {
    Record r;
    std::memset(&r, 0, sizeof r);
    if (!raw(r.key, 8)) return r;
    if (kind == Kind::integer) {
      uint32_t v;
      if (!raw(&v, 4)) return r;
      if (flip) v = swap32(v);
      set_int(r.value, static_cast<int32_t>(v));
      unsigned char pad[4];
      // An integer takes 4 bytes, and only a padded file has 4 more to fill the record; leaving
      // them unread would shift everything after it.
      if (padded) raw(pad, 4);
    } else if (kind == Kind::real) {
      uint64_t v;
      if (!raw(&v, 8)) return r;
      if (flip) v = swap64(v);
      std::memcpy(r.value, &v, 8);
    } else {
      raw(r.value, 8);
    }
    return r;
  }
};

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Mode 0 (keywords, GS_TYPE) keeps blanks, capitals and '_' and capitalises
// small letters; mode 1 (names, texts) keeps printable ASCII. The first other
// character and all after it become blanks. True when anything changed.
bool clean_name(char *s, int mode) {
  // In mode 0 a digit ends the text too: Gs1_X becomes GS followed by blanks. In mode 1 a name
  // filled up with zero bytes comes out filled up with blanks, which lets names_equal match it.
  bool changed = false, blank_rest = false;
  for (int i = 0; i < PE_NTV2_NAME_LEN; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char out = s[i];
    if (blank_rest) {
      out = ' ';
    } else if (mode == 0) {
      if (c >= 'a' && c <= 'z')
        out = static_cast<char>(c - 'a' + 'A');
      else if (!(c == ' ' || c == '_' || is_upper(static_cast<char>(c))))
        out = ' ', blank_rest = true;
    } else if (c < 32 || c >= 128) {
      out = ' ', blank_rest = true;
    }
    if (out != s[i]) changed = true;
    s[i] = out;
  }
  return changed;
}

// Compares all 8 characters, ignoring ASCII case without the locale. Trailing blanks count, so the
// literals it is given are padded to full length.
bool names_equal(const char *a, const char *b) {
  for (int i = 0; i < PE_NTV2_NAME_LEN; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// int(v) + 1 for a node count, 0 where v is no usable number.
int node_count(double v) {
  // Callers add 0.5 first to round: a range of 1 degree at 0.25 gives 4.5, so 4 cells and 5 nodes.
  // NaN, a negative ratio and a value too large for int all give 0, a count that no positive
  // GS_COUNT can match.
  if (!(v >= 0 && v < static_cast<double>(std::numeric_limits<int>::max() - 1))) return 0;
  return static_cast<int>(v) + 1;
}

// int(v) for the cell ratios of validation and trimming, 0 where v is none.
int cells(double v) {
  if (!(std::fabs(v) < static_cast<double>(std::numeric_limits<int>::max()))) return 0;
  return static_cast<int>(v);
}

// Less by more than the tolerance of pe_eq, so grids that share an edge up to rounding neither
// overlap nor stick out.
bool below(double a, double b) { return a < b && !pe_eq(a, b); }

void clear_links(pe_ntv2_subfile_t &e) {
  e.parent = e.first_child = e.next_sibling = nullptr;
  e.num_children = 0;
}

// Nulls both pointers, so it can run again on the same entry, as it does when data is read twice
// or a grid is trimmed and then closed.
void free_arrays(pe_ntv2_subfile_t &e) {
  std::free(e.shifts);
  std::free(e.accuracies);
  e.shifts = e.accuracies = nullptr;
}

unsigned char *sub_header(const pe_ntv2_t *h, const pe_ntv2_subfile_t *e) {
  // Headers lie in file order and index does not change after reading, so an entry finds its own
  // even after others were dropped. Null when the headers were not kept.
  return h->subfile_headers ? h->subfile_headers + static_cast<size_t>(e->index) * PE_NTV2_HDR_SIZE : nullptr;
}

// Writes the path once before the first problem of a validation run.
struct Report {
  const pe_ntv2_t *h;
  FILE *out;
  bool started = false;
  void operator()(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
    // Without a stream the report is silent, and validation still returns its code.
    if (!out) return;
    if (!started) std::fprintf(out, "%s:\n", h->path);
    started = true;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(out, fmt, ap);
    va_end(ap);
  }
};

// Validation keeps the most severe code: a fatal one (200 and above) is
// never hidden by a later warning, and a grid the interpolation cannot use
// (101 to 104) outranks a child that does not fit its parent.
int severity(int code) { return code >= 200 ? 2 : (code >= 101 && code <= 104) ? 1 : code > 0 ? 0 : -1; }
// Equal ranks take the newer code, so of several problems of one rank the last one found is
// returned.
int worse(int current, int code) { return severity(code) >= severity(current) ? code : current; }

// Runs all its tests instead of stopping at the first, so the report lists each problem of the
// entry while one code is returned.
int check_entry(const pe_ntv2_subfile_t &e, Report &say) {
  int rc = 0;
  auto fail = [&](int code, const char *text) {
    say("  record %3d: %s\n", e.index, text);
    rc = worse(rc, code);
  };
  if (!(e.lat_inc > 0)) {
    fail(PE_NTV2_LAT_INC, "LAT_INC <= 0");
    say("    LAT_INC     = %.17g\n\n", e.lat_inc);
  }
  if (!(e.lat_max > e.lat_min)) {
    fail(PE_NTV2_LAT_RANGE, "LAT_MIN >= LAT_MAX");
    say("    LAT_MIN     = %.17g\n    LAT_MAX     = %.17g\n\n", e.lat_min, e.lat_max);
  }
  if (!(e.lon_inc > 0)) {
    fail(PE_NTV2_LAT_INC, "LON_INC <= 0");
    say("    LON_INC     = %.17g\n\n", e.lon_inc);
  }
  if (!(e.lon_max > e.lon_min)) {
    fail(PE_NTV2_LON_RANGE, "LON_MIN >= LON_MAX");
    say("    LON_MIN     = %.17g\n    LON_MAX     = %.17g\n\n", e.lon_min, e.lon_max);
  }
  if (e.count <= 0) {
    fail(PE_NTV2_BAD_COUNT, "GS_COUNT <= 0");
    say("    num         = %d\n\n", e.count);
  }
  // Walks from the lower bound by whole steps and compares with the stated upper bound. From 40 to
  // 41.1 at 0.25 there are 5 nodes, the walk ends at 41, and the range is reported.
  const double lat_t = e.lat_min + (e.nrows - 1) * e.lat_inc;
  if (!pe_eq(lat_t, e.lat_max)) {
    fail(PE_NTV2_LAT_INC, "LAT range not a multiple of LAT_INC");
    say("    LAT_MIN     = %.17g\n    LAT_MAX     = %.17g\n    range       = %.17g\n    LAT_INC     = %.17g\n"
        "    n           = %d\n    t           = %.17g\n\n",
        e.lat_min, e.lat_max, e.lat_max - e.lat_min, e.lat_inc, e.nrows - 1, lat_t);
  }
  const double lon_t = e.lon_min + (e.ncols - 1) * e.lon_inc;
  if (!pe_eq(lon_t, e.lon_max)) {
    fail(PE_NTV2_LON_INC, "LON range not a multiple of LON_INC");
    say("    LON_MIN     = %.17g\n    LON_MAX     = %.17g\n    range       = %.17g\n    LON_INC     = %.17g\n"
        "    n           = %d\n    t           = %.17g\n\n",
        e.lon_min, e.lon_max, e.lon_max - e.lon_min, e.lon_inc, e.ncols - 1, lon_t);
  }
  if (static_cast<int64_t>(e.nrows) * e.ncols != e.count) {
    fail(PE_NTV2_COUNT_MISMATCH, "NROWS * NCOLS != COUNT");
    say("    nrows       = %d\n    ncols       = %d\n    num         = %d\n\n", e.nrows, e.ncols, e.count);
  }
  return rc;
}

// The fit of child q in its parent p.
int check_child(const pe_ntv2_subfile_t &q, const pe_ntv2_subfile_t &p, Report &say) {
  int rc = 0;
  auto fail = [&](int code, const char *text) {
    say("  record %3d: parent %3d: %s\n", q.index, p.index, text);
    rc = worse(rc, code);
  };
  // The nearest whole ratio: 0.5 over 0.1 gives 5.5 and so 5, and 5 * 0.1 matches the parent. With
  // 0.3 the ratio becomes 2, and 0.6 against 0.5 is reported.
  int m = cells(p.lat_inc / q.lat_inc + 0.5);
  if (!pe_eq(q.lat_inc * m, p.lat_inc)) {
    say("  record %3d : parent %3d: %s\n", q.index, p.index,
        "subfile LAT_INC not a multiple of parent LAT_INC");
    rc = worse(rc, PE_NTV2_SUB_LAT_STEP);
    say("    sub lat_inc = %.17g\n    par lat_inc = %.17g\n    num cells   = %d\n    should be   = %.17g\n\n",
        q.lat_inc, p.lat_inc, m, p.lat_inc / m);
  }
  if (below(q.lat_min, p.lat_min)) {
    fail(PE_NTV2_SUB_LAT_MIN, "subfile LAT_MIN < parent LAT_MIN");
    say("    sub lat_min = %.17g\n    par lat_min = %.17g\n\n", q.lat_min, p.lat_min);
  }
  auto grid_line = [&](int code, const char *text, const char *bound, const char *step_name, double origin,
                       double step, double value, double sign) {
    // sign is 1 for a lower bound, counted up from the parent's minimum, and -1 for an upper one,
    // counted down from its maximum. Origin 40, step 0.5 and value 41.2 give k = 2 and t = 41, so
    // the bound is reported with 41 as the place it belongs.
    const int k = cells(sign * (value - origin) / step + 0.5);
    const double t = origin + sign * k * step;
    if (pe_eq(t, value)) return;
    fail(code, text);
    say("    par %s = %.17g\n    par %s = %.17g\n    num cells   = %d\n    sub %s = %.17g\n"
        "    should be   = %.17g\n\n",
        bound, origin, step_name, step, k, bound, value, t);
  };
  grid_line(PE_NTV2_SUB_LAT_MIN, "subfile LAT_MIN not on parent grid line", "LAT_MIN", "LAT_INC", p.lat_min,
            p.lat_inc, q.lat_min, 1);
  if (below(p.lat_max, q.lat_max)) {
    fail(PE_NTV2_SUB_LAT_MAX, "subfile LAT_MAX > parent LAT_MAX");
    say("    par lat_max = %.17g\n    sub lat_max = %.17g\n\n", p.lat_max, q.lat_max);
  }
  grid_line(PE_NTV2_SUB_LAT_MAX, "subfile LAT_MAX not on parent grid line", "LAT_MAX", "LAT_INC", p.lat_max,
            p.lat_inc, q.lat_max, -1);
  m = cells(p.lon_inc / q.lon_inc + 0.5);
  if (!pe_eq(q.lon_inc * m, p.lon_inc)) {
    fail(PE_NTV2_SUB_LON_STEP, "subfile LON_INC not a multiple of parent LON_INC");
    say("    sub lon_inc = %.17g\n    num cells   = %d\n    par lon_inc = %.17g\n    should be   = %.17g\n\n",
        q.lon_inc, m, p.lon_inc, p.lon_inc / m);
  }
  if (below(q.lon_min, p.lon_min)) {
    fail(PE_NTV2_SUB_LON_MIN, "subfile LON_MIN < parent LON_MIN");
    say("    par lon_min = %.17g\n    sub lon_min = %.17g\n\n", p.lon_min, q.lon_min);
  }
  grid_line(PE_NTV2_SUB_LON_MIN, "subfile LON_MIN not on parent grid line", "LON_MIN", "LON_INC", p.lon_min,
            p.lon_inc, q.lon_min, 1);
  if (below(p.lon_max, q.lon_max)) {
    fail(PE_NTV2_SUB_LON_MAX, "subfile LON_MAX > parent LON_MAX");
    say("    par lon_max = %.17g\n    sub lon_max = %.17g\n\n", p.lon_max, q.lon_max);
  }
  grid_line(PE_NTV2_SUB_LON_MAX, "subfile LON_MAX not on parent grid line", "LON_MAX", "LON_INC", p.lon_max,
            p.lon_inc, q.lon_max, -1);
  return rc;
}

void drop_subfile(pe_ntv2_t *h, pe_ntv2_subfile_t *e) {
  // Descendants first, iteratively: a deep chain must not exhaust the stack.
  std::vector<pe_ntv2_subfile_t *> todo{e};
  while (!todo.empty()) {
    pe_ntv2_subfile_t *s = todo.back();
    todo.pop_back();
    // Skipping a sub-file that is already dropped keeps remaining from being reduced twice.
    // Dropped entries stay in the array, merely marked inactive, so indices and pointers to other
    // entries hold.
    if (!s->active) continue;
    s->active = 0;
    --h->remaining;
    free_arrays(*s);
    for (pe_ntv2_subfile_t *c = s->first_child; c; c = c->next_sibling) todo.push_back(c);
  }
}

// Cells to trim from one side: ratio * floor(distance / unit), but never so
// many that fewer than the two rows or columns of one cell are left (and a
// multiple of the ratio, so that a child stays on its parent's lines).
int trim_count(double distance, double unit, int ratio, int count, int taken) {
  // Distance 1.3, unit 0.5, ratio 5 and 21 nodes give c = 2, so 10 nodes are wanted. The room is
  // 19, cut to 15 as a multiple of 5, and 10 is returned.
  const double c = std::floor(distance / unit);
  if (!(c > 0) || ratio < 1) return 0;
  int room = count - 2 - taken;
  if (room < ratio) return 0;
  room -= room % ratio;
  const double want = c * ratio;
  return want >= room ? room : static_cast<int>(want);
}

bool write_all(FILE *f, const void *p, size_t n) { return std::fwrite(p, 1, n, f) == n; }

// A kept header in the file's byte order: integers at the given records,
// reals at the others given.
bool write_header(FILE *f, const unsigned char *hdr, const Kind kinds[kRecords], int flip) {
  // Swapping works on a copy, since the kept header has to stay in native order for dumping and
  // later edits.
  unsigned char out[PE_NTV2_HDR_SIZE];
  std::memcpy(out, hdr, PE_NTV2_HDR_SIZE);
  if (flip)
    for (int i = 0; i < kRecords; ++i) {
      unsigned char *v = out + i * kRecordSize + 8;
      if (kinds[i] == Kind::integer) {
        // An integer fills just the first 4 value bytes; swapping all 8 as one number would move
        // it into the padding.
        pe_grid_io::swap_words(v, 1);
      } else if (kinds[i] == Kind::real) {
        uint64_t w;
        std::memcpy(&w, v, 8);
        w = swap64(w);
        std::memcpy(v, &w, 8);
      }
    }
  return write_all(f, out, PE_NTV2_HDR_SIZE);
}

bool write_subfile(const pe_ntv2_t *h, FILE *f, const pe_ntv2_subfile_t *e) {
  if (!write_header(f, sub_header(h, e), kSubKinds, h->flip)) return false;
  // Shifts held in arc-seconds go back to the file's unit: in a file in minutes a shift of 30
  // seconds is written as 0.5.
  const double scale = h->in_seconds ? 1 / h->to_seconds : 1;
  std::vector<float> row(static_cast<size_t>(e->ncols) * 4);
  for (int r = 0; r < e->nrows; ++r) {
    for (int c = 0; c < e->ncols; ++c) {
      const size_t k = 2 * (static_cast<size_t>(r) * e->ncols + c);
      float *o = &row[4 * static_cast<size_t>(c)];
      // Memory holds longitude before latitude, the file the reverse. This undoes the exchange
      // made in pe_ntv2_data_read.
      o[0] = static_cast<float>(e->shifts[k + 1] * scale);
      o[1] = static_cast<float>(e->shifts[k] * scale);
      o[2] = e->accuracies ? e->accuracies[k + 1] : 0.0f;
      o[3] = e->accuracies ? e->accuracies[k] : 0.0f;
    }
    if (h->flip) pe_grid_io::swap_floats(row.data(), row.size());
    if (!write_all(f, row.data(), row.size() * sizeof(float))) return false;
  }
  return true;
}

// Forgets half-read headers, so that a failed read is not taken for a
// finished one.
int forget_headers(pe_ntv2_t *h, int code) {
  // Resetting count matters most: pe_ntv2_hdrs_read takes a positive count as headers already
  // read. No shift arrays exist at this stage, so the entries are freed without visiting them.
  std::free(h->subfiles);
  std::free(h->overview_header);
  std::free(h->subfile_headers);
  h->subfiles = nullptr;
  h->overview_header = h->subfile_headers = nullptr;
  h->count = h->remaining = 0;
  return code;
}

const char *unit_name(double to_degrees) {
  const Unit *u = kUnits;
  const char *names[] = {"seconds", "minutes", "degrees", "radians"};
  for (int i = 0; i < 4; ++i)
    if (pe_eq(to_degrees, u[i].to_degrees)) return names[i];
  return "?";
}

std::string text8(const unsigned char *p) { return std::string(reinterpret_cast<const char *>(p), 8); }

}  // namespace

extern "C" {

// Opens the file and records its path without reading it; pe_ntv2_hdrs_read is the next call. With
// search set the name is looked up through pe_datahome_open, otherwise it is used as a path. Null
// when the file, the memory or room for the path is lacking.
pe_ntv2_t *pe_ntv2_open(const char *name, int search) {
  if (!name || !*name) return nullptr;
  char path[PE_PATH_MAX];
  FILE *f = nullptr;
  if (search) {
    f = pe_datahome_open(path, "ntv2", nullptr, name, "gsb", 1);
  } else if (pe_grid_io::copy_text(path, sizeof path, name)) {
    f = std::fopen(path, "rb");
  }
  if (!f) return nullptr;
  auto *h = static_cast<pe_ntv2_t *>(std::calloc(1, sizeof(pe_ntv2_t)));
  if (!h || !pe_grid_io::copy_text(h->path, sizeof h->path, path)) {
    std::fclose(f);
    std::free(h);
    return nullptr;
  }
  h->file = f;
  return h;
}

void pe_ntv2_close(pe_ntv2_t *h) {
  if (!h) return;
  if (h->file) std::fclose(h->file);
  if (h->mutex) pe_mutex_delete(h->mutex);
  for (int i = 0; h->row_caches && i < h->count; ++i) pe_grid_io::rows_free(&h->row_caches[i]);
  std::free(h->row_caches);
  std::free(h->overview_header);
  std::free(h->subfile_headers);
  for (int i = 0; h->subfiles && i < h->count; ++i) free_arrays(h->subfiles[i]);
  std::free(h->subfiles);
  std::free(h);
}

// Reads the overview and all sub-file headers, notes where each grid starts, and links the
// sub-files. With keep_headers the records are also stored, which writing and raw dumping need; it
// also makes pe_ntv2_data_read load the accuracies.
int pe_ntv2_hdrs_read(pe_ntv2_t *h, int keep_headers) {
  if (!h) return PE_NTV2_NULL;
  if (h->count > 0) return PE_NTV2_OK;
  if (!h->file) return PE_NTV2_STREAM;
  h->keep_headers = keep_headers ? 1 : 0;
  const int64_t size = pe_grid_io::file_size(h->file);
  if (size < 0 || !seek_to(h->file, 0, SEEK_SET)) return PE_NTV2_STREAM;

  Reader in{h->file, 0, 1};
  Record ov[kRecords];
  std::memset(ov, 0, sizeof ov);
  uint32_t first;
  if (!in.raw(ov[0].key, 8) || !in.raw(&first, 4)) return PE_NTV2_STREAM;
  // The first value is the number of overview records, 11. In the other byte order it reads as
  // 0x0B000000, so a swap that gives 11 settles the order for the rest of the file.
  if (first != 11) {
    h->flip = in.flip = 1;
    first = swap32(first);
    if (first != 11) return PE_NTV2_BAD_OREC;
  }
  set_int(ov[0].value, 11);
  uint32_t pad;
  if (!in.raw(&pad, 4)) return PE_NTV2_STREAM;
  // Four zero bytes after the integer mean padded records. Anything else is the start of the next
  // keyword, so the reader steps back to read it again.
  if (pad != 0 && !seek_to(h->file, -4, SEEK_CUR)) return PE_NTV2_STREAM;
  h->padded = in.padded = pad == 0 ? 1 : 0;
  for (int i = 1; i < kRecords; ++i) ov[i] = in.read(kOverviewKinds[i]);
  if (!in.ok) return PE_NTV2_STREAM;
  if (int_of(ov[1]) != 11) return PE_NTV2_BAD_SREC;
  const int32_t count = int_of(ov[2]);
  if (count < 1) return PE_NTV2_NO_FILES;
  char type[PE_NTV2_NAME_LEN];
  std::memcpy(type, ov[3].value, 8);
  // irregular marks a file that deviates from the format in ways that reading can mend, and the
  // reading goes on.
  if (clean_name(type, 0)) h->irregular = 1;
  const Unit *unit = nullptr;
  for (const Unit &u : kUnits)
    if (std::memcmp(type, u.name, 8) == 0) unit = &u;
  if (!unit) return PE_NTV2_BAD_TYPE;
  std::memcpy(ov[3].value, type, 8);
  h->to_degrees = unit->to_degrees;
  h->to_seconds = unit->to_seconds;

  // Every sub-file takes at least its header: a count the file cannot hold
  // is a short file, refused before the entries are allocated.
  const int64_t here = ftello(h->file);
  // A sub-file needs at least 172 bytes, so with 400 bytes left a count of 3 is refused. Dividing
  // instead of multiplying keeps the test free of overflow.
  if (here < 0 || static_cast<int64_t>(count) > (size - here) / kMinSubHeader) return PE_NTV2_STREAM;
  h->subfiles =
      static_cast<pe_ntv2_subfile_t *>(std::calloc(static_cast<size_t>(count), sizeof(pe_ntv2_subfile_t)));
  if (!h->subfiles) return PE_NTV2_NO_MEMORY;
  if (h->keep_headers) {
    h->overview_header = static_cast<unsigned char *>(std::malloc(PE_NTV2_HDR_SIZE));
    h->subfile_headers =
        static_cast<unsigned char *>(std::malloc(static_cast<size_t>(count) * PE_NTV2_HDR_SIZE));
    if (!h->overview_header || !h->subfile_headers) return forget_headers(h, PE_NTV2_NO_MEMORY);
    for (int i = 0; i < kRecords; ++i) {
      if (clean_name(ov[i].key, 0)) h->irregular = 1;
      // The unit text in record 3 was cleaned above; records 4 to 6 are the remaining texts, and
      // the rest are numbers that cleaning would damage.
      if (i >= 4 && i <= 6 && clean_name(reinterpret_cast<char *>(ov[i].value), 1)) h->irregular = 1;
    }
    std::memcpy(h->overview_header, ov, PE_NTV2_HDR_SIZE);
  }
  h->count = count;

  for (int s = 0; s < count; ++s) {
    Record r[kRecords];
    for (int i = 0; i < kRecords; ++i) r[i] = in.read(kSubKinds[i]);
    if (!in.ok) return forget_headers(h, PE_NTV2_STREAM);
    if (h->keep_headers) {
      for (int i = 0; i < kRecords; ++i) {
        if (clean_name(r[i].key, 0)) h->irregular = 1;
        if (i < 4 && clean_name(reinterpret_cast<char *>(r[i].value), 1)) h->irregular = 1;
      }
      std::memcpy(h->subfile_headers + static_cast<size_t>(s) * PE_NTV2_HDR_SIZE, r, PE_NTV2_HDR_SIZE);
    }
    pe_ntv2_subfile_t &e = h->subfiles[s];
    std::memcpy(e.name, r[0].value, 8);
    std::memcpy(e.parent_name, r[1].value, 8);
    // The names are cleaned here too, because without keep_headers the copies in r still hold the
    // raw bytes.
    if (clean_name(e.name, 1) || clean_name(e.parent_name, 1)) h->irregular = 1;
    e.active = 1;
    e.index = s;
    e.lat_min = real_of(r[4]) * h->to_degrees;
    e.lat_max = real_of(r[5]) * h->to_degrees;
    // The file counts longitude positive to the west, so the sign changes and the bounds trade
    // places: 60 and 80 degrees in records 6 and 7 become a lon_max of -60 and a lon_min of -80.
    e.lon_max = -real_of(r[6]) * h->to_degrees;
    e.lon_min = -real_of(r[7]) * h->to_degrees;
    e.lat_inc = real_of(r[8]) * h->to_degrees;
    e.lon_inc = real_of(r[9]) * h->to_degrees;
    e.count = int_of(r[10]);
    e.nrows = node_count((e.lat_max - e.lat_min) / e.lat_inc + 0.5);
    e.ncols = node_count((e.lon_max - e.lon_min) / e.lon_inc + 0.5);
    // Marks the first node of this grid; trimming later moves the start through skip_first and
    // leaves this value alone.
    e.data_offset = ftello(h->file);
    // The grid records must be in the file: a GS_COUNT past its end is a
    // short file, not a reason to seek into nowhere.
    const int64_t bytes = static_cast<int64_t>(e.count > 0 ? e.count : 0) * kNodeSize;
    if (e.data_offset < 0 || bytes > size - e.data_offset || !seek_to(h->file, bytes, SEEK_CUR))
      return forget_headers(h, PE_NTV2_STREAM);
  }
  h->remaining = count;

  unsigned char end[16];
  // A missing or untidy closing record only marks the file as irregular, since all grids have been
  // accounted for by then.
  if (std::fread(end, 1, 16, h->file) != 16 || std::memcmp(end, "END     ", 8) != 0) {
    h->irregular = 1;
  } else {
    for (int i = 8; i < 16; ++i)
      if (end[i] != 0) h->irregular = 1;
  }
  // The probe for the closing record can leave stream flags set, and pe_ntv2_data_read tests
  // ferror after its own reads.
  std::clearerr(h->file);
  return pe_ntv2_link_subfiles(h);
}

// Builds the tree of active sub-files from their parent names. It starts from cleared links, so it
// can be repeated after sub-files are dropped.
int pe_ntv2_link_subfiles(pe_ntv2_t *h) {
  if (!h) return PE_NTV2_NULL;
  h->first_top = nullptr;
  h->num_top = 0;
  if (h->count <= 0 || !h->subfiles) return PE_NTV2_NO_TOP;
  for (int i = 0; i < h->count; ++i) clear_links(h->subfiles[i]);
  // Parents are found by name: two sub-files of one name would make the
  // nesting depend on their order in the file.
  std::unordered_set<std::string> names;
  for (int i = 0; i < h->count; ++i) {
    const pe_ntv2_subfile_t &e = h->subfiles[i];
    if (!e.active) continue;
    std::string name(e.name, PE_NTV2_NAME_LEN);
    // Same folding as names_equal, so names that would match as a parent also collide here.
    for (char &c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!names.insert(name).second) return PE_NTV2_DUPLICATE_NAME;
  }
  pe_ntv2_subfile_t *last_top = nullptr;
  for (int i = 0; i < h->count; ++i) {
    pe_ntv2_subfile_t &e = h->subfiles[i];
    if (!e.active) continue;
    // The loop runs a second time only for a blank parent name, which is replaced by NONE below
    // and then accepted as a top-level grid.
    for (;;) {
      if (names_equal(e.parent_name, "NONE    ")) {
        (last_top ? last_top->next_sibling : h->first_top) = &e;
        last_top = &e;
        ++h->num_top;
        break;
      }
      if (names_equal(e.parent_name, e.name)) return PE_NTV2_SELF_PARENT;
      // Searches the full array, as a parent may come after its child in the file.
      for (int j = 0; j < h->count && !e.parent; ++j) {
        pe_ntv2_subfile_t &p = h->subfiles[j];
        if (j != i && p.active && names_equal(p.name, e.parent_name)) e.parent = &p;
      }
      if (e.parent) {
        ++e.parent->num_children;
        break;
      }
      if (!names_equal(e.parent_name, "        ")) return PE_NTV2_NO_PARENT;
      std::memcpy(e.parent_name, "NONE    ", 8);
      // The kept header gets the same change, so that a written copy names the parent as the links
      // have it.
      if (unsigned char *hdr = sub_header(h, &e)) std::memcpy(hdr + kRecordSize + 8, "NONE    ", 8);
      h->irregular = 1;
    }
  }
  if (h->num_top == 0) return PE_NTV2_NO_TOP;
  // A chain without a cycle has fewer links than this. With 5 sub-files, 2 of them on top, a
  // sub-file has at most 3 ancestors and the limit is 4, so a longer walk proves a cycle.
  const int longest = h->count - h->num_top + 1;
  for (int i = 0; i < h->count; ++i) {
    if (!h->subfiles[i].active) continue;
    int n = 0;
    for (const pe_ntv2_subfile_t *p = h->subfiles[i].parent; p; p = p->parent)
      if (++n > longest) return PE_NTV2_LOOP;
  }
  // Children are joined once the parent chains are known to be free of cycles. Remembering each
  // parent's last child appends in file order without walking the list.
  std::vector<pe_ntv2_subfile_t *> last_child(static_cast<size_t>(h->count), nullptr);
  for (int i = 0; i < h->count; ++i) {
    pe_ntv2_subfile_t &e = h->subfiles[i];
    if (!e.active || !e.parent) continue;
    pe_ntv2_subfile_t *&tail = last_child[static_cast<size_t>(e.parent->index)];
    (tail ? tail->next_sibling : e.parent->first_child) = &e;
    tail = &e;
  }
  return PE_NTV2_OK;
}

int pe_ntv2_subfiles_overlap(const pe_ntv2_subfile_t *a, const pe_ntv2_subfile_t *b) {
  if (!a || !b) return 0;
  return below(a->lat_min, b->lat_max) && below(b->lat_min, a->lat_max) && below(a->lon_min, b->lon_max) &&
                 below(b->lon_min, a->lon_max)
             ? 1
             : 0;
}

int pe_ntv2_validate(pe_ntv2_t *h, FILE *report) {
  if (!h) return PE_NTV2_NULL;
  Report say{h, report};
  int rc = 0;
  for (int i = 0; i < h->count; ++i) rc = worse(rc, check_entry(h->subfiles[i], say));
  // The tests below divide by spacings and compare bounds, so they run only when the entries
  // themselves passed.
  if (rc) return rc;
  for (const pe_ntv2_subfile_t *p = h->first_top; p; p = p->next_sibling)
    for (const pe_ntv2_subfile_t *q = p->next_sibling; q; q = q->next_sibling)
      if (pe_ntv2_subfiles_overlap(p, q)) {
        say("  record %d: record %3d: %s\n\n", p->index, q->index, "parent overlap");
        rc = worse(rc, PE_NTV2_TOP_OVERLAP);
      }
  for (const pe_ntv2_subfile_t *p = h->first_top; p; p = p->next_sibling)
    for (const pe_ntv2_subfile_t *q = p->first_child; q; q = q->next_sibling) {
      rc = worse(rc, check_child(*q, *p, say));
      for (const pe_ntv2_subfile_t *r = q->next_sibling; r; r = r->next_sibling)
        if (pe_ntv2_subfiles_overlap(q, r)) {
          say("  record %d: record %3d: %s\n\n", q->index, r->index, "subfile overlap");
          rc = worse(rc, PE_NTV2_SUB_OVERLAP);
        }
    }
  return rc;
}

// Drops sub-files the extent misses and trims the rest to the cells it touches. It goes between
// reading headers and reading data: a trimmed grid loses its arrays and has to be read again.
int pe_ntv2_process_ext(pe_ntv2_t *h, const pe_gcs_extent_t *extent) {
  if (!h) return PE_NTV2_NULL;
  if (!extent || pe_gcs_extent_is_empty(extent)) return PE_NTV2_OK;
  const double k = extent->factor * kRadToDeg;
  const double west = extent->primem + k * extent->llon, east = extent->primem + k * extent->rlon;
  const double south = k * extent->slat, north = k * extent->nlat;
  // An extent across the antimeridian covers two longitude ranges: it misses
  // a grid only when both do, and is not used to trim longitudes.
  const bool crosses = west > east;
  bool dropped = false;
  for (int i = 0; i < h->count; ++i) {
    pe_ntv2_subfile_t &e = h->subfiles[i];
    if (!e.active) continue;
    const bool lon_miss =
        crosses ? (west >= e.lon_max && east <= e.lon_min) : (west >= e.lon_max || east <= e.lon_min);
    if (lon_miss || south >= e.lat_max || north <= e.lat_min) {
      // Its descendants go with it, so an entry that is still active further on has an active
      // parent or none.
      drop_subfile(h, &e);
      dropped = true;
      continue;
    }
    // Trims are counted in steps of the parent, so that a child's new edge still lies on a parent
    // grid line. A top grid uses its own spacing with a ratio of 1.
    const double g = e.parent ? e.parent->lon_inc : e.lon_inc, hh = e.parent ? e.parent->lat_inc : e.lat_inc;
    const int rl = e.parent ? cells(g / e.lon_inc + 0.5) : 1, rp = e.parent ? cells(hh / e.lat_inc + 0.5) : 1;
    int cw = 0, ce = 0, cs = 0, cn = 0;
    if (!crosses && west > e.lon_min) cw = trim_count(west - e.lon_min, g, rl, e.ncols, 0);
    if (!crosses && east < e.lon_max) ce = trim_count(e.lon_max - east, g, rl, e.ncols, cw);
    if (south > e.lat_min) cs = trim_count(south - e.lat_min, hh, rp, e.nrows, 0);
    if (north < e.lat_max) cn = trim_count(e.lat_max - north, hh, rp, e.nrows, cs);
    if (!(cw || ce || cs || cn)) continue;
    // The row length is taken before the skips change, and counts earlier skips as well, so the
    // extent can be applied more than once.
    const int64_t row_bytes =
        e.skip_before_row + static_cast<int64_t>(kNodeSize) * e.ncols + e.skip_after_row;
    // Rows run from east to west, so columns cut in the east are skipped before a row is read and
    // those in the west after it.
    e.skip_before_row += static_cast<int64_t>(kNodeSize) * ce;
    e.skip_after_row += static_cast<int64_t>(kNodeSize) * cw;
    // The southernmost row comes first: 3 rows cut from an untrimmed 100-column grid add 3 * 1600
    // = 4800 bytes before the first row.
    e.skip_first += row_bytes * cs;
    e.skip_last += row_bytes * cn;
    e.ncols -= cw + ce;
    e.lon_min += cw * e.lon_inc;
    e.lon_max -= ce * e.lon_inc;
    e.nrows -= cs + cn;
    e.lat_min += cs * e.lat_inc;
    e.lat_max -= cn * e.lat_inc;
    e.count = e.ncols * e.nrows;
    free_arrays(e);
    if (unsigned char *hdr = sub_header(h, &e)) {
      // The kept header stores the file's unit and its west-positive longitudes, so conversions
      // made on reading are reversed for records 4 to 7.
      set_real(hdr + 4 * kRecordSize + 8, e.lat_min / h->to_degrees);
      set_real(hdr + 5 * kRecordSize + 8, e.lat_max / h->to_degrees);
      set_real(hdr + 6 * kRecordSize + 8, -e.lon_max / h->to_degrees);
      set_real(hdr + 7 * kRecordSize + 8, -e.lon_min / h->to_degrees);
      set_int(hdr + 10 * kRecordSize + 8, e.count);
    }
  }
  if (!dropped) return PE_NTV2_OK;
  if (h->remaining <= 0) return PE_NTV2_NO_OVERLAP;
  // Record 2 holds the number of sub-files, which has to match what is written.
  if (h->overview_header) set_int(h->overview_header + 2 * kRecordSize + 8, h->remaining);
  return pe_ntv2_link_subfiles(h);
}

// Loads the shifts of the active sub-files, in arc-seconds with convert set and in the file's unit
// without. After an error, grids already read stay on the handle until it is closed or read again.
int pe_ntv2_data_read(pe_ntv2_t *h, int convert) {
  if (!h) return PE_NTV2_NULL;
  if (h->count <= 0) return PE_NTV2_NO_HEADERS;
  if (!h->file) return PE_NTV2_STREAM;
  h->in_seconds = convert ? 1 : 0;
  const double scale = convert ? h->to_seconds : 1;
  std::vector<float> row;
  for (int i = 0; i < h->count; ++i) {
    pe_ntv2_subfile_t &e = h->subfiles[i];
    free_arrays(e);
    if (!e.active) continue;
    // The rows read must fill exactly the nodes allocated.
    if (e.nrows < 1 || e.ncols < 1 || static_cast<int64_t>(e.nrows) * e.ncols != e.count)
      return PE_NTV2_COUNT_MISMATCH;
    const size_t nodes = static_cast<size_t>(e.count);
    e.shifts = static_cast<float *>(std::malloc(nodes * 2 * sizeof(float)));
    if (h->keep_headers) e.accuracies = static_cast<float *>(std::malloc(nodes * 2 * sizeof(float)));
    if (!e.shifts || (h->keep_headers && !e.accuracies)) return PE_NTV2_NO_MEMORY;
    row.resize(static_cast<size_t>(e.ncols) * 4);
    bool ok = seek_to(h->file, e.data_offset + e.skip_first, SEEK_SET);
    for (int r = 0; ok && r < e.nrows; ++r) {
      // Once all three steps succeed the stream stands at the start of the next row, whether or
      // not the grid was trimmed.
      ok = (e.skip_before_row == 0 || seek_to(h->file, e.skip_before_row, SEEK_CUR)) &&
           std::fread(row.data(), kNodeSize, static_cast<size_t>(e.ncols), h->file) ==
               static_cast<size_t>(e.ncols) &&
           (e.skip_after_row == 0 || seek_to(h->file, e.skip_after_row, SEEK_CUR));
      if (!ok) break;
      if (h->flip) pe_grid_io::swap_floats(row.data(), row.size());
      for (int c = 0; c < e.ncols; ++c) {
        const size_t k = 2 * (static_cast<size_t>(r) * e.ncols + c);
        const float *n = &row[4 * static_cast<size_t>(c)];
        // Longitude goes to the even place and latitude to the odd one, the reverse of the file.
        // Accuracies get the same order but no scaling.
        e.shifts[k] = static_cast<float>(n[1] * scale);
        e.shifts[k + 1] = static_cast<float>(n[0] * scale);
        if (e.accuracies) {
          e.accuracies[k] = n[3];
          e.accuracies[k + 1] = n[2];
        }
      }
    }
    if (!ok || std::ferror(h->file)) return PE_NTV2_STREAM;
  }
  return PE_NTV2_OK;
}

// Writes the active sub-files with their kept headers and loaded grids, so it needs keep_headers
// on reading and a pe_ntv2_data_read before. The byte order and unit are those of the source, and
// integer records come out padded.
int pe_ntv2_file_write(pe_ntv2_t *h, const char *path) {
  if (!h) return PE_NTV2_NULL;
  if (!path || !*path || std::strlen(path) >= PE_NTV2_PATH_MAX) return PE_NTV2_NO_PATH;
  if (!h->overview_header || !h->subfile_headers) return PE_NTV2_NOT_KEPT;
  // Every sub-file written needs its grid in memory, not only the first.
  if (!h->first_top) return PE_NTV2_NOT_IN_MEMORY;
  for (int i = 0; i < h->count; ++i)
    if (h->subfiles[i].active && !h->subfiles[i].shifts) return PE_NTV2_NOT_IN_MEMORY;
  FILE *f = std::fopen(path, "wb");
  if (!f) return PE_NTV2_CANNOT_CREATE;
  bool ok = write_header(f, h->overview_header, kOverviewKinds, h->flip);
  // Parents before their children, depth first, without recursion.
  std::vector<const pe_ntv2_subfile_t *> todo;
  std::vector<const pe_ntv2_subfile_t *> tops;
  for (const pe_ntv2_subfile_t *t = h->first_top; t; t = t->next_sibling) tops.push_back(t);
  // Pushed in reverse, because the stack hands back the last one first; siblings are thus written
  // in file order.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) todo.push_back(*it);
  while (ok && !todo.empty()) {
    const pe_ntv2_subfile_t *e = todo.back();
    todo.pop_back();
    if (!e->active) continue;
    ok = write_subfile(h, f, e);
    std::vector<const pe_ntv2_subfile_t *> kids;
    for (const pe_ntv2_subfile_t *c = e->first_child; c; c = c->next_sibling) kids.push_back(c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(*it);
  }
  static const unsigned char end[16] = {'E', 'N', 'D', ' ', ' ', ' ', ' ', ' '};
  ok = ok && write_all(f, end, sizeof end);
  // The stream is closed in either case; a failed write, flush or close gives PE_NTV2_STREAM.
  return pe_grid_io::finish_write(f, ok) ? PE_NTV2_OK : PE_NTV2_STREAM;
}

void pe_ntv2_list(const pe_ntv2_t *h, FILE *out, int column_header) {
  if (!h || !out) return;
  if (column_header) {
    std::fprintf(out, "filename\n");
    std::fprintf(out, "  num sub-file par  lon-min  lat-min  lon-max  lat-max  d-lon  d-lat nrow ncol\n");
    std::fprintf(out, "  --- -------- --- -------- -------- -------- -------- ------ ------ ---- ----\n");
  }
  std::fprintf(out, "%s\n", h->path);
  for (int i = 0; i < h->count; ++i) {
    const pe_ntv2_subfile_t &e = h->subfiles[i];
    if (!e.active) continue;
    char par[16] = " --";
    if (e.parent) std::snprintf(par, sizeof par, "%3d", e.parent->index);
    std::fprintf(out, "  %3d %-8s %3s %8.3f %8.3f %8.3f %8.3f %6.3f %6.3f %4d %4d\n", e.index, e.name, par,
                 e.lon_min, e.lat_min, e.lon_max, e.lat_max, e.lon_inc, e.lat_inc, e.nrows, e.ncols);
  }
  if (h->count > 1) {
    // Starting from the opposite extremes lets the first top grid replace all four. Only top grids
    // enter the total.
    double w = 360, s = 90, e = -360, n = -90;
    for (const pe_ntv2_subfile_t *t = h->first_top; t; t = t->next_sibling) {
      w = std::fmin(w, t->lon_min);
      s = std::fmin(s, t->lat_min);
      e = std::fmax(e, t->lon_max);
      n = std::fmax(n, t->lat_max);
    }
    std::fprintf(out, "  %3s %-8s %3s %8.3f %8.3f %8.3f %8.3f\n", "tot", "--------", "   ", w, s, e, n);
  }
  std::fprintf(out, "\n");
}

// Flag 1 prints the raw records, 2 the parsed entries and their links, and 0x10 the shifts; 0x30
// puts loaded accuracies in place of the node positions.
void pe_ntv2_dump(const pe_ntv2_t *h, FILE *out, int flags) {
  if (!h || !out) return;
  // Without kept headers the raw part is left out, and the parsed part then prints the file name
  // itself.
  const bool raw = (flags & 1) && h->overview_header && h->subfile_headers;
  if (raw) {
    std::fprintf(out, "filename %s\n", h->path);
    std::fprintf(out, "========  hdr ===================================\n");
    const unsigned char *o = h->overview_header;
    for (int i = 0; i < kRecords; ++i) {
      const unsigned char *r = o + i * kRecordSize;
      Record rec;
      std::memcpy(&rec, r, sizeof rec);
      if (kOverviewKinds[i] == Kind::integer)
        std::fprintf(out, "%s %4d\n", text8(r).c_str(), int_of(rec));
      else if (kOverviewKinds[i] == Kind::text)
        std::fprintf(out, "%s %s\n", text8(r).c_str(), text8(r + 8).c_str());
      else
        std::fprintf(out, "%s %16.8f\n", text8(r).c_str(), real_of(rec));
    }
    std::fprintf(out, "\n");
    for (int s = 0; s < h->count; ++s) {
      const pe_ntv2_subfile_t &e = h->subfiles[s];
      if (!e.active) continue;
      std::fprintf(out, "======== %4d ===================================\n", e.index);
      const unsigned char *hdr = sub_header(h, &e);
      for (int i = 0; i < kRecords; ++i) {
        const unsigned char *r = hdr + i * kRecordSize;
        Record rec;
        std::memcpy(&rec, r, sizeof rec);
        if (kSubKinds[i] == Kind::integer)
          std::fprintf(out, "%s %6d\n", text8(r).c_str(), int_of(rec));
        else if (kSubKinds[i] == Kind::text)
          std::fprintf(out, "%s %s\n", text8(r).c_str(), text8(r + 8).c_str());
        else
          std::fprintf(out, "%s %16.8f    [ %16.8f ]\n", text8(r).c_str(), real_of(rec),
                       real_of(rec) * h->to_degrees);
      }
      std::fprintf(out, "\n");
    }
  }
  if (flags & 2) {
    if (!raw) {
      std::fprintf(out, "filename    %s\n", h->path);
      std::fprintf(out, "========  hdr ==============\n");
    }
    std::fprintf(out, "num-recs    %6d\n", h->count);
    std::fprintf(out, "num-parents %6d\n", h->num_top);
    const char *label = "parents  ";
    for (const pe_ntv2_subfile_t *t = h->first_top; t; t = t->next_sibling, label = "")
      std::fprintf(out, "%-11s %6d [ %s ]\n", label, t->index, t->name);
    std::fprintf(out, "conversion  %16.8f  [ %-7s ]\n", h->to_degrees, unit_name(h->to_degrees));
    std::fprintf(out, "\n");
    for (int s = 0; s < h->count; ++s) {
      const pe_ntv2_subfile_t &e = h->subfiles[s];
      if (!e.active) continue;
      if (!raw) std::fprintf(out, "======== %4d ==============\n", e.index);
      std::fprintf(out, "name        %s\n", e.name);
      std::fprintf(out, "parent      %s", e.parent_name);
      if (e.parent) std::fprintf(out, "  [ %d ]", e.parent->index);
      std::fprintf(out, "\n");
      std::fprintf(out, "num subs    %6d\n", e.num_children);
      const char *sub_label = "sub files";
      for (const pe_ntv2_subfile_t *c = e.first_child; c; c = c->next_sibling, sub_label = "")
        std::fprintf(out, "%-11s %6d [ %s ]\n", sub_label, c->index, c->name);
      std::fprintf(out, "num recs    %6d\n", e.count);
      std::fprintf(out, "num cols    %6d\n", e.ncols);
      std::fprintf(out, "num rows    %6d\n", e.nrows);
      std::fprintf(out, "lat min     %16.8f\n", e.lat_min);
      std::fprintf(out, "lat max     %16.8f\n", e.lat_max);
      std::fprintf(out, "lat inc     %16.8f\n", e.lat_inc);
      std::fprintf(out, "lon min     %16.8f\n", e.lon_min);
      std::fprintf(out, "lon max     %16.8f\n", e.lon_max);
      std::fprintf(out, "lon inc     %16.8f\n", e.lon_inc);
      std::fprintf(out, "\n");
    }
  }
  if (flags & 0x10) {
    const bool accuracy = (flags & 0x30) == 0x30;
    for (int s = 0; s < h->count; ++s) {
      const pe_ntv2_subfile_t &e = h->subfiles[s];
      // Dropped and unread sub-files have no shifts and are passed over.
      if (!e.shifts) continue;
      const bool with_acc = accuracy && e.accuracies;
      for (int r = 0; r < e.nrows; ++r) {
        std::fprintf(
            out, with_acc
                     ? "   row     col       lat-shift       lon-shift    lat-accuracy    lon-accuracy\n"
                     : "   row     col        latitude       longitude       lat-shift       lon-shift\n");
        std::fprintf(out, "------  ------  --------------  --------------  --------------  --------------\n");
        for (int c = 0; c < e.ncols; ++c) {
          // Column 0 is the easternmost node, so longitude falls as c grows, and the latitude
          // value sits at k + 1.
          const size_t k = 2 * (static_cast<size_t>(r) * e.ncols + c);
          if (with_acc)
            std::fprintf(out, "%6d  %6d  %14.8f  %14.8f  %14.8f  %14.8f\n", r, c, e.shifts[k + 1],
                         e.shifts[k], e.accuracies[k + 1], e.accuracies[k]);
          else
            std::fprintf(out, "%6d  %6d  %14.8f  %14.8f  %14.8f  %14.8f\n", r, c, e.lat_min + r * e.lat_inc,
                         e.lon_max - c * e.lon_inc, e.shifts[k + 1], e.shifts[k]);
        }
        std::fprintf(out, "\n");
      }
    }
  }
}

}  // extern "C"
