// The NTv2 shift on synthesized parent/child/grandchild files: sub-grid
// choice on edges and corners, the zero margin of top-level grids, in-memory
// and on-demand reads, extents, the inverse, unreadable nodes, threads and
// PROJ's interpolator on the same files.
#include <gtest/gtest.h>

#include "ntv2_transform_fixture.h"

namespace {

using pe_test::Data_home;
using pe_test::Ntv2_file;
using pe_test::Ntv2_subgrid;

struct Mode {
  int in_memory;
  bool swap;
};
const Mode kModes[] = {{1, false}, {1, true}, {0, false}, {0, true}};

std::string mode_name(const Mode &m) {
  return std::string(m.in_memory ? "in memory" : "on demand") + (m.swap ? ", swapped" : "");
}

TEST(Ntv2_transform, parent_and_child_of_unaligned_grids) {
  // A parent 40..42 N, 0..2 W (1 degree) and a child 40.5..41.5 N,
  // 0.5..1.5 W (0.5 degree) whose nodes hold 10 + lat and 20 - lon.
  Ntv2_file f;
  Ntv2_subgrid p;
  p.name = "P";
  p.lat_min = 40, p.lat_max = 42, p.lon_min = -2, p.lon_max = 0;
  p.lat_shift = [](double phi, double) { return phi; };
  p.lon_shift = [](double, double lam) { return lam; };
  Ntv2_subgrid c;
  c.name = "C";
  c.parent = "P";
  c.lat_min = 40.5, c.lat_max = 41.5, c.lon_min = -1.5, c.lon_max = -0.5, c.lat_inc = c.lon_inc = 0.5;
  c.lat_shift = [](double phi, double) { return 10 + phi; };
  c.lon_shift = [](double, double lam) { return 20 - lam; };
  f.grids = {p, c};
  for (const Mode &m : kModes) {
    SCOPED_TRACE(mode_name(m));
    Data_home home;
    f.swap = m.swap;
    save(home, f, "pc");
    Loaded l("pc", m.in_memory);
    ASSERT_EQ(l.status, 1);
    double q[1][2] = {{-0.7 * kDeg, 41.2 * kDeg}};
    ASSERT_EQ(pe_ntv2_fwd(l.grid(), 1, q), 1);
    EXPECT_NEAR(q[0][0] / kDeg, -0.7057499999, 2e-10);
    EXPECT_NEAR(q[0][1] / kDeg, 41.2142222221, 2e-10);
  }
}

// Expected shifts of the tree's grids: the node functions of the grid that
// must be chosen (all linear, so bilinear interpolation reproduces them).
struct Expect {
  double lam, phi;
  int grid;  // 0 parent, 1 child, 2 grandchild
  int kase;
  const char *what;
};

double lat_shift(int grid, double phi) {
  return grid == 0 ? 1 + 0.5 * phi : grid == 1 ? 10 + phi : 30 + 2 * phi;
}
double lon_shift(int grid, double lam) {
  return grid == 0 ? 2 - 0.25 * lam : grid == 1 ? 20 - lam : 40 - 2 * lam;
}

TEST(Ntv2_transform, sub_grid_choice_on_edges_and_corners) {
  const Expect cases[] = {
      {-0.5, 40.5, 0, 1, "parent only"},
      {-2.2, 41.2, 1, 1, "inside the child"},
      {-2.0, 42.0, 2, 1, "inside the grandchild"},
      {-2.0, 43.0, 1, 2, "child's north edge"},
      {-2.5, 42.0, 2, 3, "grandchild's west edge"},
      {-2.5, 42.5, 2, 4, "grandchild's north-west corner"},
      {-1.0, 42.2, 1, 1, "child's east edge belongs to it"},
      {-2.2, 41.0, 1, 1, "child's south edge belongs to it"},
      {-1.7, 42.5, 2, 2, "grandchild's north edge"},
      {-0.5, 44.0, 0, 1, "parent's north boundary"},
      {-4.0, 44.0, 0, 4, "parent's north-west corner"},
  };
  for (const Mode &m : kModes) {
    Data_home home;
    Ntv2_file f = pe_test::ntv2_tree();
    f.swap = m.swap;
    save(home, f, "tree");
    Loaded l("tree", m.in_memory);
    ASSERT_EQ(l.status, 1);
    for (const Expect &e : cases) {
      SCOPED_TRACE(std::string(e.what) + ", " + mode_name(m));
      // Exact in radians, so that the shift sees the edge itself.
      ASSERT_EQ(e.lam * kDeg * 57.29577951308232, e.lam);
      ASSERT_EQ(e.phi * kDeg * 57.29577951308232, e.phi);
      int kase = 0;
      const pe_ntv2_subfile_t *s = pe_ntv2_find_subfile(l.grid(), e.lam, e.phi, &kase);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->index, e.grid);
      EXPECT_EQ(kase, e.kase);
      double q[1][2] = {{e.lam * kDeg, e.phi * kDeg}};
      ASSERT_EQ(pe_ntv2_fwd(l.grid(), 1, q), 1);
      EXPECT_NEAR(q[0][0] / kDeg, e.lam - lon_shift(e.grid, e.lam) / 3600, 1e-12);
      EXPECT_NEAR(q[0][1] / kDeg, e.phi + lat_shift(e.grid, e.phi) / 3600, 1e-12);
    }
    // The child's west edge and corner (3 W has no exact radian value).
    int kase = 0;
    EXPECT_EQ(pe_ntv2_find_subfile(l.grid(), -3, 42.2, &kase), &l.grid()->subfiles[1]);
    EXPECT_EQ(kase, 3);
    EXPECT_EQ(pe_ntv2_find_subfile(l.grid(), -3, 43, &kase), &l.grid()->subfiles[1]);
    EXPECT_EQ(kase, 4);
  }
}

TEST(Ntv2_transform, inverse_undoes_forward) {
  Data_home home;
  Ntv2_file f = pe_test::ntv2_tree();
  // Shifts of minutes make the iteration do real work.
  f.grids[1].lat_shift = [](double phi, double lam) { return 40 + 10 * lam + 5 * phi; };
  f.grids[1].lon_shift = [](double phi, double lam) { return 30 - 20 * lam + 2 * phi; };
  save(home, f, "tree");
  const double points[][2] = {{-0.5, 40.5}, {-2.2, 41.3}, {-2.0, 42.1}, {-1.2, 42.7}, {0.4, 44.2}};
  for (int in_memory : {1, 0}) {
    Loaded l("tree", in_memory);
    ASSERT_EQ(l.status, 1);
    for (const auto &pt : points) {
      double q[1][2] = {{pt[0] * kDeg, pt[1] * kDeg}};
      ASSERT_EQ(pe_ntv2_fwd(l.grid(), 1, q), 1);
      ASSERT_EQ(pe_ntv2_inv(l.grid(), 1, q), 1);
      EXPECT_NEAR(q[0][0] / kDeg, pt[0], 1e-11) << pt[0] << " " << pt[1];
      EXPECT_NEAR(q[0][1] / kDeg, pt[1], 1e-11) << pt[0] << " " << pt[1];
    }
  }
}

TEST(Ntv2_transform, zero_margin_around_top_level_grids) {
  Data_home home;
  save(home, pe_test::ntv2_tree(), "tree");
  Loaded l("tree", 1);
  ASSERT_EQ(l.status, 1);
  struct Case {
    double lam, phi;
    double weight;  // of the nearest edge node's shift
    double node_lam, node_phi;
    const char *what;
  };
  const Case cases[] = {
      {0.5, 40.5, 0.5, 0, 40.5, "half a cell east"},
      {-4.25, 42.0, 0.75, -4, 42, "a quarter cell west"},
      {-1.0, 39.5, 0.5, -1, 40, "half a cell south"},
      {-1.0, 44.5, 0.5, -1, 44, "half a cell north"},
      {0.5, 44.5, 0.25, 0, 44, "half a cell out at the north-east corner"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    double q[1][2] = {{c.lam * kDeg, c.phi * kDeg}};
    ASSERT_EQ(pe_ntv2_fwd(l.grid(), 1, q), 1);
    // Between two nodes of the edge the shift is linear: the node functions
    // give it at the nearest edge point.
    EXPECT_NEAR(q[0][0] / kDeg, c.lam - c.weight * lon_shift(0, c.node_lam) / 3600, 1e-12);
    EXPECT_NEAR(q[0][1] / kDeg, c.phi + c.weight * lat_shift(0, c.node_phi) / 3600, 1e-12);
  }
  for (const auto &pt : {std::pair<double, double>{1.0, 42}, {-5.0, 42}, {-2, 45.0}, {-2, 39.0}, {30, 10}}) {
    double q[1][2] = {{pt.first * kDeg, pt.second * kDeg}};
    EXPECT_EQ(pe_ntv2_fwd(l.grid(), 1, q), 0) << pt.first << " " << pt.second;
    EXPECT_EQ(pe_ntv2_inv(l.grid(), 1, q), 0);
    EXPECT_EQ(q[0][0], pt.first * kDeg);
  }
  double bad[2][2] = {{NAN, 41 * kDeg}, {-1 * kDeg, 41 * kDeg}};
  EXPECT_EQ(pe_ntv2_fwd(l.grid(), 2, bad), 1);
  EXPECT_EQ(pe_ntv2_fwd(l.grid(), 0, bad), 0);
  EXPECT_EQ(pe_ntv2_fwd(nullptr, 2, bad), 0);
}

TEST(Ntv2_transform, north_boundary_reads_no_row_beyond_the_file) {
  // The top-level grid is the last one in the file: a row past its north
  // boundary would be read from beyond the end record.
  Data_home home;
  Ntv2_file f = pe_test::ntv2_tree();
  f.grids = {f.grids[0]};
  save(home, f, "top");
  for (int in_memory : {1, 0}) {
    Loaded l("top", in_memory);
    ASSERT_EQ(l.status, 1);
    double q[2][2] = {{-0.5 * kDeg, 44 * kDeg}, {-4 * kDeg, 44 * kDeg}};
    ASSERT_EQ(pe_ntv2_fwd(l.grid(), 2, q), 2) << in_memory;
    EXPECT_NEAR(q[0][1] / kDeg, 44 + lat_shift(0, 44) / 3600, 1e-12);
    EXPECT_NEAR(q[1][0] / kDeg, -4 - lon_shift(0, -4) / 3600, 1e-12);
  }
}

TEST(Ntv2_transform, extents_and_on_demand_reads_give_the_same_shifts) {
  Data_home home;
  save(home, pe_test::ntv2_tree(), "tree");
  const pe_gcs_extent_t part = {-2.9 * kDeg, 42.1 * kDeg, -0.2 * kDeg, 43.6 * kDeg, 0, 1};
  const pe_gcs_extent_t none = {10 * kDeg, 10 * kDeg, 20 * kDeg, 20 * kDeg, 0, 1};
  EXPECT_EQ(Loaded("tree", 1, &none).status, -2);
  EXPECT_EQ(Loaded("tree", 0, &none).status, -2);
  EXPECT_EQ(Loaded("nothing", 1).status, -1);
  Loaded whole("tree", 1), memory("tree", 1, &part), demand("tree", 0, &part);
  ASSERT_EQ(memory.status, 1);
  ASSERT_EQ(demand.status, 1);
  ASSERT_LT(memory.grid()->subfiles[1].ncols * memory.grid()->subfiles[1].nrows, 25);  // the child was cut
  for (double lam = -2.8; lam < -0.3; lam += 0.13)
    for (double phi = 42.2; phi < 43.5; phi += 0.11) {
      double a[1][2] = {{lam * kDeg, phi * kDeg}}, b[1][2] = {{a[0][0], a[0][1]}},
             c[1][2] = {{a[0][0], a[0][1]}};
      ASSERT_EQ(pe_ntv2_fwd(memory.grid(), 1, a), 1);
      ASSERT_EQ(pe_ntv2_fwd(demand.grid(), 1, b), 1);
      ASSERT_EQ(pe_ntv2_fwd(whole.grid(), 1, c), 1);
      EXPECT_EQ(a[0][0], b[0][0]) << lam << " " << phi;
      EXPECT_EQ(a[0][1], b[0][1]) << lam << " " << phi;
      EXPECT_NEAR(a[0][0], c[0][0], 1e-15) << lam << " " << phi;
      EXPECT_NEAR(a[0][1], c[0][1], 1e-15) << lam << " " << phi;
    }
}

TEST(Ntv2_transform, grids_the_interpolation_cannot_use_are_refused) {
  struct Case {
    const char *what;
    std::function<void(Ntv2_file &)> change;
  };
  const Case cases[] = {
      {"zero latitude spacing", [](Ntv2_file &f) { f.grids[2].lat_inc = 0; }},
      {"negative longitude spacing", [](Ntv2_file &f) { f.grids[0].lon_inc = -1; }},
      {"a single column", [](Ntv2_file &f) { f.grids[2].lon_max = f.grids[2].lon_min; }},
      {"nodes that do not fill the rows", [](Ntv2_file &f) { f.grids[1].count = f.grids[1].nodes = 24; }},
      {"a range no multiple of the spacing", [](Ntv2_file &f) { f.grids[0].lat_max = 43.9; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Data_home home;
    Ntv2_file f = pe_test::ntv2_tree();
    c.change(f);
    save(home, f, "bad");
    EXPECT_EQ(Loaded("bad", 1).status, -1);
    EXPECT_EQ(Loaded("bad", 0).status, -1);
  }
  // A child that does not fit its parent's lines still shifts.
  Data_home home;
  Ntv2_file f = pe_test::ntv2_tree();
  f.grids[2].lon_min = -2.55;
  f.grids[2].lon_max = -1.55;
  save(home, f, "misfit");
  EXPECT_EQ(Loaded("misfit", 1).status, 1);
}

// On demand every sub-grid keeps a bounded number of recent rows; points
// that walk north and back through a parent of more rows than that, and
// into its children, shift exactly as they do in memory.
TEST(Ntv2_transform, on_demand_rows_shift_exactly_as_in_memory) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swapped" : "native");
    Data_home home;
    Ntv2_file f = pe_test::ntv2_tree();
    f.swap = swap;
    f.grids[0].lat_min = 0, f.grids[0].lat_max = 60, f.grids[0].lat_inc = 0.25;  // 241 rows
    f.grids[0].lat_shift = [](double phi, double lam) { return 1 + 0.5 * phi + 0.01 * phi * lam; };
    save(home, f, "rows");
    Loaded memory("rows", 1), demand("rows", 0);
    ASSERT_EQ(memory.status, 1);
    ASSERT_EQ(demand.status, 1);
    std::vector<double> lats;
    for (double phi = 0.1; phi < 60; phi += 0.2) lats.push_back(phi);
    for (double phi = 59.9; phi > 0; phi -= 0.3) lats.push_back(phi);
    for (size_t k = 0; k < lats.size(); ++k) {
      // Every third point falls in the child and grandchild's longitudes.
      const double lam = k % 3 == 0 ? -1.8 : -3.6 + 0.01 * (k % 50);
      double a[1][2] = {{lam * kDeg, lats[k] * kDeg}}, b[1][2] = {{lam * kDeg, lats[k] * kDeg}};
      ASSERT_EQ(pe_ntv2_fwd(memory.grid(), 1, a), 1) << k;
      ASSERT_EQ(pe_ntv2_fwd(demand.grid(), 1, b), 1) << k;
      ASSERT_EQ(a[0][0], b[0][0]) << k;
      ASSERT_EQ(a[0][1], b[0][1]) << k;
    }
  }
}

TEST(Ntv2_transform, an_unreadable_node_leaves_the_point_uncounted) {
  Data_home home;
  Ntv2_file f = pe_test::ntv2_tree();
  f.grids[0].lat_max = 80;  // rows far past a stream buffer
  f.grids[0].lon_min = -60;
  save(home, f, "big");
  Loaded l("big", 0);
  ASSERT_EQ(l.status, 1);
  ASSERT_EQ(truncate(home.path("ntv2", "big.gsb").c_str(), 200), 0);
  double q[1][2] = {{-30 * kDeg, 70 * kDeg}};
  EXPECT_EQ(pe_ntv2_fwd(l.grid(), 1, q), 0);
  EXPECT_EQ(pe_ntv2_inv(l.grid(), 1, q), 0);
  EXPECT_EQ(q[0][0], -30 * kDeg);
  EXPECT_EQ(q[0][1], 70 * kDeg);
}

// PROJ's interpolator on the same file, at points inside sub-grids (the zero
// margin is the engine's own). Skipped where PROJ's cct is not installed.
TEST(Ntv2_transform, agrees_with_proj) {
  if (std::system("cct --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "cct not installed";
  Data_home home;
  Ntv2_file f = pe_test::ntv2_tree();
  // Not bilinear, so the interpolation itself is compared.
  f.grids[0].lat_shift = [](double phi, double lam) { return std::sin(phi * 3) * 4 + lam * lam * 0.1; };
  f.grids[1].lon_shift = [](double phi, double lam) { return std::cos(lam * 5) * 3 - phi * 0.01 * lam; };
  f.grids[2].lat_shift = [](double phi, double lam) { return 7 + std::sin(phi * lam); };
  f.swap = true;
  save(home, f, "mix");
  const std::string gsb = home.path("ntv2", "mix.gsb");
  std::vector<std::pair<double, double>> points;
  for (double lam = -3.93; lam < -0.05; lam += 0.29)
    for (double phi = 40.07; phi < 43.95; phi += 0.31) points.emplace_back(lam, phi);
  const std::string input = home.path("ntv2", "in.txt"), output = home.path("ntv2", "out.txt");
  FILE *in = std::fopen(input.c_str(), "w");
  ASSERT_NE(in, nullptr);
  for (const auto &p : points) std::fprintf(in, "%.12f %.12f 0 0\n", p.first, p.second);
  std::fclose(in);
  const std::string cmd =
      "PROJ_NETWORK=OFF cct -d 12 +proj=hgridshift +grids=" + gsb + " < " + input + " > " + output;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  FILE *out = std::fopen(output.c_str(), "r");
  ASSERT_NE(out, nullptr);
  Loaded l("mix", 1);
  ASSERT_EQ(l.status, 1);
  for (const auto &p : points) {
    double lon, lat, z, t;
    ASSERT_EQ(std::fscanf(out, "%lf %lf %lf %lf", &lon, &lat, &z, &t), 4);
    double q[1][2] = {{p.first * kDeg, p.second * kDeg}};
    ASSERT_EQ(pe_ntv2_fwd(l.grid(), 1, q), 1);
    // PROJ interpolates in single precision: a few millionths of an
    // arc-second on shifts of a few arc-seconds.
    EXPECT_NEAR(q[0][0] / kDeg, lon, 2e-9) << p.first << " " << p.second;
    EXPECT_NEAR(q[0][1] / kDeg, lat, 2e-9) << p.first << " " << p.second;
  }
  std::fclose(out);
}

// A real grid where proj-data is installed: EPSG 1568 (NZGD49 to NZGD2000).
TEST(Ntv2_transform, real_grid_when_installed) {
  const char *dir = "/usr/share/proj";
  const std::string file = std::string(dir) + "/nzgd2kgrid0005.gsb";
  if (access(file.c_str(), R_OK) != 0) GTEST_SKIP() << "no proj-data grid";
  pe_ntv2_t *h = pe_ntv2_open(file.c_str(), 0);
  ASSERT_NE(h, nullptr);
  pe_constants_t *c = pe_constants_new();
  ASSERT_EQ(pe_ntv2_load(c, h, 1, nullptr), 1);
  double q[1][2] = {{174 * kDeg, -41 * kDeg}};
  EXPECT_EQ(pe_ntv2_fwd(h, 1, q), 1);
  EXPECT_NEAR(q[0][0] / kDeg, 174.0001861622, 1e-9);
  EXPECT_NEAR(q[0][1] / kDeg, -40.9982591967, 1e-9);
  pe_ntv2_unload(c);
  pe_constants_del(c);
}

}  // namespace
