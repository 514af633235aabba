// The definitions another writer puts in GeoPackages (tests/data/
// gpkg_definitions.txt) read as the engine's own systems of the same codes,
// projecting as PROJ does (tests/data/gpkg_definitions_points.csv) within 1 mm. Web Mercator is
// written there as Mercator on the datum's ellipsoid with a PROJ4 extension
// naming the sphere, and World Mercator with a scale factor in place of the
// standard parallel.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "../math/csv_fixture.h"
#include "../support/pe_owner.h"
#include "pe/pe.h"
#include "pe/pe_factory.h"
#include "pe/projection_drivers.h"

namespace {

std::map<int, std::string> written_definitions() {
  std::map<int, std::string> texts;
  std::ifstream in(pe_test::fixture_path("gpkg_definitions.txt"));
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    texts[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
  }
  return texts;
}

// Read as written, each text is a system; read under the registry's names
// (the texts' AUTHORITY elements name EPSG), it is the built-in system of
// its code.
TEST(Written_definitions, read_as_the_built_in_systems_of_their_codes) {
  const std::map<int, std::string> texts = written_definitions();
  ASSERT_EQ(texts.size(), 4u);
  pe_test::Owner own;
  for (const auto &entry : texts) {
    SCOPED_TRACE(entry.first);
    pe_errext_t err{};
    EXPECT_NE(own(pe_object_from_string_errext(entry.second.c_str(), &err)), nullptr) << err.message;
    void *registry = own(pe_object_from_string_auth(entry.second.c_str(), "EPSG"));
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(pe_factory_code(registry), entry.first);
  }
}

TEST(Written_definitions, project_as_the_reference_does) {
  const std::map<int, std::string> texts = written_definitions();
  const pe_test::Csv_table points = pe_test::read_csv("gpkg_definitions_points.csv");
  ASSERT_FALSE(points.rows.empty());
  pe_test::Owner own;
  std::map<int, pe_projcs_t *> systems;
  for (const auto &r : points.rows) {
    const int code = std::stoi(r[0]);
    SCOPED_TRACE(code);
    pe_projcs_t *&p = systems[code];
    if (!p) p = own(pe_projcs_from_string(texts.at(code).c_str()));
    ASSERT_NE(p, nullptr);
    double c[1][2] = {{std::stod(r[1]), std::stod(r[2])}};
    ASSERT_EQ(pe_geog_to_proj(p, 1, c), 1);
    EXPECT_NEAR(c[0][0], std::stod(r[3]), 1e-3) << r[1] << " " << r[2];
    EXPECT_NEAR(c[0][1], std::stod(r[4]), 1e-3) << r[1] << " " << r[2];
  }
}

// The one-parallel form on other scale factors: the parallel of that scale,
// and a scale factor no parallel has is refused as a missing parallel.
TEST(Written_definitions, scale_factor_of_mercator_becomes_its_parallel) {
  const std::string head =
      "PROJCS[\"m\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
      "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Mercator_1SP\"],"
      "PARAMETER[\"central_meridian\",0],PARAMETER[\"scale_factor\",";
  const std::string tail =
      "],PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]";
  pe_test::Owner own;
  // cos(phi1) / w(phi1) on WGS 84 at phi1 = 30 degrees.
  pe_projcs_t *p = own(pe_projcs_from_string((head + "0.8667510025721987" + tail).c_str()));
  ASSERT_NE(p, nullptr);
  double parm[PE_PARM_MAX];
  pe_projcs_parm_array(p, parm);
  EXPECT_NEAR(parm[3] / 0.0174532925199433, 30.0, 1e-9);
  pe_errext_t err{};
  EXPECT_EQ(own(pe_object_from_string_errext((head + "1.5" + tail).c_str(), &err)), nullptr);
  EXPECT_NE(std::string(err.message).find("Standard_Parallel_1"), std::string::npos) << err.message;
}

}  // namespace
