// Vertical grids on small synthesized files of every format and byte order:
// heights through the method records in memory and on demand, wrapping and
// snapping, empty values, the interpolation kernels, extents, writers,
// listings, untrusted headers and PROJ's vgridshift on the same nodes.
#include <gtest/gtest.h>

#include "vertical_grid_fixture.h"

namespace {

using pe_test::Data_home;
using pe_test::file_bytes;
using pe_test::text_of;
using pe_test::Vertical_grid;

// A plane in latitude and longitude, with longitudes near 358 to 380 as the grids store them.
// Bilinear interpolation reproduces a plane, so this gives the expected height between nodes too:
// at 41.5 N, 359.5 E it is 30 + 20.75 + 3 = 53.75.
double linear(double lat, double lon) { return 30 + lat / 2 + 2 * (lon - 358); }

// One row of the format table: where a file of the method has to lie under the data home, and the
// name its Dataset_ parameter uses. The dataset name drops the extension except for VERTCON, which
// keeps it. The writer turns the shared synthetic grid into that format's bytes.
struct Format {
  const char *method, *dir, *file, *dataset;
  std::function<pe_test::Bytes(const Vertical_grid &)> write;
  double sign;  // +1 when the grid value is added
};

const Format kFormats[] = {
    {"VTGridFile", "vertical/vtgridfiles", "g.vtd", "g", [](const Vertical_grid &g) { return g.vtd(); }, -1},
    {"GEOID", "vertical/geoid", "g.bin", "g", [](const Vertical_grid &g) { return g.geoid(); }, -1},
    {"VERTCON", "vertical/vertcon", "vertcong.94", "vertcong.94",
     [](const Vertical_grid &g) { return g.vertcon(); }, 1},
    {"EGM96", "vertical/egm", "g.grd", "g", [](const Vertical_grid &g) { return g.egm96(); }, -1},
};

// Runs each format in both byte orders and both loading modes against one analytic surface, so a
// difference in header parsing, row order, byte swapping or sign shows up as a wrong height. The
// inverse has to undo the forward change.
TEST(Vertical_grid, formats_byte_orders_and_modes_give_the_same_heights) {
  // Two points lie exactly on the south-west node and on the top row, where a cell search can step
  // off the grid. The last gives its longitude as 358.5 instead of -1.5, which must reach the same
  // column.
  const double points[][2] = {{-0.5, 41.5}, {-2, 40}, {0, 42}, {-1.25, 40.75}, {358.5, 40.2}};
  for (const Format &f : kFormats)
    for (bool swap : {false, true})
      for (int in_memory : {1, 0}) {
        SCOPED_TRACE(std::string(f.method) + (swap ? " swapped" : "") +
                     (in_memory ? " in memory" : " on demand"));
        Data_home home;
        Vertical_grid g;
        g.ncols = 23;  // VERTCON records must hold its 92-byte header
        g.swap = swap;
        g.value = linear;
        ASSERT_TRUE(f.write(g).save(home.path(f.dir, f.file)));
        Vertical v(f.method, f.dataset, in_memory);
        ASSERT_NE(v.t, nullptr);
        ASSERT_EQ(v.status, 1);
        // The flag records that the file's byte order differs from the host's, so it follows the
        // writer's swap setting on hosts of either order.
        EXPECT_EQ(v.grid()->flip, swap ? 1 : 0);
        for (const auto &p : points) {
          // Used only for the expected value: 358.5 becomes -1.5, and adding 360 below brings it
          // back into the range linear() works in. The method itself gets the longitude as listed.
          double lon = p[0] > 180 ? p[0] - 360 : p[0];
          double z = 100;
          ASSERT_EQ(v.run(0, p[0], p[1], z), 1) << p[0] << " " << p[1];
          const double n = linear(p[1], lon + 360);
          // VERTCON stores millimetres; the others metres in single precision.
          EXPECT_NEAR(z, 100 + f.sign * n, 2e-5) << p[0] << " " << p[1];
          // The inverse works on the height the forward run left in z. The tolerance can be far
          // tighter than above because the same interpolated value is added once and subtracted
          // once, so its storage rounding cancels.
          ASSERT_EQ(v.run(1, p[0], p[1], z), 1);
          EXPECT_NEAR(z, 100, 1e-9);
        }
        // With 23 columns one degree apart the grid ends at 380 E, and 30 E reads as 390. A point
        // off the grid is not counted and its height must stay as it was.
        double z = 5;
        EXPECT_EQ(v.run(0, 30, 41, z), 0);  // off the grid
        EXPECT_EQ(z, 5);
      }
}

// On demand the grid keeps a bounded number of recent file rows. Windows
// of every size, over more rows than the cache holds, north and back, give
// the heights they give in memory, in both row orders of the formats.
TEST(Vertical_grid, on_demand_rows_give_the_heights_of_memory) {
  // Loads the same file twice, in memory and on demand, and requires identical results for both a
  // 2 x 2 and a 4 x 4 window.
  for (const Format &f : kFormats)
    for (int interpolation : {2, 4}) {
      SCOPED_TRACE(std::string(f.method) + " interpolation " + std::to_string(interpolation));
      Data_home home;
      Vertical_grid g;
      g.ncols = 23;
      g.nrows = 150;
      g.dlat = 0.2;
      // The sine term makes neighbouring rows differ by uneven amounts, so a height taken from a
      // wrong or stale row cannot match by chance as it might on a smooth surface.
      g.value = [](double lat, double lon) {
        return 30 + lat / 2 + 2 * (lon - 358) + std::sin(lat * 3) * lon;
      };
      ASSERT_TRUE(f.write(g).save(home.path(f.dir, f.file)));
      Vertical memory(f.method, f.dataset, 1, interpolation), demand(f.method, f.dataset, 0, interpolation);
      ASSERT_EQ(memory.status, 1);
      ASSERT_EQ(demand.status, 1);
      std::vector<double> lats;
      // Going north in steps of 0.13 with rows 0.2 apart, successive points often share rows;
      // coming back in steps of 0.31 they skip some and return to rows read long before.
      for (double lat = 40.05; lat < g.lat_max(); lat += 0.13) lats.push_back(lat);
      for (double lat = g.lat_max() - 0.07; lat > 40; lat -= 0.31) lats.push_back(lat);
      for (size_t k = 0; k < lats.size(); ++k) {
        // Longitudes cycle through 20 values from 358.3 to 375.4, inside the last column at 380.
        const double lon = 358.3 + 0.9 * static_cast<double>(k % 20);
        double a = 100, b = 100;
        // The counts are compared with each other, not with 1: the two modes have to agree on
        // whether a point is converted at all.
        ASSERT_EQ(memory.run(0, lon, lats[k], a), demand.run(0, lon, lats[k], b)) << k;
        // Exact equality is meant here: both modes hold the same stored node values and pass them
        // to the same kernel, so there is no rounding difference to allow for.
        ASSERT_EQ(a, b) << k;
      }
    }
}

TEST(Vertical_grid, vertcon_millimetres_and_the_issue_case) {
  Data_home home;
  Vertical_grid g;
  g.ncols = 23;
  g.value = [](double, double) { return 0.012; };  // 12 mm
  ASSERT_TRUE(g.vertcon().save(home.path("vertical/vertcon", "vertconw.94")));
  Vertical v("VERTCON", "vertconw.94", 1);
  ASSERT_EQ(v.status, 1);
  // VERTCON adds its value, so 12 mm takes the height from 10 to 10.012. Reading the stored
  // millimetres as metres would give 22.
  EXPECT_EQ(v.grid()->mode, PE_VTM_MODE_ADD);
  double z = 10;
  ASSERT_EQ(v.run(0, -1, 41, z), 1);
  EXPECT_NEAR(z, 10.012, 1e-9);

  // A 3 x 3 grid at 40 N / 358 E, nodes 30 + lat / 2 + 2 (lon - 358), mode ABOVE.
  Vertical_grid h;
  h.value = linear;
  ASSERT_TRUE(h.vtd().save(home.path("vertical/vtgridfiles", "issue.vtd")));
  Vertical w("VTGridFile", "issue", 1);
  ASSERT_EQ(w.status, 1);
  double zz = 100;
  // The point lies in the middle of a cell, where the grid value is 30 + 20.75 + 3 = 53.75, and
  // ABOVE subtracts it: 100 - 53.75 = 46.25. The nodes are multiples of one half, exact in single
  // precision, hence the tight tolerance.
  ASSERT_EQ(w.run(0, -0.5, 41.5, zz), 1);
  EXPECT_NEAR(zz, 46.25, 1e-9);
}

TEST(Vertical_grid, global_grid_wraps_and_snaps_to_its_bounds) {
  Data_home home;
  Vertical_grid g;  // EGM84: 19 x 37, 10 degrees, rows north to south, big-endian
  // The 37 columns run from 0 to 360 inclusive, so the first and last are the same meridian. The
  // value function gives them different numbers, 3.6 apart, which lets a case tell which of the
  // two was read.
  g.ncols = 37, g.nrows = 19, g.lon_min = 0, g.lat_min = -90, g.dlon = g.dlat = 10;
  // Finds the host's byte order: the first byte of the integer 1 is 1 on a little-endian host.
  // Swapping just there makes the file big-endian on any host.
  const uint32_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  g.swap = first == 1;
  g.value = [](double lat, double lon) { return lat / 10 + lon / 100; };
  ASSERT_TRUE(g.raw_north_to_south().save(home.path("vertical/egm", "ww15.grd")));
  Vertical v("EGM84", "ww15", 1);
  ASSERT_EQ(v.status, 1);
  struct Case {
    double lon, lat, expected;
    const char *what;
  };
  const Case cases[] = {
      {-90, 20, 2 + 2.7, "-90 read as 270"},
      {180, -90, -9 + 1.8, "south pole"},
      {0, 90, 9, "north pole, first column"},
      {360 - 1e-14, 45, 4.5 + 3.6, "snapped to 360"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    double z = 0;
    ASSERT_EQ(v.run(0, c.lon, c.lat, z), 1);
    // EGM84 values are subtracted and the height starts at 0, so the result is the negated grid
    // value. For -90, 20 that is -(2 + 2.7) = -4.7.
    EXPECT_NEAR(z, -c.expected, 1e-5);
  }
}

// A node can be marked empty by 9999 or by NaN, and both must act alike. A cell with an empty
// corner gives no result, while cells beside it still work.
TEST(Vertical_grid, empty_values) {
  Data_home home;
  Vertical_grid g;
  g.ncols = g.nrows = 5;
  // The nodes lie on whole degrees, which doubles hold exactly, so the equality test picks out one
  // node, at 42 N, 360 E.
  g.value = [](double lat, double lon) { return lat == 42 && lon == 360 ? 9999.0 : 7.0; };
  ASSERT_TRUE(g.vtd().save(home.path("vertical/vtgridfiles", "holes.vtd")));
  Vertical_grid n = g;
  n.value = [](double lat, double lon) { return lat == 42 && lon == 360 ? NAN : 7.0; };
  ASSERT_TRUE(n.vtd().save(home.path("vertical/vtgridfiles", "nans.vtd")));
  for (const char *name : {"holes", "nans"}) {
    SCOPED_TRACE(name);
    for (int type : {2, 12}) {
      Vertical v("VTGridFile", name, 1, type);
      ASSERT_EQ(v.status, 1);
      double z = 50;
      // The cell from 359 to 360 E and 42 to 43 N has the hole as its south-east corner. Neither
      // kernel may blend it in: the point is not counted and the height stays at 50.
      EXPECT_EQ(v.run(0, -0.5, 42.5, z), 0);  // the cell touches the hole
      EXPECT_EQ(z, 50);
      // This cell spans 358 to 359 E and 40 to 41 N, clear of the hole, so the constant 7 is
      // subtracted from 50.
      EXPECT_EQ(v.run(0, -1.5, 40.5, z), 1);
      EXPECT_NEAR(z, 43, 1e-9);
    }
    // A 4 x 4 window that holds the hole falls back to the bilinear cell,
    // which does not.
    Vertical v("VTGridFile", name, 1, 4);
    double z = 50;
    EXPECT_EQ(v.run(0, -1.5, 40.5, z), 1);
    EXPECT_NEAR(z, 43, 1e-9);
  }
}

// Calls the kernels directly, without a grid. The x and y arguments run from 0 to 1 across the
// whole window, not across one cell, and the values are in row order with x along a row.
TEST(Vertical_grid, kernels_reproduce_nodes_and_polynomials_of_their_degree) {
  // Constants are reproduced by every kernel (the raw-coefficient form gave
  // 17.5 for a constant 10 at x = y = 1/2 with type 3).
  const double ten[16] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  for (int type : {2, 3, 4, 12})
    for (double x : {0.0, 0.25, 0.5, 1.0})
      EXPECT_NEAR(pe_vtm_interpolate(type, x, 0.5, ten), 10, 1e-12) << type;
  // Type 3 is exact for quadratics through its nodes, type 4 for cubics.
  auto quad = [](double x, double y) { return 1 + 2 * x - 3 * x * x + y * y * x; };
  auto cubic = [](double x, double y) { return x * x * x - 2 * y * y * y + x * y + 4; };
  double w3[9], w4[16];
  // Three nodes across the unit window lie at 0, 1/2 and 1; the four of the next loop lie at
  // thirds. Other positions would make the polynomials disagree with the kernels.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) w3[3 * r + c] = quad(c / 2.0, r / 2.0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) w4[4 * r + c] = cubic(c / 3.0, r / 3.0);
  for (double x : {0.0, 0.1, 0.5, 0.77, 1.0})
    for (double y : {0.0, 0.3, 0.5, 1.0}) {
      EXPECT_NEAR(pe_vtm_interpolate(3, x, y, w3), quad(x, y), 1e-12) << x << " " << y;
      EXPECT_NEAR(pe_vtm_interpolate(4, x, y, w4), cubic(x, y), 1e-12) << x << " " << y;
    }
  // Corners in the order (0,0), (1,0), (0,1), (1,1). At the centre each has weight 1/4, so the
  // value is 11/4 = 2.75. Type 12 agrees there because its smoothing curve also passes through 1/2
  // at 1/2.
  const double w2[4] = {1, 2, 3, 5};
  EXPECT_NEAR(pe_vtm_interpolate(2, 0.5, 0.5, w2), 2.75, 1e-12);
  EXPECT_NEAR(pe_vtm_interpolate(12, 0.5, 0.5, w2), 2.75, 1e-12);
  EXPECT_NEAR(pe_vtm_interpolate(12, 0.25, 0, w2), 1 + 0.15625, 1e-12);  // S(1/4) = 5/32
  // An unknown type and a null window both yield 0 and not an error, so a caller cannot tell them
  // from a true zero.
  EXPECT_EQ(pe_vtm_interpolate(7, 0.5, 0.5, w2), 0);
  EXPECT_EQ(pe_vtm_interpolate(2, 0.5, 0.5, nullptr), 0);
}

// Near an edge a 3 x 3 or 4 x 4 window cannot be centred on the point and has to shift inward,
// with the point's position in the window shifted to match. Checking the nodes up to the corners
// covers both parts.
TEST(Vertical_grid, windows_stay_inside_the_grid) {
  Data_home home;
  Vertical_grid g;
  g.ncols = 6, g.nrows = 5;
  g.value = [](double lat, double lon) { return lat * lat / 10 - (lon - 358) * (lon - 358) / 4; };
  ASSERT_TRUE(g.vtd().save(home.path("vertical/vtgridfiles", "q.vtd")));
  Vertical_grid small = g;
  small.ncols = 3;
  ASSERT_TRUE(small.vtd().save(home.path("vertical/vtgridfiles", "small.vtd")));
  // At nodes, on edges and corners every kernel gives the node value.
  for (int type : {2, 3, 4, 12})
    for (int in_memory : {1, 0}) {
      Vertical v("VTGridFile", "q", in_memory, type);
      ASSERT_EQ(v.status, 1);
      for (int r = 0; r < g.nrows; ++r)
        for (int c = 0; c < g.ncols; ++c) {
          double z = 0;
          ASSERT_EQ(v.run(0, g.lon_min + c - 360, g.lat_min + r, z), 1) << type << " " << r << " " << c;
          EXPECT_NEAR(z, -g.at(r, c), 2e-5) << type << " " << r << " " << c;
        }
      // Quadratic in each direction: types 3 and 4 are exact between nodes.
      if (type == 3 || type == 4) {
        double z = 0;
        // Longitude 0.7 is 360.7 on the grid, 2.7 degrees from its west edge, and latitude 43.6 is
        // in the top row of cells. The grid value is 190.096 - 1.8225 = 188.2735, reached only if
        // the shifted window keeps the right offsets.
        ASSERT_EQ(v.run(0, 360.7 - 360, 43.6, z), 1);
        EXPECT_NEAR(z, -(43.6 * 43.6 / 10 - 2.7 * 2.7 / 4), 1e-4);
      }
    }
  // Three columns cannot hold a 4 x 4 window: bilinear.
  Vertical v("VTGridFile", "small", 1, 4);
  double z = 0;
  ASSERT_EQ(v.run(0, -1.5, 41.5, z), 1);
  // The point is the centre of the cell between rows 1 and 2 and columns 0 and 1, where bilinear
  // interpolation is the plain mean of the four corners.
  const double bilinear = (small.at(1, 0) + small.at(1, 1) + small.at(2, 0) + small.at(2, 1)) / 4;
  EXPECT_NEAR(z, -bilinear, 2e-5);
}

TEST(Vertical_grid, extents) {
  Data_home home;
  Vertical_grid g;
  g.ncols = 20, g.nrows = 10, g.lon_min = -10, g.lat_min = 40;
  g.value = linear;
  ASSERT_TRUE(g.vtd().save(home.path("vertical/vtgridfiles", "wide.vtd")));
  // Loads the grid cut to an extent given in degrees and returns the status with the column and
  // row counts kept. The counts stay 0 unless the status is 1, as the constants are read only
  // after a successful load.
  auto load = [&](double w, double s, double e, double n, int type = 2) {
    pe_constants_t *c = pe_constants_new();
    pe_vtm_hdr_t *h = pe_vtm_vtgridfile_hdr_open("wide", nullptr);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(pe_vtm_vtgridfile_hdr_from_file(h, type), 0);
    const pe_gcs_extent_t x = {w, s, e, n, 0, kDeg};
    const int rc = pe_vtm_std_load_constants(c, h, 1, &x);
    std::vector<int> out = {rc, 0, 0};
    if (rc == 1) {
      const pe_vtm_hdr_t *k = static_cast<pe_vtm_hdr_t *>(pe_constants_data(c));
      out[1] = k->ncols, out[2] = k->nrows;
    }
    pe_vtm_std_unload_constants(c);
    pe_constants_del(c);
    return out;
  };
  EXPECT_EQ(load(-30, 40, -20, 49)[0], -2);  // west of the grid
  // Beyond the last column at 9 E, and next beyond the last row at 49 N. Status -2 means the
  // extent and the grid do not meet, distinct from the -1 of an unusable file.
  EXPECT_EQ(load(20, 40, 30, 49)[0], -2);
  EXPECT_EQ(load(-10, 60, 9, 70)[0], -2);
  // The cut widens outward to whole nodes: -5.5 to 3.5 keeps columns -6 to 4, which is 11, and
  // 42.5 to 45.5 keeps rows 42 to 46, which is 5.
  EXPECT_EQ(load(-5.5, 42.5, 3.5, 45.5), (std::vector<int>{1, 11, 5}));
  // Inside one cell: the window is kept.
  EXPECT_EQ(load(0.2, 44.2, 0.4, 44.4), (std::vector<int>{1, 2, 2}));
  // The same small extent with type 4 has to keep the four nodes each way that its window needs,
  // not just the enclosing cell.
  EXPECT_EQ(load(0.2, 44.2, 0.4, 44.4, 4), (std::vector<int>{1, 4, 4}));
  // Across the antimeridian, covering the grid from the east.
  EXPECT_EQ(load(170, 40, 5, 49), (std::vector<int>{1, 20, 10}));
  // Also crosses the antimeridian, but ends at 20 W, short of the grid's west edge at 10 W.
  EXPECT_EQ(load(170, 40, -20, 49)[0], -2);
}

// Reads a file, writes it back and compares the bytes. A swapped input must come out swapped
// again, not in the host's order.
TEST(Vertical_grid, writers_keep_the_byte_order) {
  for (bool swap : {false, true}) {
    SCOPED_TRACE(swap ? "swapped" : "native");
    Data_home home;
    Vertical_grid g;
    g.swap = swap;
    g.value = linear;
    const std::string in = home.path("vertical/vtgridfiles", "g.vtd"),
                      bin = home.path("vertical/geoid", "g.bin");
    ASSERT_TRUE(g.vtd().save(in));
    ASSERT_TRUE(g.geoid().save(bin));
    for (int kind = 0; kind < 2; ++kind) {
      pe_vtm_hdr_t *h =
          kind == 0 ? pe_vtm_vtgridfile_hdr_open("g", nullptr) : pe_vtm_geoid_hdr_open("g", nullptr);
      ASSERT_NE(h, nullptr);
      ASSERT_EQ(kind == 0 ? pe_vtm_vtgridfile_hdr_from_file(h, 2) : pe_vtm_geoid_hdr_from_file(h, 2, 0), 0);
      // Success is 1 for this reader but 0 for the header functions and the data writer below. The
      // nodes must be in memory before they can be written.
      ASSERT_EQ(pe_vtm_std_read_data(h, nullptr), 1);
      const std::string out = home.root() + "/out";
      // The writers send their output to the header's own stream, so it is pointed at the new
      // file. The header has to be written before the data, since both go to the same stream in
      // sequence.
      h->file = std::fopen(out.c_str(), "wb");
      ASSERT_NE(h->file, nullptr);
      ASSERT_EQ(kind == 0 ? pe_vtm_vtgridfile_hdr_to_file(h) : pe_vtm_geoid_hdr_to_file(h), 0);
      ASSERT_EQ(pe_vtm_std_write_data(h), 0);
      std::fclose(h->file);
      // The stream was closed just above; clearing the pointer keeps pe_vtm_hdr_close from seeing
      // a stale one.
      h->file = nullptr;
      EXPECT_EQ(file_bytes(out), file_bytes(kind == 0 ? in : bin));
      pe_vtm_hdr_close(h);
    }
  }
}

// A grid opened on demand does not hold its full set of nodes, so both calls must report -1, and
// the dump must fail before it prints anything.
TEST(Vertical_grid, on_demand_grids_cannot_be_written_or_dumped) {
  Data_home home;
  Vertical_grid g;
  g.value = linear;
  ASSERT_TRUE(g.vtd().save(home.path("vertical/vtgridfiles", "g.vtd")));
  Vertical v("VTGridFile", "g", 0);
  ASSERT_EQ(v.status, 1);
  pe_vtm_hdr_t *h = const_cast<pe_vtm_hdr_t *>(v.grid());
  EXPECT_EQ(pe_vtm_std_write_data(h), -1);
  EXPECT_EQ(text_of([&](FILE *f) { EXPECT_EQ(pe_vtm_dump_data(f, h, 1, 1, 1, 0), -1); }), "");
}

TEST(Vertical_grid, listings) {
  Data_home home;
  Vertical_grid g;
  g.value = linear;
  ASSERT_TRUE(g.vtd().save(home.path("vertical/vtgridfiles", "g.vtd")));
  Vertical v("VTGridFile", "g", 1);
  ASSERT_EQ(v.status, 1);
  // The whole text is compared, so a change to a column width, heading or number of decimals fails
  // here.
  EXPECT_EQ(text_of([&](FILE *f) { pe_vtm_dump_hdr(f, v.grid(), 0, 1); }),
            "filename         nrow  ncol   lonmin   lonmax   latmin   latmax   d-lon   d-lat\n"
            "--------------- ----- ----- -------- -------- -------- -------- ------- -------\n"
            "g.vtd               3     3  358.000  360.000   40.000   42.000   1.000   1.000\n");
  const std::string detail = text_of([&](FILE *f) { pe_vtm_dump_hdr(f, v.grid(), 1, 0); });
  EXPECT_NE(detail.find("pathname  = g.vtd\ninfo      = synthetic grid\nncols     = 3\n"), std::string::npos)
      << detail;
  EXPECT_NE(detail.find("lat-dir   = S-N\nwrap      = no\nmode      = ABOVE\nversion   = 3\n"),
            std::string::npos)
      << detail;
  // Rows are stored south to north but listed from the north, so record 1 is row 2. At 42 N the
  // values are 30 + 21 + 0, 2 and 4, giving 51, 53 and 55; half a degree of slope per row makes
  // the next record 0.5 lower.
  EXPECT_EQ(text_of([&](FILE *f) { pe_vtm_dump_data(f, v.grid(), 1, 0, 2, 2); }),
            "-------- Record      1 Row      2 - ( 358.000,   42.000)\n"
            "  51.000  53.000  55.000\n"
            "-------- Record      2 Row      1 - ( 358.000,   41.000)\n"
            "  50.500  52.500  54.500\n"
            "\n");
}

// Header fields patched into an otherwise valid .vtd file.
TEST(Vertical_grid, untrusted_headers_are_refused) {
  // A single header field to overwrite. The kind sets both the type and the width written at the
  // offset: four bytes for an integer, eight for a double.
  struct Patch {
    int offset;
    int kind;  // 0 int32, 1 float64
    double value;
    const char *what;
  };
  // Each patch breaks one field and leaves the rest valid, so a refusal is due to that field. Two
  // billion columns still fit an int32, but at four bytes a value the row size does not. A row
  // length of 8 is too short for three such values, which need 12.
  const Patch patches[] = {
      {144, 0, 1, "one column"},
      {148, 0, 0, "no rows"},
      {144, 0, 2000000000, "a count that overflows"},
      {148, 0, 1000, "more rows than the file holds"},
      {152, 0, -4, "negative header length"},
      {156, 0, 8, "rows shorter than their values"},
      {160, 0, 3, "unknown row order"},
      {200, 1, 0, "zero longitude spacing"},
      {208, 1, NAN, "NaN latitude spacing"},
      {208, 1, -1, "negative latitude spacing"},
      {216, 1, 0, "zero scale"},
      {168, 1, INFINITY, "infinite bound"},
      {0, 0, 7, "wrong magic"},
  };
  for (const Patch &p : patches) {
    SCOPED_TRACE(p.what);
    Data_home home;
    Vertical_grid g;
    g.value = linear;
    pe_test::Bytes b = g.vtd();
    if (p.kind == 0) {
      const int32_t v = static_cast<int32_t>(p.value);
      std::memcpy(b.data.data() + p.offset, &v, 4);
    } else {
      std::memcpy(b.data.data() + p.offset, &p.value, 8);
    }
    ASSERT_TRUE(b.save(home.path("vertical/vtgridfiles", "bad.vtd")));
    // Both modes must refuse while loading. On demand the rows are read later, so a bad count or
    // row length has to be caught from the header and not from a failed read.
    EXPECT_EQ(Vertical("VTGridFile", "bad", 1).status, -1);
    EXPECT_EQ(Vertical("VTGridFile", "bad", 0).status, -1);
  }
  // The other formats' counts and spacings.
  Data_home home;
  Vertical_grid g;
  g.value = linear;
  g.dlat = 0;
  ASSERT_TRUE(g.egm96().save(home.path("vertical/egm", "flat.grd")));
  EXPECT_EQ(Vertical("EGM96", "flat", 1).status, -1);
  // Restores the spacing, so that the single column is the only fault in the next file.
  g.dlat = 1;
  g.ncols = 1;
  ASSERT_TRUE(g.geoid().save(home.path("vertical/geoid", "thin.bin")));
  EXPECT_EQ(Vertical("GEOID", "thin", 1).status, -1);
  pe_test::Bytes short_file = Vertical_grid().geoid();
  // Leaves the 44-byte header whole but only 16 of the 36 bytes that nine single-precision values
  // need. The header alone looks valid; the file size gives it away.
  short_file.data.resize(60);
  ASSERT_TRUE(short_file.save(home.path("vertical/geoid", "short.bin")));
  EXPECT_EQ(Vertical("GEOID", "short", 0).status, -1);
  EXPECT_EQ(Vertical("GEOID", "missing", 1).status, -1);
}

// Feeds damaged files to each reader. The heights are not checked, because a changed byte can
// still leave a valid header; what counts is that loading, converting and deleting all return.
TEST(Vertical_grid, truncated_and_mutated_files_fail_cleanly) {
  Data_home home;
  Vertical_grid g;
  g.ncols = 23, g.nrows = 5;
  g.value = linear;
  struct Target {
    const char *method, *dir, *file, *dataset;
    std::vector<unsigned char> good;
    // Length of the header in bytes. Changes are confined to it, since a changed data byte would
    // merely be another height.
    size_t header;
  };
  const Target targets[] = {
      {"VTGridFile", "vertical/vtgridfiles", "f.vtd", "f", g.vtd().data, 240},
      {"GEOID", "vertical/geoid", "f.bin", "f", g.geoid().data, 44},
      {"VERTCON", "vertical/vertcon", "f.94", "f.94", g.vertcon().data, 92},
      {"EGM96", "vertical/egm", "f.grd", "f", g.egm96().data, 24},
  };
  // A fixed seed repeats the same sequence of damaged files on each run, so a failing round can be
  // reproduced.
  std::mt19937 rng(35);
  for (const Target &t : targets)
    for (int round = 0; round < 120; ++round) {
      pe_test::Bytes b(false);
      b.data = t.good;
      // One round in four cuts the file to a random length, possibly 0 and at most one byte short
      // of whole. The others overwrite three header bytes, which may coincide or keep their old
      // value.
      if (round % 4 == 0)
        b.data.resize(rng() % t.good.size());
      else
        for (int k = 0; k < 3; ++k) b.data[rng() % t.header] = static_cast<unsigned char>(rng());
      ASSERT_TRUE(b.save(home.path(t.dir, t.file)));
      for (int in_memory : {1, 0})
        for (int type : {2, 3, 4, 12}) {
          // Only VTGridFile is given the interpolation type; the other methods get 0, which leaves
          // the parameter out and runs them with their defaults.
          Vertical v(t.method, t.dataset, in_memory, t.method == std::string("VTGridFile") ? type : 0);
          if (v.status != 1) continue;
          double z = 0;
          v.run(0, -1, 41, z);
          v.run(1, 359.9, 40.1, z);
        }
    }
}

// EGM96 natural spline on the global quarter-degree grid: the lattice step
// is 2 nodes in the listed steep regions, 4 within 60 degrees of the
// equator and 8 elsewhere.
TEST(Vertical_grid, egm96_natural_spline_steps) {
  Data_home home;
  Vertical_grid g;
  g.ncols = 1441, g.nrows = 721, g.lon_min = 0, g.lat_min = -90, g.dlon = g.dlat = 0.25;
  // Node (row, col) holds 1000 row + col: exact in single precision.
  g.value = [](double lat, double lon) { return 1000 * std::round((lat + 90) * 4) + std::round(lon * 4); };
  ASSERT_TRUE(g.egm96().save(home.path("vertical/egm", "ww15mgh.grd")));
  // The smoothing curve of type 12, flat at both ends, written out here so that the expected value
  // does not come from the code under test.
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  struct Case {
    double lat, lon;
    int step;
  };
  for (int in_memory : {1, 0}) {
    Vertical v("EGM96_Natural_Spline", "ww15mgh", in_memory);
    ASSERT_EQ(v.status, 1);
    EXPECT_EQ(v.grid()->interpolation, 12);
    for (const Case &c : {Case{74.9, 275, 2}, Case{30, 10, 4}, Case{70, 10, 8}}) {
      SCOPED_TRACE(c.step);
      const double u = c.lon * 4, gg = (c.lat + 90) * 4;
      // Rounds the node position down to the lattice. For 74.9 N, 275 E the row is 659.6, so step
      // 2 starts at 658 with a fraction of 0.8, smoothed to 0.896. The value is 659100 + 0.896 *
      // 2000 = 660892; step 4 would give 660988.
      const int e = c.step * (static_cast<int>(u) / c.step), d = c.step * (static_cast<int>(gg) / c.step);
      const double fx = smooth((u - e) / c.step), fy = smooth((gg - d) / c.step);
      // Corner values follow from the node formula: one lattice step east adds the step, one step
      // north adds 1000 times the step.
      const double w0 = 1000.0 * d + e, w1 = w0 + c.step, w2 = w0 + 1000.0 * c.step, w3 = w2 + c.step;
      const double expected =
          (1 - fx) * (1 - fy) * w0 + fx * (1 - fy) * w1 + (1 - fx) * fy * w2 + fx * fy * w3;
      double z = 0;
      ASSERT_EQ(v.run(0, c.lon > 180 ? c.lon - 360 : c.lon, c.lat, z), 1);
      EXPECT_NEAR(z, -expected, 1e-6);
    }
  }
}

TEST(Vertical_grid, records) {
  struct Case {
    const char *name;
    int code, cstype;
    bool grid;
  };
  const Case cases[] = {
      {"GEOID", 129665, 1, true},
      {"VERTCON", 129658, 3, true},
      {"EGM84", 129861, 1, true},
      {"EGM84_Natural_Spline", 129961, 1, true},
      {"EGM96", 129661, 1, true},
      {"EGM96_Natural_Spline", 129761, 3, true},
      {"VTGridFile", 129600, 1, true},
      {"Vertical_Offset", 129616, 0, false},
      {"Vertical_Offset_and_Slope", 129657, 1, false},
  };
  // Matches the number of cases above, so a method added to the list also needs a row here.
  EXPECT_EQ(pe_vtmethlist_count(), 9);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const pe_vtm_vector_t *r = pe_vtmethlist_from_code(c.code);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, c.name);
    EXPECT_EQ(r->cstype, c.cstype);
    EXPECT_TRUE(r->forward && r->inverse && r->defaults && r->valid && r->usable);
    // Only methods that read a grid have constants to load and unload; the two offset methods
    // leave both pointers null.
    EXPECT_EQ(r->constants != nullptr, c.grid);
    EXPECT_EQ(r->unload != nullptr, c.grid);
  }
  // VTGridFile reports its missing parameters in order.
  const pe_vtm_vector_t *r = pe_vtmethlist_from_code(129600);
  pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
  pe_errext_t err;
  pe_err_clear(&err);
  EXPECT_EQ(r->valid(parms, "VT", &err), 0);
  EXPECT_EQ(err.number, 347);
  EXPECT_NE(std::string(err.message).find("Interpolation_Type"), std::string::npos) << err.message;
  // The defaults fill empty slots with newly made parameters, here two, after which the same array
  // is valid. The array owns them, so they are deleted below and the slots cleared for reuse.
  EXPECT_EQ(r->defaults(parms), 2);
  EXPECT_EQ(r->valid(parms, "VT", nullptr), 1);
  for (pe_parameter_t *&p : parms) pe_parameter_del(p), p = nullptr;
  // Usable: the exact name in the method's folder.
  Data_home home;
  Vertical_grid g;
  ASSERT_TRUE(g.geoid().save(home.path("vertical/geoid", "g2012a.bin")));
  const pe_vtm_vector_t *geoid = pe_vtmethlist_from_code(129665);
  // The file is g2012a.bin, so the upper-case spelling has to be refused even though it names the
  // same letters.
  for (const char *name : {"Dataset_g2012a", "Dataset_G2012A", "Dataset_none"}) {
    parms[15] = pe_parameter_new(name, 0);
    EXPECT_EQ(geoid->usable(&parms), std::string(name) == "Dataset_g2012a" ? 1 : 0) << name;
    pe_parameter_del(parms[15]);
    parms[15] = nullptr;
  }
  // Default interpolation types as loaded.
  ASSERT_TRUE(g.raw_north_to_south().save(home.path("vertical/egm", "e84.grd")));
  Vertical_grid e;
  e.ncols = 37, e.nrows = 19, e.lon_min = 0, e.lat_min = -90, e.dlon = e.dlat = 10;
  ASSERT_TRUE(e.raw_north_to_south().save(home.path("vertical/egm", "e84.grd")));
  // The same file loads under both EGM84 methods, and only the method decides the type. The
  // temporary lives until the end of the statement, so the grid pointer is still valid when read.
  EXPECT_EQ(Vertical("EGM84", "e84", 1).grid()->interpolation, 2);
  EXPECT_EQ(Vertical("EGM84_Natural_Spline", "e84", 1).grid()->interpolation, 12);
  EXPECT_EQ(Vertical("GEOID", "g2012a", 1).grid()->interpolation, 2);
}

// PROJ's vgridshift on the same nodes written as GTX (bilinear). Skipped
// where PROJ's cct is not installed.
TEST(Vertical_grid, agrees_with_proj) {
  if (std::system("cct --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "cct not installed";
  Data_home home;
  Vertical_grid g;
  // Covers 2 to 5 E and 45 to 46.25 N. The points below stay strictly inside, so each one must be
  // converted by both programs.
  g.ncols = 7, g.nrows = 6, g.lon_min = 2, g.lat_min = 45, g.dlon = 0.5, g.dlat = 0.25;
  g.value = [](double lat, double lon) { return 40 + std::sin(lat * 7) * 3 + std::cos(lon * 3) * 2; };
  const std::string gtx = home.path("vertical", "g.gtx");
  ASSERT_TRUE(g.gtx().save(gtx));
  ASSERT_TRUE(g.vtd(1).save(home.path("vertical/vtgridfiles", "above.vtd")));
  ASSERT_TRUE(g.vtd(2).save(home.path("vertical/vtgridfiles", "add.vtd")));
  std::vector<std::pair<double, double>> points;
  for (double lon = 2.05; lon < 4.95; lon += 0.37)
    for (double lat = 45.03; lat < 46.2; lat += 0.13) points.emplace_back(lon, lat);
  const std::string input = home.path("vertical", "in.txt");
  FILE *in = std::fopen(input.c_str(), "w");
  ASSERT_NE(in, nullptr);
  for (const auto &p : points) std::fprintf(in, "%.12f %.12f 100 0\n", p.first, p.second);
  // Must come before cct runs, or buffered lines might not yet be in the file it reads.
  std::fclose(in);
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode == 1 ? "ABOVE" : "ADD");
    const std::string output = home.path("vertical", "out.txt");
    // PROJ adds the grid value times the multiplier, so -1 matches mode ABOVE and 1 matches ADD.
    // The network is switched off so that only the local grid can be used.
    const std::string cmd = "PROJ_NETWORK=OFF cct -d 9 +proj=vgridshift +grids=" + gtx +
                            " +multiplier=" + (mode == 1 ? "-1" : "1") + " < " + input + " > " + output;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    FILE *out = std::fopen(output.c_str(), "r");
    ASSERT_NE(out, nullptr);
    Vertical v("VTGridFile", mode == 1 ? "above" : "add", 1, 2);
    ASSERT_EQ(v.status, 1);
    for (const auto &p : points) {
      double lon, lat, z, t;
      // cct writes one line per input line in the same order, so reading in step with the points
      // pairs each result with its own input.
      ASSERT_EQ(std::fscanf(out, "%lf %lf %lf %lf", &lon, &lat, &z, &t), 4);
      double ours = 100;
      ASSERT_EQ(v.run(0, p.first, p.second, ours), 1);
      EXPECT_NEAR(ours, z, 1e-5) << p.first << " " << p.second;
    }
    std::fclose(out);
  }
}

}  // namespace
