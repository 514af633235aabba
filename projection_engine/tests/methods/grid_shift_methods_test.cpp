// The NADCON, HARN and NTv2 method records: their codes and functions, the
// dataset parameter, the folder search order, and shifts through the
// geographic transformation driver on synthesized grids.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../grids/grid_files.h"
#include "../support/pe_owner.h"
#include "internal/geographic_transformation.h"
#include "pe/pe.h"
#include "pe/pe_factory.h"

namespace {

using pe_test::Data_home;
using pe_test::Nadcon_grid;
using pe_test::Owner;

// Checks the grid-based shift methods from their records up to the transformation driver, on grids
// whose node values follow linear formulas, so each expected shift can be worked out by hand. The
// grid files go into the folders of a Data_home, a transformation names its dataset by parameter,
// and pe_geog_to_geog shifts points in place, forward with a last argument of 0 and back with 1.
// The files must be written before the call that looks them up, so the tests that shift points
// write their grids first.
constexpr double kDeg = 0.017453292519943295;

// Latitude shift in arc-seconds at column c, row r. Being linear in both, it is reproduced exactly
// by bilinear interpolation between nodes as well as at them.
double las_node(int c, int r) { return 1 + 0.5 * c + 0.25 * r; }
// Longitude shift in arc-seconds, counted positive west: the driver tests expect it to be
// subtracted from an east-positive longitude.
double los_node(int c, int r) { return 2 - 0.75 * c + 0.5 * r; }

// The scale multiplies both files, so two pairs of the same name can be told apart by their
// shifts. A failed ASSERT here leaves only this helper, and the calling test carries on.
void write_pair(const Data_home &home, const std::string &dir, const std::string &name, double scale = 1) {
  Nadcon_grid g;
  ASSERT_TRUE(g.bytes(name, [&](int c, int r) {
                 return scale * las_node(c, r);
               }).save(home.path(dir, name + ".las")));
  ASSERT_TRUE(g.bytes(name, [&](int c, int r) {
                 return scale * los_node(c, r);
               }).save(home.path(dir, name + ".los")));
}

const char *kNad27 =
    "GEOGCS[\"NAD27\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\",6378206.4,294.9786982]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const char *kNad83 =
    "GEOGCS[\"NAD83\",DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// Returns null if either the parameter or the transformation cannot be made. On success the Owner
// holds the transformation, so callers must not delete it. The on_demand number is stored as the
// dataset parameter's value: 0 loads the grid into memory, 1 reads it as points are shifted.
pe_geogtran_t *grid_tran(Owner &own, const char *method, const char *dataset, double on_demand) {
  pe_parameter_t *p[PE_PARM_MAX] = {nullptr};
  pe_parameter_t *d = pe_parameter_new(dataset, on_demand);
  if (!d) return nullptr;
  // The array is indexed by parameter kind rather than packed, so the dataset must go into its own
  // slot and the others stay null.
  p[pe_parameter_index(d)] = d;
  pe_geogtran_t *t = pe_geogtran_new_errext("T", pe_geogcs_from_string(kNad27), pe_geogcs_from_string(kNad83),
                                            pe_methlist_method_from_name(method, nullptr), p, nullptr);
  return t ? own(t) : nullptr;
}

TEST(Grid_shift_methods, records_and_the_dataset_parameter) {
  struct Case {
    const char *name;
    int code;
    const char *authority;
  };
  for (const Case &c :
       {Case{"NADCON", 9613, "EPSG"}, Case{"HARN", 109613, "WEXO"}, Case{"NTv2", 9615, "EPSG"}}) {
    SCOPED_TRACE(c.name);
    const pe_mth_vector_t *r = pe_methlist_from_code(c.code);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, c.name);
    EXPECT_STREQ(r->authority, c.authority);
    ASSERT_TRUE(r->forward && r->inverse && r->constants && r->unload && r->defaults && r->valid &&
                r->usable);
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    pe_errext_t err;
    pe_err_clear(&err);
    // With every slot null the check has to fail, and the message must name the missing dataset.
    EXPECT_EQ(r->valid(parms, "T", &err), 0);
    EXPECT_EQ(err.number, 347);
    EXPECT_NE(std::string(err.message).find("Dataset_"), std::string::npos) << err.message;
    // The return value is the number of parameters created. The new one lands in slot 15 and
    // belongs to the caller, which is why the test deletes it.
    EXPECT_EQ(r->defaults(parms), 1);
    ASSERT_NE(parms[15], nullptr);
    EXPECT_EQ(r->valid(parms, "T", nullptr), 1);
    pe_parameter_del(parms[15]);
    // No transformation object: nothing to shift with.
    double p[1][2] = {{-99 * kDeg, 31 * kDeg}};
    EXPECT_EQ(r->forward(nullptr, nullptr, nullptr, nullptr, 1, p, nullptr), 0);
  }
}

TEST(Grid_shift_methods, usable_and_search_order) {
  Data_home home;
  write_pair(home, "nadcon", "conus");
  write_pair(home, "harn", "conus", 10);  // the same name, other shifts
  write_pair(home, "harn", "flhpgn");
  const pe_mth_vector_t *nadcon = pe_methlist_from_code(9613), *harn = pe_methlist_from_code(109613);
  ASSERT_TRUE(nadcon && harn);
  struct Case {
    const pe_mth_vector_t *r;
    const char *dataset;
    int usable;
  };
  // The flhpgn pair exists only under harn, so NADCON finding it proves that it falls back to that
  // folder. NADCON also matches an upper-case name to the lower-case files, while HARN is expected
  // not to.
  const Case cases[] = {{nadcon, "Dataset_conus", 1},  {nadcon, "Dataset_CONUS", 1},
                        {nadcon, "Dataset_flhpgn", 1}, {harn, "Dataset_flhpgn", 1},
                        {harn, "Dataset_FLHPGN", 0},   {nadcon, "Dataset_none", 0}};
  for (const Case &c : cases) {
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    parms[15] = pe_parameter_new(c.dataset, 0);
    ASSERT_NE(parms[15], nullptr) << c.dataset;
    EXPECT_EQ(c.r->usable(&parms), c.usable) << c.r->name << " " << c.dataset;
    pe_parameter_del(parms[15]);
  }

  // Each method loads the pair of its own folder first.
  Owner own;
  pe_geogtran_t *tn = grid_tran(own, "NADCON", "Dataset_conus", 0),
                *th = grid_tran(own, "HARN", "Dataset_conus", 0);
  ASSERT_TRUE(tn && th);
  // This point falls on node (1, 1), where the latitude shift is 1 + 0.5 + 0.25 = 1.75
  // arc-seconds. NADCON must add 1.75 and HARN 17.5, which shows whose conus pair was read.
  double a[1][2] = {{-99, 31}}, b[1][2] = {{-99, 31}};
  ASSERT_EQ(pe_geog_to_geog(tn, 1, a, nullptr, 0), 1);
  ASSERT_EQ(pe_geog_to_geog(th, 1, b, nullptr, 0), 1);
  EXPECT_NEAR(a[0][1], 31 + las_node(1, 1) / 3600, 1e-11);
  EXPECT_NEAR(b[0][1], 31 + 10 * las_node(1, 1) / 3600, 1e-11);
}

TEST(Grid_shift_methods, driver_shifts_in_memory_and_on_demand) {
  Data_home home;
  write_pair(home, "nadcon", "conus");
  // Both ways of reading the grid must give the same results, so the same checks run for each.
  for (double on_demand : {0.0, 1.0}) {
    SCOPED_TRACE(on_demand);
    Owner own;
    pe_geogtran_t *t = grid_tran(own, "NADCON", "Dataset_conus", on_demand);
    ASSERT_NE(t, nullptr);
    double p[2][2] = {{-98.5, 30.5}, {-50, 31}};  // the second lies off the grid
    // Only the point on the grid is counted. The other does not make the call fail and keeps its
    // coordinates exactly.
    EXPECT_EQ(pe_geog_to_geog(t, 2, p, nullptr, 0), 1);
    // Bilinear in (col, row) with both node functions linear: the value at
    // the cell centre (1.5, 0.5).
    EXPECT_NEAR(p[0][0], -98.5 - (2 - 0.75 * 1.5 + 0.5 * 0.5) / 3600, 1e-11);
    // The latitude gains 1 + 0.75 + 0.125 = 1.875 arc-seconds, and the longitude above loses 2 -
    // 1.125 + 0.25 = 1.125.
    EXPECT_NEAR(p[0][1], 30.5 + (1 + 0.5 * 1.5 + 0.25 * 0.5) / 3600, 1e-11);
    EXPECT_EQ(p[1][0], -50);
    EXPECT_EQ(pe_geog_to_geog(t, 1, p, nullptr, 1), 1);
    EXPECT_NEAR(p[0][0], -98.5, 1e-11);
    EXPECT_NEAR(p[0][1], 30.5, 1e-11);
  }
  // A dataset that is not there fails for good.
  Owner own;
  // Construction succeeds without the files. The failure shows up at the first shift, as -1 rather
  // than a count of 0, and the point is left as it was.
  pe_geogtran_t *missing = grid_tran(own, "NADCON", "Dataset_nowhere", 0);
  ASSERT_NE(missing, nullptr);
  double p[1][2] = {{-98.5, 30.5}};
  EXPECT_EQ(pe_geog_to_geog(missing, 1, p, nullptr, 0), -1);
  EXPECT_EQ(p[0][0], -98.5);
}

TEST(Grid_shift_methods, ntv2_usable_and_through_the_driver) {
  Data_home home;
  // Synthetic OSGB36 grid over Great Britain's south-east, under the name
  // the OSGB36 to WGS 84 grid transformation 7710 (the OSTN15 grid) carries.
  pe_test::Ntv2_file f = pe_test::ntv2_tree();
  f.grids[0].lat_min = 50, f.grids[0].lat_max = 54, f.grids[0].lon_min = -2, f.grids[0].lon_max = 2;
  // Keeping only the first grid means no other grid in the tree can supply the shift for the test
  // point.
  f.grids.resize(1);
  ASSERT_TRUE(f.bytes().save(home.path("ntv2", "OSTN15_NTv2_OSGBtoETRS.gsb")));
  const pe_mth_vector_t *r = pe_methlist_from_code(9615);
  ASSERT_NE(r, nullptr);
  for (const char *name :
       {"Dataset_OSTN15_NTv2_OSGBtoETRS", "Dataset_ostn15_ntv2_osgbtoetrs", "Dataset_other"}) {
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    parms[15] = pe_parameter_new(name, 0);
    EXPECT_EQ(r->usable(&parms), std::string(name) != "Dataset_other" ? 1 : 0) << name;
    pe_parameter_del(parms[15]);
  }
  for (int in_memory : {1, 0}) {
    // The first pass uses the factory's transformation as it comes; the second replaces it with
    // one built by hand.
    pe_geogtran_t *t = pe_factory_geogtran(7710);
    ASSERT_NE(t, nullptr);
    if (!in_memory) {
      // The dataset value asks for reading on demand.
      pe_geogtran_del(t);
      pe_parameter_t *p[PE_PARM_MAX] = {nullptr};
      p[15] = pe_parameter_new("Dataset_OSTN15_NTv2_OSGBtoETRS", 1);
      const char *osgb =
          "GEOGCS[\"GCS_OSGB_1936\",DATUM[\"D_OSGB_1936\",SPHEROID[\"Airy_1830\",6377563.396,299.3249646]],"
          "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
      t = pe_geogtran_new_errext("T", pe_geogcs_from_string(osgb), pe_geogcs_from_string(kNad83),
                                 pe_methlist_method_from_name("NTv2", nullptr), p, nullptr);
      ASSERT_NE(t, nullptr);
    }
    double pt[1][2] = {{0.5, 51.5}};
    EXPECT_EQ(pe_geog_to_geog(t, 1, pt, nullptr, 0), 1) << in_memory;
    // At 0.5 E, 51.5 N the longitude shift is 2 - 0.125 = 1.875 arc-seconds, positive west and so
    // subtracted; the latitude gains 1 + 25.75 = 26.75.
    EXPECT_NEAR(pt[0][0], 0.5 - (2 - 0.25 * 0.5) / 3600, 1e-11);
    EXPECT_NEAR(pt[0][1], 51.5 + (1 + 0.5 * 51.5) / 3600, 1e-11);
    EXPECT_EQ(pe_geog_to_geog(t, 1, pt, nullptr, 1), 1);
    EXPECT_NEAR(pt[0][0], 0.5, 1e-11);
    EXPECT_NEAR(pt[0][1], 51.5, 1e-11);
    // No Owner holds this transformation, so each pass deletes its own.
    pe_geogtran_del(t);
  }
}

}  // namespace
