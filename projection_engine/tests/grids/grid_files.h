// Synthesizes small shift-grid files for the grid tests, in either byte
// order, into a temporary data home that the engine is pointed at for the
// lifetime of one Data_home object. No real grid files are needed.
#ifndef PE_TESTS_GRIDS_GRID_FILES_H
#define PE_TESTS_GRIDS_GRID_FILES_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pe/pe_paths.h"

namespace pe_test {

// The whole content of a file; empty when it cannot be read.
inline std::vector<unsigned char> file_bytes(const std::string &path) {
  std::vector<unsigned char> out;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  int ch;
  while ((ch = std::fgetc(f)) != EOF) out.push_back(static_cast<unsigned char>(ch));
  std::fclose(f);
  return out;
}

// What a listing function writes to a stream.
inline std::string text_of(const std::function<void(FILE *)> &write) {
  char *buf = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buf, &size);
  write(f);
  std::fclose(f);
  std::string s(buf, size);
  std::free(buf);
  return s;
}

// Runs check(i) for every i below n on four threads at once; the number of
// failed checks of each thread.
inline std::vector<int> failures_on_threads(int n, const std::function<bool(int)> &check) {
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < n; ++i)
        if (!check(i)) ++failures[t];
    });
  for (std::thread &th : threads) th.join();
  return failures;
}

// A temporary folder named as the data home; the previous root comes back
// when the object goes.
class Data_home {
 public:
  Data_home() {
    char tmpl[] = "/tmp/pe_grids_XXXXXX";
    const char *made = mkdtemp(tmpl);
    root_ = made ? made : "";
    saved_ = pe_datahome_getdir();
    pe_datahome_setdir(root_.c_str());
  }
  ~Data_home() {
    pe_datahome_setdir(saved_.c_str());
    std::string cmd = "rm -rf '" + root_ + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", root_.c_str());
  }
  Data_home(const Data_home &) = delete;
  Data_home &operator=(const Data_home &) = delete;

  const std::string &root() const { return root_; }
  // The path of a file below the root, its folder made.
  std::string path(const std::string &dir, const std::string &file) const {
    const std::string d = root_ + "/" + dir;
    pe_path_make_dir(d.c_str(), 1);
    return d + "/" + file;
  }

 private:
  std::string root_, saved_;
};

inline uint32_t swapped(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Little byte buffer written in native or swapped order.
class Bytes {
 public:
  explicit Bytes(bool swap) : swap_(swap) {}
  void i32(int32_t v) { word(static_cast<uint32_t>(v)); }
  void f32(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    word(w);
  }
  void f64(double v) {
    uint64_t w;
    std::memcpy(&w, &v, 8);
    if (swap_) {
      word(static_cast<uint32_t>(w >> 32));
      word(static_cast<uint32_t>(w));
    } else {
      const unsigned char *p = reinterpret_cast<const unsigned char *>(&w);
      data.insert(data.end(), p, p + 8);
    }
  }
  void text(const std::string &t, size_t width) {
    std::string s = t;
    s.resize(width, ' ');
    data.insert(data.end(), s.begin(), s.end());
  }
  void zeros(size_t n) { data.insert(data.end(), n, 0); }
  bool save(const std::string &path) const {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
  }
  std::vector<unsigned char> data;

 private:
  void word(uint32_t w) {
    if (swap_) w = swapped(w);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&w);
    data.insert(data.end(), p, p + 4);
  }
  bool swap_;
};

// The layout of one NADCON grid file; value(col, row) gives each node.
struct Nadcon_grid {
  int ncols = 4, nrows = 3, nz = 20;  // records of at least the 96-byte header
  float xmin = -100, dx = 1, ymin = 30, dy = 1, angle = 0;
  bool swap = false;

  Bytes bytes(const std::string &ident, const std::function<double(int, int)> &value) const {
    Bytes b(swap);
    b.text(ident, 64);
    b.i32(ncols);
    b.i32(nrows);
    b.i32(nz);
    b.f32(xmin);
    b.f32(dx);
    b.f32(ymin);
    b.f32(dy);
    b.f32(angle);
    const size_t reclen = (static_cast<size_t>(ncols) + nz) * 4;
    if (reclen > 96) b.zeros(reclen - 96);
    for (int r = 0; r < nrows; ++r) {
      for (int z = 0; z < nz; ++z) b.i32(0);
      for (int c = 0; c < ncols; ++c) b.f32(static_cast<float>(value(c, r)));
    }
    return b;
  }
};

// One sub-grid of an NTv2 file, given in degrees east positive; the node
// shifts (arc-seconds, longitude west positive) are functions of the node's
// latitude and longitude in degrees.
struct Ntv2_subgrid {
  std::string name, parent = "NONE";
  double lat_min = 0, lat_max = 0, lon_min = 0, lon_max = 0, lat_inc = 1, lon_inc = 1;
  std::function<double(double, double)> lat_shift, lon_shift;
  static constexpr int kReal = -2147483647 - 1;
  int count = kReal;  // GS_COUNT written instead of the real node count
  int nodes = -1;     // grid records written (zeros past the real ones) when >= 0

  // One row or column where the spacing gives no count.
  int nrows() const { return count_of(lat_max - lat_min, lat_inc); }
  int ncols() const { return count_of(lon_max - lon_min, lon_inc); }
  static int count_of(double range, double inc) {
    const double t = range / inc + 0.5;
    return t >= 0 && t < 1e6 ? static_cast<int>(t) + 1 : 1;
  }
};

// An NTv2 file in arc-seconds (or another GS_TYPE unit), either byte order,
// padded or with 12-byte integer records.
struct Ntv2_file {
  bool swap = false, padded = true, end_record = true;
  std::string type = "SECONDS";
  double to_seconds = 1;  // of the unit named by type
  int num_orec = 11, num_file = -1;
  std::vector<Ntv2_subgrid> grids;

  Bytes bytes() const {
    Bytes b(swap);
    auto rec_i = [&](const char *key, int v) {
      b.text(key, 8);
      b.i32(v);
      if (padded) b.zeros(4);
    };
    auto rec_s = [&](const char *key, const std::string &v) {
      b.text(key, 8);
      b.text(v, 8);
    };
    auto rec_d = [&](const char *key, double v) {
      b.text(key, 8);
      b.f64(v);
    };
    const double k = 3600 / to_seconds;  // file units per degree
    rec_i("NUM_OREC", num_orec);
    rec_i("NUM_SREC", 11);
    rec_i("NUM_FILE", num_file >= 0 ? num_file : static_cast<int>(grids.size()));
    rec_s("GS_TYPE", type);
    rec_s("VERSION", "NTv2.0");
    rec_s("SYSTEM_F", "FROM");
    rec_s("SYSTEM_T", "TO");
    rec_d("MAJOR_F", 6378206.4);
    rec_d("MINOR_F", 6356583.8);
    rec_d("MAJOR_T", 6378137.0);
    rec_d("MINOR_T", 6356752.314);
    for (const Ntv2_subgrid &g : grids) {
      rec_s("SUB_NAME", g.name);
      rec_s("PARENT", g.parent);
      rec_s("CREATED", "20260101");
      rec_s("UPDATED", "20260102");
      rec_d("S_LAT", g.lat_min * k);
      rec_d("N_LAT", g.lat_max * k);
      rec_d("E_LONG", -g.lon_max * k);  // west positive
      rec_d("W_LONG", -g.lon_min * k);
      rec_d("LAT_INC", g.lat_inc * k);
      rec_d("LONG_INC", g.lon_inc * k);
      const int rows = g.nrows(), cols = g.ncols();
      rec_i("GS_COUNT", g.count != Ntv2_subgrid::kReal ? g.count : rows * cols);
      const int written = g.nodes >= 0 ? g.nodes : rows * cols;
      for (int k = 0; k < written; ++k) {
        if (k >= rows * cols) {
          b.zeros(16);
          continue;
        }
        const int r = k / cols, c = k % cols;  // east to west within a row
        const double phi = g.lat_min + r * g.lat_inc, lam = g.lon_max - c * g.lon_inc;
        b.f32(static_cast<float>(g.lat_shift(phi, lam) / to_seconds));
        b.f32(static_cast<float>(g.lon_shift(phi, lam) / to_seconds));
        b.f32(0.25f);
        b.f32(0.5f);
      }
    }
    if (end_record) {
      b.text("END", 8);
      b.zeros(8);
    }
    return b;
  }
};

// A single-grid NTv2 file with the nodes of a NADCON pair: the same shifts
// for an independent interpolator.
inline Bytes ntv2_from_nadcon(const Nadcon_grid &g, const std::function<double(int, int)> &las,
                              const std::function<double(int, int)> &los) {
  Ntv2_subgrid s;
  s.name = "GRID";
  s.lat_min = g.ymin;
  s.lat_max = g.ymin + g.dy * (g.nrows - 1);
  s.lon_min = g.xmin;
  s.lon_max = g.xmin + g.dx * (g.ncols - 1);
  s.lat_inc = g.dy;
  s.lon_inc = g.dx;
  auto col = [&](double lam) { return static_cast<int>(std::lround((lam - g.xmin) / g.dx)); };
  auto row = [&](double phi) { return static_cast<int>(std::lround((phi - g.ymin) / g.dy)); };
  s.lat_shift = [&](double phi, double lam) { return las(col(lam), row(phi)); };
  s.lon_shift = [&](double phi, double lam) { return los(col(lam), row(phi)); };
  Ntv2_file f;
  f.grids.push_back(s);
  return f.bytes();
}

// A parent 40..44 N, 4 W..0 (1 degree), its child 41..43 N, 3 W..1 W (0.5
// degree) and a grandchild 41.5..42.5 N, 2.5 W..1.5 W (0.25 degree), each on
// its parent's grid lines and with linear node shifts of its own, exact in
// single precision, so that interpolation reproduces them.
inline Ntv2_file ntv2_tree() {
  Ntv2_file f;
  Ntv2_subgrid p;
  p.name = "PARENT";
  p.lat_min = 40, p.lat_max = 44, p.lon_min = -4, p.lon_max = 0, p.lat_inc = 1, p.lon_inc = 1;
  p.lat_shift = [](double phi, double) { return 1 + 0.5 * phi; };
  p.lon_shift = [](double, double lam) { return 2 - 0.25 * lam; };
  Ntv2_subgrid c;
  c.name = "CHILD";
  c.parent = "PARENT";
  c.lat_min = 41, c.lat_max = 43, c.lon_min = -3, c.lon_max = -1, c.lat_inc = 0.5, c.lon_inc = 0.5;
  c.lat_shift = [](double phi, double) { return 10 + phi; };
  c.lon_shift = [](double, double lam) { return 20 - lam; };
  Ntv2_subgrid g;
  g.name = "GRAND";
  g.parent = "CHILD";
  g.lat_min = 41.5, g.lat_max = 42.5, g.lon_min = -2.5, g.lon_max = -1.5, g.lat_inc = 0.25, g.lon_inc = 0.25;
  g.lat_shift = [](double phi, double) { return 30 + 2 * phi; };
  g.lon_shift = [](double, double lam) { return 40 - 2 * lam; };
  f.grids = {p, c, g};
  return f;
}

// A vertical grid whose node values are a function of (latitude, longitude)
// in degrees, written in each vertical format; swap writes the other byte
// order than the machine's.
struct Vertical_grid {
  int ncols = 3, nrows = 3;
  double lon_min = 358, lat_min = 40, dlon = 1, dlat = 1;
  bool swap = false;
  std::function<double(double, double)> value = [](double, double) { return 0.0; };

  double lon_max() const { return lon_min + dlon * (ncols - 1); }
  double lat_max() const { return lat_min + dlat * (nrows - 1); }
  double at(int r, int c) const { return value(lat_min + r * dlat, lon_min + c * dlon); }

  // The common .vtd format.
  Bytes vtd(int mode = 1, int lat_dir = 1, double scale = 1, double empty = 9999) const {
    Bytes b(swap);
    b.i32(0x11235813);
    b.i32(1);
    b.i32(3);  // version
    b.i32(0);
    std::string info = "synthetic grid";
    info.resize(128, '\0');
    b.data.insert(b.data.end(), info.begin(), info.end());
    for (int v : {ncols, nrows, 240, 4 * ncols, lat_dir, mode}) b.i32(v);
    for (double v :
         {lon_min, lon_max(), lat_min, lat_max(), dlon, dlat, scale, (lon_min + lon_max()) / 2, empty})
      b.f64(v);
    rows(b, lat_dir == 1, scale, 0);
    return b;
  }
  // GEOID: 44-byte header, rows south to north.
  Bytes geoid() const {
    Bytes b(swap);
    for (double v : {lat_min, lon_min, dlat, dlon}) b.f64(v);
    b.i32(nrows);
    b.i32(ncols);
    b.i32(1);
    rows(b, true, 1, 0);
    return b;
  }
  // VERTCON: 4 * (ncols + 1)-byte records, values in millimetres.
  Bytes vertcon() const {
    Bytes b(swap);
    b.text("vertcon synthetic", 64);
    b.i32(ncols);
    b.i32(nrows);
    b.i32(1);
    for (double v : {lon_min, dlon, lat_min, dlat}) b.f32(static_cast<float>(v));
    b.zeros(4 * static_cast<size_t>(ncols + 1) - 92);
    rows(b, true, 1000, 1);
    return b;
  }
  // EGM96: six float32 bounds, rows north to south.
  Bytes egm96() const {
    Bytes b(swap);
    for (double v : {lat_min, lat_max(), lon_min, lon_max(), dlat, dlon}) b.f32(static_cast<float>(v));
    rows(b, false, 1, 0);
    return b;
  }
  // Headerless rows north to south (EGM84 is 19 x 37, big-endian).
  Bytes raw_north_to_south() const {
    Bytes b(swap);
    rows(b, false, 1, 0);
    return b;
  }
  // PROJ's GTX: big-endian, 40-byte header, rows south to north.
  Bytes gtx() const {
    const uint32_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    Bytes b(first == 1);
    for (double v : {lat_min, lon_min, dlat, dlon}) b.f64(v);
    b.i32(nrows);
    b.i32(ncols);
    rows(b, true, 1, 0);
    return b;
  }

 private:
  void rows(Bytes &b, bool south_first, double scale, int lead_words) const {
    for (int i = 0; i < nrows; ++i) {
      const int r = south_first ? i : nrows - 1 - i;
      for (int z = 0; z < lead_words; ++z) b.i32(0);
      for (int c = 0; c < ncols; ++c) b.f32(static_cast<float>(at(r, c) * scale));
    }
  }
};

}  // namespace pe_test

#endif
