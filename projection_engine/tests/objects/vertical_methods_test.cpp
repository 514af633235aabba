// Methods, vertical, combined, adjusted and geocentric systems, and the
// transformations.
#include "../support/pe_owner.h"
#include "pe/pe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Drives the engine's C API end to end: objects are built from constants, lists or definition
// text, then checked by field, by equality and by writing them out and reading them back. Refused
// inputs are checked as a null result plus the number left in pe_errext_t. The objects a test must
// release mostly go through its local Owner, while parts given to a successful constructor are
// left to the new object. The transformation tests plug in fake callbacks that report through the
// globals g_calls, g_result and g_interp, so a test sets or reads these around each load.
const char *kGcs =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const char *kNad27 =
    "GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\",SPHEROID[\"Clarke_1866\",6378206.4,"
    "294.9786982]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const char *kNavd =
    "VERTCS[\"NAVD_1988\",VDATUM[\"North_American_Vertical_Datum_1988\"],PARAMETER[\"Vertical_Shift\",0.0],"
    "PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]]";

// Flags 0 gives the bracketed text, which tests compare character for character. The 0x2000 form
// is read back and compared with the eq functions instead. Returning buf copies it into a
// std::string, so the result outlives the local array.
std::string text(void *obj, int flags = 0) {
  char buf[PE_BUFFER_MAX * 2];
  pe_object_to_string_len(obj, flags, sizeof buf, buf);
  return buf;
}

TEST(PeMethods, ListsAndCreation) {
  pe_test::Owner own;
  pe_errext_t err;
  // The lookup ignores case: "ntv2" finds the entry, and the object carries the list's own
  // spelling "NTv2".
  pe_method_t *m = own(pe_methlist_method_from_name("ntv2", &err));
  ASSERT_NE(m, nullptr);
  char name[PE_NAME_LEN];
  EXPECT_STREQ(pe_method_name(m, name), "NTv2");
  EXPECT_EQ(pe_method_code(m), 9615);
  // The authority is not handed to own, as it is treated as part of the method and must not be
  // used after m is gone.
  pe_authority_t *a = pe_method_authority(m);
  char v[PE_VERSION_LEN];
  EXPECT_STREQ(pe_authority_name(a, name), "EPSG");
  EXPECT_STREQ(pe_authority_version(a, v), "8.2.6");
  EXPECT_EQ(pe_method_status(m), 2);
  // The status records how the method was found: 2 after a lookup by name, 4 after one by code.
  m = own(pe_methlist_method_from_code(9615, &err));
  EXPECT_EQ(pe_method_status(m), 4);
  EXPECT_EQ(pe_methlist_method_from_code(1, &err), nullptr);
  EXPECT_EQ(err.number, 215);
  EXPECT_EQ(pe_methlist_count(), 14);
  // With 14 entries the valid indexes are 0 to 13, so 14 is the first one past the end.
  // Out-of-range indexes, negative ones included, give null.
  EXPECT_EQ(pe_methlist_from_indx(14), nullptr);
  EXPECT_EQ(pe_vtmethlist_from_indx(-1), nullptr);
  EXPECT_EQ(pe_vtmethlist_count(), 9);

  pe_vtmethod_t *vc = own(pe_vtmethlist_vtmethod_from_name("VERTCON", nullptr));
  // Lower case and a space still match the entry that definition texts spell "Vertical_Offset".
  pe_vtmethod_t *vo = own(pe_vtmethlist_vtmethod_from_name("vertical offset", nullptr));
  EXPECT_EQ(pe_vtmethod_coordsys_type(vc), 3);
  EXPECT_EQ(pe_vtmethod_coordsys_type(vo), 0);
}

// Has the signature pe_method_new takes. It reports n points as converted and leaves the
// coordinates alone, since the tests compare only its address.
int plain_fwd(const double *, const double *, const double *, void *, int n, double (*)[2], double *, void *,
              void *, void *) {
  return n;
}
// The extended form receives the transformation itself as first argument, which is why it needs
// pe_method_ext_new or pe_method_new_extended.
int ext_fwd(const pe_geogtran_t *, const double *, const double *, const double *, int n, double (*)[2],
            double *) {
  return n;
}

TEST(PeMethods, FunctionsEqualityAndClones) {
  pe_test::Owner own;
  pe_method_t *old = own(pe_method_new("My_Own_Method", plain_fwd, plain_fwd));
  ASSERT_NE(old, nullptr);
  // A name outside the method list is accepted when functions are supplied, and the method then
  // has code 0.
  EXPECT_EQ(pe_method_code(old), 0);
  // Plain and extended functions are kept apart: asking for the extended one gives null here
  // rather than plain_fwd under the wrong signature.
  EXPECT_EQ(pe_method_forward_ext(old), nullptr);
  EXPECT_EQ(pe_method_forward(old), plain_fwd);
  // A clone of a method under a name the list does not know is a clone.
  pe_method_t *c = own(pe_method_clone(old));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pe_method_forward(c), plain_fwd);
  EXPECT_EQ(pe_method_eq(old, c), 1);

  pe_method_t *mol = own(pe_method_ext_new("Molodensky", ext_fwd, ext_fwd));
  // A listed name brings its code along even though the functions are the caller's own. No
  // constants function was passed, and none is filled in.
  EXPECT_EQ(pe_method_code(mol), 9604);
  EXPECT_EQ(pe_method_constfunc(mol), nullptr);
  pe_method_t *harn = own(pe_methlist_method_from_name("HARN", nullptr));
  pe_method_t *nadcon = own(pe_methlist_method_from_name("NADCON", nullptr));
  pe_method_t *mola = own(pe_methlist_method_from_name("Molodensky_Abridged", nullptr));
  pe_method_t *molo = own(pe_methlist_method_from_name("Molodensky", nullptr));
  // Method equality is not name equality: HARN and NADCON count as the same method, while
  // Molodensky and its abridged form do not.
  EXPECT_EQ(pe_method_eq(harn, nadcon), 1);
  EXPECT_EQ(pe_method_eq(molo, mola), 0);

  // Null functions are allowed for a listed planar method. The name alone yields the code and the
  // six-value default array, but an unlisted name with null functions fails with 340.
  pe_htmethod_t *h = own(pe_htmethod_new("Affine_Parametric", nullptr, nullptr));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(pe_htmethod_code(h), 119624);
  pe_array_t *def = own(pe_array_htmethod_default(h));
  EXPECT_EQ(pe_array_num_values(def), 6);
  pe_errext_t err;
  EXPECT_EQ(pe_htmethod_new_errext("Nope", nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err.number, 340);
}

TEST(PeVertical, ReadingModelsAndWarnings) {
  pe_test::Owner own;
  pe_errext_t err;
  pe_vertcs_t *v = own(pe_vertcs_from_string_errext(kNavd, &err));
  ASSERT_NE(v, nullptr);
  // Severity 0 after a successful read means neither an error nor a warning was recorded.
  EXPECT_EQ(err.severity, 0);
  // The model tells which datum the system stands on: 1 for a VDATUM, and 2 for the DATUM with a
  // spheroid substituted further down.
  EXPECT_EQ(pe_vertcs_model(v), 1);
  EXPECT_EQ(text(v), kNavd);
  pe_unit_t *ft = own(pe_linunit_new("Foot", 0.3048));
  pe_vertcs_t *c = own(pe_vertcs_clone_alterunits(v, ft));
  // Entry 1 is the Direction, a sign and not a length, so a change of unit must leave it alone.
  // Scaled from metres to feet it would read 1 / 0.3048, about 3.28.
  EXPECT_EQ(pe_parameter_value(pe_vertcs_parameters_ptr(c)[1]), 1.0);

  std::string nodir = kNavd;
  nodir.replace(nodir.find("PARAMETER[\"Direction\",1.0],"), std::strlen("PARAMETER[\"Direction\",1.0],"),
                "");
  // A text without Direction still yields an object, with warning 432 set. Callers must therefore
  // judge failure by the null result or the severity, not by a nonzero number. The result does not
  // equal the system that states Direction 1.0.
  pe_vertcs_t *w = own(pe_vertcs_from_string_errext(nodir.c_str(), &err));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(err.number, 432);
  EXPECT_EQ(err.severity, PE_ERR_LEVEL_WARNING);
  EXPECT_EQ(pe_vertcs_eq(v, w), 0);

  std::string hd = kNavd;
  hd.replace(hd.find("VDATUM[\"North_American_Vertical_Datum_1988\"]"),
             std::strlen("VDATUM[\"North_American_Vertical_Datum_1988\"]"),
             "DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]");
  pe_vertcs_t *h = own(pe_vertcs_from_string(hd.c_str()));
  EXPECT_EQ(pe_vertcs_model(h), 2);

  // The first text gives both a VDATUM and a DATUM, the second has no UNIT. Both are refused
  // outright, unlike the missing Direction above.
  const struct {
    const char *t;
    int number;
  } bad[] = {{"VERTCS[\"V\",VDATUM[\"A\"],DATUM[\"D\",SPHEROID[\"S\",1,0]],UNIT[\"Meter\",1]]", 408},
             {"VERTCS[\"V\",VDATUM[\"A\"],PARAMETER[\"Direction\",1],PARAMETER[\"Vertical_Shift\",0]]", 438}};
  for (const auto &b : bad) {
    EXPECT_EQ(pe_vertcs_from_string_errext(b.t, &err), nullptr) << b.t;
    EXPECT_EQ(err.number, b.number) << b.t;
  }
}

TEST(PeVertical, CombinedSystems) {
  pe_test::Owner own;
  pe_errext_t err;
  // At least one part is needed: two nulls fail with 339, while the vertical part alone is enough
  // in the next call.
  EXPECT_EQ(pe_hvcoordsys_new_errext(nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err.number, 339);
  pe_hvcoordsys_t *h = own(pe_hvcoordsys_new(nullptr, pe_vertcs_from_string(kNavd)));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(text(h), kNavd);  // unnamed: the parts side by side
  // The parts are created inside the call and no pointer to them is kept, so the combined system
  // has to release them.
  pe_hvcoordsys_t *named =
      own(pe_hvcoordsys_new_extended("X", pe_geogcs_from_string(kGcs), pe_vertcs_from_string(kNavd)));
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(text(named).rfind("HVCOORDSYS[\"X\",GEOGCS[", 0), 0u);
  pe_hvcoordsys_t *cl = own(pe_hvcoordsys_clone(named));
  char name[PE_NAME_LEN];
  EXPECT_STREQ(pe_hvcoordsys_name(cl, name), "X");
  pe_hvcoordsys_t *other =
      own(pe_hvcoordsys_new_extended("Y", pe_geogcs_from_string(kGcs), pe_vertcs_from_string(kNavd)));
  // Names do not take part in this comparison: "X" and "Y" hold the same parts and are equal.
  EXPECT_EQ(pe_hvcoordsys_eq(named, other), 1);
  pe_hvcoordsys_t *r = own(pe_hvcoordsys_from_string(text(named).c_str()));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(pe_hvcoordsys_eq(r, named), 1);
  EXPECT_EQ(pe_hvcoordsys_from_string_errext("UNIT[\"x\",1]", &err), nullptr);
  EXPECT_EQ(err.number, 430);
  // A lone GEOGCS text is accepted as a combined system whose vertical part is null, so users of
  // the result must check each part before using it.
  pe_hvcoordsys_t *onlyh = own(pe_hvcoordsys_from_string(kGcs));
  ASSERT_NE(onlyh, nullptr);
  EXPECT_EQ(pe_hvcoordsys_vertcs(onlyh), nullptr);
}

TEST(PeVertical, AdjustedSystems) {
  pe_test::Owner own;
  // Stops after a comma, so that each case can append its unit, or a second HTMETHOD, and the
  // closing bracket.
  const std::string base =
      std::string("ADJHCS[\"A\",") + kGcs +
      ",HTMETHOD[\"Affine_Parametric\"],ARRAY[\"Coefficients\",6,1.0,0.0,0.0,0.0,1.0,0.0],";
  // Both an angular and a linear unit are accepted, and the kind must survive the 0x2000 form for
  // the object read back to compare equal.
  for (const char *unit : {"UNIT[\"Degree\",0.0174532925199433]", "LINUNIT[\"Meter\",1.0]"}) {
    pe_errext_t err;
    const std::string t = base + unit + "]";
    pe_adjhcs_t *a = own(pe_adjhcs_from_string_errext(t.c_str(), &err));
    ASSERT_NE(a, nullptr) << err.message;
    pe_adjhcs_t *x = own(pe_adjhcs_from_string(text(a, 0x2000).c_str()));
    ASSERT_NE(x, nullptr) << text(a, 0x2000);
    EXPECT_EQ(pe_adjhcs_eq(a, x), 1);
  }
  pe_errext_t err;
  // With ARRAY left out the read fails with 428. The method's default coefficients are not put in
  // its place.
  EXPECT_EQ(pe_adjhcs_from_string_errext((std::string("ADJHCS[\"A\",") + kGcs +
                                          ",HTMETHOD[\"Affine_Parametric\"],UNIT[\"Meter\",1.0]]")
                                             .c_str(),
                                         &err),
            nullptr);
  EXPECT_EQ(err.number, 428);
  // Here base already holds an HTMETHOD, so the text has two and is refused with 407.
  EXPECT_EQ(pe_adjhcs_from_string_errext(
                (base + "HTMETHOD[\"Affine_Parametric\"],UNIT[\"Meter\",1.0]]").c_str(), &err),
            nullptr);
  EXPECT_EQ(err.number, 407);
}

TEST(PeVertical, GeocentricSystems) {
  pe_test::Owner own;
  pe_errext_t err;
  pe_unit_t *deg = own(pe_angunit_new("Degree", 0.0174532925199433));
  // Kept out of own because the test deletes it by hand after the failed construction.
  pe_geogcs_t *gcs = pe_geogcs_from_string(kGcs);
  // A geocentric system has coordinates that are lengths, so an angular unit is refused with 323.
  EXPECT_EQ(pe_geoxyzcs_new_errext("X", gcs, deg, &err), nullptr);
  EXPECT_EQ(err.number, 323);
  pe_geogcs_del(gcs);  // the caller keeps its parts when construction fails
  const std::string t = std::string("GEOXYZCS[\"WGS_1984_Geocentric\",") + kGcs + ",UNIT[\"Meter\",1.0]]";
  pe_geoxyzcs_t *x = own(pe_geoxyzcs_from_string(t.c_str()));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(text(x), t);
  // The general reader picks the object's kind from the text's leading keyword, so the GEOXYZCS
  // predicate must hold for the result.
  void *o = own(pe_object_from_string(t.c_str()));
  EXPECT_TRUE(pe_geoxyzcs_p(o));
  pe_geoxyzcs_t *r = own(pe_geoxyzcs_from_string(text(x, 0x2000).c_str()));
  EXPECT_EQ(pe_geoxyzcs_eq(x, r), 1);
}

// Counts the calls to fake_grid, so a test can tell a remembered result from a fresh attempt.
// g_result is what the next call will return.
int g_calls = 0;
int g_result = 0;
// Stands in for a function that loads grid constants. The dataset it receives is the name of the
// parameter in slot 15; that parameter's value is 0.
int fake_grid(pe_constants_t *, const char *dataset, int, const pe_gcs_extent_t *) {
  ++g_calls;
  EXPECT_STREQ(dataset, "Dataset_conus");
  return g_result;
}
// Starts at a value the test does not expect, so a callback that is not run cannot pass for one
// that received -2.
int g_interp = 99;
int fake_vgrid(pe_constants_t *, const char *, int interp, int, const pe_gcs_extent_t *) {
  g_interp = interp;
  return 1;
}
int vt_fwd(const pe_verttran_t *, const double *, double, double, double, double, const double *, int n,
           double (*)[2], double *) {
  return n;
}

// Builds a transformation whose constants come from fake_grid. Method, systems and parameter are
// not kept here, so after success they belong to the transformation, and the caller owns just the
// returned object.
pe_geogtran_t *grid_tran() {
  pe_method_t *m = pe_method_new_extended("My_Grid", ext_fwd, ext_fwd, fake_grid, nullptr, nullptr);
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  parms[15] = pe_parameter_new("Dataset_conus", 0);
  return pe_geogtran_new("T", pe_geogcs_from_string(kNad27), pe_geogcs_from_string(kGcs), m, parms);
}

TEST(PeTransforms, GeographicConstantsStates) {
  pe_test::Owner own;
  pe_geogtran_t *t = own(grid_tran());
  ASSERT_NE(t, nullptr);
  g_calls = 0;
  // A result of -2 is remembered as a failure: load returns 0, the status keeps -2, and the second
  // load does not call fake_grid again, which leaves g_calls at 1.
  g_result = -2;
  EXPECT_EQ(pe_geogtran_load_constants(t), 0);
  EXPECT_EQ(pe_geogtran_constants_status(t), -2);
  EXPECT_EQ(pe_geogtran_load_constants(t), 0);
  EXPECT_EQ(g_calls, 1);
  // Unloading clears the remembered failure back to 0. Without it the next load would stop at -2
  // and g_calls would stay at 1 instead of reaching 3.
  pe_geogtran_unload_constants(t);
  EXPECT_EQ(pe_geogtran_constants_status(t), 0);
  g_result = 0;
  EXPECT_EQ(pe_geogtran_load_constants(t), 0);
  EXPECT_EQ(pe_geogtran_load_constants(t), 0);
  EXPECT_EQ(g_calls, 3);  // a result of 0 is retried
  g_result = 1;
  EXPECT_EQ(pe_geogtran_load_constants(t), 1);
  EXPECT_EQ(pe_geogtran_isconstloaded(t), 1);
  pe_geogtran_t *c = own(pe_geogtran_clone(t));
  // A clone starts with status 0 although its source is loaded, so it must load constants for
  // itself.
  EXPECT_EQ(pe_geogtran_constants_status(c), 0);

  pe_parameter_t *none[PE_PARM_MAX] = {};
  pe_geogtran_t *plain = own(pe_geogtran_new("P", pe_geogcs_from_string(kNad27), pe_geogcs_from_string(kGcs),
                                             pe_methlist_method_from_name("Null", nullptr), none));
  // For the Null method load reports success, yet the status is 2 and isconstloaded is 0. A return
  // of 1 from load thus means ready to use, not that constants are held.
  EXPECT_EQ(pe_geogtran_load_constants(plain), 1);
  EXPECT_EQ(pe_geogtran_constants_status(plain), 2);
  EXPECT_EQ(pe_geogtran_isconstloaded(plain), 0);
}

TEST(PeTransforms, GeographicConstructionAndText) {
  pe_test::Owner own;
  pe_errext_t err;
  pe_projcs_t *notgcs = nullptr;
  pe_geogcs_t *g2 = own(pe_geogcs_from_string(kGcs));
  pe_method_t *m = own(pe_methlist_method_from_name("Geocentric_Translation", nullptr));
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  // The first system is a null pointer here, which gives 332. A null parameter array gives 330,
  // whereas an array whose entries are all null is valid, as the Null method above shows.
  EXPECT_EQ(pe_geogtran_new_errext("T", reinterpret_cast<pe_geogcs_t *>(notgcs), g2, m, parms, &err),
            nullptr);
  EXPECT_EQ(err.number, 332);
  EXPECT_EQ(pe_geogtran_new_errext("T", g2, g2, m, nullptr, &err), nullptr);
  EXPECT_EQ(err.number, 330);

  const std::string head = std::string("GEOGTRAN[\"NAD_1927_To_WGS_1984_1\",") + kNad27 + "," + kGcs +
                           ",METHOD[\"Geocentric_Translation\"],";
  const std::string good = head +
                           "PARAMETER[\"X_Axis_Translation\",-8.0],PARAMETER[\"Y_Axis_Translation\",160.0],"
                           "PARAMETER[\"Z_Axis_Translation\",176.0]]";
  pe_geogtran_t *t = own(pe_geogtran_from_string(good.c_str()));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(text(t), good);
  pe_geogtran_t *x = own(pe_geogtran_from_string(text(t, 0x2000).c_str()));
  EXPECT_EQ(pe_geogtran_eq(t, x), 1);
  // The cases are a third GEOGCS (406), a parameter the method does not take (424) and one
  // parameter given twice (411). The first cuts head off before METHOD to make room for the extra
  // system.
  const struct {
    std::string text;
    int number;
  } bad[] = {{head.substr(0, head.find(",METHOD")) + "," + kGcs + ",METHOD[\"Null\"]]", 406},
             {head + "PARAMETER[\"False_Easting\",0]]", 424},
             {head + "PARAMETER[\"X_Axis_Translation\",0],PARAMETER[\"X_Axis_Translation\",0]]", 411}};
  for (const auto &b : bad) {
    EXPECT_EQ(pe_geogtran_from_string_errext(b.text.c_str(), &err), nullptr) << b.text;
    EXPECT_EQ(err.number, b.number) << b.text;
  }
  std::string grid_head = head;
  // 22 is the length of "Geocentric_Translation", so exactly the method name is replaced.
  grid_head.replace(grid_head.find("Geocentric_Translation"), 22, "NADCON");
  pe_geogtran_t *d = own(pe_geogtran_from_string((grid_head + "PARAMETER[\"Dataset_conus\",0]]").c_str()));
  ASSERT_NE(d, nullptr);
  // The reader puts a dataset parameter into slot 15, the same slot grid_tran fills by hand.
  EXPECT_NE(pe_geogtran_parameters_ptr(d)[15], nullptr);
}

TEST(PeTransforms, VerticalTransformations) {
  pe_test::Owner own;
  pe_errext_t err;
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  // Not given to own: both systems survive the two failed constructions below and then pass to the
  // transformation t.
  pe_vertcs_t *v1 = pe_vertcs_from_string(kNavd);
  pe_vertcs_t *v2 = pe_vertcs_from_string(kNavd);
  pe_vtmethod_t *geoid = own(pe_vtmethlist_vtmethod_from_name("GEOID", nullptr));
  const char *utm =
      "PROJCS[\"U\",GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],PRIMEM[\"P\",0],"
      "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\","
      "0],"
      "PARAMETER[\"False_Northing\",0],PARAMETER[\"Central_Meridian\",0],PARAMETER[\"Scale_Factor\",1],"
      "PARAMETER[\"Latitude_Of_Origin\",0],UNIT[\"Meter\",1]]";
  pe_projcs_t *pcs = own(pe_projcs_from_string(utm));
  ASSERT_NE(pcs, nullptr);
  // The horizontal system must be geographic. A projected one is refused with 312, and the message
  // starts with the name of the transformation.
  EXPECT_EQ(pe_verttran_new_errext("VT", pcs, v1, v2, geoid, parms, &err), nullptr);
  EXPECT_EQ(err.number, 312);
  EXPECT_STREQ(err.message, "VT: projcs should be geogcs");
  // Two arguments are wrong, a projected system cast to a method and a null parameter array. The
  // expected 330 shows that the array is reported first.
  EXPECT_EQ(
      pe_verttran_new_errext("VT", nullptr, v1, v2, reinterpret_cast<pe_vtmethod_t *>(pcs), nullptr, &err),
      nullptr);
  EXPECT_EQ(err.number, 330);

  pe_vtmethod_t *m = pe_vtmethod_new_extended("My_Vertical", vt_fwd, vt_fwd, fake_vgrid, nullptr, nullptr);
  // The parameter value is a double but the callback takes an int. -2.7 must arrive as -2, cut
  // toward zero; rounding or flooring would give -3.
  parms[12] = pe_parameter_new("Interpolation_Type", -2.7);
  pe_verttran_t *t = own(pe_verttran_new("VT", nullptr, v1, v2, m, parms));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(pe_verttran_load_constants(t, 1), 1);
  EXPECT_EQ(g_interp, -2);
  pe_verttran_t *r = pe_verttran_from_string(text(t).c_str());
  EXPECT_EQ(r, nullptr);  // "My_Vertical" is not in the vertical method list

  const std::string vt = std::string("VERTTRAN[\"V\",") + kGcs + "," + kNavd + "," + kNavd +
                         ",VTMETHOD[\"Vertical_Offset\"],PARAMETER[\"Vertical_Offset\",1.5]]";
  pe_verttran_t *x = own(pe_verttran_from_string_errext(vt.c_str(), &err));
  ASSERT_NE(x, nullptr) << err.message;
  EXPECT_NE(pe_verttran_parameters_ptr(x)[0], nullptr);
  EXPECT_EQ(text(x), vt);
  pe_verttran_t *xml = own(pe_verttran_from_string(text(x, 0x2000).c_str()));
  EXPECT_EQ(pe_verttran_eq(x, xml), 1);
  std::string two = vt;
  // Inserts a second GEOGCS ahead of the method. Two VERTCS are required, but only one horizontal
  // system is allowed, hence 404.
  two.insert(two.find(",VTMETHOD"), std::string(",") + kGcs);
  EXPECT_EQ(pe_verttran_from_string_errext(two.c_str(), &err), nullptr);
  EXPECT_EQ(err.number, 404);
}

TEST(PeXmlKinds, ReadersAndDispatch) {
  pe_test::Owner own;
  pe_geogcs_t *g = own(pe_geogcs_from_string(kGcs));
  pe_geogcs_code_set(g, 4326, 0, "EPSG", "");
  char buf[PE_BUFFER_MAX];
  ASSERT_EQ(pe_geogcs_to_string_len(g, 0x2021, -1, buf), 0);
  pe_dispname_t *dn = pe_dispname_new("Welt");
  pe_geogcs_dispname_set(g, dn);
  ASSERT_EQ(pe_geogcs_to_string_len(g, 0x2001, -1, buf), 0);
  EXPECT_EQ(std::string(buf).find("<AUTHORITY authname=\"EPSG\" authcode=\"4326\" authver=\"8.2.6\"/>") !=
                std::string::npos,
            true);
  pe_geogcs_t *r = own(pe_geogcs_from_string(buf));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(pe_geogcs_eq(g, r), 1);
  pe_errext_t err;
  // The buffer holds a valid GEOGCS, so the failure concerns its kind alone: the message names the
  // element found and, in parentheses, the kind that was wanted.
  EXPECT_EQ(pe_projcs_from_string_errext(buf, &err), nullptr);
  EXPECT_EQ(err.number, 603);
  EXPECT_STREQ(err.message, "Invalid type: GEOGCS (projcs)");
  void *hv = own(pe_hvcoordsys_from_string(
      "<VERTCS name=\"V\"><VDATUM name=\"VD\"/><LINUNIT name=\"Meter\" factor=\"1\"/></VERTCS>"));
  ASSERT_TRUE(pe_hvcoordsys_p(hv));
  EXPECT_NE(pe_hvcoordsys_vertcs(static_cast<pe_hvcoordsys_t *>(hv)), nullptr);
  EXPECT_EQ(
      pe_geogcs_from_string_errext(
          "<GEOGCS name=\"G\"><DATUM name=\"a\"><SPHEROID name=\"s\" axis=\"1\" flattening=\"0\"/></DATUM>"
          "<DATUM name=\"b\"><SPHEROID name=\"s\" axis=\"1\" flattening=\"0\"/></DATUM></GEOGCS>",
          &err),
      nullptr);
  EXPECT_EQ(err.number, 405);
  pe_xd_t *sph = pe_xd_new_grp("SPHEROID");
  // The node is built directly to reach the datum reader with the wrong element. The error's
  // function field carries the element's name, and the node stays with the test, which frees it
  // below.
  EXPECT_EQ(pe_xml_xd_to_hvdatum(sph, nullptr, &err), nullptr);
  EXPECT_EQ(err.number, 426);
  EXPECT_STREQ(err.function, "SPHEROID");
  pe_xd_free_list(sph);

  const std::string pcs =
      "<PROJCS name=\"P\"><GEOGCS name=\"G\"><DATUM name=\"D\"><SPHEROID name=\"S\" axis=\"6378137\" "
      "flattening=\"0\"/>"
      "</DATUM><PRIMEM name=\"Greenwich\" longitude=\"0\"/><ANGUNIT name=\"Degree\" "
      "factor=\"0.0174532925199433\"/>"
      "</GEOGCS><PROJECTION name=\"Plate_Carree\"/><PARAMETER name=\"Central_Meridian\" value=\"0\"/>"
      "<PARAMETER name=\"Central_Meridian\" value=\"1\"/><LINUNIT name=\"Meter\" factor=\"1\"/></PROJCS>";
  // Central_Meridian appears twice, with different values. The XML reader refuses this with 411,
  // the number the bracketed form gives for a repeated parameter.
  EXPECT_EQ(pe_projcs_from_string_errext(pcs.c_str(), &err), nullptr);
  EXPECT_EQ(err.number, 411);
}

}  // namespace
