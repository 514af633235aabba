// The factory over the built-in database: objects by code, macro name, name
// and text; code changes; the questions about codes; synonym lookups.
#include "../database/db_test_support.h"
#include "../support/pe_owner.h"
#include "pe/pe_authority.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_projcs.h"
#include "pe/pe_strings.h"
#include "pe/pe_transform.h"
#include "pe/pe_units.h"

#include <cstring>
#include <string>

namespace {

// Holds the error record that the tests pass to the factory calls. It is overwritten from call to
// call, so its fields have to be checked before the next call that takes it.
class Factory : public CleanStack {
 protected:
  // A null object gives an empty string, so a failed lookup shows up as a name mismatch instead of
  // a crash.
  static std::string name(const void *obj) {
    char buf[80] = "";
    if (obj) pe_object_name(obj, buf);
    return buf;
  }
  // Joins authority name and version with a space, as in "EPSG 8.2.6"; an object without an
  // authority gives an empty string.
  static std::string auth(void *obj) {
    pe_authority_t *a = pe_object_authority(obj);
    char n[80] = "", v[16] = "";
    if (!a) return "";
    pe_authority_name(a, n);
    pe_authority_version(a, v);
    return std::string(n) + " " + v;
  }
  pe_errext_t err_;
};

TEST_F(Factory, GeographicSystemByCode) {
  void *obj = pe_factory_create_by_type(PE_TYPE_GEOGCS, 4326, &err_);
  ASSERT_NE(obj, nullptr);
  auto *g = static_cast<pe_geogcs_t *>(obj);
  EXPECT_EQ(name(g), "GCS_WGS_1984");
  EXPECT_EQ(pe_geogcs_status(g), 4);
  EXPECT_EQ(pe_geogcs_code(g), 4326);
  EXPECT_EQ(pe_geogcs_dbid(g), pe_database_id(0));
  EXPECT_EQ(auth(g), "EPSG 8.2.6");
  EXPECT_EQ(pe_datum_code(pe_geogcs_datum(g)), 6326);
  EXPECT_EQ(name(pe_geogcs_datum(g)), "D_WGS_1984");
  EXPECT_EQ(pe_spheroid_code(pe_datum_spheroid(pe_geogcs_datum(g))), 7030);
  EXPECT_EQ(pe_primem_code(pe_geogcs_primem(g)), 8901);
  EXPECT_EQ(pe_angunit_code(pe_geogcs_unit(g)), 9102);
  EXPECT_EQ(pe_angunit_factor(pe_geogcs_unit(g)), 0.017453292519943295);
  // Only the system is deleted. The datum, spheroid, prime meridian and unit read above were
  // reached through it and are not deleted separately.
  pe_geogcs_del(g);

  // A code without a record gives null but leaves error number 0, so a caller has to test the
  // pointer and not the error number.
  EXPECT_EQ(pe_factory_create_by_type(PE_TYPE_GEOGCS, 4325, &err_), nullptr);
  EXPECT_EQ(err_.number, 0);
}

TEST_F(Factory, ProjectedSystemsAndCodeChanges) {
  pe_test::Owner own;
  // own hands the pointer back and frees the object when the test ends, so p can be reused below
  // without a delete.
  pe_projcs_t *p = own(pe_factory_projcs(32615));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(name(p), "WGS_1984_UTM_Zone_15N");
  EXPECT_EQ(pe_projection_code(pe_projcs_projection(p)), 43006);
  // Parameters are found by position: 0 is the false easting, 2 the central meridian, 5 the scale
  // factor. Angles come in radians, so zone 15's meridian, 15 * 6 - 183 = -93 degrees, is
  // multiplied by pi / 180.
  double parm[16];
  pe_projcs_parm_array(p, parm);
  EXPECT_DOUBLE_EQ(parm[0], 500000.0);
  EXPECT_DOUBLE_EQ(parm[2], -93.0 * 0.017453292519943295);
  EXPECT_DOUBLE_EQ(parm[5], 0.9996);

  p = own(pe_factory_projcs(102100));
  ASSERT_NE(p, nullptr);
  // The object carries the replacement's code, not the one asked for; status 16 is what tells a
  // caller that a code change was followed.
  EXPECT_EQ(pe_projcs_code(p), 3857);
  EXPECT_EQ(pe_projcs_status(p), 16);
  EXPECT_EQ(name(p), "WGS_1984_Web_Mercator_Auxiliary_Sphere");

  // A discontinued code is still made and carries its status.
  pe_geogcs_t *g = own(pe_factory_geogcs(4055));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pe_geogcs_status(g), 32);
  g = own(pe_factory_geogcs(4126));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pe_geogcs_code(g), 4669);
  EXPECT_EQ(pe_geogcs_status(g), 16);
}

TEST_F(Factory, BareCodesAndRanges) {
  pe_test::Owner own;
  void *m = own(pe_factory_errext(9001, &err_));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pe_object_type(m), PE_TYPE_LINUNIT);
  EXPECT_EQ(name(m), "Meter");

  // A bare code is resolved through the code ranges. 4326 lies in ranges of four kinds, so it is
  // refused as ambiguous even though a geographic system with that code exists.
  EXPECT_EQ(pe_factory_errext(4326, &err_), nullptr);
  EXPECT_EQ(err_.number, 226);
  EXPECT_EQ(err_.category, 4);
  EXPECT_STREQ(err_.message, "Multiple range matches: 4326");
  // The error names the function that detected it, not the one the caller used.
  EXPECT_STREQ(err_.function, "pe_factory_by_type_errext");

  EXPECT_EQ(pe_factory_errext(1000, &err_), nullptr);
  EXPECT_EQ(err_.number, 225);
  // Two ways to fail: 4326 lies in a PROJCS range but has no record there, which is null with
  // error 0, while 500 lies below the first GEOGCS range, which starts at 1024, and sets error
  // 201.
  EXPECT_EQ(pe_factory_by_type_errext(PE_TYPE_PROJCS, 4326, &err_), nullptr);
  EXPECT_EQ(err_.number, 0);
  EXPECT_EQ(pe_factory_geogcs_errext(500, &err_), nullptr);
  EXPECT_EQ(err_.number, 201);

  void *prj = own(pe_factory_projection(43004));
  ASSERT_NE(prj, nullptr);
  EXPECT_EQ(name(prj), "Mercator");
  EXPECT_EQ(pe_object_status(prj), 4);
  void *par = own(pe_factory_parameter(100003));
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(name(par), "Scale_Factor");
  void *mth = own(pe_factory_method(9615));
  ASSERT_NE(mth, nullptr);
  EXPECT_EQ(name(mth), "NTv2");

  // Composite kinds try their parts in turn.
  void *cs = own(pe_factory_coordsys(32615));
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(pe_object_type(cs), PE_TYPE_PROJCS);
  void *u = own(pe_factory_unit(9102));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(pe_object_type(u), PE_TYPE_ANGUNIT);
}

TEST_F(Factory, ObjectsFromText) {
  pe_test::Owner own;
  // Leading blanks before a number are skipped. Code text and macro name have to lead to equal
  // objects.
  void *a = own(pe_factory_object_from_string_by_type(PE_TYPE_GEOGCS, " 4326"));
  void *b = own(pe_factory_object_from_string("PE_GCS_WGS_1984"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pe_object_eq(a, b), 1);
  EXPECT_EQ(pe_object_code(b), 4326);

  // The macro exists but names another kind than the one asked for, which is error 228; a macro
  // that isn't known at all is 227.
  EXPECT_EQ(pe_factory_object_from_string_by_type_errext(PE_TYPE_PROJCS, "PE_GCS_WGS_1984", &err_), nullptr);
  EXPECT_EQ(err_.number, 228);
  EXPECT_EQ(pe_factory_object_from_string_errext("PE_GCS_NOTHING_LIKE_THIS", &err_), nullptr);
  EXPECT_EQ(err_.number, 227);
  // A plain name is only looked up when the kind is given. Without one it is error 463, while the
  // typed call below finds the system even with other case and with blanks for underscores.
  EXPECT_EQ(pe_factory_object_from_string_errext("GCS_WGS_1984", &err_), nullptr);
  EXPECT_EQ(err_.number, 463);
  EXPECT_EQ(pe_factory_object_from_string_errext("   ", &err_), nullptr);
  EXPECT_EQ(err_.number, 456);
  EXPECT_EQ(err_.category, 16);

  void *g = own(pe_factory_object_from_string_by_type(PE_TYPE_GEOGCS, "gcs wgs 1984"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pe_object_code(g), 4326);
  // Well-known text is built as written and keeps its own name, although its components match
  // those of a built-in system.
  void *w = own(pe_factory_object_from_string(
      "GEOGCS[\"My_GCS\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
      "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(name(w), "My_GCS");
}

TEST_F(Factory, CountsDescriptionsAndMacros) {
  EXPECT_EQ(pe_factory_count(PE_TYPE_COORDSYS),
            pe_factory_count(PE_TYPE_GEOGCS) + pe_factory_count(PE_TYPE_PROJCS));
  EXPECT_GT(pe_factory_count(PE_TYPE_GEOGCS), 400);
  // A kind that can't be counted answers -1, which keeps it apart from a kind with no records.
  EXPECT_EQ(pe_factory_count(PE_TYPE_DISPNAME), -1);
  EXPECT_EQ(pe_factory_count(PE_TYPE_PROJECTION), 76);
  EXPECT_EQ(pe_factory_count(PE_TYPE_METHOD), 14);

  char buf[800];
  ASSERT_EQ(pe_factory_description(PE_TYPE_GEOGCS, 4326, buf), 0);
  EXPECT_STREQ(buf, "WGS 1984");
  EXPECT_EQ(pe_factory_description(PE_TYPE_GEOGCS, 4325, buf), -1);
  // Failure clears the buffer, so the text of the successful call before it doesn't linger.
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(pe_factory_description(PE_TYPE_GEOGCS, 4326, nullptr), -1);

  ASSERT_EQ(pe_factory_int_to_defstring(PE_TYPE_GEOGCS, 4326, buf), 0);
  EXPECT_STREQ(buf, "PE_GCS_WGS_1984");
  EXPECT_EQ(pe_factory_int_to_defstring(PE_TYPE_GEOGCS, 4325, buf), -1);
  // On failure the buffer still receives the code as digits, so it can be used as text even though
  // the result is -1.
  EXPECT_STREQ(buf, "4325");
  ASSERT_EQ(pe_factory_int_to_defstring(PE_TYPE_PROJCS, 3857, buf), 0);
  EXPECT_STREQ(buf, "PE_PCS_WGS_1984_WEB_MERCATOR_AUXSPHERE");

  // Starts at a value that isn't a kind, so the checks for 0 below prove that type was written.
  int type = -1;
  EXPECT_EQ(pe_factory_defstring_to_int(&type, "PE_U_DEGREE"), 9102);
  EXPECT_EQ(type, PE_TYPE_ANGUNIT);
  EXPECT_EQ(pe_factory_defstring_to_int(&type, "  9001"), 9001);
  EXPECT_EQ(type, PE_TYPE_LINUNIT);
  // A number in no range is still returned as the code, with type 0. An unknown macro returns 0
  // for both, so a caller has to look at the two together.
  EXPECT_EQ(pe_factory_defstring_to_int(&type, "500"), 500);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(pe_factory_defstring_to_int(&type, "PE_NOTHING"), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(pe_factory_defstring_to_int(&type, nullptr), 0);
}

TEST_F(Factory, GenericUnitKindFromItsCode) {
  pe_test::Owner own;
  struct {
    int code, type;
  } cases[] = {{9102, 0x200}, {9001, 0x100}, {1025, 0x100}, {1033, 0x100}, {1031, 0x200}};
  for (const auto &c : cases) {
    pe_unit_t *u = own(pe_unit_new("Some_Unit", 0.5));
    ASSERT_NE(u, nullptr);
    ASSERT_EQ(pe_unit_type(u), 0x300);
    // The unit was made from a name and a factor only, so the code has to be set before
    // pe_factory_type can narrow 0x300 to one kind.
    pe_object_code_set(u, c.code, 0, "EPSG", "8.2.6");
    EXPECT_EQ(pe_factory_type(u), c.type) << c.code;
  }
  EXPECT_EQ(pe_factory_type(nullptr), 0);
}

TEST_F(Factory, LinearAndAreaUnits) {
  pe_test::Owner own;
  pe_linunit_t *m = own(pe_factory_linunit(9001));
  ASSERT_NE(m, nullptr);
  // The conversion goes through codes in both directions: 9001 gives 109404, and that gives 9001
  // again.
  pe_areaunit_t *sq = own(pe_factory_linunit_to_areaunit(m));
  ASSERT_NE(sq, nullptr);
  EXPECT_EQ(pe_areaunit_code(sq), 109404);
  EXPECT_EQ(name(sq), "Square_Meter");
  pe_linunit_t *back = own(pe_factory_areaunit_to_linunit(sq));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(pe_linunit_code(back), 9001);
  char disp[80];
  EXPECT_STREQ(pe_linunit_display(m, disp), "Meter");
  EXPECT_STREQ(pe_linunit_plural(m, disp), "Meters");
  EXPECT_STREQ(pe_linunit_abbr(m, disp), "m");
  // A name that stands twice in the unit table has two rows, each found by
  // its own code with the same factor; a search by name finds the first.
  pe_linunit_t *yd = own(pe_factory_linunit(109001)), *yard = own(pe_factory_linunit(9096));
  ASSERT_NE(yd, nullptr);
  ASSERT_NE(yard, nullptr);
  EXPECT_EQ(pe_linunit_code(yd), 109001);
  EXPECT_EQ(name(yd), "Yard");
  EXPECT_EQ(pe_linunit_factor(yd), pe_linunit_factor(yard));
  void *by_name = own(pe_factory_object_from_string_by_type(PE_TYPE_LINUNIT, "Yard"));
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(pe_object_code(by_name), 9096);
  // Fixed display texts: the engine's names for display and abbreviation.
  pe_linunit_t *ft_us = own(pe_factory_linunit(9003));
  ASSERT_NE(ft_us, nullptr);
  EXPECT_STREQ(pe_linunit_display(ft_us, disp), "US Survey Foot");
  EXPECT_STREQ(pe_linunit_abbr(ft_us, disp), "ftUS");
  pe_areaunit_t *sq_ft_us = own(pe_factory_linunit_to_areaunit(ft_us));
  ASSERT_NE(sq_ft_us, nullptr);
  EXPECT_STREQ(pe_areaunit_display(sq_ft_us, disp), "Square US Survey Foot");
  EXPECT_STREQ(pe_areaunit_plural(sq_ft_us, disp), "Square US Survey Feet");
  EXPECT_STREQ(pe_areaunit_abbr(sq_ft_us, disp), "sq ftUS");
}

TEST_F(Factory, MissingComponentLeavesNothingBehind) {
  pe_db_rec_t rec;
  std::memset(&rec, 0, sizeof rec);
  std::strcpy(rec.name, "GCS_Broken");
  // The numbers are the system's own code, datum, prime meridian and unit. Here the unit can't be
  // found although the datum and prime meridian can; in the second record it is the datum that is
  // missing.
  rec.data.geogcs = {204100, 6326, 8901, 9999};
  EXPECT_EQ(pe_factory_create_obj_by_type(PE_TYPE_GEOGCS, &rec, &err_), nullptr);
  rec.data.geogcs = {204100, 1, 8901, 9102};
  EXPECT_EQ(pe_factory_create_obj_by_type(PE_TYPE_GEOGCS, &rec, &err_), nullptr);
}

TEST_F(Factory, DatasetNameTravelsInTheLastParameter) {
  pe_test::Owner own;
  pe_db_rec_t rec;
  // Zeroing the record first leaves the fields not set below at zero instead of stack contents.
  std::memset(&rec, 0, sizeof rec);
  std::strcpy(rec.name, "Grid_Transformation");
  rec.data.geogtran.code = 208001;
  rec.data.geogtran.geogcs1 = 4267;
  rec.data.geogtran.geogcs2 = 4269;
  rec.data.geogtran.method = 9615;
  std::strcpy(rec.data.geogtran.dataset, "Dataset_conus");
  void *t = own(pe_factory_create_obj_by_type(PE_TYPE_GEOGTRAN, &rec, &err_));
  ASSERT_NE(t, nullptr);
  pe_parameter_t **parms = pe_geogtran_parameters_ptr(static_cast<pe_geogtran_t *>(t));
  // The array has 16 slots. The grid file's name has no number to go with it, so it travels as the
  // name of the parameter in slot 15.
  ASSERT_NE(parms[15], nullptr);
  EXPECT_EQ(name(parms[15]), "Dataset_conus");
}

TEST_F(Factory, SynonymLookups) {
  // The starting texts show whether a lookup wrote to a buffer or left it alone.
  char name_buf[80] = "untouched", syn[80] = "x";
  EXPECT_STREQ(
      pe_factory_synonym_lookup_by_synonym(PE_TYPE_ANGUNIT, "Decimal Degree", "Oracle", name_buf, syn),
      "Degree");
  EXPECT_STREQ(syn, "Decimal Degree");
  // A null authority doesn't prevent a match, but the synonym buffer comes back empty.
  EXPECT_STREQ(pe_factory_synonym_lookup_by_synonym(PE_TYPE_GEOGCS, "GCS_Reunion", nullptr, name_buf, syn),
               "GCS_Reunion_1947");
  EXPECT_STREQ(syn, "");
  std::strcpy(name_buf, "untouched");
  const char *arg = "No_Such_Synonym";
  // This compares pointers, not text: a miss returns the caller's own argument and leaves name_buf
  // as it was.
  EXPECT_EQ(pe_factory_synonym_lookup_by_synonym(PE_TYPE_GEOGCS, arg, "", name_buf, syn), arg);
  EXPECT_STREQ(name_buf, "untouched");
  EXPECT_EQ(pe_factory_synonym_lookup_by_synonym(PE_TYPE_GEOGCS, arg, "", nullptr, syn), arg);
  EXPECT_STREQ(pe_factory_synonym_lookup_by_synonym(PE_TYPE_GEOGCS, "", "", name_buf, syn), "");
  EXPECT_STREQ(
      pe_factory_synonym_lookup_by_name(PE_TYPE_PARAMETER, "False_Easting", "PostGIS", syn, name_buf),
      "false_easting");
  EXPECT_STREQ(name_buf, "False_Easting");
}

TEST_F(Factory, MetadataByCode) {
  pe_test::Owner own;
  pe_metadata_t *m = own(pe_factory_metadata(PE_TYPE_GEOGCS, 4326));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pe_metadata_areacode(m), 1262);
  EXPECT_EQ(pe_metadata_gcs_extent_ptr(m)->llon, -180.0);
  EXPECT_EQ(pe_metadata_accuracy(m), 0.0);
  // Followed through the code change of 102100.
  m = own(pe_factory_metadata(PE_TYPE_PROJCS, 102100));
  pe_metadata_t *direct = own(pe_factory_metadata(PE_TYPE_PROJCS, 3857));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(pe_metadata_areacode(m), pe_metadata_areacode(direct));
  EXPECT_EQ(pe_metadata_gcs_extent_ptr(m)->nlat, 85.06);
  EXPECT_EQ(pe_factory_metadata(PE_TYPE_GEOGCS, 4325), nullptr);
}

TEST_F(Factory, CodeChangeLookups) {
  pe_factory_codechange_t o, n;
  ASSERT_EQ(pe_factory_codechange_lookup(PE_TYPE_PROJCS, 102100, &o, &n), 0);
  EXPECT_EQ(o.code, 102100);
  EXPECT_EQ(n.code, 3857);
  EXPECT_EQ(o.type, 0x2);
  EXPECT_STREQ(o.auth_name, "WEXO");
  EXPECT_STREQ(n.auth_name, "EPSG");
  // The general lookup matches either side of a change, so the new code 3857 finds the same pair
  // as 102100.
  ASSERT_EQ(pe_factory_codechange_lookup(PE_TYPE_PROJCS, 3857, &o, &n), 0);
  EXPECT_EQ(o.code, 102100);
  // The _new form takes the old code and the _old form takes the new one; passing 102100 to _old
  // therefore finds nothing.
  EXPECT_EQ(pe_factory_codechange_lookup_new(PE_TYPE_PROJCS, 102100, &o, &n), 0);
  EXPECT_EQ(pe_factory_codechange_lookup_old(PE_TYPE_PROJCS, 102100, &o, &n), -1);
  EXPECT_EQ(pe_factory_codechange_lookup_old(PE_TYPE_PROJCS, 3857, &o, &n), 0);
  ASSERT_EQ(pe_factory_codechange_lookup(PE_TYPE_COORDSYS, 4126, &o, &n), 0);
  // Asked with a composite kind, the record reports the part in which the change was found.
  EXPECT_EQ(o.type, 0x1);
  EXPECT_EQ(pe_factory_codechange_lookup(PE_TYPE_GEOGCS, 4326, &o, &n), -1);
  // 4126 does have a change, as shown above; the -1 comes from the null output alone.
  EXPECT_EQ(pe_factory_codechange_lookup(PE_TYPE_GEOGCS, 4126, nullptr, &n), -1);
}

TEST_F(Factory, FindingMissingCodes) {
  pe_test::Owner own;
  pe_geogcs_t *g = own(pe_factory_geogcs(4326));
  ASSERT_NE(g, nullptr);
  // Overwriting the code with -1 makes pe_factory_code search for it. The second check below shows
  // that the code found is also stored in the object.
  pe_object_code_set(g, -1, 0, "", "");
  EXPECT_EQ(pe_factory_code(g), 4326);
  EXPECT_EQ(pe_geogcs_code(g), 4326);

  pe_datum_t *d = pe_factory_datum(6326);
  pe_primem_t *pm = pe_factory_primem(8901);
  pe_unit_t *u = pe_factory_angunit(9102);
  // Only the finished system is given to own; its datum, prime meridian and unit are left to it.
  pe_geogcs_t *mine = own(pe_geogcs_new("My_Own_GCS", d, pm, u));
  ASSERT_NE(mine, nullptr);
  // The result 1 doesn't mean that a record was found: the system matches none, and its code is
  // then 0.
  EXPECT_EQ(pe_factory_code_validate(mine), 1);
  EXPECT_EQ(pe_geogcs_code(mine), 0);
  EXPECT_EQ(pe_factory_code(mine), 0);
  EXPECT_EQ(pe_factory_code_validate(nullptr), 0);
  EXPECT_EQ(pe_factory_code(nullptr), 0);
  pe_authority_t *a = pe_factory_authority(g);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pe_authority_authcode(a), 4326);
}

TEST_F(Factory, ObjectEditHome) {
  // A longer path is cut to 255 characters without an error.
  pe_objedithome_setdir(std::string(300, 'd').c_str());
  EXPECT_EQ(std::strlen(pe_objedithome_getdir()), 255u);
  pe_objedithome_setfunc([]() -> const char * { return "/some/dir"; });
  EXPECT_STREQ(pe_objedithome_getdir(), "/some/dir");
  // Removing the function doesn't bring back the directory set at the start: the answer is empty.
  // The database check below relies on this.
  pe_objedithome_setfunc(nullptr);
  EXPECT_STREQ(pe_objedithome_getdir(), "");
  // Without an object-edit directory only the built-in database opens.
  pe_database_init(nullptr, 0);
  EXPECT_EQ(pe_database_num_loaded(), 1);
}

}  // namespace
