// Projections, parameters, the parameter list and the writer options that
// reach into components.
#include "../support/pe_owner.h"
#include "pe/pe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Returns the text of an object under the given writer flags and, optionally, in the dialect of an
// authority. The write's return code is not looked at: a text too long for the buffer would show
// up as an empty string and fail the caller's check. The local buffer is copied into the returned
// string before it goes out of scope.
std::string text(void *obj, int flags, const char *auth = nullptr) {
  char buf[PE_BUFFER_MAX * 2];
  pe_object_to_string_auth_len(obj, auth, flags, sizeof buf, buf);
  return buf;
}

int fwd(const double *, const double *, int n, double (*)[2], const int32_t *, const double *) { return n; }
// Gives the same results as fwd but is a separate function, which lets the test below see that
// projections are compared by their function pointers and not by name alone.
int fwd2(const double *, const double *, int n, double (*)[2], const int32_t *, const double *) {
  return n + 0;
}

// A listed name brings its own functions, so all three may be null. A name outside the list is
// accepted only if the caller supplies them.
TEST(PeProjection, ListAndCallerFunctions) {
  pe_test::Owner hold;
  pe_projection_t *gk = hold(pe_projection_new("Gauss_Kruger", nullptr, nullptr, nullptr));
  ASSERT_NE(gk, nullptr);
  EXPECT_EQ(pe_projection_status(gk), 1);
  EXPECT_EQ(pe_projection_code(gk), 43005);
  EXPECT_EQ(pe_projection_forward(gk), pe_projlist_get_forward(gk));
  // Case and the blank in place of an underscore do not matter in the lookup, and the two listed
  // names count as the same projection.
  pe_projection_t *tm = hold(pe_projection_new("transverse mercator", nullptr, nullptr, nullptr));
  EXPECT_EQ(pe_projection_eq(gk, tm), 1);
  // Functions from the caller replace those of the list, but the listed name still gives the
  // projection its code.
  pe_projection_t *own = hold(pe_projection_new("Mercator", fwd, fwd, nullptr));
  EXPECT_EQ(pe_projection_code(own), 43004);
  pe_projection_t *own2 = hold(pe_projection_new("Mercator", fwd2, fwd, nullptr));
  EXPECT_EQ(pe_projection_eq(own, own2), 0);
  // An unlisted projection gets code -1 and has no horizon functions.
  pe_projection_t *unlisted = hold(pe_projection_new("Mine", fwd, fwd, nullptr));
  EXPECT_EQ(pe_projection_code(unlisted), -1);
  EXPECT_EQ(pe_projection_horizon_gcs(unlisted), nullptr);
  pe_errext_t err;
  EXPECT_EQ(pe_projection_new_errext("Mine", nullptr, fwd, nullptr, &err), nullptr);
  EXPECT_EQ(err.number, 340);

  // All slots start out null. The checks below depend on that, as an unused slot is recognised by
  // its null pointer.
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  pe_err_clear(&err);
  // The third argument is a projection code: 0 passes without a lookup error, 1 is not a known
  // code and gives 349, and a missing parameter array is refused before that with 330. The error
  // is cleared between calls so that each number belongs to the call just made.
  EXPECT_EQ(pe_projection_valid(parms, "P", 0, &err), 1);
  EXPECT_EQ(pe_projection_valid(nullptr, "P", 43004, &err), 0);
  EXPECT_EQ(err.number, 330);
  pe_err_clear(&err);
  EXPECT_EQ(pe_projection_valid(parms, "P", 1, &err), 0);
  EXPECT_EQ(err.number, 349);
  pe_projection_t *merc = hold(pe_projlist_projection_from_code(43004, nullptr));
  pe_parameter_t *fe = hold(pe_parameter_new("False_Easting", 1));
  parms[0] = fe;
  // The slots are cleared first (the caller's object is not freed), then
  // Mercator's four parameters are stored.
  EXPECT_EQ(pe_projection_defaults(merc, parms), 4);
  // The old parameter is still held at this point, so its address cannot have been reused and the
  // comparison of pointers is reliable.
  EXPECT_NE(parms[0], fe);
  for (int i = 0; i < PE_PARM_MAX; ++i) {
    // Slots 0 to 3 are filled and the rest are null. Both kinds go to the owner, which therefore
    // has to accept null.
    EXPECT_EQ(parms[i] != nullptr, i <= 3) << i;
    hold(parms[i]);
  }
  pe_projection_t *r = pe_projection_from_string_errext("PROJECTION[\"No_Such\"]", &err);
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(err.number, 309);
}

TEST(PeParameter, ListAndDatasetNames) {
  pe_test::Owner own;
  EXPECT_EQ(pe_parmlist_count(), 44);
  // Any name that starts with the dataset prefix leads to the same kind of row, even the bare
  // prefix in lower case.
  const pe_parmlist_row_t *d = pe_parmlist_from_name("Dataset_conus");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->code, 100047);
  EXPECT_EQ(pe_parmlist_index_from_name("Dataset_conus"), 15);
  EXPECT_NE(pe_parmlist_from_name("dataset_"), nullptr);
  pe_parameter_t *p = own(pe_parameter_new("dataset_conus", 0));
  // A parameter made from a dataset name reports code -1 although its row in the list has a code.
  // The index still leads back to that row, so use the index to find it.
  EXPECT_EQ(pe_parameter_code(p), -1);
  EXPECT_EQ(pe_parameter_index(p), 15);
  pe_parameter_t *q = own(pe_parameter_new("Dataset_grids/us/conus", 0));
  pe_parameter_t *u = own(pe_parameter_new("Dataset_grids/us/CONUS", 0));
  // Dataset names match if the last parts of their paths match: "dataset_conus" and
  // "Dataset_grids/us/conus" both end in "conus".
  EXPECT_EQ(pe_parameter_eq(p, q), 1);
  EXPECT_EQ(pe_parameter_eq(q, u), 1);  // names equal without case first
  pe_parameter_t *w = own(pe_parameter_new("Dataset_grids/CONUS", 0));
  // The last parts are compared with case, so "conus" and "CONUS" differ. The pair above was equal
  // only because the whole names match without case.
  EXPECT_EQ(pe_parameter_eq(p, w), 0);
  pe_errext_t err;
  // Built from the code alone, the parameter takes the list's default value, 1.0, and status 4.
  // With a value from the caller the status is 2.
  pe_parameter_t *sf = own(pe_parmlist_parameter_from_code(100003, &err));
  EXPECT_EQ(pe_parameter_value(sf), 1.0);
  EXPECT_EQ(pe_parameter_status(sf), 4);
  pe_parameter_t *sv = own(pe_parmlist_parameter_from_code_value(100003, 0.9996, &err));
  EXPECT_EQ(pe_parameter_status(sv), 2);
  EXPECT_EQ(pe_parmlist_parameter_from_code(5, &err), nullptr);
  EXPECT_EQ(err.number, 218);
  // The value is required; a name alone is not a parameter.
  EXPECT_EQ(pe_parameter_from_string_errext("PARAMETER[\"x\"]", &err), nullptr);
  EXPECT_EQ(err.number, 450);
}

TEST(PeWriterOptions, AuthoritiesDialectsAndNames) {
  pe_test::Owner own;
  pe_projcs_t *p = own(pe_projcs_from_string_auth(
      "PROJCS[\"P\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298."
      "257223563]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Mercator\"],"
      "PARAMETER[\"False "
      "easting\",0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],"
      "PARAMETER[\"Standard_Parallel_1\",0.0],UNIT[\"Meter\",1.0]]",
      "EPSG"));
  ASSERT_NE(p, nullptr);
  // Only these three elements get a code by hand. The datum, the prime meridian and the units have
  // none, which is why they add nothing to the counts below.
  pe_projcs_code_set(p, 3395, 0, "EPSG", "");
  pe_geogcs_code_set(pe_projcs_geogcs(p), 4326, 0, "EPSG", "");
  pe_spheroid_code_set(pe_datum_spheroid(pe_geogcs_datum(pe_projcs_geogcs(p))), 7030, 0, "EPSG", "");
  // Counts how often a piece of text occurs. Moving on by one character after each hit ends the
  // loop once find reports npos.
  auto count = [](const std::string &s, const char *what) {
    int n = 0;
    for (size_t pos = 0; (pos = s.find(what, pos)) != std::string::npos; ++pos) ++n;
    return n;
  };
  // Flag 0x1 writes the authority of the outermost element only, 0x2 that of every element with a
  // code.
  EXPECT_EQ(count(text(p, 0x1), "AUTHORITY"), 1);
  // Every element with a code: the system, its geographic system, the
  // spheroid, the projection and the four listed parameters.
  EXPECT_EQ(count(text(p, 0x2), "AUTHORITY"), 8);
  // Flag 0x2000 switches to XML. The search text includes the opening bracket so that only start
  // tags are counted.
  EXPECT_EQ(count(text(p, 0x2001), "<AUTHORITY"), 1);
  EXPECT_EQ(count(text(p, 0x2002), "<AUTHORITY"), 8);
  // 0x5 joins 0x1, the outer authority, with 0x4, its version.
  EXPECT_NE(text(p, 0x5).find("AUTHORITY[\"EPSG:8.2.6\",3395]"), std::string::npos);
  // "False easting" was read as the EPSG dialect writes it: kept as it was
  // written, unless the canonical names are asked for.
  EXPECT_NE(text(p, 0).find("PARAMETER[\"False easting\",0.0]"), std::string::npos);
  EXPECT_NE(text(p, 0x80).find("PARAMETER[\"False_Easting\",0.0]"), std::string::npos);
  // The dialect passed here decides the spelling that is written and works in both text forms.
  EXPECT_NE(text(p, 0, "PostGIS").find("PARAMETER[\"false_easting\",0.0]"), std::string::npos);
  EXPECT_NE(text(p, 0x2000, "PostGIS").find("<PARAMETER name=\"false_easting\" value=\"0.0\"/>"),
            std::string::npos);
  EXPECT_EQ(text(p, 0x4000).find("METADATA"), std::string::npos);

  // A sphere is written with 0.0 as its inverse flattening. The reader has to take that as no
  // flattening at all and not divide by it.
  pe_spheroid_t *s = own(pe_spheroid_new("Sphere", 6371000, 0));
  EXPECT_EQ(text(s, 0), "SPHEROID[\"Sphere\",6371000.0,0.0]");
  pe_spheroid_t *x = own(pe_spheroid_from_string(text(s, 0x2000).c_str()));
  EXPECT_EQ(pe_spheroid_flattening(x), 0.0);
}

TEST(PeWriterOptions, ElementsThatDoNotFitFailTheWholeWrite) {
  pe_test::Owner own;
  // Long display names at every level: the text is longer than one room;
  // the write reports the whole length instead of dropping elements.
  pe_geogcs_t *g =
      own(pe_geogcs_from_string("GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137.0,298.257223563]],PRIMEM["
                                "\"P\",0.0],UNIT[\"Degree\",0.0174532925199433]]"));
  // Each character takes three bytes in UTF-8, so one name is 79 * 3 = 237 bytes and the four
  // together 948, well over the 600 bytes of the small buffer.
  const std::u16string long_name(79, u'\u4E2D');
  pe_geogcs_uname_set(g, long_name.c_str());
  pe_datum_uname_set(pe_geogcs_datum(g), long_name.c_str());
  pe_spheroid_uname_set(pe_datum_spheroid(pe_geogcs_datum(g)), long_name.c_str());
  pe_primem_uname_set(pe_geogcs_primem(g), long_name.c_str());
  char small[600];
  // A text that does not fit gives its full length without the terminator, and the buffer is left
  // empty. One call with a small buffer is thus enough to learn the size for the next.
  const int need = pe_geogcs_to_string_len(g, 0x20, sizeof small, small);
  EXPECT_GT(need, 600);
  EXPECT_STREQ(small, "");
  // One extra byte makes room for the terminator. The string's own size includes that byte, so the
  // length is measured with strlen below.
  std::string big(static_cast<size_t>(need) + 1, '\0');
  EXPECT_EQ(pe_geogcs_to_string_len(g, 0x20, need + 1, &big[0]), 0);
  EXPECT_EQ(std::strlen(big.c_str()), static_cast<size_t>(need));
  pe_geogcs_t *r = own(pe_geogcs_from_string(big.c_str()));
  ASSERT_NE(r, nullptr);
  pe_uchar out[PE_NAME_LEN];
  // The name of an inner element comes back complete, which shows that nothing was dropped or cut
  // on the way.
  EXPECT_EQ(std::u16string(pe_primem_uname(pe_geogcs_primem(r), out)), long_name);
}

}  // namespace
