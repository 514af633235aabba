// NADCON/HARN shift grid pairs on small synthesized grids: interpolation with
// the zero margin, the antimeridian and south-Pacific lookups, the inverse,
// extents, writing, listings and the checks on untrusted headers. Expected
// shifts come from an independent evaluation: bilinear interpolation on the
// node function extended by zeros around the grid.
#include <gtest/gtest.h>

#include "nadcon_grid_fixture.h"

namespace {

using pe_test::Data_home;
using pe_test::file_bytes;
using pe_test::Nadcon_grid;
using pe_test::text_of;

// The shift at grid coordinates (t, u) of a grid surrounded by zero nodes.
double margin_bilinear(double (*f)(int, int), const Nadcon_grid &g, double t, double u) {
  // floor is needed because a plain cast rounds toward zero: for t = -0.5 it would give column 0
  // and a weight of -0.5, where floor gives column -1 and a weight of 0.5.
  const int c = static_cast<int>(std::floor(t)), r = static_cast<int>(std::floor(u));
  // Nodes off the grid count as 0. Half a cell west at row 1 (t = -0.5, u = 1) the latitude shift
  // is 0.5 * 0 + 0.5 * las_node(0, 1) = 0.625. On the last column x is 0, so the zero neighbour
  // beyond it has no weight.
  auto node = [&](int i, int j) { return (i < 0 || j < 0 || i >= g.ncols || j >= g.nrows) ? 0.0 : f(i, j); };
  const double x = t - c, y = u - r;
  return (1 - x) * (1 - y) * node(c, r) + x * (1 - y) * node(c + 1, r) + (1 - x) * y * node(c, r + 1) +
         x * y * node(c + 1, r + 1);
}

// Corners go in the order west, south, east, north, in degrees. West may be greater than east, as
// in 170 to -80, which means an extent across the antimeridian.
pe_gcs_extent_t degrees(double w, double s, double e, double n) { return {w, s, e, n, 0.0, kDeg}; }

struct Mode {
  int in_memory;
  bool swap;
};
// Both ways of loading crossed with both byte orders, so the on-demand reader and the in-memory
// reader must each cope with a swapped file.
const Mode kModes[] = {{1, false}, {1, true}, {0, false}, {0, true}};

// Runs each point through each mode and compares the result with margin_bilinear, which shares no
// code with the module's own interpolation.
TEST(Nadcon_grid, shifts_match_bilinear_interpolation_with_a_zero_margin) {
  struct Case {
    double lam, phi;
    // When false, the call must return 0 and leave the coordinates as they were.
    bool shifted;
    const char *what;
  };
  // The grid has nodes from 100 W to 97 W and from 30 N to 32 N, one degree apart. Points less
  // than one cell outside still get a faded shift; at exactly one cell, as at 101 W or 33 N, the
  // shift would be zero and the point counts as not shifted.
  const Case cases[] = {
      {-99, 31, true, "on a node"},
      {-98.3, 30.6, true, "inside a cell"},
      {-97, 32, true, "on the last node"},
      {-100.5, 31, true, "half a cell west: half of column 0"},
      {-98, 32.5, true, "half a cell north of the last row"},
      {-100.5, 32.5, true, "in the north-west margin corner"},
      {-96.5, 30, true, "half a cell east"},
      {-99, 29.25, true, "a quarter cell south"},
      {-101, 31, false, "one full cell west"},
      {-99, 33, false, "one full cell north"},
      {-95, 31, false, "well east"},
  };
  for (const Mode &m : kModes) {
    Data_home home;
    Nadcon_grid g;
    g.swap = m.swap;
    write_pair(home, "nadcon", "conus", g);
    // The files are called conus.las and conus.los, so this load also checks that the "Dataset_"
    // prefix is dropped from the name before the search.
    Loaded l("Dataset_conus", m.in_memory);
    ASSERT_EQ(l.status, 1);
    ASSERT_NE(l.grid(), nullptr);
    EXPECT_EQ(l.grid()->flip, m.swap ? 1 : 0);
    for (const Case &k : cases) {
      SCOPED_TRACE(std::string(k.what) + (m.in_memory ? " in memory" : " on demand") +
                   (m.swap ? " swapped" : ""));
      double p[1][2] = {{k.lam * kDeg, k.phi * kDeg}};
      // The return value is the number of points shifted, here 1 or 0 since one point is passed.
      // The coordinates are replaced in place, in radians.
      ASSERT_EQ(pe_mth_nh_fwd(l.grid(), 1, p), k.shifted ? 1 : 0);
      // Grid coordinates count cells from the south-west node: (-98.3, 30.6) becomes t = 1.7, u =
      // 0.6.
      const double t = (k.lam - g.xmin) / g.dx, u = (k.phi - g.ymin) / g.dy;
      const double dlam = k.shifted ? margin_bilinear(los_node, g, t, u) : 0.0;
      const double dphi = k.shifted ? margin_bilinear(las_node, g, t, u) : 0.0;
      // Shifts are in arc-seconds, hence the 3600. The longitude shift is subtracted and the
      // latitude shift added, because the stored longitude shifts are positive west. For an
      // unshifted point both are 0, so these two lines check that it did not move.
      EXPECT_NEAR(p[0][0] / kDeg, k.lam - dlam / 3600, 1e-12);
      EXPECT_NEAR(p[0][1] / kDeg, k.phi + dphi / 3600, 1e-12);
    }
  }
}

// PROJ's NTv2 interpolator on the same nodes, inside the grid (PROJ has no
// zero margin). Skipped where PROJ's cct is not installed.
TEST(Nadcon_grid, agrees_with_proj_on_the_same_nodes) {
  if (std::system("cct --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "cct not installed";
  Data_home home;
  Nadcon_grid g;
  g.ncols = 6;
  g.nrows = 5;
  // 0.25 and 0.5 are exact in single precision, so the spacings in the file carry no rounding that
  // could separate the two programs. The grid then covers 100 W to 98.75 W and 30 N to 32 N, and
  // the points below all lie inside it.
  g.dx = 0.25f;
  g.dy = 0.5f;
  // Not bilinear, so the interpolation itself is compared.
  auto las = [](int c, int r) { return 3.0 + std::sin(c * 0.7) * 2 + r * r * 0.3; };
  auto los = [](int c, int r) { return -1.5 + std::cos(r * 1.1) + c * c * 0.2; };
  ASSERT_TRUE(g.bytes("mix", las).save(home.path("nadcon", "mix.las")));
  ASSERT_TRUE(g.bytes("mix", los).save(home.path("nadcon", "mix.los")));
  const std::string gsb = home.path("ntv2", "mix.gsb");
  // The NTv2 file is built from the same two node functions, so a difference in the results can
  // come only from how the files are read and interpolated.
  ASSERT_TRUE(pe_test::ntv2_from_nadcon(g, las, los).save(gsb));
  const double points[][2] = {{-99.9, 30.1}, {-99.37, 31.23}, {-98.76, 31.99}, {-98.81, 30.05}, {-99.5, 31}};
  const std::string input = home.path("ntv2", "in.txt"), output = home.path("ntv2", "out.txt");
  FILE *in = std::fopen(input.c_str(), "w");
  ASSERT_NE(in, nullptr);
  // cct reads four columns per point: longitude, latitude, height and time. The last two play no
  // part here and are zero.
  for (const auto &p : points) std::fprintf(in, "%.12f %.12f 0 0\n", p[0], p[1]);
  std::fclose(in);
  // The network is switched off so that PROJ uses the local grid file alone. Twelve decimals keep
  // the rounding of the printed degrees well below the 1e-10 tolerance used further down.
  const std::string cmd =
      "PROJ_NETWORK=OFF cct -d 12 +proj=hgridshift +grids=" + gsb + " < " + input + " > " + output;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  FILE *out = std::fopen(output.c_str(), "r");
  ASSERT_NE(out, nullptr);
  Loaded l("mix", 1);
  ASSERT_EQ(l.status, 1);
  for (const auto &p : points) {
    double lon, lat, z, t;
    // cct writes its results in input order, so reading one line per pass keeps them in step with
    // the points. The file must be read past all four columns, though just the first two are
    // compared.
    ASSERT_EQ(std::fscanf(out, "%lf %lf %lf %lf", &lon, &lat, &z, &t), 4);
    double q[1][2] = {{p[0] * kDeg, p[1] * kDeg}};
    ASSERT_EQ(pe_mth_nh_fwd(l.grid(), 1, q), 1);
    EXPECT_NEAR(q[0][0] / kDeg, lon, 1e-10) << p[0] << " " << p[1];
    EXPECT_NEAR(q[0][1] / kDeg, lat, 1e-10) << p[0] << " " << p[1];
  }
  std::fclose(out);
}

// Two lookups in which the point's own coordinates do not fall on the stored grid. The result must
// come back in the caller's convention, not in the grid's.
TEST(Nadcon_grid, antimeridian_and_south_pacific_lookups) {
  Data_home home;
  Nadcon_grid east;  // -212 .. -209: 150 E is looked up as -210
  east.xmin = -212;
  write_pair(home, "nadcon", "guam", east);
  Nadcon_grid pacific;  // stored with positive latitudes 13 .. 15
  pacific.xmin = -172;
  pacific.ymin = 13;
  write_pair(home, "nadcon", "samoa", pacific);

  Loaded guam("guam", 1), samoa("samoa", 1);
  ASSERT_EQ(guam.status, 1);
  ASSERT_EQ(samoa.status, 1);
  // 150 - 360 = -210, which is column 2 of the grid starting at -212, and 31 N is row 1. The
  // expected longitude stays near 150 and is not moved to -210.
  double p[1][2] = {{150 * kDeg, 31 * kDeg}};
  ASSERT_EQ(pe_mth_nh_fwd(guam.grid(), 1, p), 1);
  EXPECT_NEAR(p[0][0] / kDeg, 150 - los_node(2, 1) / 3600, 1e-12);
  EXPECT_NEAR(p[0][1] / kDeg, 31 + las_node(2, 1) / 3600, 1e-12);

  // 14 S is looked up as +14, row 1 of the grid starting at 13, and 170 W is column 2. The
  // latitude shift applies to the positive value and the sign is put back afterwards: -(14 + 2.5 /
  // 3600).
  double q[1][2] = {{-170 * kDeg, -14 * kDeg}};
  ASSERT_EQ(pe_mth_nh_fwd(samoa.grid(), 1, q), 1);
  EXPECT_NEAR(q[0][0] / kDeg, -170 - los_node(2, 1) / 3600, 1e-12);
  EXPECT_NEAR(q[0][1] / kDeg, -(14 + las_node(2, 1) / 3600), 1e-12);
  // The inverse has to apply the same change of sign, both in the lookup and in the result, to get
  // back to 14 S.
  double back[1][2] = {{q[0][0], q[0][1]}};
  ASSERT_EQ(pe_mth_nh_inv(samoa.grid(), 1, back), 1);
  EXPECT_NEAR(back[0][0] / kDeg, -170, 1e-12);
  EXPECT_NEAR(back[0][1] / kDeg, -14, 1e-12);
}

TEST(Nadcon_grid, inverse_undoes_forward) {
  // The last two points lie in the zero margin, west of 100 W and beyond the north-east node, so
  // the inverse is also checked where the shift fades out.
  const double points[][2] = {{-99.3, 30.2}, {-97.01, 31.99}, {-100.4, 31.5}, {-96.6, 32.4}};
  for (const Mode &m : kModes) {
    Data_home home;
    Nadcon_grid g;
    g.swap = m.swap;
    // Shifts of tens of arc-seconds make the iteration do real work.
    write_pair(
        home, "nadcon", "big", g, [](int c, int r) { return 40 * las_node(c, r); },
        [](int c, int r) { return -30 * los_node(c, r); });
    // At column 3, row 2 the latitude shift is 40 * 3.75 = 150 arc-seconds and changes by 25
    // arc-seconds per degree of latitude. Looking the shift up once at the shifted point would
    // therefore miss by about an arc-second, far more than the 1e-12 degrees allowed.
    Loaded l("big", m.in_memory);
    ASSERT_EQ(l.status, 1);
    for (const auto &pt : points) {
      double p[1][2] = {{pt[0] * kDeg, pt[1] * kDeg}};
      ASSERT_EQ(pe_mth_nh_fwd(l.grid(), 1, p), 1);
      // p holds the output of the forward call, so the pair of calls must return to the starting
      // point.
      ASSERT_EQ(pe_mth_nh_inv(l.grid(), 1, p), 1);
      EXPECT_NEAR(p[0][0] / kDeg, pt[0], 1e-12) << pt[0] << " " << pt[1];
      EXPECT_NEAR(p[0][1] / kDeg, pt[1], 1e-12) << pt[0] << " " << pt[1];
    }
  }
}

TEST(Nadcon_grid, extents_limit_what_is_loaded) {
  Data_home home;
  Nadcon_grid g;
  g.ncols = 30;  // -100 .. -71
  g.nrows = 10;  // 30 .. 39
  // A row of 30 values is already longer than the 96-byte header, so the records need no extra
  // length from nz.
  g.nz = 0;
  write_pair(home, "nadcon", "wide", g);

  const pe_gcs_extent_t east_of_grid = degrees(-60, 30, -50, 39);
  // -2 tells an extent that misses the grid from a refused or missing file, which gives -1.
  EXPECT_EQ(Loaded("wide", 1, &east_of_grid).status, -2);

  const pe_gcs_extent_t all = degrees(-120, 20, -60, 50);
  Loaded whole("wide", 1, &all);
  ASSERT_EQ(whole.status, 1);
  EXPECT_EQ(whole.grid()->ncols, 30);
  EXPECT_EQ(whole.grid()->nrows, 10);

  // Inside one cell: trimming stops at the two columns and rows of a cell,
  // and the shifts there are those of the whole grid.
  const pe_gcs_extent_t tiny = degrees(-85.6, 34.2, -85.4, 34.4);
  Loaded cut("wide", 1, &tiny);
  ASSERT_EQ(cut.status, 1);
  // Interpolation needs two columns and two rows, so trimming may not go below that. The edges
  // must also still enclose the extent, as the next checks require.
  EXPECT_GE(cut.grid()->ncols, 2);
  EXPECT_GE(cut.grid()->nrows, 2);
  EXPECT_LE(cut.grid()->xmin, -85.6);
  EXPECT_GE(cut.grid()->xmax, -85.4);
  double a[1][2] = {{-85.5 * kDeg, 34.3 * kDeg}}, b[1][2] = {{a[0][0], a[0][1]}};
  ASSERT_EQ(pe_mth_nh_fwd(cut.grid(), 1, a), 1);
  ASSERT_EQ(pe_mth_nh_fwd(whole.grid(), 1, b), 1);
  // Equality is exact: 85.5 W, 34.3 N uses the same four nodes in both grids, so dropping columns
  // and rows must not change a single bit of the result.
  EXPECT_EQ(a[0][0], b[0][0]);
  EXPECT_EQ(a[0][1], b[0][1]);

  // Across the antimeridian, west of the grid's west edge and east of its
  // east edge in longitude: it still covers the grid.
  const pe_gcs_extent_t across = degrees(170, 30, -80, 39);
  // 170 E to 80 W is -190 to -80 on the grid's side of the antimeridian, which takes in the
  // columns from 100 W to 80 W.
  Loaded wrapped("wide", 1, &across);
  ASSERT_EQ(wrapped.status, 1);
  EXPECT_GE(wrapped.grid()->ncols, 2);
  // This one is -190 to -150, which ends well west of 100 W.
  const pe_gcs_extent_t across_miss = degrees(170, 30, -150, 39);
  EXPECT_EQ(Loaded("wide", 1, &across_miss).status, -2);
}

// Writes a trimmed grid, checks the file names and the header bytes, then loads the new pair and
// compares it with the one written. Both byte orders are tried, as the output has to keep the
// order of the source.
TEST(Nadcon_grid, subset_writer_names_files_and_keeps_the_byte_order) {
  for (bool swap : {false, true}) {
    Data_home home;
    Nadcon_grid g;
    g.ncols = 30;
    g.nrows = 10;
    g.nz = 0;
    g.swap = swap;
    write_pair(home, "nadcon", "wide", g);
    const pe_gcs_extent_t part = degrees(-90.5, 32.5, -80.5, 36.5);
    Loaded l("wide", 1, &part);
    ASSERT_EQ(l.status, 1);
    const pe_mth_nh_t *h = l.grid();
    ASSERT_EQ(pe_mth_nh_write_files(l.grid(), home.root().c_str(), 1), 0);
    char stem[64];
    // The name is made from the trimmed edges, not from the extent asked for. Casting cuts toward
    // zero, so a ymax of 37 stays 37, while an xmax of -80 becomes -79.001 and then -79. The title
    // in the header is expected to follow the same arithmetic.
    std::snprintf(stem, sizeof stem, "wide_%d_%d_%d_%d", static_cast<int>(h->xmin), static_cast<int>(h->ymin),
                  static_cast<int>(h->xmax + 0.999), static_cast<int>(h->ymax + 0.999));
    // After the write the handle's own path refers to the new file.
    EXPECT_EQ(std::string(h->las_path), home.root() + "/" + stem + ".las");
    const std::vector<unsigned char> las = file_bytes(home.root() + "/" + stem + ".las");
    ASSERT_GE(las.size(), 96u);
    char ident[65];
    // The title fills exactly 64 bytes, padded with blanks and without a terminator in the file,
    // so the comparison takes a byte range. The 65th byte here is for snprintf's terminator.
    std::snprintf(ident, sizeof ident, "%-64s",
                  ("wide subset (" + std::to_string(static_cast<int>(h->xmin)) + ", " +
                   std::to_string(static_cast<int>(h->ymin)) + ") to (" +
                   std::to_string(static_cast<int>(h->xmax + 0.999)) + ", " +
                   std::to_string(static_cast<int>(h->ymax + 0.999)) + ")")
                      .c_str());
    EXPECT_EQ(std::string(las.begin(), las.begin() + 64), ident);
    uint32_t ncols;
    // The column count follows the title at offset 64, in the byte order of the file, so it is
    // swapped back before the comparison.
    std::memcpy(&ncols, las.data() + 64, 4);
    EXPECT_EQ(swap ? pe_test::swapped(ncols) : ncols, static_cast<uint32_t>(h->ncols));

    // The written pair reads back as the same grid.
    const std::string subset_name = std::string(stem);
    // The loader looks in the nadcon directory, while the writer put the pair in the root. The
    // first handle holds its nodes in memory, so its values can still be compared after the move.
    ASSERT_EQ(std::rename((home.root() + "/" + stem + ".las").c_str(),
                          home.path("nadcon", subset_name + ".las").c_str()),
              0);
    ASSERT_EQ(std::rename((home.root() + "/" + stem + ".los").c_str(),
                          home.path("nadcon", subset_name + ".los").c_str()),
              0);
    Loaded again(subset_name.c_str(), 1);
    ASSERT_EQ(again.status, 1);
    EXPECT_EQ(again.grid()->flip, swap ? 1 : 0);
    ASSERT_EQ(again.grid()->ncols, h->ncols);
    ASSERT_EQ(again.grid()->nrows, h->nrows);
    EXPECT_EQ(again.grid()->xmin, h->xmin);
    const size_t n = static_cast<size_t>(h->ncols) * h->nrows;
    // Node values are compared as raw 4-byte floats, so they must survive the round trip bit for
    // bit.
    EXPECT_EQ(std::memcmp(again.grid()->las_values, h->las_values, n * 4), 0);
    EXPECT_EQ(std::memcmp(again.grid()->los_values, h->los_values, n * 4), 0);
  }
}

TEST(Nadcon_grid, listings) {
  Data_home home;
  Nadcon_grid g;
  g.ncols = 2;
  g.nrows = 2;
  // 2 columns plus 22 make 24 words of 4 bytes, just enough for a record to hold the 96-byte
  // header.
  g.nz = 22;
  write_pair(home, "nadcon", "tiny", g);
  write_pair(home, "nadcon", "a_rather_long_name", g);
  Loaded l("tiny", 1), longer("a_rather_long_name", 1);
  ASSERT_EQ(l.status, 1);
  EXPECT_EQ(pe_test::text_of([&](FILE *f) { pe_mth_nh_dump_hdr(l.grid(), f, 1); }),
            "name           cols rows   lon-min  lat-min  lon-max  lat-max  lon-inc  lat-inc\n"
            "-------------- ---- ---- --------- -------- -------- -------- -------- --------\n"
            "tiny              2    2 -100.000   30.000  -99.000   31.000    1.000    1.000\n");
  // A name wider than its 14-character column gets a line to itself, and the figures start on the
  // next one under the usual columns. The last argument 0 leaves out the heading.
  EXPECT_EQ(pe_test::text_of([&](FILE *f) { pe_mth_nh_dump_hdr(longer.grid(), f, 0); }),
            "a_rather_long_name\n"
            "                  2    2 -100.000   30.000  -99.000   31.000    1.000    1.000\n");
  const std::string row_head =
      "\n row   col       longitude        latitude       lon-shift       lat-shift\n"
      "----  ----  --------------  --------------  --------------  --------------\n";
  // The heading is repeated for each row, and the longitude shift is printed before the latitude
  // shift. Node (1, 1) has 2 - 0.75 + 0.5 + 0.0625 = 1.8125 and 1 + 0.5 + 0.25 + 0.125 = 1.875.
  EXPECT_EQ(pe_test::text_of([&](FILE *f) { EXPECT_EQ(pe_mth_nh_dump_data(l.grid(), f), 0); }),
            row_head +
                "   0     0   -100.00000000     30.00000000      2.00000000      1.00000000\n"
                "   0     1    -99.00000000     30.00000000      1.25000000      1.50000000\n" +
                row_head +
                "   1     0   -100.00000000     31.00000000      2.50000000      1.25000000\n"
                "   1     1    -99.00000000     31.00000000      1.81250000      1.87500000\n");
}

TEST(Nadcon_grid, on_demand_handles_cannot_be_written_or_dumped) {
  Data_home home;
  write_pair(home, "nadcon", "conus", Nadcon_grid());
  Loaded l("conus", 0);
  ASSERT_EQ(l.status, 1);
  EXPECT_EQ(pe_mth_nh_write_files(l.grid(), home.root().c_str(), 0), -1);
  // The refusal must come before any output, so the text stays empty.
  EXPECT_EQ(pe_test::text_of([&](FILE *f) { EXPECT_EQ(pe_mth_nh_dump_data(l.grid(), f), -1); }), "");
  const std::string deep(300, 'd');
  Loaded m("conus", 1);
  // This grid is in memory, so the refusal here is due to the 300-character directory and not to
  // the way it was loaded.
  EXPECT_EQ(pe_mth_nh_write_files(m.grid(), deep.c_str(), 0), -1);
}

TEST(Nadcon_grid, a_failed_read_on_demand_leaves_the_point_uncounted) {
  Data_home home;
  Nadcon_grid g;
  g.ncols = 1100;  // rows longer than a stream buffer, so reads reach the file
  g.nz = 0;
  write_pair(home, "nadcon", "conus", g);
  // The load has to come before the files are cut, because a file too short for its header is
  // refused on loading.
  Loaded l("conus", 0);
  ASSERT_EQ(l.status, 1);
  // The rows go away under the open handle: the seeks still succeed but the
  // reads come back short.
  ASSERT_EQ(truncate(home.path("nadcon", "conus.las").c_str(), 100), 0);
  double p[1][2] = {{-99 * kDeg, 31 * kDeg}};
  // A row at 31 N starts thousands of bytes into the file, past the 100 that are left. Neither
  // direction may count the point or write a partly computed result to it, so p still holds its
  // starting values after both calls.
  EXPECT_EQ(pe_mth_nh_fwd(l.grid(), 1, p), 0);
  EXPECT_EQ(pe_mth_nh_inv(l.grid(), 1, p), 0);
  EXPECT_EQ(p[0][0], -99 * kDeg);
  EXPECT_EQ(p[0][1], 31 * kDeg);
}

// On demand the rows of recent cells are kept, a bounded number per grid
// (as few as two for the widest rows). A point shifts exactly as it does in
// memory, whichever rows came before it: walks north and back, a stride
// that lands on rows sharing a cache slot, and random order.
TEST(Nadcon_grid, on_demand_rows_shift_exactly_as_in_memory) {
  struct Shape {
    int ncols, nrows;
    const char *what;
  };
  const Shape shapes[] = {{5, 150, "more rows than the cache holds"},
                          {99999, 4, "the widest rows a header allows, two to a cache"}};
  for (const Shape &shape : shapes)
    for (bool swap : {false, true}) {
      SCOPED_TRACE(std::string(shape.what) + (swap ? " swapped" : ""));
      Data_home home;
      Nadcon_grid g;
      g.ncols = shape.ncols, g.nrows = shape.nrows, g.swap = swap;
      g.nz = std::max(0, 24 - shape.ncols);  // records hold the header
      // With this spacing 150 rows cover just 1.5 degrees. 0.01 is not exact in binary, so both
      // readers also have to derive the same cell and weights from a rounded spacing.
      g.dx = g.dy = 0.01f;
      write_pair(
          home, "nadcon", "rows", g, [](int c, int r) { return las_node(c % 7, r) + 0.001 * r; },
          [](int c, int r) { return los_node(c % 5, r) - 0.002 * c; });
      Loaded memory("rows", 1), demand("rows", 0);
      ASSERT_EQ(memory.status, 1);
      ASSERT_EQ(demand.status, 1);
      std::vector<int> order;
      // Each entry is the southern row of a cell, so a point needs that row and the next one, and
      // the last usable entry is nrows - 2. Neighbouring entries share a row, which lets the walks
      // reuse what was kept.
      for (int r = 0; r < shape.nrows - 1; ++r) order.push_back(r);
      for (int r = shape.nrows - 2; r >= 0; --r) order.push_back(r);
      // Going r, r + 64, r makes the second point push out the rows of the first, so the third
      // must read them again and not pick up what now sits in their slot. With 4 rows this loop
      // adds nothing.
      for (int r = 0; r + 64 < shape.nrows - 1; r += 7) order.insert(order.end(), {r, r + 64, r});
      // The fixed seed gives the same order on each run, so a failing index k can be reproduced.
      std::mt19937 rng(3);
      for (int k = 0; k < 200; ++k) order.push_back(static_cast<int>(rng() % (shape.nrows - 1)));
      for (size_t k = 0; k < order.size(); ++k) {
        // The column jumps by 37 per point and wraps at ncols - 1, so the cell always has an
        // eastern neighbour. With 5 columns, k = 1 gives 37 % 4 = 1 and a position of 1.3 columns.
        const double lam = -100 + 0.01 * ((k * 37) % (shape.ncols - 1) + 0.3);
        const double phi = 30 + 0.01 * (order[k] + 0.6);
        double a[1][2] = {{lam * kDeg, phi * kDeg}}, b[1][2] = {{lam * kDeg, phi * kDeg}};
        ASSERT_EQ(pe_mth_nh_fwd(memory.grid(), 1, a), 1);
        ASSERT_EQ(pe_mth_nh_fwd(demand.grid(), 1, b), 1);
        // A tolerance would hide a wrong neighbour with a similar value, so the results must match
        // exactly.
        ASSERT_EQ(a[0][0], b[0][0]) << k;
        ASSERT_EQ(a[0][1], b[0][1]) << k;
      }
    }
}

// Header fields patched into an otherwise valid .las file.
struct Patch {
  // Offsets count from the start of the file: 64 is the column count, 68 the row count, 72 nz, 80
  // and 88 the column and row spacing.
  int offset;  // of an int32 or float32 field
  bool is_float;
  double value;
  const char *what;
};

TEST(Nadcon_grid, untrusted_headers_are_refused) {
  // Some of these are dangerous only in combination: 2000000000 rows fit an int32, but times 4
  // columns they make 8000000000 nodes, which no longer fits 32 bits.
  const Patch patches[] = {
      {64, false, 1, "one column"},
      {68, false, 0, "no rows"},
      {68, false, -5, "negative rows"},
      {72, false, -1, "negative nz"},
      {72, false, 0, "records shorter than the header"},
      {64, false, 70000, "more columns than the file holds"},
      {68, false, 2000000000, "a node count that overflows"},
      {80, true, 0, "zero column spacing"},
      {88, true, -1, "negative row spacing"},
      {80, true, NAN, "NaN spacing"},
      {88, true, INFINITY, "infinite spacing"},
  };
  for (const Patch &p : patches) {
    SCOPED_TRACE(p.what);
    Data_home home;
    Nadcon_grid g;
    write_pair(home, "nadcon", "bad", g);
    const std::string las = home.path("nadcon", "bad.las");
    std::vector<unsigned char> bytes = file_bytes(las);
    if (p.is_float) {
      const float f = static_cast<float>(p.value);
      // The grid is written in native byte order, so a host value can be copied in directly.
      std::memcpy(bytes.data() + p.offset, &f, 4);
    } else {
      const int32_t i = static_cast<int32_t>(p.value);
      std::memcpy(bytes.data() + p.offset, &i, 4);
    }
    pe_test::Bytes out(false);
    out.data = bytes;
    ASSERT_TRUE(out.save(las));
    // Both modes must refuse the file while loading; a handle opened on demand may not put the
    // check off until the first point.
    EXPECT_EQ(Loaded("bad", 1).status, -1);
    EXPECT_EQ(Loaded("bad", 0).status, -1);
  }
}

TEST(Nadcon_grid, a_los_file_of_another_grid_is_refused) {
  Data_home home;
  Nadcon_grid g, other;
  // Each file is valid alone, but one grid starts at 30 N and the other at 31 N, so the same node
  // would stand for two places.
  other.ymin = 31;
  ASSERT_TRUE(g.bytes("x", las_node).save(home.path("nadcon", "mixed.las")));
  ASSERT_TRUE(other.bytes("x", los_node).save(home.path("nadcon", "mixed.los")));
  EXPECT_EQ(Loaded("mixed", 1).status, -1);
  // Only the las file: no pair.
  ASSERT_TRUE(g.bytes("x", las_node).save(home.path("nadcon", "half.las")));
  EXPECT_EQ(pe_mth_nh_open("half", "nadcon"), nullptr);
}

TEST(Nadcon_grid, truncated_and_mutated_files_fail_cleanly) {
  Data_home home;
  Nadcon_grid g;
  // The valid bytes are kept apart so that each round starts from them and damage does not build
  // up. The .los file stays intact throughout.
  const std::vector<unsigned char> good = g.bytes("fuzz", las_node).data;
  ASSERT_TRUE(g.bytes("fuzz", los_node).save(home.path("nadcon", "fuzz.los")));
  const std::string las = home.path("nadcon", "fuzz.las");
  std::mt19937 rng(35);
  for (int round = 0; round < 300; ++round) {
    pe_test::Bytes b(false);
    b.data = good;
    if (round < static_cast<int>(good.size()) && round % 3 == 0) {
      b.data.resize(static_cast<size_t>(round));  // every third length, from empty up
    } else {
      // Bytes 64 to 95 are the numeric part of the header, where damage changes sizes and
      // spacings; the title before it is left alone.
      for (int k = 0; k < 3; ++k) b.data[64 + rng() % 32] = static_cast<unsigned char>(rng());
    }
    ASSERT_TRUE(b.save(las));
    for (int in_memory : {1, 0}) {
      Loaded l("fuzz", in_memory);
      // A damaged file may be refused or may still load. Nothing is asserted about the result: the
      // test is that loading and both directions finish without a crash, which says most in a
      // build with sanitizers.
      if (l.status != 1) continue;
      double p[3][2] = {{-99 * kDeg, 31 * kDeg}, {-98.5 * kDeg, 30.5 * kDeg}, {0, 0}};
      pe_mth_nh_fwd(l.grid(), 3, p);
      pe_mth_nh_inv(l.grid(), 3, p);
    }
  }
}

}  // namespace
