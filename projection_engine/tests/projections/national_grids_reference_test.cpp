// Built-in Cassini (Palestine Grid, Israeli CS Grid) and Hotine (EOV)
// systems and a plain WGS 84 Cassini against PROJ's cs2cs at points across
// each area of use, edges included (tests/data/national_grids_reference.csv,
// tools/gen_national_grid_fixtures.py): grid coordinates within 1 mm, and
// the inverse within 1e-9 degrees of PROJ's and of the point the engine's
// own forward started from.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "../math/csv_fixture.h"
#include "pe/pe.h"
#include "pe/pe_factory.h"
#include "pe/projection_drivers.h"

namespace {

const char *kCassWgs84 =
    "PROJCS[\"Cassini_WGS_1984\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137."
    "0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Cassini\"],"
    "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\","
    "35.21208055555556],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",31.73409694444445],"
    "UNIT[\"Meter\",1.0]]";

pe_projcs_t *system_of(const std::string &name) {
  return name == "cass_wgs84" ? pe_projcs_from_string(kCassWgs84) : pe_factory_projcs(std::stoi(name));
}

TEST(National_grids_reference, cassini_and_eov_agree_with_cs2cs) {
  const pe_test::Csv_table t = pe_test::read_csv("national_grids_reference.csv");
  ASSERT_FALSE(t.rows.empty());
  std::map<std::string, pe_projcs_t *> systems;
  for (const auto &r : t.rows) {
    pe_projcs_t *&p = systems[r[0]];
    if (p == nullptr) p = system_of(r[0]);
    ASSERT_NE(p, nullptr) << r[0];
    const double in[2] = {std::stod(r[2]), std::stod(r[3])}, out[2] = {std::stod(r[4]), std::stod(r[5])};
    double c[1][2] = {{in[0], in[1]}};
    if (r[1] == "0") {
      ASSERT_EQ(pe_geog_to_proj(p, 1, c), 1) << r[0];
      EXPECT_NEAR(c[0][0], out[0], 1e-3) << r[0] << " " << in[0] << " " << in[1];
      EXPECT_NEAR(c[0][1], out[1], 1e-3) << r[0] << " " << in[0] << " " << in[1];
      // The inverse returns the point the forward started from.
      ASSERT_EQ(pe_proj_to_geog(p, 1, c), 1) << r[0];
      EXPECT_NEAR(c[0][0], in[0], 1e-9) << r[0] << " round trip " << in[0] << " " << in[1];
      EXPECT_NEAR(c[0][1], in[1], 1e-9) << r[0] << " round trip " << in[0] << " " << in[1];
    } else {
      ASSERT_EQ(pe_proj_to_geog(p, 1, c), 1) << r[0];
      EXPECT_NEAR(c[0][0], out[0], 1e-9) << r[0] << " " << in[0] << " " << in[1];
      EXPECT_NEAR(c[0][1], out[1], 1e-9) << r[0] << " " << in[0] << " " << in[1];
    }
  }
  for (auto &s : systems) pe_projcs_del(s.second);
}

}  // namespace
