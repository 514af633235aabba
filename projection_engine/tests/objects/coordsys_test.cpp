// Geodetic parts, geographic and projected coordinate systems.

#include <gtest/gtest.h>

#include <cstdio>

#include "coordsys_fixture.h"

namespace {

// Spelled exactly as the writer prints it with the authority flag, so the round trip can compare
// bytes. Other tests cut or replace pieces of it by searching for their text, so a change here
// must keep those pieces findable.
const char *kUtm =
    "PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\","
    "0.0],"
    "PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_"
    "Origin\",0.0],"
    "UNIT[\"Meter\",1.0],AUTHORITY[\"EPSG\",32633]]";

// Returns a copy of the text written into the local buffer. With flags 0 the writer leaves the
// AUTHORITY out; 0x1 includes it.
std::string text(void *obj, int flags = 0) {
  char buf[PE_BUFFER_MAX];
  pe_object_to_string_ext(obj, flags, buf);
  return buf;
}

TEST(PeGeodetic, SpheroidConstructionAndSnapping) {
  pe_test::Owner own;
  pe_errext_t err;
  // own hands back the pointer it is given, null included, so a construction that is expected to
  // fail can be wrapped too. The axis of 0 is the refused value, and the message is the name
  // followed by that value.
  pe_spheroid_t *s = own(pe_spheroid_new_errext("S", 0, 0, &err));
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(err.number, 302);
  EXPECT_STREQ(err.message, "S: 0.000000");
  // Both ends of the flattening range, 0 and 1, are accepted.
  for (double f : {0.0, 1.0}) {
    s = own(pe_spheroid_new("S", 1, f));
    EXPECT_NE(s, nullptr);
  }
  // A null spheroid reads as the unit sphere: both of its axes are 1.
  EXPECT_EQ(pe_spheroid_axis(nullptr), 1.0);
  EXPECT_EQ(pe_spheroid_semiminor_axis(nullptr), 1.0);

  // The inverse flattening is rounded to 298.2572, yet the axis and the nearby value are
  // recognised, and the flattening becomes exactly 1 / 298.257223563.
  s = own(pe_spheroid_from_string("SPHEROID[\"WGS_1984\",6378137.0,298.2572]"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pe_spheroid_flattening(s), 1 / 298.257223563);
  EXPECT_EQ(pe_spheroid_status(s), 2);
  // An axis that is 0.1 longer is no longer recognised, so both values stay as written.
  s = own(pe_spheroid_from_string("SPHEROID[\"WGS_1984\",6378137.1,298.2572]"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pe_spheroid_flattening(s), 1 / 298.2572);
  EXPECT_EQ(pe_spheroid_axis(s), 6378137.1);
  // An inverse flattening of 0 stands for a sphere instead of causing a division by zero. One of
  // 1e12 would give a flattening of 1e-12, which is taken as 0 as well.
  for (const char *sphere : {"ELLIPSOID[\"x\",1,0]", "SPHEROID[\"x\",1,1e12]"}) {
    s = own(pe_spheroid_from_string(sphere));
    ASSERT_NE(s, nullptr) << sphere;
    EXPECT_EQ(pe_spheroid_flattening(s), 0.0);
  }
  // The second number is an inverse flattening, so 0.5 would mean a flattening of 2, outside the
  // range 0 to 1. A value that is absent has an error number of its own, apart from one that is
  // out of range.
  const struct {
    const char *text;
    int number;
  } bad[] = {{"SPHEROID[\"x\",6378137,0.5]", 421},
             {"SPHEROID[\"x\",6378137,-300]", 421},
             {"SPHEROID[\"x\",6378137]", 459},
             {"SPHEROID[\"x\",0,300]", 420},
             // Too large for a double: an infinite axis.
             {"SPHEROID[\"x\",1e999,300]", 420}};
  for (const auto &b : bad) {
    EXPECT_EQ(pe_spheroid_from_string_errext(b.text, &err), nullptr) << b.text;
    EXPECT_EQ(err.number, b.number) << b.text;
  }
  // The infinite axis is refused by the constructor and the XML reader as well, not just by the
  // text reader.
  EXPECT_EQ(pe_spheroid_new_errext("S", HUGE_VAL, 0, &err), nullptr);
  EXPECT_EQ(
      pe_xml_buf_to_object(0, "<SPHEROID name=\"x\" axis=\"1e999\" flattening=\"300\"/>", nullptr, &err),
      nullptr);
  // The table must hold code 7030 once, so that a lookup by this code has a single answer.
  int rows = 0;
  for (int i = 0; i < pe_spheroid_tbl_cnt; ++i)
    if (pe_spheroid_tbl[i].code == 7030) ++rows;
  EXPECT_EQ(rows, 1);
}

// The flattening is judged by its effect on the quarter meridian, about a * pi / 4 metres per unit
// of flattening. A change of 1e-13 moves it by some 0.0000005 m and is ignored; 1/298 against
// 1/298.257223563 moves it by about 14.5 m and is not. The names differ in case alone and still
// match.
TEST(PeGeodetic, SpheroidEqualityByQuarterMeridian) {
  pe_test::Owner own;
  pe_spheroid_t *a = own(pe_spheroid_new("S", 6378137.0, 1 / 298.257223563));
  pe_spheroid_t *b = own(pe_spheroid_new("s", 6378137.0, 1 / 298.257223563 + 1e-13));
  pe_spheroid_t *c = own(pe_spheroid_new("S", 6378137.0, 1 / 298.0));
  EXPECT_EQ(pe_spheroid_eq(a, b), 1);
  EXPECT_EQ(pe_spheroid_eq(a, c), 0);
}

TEST(PeGeodetic, DatumPrimeMeridianAndVerticalDatum) {
  pe_test::Owner own;
  // Makes a new spheroid for every datum, so the three datums compared below differ in nothing but
  // their names.
  auto datum = [](const char *name) {
    return pe_datum_new(name, pe_spheroid_new("WGS_1984", 6378137.0, 1 / 298.257223563));
  };
  pe_datum_t *d1 = own(datum("D_WGS_1984"));
  pe_datum_t *d2 = own(datum("WGS_1984"));
  pe_datum_t *d3 = own(datum("d_WGS_1984"));
  // The prefix "D_" is disregarded in a comparison, but only in this exact case: "d_WGS_1984"
  // equals neither the prefixed nor the bare name.
  EXPECT_EQ(pe_datum_eq(d1, d2), 1);
  EXPECT_EQ(pe_datum_eq(d1, d3), 0);
  EXPECT_EQ(pe_datum_eq(d2, d3), 0);

  pe_errext_t err;
  pe_spheroid_t *notsph = nullptr;
  EXPECT_EQ(pe_datum_new_errext("D", notsph, &err), nullptr);
  EXPECT_EQ(err.number, 327);
  EXPECT_STREQ(err.message, "Null or invalid spheroid object argument: D");
  EXPECT_EQ(pe_datum_from_string_errext("DATUM[\"D\"]", &err), nullptr);
  EXPECT_EQ(err.number, 442);
  // The reader corrects this name, given with this spheroid, by appending "_67".
  pe_datum_t *hk =
      own(pe_datum_from_string("DATUM[\"D_Hong_Kong_1963\",SPHEROID[\"International_1924\",6378388,297]]"));
  char name[PE_NAME_LEN];
  EXPECT_STREQ(pe_datum_name(hk, name), "D_Hong_Kong_1963_67");

  // Half a degree beyond the limit of 180.
  EXPECT_EQ(pe_primem_new_errext("P", 180.5, &err), nullptr);
  EXPECT_EQ(err.number, 301);
  // The second AUTHORITY makes the element invalid even though the first one alone would read.
  EXPECT_EQ(pe_primem_from_string_errext(
                "PRIMEM[\"Greenwich\",0.0,AUTHORITY[\"EPSG\",8901],AUTHORITY[\"EPSG\",1]]", &err),
            nullptr);
  EXPECT_EQ(err.number, 403);
  EXPECT_EQ(pe_primem_longitude(nullptr), 0.0);

  // An empty name yields an object and also sets an error number. A caller must therefore judge
  // success by the pointer, not by err.number.
  pe_vdatum_t *v = own(pe_vdatum_new_errext("", &err));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(err.number, 321);
  // The kind is the element's, whatever a name mentions.
  for (const char *t : {"DATUM[\"my_VDATUM\",SPHEROID[\"s\",1,0]]", "DATUM[\"D_vdatum\",SPHEROID[\"s\",1,0]]",
                        "DATUM[\"D (vdatum)\",SPHEROID[\"s\",1,0]]"}) {
    void *hd = own(pe_hvdatum_from_string_errext(t, &err));
    EXPECT_TRUE(pe_datum_p(hd)) << t << " " << err.number;
  }
  void *vd = own(pe_hvdatum_from_string("VDATUM[\"NAVD88\"]"));
  EXPECT_TRUE(pe_vdatum_p(vd));
  EXPECT_TRUE(pe_vdatum_p(own(pe_hvdatum_from_string("VDATUM[\"datum (1)\"]"))));
  // The other keyword of a vertical datum, alone or in its system.
  for (const char *t : {"VERT_DATUM[\"NAVD88\",2005]", "VERT_DATUM[\"NAVD88\",2005,AUTHORITY[\"EPSG\",5103]]",
                        "VERTCS[\"V (x)\",VERT_DATUM[\"NAVD88\",2005],UNIT[\"Meter\",1.0]]",
                        // A name spelling the first keyword apart.
                        "VERTCS[\"V (datum [x])\",VERT_DATUM[\"NAVD88\",2005],UNIT[\"Meter\",1.0]]"}) {
    // The general reader and the vertical one must agree on each text. The cast gives both
    // pointers the type void *, which the braced list needs to form one element type.
    for (void *hd : {own(pe_hvdatum_from_string_errext(t, &err)),
                     static_cast<void *>(own(pe_vdatum_from_string_errext(t, &err)))}) {
      EXPECT_TRUE(pe_vdatum_p(hd)) << t << " " << err.number;
      EXPECT_STREQ(pe_object_name(hd, name), "NAVD88") << t;
    }
  }
}

// The flag bits combine: 0x1 writes the authority, 0x2 suppresses it even when 0x1 is set, 0x100
// lays the text out with spaces and 0x200 with tabs.
TEST(PeGeogcs, RoundTripByteForByte) {
  pe_test::Owner own;
  pe_geogcs_t *g = own(pe_geogcs_from_string(kGcs));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pe_geogcs_status(g), 2);
  EXPECT_EQ(text(g, 0x1), kGcs);
  // Cuts the authority together with the closing bracket of GEOGCS, then puts that bracket back.
  const std::string without =
      std::string(kGcs).substr(0, std::strlen(kGcs) - std::strlen(",AUTHORITY[\"EPSG\",4326]]")) + "]";
  EXPECT_EQ(text(g, 0), without);
  EXPECT_EQ(text(g, 0x3), without);
  EXPECT_EQ(
      text(g, 0x101),
      "GEOGCS[\"GCS_WGS_1984\",\n DATUM[\"D_WGS_1984\",\n  SPHEROID[\"WGS_1984\", 6378137.0, "
      "298.257223563]],\n"
      " PRIMEM[\"Greenwich\", 0.0],\n UNIT[\"Degree\", 0.0174532925199433],\n AUTHORITY[\"EPSG\", 4326]]");
  // rfind with position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(text(g, 0x201).rfind("GEOGCS[\"GCS_WGS_1984\",\n\tDATUM[\"D_WGS_1984\",\n\t\tSPHEROID", 0), 0u);
  const std::string laid = text(g, 0x101);
  char buf[PE_BUFFER_MAX];
  // The size is enough for the compact text but not for the laid-out one. The call still returns
  // the full length the text would need and leaves the buffer empty, so nothing truncated can be
  // taken for a definition.
  EXPECT_EQ(pe_geogcs_to_string_len(g, 0x101, static_cast<int>(std::strlen(kGcs)) + 1, buf),
            static_cast<int>(laid.size()));  // the laid-out text does not fit
  EXPECT_STREQ(buf, "");
  // A negative size writes nothing and returns 0.
  EXPECT_EQ(pe_geogcs_to_string_len(g, 0x2, -1, buf), 0);
}

TEST(PeGeogcs, MissingAndDuplicateParts) {
  pe_errext_t err;
  // In order: no prime meridian, no datum, and a unit given twice. The repeat is an error even
  // though both units are identical.
  const struct {
    const char *text;
    int number;
  } bad[] = {
      {"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1,0]],UNIT[\"Degree\",0.0174532925199433]]", 440},
      {"GEOGCS[\"G\",UNIT[\"Degree\",0.0174532925199433]]", 431},
      {"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1,0]],PRIMEM[\"P\",0],UNIT[\"Degree\",1],UNIT[\"Degree\",1]]",
       401},
  };
  for (const auto &b : bad) {
    EXPECT_EQ(pe_geogcs_from_string_errext(b.text, &err), nullptr) << b.text;
    EXPECT_EQ(err.number, b.number) << b.text;
  }
}

TEST(PeGeogcs, NameCorrectionsOnlyOnTheirOwn) {
  pe_test::Owner own;
  // The name is corrected to "GCS_Carthage_Grad" when the system is in grads and is read by
  // itself. The two conditions are then varied one at a time: first the system is nested in a
  // PROJCS, then its unit becomes the degree.
  const char *carthage =
      "GEOGCS[\"GCS_Carthage\",DATUM[\"D_Carthage\",SPHEROID[\"Clarke_1880_IGN\",6378249.2,293.46602]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Grad\",0.01570796326794897]]";
  char name[PE_NAME_LEN];
  pe_geogcs_t *g = own(pe_geogcs_from_string(carthage));
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(pe_geogcs_name(g, name), "GCS_Carthage_Grad");
  // The reader for either kind of coordinate system applies the same correction as the geographic
  // one.
  void *cs = own(pe_coordsys_from_string(carthage));
  EXPECT_STREQ(pe_coordsys_name(cs, name), "GCS_Carthage_Grad");
  const std::string pcs =
      std::string("PROJCS[\"P\",") + carthage +
      ",PROJECTION[\"Mercator\"],PARAMETER[\"False_Easting\",0],PARAMETER[\"False_Northing\",0],"
      "PARAMETER[\"Central_Meridian\",0],PARAMETER[\"Standard_Parallel_1\",0],UNIT[\"Meter\",1.0]]";
  pe_projcs_t *p = own(pe_projcs_from_string(pcs.c_str()));
  ASSERT_NE(p, nullptr);
  // Inside a projected system the name stays as it was written.
  EXPECT_STREQ(pe_geogcs_name(pe_projcs_geogcs(p), name), "GCS_Carthage");
  std::string degree = carthage;
  degree.replace(degree.find("UNIT[\"Grad\",0.01570796326794897]"),
                 std::strlen("UNIT[\"Grad\",0.01570796326794897]"), "UNIT[\"Degree\",0.0174532925199433]");
  g = own(pe_geogcs_from_string(degree.c_str()));
  EXPECT_STREQ(pe_geogcs_name(g, name), "GCS_Carthage");
}

TEST(PeGeogcs, EqualityAndClones) {
  pe_test::Owner own;
  pe_geogcs_t *a = own(pe_geogcs_from_string(kGcs));
  // Sets the code as well as the authority, so that the clones below can show whether they keep or
  // drop it.
  pe_geogcs_code_set(a, 4326, 0, "EPSG", "");
  std::string other = kGcs;
  // find returns the first occurrence, which is the system's own name; the datum and spheroid
  // names further on are left alone.
  other.replace(other.find("GCS_WGS_1984"), 12, "WGS_1984");
  pe_geogcs_t *b = own(pe_geogcs_from_string(other.c_str()));
  other.replace(other.find("WGS_1984"), 8, "gcs_WGS_1984");
  pe_geogcs_t *c = own(pe_geogcs_from_string(other.c_str()));
  EXPECT_EQ(pe_geogcs_eq(a, b), 1);
  // As with datums, the prefix counts as absent only in its exact case: "GCS_" is disregarded,
  // "gcs_" is not.
  EXPECT_EQ(pe_geogcs_eq(a, c), 0);

  pe_unit_t *grad = own(pe_angunit_new("Grad", 0.015707963267948967));
  // With another unit the system is no longer the one its code stands for. The clone therefore
  // loses code and authority, and its status drops from 2 to 1.
  pe_geogcs_t *alt = own(pe_geogcs_clone_alterunits(a, grad));
  EXPECT_EQ(pe_geogcs_code(alt), -1);
  EXPECT_EQ(pe_geogcs_status(alt), 1);
  EXPECT_EQ(pe_geogcs_authority(alt), nullptr);
  EXPECT_EQ(pe_angunit_factor(pe_geogcs_unit(alt)), 0.015707963267948967);
  // A null unit asks for no change, so the clone keeps its code.
  pe_geogcs_t *full = own(pe_geogcs_clone_alterunits(a, nullptr));
  EXPECT_EQ(pe_geogcs_code(full), 4326);
  char an[PE_NAME_LEN];
  pe_geogcs_t *cl = own(pe_geogcs_clone(a));
  EXPECT_STREQ(pe_authority_name(pe_geogcs_authority(cl), an), "EPSG");
  EXPECT_EQ(text(cl, 1), kGcs);
}

TEST(PeProjcs, ReadsWritesAndFillsTheParameterArray) {
  pe_test::Owner own;
  pe_projcs_t *p = own(pe_projcs_from_string(kUtm));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(text(p, 1), kUtm);
  double a[PE_PARM_MAX];
  // The array has fixed slots whatever the order in the text: here 0 holds the false easting, 2
  // the central meridian and 5 the scale factor. Angles are converted to radians, so 15 degrees is
  // compared after multiplying by pi / 180.
  pe_projcs_parm_array(p, a);
  EXPECT_EQ(a[0], 500000.0);
  EXPECT_DOUBLE_EQ(a[2], 15.0 * 0.017453292519943295);
  EXPECT_EQ(a[5], 0.9996);

  // One parallel of 30 degrees is given and no scale factor. Slots 3 and 4 both come out as
  // 0.5235987755982988, which is 30 degrees in radians, and slot 5 takes the default of 1. The
  // linear unit does not affect the angles.
  const char *lcc =
      "PROJCS[\"L\",GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],PRIMEM[\"P\",0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Lambert_Conformal_Conic\"],"
      "PARAMETER[\"Central_Meridian\",0],PARAMETER[\"Standard_Parallel_1\",30],UNIT[\"Foot\",0.3048]]";
  pe_errext_t err;
  p = own(pe_projcs_from_string_errext(lcc, &err));
  ASSERT_NE(p, nullptr) << err.message;
  pe_projcs_parm_array(p, a);
  EXPECT_EQ(a[3], 0.5235987755982988);
  EXPECT_EQ(a[4], 0.5235987755982988);
  EXPECT_EQ(a[5], 1.0);
}

TEST(PeProjcs, ParameterErrors) {
  const std::string head =
      "PROJCS[\"P\",GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],PRIMEM[\"P\",0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator\"],";
  // Three kinds of error: a name that is unknown, a known name that this projection does not take,
  // and a repeat. Longitude_Of_Origin after Central_Meridian counts as a repeat because both names
  // mean the same parameter. The message names the system and then the parameter at fault.
  const struct {
    const char *parms;
    int number;
    const char *message;
  } cases[] = {
      {"PARAMETER[\"Foo\",1]", 423, "P: Foo"},
      {"PARAMETER[\"X_Axis_Translation\",0]", 424, "P: X_Axis_Translation"},
      {"PARAMETER[\"Central_Meridian\",0],PARAMETER[\"Central_Meridian\",0]", 411, "P: Central_Meridian"},
      {"PARAMETER[\"Central_Meridian\",0],PARAMETER[\"Longitude_Of_Origin\",0]", 411,
       "P: Longitude_Of_Origin"},
  };
  for (const auto &c : cases) {
    pe_errext_t err;
    const std::string t = head + c.parms + ",UNIT[\"Meter\",1]]";
    EXPECT_EQ(pe_projcs_from_string_errext(t.c_str(), &err), nullptr) << c.parms;
    EXPECT_EQ(err.number, c.number) << c.parms;
    EXPECT_STREQ(err.message, c.message);
    EXPECT_EQ(pe_projcs_from_string(t.c_str()), nullptr);  // without a record too
  }
}

TEST(PeProjcs, BritishNationalGridCorrection) {
  pe_test::Owner own;
  // The scale factor is written with nine decimals, 0.999601272. Read as a system by itself, it is
  // replaced by the fuller 0.9996012717; slot 5 holds it.
  std::string bng =
      "PROJCS[\"British_National_Grid\",GEOGCS[\"GCS_OSGB_1936\",DATUM[\"D_OSGB_1936\",SPHEROID[\"Airy_"
      "1830\","
      "6377563.396,299.3249646]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
      "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",400000.0],"
      "PARAMETER[\"False_Northing\",-100000.0],PARAMETER[\"Central_Meridian\",-2.0],"
      "PARAMETER[\"Scale_Factor\",0.999601272],PARAMETER[\"Latitude_Of_Origin\",49.0],UNIT[\"Meter\",1.0]]";
  pe_projcs_t *p = own(pe_projcs_from_string(bng.c_str()));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pe_parameter_value(pe_projcs_parameters_ptr(p)[5]), 0.9996012717);
  // As part of a combined text the same system keeps the value it was given.
  const std::string compound = "COMPD_CS[\"C\"," + bng + "]";
  pe_hvcoordsys_t *h = own(pe_hvcoordsys_from_string(compound.c_str()));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(
      pe_parameter_value(pe_projcs_parameters_ptr(static_cast<pe_projcs_t *>(pe_hvcoordsys_coordsys(h)))[5]),
      0.999601272);
  // A central meridian off by 0.0000001 degrees is enough to stop the correction, because the
  // parameters no longer match the known grid.
  bng.replace(bng.find("-2.0"), 4, "-2.0000001");
  p = own(pe_projcs_from_string(bng.c_str()));
  EXPECT_EQ(pe_parameter_value(pe_projcs_parameters_ptr(p)[5]), 0.999601272);
}

TEST(PeProjcs, ConstantsStates) {
  pe_test::Owner own;
  pe_projcs_t *p = own(custom_projcs());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pe_projection_code(pe_projcs_projection(p)), -1);
  // The counter and the result are globals shared with other tests, so they are set here before
  // use.
  g_const_calls = 0;
  g_const_result = -1;
  EXPECT_EQ(pe_projcs_load_constants(p), 0);
  // The failure is remembered as -1, distinct from 0 for constants not loaded yet.
  EXPECT_EQ(pe_projcs_constants_status(p), -1);
  EXPECT_EQ(pe_projcs_load_constants(p), 0);
  EXPECT_EQ(g_const_calls.load(), 1);  // a failure is not retried
  // Unloading also clears a remembered failure. The next load calls the callback again, which
  // brings the count to 2.
  pe_projcs_unload_constants(p);
  EXPECT_EQ(pe_projcs_constants_status(p), 0);
  g_const_result = 8;
  EXPECT_EQ(pe_projcs_load_constants(p), 1);
  EXPECT_EQ(pe_projcs_isconstloaded(p), 1);
  EXPECT_EQ(g_const_calls.load(), 2);
  pe_projcs_t *c = own(pe_projcs_clone(p));
  // A clone does not take over the loaded constants; it starts in the unloaded state.
  EXPECT_EQ(pe_projcs_constants_status(c), 0);
}

TEST(PeProjcs, EqualityAndUnits) {
  pe_test::Owner own;
  pe_projcs_t *a = own(pe_projcs_from_string(kUtm));
  pe_projcs_code_set(a, 32633, 0, "EPSG", "");
  std::string renamed = kUtm;
  renamed.replace(renamed.find("WGS_1984_UTM_Zone_33N"), 21, "Other");
  pe_projcs_t *b = own(pe_projcs_from_string(renamed.c_str()));
  // The eqnn form leaves the system's name out of the comparison, while eq includes it.
  EXPECT_EQ(pe_projcs_eqnn(a, b), 1);
  EXPECT_EQ(pe_projcs_eq(a, b), 0);
  std::string nofn = kUtm;
  // Removes the parameter with its trailing comma, so the remaining text is still well formed.
  nofn.replace(nofn.find("PARAMETER[\"False_Northing\",0.0],"),
               std::strlen("PARAMETER[\"False_Northing\",0.0],"), "");
  pe_projcs_t *c = own(pe_projcs_from_string(nofn.c_str()));
  EXPECT_EQ(pe_projcs_eq(a, c), 1);  // an explicit default equals an absent parameter

  pe_unit_t *ft = own(pe_linunit_new("Foot", 0.3048));
  // The false easting is a length in the system's unit, so it is rescaled to keep its place on the
  // ground: 500000 m becomes about 1640419.95 ft. The clone drops the code, since it is a
  // different system now.
  pe_projcs_t *f = own(pe_projcs_clone_alterunits(a, ft, nullptr));
  ASSERT_NE(f, nullptr);
  EXPECT_DOUBLE_EQ(pe_parameter_value(pe_projcs_parameters_ptr(f)[0]), 500000.0 / 0.3048);
  EXPECT_EQ(pe_projcs_code(f), -1);
  // With both units null nothing changes, and the code survives.
  pe_projcs_t *same = own(pe_projcs_clone_alterunits(a, nullptr, nullptr));
  EXPECT_EQ(pe_projcs_code(same), 32633);

  // An infinite value equals no finite one: not the parameter it stands
  // beside, nor the default an absent parameter stands for, nor a unit.
  pe_projcs_t *far_east = own(pe_projcs_from_string(kUtm));
  // Slot 0 is the false easting and slot 1, used below, the false northing.
  pe_parameter_value_set(pe_projcs_parameters_ptr(far_east)[0], HUGE_VAL);
  EXPECT_EQ(pe_projcs_eq(a, far_east), 0);
  pe_projcs_t *far_north = own(pe_projcs_from_string(kUtm));
  pe_parameter_value_set(pe_projcs_parameters_ptr(far_north)[1], -HUGE_VAL);
  // c has no false northing, so the infinity is compared with the default of 0.
  EXPECT_EQ(pe_projcs_eq(c, far_north), 0);
  // An infinity still equals itself, so a system holding one remains equal to itself.
  EXPECT_EQ(pe_projcs_eq(far_north, far_north), 1);
  // An infinite factor comes back unchanged instead of being matched to a known unit.
  EXPECT_EQ(pe_linunit_validate(HUGE_VAL, nullptr), HUGE_VAL);
  EXPECT_EQ(pe_angunit_validate(-HUGE_VAL, nullptr), -HUGE_VAL);
}

TEST(PeProjcs, ParameterValuesOfNoFiniteNumberAreRefused) {
  // "nan", "inf" and numbers too large for a double give no value a system
  // can compute with: refused as a missing value is, alone, in the systems
  // that hold parameters, and in XML.
  pe_test::Owner own;
  // The @ marks the place where each value is inserted. Every template contains exactly one.
  const std::string vertcs =
      "VERTCS[\"V\",VDATUM[\"VD\"],PARAMETER[\"Vertical_Shift\",@],UNIT[\"Meter\",1.0]]";
  const std::string geogtran = std::string("GEOGTRAN[\"T\",") + kGcs + "," + kGcs +
                               ",METHOD[\"Geocentric_Translation\"],PARAMETER[\"X_Axis_Translation\",@],"
                               "PARAMETER[\"Y_Axis_Translation\",0.0],PARAMETER[\"Z_Axis_Translation\",0.0]]";
  std::string projcs = kUtm;
  projcs.replace(projcs.find("500000.0"), 8, "@");
  const std::string texts[] = {"PARAMETER[\"False_Easting\",@]", projcs, vertcs, geogtran,
                               "<PARAMETER name=\"False_Easting\" value=\"@\"/>"};
  // Takes the template by value, so the replacement changes a copy and the template can be used
  // again for the next value.
  auto with = [](std::string t, const char *value) { return t.replace(t.find('@'), 1, value); };
  pe_errext_t err;
  for (const std::string &t : texts) {
    // The hexadecimal form 0x1p1024 is two to the power 1024, just beyond the largest double.
    // Signs and spellings in mixed case are covered too.
    for (const char *value : {"1e999", "-1e999", "nan", "-NaN", "inf", "-Infinity", "0x1p1024"}) {
      const std::string bad = with(t, value);
      SCOPED_TRACE(bad);
      EXPECT_EQ(own(pe_object_from_string_errext(bad.c_str(), &err)), nullptr);
      EXPECT_EQ(err.number, PE_ERR_MISSING_PARAMETER_VALUE_IN_WKT_STRING);
    }
    // The ends of the finite doubles still read, to the bit.
    for (double value : {1.7976931348623157e308, -4.9406564584124654e-324}) {
      char number[40];
      // Seventeen significant digits are enough to get the same double back. The values are the
      // largest finite double and the negative of the smallest subnormal one, so neither may
      // overflow or be flushed to zero.
      std::snprintf(number, sizeof number, "%.17g", value);
      const std::string good = with(t, number);
      SCOPED_TRACE(good);
      void *o = own(pe_object_from_string_errext(good.c_str(), &err));
      ASSERT_NE(o, nullptr) << err.number;
      // The value itself is compared for a parameter read alone, from text or XML. For the larger
      // systems it is enough that they read.
      if (pe_parameter_p(o)) {
        EXPECT_EQ(pe_parameter_value(static_cast<pe_parameter_t *>(o)), value);
      }
    }
  }
}

TEST(PeProjcs, ProjcsNamedWithVertcsStaysProjected) {
  pe_test::Owner own;
  std::string t = kUtm;
  // "VERT-CS" spells the vertical keyword once its hyphen is skipped, so a plain search for the
  // keyword would find it inside this name.
  t.replace(t.find("WGS_1984_UTM_Zone_33N"), 21, "My_VERT-CS_Grid");
  void *o = own(pe_object_from_string(t.c_str()));
  EXPECT_TRUE(pe_projcs_p(o));
  // The two parts simply follow one another, separated by a comma, without an enclosing COMPD_CS.
  const std::string both = t +
                           ",VERTCS[\"V\",VDATUM[\"VD\"],PARAMETER[\"Vertical_Shift\",0.0],"
                           "PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]]";
  o = own(pe_object_from_string(both.c_str()));
  ASSERT_TRUE(pe_hvcoordsys_p(o));
  EXPECT_TRUE(pe_projcs_p(pe_hvcoordsys_coordsys(static_cast<pe_hvcoordsys_t *>(o))));
  EXPECT_TRUE(pe_vertcs_p(pe_hvcoordsys_vertcs(static_cast<pe_hvcoordsys_t *>(o))));
  // The writer returns the two parts joined in the same way. The expected text is the input
  // without the authority: the first piece stops before ",AUTHORITY", and the + 1 skips the
  // bracket that closes it but keeps the one that closes PROJCS.
  EXPECT_EQ(text(o), both.substr(0, both.find(",AUTHORITY")) + both.substr(both.find("]],VERTCS") + 1));
}

TEST(PeProjcs, LaidOutCombinedTextKeepsItsVerticalSystem) {
  // As other writers lay a text out: every element on a line of its own,
  // indented. The white space before VERTCS must not hide it.
  pe_test::Owner own;
  std::string laid_out;
  // Puts a line break and eight blanks after every comma. This is harmless because no name in kUtm
  // contains one.
  for (const char *c = kUtm; *c; ++c) laid_out += *c == ',' ? ",\n        " : std::string(1, *c);
  laid_out +=
      ",\nVERTCS[\"V\",VDATUM[\"VD\"],PARAMETER[\"Vertical_Shift\",0.0],"
      "PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]]";
  void *o = own(pe_object_from_string(laid_out.c_str()));
  ASSERT_TRUE(pe_hvcoordsys_p(o));
  EXPECT_TRUE(pe_vertcs_p(pe_hvcoordsys_vertcs(static_cast<pe_hvcoordsys_t *>(o))));
  // The vertical reader finds its part inside the combined text, past the projected system.
  EXPECT_TRUE(pe_vertcs_p(own(pe_vertcs_from_string(laid_out.c_str()))));
}

TEST(PeProjcs, CombinedTextWithAnUnreadablePartFails) {
  // Read without the part that does not read, the text would stand for
  // another system: a combined text is read whole or not at all.
  pe_test::Owner own;
  const std::string vertical =
      ",VERTCS[\"V\",VDATUM[\"VD\"],PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
      "UNIT[\"Meter\",1.0]]";
  std::string bad_vertical = vertical;
  // "1.0]]" with two brackets occurs in the unit alone, so this sets the unit's factor to 0 and
  // leaves the direction as it is.
  bad_vertical.replace(bad_vertical.find("1.0]]"), 3, "0");
  std::string bad_horizontal = kUtm;
  // Sets the semimajor axis to 0, which the spheroid reader refuses.
  bad_horizontal.replace(bad_horizontal.find("6378137.0"), 9, "0");
  pe_errext_t err;
  // The loop variable hides the helper text() within this loop.
  for (const std::string &text : {kUtm + bad_vertical, bad_horizontal + vertical}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(own(pe_object_from_string(text.c_str())), nullptr);
    EXPECT_EQ(own(pe_hvcoordsys_from_string_errext(text.c_str(), &err)), nullptr);
    EXPECT_EQ(err.severity, PE_ERR_LEVEL_ERROR);
  }
  // err still holds the result of the last pass, the one with the bad axis, so the order of the
  // two texts in the loop matters.
  EXPECT_EQ(err.number, PE_ERR_SEMIMAJOR_AXIS_IN_WKT_STRING_IS_LE_0);
  // Either part alone still reads.
  EXPECT_TRUE(pe_hvcoordsys_p(own(pe_hvcoordsys_from_string(vertical.c_str() + 1))));
  // Both sound parts together read as well, which shows that the failures above come from the
  // altered values.
  EXPECT_TRUE(pe_hvcoordsys_p(own(pe_object_from_string((kUtm + vertical).c_str()))));
}

TEST(PeProjcs, CombinedTextReadsEachPartFromItsElement) {
  // A keyword in a name or an authority is no element: each part is read
  // from its element, and a mention of another keyword neither hides it nor
  // counts as a part that does not read.
  pe_test::Owner own;
  const std::string geographic =
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  std::string laid_out;
  // Here a comma is followed by a line break and twelve blanks, which makes the text much longer
  // and puts the second part far from the start.
  for (char c : geographic) laid_out += c == ',' ? std::string(",\n            ") : std::string(1, c);
  // The vertical system is kept in two pieces, without its closing bracket, so that the cases can
  // insert an authority before it or use another datum.
  const std::string vertical_start = "VERTCS[\"V\",VDATUM[\"VD\"],";
  const std::string vertical_end =
      "PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]";
  const std::string vertical = vertical_start + vertical_end + "]";
  std::string named = geographic;
  // The inserted names hold a keyword followed by a parenthesis, which counts as an opening
  // bracket in this notation and so looks like the start of an element.
  named.replace(named.find("GCS_WGS_1984"), 12, "GCS vertcs (test)");
  std::string named_compound = geographic;
  named_compound.replace(named_compound.find("GCS_WGS_1984"), 12, "GCS of a COMPD_CS (HVCOORDSYS[1])");
  // horizontal and vertical say which parts the text really contains. A keyword that is just
  // mentioned, in a name, an authority or after the end, must not change them.
  const struct {
    std::string text;
    bool horizontal, vertical;
  } cases[] = {
      // The authority's name near the end of a laid-out text.
      {laid_out + ",\n" + vertical_start + vertical_end + ",AUTHORITY[\"projcs\",1]]", true, true},
      {laid_out + "," + vertical_start + vertical_end + "]projcs", true, true},
      {named, true, false},
      {named + "," + vertical, true, true},
      {"VERTCS[\"V\",VDATUM[\"Height above geogcs (WGS 84)\"]," + vertical_end + "]", false, true},
      {vertical_start + vertical_end + ",AUTHORITY[\"geogcs(1)\",5]]", false, true},
      {named_compound + "," + vertical, true, true},
      {"VERTCS[\"V in projcs [m]\",VDATUM[\"VD\"]," + vertical_end + "]", false, true},
  };
  pe_errext_t err;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    auto *h = own(pe_hvcoordsys_from_string_errext(c.text.c_str(), &err));
    ASSERT_TRUE(pe_hvcoordsys_p(h)) << err.number;
    // The combined reader also accepts a text with a single part. The predicate is then false for
    // the part that is absent.
    EXPECT_EQ(pe_geogcs_p(pe_hvcoordsys_coordsys(h)), c.horizontal);
    EXPECT_EQ(pe_vertcs_p(pe_hvcoordsys_vertcs(h)), c.vertical);
    // Read as whatever it is, a part alone is that part's kind.
    void *o = own(pe_object_from_string(c.text.c_str()));
    // The generic reader differs here: it returns a combined system if both parts are present, and
    // otherwise the part itself, without a wrapper.
    if (c.horizontal && c.vertical) {
      ASSERT_TRUE(pe_hvcoordsys_p(o));
      EXPECT_TRUE(pe_geogcs_p(pe_hvcoordsys_coordsys(static_cast<pe_hvcoordsys_t *>(o))));
    } else {
      EXPECT_TRUE(c.horizontal ? pe_geogcs_p(o) : pe_vertcs_p(o)) << pe_object_type(o);
    }
  }
  // Nor does a mention send a geographic system to the projected reader.
  std::string named_projcs = named;
  // Turns the mention into one of the projected keyword, which pe_coordsys_from_string could
  // mistake for a reason to choose the projected reader.
  named_projcs.replace(named_projcs.find("vertcs"), 6, "projcs");
  for (const std::string &text :
       {named_projcs, laid_out.substr(0, laid_out.size() - 1) + ",AUTHORITY[\"projcs\",4326]]"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(pe_geogcs_p(own(pe_coordsys_from_string(text.c_str()))));
  }
}

TEST(PeProjcs, ReaderStartsAtItsElementNotAMentionBeforeIt) {
  // A name before the element may mention its keyword with a bracket; the
  // reader still reads the element.
  pe_test::Owner own;
  const std::string vertical =
      "VERTCS[\"V\",VDATUM[\"VD\"],PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]]";
  std::string mentioning = kGcs;
  // The geographic name now mentions a keyword of the combined element, the very element the
  // reader is looking for.
  mentioning.replace(mentioning.find("GCS_WGS_1984"), 12, "G hvcoordsys (x)");
  // In the first case the mention comes after the real element's start, inside a part. In the
  // second it is in the combined system's own name.
  const struct {
    std::string text;
    const char *name, *horizontal;
  } combined[] = {
      {"COMPD_CS[\"C\"," + mentioning + "," + vertical + "]", "C", "G hvcoordsys (x)"},
      {"COMPD_CS[\"x hvcoordsys (1)\"," + std::string(kGcs) + "," + vertical + "]", "x hvcoordsys (1)",
       "GCS_WGS_1984"},
  };
  pe_errext_t err;
  char name[PE_NAME_LEN];
  for (const auto &c : combined) {
    SCOPED_TRACE(c.text);
    for (void *o : {static_cast<void *>(own(pe_hvcoordsys_from_string_errext(c.text.c_str(), &err))),
                    own(pe_object_from_string(c.text.c_str()))}) {
      EXPECT_TRUE(pe_hvcoordsys_p(o)) << err.number;
      // EXPECT does not stop the test, so this skips the cast below for an object of another type
      // and goes on with the next reader.
      if (!pe_hvcoordsys_p(o)) continue;
      auto *h = static_cast<pe_hvcoordsys_t *>(o);
      EXPECT_STREQ(pe_object_name(h, name), c.name);
      EXPECT_STREQ(pe_object_name(pe_hvcoordsys_coordsys(h), name), c.horizontal);
      EXPECT_STREQ(pe_object_name(pe_hvcoordsys_vertcs(h), name), "V");
    }
  }
  // The name mentions the datum keyword with a bracket ahead of the real VDATUM; reading from the
  // mention would not give "VD".
  void *d = own(pe_hvdatum_from_string("VERTCS[\"V (vdatum [x])\",VDATUM[\"VD\"],UNIT[\"Meter\",1.0]]"));
  ASSERT_EQ(pe_object_type(d), PE_TYPE_VDATUM);
  EXPECT_STREQ(pe_object_name(d, name), "VD");
}

TEST(PeProjcs, CombinedTextWithAStrayQuoteIsReadWholeOrNotAtAll) {
  // A quote opens a name only where the tokenizer reads one: after an
  // element's bracket or a separator, closed by a quote that a separator or
  // a closing bracket follows. Any other quote hides nothing, so each text
  // here reads with both its parts, or fails; none reads without one.
  pe_test::Owner own;
  const std::string geographic = kGcs;
  const std::string vertical =
      "VERTCS[\"V\",VDATUM[\"VD\"],PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
      "UNIT[\"Meter\",1.0]]";
  // The same system without quotes, so that a stray quote before it finds no partner until one
  // that a case adds later.
  const std::string bare_vertical =
      "VERTCS[V,VDATUM[VD],PARAMETER[Vertical_Shift,0.0],PARAMETER[Direction,1.0],UNIT[Meter,1.0]]";
  // Position 8 is the V inside the quotes, after the seven characters of VERTCS[ and the quote
  // itself.
  const std::string above = std::string(vertical).replace(8, 1, "V above projcs (x)");
  std::string last_unit_quoted = geographic;  // a quote straight after the last bracket inside
  // Inserted before the final bracket, so the quote directly follows the bracket that closes
  // AUTHORITY.
  last_unit_quoted.insert(last_unit_quoted.size() - 1, "\"");
  const char *const gcs = "GCS_WGS_1984";
  const char *const utm = "WGS_1984_UTM_Zone_33N";
  // A case either reads, with error 0 and the names of both parts, or fails with the given error
  // and null names. A text that came back with just one of its parts would match neither.
  const struct {
    std::string text;
    const char *horizontal;  // the parts' names when the text reads
    const char *vertical;
    int error;  // else the error it fails with
  } cases[] = {
      // A stray quote between, before or after the parts.
      {geographic + "\"," + vertical, gcs, "V", 0},
      {geographic + ",\"" + vertical, gcs, "V", 0},
      {geographic + "\"," + vertical + "\",", gcs, "V", 0},
      {geographic + "\",\n  " + bare_vertical, gcs, "V", 0},
      {geographic + "\"," + bare_vertical + "\"]", gcs, "V", 0},
      {kUtm + std::string("\"," + vertical), utm, "V", 0},
      {"\"" + geographic + "," + vertical, gcs, "V", 0},
      {geographic + "," + vertical + "\"", gcs, "V", 0},
      // A trailing quote, or two, after a name that mentions a keyword: read
      // as they always were.
      {geographic + "," + above + "\"", gcs, "V above projcs (x)", 0},
      {geographic + "," + above + "\"\"", gcs, "V above projcs (x)", 0},
      // Two stray quotes around the second part, the first straight after
      // a bracket, alone or doubled.
      {last_unit_quoted + "," + bare_vertical + "\",", gcs, "V", 0},
      {last_unit_quoted.substr(0, last_unit_quoted.size() - 1) + "\"]," + bare_vertical + "\",", gcs, "V", 0},
      // A part inside a quoted string where only an element may stand, after
      // the last element inside the first part (as the tokenizer reads it,
      // a name there ends with the text's last quote): its text closes the
      // first part, which the tokenizer refuses.
      {geographic.substr(0, geographic.size() - 1) + ",\"]," + bare_vertical + "\"]", nullptr, nullptr,
       PE_ERR_EXPECTING_OR_IN_WKT_STRING},
      {"COMPD_CS[\"C\"," + geographic.substr(0, geographic.size() - 1) + ",\"]," + vertical + "\"]]", nullptr,
       nullptr, PE_ERR_EXPECTING_OR_IN_WKT_STRING},
      // Inside a combined element the tokenizer reads the quote and fails.
      {"HVCOORDSYS[\"H\"," + geographic + "\"," + vertical + "]", nullptr, nullptr,
       PE_ERR_EXPECTING_OR_IN_WKT_STRING},
      // A quote that cuts a name short ("UTM in HVCOORDSYS (" and then a)")
      // leaves a text that fails, never one combined system of one part.
      {std::string(kUtm).replace(8, 21, "UTM in HVCOORDSYS (\"a)") + "," + vertical, nullptr, nullptr,
       PE_ERR_EXPECTING_OR_IN_WKT_STRING},
  };
  pe_errext_t err;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // The unary + turns each lambda into a plain function pointer, which gives the two readers one
    // type for the braced list. The first states void * because its reader returns a typed
    // pointer.
    for (auto read :
         {+[](const char *x, pe_errext_t *e) -> void * { return pe_hvcoordsys_from_string_errext(x, e); },
          +[](const char *x, pe_errext_t *e) { return pe_object_from_string_errext(x, e); }}) {
      void *o = own(read(c.text.c_str(), &err));
      // Both readers must refuse the text with the same error number; there are no names to
      // compare after that.
      if (c.error) {
        EXPECT_EQ(o, nullptr) << pe_object_type(o);
        EXPECT_EQ(err.number, c.error);
        continue;
      }
      EXPECT_TRUE(pe_hvcoordsys_p(o)) << pe_object_type(o) << " " << err.number;
      if (!pe_hvcoordsys_p(o)) continue;
      auto *h = static_cast<pe_hvcoordsys_t *>(o);
      char name[PE_NAME_LEN];
      EXPECT_STREQ(pe_object_name(pe_hvcoordsys_coordsys(h), name), c.horizontal);
      EXPECT_STREQ(pe_object_name(pe_hvcoordsys_vertcs(h), name), c.vertical);
    }
  }
}

TEST(PeProjcs, StrayQuoteBesideOneSystemKeepsItOne) {
  // A quote that hides nothing leaves a single system single, even when a
  // name mentions the keyword of another part.
  pe_test::Owner own;
  std::string named = kGcs;
  // The mention has a bracket after it, so it looks like an element as soon as the quote before it
  // is misread.
  named.replace(named.find("GCS_WGS_1984"), 12, "G vertcs (x)");
  std::string projected = kUtm;
  projected.replace(projected.find("WGS_1984_UTM_Zone_33N"), 21, "vertcs (x)");
  // A misread quote would show as a change of type, from the single system to a combined one. The
  // unit case inserts its three strings right after the factor, whose text is 18 characters long;
  // one of them even contains a closing bracket and a comma before the keyword.
  const struct {
    std::string text;
    int type;
    const char *name;
  } cases[] = {
      {named + "\"", PE_TYPE_GEOGCS, "G vertcs (x)"},
      {named + "\"\"", PE_TYPE_GEOGCS, "G vertcs (x)"},
      {"\"" + named + "\"", PE_TYPE_GEOGCS, "G vertcs (x)"},
      {projected + "\"", PE_TYPE_PROJCS, "vertcs (x)"},
      // A unit's texts are quoted strings after its value, and may mention
      // any keyword.
      {std::string(kGcs).replace(std::string(kGcs).find("0.0174532925199433") + 18, 0,
                                 ",\"vertcs [a]\",\"],VERTCS[b]\",\"c\""),
       PE_TYPE_GEOGCS, "GCS_WGS_1984"},
      {"VDATUM[\"geogcs (a) vertcs (b)\"]\"", PE_TYPE_VDATUM, "geogcs (a) vertcs (b)"},
      {"DATUM[\"geogcs (a) vertcs (b)\",SPHEROID[\"S\",6378137.0,298.257223563]]\"", PE_TYPE_DATUM,
       "geogcs (a) vertcs (b)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    void *o = own(pe_object_from_string(c.text.c_str()));
    EXPECT_EQ(pe_object_type(o), c.type);
    char name[PE_NAME_LEN];
    EXPECT_STREQ(pe_object_name(o, name), c.name);
  }
}

TEST(PeProjcs, KeywordsInNamesHideNoElement) {
  // A quoted string is a name wherever the tokenizer reads it as one, after
  // an element too, so the element after it is the one read; and a name
  // that spells a keyword apart ("sphe-roid") is no element of a reader that
  // goes on to its other keyword.
  pe_test::Owner own;
  const std::string geographic = kGcs;
  // Adds a quoted string after the last element inside GEOGCS. Its content looks like a complete
  // vertical system but must stay text.
  const std::string gcs_with_text = geographic.substr(0, geographic.size() - 1) + ",\"VERTCS[x]\"]";
  // The quoted "vert datum(x)" stands ahead of the real VERT_DATUM, so a search that skips blanks
  // and ignores quotes would stop too early.
  const std::string compound =
      "COMPD_CS[\"C\"," + geographic.substr(0, geographic.size() - 1) +
      ",\"vert datum(x)\"],VERT_CS[\"V\",VERT_DATUM[\"NAVD88\",2005],UNIT[\"metre\",1]]]";
  // The spheroid and unit cases have a reader that knows two keywords. The first is merely spelled
  // inside the name, with blanks or hyphens, and the element uses the second, so the reader has to
  // go on to that one.
  const struct {
    std::string text;
    int type;  // the reader, or 0 for the generic one
    const char *name;
  } cases[] = {
      {"VERTCS[\"V\",PARAMETER[\"Vertical_Shift\",0.0],\"vdatum(y)\",VDATUM[\"x\"],UNIT[\"Meter\",1.0]]",
       PE_TYPE_VDATUM, "x"},
      {compound, PE_TYPE_VDATUM, "NAVD88"},
      {gcs_with_text, 0, "GCS_WGS_1984"},
      {"ELLIPSOID[\"sphe-roid (x)\",6378137.0,298.257223563]", PE_TYPE_SPHEROID, "sphe-roid (x)"},
      {"ELLIPSOID[\"s p h e r o i d [x]\",6378137.0,298.257223563]", PE_TYPE_SPHEROID, "s p h e r o i d [x]"},
      {"UNIT[\"lin unit (x)\",1.0]", PE_TYPE_LINUNIT, "lin unit (x)"},
      {"UNIT[\"ang-unit [x]\",0.0174532925199433]", PE_TYPE_ANGUNIT, "ang-unit [x]"},
  };
  pe_errext_t err;
  char name[PE_NAME_LEN];
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // Type 0 selects the generic reader, which has to find the kind by itself; otherwise the
    // reader for the given type is called.
    void *o = own(c.type ? pe_object_from_string_by_type_errext(c.type, c.text.c_str(), &err)
                         : pe_object_from_string_errext(c.text.c_str(), &err));
    EXPECT_TRUE(o) << err.number;
    EXPECT_STREQ(pe_object_name(o, name), c.name);
  }
  // The vertical datum of either reader, and of the system.
  const char *vertical =
      "VERTCS[\"V\",PARAMETER[\"Vertical_Shift\",0.0],\"vdatum(y)\",VDATUM[\"x\"],UNIT[\"Meter\",1.0]]";
  for (const std::string &t : {std::string(vertical), compound}) {
    SCOPED_TRACE(t);
    void *hd = own(pe_hvdatum_from_string_errext(t.c_str(), &err));
    EXPECT_TRUE(pe_vdatum_p(hd)) << err.number;
    // The expected name depends on the text: the compound one holds NAVD88, the plain one x.
    EXPECT_STREQ(pe_object_name(hd, name), t == compound ? "NAVD88" : "x");
  }
  // Reading the whole vertical system must attach the same datum that the datum readers find.
  EXPECT_STREQ(pe_object_name(pe_vertcs_hvdatum(own(pe_vertcs_from_string(vertical))), name), "x");
}

TEST(PeProjcs, CombinedElementWithoutItsPartsIsRefused) {
  // The combined element holds a name and its parts: a part where the name
  // belongs, or a part left outside by a bracket that closes too early,
  // would otherwise be read as a name or not at all.
  pe_test::Owner own;
  const std::string vertical =
      "VERTCS[\"V\",VDATUM[\"VD\"],PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
      "UNIT[\"Meter\",1.0]]";
  // In the first three cases a part stands directly after the opening bracket, where a name is
  // required. In the last two an extra bracket closes the combined element before its second part,
  // which is left outside.
  const struct {
    std::string text;
    int error;
  } cases[] = {
      {"COMPD_CS[" + std::string(kGcs) + "," + vertical + "]", PE_ERR_NAME_NOT_FOUND_IN_WKT_STRING},
      {"COMPD_CS[" + vertical + "," + kUtm + "]", PE_ERR_NAME_NOT_FOUND_IN_WKT_STRING},
      {"COMPD_CS[" + std::string(kUtm) + "," + vertical + "]", PE_ERR_NAME_NOT_FOUND_IN_WKT_STRING},
      {"COMPD_CS[\"C\"," + vertical + "]]," + kGcs + "]", PE_ERR_EXPECTING_OR_IN_WKT_STRING},
      {"HVCOORDSYS[\"H\"," + std::string(kGcs) + "]]," + vertical + "]", PE_ERR_EXPECTING_OR_IN_WKT_STRING},
  };
  pe_errext_t err;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(own(pe_hvcoordsys_from_string_errext(c.text.c_str(), &err)), nullptr);
    EXPECT_EQ(err.number, c.error);
    // err is filled again by this call, so the second check really concerns the generic reader.
    EXPECT_EQ(own(pe_object_from_string_errext(c.text.c_str(), &err)), nullptr);
    EXPECT_EQ(err.number, c.error);
  }
}

TEST(PeGenericReaders, KeywordsAndTypes) {
  pe_test::Owner own;
  pe_errext_t err;
  // The types are given as numbers, which pins the values of the type constants as well as the
  // choice of reader. A bare UNIT reads as the generic kind 0x300, although a furlong is a length.
  const struct {
    const char *text;
    int type;
  } cases[] = {{"UNIT[\"Furlong\",201.168]", 0x300},
               {"VERT_DATUM[\"V\",2005]", 0x40},
               {"ELLIPSOID[\"E\",1,0]", 0x800},
               {kUtm, 0x2},
               {kGcs, 0x1}};
  for (const auto &c : cases) {
    void *o = own(pe_object_from_string(c.text));
    EXPECT_EQ(pe_object_type(o), c.type) << c.text;
  }
  // Asked for a geographic system, the reader takes the one nested inside the projected text.
  void *g = own(pe_object_from_string_by_type(PE_TYPE_GEOGCS, kUtm));
  EXPECT_TRUE(pe_geogcs_p(g));
  EXPECT_EQ(pe_object_from_string_errext("UNITS[\"x\",1]", &err), nullptr);
  EXPECT_STREQ(err.function, "pe_unit_from_tokens");  // routed to the generic unit's reader
  EXPECT_EQ(pe_object_from_string_errext("123 [ ]", &err), nullptr);
  // A text without a keyword gives null but reports no error. The severity of 0 also shows that
  // the record is reset, since the call before left an error in it.
  EXPECT_EQ(err.severity, 0);
  EXPECT_EQ(pe_object_from_string_errext("BOGUS[\"x\"]", &err), nullptr);
  EXPECT_EQ(err.number, 461);
  // Two type bits together, 0x1 and 0x4, name no single type. The message shows their sum, 5, and
  // the text is not read although it would suit one of them.
  EXPECT_EQ(pe_object_from_string_by_type_errext(PE_TYPE_GEOGCS | PE_TYPE_GEOXYZCS, kGcs, &err), nullptr);
  EXPECT_EQ(err.number, 426);
  EXPECT_STREQ(err.message, "Invalid object type: 5");
  // A text of blanks is an error with its own number, unlike the one without a keyword above.
  EXPECT_EQ(pe_object_from_string_errext("  ", &err), nullptr);
  EXPECT_EQ(err.number, 456);
}

}  // namespace
