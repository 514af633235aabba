// Synthesizes small shift-grid files for the grid tests, in either byte
// order, into a temporary data home that the engine is pointed at for the
// lifetime of one Data_home object. No real grid files are needed.
#ifndef PE_TESTS_GRIDS_GRID_FILES_H
#define PE_TESTS_GRIDS_GRID_FILES_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pe/pe_paths.h"

namespace pe_test {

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

// A single-grid NTv2 file (padded, native order, arc-seconds) with the nodes
// of a NADCON pair: the same shifts for an independent interpolator.
inline Bytes ntv2_from_nadcon(const Nadcon_grid &g, const std::function<double(int, int)> &las,
                              const std::function<double(int, int)> &los) {
  Bytes b(false);
  auto rec_i = [&](const char *key, int v) {
    b.text(key, 8);
    b.i32(v);
    b.zeros(4);
  };
  auto rec_s = [&](const char *key, const char *v) {
    b.text(key, 8);
    b.text(v, 8);
  };
  auto rec_d = [&](const char *key, double v) {
    b.text(key, 8);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(&v);
    b.data.insert(b.data.end(), p, p + 8);
  };
  rec_i("NUM_OREC", 11);
  rec_i("NUM_SREC", 11);
  rec_i("NUM_FILE", 1);
  rec_s("GS_TYPE", "SECONDS");
  rec_s("VERSION", "NTv2.0");
  rec_s("SYSTEM_F", "NAD27");
  rec_s("SYSTEM_T", "NAD83");
  rec_d("MAJOR_F", 6378206.4);
  rec_d("MINOR_F", 6356583.8);
  rec_d("MAJOR_T", 6378137.0);
  rec_d("MINOR_T", 6356752.314);
  const double xmax = g.xmin + g.dx * (g.ncols - 1), ymax = g.ymin + g.dy * (g.nrows - 1);
  rec_s("SUB_NAME", "GRID");
  rec_s("PARENT", "NONE");
  rec_s("CREATED", "");
  rec_s("UPDATED", "");
  rec_d("S_LAT", g.ymin * 3600.0);
  rec_d("N_LAT", ymax * 3600.0);
  rec_d("E_LONG", -xmax * 3600.0);  // west positive
  rec_d("W_LONG", -g.xmin * 3600.0);
  rec_d("LAT_INC", g.dy * 3600.0);
  rec_d("LONG_INC", g.dx * 3600.0);
  rec_i("GS_COUNT", g.ncols * g.nrows);
  for (int r = 0; r < g.nrows; ++r)
    for (int c = g.ncols - 1; c >= 0; --c) {  // east to west within a row
      b.f32(static_cast<float>(las(c, r)));
      b.f32(static_cast<float>(los(c, r)));
      b.f32(0);
      b.f32(0);
    }
  b.text("END", 8);
  b.zeros(8);
  return b;
}

}  // namespace pe_test

#endif
