// The text layer: synonyms, the WKT tokenizer, unit text and the XML
// element trees and text.
#include "../support/pe_owner.h"
#include "pe/pe.h"
#include "pe/pe_array.h"
#include "pe/pe_factory.h"
#include "pe/pe_synonyms.h"
#include "pe/pe_units.h"
#include "pe/pe_xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Looks up a synonym and returns the result as a string, with "(null)" for a null pointer. The
// lookup may return a pointer into the local buffer fb, so the text must be copied before the
// function ends. As o is not initialised, the lookup has to write it in every call where the
// caller asks for orig.
std::string syn(int type, const char *name, const char *auth, std::string *orig = nullptr) {
  char fb[PE_NAME_LEN], o[PE_NAME_LEN];
  const char *r = pe_synonym_lookup_by_syn(type, name, auth, fb, o);
  if (orig) *orig = o;
  return r ? r : "(null)";
}

TEST(PeSynonyms, LookupBySynonym) {
  std::string orig;
  // The match ignores case, and orig receives the spelling stored in the table, "Degrees", not the
  // one passed in.
  EXPECT_EQ(syn(PE_TYPE_ANGUNIT, "degrees", nullptr, &orig), "Degree");
  EXPECT_EQ(orig, "Degrees");
  EXPECT_EQ(syn(PE_TYPE_ANGUNIT, "Decimal Degree", nullptr), "Degree");
  // This synonym belongs to one authority. Without naming it, the lookup leaves the name
  // unchanged.
  EXPECT_EQ(syn(PE_TYPE_PRIMEM, "Greenwich (degree)", nullptr), "Greenwich (degree)");
  EXPECT_EQ(syn(PE_TYPE_PRIMEM, "Greenwich (degree)", "Oracle"), "Greenwich");
  // A synonym can be resolved without an original spelling being reported; orig is then emptied
  // instead of keeping the text of the earlier call.
  EXPECT_EQ(syn(PE_TYPE_GEOGCS, "GCS_Reunion", nullptr, &orig), "GCS_Reunion_1947");
  EXPECT_EQ(orig, "");
  EXPECT_EQ(syn(PE_TYPE_PARAMETER, "Latitude of natural origin", "*"), "Latitude_Of_Origin");
  EXPECT_EQ(syn(PE_TYPE_PROJCS, "Abidjan 1987 / UTM zone 29N", "teradata"), "Abidjan_1987_UTM_Zone_29N");
  EXPECT_EQ(syn(PE_TYPE_LINUNIT, "British chain (Sears 1922)", "!"), "Chain_Sears");
  // A name without a synonym comes back as it was given, so callers can use the result without
  // first testing for a match.
  EXPECT_EQ(syn(PE_TYPE_HTMETHOD, "Affine", nullptr), "Affine");
  EXPECT_EQ(syn(PE_TYPE_VERTCS, "NAVD88", nullptr), "NAVD88");
  // A type without a table gives null, whereas a type with no synonyms has a table of zero rows.
  // Code that walks the tables must handle both.
  EXPECT_EQ(pe_synonym_tbl(PE_TYPE_COORDSYS), nullptr);
  EXPECT_EQ(pe_synonym_tbl(PE_TYPE_VERTCS)->count, 0);
  char fb[PE_NAME_LEN] = "x";
  // For an empty name the caller's buffer is cleared and returned. The last argument may be null
  // if the original spelling is not wanted.
  EXPECT_EQ(pe_synonym_lookup_by_syn(PE_TYPE_ANGUNIT, "", nullptr, fb, nullptr), fb);
  EXPECT_STREQ(fb, "");
}

TEST(PeSynonyms, TablesAreOrderedForBisection) {
  // Every row must be found by its own written form and authority.
  for (int type : {PE_TYPE_GEOGCS, PE_TYPE_PROJCS, PE_TYPE_HVCOORDSYS, PE_TYPE_DATUM, PE_TYPE_VDATUM,
                   PE_TYPE_GEOGTRAN, PE_TYPE_LINUNIT, PE_TYPE_ANGUNIT, PE_TYPE_PRIMEM, PE_TYPE_SPHEROID,
                   PE_TYPE_PROJECTION, PE_TYPE_PARAMETER, PE_TYPE_VTMETHOD, PE_TYPE_AREAUNIT}) {
    const pe_synonym_tbl_t *t = pe_synonym_tbl(type);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < t->count; ++i) {
      const pe_synonym_t &r = t->rows[i];
      // A row without an authority is searched for with the empty string.
      const char *auth = r.authority ? r.authority : "";
      char fb[PE_NAME_LEN];
      // A row out of order would be missed by the bisection, and the lookup would then hand back
      // the synonym itself, which differs from the canonical name and fails the check.
      const char *found = pe_synonym_lookup_by_syn(type, r.synonym, auth, fb, nullptr);
      ASSERT_EQ(pe_strcmp_ci(found, r.actual), 0) << type << " " << r.synonym;
    }
  }
}

// The written form of a canonical name is the same from the built-in
// tables and, once the factory is up, from the database stack that then
// answers the lookups.
TEST(PeSynonyms, LookupByActual) {
  // The factory is shut down first, so the first pass sees the built-in tables even if an earlier
  // test had started it.
  for (bool factory : {false, true}) {
    if (factory)
      pe_factory_init(nullptr, 1);
    else
      pe_factory_uninit();
    char fb[PE_NAME_LEN], out[PE_NAME_LEN];
    // The canonical name is the return value and the dialect's spelling goes to out. If the
    // dialect has no spelling of its own, as in the second lookup, out is empty.
    EXPECT_STREQ(pe_synonym_lookup_by_act(PE_TYPE_PARAMETER, "False_Easting", "PostGIS", fb, out),
                 "False_Easting")
        << factory;
    EXPECT_STREQ(out, "false_easting") << factory;
    pe_synonym_lookup_by_act(PE_TYPE_PARAMETER, "False_Easting", "Oracle", fb, out);
    EXPECT_STREQ(out, "") << factory;
  }
}

// Tokens form a flat list with a level each: a keyword has the level of the element it stands in,
// its contents are one deeper. DATUM inside GEOGCS is at level 1, its name "D" at level 2.
TEST(PeWktTokens, LevelsAndNormalisation) {
  pe_wkt_tokens_t l;
  ASSERT_EQ(pe_objstring_to_tokens(&l, "GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1.0,2.0]],UNIT[\"U\",0.1]]",
                                   nullptr),
            0);
  const char *texts[] = {"GEOGCS", "G", "DATUM", "D", "SPHEROID", "S", "1.0", "2.0", "UNIT", "U", "0.1"};
  const int levels[] = {0, 1, 1, 2, 2, 3, 3, 3, 1, 2, 2};
  ASSERT_EQ(l.count, 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_STREQ(l.tokens[i].text, texts[i]);
    EXPECT_EQ(l.tokens[i].level, levels[i]);
  }
  // With a keyword given, text before it is skipped and so is text after the closing bracket. The
  // keyword matches without case and despite the hyphen, and parentheses serve as brackets. In
  // quoted text a tab becomes a blank and the outer blanks go; in a number blanks are removed, so
  // "1 .5" is 1.5.
  ASSERT_EQ(pe_objstring_to_tokens(&l, "x geog-cs ( \"  a\tb  \" , UNIT(\"u\",1 .5)) tail", "GEOGCS"), 0);
  EXPECT_STREQ(l.tokens[0].text, "geog-cs");
  EXPECT_STREQ(l.tokens[1].text, "a b");
  EXPECT_STREQ(l.tokens[4].text, "1.5");
  // Quotes escaped with a backslash are taken as plain quotes.
  ASSERT_EQ(pe_objstring_to_tokens(&l, "UNIT[\\\"u\\\",1]", "unit"), 0);
  EXPECT_STREQ(l.tokens[1].text, "u");
  ASSERT_EQ(pe_objstring_to_tokens(&l, "A[\"\",\"\"]", nullptr), 0);
  EXPECT_EQ(l.count, 2);  // the empty text before ']' is not listed
}

TEST(PeWktTokens, Diagnostics) {
  // The return code and the severity have to be read separately: severity 2 comes with failure for
  // blank text, but with success for a missing last bracket after a number. A missing comma is
  // tolerated before a trailing AUTHORITY but refused between two elements inside another one.
  const struct {
    const char *text;
    const char *keyword;
    int rc;
    int number;
    int severity;
  } cases[] = {
      {"UNIT[\"x\",1]", "geogcs", -1, 466, 4},
      {"   ", nullptr, -1, 457, 2},
      {"[x]", nullptr, -1, 463, 4},
      {"UNIT[\"x,1]", nullptr, -1, 469, 4},
      {"UNIT[\"x\"", nullptr, -1, 458, 4},
      {"UNIT[\"x\",1]AUTHORITY[\"a\",1]]", nullptr, 0, 0, 0},
      {"A[B[\"x\",1]C[\"y\"]]", nullptr, -1, 458, 4},
      {"UNIT[\"x\",1", nullptr, 0, 464, 2},
      {"UNIT[\"x\" y,1]", nullptr, -1, 458, 4},
  };
  for (const auto &c : cases) {
    pe_wkt_tokens_t l;
    EXPECT_EQ(pe_objstring_to_tokens(&l, c.text, c.keyword), c.rc) << c.text;
    EXPECT_EQ(l.number, c.number) << c.text;
    EXPECT_EQ(l.severity, c.severity) << c.text;
  }
}

TEST(PeWktTokens, Limits) {
  pe_wkt_tokens_t l;
  // The frame around the name takes five characters, three before it and two after, so the whole
  // text is exactly as long as the limit allows.
  std::string body = "A[\"" + std::string(3071 - 5, 'x') + "\"]";  // 3071 characters
  ASSERT_EQ(body.size(), 3071u);
  EXPECT_EQ(pe_objstring_to_tokens(&l, body.c_str(), nullptr), 0);
  body = "A[\"" + std::string(3072 - 5, 'x') + "\"]";
  EXPECT_EQ(pe_objstring_to_tokens(&l, body.c_str(), nullptr), -1);
  EXPECT_EQ(l.number, 467);
  EXPECT_STREQ(l.message, "WKT string length exceeds max characters: 3071");
  // The start holds two tokens, A and 1, and the loop adds 254 more, which makes 256, the largest
  // number accepted.
  std::string many = "A[1";
  for (int i = 2; i < 256; ++i) many += ",1";
  many += "]";
  EXPECT_EQ(pe_objstring_to_tokens(&l, many.c_str(), nullptr), 0);
  EXPECT_EQ(l.count, 256);
  // Inserted before the closing bracket, this is token 257.
  many.insert(many.size() - 1, ",1");
  EXPECT_EQ(pe_objstring_to_tokens(&l, many.c_str(), nullptr), -1);
  EXPECT_EQ(l.number, 468);
}

TEST(PeUnits, TablesAndSnapping) {
  EXPECT_EQ(pe_linunit_factor_from_code(9003), 0.30480060960121924);
  // An unknown code gives NaN and not 0, so it has to be tested with isnan; a comparison with ==
  // would not find it.
  EXPECT_TRUE(std::isnan(pe_linunit_factor_from_code(12345)));
  // The factor converts from the first unit to the second, and swapping the codes gives the
  // reciprocal.
  EXPECT_EQ(pe_linunit_conversion_factor_from_codes(9002, 9001), 0.3048);
  EXPECT_EQ(pe_linunit_conversion_factor_from_codes(9001, 9002), 1 / 0.3048);
  EXPECT_EQ(pe_areaunit_factor_from_code(109405), 0.3048 * 0.3048);
  // A factor is replaced by the table's full value only if it agrees to about the precision of
  // written text. The degree, given to 15 digits, is snapped; the foot, cut after ten decimals, is
  // too far off and stays as given.
  EXPECT_EQ(pe_angunit_validate(0.0174532925199433, "Degree"), 0.017453292519943295);
  EXPECT_EQ(pe_linunit_validate(0.3048006096, "Foot_US"), 0.3048006096);
  int count = 0;
  // The unit tables end with a row whose code is 0; no separate count is needed to walk them.
  for (const pe_unit_row_t *r = pe_linunit_tbl(); r->code; ++r) ++count;
  EXPECT_EQ(count, 65);
  count = 0;
  for (const pe_unit_row_t *r = pe_areaunit_tbl(); r->code; ++r) ++count;
  EXPECT_EQ(count, 64);
}

// A generic unit becomes linear or angular only if the tables know both its name and its factor.
// "Degree" with a factor of 1.0 therefore stays generic, as does a name they do not list.
TEST(PeUnits, GenericUnitChoosesItsKind) {
  pe_test::Owner own;
  const struct {
    const char *name;
    double factor;
    int type;
  } cases[] = {{"Degree", 0.0174532925199433, PE_TYPE_ANGUNIT},
               {"Meter", 1.0, PE_TYPE_LINUNIT},
               {"Furlong", 201.168, PE_TYPE_UNIT},
               {"Degree", 1.0, PE_TYPE_UNIT}};
  for (const auto &c : cases) {
    pe_unit_t *u = own(pe_unit_new(c.name, c.factor));
    EXPECT_EQ(pe_unit_type(u), c.type) << c.name;
    if (c.type == PE_TYPE_UNIT) {
      // A unit of undecided kind passes as either, so these two tests alone do not tell which kind
      // a unit is.
      EXPECT_TRUE(pe_linunit_p(u) && pe_angunit_p(u));
    }
  }
  pe_unit_t *lin = own(pe_linunit_new("Foot", 0.3048));
  // Asking a linear unit for its angular factor gives the neutral 1.0, while the conversion factor
  // gives NaN. Only the second result reveals the wrong kind.
  EXPECT_EQ(pe_angunit_factor(lin), 1.0);
  EXPECT_TRUE(std::isnan(pe_angunit_conversion_factor(lin, lin)));
}

TEST(PeUnits, TextRoundTrip) {
  pe_test::Owner own;
  // The reader accepts LINUNIT, but the writer below uses UNIT. The factor is snapped to the
  // table's value on reading.
  pe_unit_t *u = own(pe_linunit_from_string("LINUNIT[\"Foot_US\",0.3048006096012192]"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(pe_linunit_factor(u), 0.30480060960121924);
  EXPECT_EQ(pe_linunit_status(u), 2);
  char buf[PE_BUFFER_MAX];
  // Flag 0x40 writes the three extra texts even if they are empty, which keeps their positions
  // fixed.
  EXPECT_STREQ(pe_linunit_to_string_ext(u, 0x40, buf), "UNIT[\"Foot_US\",0.3048006096012192,\"\",\"\",\"\"]");

  pe_unit_t *d =
      own(pe_angunit_from_string("UNIT[\"Degrees\",0.0174532925199433,\"Grad\xC3\xA9\",\"Gs\",\"g\",\"x\"]"));
  ASSERT_NE(d, nullptr);
  char name[PE_NAME_LEN], txt[PE_NAME_LEN];
  // The unit goes by its canonical name but remembers the one it was read with. The writer uses
  // the remembered name unless flag 0x80 asks for the canonical one.
  EXPECT_STREQ(pe_angunit_name(d, name), "Degree");
  EXPECT_STREQ(pe_angunit_orig_name(d, name), "Degrees");
  EXPECT_STREQ(pe_angunit_display(d, txt), "Grad\xC3\xA9");
  // With four extra texts the abbreviation is the last of them, not the third.
  EXPECT_STREQ(pe_angunit_abbr(d, txt), "x");
  EXPECT_STREQ(pe_angunit_to_string(d, buf), "UNIT[\"Degrees\",0.0174532925199433]");
  EXPECT_STREQ(pe_angunit_to_string_ext(d, 0x80, buf), "UNIT[\"Degree\",0.0174532925199433]");

  pe_errext_t err;
  const struct {
    const char *text;
    int number;
  } bad[] = {{"UNIT[\"x\",0]", 422},
             {"UNIT[\"x\"]", 459},
             {"UNIT[\"x\",AUTHORITY[\"a\",1]]", 455},
             {"UNIT[\"x\",1,AUTHORITY[\"a\",1],AUTHORITY[\"b\",2]]", 403},
             {"", 456},
             // Too large for a double: an infinite factor, of a unit the
             // tables know and of one they do not.
             {"UNIT[\"Furlong\",1e999]", 422},
             {"UNIT[\"Degree\",1e999]", 422}};
  for (const auto &b : bad) {
    EXPECT_EQ(pe_unit_from_string_errext(b.text, &err), nullptr) << b.text;
    EXPECT_EQ(err.number, b.number) << b.text;
  }
  // An infinite factor is refused on every route: by the linear reader, by the XML reader and by
  // the constructor.
  EXPECT_EQ(pe_linunit_from_string_errext("LINUNIT[\"Furlong\",1e999]", &err), nullptr);
  EXPECT_EQ(pe_xml_buf_to_object(0, "<LINUNIT name=\"Furlong\" factor=\"1e999\"/>", nullptr, &err), nullptr);
  EXPECT_EQ(pe_linunit_new_errext("Furlong", HUGE_VAL, &err), nullptr);
  // A display text that is too long is cut to 79 characters with a warning, and the unit is still
  // made.
  pe_unit_t *w = own(pe_linunit_ext_utf8_new_errext("W", std::string(100, 'd').c_str(), "", "", 1.0, &err));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(err.number, 354);
  EXPECT_EQ(std::strlen(pe_linunit_display(w, txt)), 79u);
}

TEST(PeWktWriter, FitRuleAndLayoutBounds) {
  pe_test::Owner own;
  pe_unit_t *u = own(pe_linunit_new("Meter", 1.0));
  char buf[PE_BUFFER_MAX];
  const int len = static_cast<int>(std::strlen(pe_linunit_to_string(u, buf)));
  // The buffer must hold the text and its terminator. With room for exactly the text, the call
  // returns the needed length and empties the buffer; one byte more is enough.
  EXPECT_EQ(pe_linunit_to_string_len(u, 0, len, buf), len);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(pe_linunit_to_string_len(u, 0, len + 1, buf), 0);
  EXPECT_STREQ(buf, "UNIT[\"Meter\",1.0]");
  // A negative size means that no limit is checked, so the caller must know that the buffer is
  // large enough. A null buffer fails with -1.
  EXPECT_EQ(pe_linunit_to_string_len(u, 0, -5, buf), 0);
  EXPECT_EQ(pe_linunit_to_string_len(u, 0, 10, nullptr), -1);
}

TEST(PeWktWriter, QuotesInNamesRoundTrip) {
  pe_test::Owner own;
  // A crafted name can never add elements to the text.
  const char *name = "x\",AUTHORITY[\"EVIL\",1";
  pe_unit_t *u = own(pe_linunit_new(name, 2.0));
  char buf[PE_BUFFER_MAX];
  pe_linunit_to_string(u, buf);
  // Each quote inside the name is doubled, so the reader takes the whole as one name. The bracket
  // and the commas after it stay part of the name, and no authority appears on the unit.
  EXPECT_STREQ(buf, "UNIT[\"x\"\",AUTHORITY[\"\"EVIL\"\",1\",2.0]");
  pe_unit_t *r = own(pe_linunit_from_string(buf));
  ASSERT_NE(r, nullptr);
  char got[PE_NAME_LEN];
  EXPECT_STREQ(pe_linunit_name(r, got), name);
  EXPECT_EQ(pe_linunit_authority(r), nullptr);
  // Flag 0x100 lays the text out differently; the breaks it adds must not fall inside the quoted
  // name.
  pe_linunit_to_string_ext(u, 0x100, buf);
  pe_unit_t *laid = own(pe_linunit_from_string(buf));
  ASSERT_NE(laid, nullptr);
  EXPECT_STREQ(pe_linunit_name(laid, got), name);
}

// Backslashes in names come back as they were: alone, doubled, last in
// the name and before a quote of the name. Text taken from JSON (quotes and
// backslashes escaped) reads like the plain text.
TEST(PeWktWriter, BackslashesInNamesRoundTrip) {
  pe_test::Owner own;
  // A backslash is doubled only if a backslash, a quote or the end of the name follows; otherwise
  // it stays single. For two backslashes before "in" the first is doubled and the second is not,
  // which gives three. A quote after a backslash is doubled as usual.
  const struct {
    const char *name;
    const char *wkt;  // as written
  } cases[] = {
      {"C:\\units\\m", "UNIT[\"C:\\units\\m\",2.0]"},
      {"ends\\", "UNIT[\"ends\\\\\",2.0]"},
      {"two\\\\in", "UNIT[\"two\\\\\\in\",2.0]"},
      {"q\\\"x", "UNIT[\"q\\\\\"\"x\",2.0]"},
  };
  for (const auto &c : cases) {
    pe_unit_t *u = own(pe_linunit_new(c.name, 2.0));
    ASSERT_NE(u, nullptr) << c.name;
    char buf[PE_BUFFER_MAX], got[PE_NAME_LEN];
    EXPECT_STREQ(pe_linunit_to_string(u, buf), c.wkt);
    pe_unit_t *r = own(pe_linunit_from_string(buf));
    ASSERT_NE(r, nullptr) << buf;
    EXPECT_STREQ(pe_linunit_name(r, got), c.name) << buf;
  }
  // Here the quote that opens the name is escaped, so the text counts as taken from JSON and the
  // doubled backslash stands for one.
  pe_unit_t *json = own(pe_linunit_from_string("UNIT[\\\"C:\\\\units\\\",2.0]"));
  ASSERT_NE(json, nullptr);
  char got[PE_NAME_LEN];
  EXPECT_STREQ(pe_linunit_name(json, got), "C:\\units");
}

TEST(PeXmlTree, NodesAndLookups) {
  // Names hold up to 63 characters and values up to 1023. Anything longer is refused with null or
  // -1 and is not cut.
  pe_xd_t *ok = pe_xd_new_item(std::string(63, 'n').c_str(), "v");
  EXPECT_NE(ok, nullptr);
  pe_xd_free(ok);
  EXPECT_EQ(pe_xd_new_item(std::string(64, 'n').c_str(), "v"), nullptr);
  EXPECT_EQ(pe_xd_new_item("n", std::string(1024, 'v').c_str()), nullptr);
  pe_xd_t *g = pe_xd_new_grp_e("projcs", 0x20);
  EXPECT_STREQ(g->name, "PROJCS");
  EXPECT_EQ(pe_xd_add_attr(g, "name", std::string(1024, 'v').c_str()), -1);
  pe_xd_t *gcs = pe_xd_new_grp("GEOGCS");
  pe_xd_t *dat = pe_xd_new_grp("DATUM");
  pe_xd_add_item(dat, pe_xd_new_item("SPHEROID", ""));
  pe_xd_add_item(gcs, dat);
  pe_xd_add_item(g, gcs);
  // Adding null is harmless, so the result of a failed constructor can be passed on directly.
  pe_xd_add_item(g, nullptr);
  // The path starts with the children of the given node, not with the node itself. DATUM alone is
  // not found because it is a grandchild, whereas pe_xd_find searches all levels and ignores case.
  pe_xd_t *s = pe_xd_find_patt(g, "GEOGCS.DATUM.SPHEROID");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->name, "SPHEROID");
  EXPECT_EQ(pe_xd_find(g, "spheroid"), s);
  EXPECT_EQ(pe_xd_find_patt(g, "DATUM"), nullptr);
  // The nodes added to g are freed with it and must not be freed one by one.
  pe_xd_free_list(g);
}

// Writes a tree with the given mode bits and expects success; the tests for failing writes call
// the writer directly.
std::string save(const pe_xd_t *t, int mode) {
  char buf[4096];
  char err[256];
  EXPECT_EQ(pe_vxml_save_buf(buf, sizeof buf, t, mode, err), 0);
  return buf;
}

TEST(PeXmlText, WriterForms) {
  pe_xd_t *g = pe_xd_new_grp("GEOGCS");
  pe_xd_add_attr(g, "name", "a\"&\tb\xC3\xA9");
  // Quotes, ampersands and tabs are escaped in attributes, as an XML parser would turn a bare tab
  // there into a blank. UTF-8 bytes pass unchanged. Flag 0x40 leaves out the XML declaration.
  EXPECT_EQ(save(g, 0x40), "<GEOGCS name=\"a&quot;&amp;&#x9;b\xC3\xA9\"/>");
  // 0x50 adds 0x10, which writes a separate end tag even for an empty element.
  EXPECT_EQ(save(g, 0x50), "<GEOGCS name=\"a&quot;&amp;&#x9;b\xC3\xA9\"></GEOGCS>");
  EXPECT_EQ(save(g, 0),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GEOGCS name=\"a&quot;&amp;&#x9;b\xC3\xA9\"/>");
  pe_xd_t *d = pe_xd_new_grp("DATUM");
  pe_xd_t *s = pe_xd_new_grp("SPHEROID");
  pe_xd_add_attr(s, "axis", "1");
  pe_xd_add_item(d, s);
  pe_xd_add_item(g, d);
  // Flag 0x1 puts each element on its own line, indented by one blank per level.
  EXPECT_EQ(save(g, 0x41),
            "<GEOGCS name=\"a&quot;&amp;&#x9;b\xC3\xA9\">\n <DATUM>\n  <SPHEROID axis=\"1\"/>\n "
            "</DATUM>\n</GEOGCS>\n");
  // 0x49 adds 0x8, which also puts each attribute on a line of its own. Any node can be the
  // starting point, here an inner one.
  EXPECT_EQ(save(s, 0x49), "<SPHEROID\n axis=\"1\"\n />\n");
  char small[8];
  char err[256];
  EXPECT_GT(pe_vxml_save_buf(small, sizeof small, g, 0x40, err), 8);
  EXPECT_STREQ(err, "Buffer length exceeded");
  pe_xd_free_list(g);
  char ctl[8];
  // Control characters become a caret and a letter: 0x01 turns into ^A and 0x7F into ^?. Each byte
  // can grow to two, so the target must be larger than the source.
  pe_vxml_escape(ctl, "\x01\x7f");
  EXPECT_STREQ(ctl, "^A^?");
}

TEST(PeXmlText, ReaderForms) {
  char err[256];
  // Blank lines before the first element are skipped. The value keeps its leading blank, loses the
  // trailing one, and takes only the text before the first child: "y" is not part of it. A node
  // with children is a group, one without is an item.
  pe_xd_t *t = pe_vxml_load_buf("\n\n <A> x <B/> y </A>", err);
  ASSERT_NE(t, nullptr) << err;
  EXPECT_EQ(t->kind, PE_XD_GROUP);
  EXPECT_STREQ(t->value, " x");
  ASSERT_NE(t->child, nullptr);
  EXPECT_STREQ(t->child->name, "B");
  EXPECT_EQ(t->child->kind, PE_XD_ITEM);
  pe_xd_free_list(t);
  EXPECT_EQ(pe_vxml_load_buf("  \n ", err), nullptr);
  EXPECT_STREQ(err, "Empty input stream");
  EXPECT_EQ(pe_vxml_load_buf("<A><B></A>", err), nullptr);
  // Searching backwards from position 0 can only match at the start, so this tests the prefix. The
  // column and the parser's exact wording are left open.
  EXPECT_EQ(std::string(err).rfind("line 1: col ", 0), 0u);
  EXPECT_NE(std::string(err).find("mismatched tag"), std::string::npos);
  // Over-long text is refused, never cut quietly.
  const std::string longtext = "<A>" + std::string(2000, 'x') + "</A>";
  EXPECT_EQ(pe_vxml_load_buf(longtext.c_str(), err), nullptr);
  EXPECT_NE(std::string(err).find("text too long"), std::string::npos);
  const std::string longattr = "<A v=\"" + std::string(1024, 'x') + "\"/>";
  EXPECT_EQ(pe_vxml_load_buf(longattr.c_str(), err), nullptr);
  // 1023 characters is the longest text that still fits.
  const std::string big = "<A>" + std::string(1023, 'x') + "</A>";
  t = pe_vxml_load_buf(big.c_str(), err);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::strlen(t->value), 1023u);
  pe_xd_free_list(t);
}

TEST(PeXmlObjects, UnitsArraysAndMetadataRoundTrip) {
  pe_test::Owner own;
  // The literals are split before the "e" because a hexadecimal escape takes in all hex digits
  // that follow; unsplit, \x9F and "e" would be read as one escape.
  pe_unit_t *u = own(pe_linunit_ext_utf8_new("Foot", "Fu\xC3\x9F",
                                             "F\xC3\xBC\xC3\x9F"
                                             "e",
                                             "ft", 0.3048));
  char buf[PE_BUFFER_MAX];
  // 0x2040 joins XML output with the extra unit texts. A size of -1 skips the length check.
  ASSERT_EQ(pe_linunit_to_string_len(u, 0x2040, -1, buf), 0);
  EXPECT_STREQ(buf,
               "<LINUNIT name=\"Foot\" display=\"Fu\xC3\x9F\" plural=\"F\xC3\xBC\xC3\x9F"
               "e\" abbr=\"ft\" "
               "factor=\"0.3048\"/>");
  pe_unit_t *r = own(pe_linunit_from_string(buf));
  ASSERT_NE(r, nullptr);
  char t[PE_NAME_LEN];
  EXPECT_STREQ(pe_linunit_display(r, t), "Fu\xC3\x9F");  // UTF-8 kept as it is
  EXPECT_EQ(pe_linunit_eq(u, r), 1);
  // The length needed is reported for XML too. Without 0x40 the display texts are left out, so
  // only name and factor count.
  EXPECT_EQ(pe_linunit_to_string_len(u, 0x2000, 10, buf),
            static_cast<int>(std::strlen("<LINUNIT name=\"Foot\" factor=\"0.3048\"/>")));
  EXPECT_STREQ(buf, "");

  const double v[3] = {1, 0, 0.5};
  pe_array_t *a = own(pe_array_new("Coefficients", 3, v));
  ASSERT_EQ(pe_array_to_string_len(a, 0x2000, -1, buf), 0);
  pe_array_t *ra = own(pe_array_from_string(buf));
  ASSERT_NE(ra, nullptr) << buf;
  EXPECT_EQ(pe_array_eq(a, ra), 1);
  pe_errext_t err;
  // XML is held to the same rule as WKT, with the same error number: two values are announced and
  // one is given.
  EXPECT_EQ(pe_array_from_string_errext("<ARRAY name=\"x\" num_values=\"2\"><VALUE>1</VALUE></ARRAY>", &err),
            nullptr);
  EXPECT_EQ(err.number, 425);

  // The four sides of the extent are required, and here the east and north sides are missing.
  EXPECT_EQ(pe_object_from_string_by_type_errext(PE_TYPE_METADATA,
                                                 "<METADATA name=\"m\" llon=\"1\" slat=\"2\"/>", &err),
            nullptr);
  EXPECT_EQ(err.number, 471);
  pe_metadata_t *m = static_cast<pe_metadata_t *>(pe_object_from_string_by_type(
      PE_TYPE_METADATA, "<METADATA name=\"m\" llon=\"1\" slat=\"2\" rlon=\"3\" nlat=\"4\"/>"));
  ASSERT_NE(m, nullptr);
  // Attributes left out get their defaults: accuracy 999.0 and the factor of a degree.
  EXPECT_EQ(pe_metadata_accuracy(m), 999.0);
  EXPECT_EQ(pe_metadata_gcs_extent_ptr(m)->factor, 0.017453292519943295);
  // This object was not handed to the owner, so it is deleted by hand.
  pe_metadata_del(m);
}

}  // namespace
