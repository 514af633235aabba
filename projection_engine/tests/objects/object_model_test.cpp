// The object model: kinds, statuses, generic operations, constants, arrays,
// authorities, display names and metadata.
#include "../support/pe_owner.h"
#include "pe/pe.h"
#include "pe/pe_array.h"
#include "pe/pe_authority.h"
#include "pe/pe_units.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Type, abbreviation and status conversions answer an unknown or ambiguous input with an empty
// string or 0, not with an error, so callers have to test the result.
TEST(PeObjectKinds, NamesAbbreviationsAndStatuses) {
  EXPECT_STREQ(pe_type_to_name(PE_TYPE_COORDSYS), "coordsys");
  // Two kinds joined in one mask have no single name, so the result is the empty string.
  EXPECT_STREQ(pe_type_to_name(PE_TYPE_GEOGCS | PE_TYPE_GEOXYZCS), "");
  EXPECT_STREQ(pe_type_to_abbr(PE_TYPE_VERTTRAN), "vtf");
  EXPECT_EQ(pe_name_to_type("GEOGCS"), 1);
  EXPECT_EQ(pe_name_to_type("hv-coordsys"), 0);
  EXPECT_EQ(pe_name_to_type("area_unit"), 0);
  // The abbreviation lookup takes the short form and the full keyword alike; both give type 2.
  EXPECT_EQ(pe_abbr_to_type("pcs"), 2);
  EXPECT_EQ(pe_abbr_to_type("projcs"), 2);

  // Only the low eight bits of a status choose its word: 256 + 2 reads as 2, "string". The value 3
  // mixes bits 1 and 2 and therefore has no word.
  const struct {
    int status;
    const char *word;
    const char *macro;
  } cases[] = {{0, "", ""},
               {1, "new", "PE_STATUS_NEW"},
               {3, "", ""},
               {4, "code", "PE_STATUS_CODE"},
               {128, "do_not_use", "PE_STATUS_DONOTUSE"},
               {256 + 2, "string", "PE_STATUS_STRING"}};
  for (const auto &c : cases) {
    EXPECT_STREQ(pe_status_to_string(c.status), c.word) << c.status;
    EXPECT_STREQ(pe_status_to_macro(c.status), c.macro) << c.status;
  }
  EXPECT_EQ(pe_string_to_status("PE_STATUS_CODE"), 4);
  EXPECT_EQ(pe_string_to_status("code"), 4);
  // A number given as text is cut to eight bits as well: 300 - 256 = 44.
  EXPECT_EQ(pe_string_to_status("300"), 44);
  // The hyphens stand in for the underscores of "do_not_use".
  EXPECT_EQ(pe_string_to_status("do-not-use"), 128);
  EXPECT_EQ(pe_string_to_status("bogus"), 0);
}

TEST(PeObjectGeneric, NonObjectsGiveNeutralResults) {
  EXPECT_EQ(pe_object_p(nullptr), 0);
  EXPECT_EQ(pe_object_code(nullptr), -1);
  EXPECT_EQ(pe_object_dbid(nullptr), -1);
  EXPECT_EQ(pe_object_type(nullptr), 0);
  // The buffer starts with text in it, so the empty string seen below proves that a failed write
  // clears it.
  char buf[PE_BUFFER_MAX] = "x";
  EXPECT_EQ(pe_object_to_string_len(nullptr, 0, 100, buf), -1);
  EXPECT_STREQ(buf, "");
  // Zeroed memory has a valid address but is no object, so the check has to look at the contents
  // and not just compare with null.
  int junk[64] = {0};
  EXPECT_EQ(pe_object_p(junk), 0);
  // Types that only group other types have no operations table, and a table that does exist can
  // have empty slots, as the next checks show. Code that dispatches through a table must test both
  // the table and the slot.
  EXPECT_EQ(pe_object_vector(PE_TYPE_COORDSYS), nullptr);
  EXPECT_EQ(pe_object_vector(PE_TYPE_HVDATUM), nullptr);
  ASSERT_NE(pe_object_vector(PE_TYPE_UNIT), nullptr);
  EXPECT_EQ(pe_object_vector(PE_TYPE_AUTHORITY)->dispname, nullptr);
  EXPECT_EQ(pe_object_vector(PE_TYPE_ARRAY)->authority, nullptr);
}

// Two objects compare equal only if their type masks share a bit. The linear and the angular unit
// have the same name and factor and still differ.
TEST(PeObjectGeneric, EqualityNeedsACommonBit) {
  pe_test::Owner own;
  pe_unit_t *lin = own(pe_linunit_new("Meter", 1.0));
  pe_unit_t *ang = own(pe_angunit_new("Meter", 1.0));
  pe_unit_t *gen = own(pe_unit_new("Meter", 1.0));  // becomes a linear unit
  EXPECT_EQ(pe_object_type(gen), PE_TYPE_LINUNIT);
  EXPECT_EQ(pe_object_eq(lin, ang), 0);
  EXPECT_EQ(pe_object_eq(lin, gen), 1);
  void *c = own(pe_object_clone(lin));
  EXPECT_EQ(pe_object_eq(c, lin), 1);
}

TEST(PeObjectGeneric, NamesCodesAndUnicodeNames) {
  pe_test::Owner own;
  pe_errext_t err;
  // 79 characters is the longest name kept whole; one more is cut and reported as a warning, and
  // the object is still made.
  std::string n79(79, 'a');
  pe_unit_t *u = own(pe_linunit_new_errext(n79.c_str(), 1.0, &err));
  EXPECT_EQ(err.severity, 0);
  char name[PE_NAME_LEN];
  EXPECT_EQ(pe_object_name(u, name), n79);
  u = own(pe_linunit_new_errext((n79 + "b").c_str(), 1.0, &err));
  EXPECT_EQ(err.number, 354);
  EXPECT_EQ(err.severity, PE_ERR_LEVEL_WARNING);
  EXPECT_EQ(std::string(pe_linunit_name(u, name)), n79);
  EXPECT_EQ(pe_object_code_set(u, 9001, 3, "EPSG", "8.2.6"), 5);
  EXPECT_EQ(pe_object_code(u), 9001);
  EXPECT_EQ(pe_object_dbid(u), 3);
  // The authority is built from the code on request and stays with the unit, so it is not handed
  // to the owner here.
  pe_authority_t *a = pe_object_authority(u);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pe_authority_authcode(a), 9001);
  EXPECT_EQ(pe_object_authority(u), a);  // made once, then kept

  // The combined form is the name, a blank and the Unicode name in parentheses: 79 + 8 = 87
  // characters, more than one name can hold, hence the larger buffer.
  pe_uchar out[PE_NAME_LEN * 3];
  pe_object_uname_set(u, u"Metre");
  pe_object_uname_ext(u, 3, out);
  EXPECT_EQ(std::u16string(out), std::u16string(n79.begin(), n79.end()) + u" (Metre)");
  pe_object_uname(u, out);
  EXPECT_EQ(std::u16string(out), u"Metre");
  // An empty Unicode name removes the display name instead of storing an empty one.
  pe_object_uname_set(u, u"");
  EXPECT_EQ(pe_object_dispname(u), nullptr);
  EXPECT_EQ(pe_object_status_set(u, 77), 1);
  EXPECT_EQ(pe_object_status(u), 77);
}

// The text of an object reads back to the object's own name: white space
// that the text reader would turn into blanks or drop is not kept in a name.
TEST(PeObjectGeneric, NamesReadBackFromTheirText) {
  pe_test::Owner own;
  // A newline inside a name becomes one blank, white space at either end is dropped, and a run of
  // blanks inside is kept: "  two  blanks " keeps its inner pair.
  const struct {
    const char *given, *kept;
  } cases[] = {
      {"My\nfoot", "My foot"}, {"\tTab\r\n", "Tab"}, {"  two  blanks ", "two  blanks"}, {"Foot", "Foot"}};
  for (const auto &c : cases) {
    pe_unit_t *u = own(pe_linunit_new(c.given, 0.3048));
    ASSERT_NE(u, nullptr) << c.kept;
    char name[PE_NAME_LEN];
    EXPECT_STREQ(pe_object_name(u, name), c.kept);
    char text[PE_BUFFER_MAX];
    ASSERT_NE(pe_object_to_string(u, text), nullptr);
    // Reading the text back and comparing names shows that the cleaning done at creation matches
    // what the reader does. If the two differed, an object would change its name on a round trip.
    void *back = own(pe_object_from_string(text));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_STREQ(pe_object_name(back, name), c.kept) << text;
  }
}

TEST(PeObjectConstants, OwnsItsArrays) {
  pe_constants_t *c = pe_constants_new();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pe_constants_dvals(c), nullptr);
  // The arrays must come from the library's own allocator, because the constants object frees
  // them. The second call replaces the first array, to which the test keeps no pointer, so
  // releasing it is the setter's job.
  pe_constants_dvals_set(c, static_cast<double *>(pe_allocate_rtn(4 * sizeof(double))));
  pe_constants_dvals_set(c, static_cast<double *>(pe_allocate_rtn(8 * sizeof(double))));
  pe_constants_ivals_set(c, static_cast<int32_t *>(pe_allocate_rtn(2 * sizeof(int32_t))));
  // This is a stack variable on purpose: freeing it along with the object would be an error.
  int data = 0;
  pe_constants_data_set(c, &data);
  EXPECT_EQ(pe_constants_data(c), &data);
  pe_constants_del(c);  // frees both arrays, leaves data alone
  EXPECT_EQ(pe_constants_ivals(nullptr), nullptr);
}

TEST(PeObjectArray, CountsAndText) {
  pe_test::Owner own;
  const double v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  pe_errext_t err;
  // The count must lie between 1 and 16. A refused count is reported with the array's name and the
  // count, as in "A: 0".
  EXPECT_EQ(pe_array_new_errext("A", 0, v, &err), nullptr);
  EXPECT_EQ(err.number, 310);
  EXPECT_STREQ(err.message, "A: 0");
  EXPECT_EQ(pe_array_new_errext("A", 17, v, &err), nullptr);
  EXPECT_EQ(pe_array_new_errext("A", 2, nullptr, &err), nullptr);
  EXPECT_EQ(err.number, 326);
  pe_array_t *a = own(pe_array_new("Coefficients", 3, v));
  double out[16];
  // The copy fills all 16 places, not just the 3 in use. As out is not initialised, the zero in
  // out[3] must have been written by the call.
  pe_array_values_copy(a, out);
  EXPECT_EQ(out[2], 3.0);
  EXPECT_EQ(out[3], 0.0);
  // A new set of values must have the array's own count. Two values for an array of three are
  // refused, and the text below still shows all three.
  EXPECT_EQ(pe_array_values_set(a, 2, v), 0);
  char buf[PE_BUFFER_MAX];
  // The new display name goes straight to the array and not to the owner, so the array is
  // responsible for it from here on.
  pe_array_dispname_set(a, pe_dispname_new("Koeffizienten"));
  pe_array_to_string_ext(a, 0x10, buf);
  EXPECT_STREQ(buf, "ARRAY[\"Coefficients\",3,1.0,2.0,3.0,DISPNAME[\"Koeffizienten\"]]");
  pe_array_t *b = own(pe_array_from_string(buf));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pe_array_eq(a, b), 1);
  EXPECT_EQ(pe_array_status(b), 2);
  pe_array_t *full = own(pe_array_new("F", 16, v));
  EXPECT_EQ(pe_array_num_values(full), 16);
  // The declared count must match the values that follow. Here 3 are announced and 2 given, and
  // the message carries the announced number.
  EXPECT_EQ(pe_array_from_string_errext("ARRAY[\"x\",3,1,2]", &err), nullptr);
  EXPECT_EQ(err.number, 425);
  EXPECT_STREQ(err.message, "x: 3");
}

TEST(PeObjectAuthority, VersionsEqualityAndText) {
  pe_test::Owner own;
  pe_errext_t err;
  // With no version given, EPSG gets a default one, whatever the case of its name. Other
  // authorities, such as OGC below, stay without a version.
  pe_authority_t *a = own(pe_authority_new("epsg", 4326, ""));
  char v[PE_VERSION_LEN];
  EXPECT_STREQ(pe_authority_version(a, v), "8.2.6");
  pe_authority_t *ogc = own(pe_authority_new("OGC", 1, nullptr));
  EXPECT_STREQ(pe_authority_version(ogc, v), "");
  pe_authority_t *nine = own(pe_authority_new("EPSG", 4326, "9.0"));
  // Equality looks at the name without case and at the code; the versions 8.2.6 and 9.0 make no
  // difference.
  EXPECT_EQ(pe_authority_eq(a, nine), 1);
  pe_authority_t *other = own(pe_authority_new("EPSG", 4269, nullptr));
  EXPECT_EQ(pe_authority_eq(a, other), 0);
  EXPECT_EQ(pe_authority_new_errext("EPSG", 0, nullptr, &err), nullptr);
  EXPECT_EQ(err.number, 311);
  EXPECT_STREQ(err.message, "EPSG: 0");
  EXPECT_EQ(pe_authority_new_errext("", 1, nullptr, &err), nullptr);
  EXPECT_EQ(err.number, 320);

  // The reader splits the quoted text at the colon into name and version. The writer leaves the
  // version out unless flag 0x4 asks for it.
  pe_authority_t *r = own(pe_authority_from_string("AUTHORITY[\"EPSG:8.2.6\",4326]"));
  ASSERT_NE(r, nullptr);
  char name[PE_NAME_LEN];
  EXPECT_STREQ(pe_authority_name(r, name), "EPSG");
  EXPECT_STREQ(pe_authority_version(r, v), "8.2.6");
  EXPECT_EQ(pe_authority_authcode(r), 4326);
  EXPECT_EQ(pe_authority_status(r), 2);
  char buf[PE_BUFFER_MAX];
  EXPECT_STREQ(pe_authority_to_string(r, buf), "AUTHORITY[\"EPSG\",4326]");
  EXPECT_STREQ(pe_authority_to_string_ext(r, 0x4, buf), "AUTHORITY[\"EPSG:8.2.6\",4326]");
}

TEST(PeObjectDispname, TextsAndErrors) {
  pe_test::Owner own;
  pe_errext_t err;
  EXPECT_EQ(pe_dispname_new_errext("", &err), nullptr);
  EXPECT_EQ(err.number, 346);
  // The two bytes C3 9F are one UTF-8 character and become the single UTF-16 unit 00DF.
  pe_dispname_t *d = own(pe_dispname_new("Gau\xC3\x9F"));
  pe_uchar u[PE_NAME_LEN];
  EXPECT_EQ(std::u16string(pe_dispname_uname(d, u)), u"Gau\u00DF");
  char buf[PE_BUFFER_MAX];
  EXPECT_STREQ(pe_dispname_to_string(d, buf), "DISPNAME[\"Gau\xC3\x9F\"]");
  pe_dispname_uname_set(d, nullptr);
  EXPECT_EQ(pe_dispname_uname_get(d), nullptr);
}

TEST(PeObjectMetadata, ConstructionAndText) {
  pe_test::Owner own;
  pe_errext_t err;
  // The extent is written in the order west, south, east, north, followed by the last two fields,
  // of which the final one is the angular unit factor.
  const pe_gcs_extent_t e = {-180, -90, 180, 90, 0, 0.017453292519943295};
  EXPECT_EQ(pe_metadata_new_errext("M", nullptr, 1, 0, &err), nullptr);
  EXPECT_EQ(err.number, 353);
  EXPECT_EQ(pe_metadata_new_errext("M", &e, -1, 0, &err), nullptr);
  EXPECT_EQ(err.number, 352);
  // 999.0 stands for an accuracy that is not known: a null object gives it, and so does text that
  // leaves the accuracy out.
  EXPECT_EQ(pe_metadata_accuracy(nullptr), 999.0);
  pe_metadata_t *m = own(pe_metadata_new("World", &e, 2.5, 1262));
  pe_metadata_code_set(m, 1262, 0, "EPSG", "");
  char buf[PE_BUFFER_MAX];
  pe_metadata_to_string_ext(m, 0x1, buf);
  EXPECT_STREQ(buf,
               "METADATA[\"World\",-180.0,-90.0,180.0,90.0,0.0,0.0174532925199433,2.5,1262,"
               "AUTHORITY[\"EPSG\",1262]]");
  // The text holds the factor to 15 significant digits only. The reader snaps it back to the full
  // double for a degree, so the round trip loses nothing.
  pe_metadata_t *r = own(pe_metadata_from_string(buf));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(pe_metadata_eq(m, r), 1);
  EXPECT_EQ(pe_metadata_gcs_extent_ptr(r)->factor, 0.017453292519943295);  // snapped
  // Accuracy and area code are optional, and the authority can follow the factor directly. The
  // missing values become 999.0 and 0.
  r = own(pe_metadata_from_string("METADATA[\"W\",1,2,3,4,0,0.0174532925199433,AUTHORITY[\"EPSG\",1]]"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(pe_metadata_accuracy(r), 999.0);
  EXPECT_EQ(pe_metadata_areacode(r), 0);
}

}  // namespace
