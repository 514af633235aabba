// Base services: number text, name comparisons, encodings, tokenizing,
// paths and the data root.
#include "pe/pe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Builds the std::string from the pointer pe_dtoa returns while buf is still in scope. digits
// counts significant digits, not decimals: 298.257223563 with 6 gives "298.257".
std::string dtoa(double v, int digits = 16) {
  char buf[32];
  return pe_dtoa(v, buf, digits);
}

TEST(PeBaseNumbers, DtoaWritesTheFixedForms) {
  // A whole number keeps ".0", so the text still reads as a real. 1e12 and 1.5e-9 stay in fixed
  // form while 1e20 and 1e-10 switch to an exponent. With 6 digits 6378137.0 no longer fits its
  // seven integer digits and becomes "6.37814e+06". Negative infinity loses its sign.
  const struct {
    double value;
    int digits;
    const char *text;
  } cases[] = {
      {6378137.0, 16, "6378137.0"},
      {298.257223563, 16, "298.257223563"},
      {0.017453292519943295, 16, "0.0174532925199433"},
      {0.1, 16, "0.1"},
      {0.0, 16, "0.0"},
      {-0.0, 16, "-0.0"},
      {1e12, 16, "1000000000000.0"},
      {1e20, 16, "1e+20"},
      {1.5e-9, 16, "0.0000000015"},
      {1e-10, 16, "1e-10"},
      {0.30480060960121924, 16, "0.3048006096012192"},
      {123456789012.0, 16, "123456789012.0"},
      {6378137.0, 6, "6.37814e+06"},
      {298.257223563, 6, "298.257"},
      {HUGE_VAL, 16, "Inf"},
      {-HUGE_VAL, 16, "Inf"},
      {std::nan(""), 16, "NaN"},
  };
  for (const auto &c : cases) EXPECT_EQ(dtoa(c.value, c.digits), c.text) << c.value;
}

TEST(PeBaseNumbers, SpecialDoublesAndTolerance) {
  const double nan = pe_double_nan();
  uint64_t bits;
  // NaN compares unequal even to itself, so the exact value can only be checked through its bit
  // pattern.
  std::memcpy(&bits, &nan, sizeof bits);
  EXPECT_EQ(bits, 0x7FF8000000000000ull);
  EXPECT_TRUE(pe_double_is_nan(nan));
  EXPECT_FALSE(pe_double_is_nan(1.0));
  // The argument selects the sign: -1 gives negative infinity, 0 gives the positive one.
  EXPECT_TRUE(pe_double_is_neg_infinity(pe_double_infinity(-1)));
  EXPECT_TRUE(pe_double_is_pos_infinity(pe_double_infinity(0)));
  const double inf = HUGE_VAL, big = 1.7976931348623157e308;
  // Near 1.0 a difference of 3e-15 is accepted and 1e-14 is not. For big and -big the difference
  // overflows to infinity, and a tolerance that overflowed with it would make them equal.
  const struct {
    double a, b;
    bool eq;
  } tolerance[] = {
      {1.0, 1.0 + 3e-15, true},
      {1.0, 1.0 + 1e-14, false},
      {0.0, -0.0, true},
      {big, big * (1 - 1e-16), true},
      // Where the sum of the magnitudes or the difference overflows, the
      // tolerance stays a finite fraction of them.
      {big, -big, false},
      {big / 2, -big, false},
      {big, 1e308, false},
      {-big, -big * 0.6, false},
      {big * 0.6, big * (0.6 + 1e-16), true},
      // An infinity equals only itself; NaN equals nothing.
      {inf, inf, true},
      {-inf, -inf, true},
      {inf, -inf, false},
      {inf, 1.0, false},
      {-inf, big, false},
      {0.0, inf, false},
      {nan, nan, false},
      {nan, 1.0, false},
      {inf, nan, false},
  };
  for (const auto &c : tolerance) {
    EXPECT_EQ(pe_double_eq(c.a, c.b) != 0, c.eq) << c.a << " " << c.b;
    // The swapped call checks that the result does not depend on the order of the arguments.
    EXPECT_EQ(pe_double_eq(c.b, c.a) != 0, c.eq) << c.b << " " << c.a;
  }
  // Compared exactly: the reader must reach the same double as the compiler does for the literal.
  EXPECT_EQ(pe_atod("298.257223563"), 298.257223563);
  EXPECT_EQ(pe_atod(nullptr), 0.0);
  EXPECT_EQ(pe_atoi(""), 0);
}

TEST(PeBaseStrings, NameComparisons) {
  // The ci form skips case, underscores, spaces and, as "(a)b" shows below, parentheses.
  EXPECT_EQ(pe_strcmp_ci("D_WGS_1984", "d wgs 1984"), 0);
  EXPECT_NE(pe_strcmp_ci("WGS84", "WGS 1984"), 0);
  EXPECT_EQ(pe_strcmp_ci("Decimal_Degree", "DecimalDegree"), 0);
  EXPECT_EQ(pe_strcmp_ci("(a)b", "AB"), 0);
  // The plain i form holds a hyphen equal to an underscore, but a space still counts, so "a b"
  // differs from "ab".
  EXPECT_EQ(pe_strcmp_i("a-b", "A_B"), 0);
  EXPECT_NE(pe_strcmp_i("a b", "ab"), 0);
  // In the ci2 form the second argument may be a mere prefix of the first; in the ci1 form the
  // first may be a prefix of the second.
  EXPECT_EQ(pe_strncmp_ci2("en_US", "en"), 0);
  EXPECT_EQ(pe_strncmp_ci1("en", "english"), 0);
  EXPECT_NE(pe_strcmp_ci("abc", "abd"), 0);
  EXPECT_LT(pe_strcmp_ci("abc", "abd"), 0);
  // A null name compares as an empty one.
  EXPECT_EQ(pe_strcmp_ci(nullptr, ""), 0);
  EXPECT_EQ(pe_strcmp_ci_u(u"Deg ree", u"DEG_REE"), 0);
  EXPECT_NE(pe_strcmp_ci_u(u"(a)", u"a"), 0);  // parentheses count in the unit forms
  const char *text = "PROJCS[\"x\",GEOGCS[";
  // The underscore in the needle is skipped, and the result points into the original text:
  // PROJCS["x", takes 11 characters, so GEOGCS starts at offset 11.
  EXPECT_EQ(pe_strstr_ci(text, "geog_cs"), text + 11);
  EXPECT_EQ(pe_strstr_ci(text, "vertcs"), nullptr);
  EXPECT_EQ(pe_strstr_ci(text, ""), text);
  // Separators before a match near the end do not hide it.
  const char *spaced = "    PROJCS[";
  // The match starts at the P, not at the four skipped spaces before it.
  EXPECT_EQ(pe_strstr_ci(spaced, "projcs"), spaced + 4);
  const char *underscored = "____ab";
  EXPECT_EQ(pe_strstr_ci(underscored, "AB"), underscored + 4);
  EXPECT_EQ(pe_strstr_ci(underscored, "abc"), nullptr);
}

TEST(PeBaseStrings, EncodingConversions) {
  pe_uchar u[16];
  // The result counts the units written, not the bytes read: two bytes make the one unit U+00E9.
  EXPECT_EQ(pe_str_utf8_to_uni(u, "\xC3\xA9", -1), 1);
  EXPECT_EQ(u[0], 0x00E9);
  // A lead byte without its continuation byte becomes '?', and the A after it yields no unit of
  // its own. The literal is split because "\xC3A" would be read as one longer hex escape.
  EXPECT_EQ(pe_str_utf8_to_uni(u,
                               "\xC3"
                               "A",
                               -1),
            1);
  EXPECT_EQ(u[0], '?');
  // A continuation byte with no lead byte before it produces nothing.
  EXPECT_EQ(pe_str_utf8_to_uni(u, "\xA9", -1), 0);

  // An en dash becomes an underscore but a minus sign a hyphen, and a curly quote becomes a
  // straight one. U+00E9 keeps its value as a single byte, and a character with no such form is
  // dropped.
  const struct {
    pe_uchar in;
    const char *out;
  } asc[] = {{0x2013, "_"}, {0x2212, "-"}, {0x00E9, "\xE9"}, {0x4E2D, ""}, {0x201C, "\""}};
  for (const auto &c : asc) {
    const pe_uchar in[2] = {c.in, 0};
    char out[8];
    pe_str_uni_to_asc(out, in, -1);
    EXPECT_STREQ(out, c.out) << c.in;
  }
  char utf8[16];
  const pe_uchar zh[] = {0x4E2D, 'a', 0};
  // Three bytes for U+4E2D and one for the a; the terminator is not counted.
  EXPECT_EQ(pe_str_uni_to_utf8(utf8, zh, -1), 4);
  EXPECT_EQ(pe_str_uni_to_utf8_len(zh), 4);
  EXPECT_EQ(pe_str_uni_to_utf8(utf8, zh, 3), 2);  // a character that does not fit is cut
  // A size of 1 has room for the terminator alone, so no unit is written.
  EXPECT_EQ(pe_str_asc_to_uni(u, "abc", 1), 0);
}

TEST(PeBaseStrings, UtilitiesAndTokens) {
  // Digits and a sign pass, a decimal point does not. The second argument set to 1 admits blanks
  // around the number. An empty text counts as numeric, so callers that need a value must test for
  // it separately.
  EXPECT_EQ(pe_str_isnumeric("12.5", 0), 0);
  EXPECT_EQ(pe_str_isnumeric("-125", 0), 1);
  EXPECT_EQ(pe_str_isnumeric(" 42 ", 0), 0);
  EXPECT_EQ(pe_str_isnumeric(" 42 ", 1), 1);
  EXPECT_EQ(pe_str_isnumeric("", 0), 1);

  pe_token_list_t list;
  // Blanks around a token and its quotes, double or single, are removed, and the comma inside
  // "b,c" does not split. ASSERT is used because the next lines read three tokens.
  ASSERT_EQ(pe_str_tokenize(&list, "a, \"b,c\" ,'d'", ",", 0), 3);
  EXPECT_STREQ(list.tokens[0], "a");
  EXPECT_STREQ(list.tokens[1], "b,c");
  EXPECT_STREQ(list.tokens[2], "d");
  // A null separator splits at white space. The limit of 2 leaves the rest in the last token, with
  // its double space intact.
  EXPECT_EQ(pe_str_tokenize(&list, "a b  c", nullptr, 2), 2);
  EXPECT_STREQ(list.tokens[1], "b  c");
  EXPECT_STREQ(pe_str_token_get(&list, 5, "dflt"), "dflt");
  // An empty text gives 0 tokens while one that is too long gives -1, so the two can be told
  // apart.
  EXPECT_EQ(pe_str_tokenize(&list, "", ",", 0), 0);
  EXPECT_EQ(pe_str_tokenize(&list, std::string(3072, 'x').c_str(), ",", 0), -1);

  EXPECT_TRUE(pe_str_glob_match("conus.LAS", "*.las"));
  EXPECT_TRUE(pe_str_glob_match("abc", "a?c"));
  EXPECT_FALSE(pe_str_glob_match("abc", "a?d"));
  // An empty text does not match even "*", whereas an empty pattern matches.
  EXPECT_FALSE(pe_str_glob_match("", "*"));
  EXPECT_TRUE(pe_str_glob_match("x", ""));

  pe_uchar out[64];
  // The last argument picks the layout: 2 puts the second name first, 3 the first name first, with
  // the other in parentheses. An empty name leaves no empty parentheses behind.
  pe_str_names_to_buf(out, "N", u"D", 2);
  EXPECT_EQ(std::u16string(out), u"D (N)");
  pe_str_names_to_buf(out, "N", u"D", 3);
  EXPECT_EQ(std::u16string(out), u"N (D)");
  pe_str_names_to_buf(out, "", u"D", 1);
  EXPECT_EQ(std::u16string(out), u"D");
  // The hash multiplies by 65599 and adds the next character: for "ab" that is 97 * 65599 + 98.
  EXPECT_EQ(pe_str_hashcode("ab"), 97u * 65599u + 98u);
}

TEST(PeBaseStrings, ExpandWktLaysOutLines) {
  const char *wkt =
      "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
      "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433],AUTHORITY[\"EPSG\",4326]]";
  char out[1024];
  // 0x100 starts a line for each nested element, indented by one space per level, while plain
  // values stay on their element's line after a comma and a space.
  pe_str_expand_wkt(wkt, "", 0x100, sizeof out, out);
  EXPECT_STREQ(out,
               "GEOGCS[\"GCS_WGS_1984\",\n DATUM[\"D_WGS_1984\",\n  SPHEROID[\"WGS_1984\", 6378137.0, "
               "298.257223563]],\n PRIMEM[\"Greenwich\", 0.0],\n UNIT[\"Degree\", 0.0174532925199433],\n "
               "AUTHORITY[\"EPSG\", 4326]]");
  char small[16];
  pe_str_expand_wkt(wkt, "", 0x200, sizeof small, small);
  EXPECT_EQ(std::strlen(small), 15u);  // never past the buffer
}

TEST(PeBasePaths, NamesAndExtensions) {
  char dst[64];
  EXPECT_STREQ(pe_path_dirname(dst, "file.txt"), ".");
  // A file directly below the root gives an empty directory, not "/", while a bare file name gives
  // ".".
  EXPECT_STREQ(pe_path_dirname(dst, "/file.txt"), "");
  EXPECT_STREQ(pe_path_dirname(dst, "a\\b\\c"), "a\\b");
  EXPECT_STREQ(pe_path_basename("a/b\\c.gsb"), "c.gsb");
  char p1[64] = "grid";
  // The buffers are larger than their text because the name is extended in place. A leading dot in
  // the extension is optional, an extension that matches but for case is left alone, and a
  // different one is kept and followed by the new one.
  EXPECT_STREQ(pe_path_ext_set(p1, ".GSB"), "grid.GSB");
  char p2[64] = "grid.gsb";
  EXPECT_STREQ(pe_path_ext_set(p2, "GSB"), "grid.gsb");
  char p3[64] = "a.txt";
  EXPECT_STREQ(pe_path_ext_set(p3, "las"), "a.txt.las");
  char p4[64] = "dir";
  EXPECT_STREQ(pe_path_dircat(p4, "x"), "dir/x");
  // The dot belongs to a directory here, so the file has no extension.
  EXPECT_EQ(pe_path_ext_get("a.b/c"), nullptr);
}

TEST(PeBasePaths, DataHomeFindsStrippedDatasetNames) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char tmpl[] = "/tmp/pe_datahome_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  ASSERT_EQ(pe_path_make_dir((root + "/grids/us").c_str(), 1), 0);
  ASSERT_EQ(pe_path_save_str((root + "/grids/us/conus.las").c_str(), "x", 0), 0);
  // The data home is state shared by the whole process; the find calls below depend on it.
  pe_datahome_setdir(root.c_str());
  char path[PE_PATH_MAX];
  EXPECT_EQ(pe_datahome_find(path, "grids", "us", "dataset_conus", "las", 0), 1);
  EXPECT_EQ(std::string(path), root + "/grids/us/conus.las");
  // With the last argument 0 the case must match, with 1 it need not. The expected miss requires a
  // case-sensitive file system.
  EXPECT_EQ(pe_datahome_find(path, "grids", "us", "CONUS", "LAS", 0), 0);
  EXPECT_EQ(pe_datahome_find(path, "grids", "us", "CONUS", "LAS", 1), 1);
  // The last argument 1 makes the listing descend: the file lies two directories below root.
  pe_vector_t *v = pe_dir_list(root.c_str(), "*.las", 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(pe_vector_length(v), 1);
  pe_vector_destroy(v);
  pe_datahome_setdir(std::string(300, 'x').c_str());  // too long: stays empty
  EXPECT_STREQ(pe_datahome_getdir(), "");
  // rmdir removes only empty directories, so the clean-up goes from the file upwards.
  pe_path_file_delete((root + "/grids/us/conus.las").c_str());
  rmdir((root + "/grids/us").c_str());
  rmdir((root + "/grids").c_str());
  rmdir(root.c_str());
}

// Data-set names come from definitions and transformation files: a name that
// leaves the data home must not resolve, even to a file that exists.
TEST(PeBasePaths, DataHomeRefusesNamesThatLeaveIt) {
  char tmpl[] = "/tmp/pe_datahome_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // The data home is one level below top, which puts outside.gsb next to it, where ".." would
  // reach it.
  const std::string top = tmpl, home = top + "/home";
  ASSERT_EQ(pe_path_make_dir((home + "/grids").c_str(), 1), 0);
  ASSERT_EQ(pe_path_save_str((top + "/outside.gsb").c_str(), "x", 0), 0);
  ASSERT_EQ(pe_path_save_str((home + "/grids/a..b.gsb").c_str(), "x", 0), 0);
  pe_datahome_setdir(home.c_str());
  // Once the "Dataset_" prefix is stripped, an absolute path to the file outside remains.
  const std::string absolute = "Dataset_" + top + "/outside";
  struct {
    const char *dir, *name;
    int found;
  } cases[] = {
      {"grids", "Dataset_a..b", 1},        // dots inside a name are no component
      {nullptr, "Dataset_grids/a..b", 1},  // subdirectories below the root
      {nullptr, "Dataset_../outside", 0},    {nullptr, "../outside", 0},
      {"grids", "Dataset_../../outside", 0}, {"grids", "../grids/../../outside", 0},
      {nullptr, absolute.c_str(), 0},        {"..", "outside", 0},  // the directory arguments as well
  };
  for (const auto &c : cases) {
    char path[PE_PATH_MAX];
    EXPECT_EQ(pe_datahome_find(path, c.dir, nullptr, c.name, "gsb", 0), c.found) << c.name;
    // The same directory passed in the other position, with case ignored, must lead to the same
    // answer.
    EXPECT_EQ(pe_datahome_find(path, nullptr, c.dir, c.name, "gsb", 1), c.found) << c.name;
    FILE *f = pe_datahome_open(path, c.dir, nullptr, c.name, "gsb", 0);
    EXPECT_EQ(f != nullptr, c.found == 1) << c.name;
    if (f) std::fclose(f);
  }
  // Clears the shared data home before its directories are deleted.
  pe_datahome_setdir(nullptr);
  pe_path_file_delete((home + "/grids/a..b.gsb").c_str());
  pe_path_file_delete((top + "/outside.gsb").c_str());
  rmdir((home + "/grids").c_str());
  rmdir(home.c_str());
  rmdir(top.c_str());
}

// The key comes first and the stored element second; the sign of the result gives the order, as
// for bsearch.
int cmp_int(const void *key, const void *elem) {
  return *static_cast<const int *>(key) - *static_cast<const int *>(elem);
}

TEST(PeBaseVector, OrderedInsertAndGrowth) {
  EXPECT_EQ(pe_vector_create(0, 10, 16), nullptr);
  pe_vector_t *v = pe_vector_create(sizeof(int), 0, 2);
  // Starts with no capacity and grows as needed. The second 3 reports success but is not stored,
  // so four inserts leave 1, 3, 5.
  for (int k : {5, 1, 3, 3}) ASSERT_EQ(pe_vector_insert(v, &k, &k, cmp_int), 0);
  ASSERT_EQ(pe_vector_length(v), 3);
  EXPECT_EQ(*static_cast<int *>(pe_vector_get_ptr(v, 0)), 1);
  EXPECT_EQ(*static_cast<int *>(pe_vector_get_ptr(v, 2)), 5);
  EXPECT_EQ(pe_vector_get_ptr(v, 3), nullptr);
  int key = 3;
  EXPECT_NE(pe_vector_find_ptr(v, &key, 1, cmp_int), nullptr);
  EXPECT_EQ(pe_vector_find_del(v, &key, 0, cmp_int), 0);
  EXPECT_EQ(pe_vector_length(v), 2);
  // Two elements remain, so this pointer lies just past the last one and is refused.
  EXPECT_EQ(pe_vector_del_ptr(v, static_cast<int *>(pe_vector_get_ptr(v, 1)) + 1), -1);
  pe_vector_destroy(v);

  // A growth step of 0 fixes the capacity at 2: the third add fails and leaves the length
  // unchanged.
  pe_vector_t *fixed = pe_vector_create(sizeof(int), 2, 0);
  int x = 1;
  EXPECT_EQ(pe_vector_add(fixed, &x), 0);
  EXPECT_EQ(pe_vector_add(fixed, &x), 0);
  EXPECT_EQ(pe_vector_add(fixed, &x), -1);
  EXPECT_EQ(pe_vector_length(fixed), 2);
  pe_vector_destroy(fixed);
}

TEST(PeBaseMutex, RecursiveEnterAndDelete) {
  pe_mutex_t *m = pe_mutex_create();
  ASSERT_NE(m, nullptr);
  // The same thread enters three times; a mutex that is not recursive would block at the second.
  for (int i = 0; i < 3; ++i) pe_mutex_enter(m);
  pe_mutex_leave(m);
  pe_mutex_delete(m);  // two holds left: released by delete
  EXPECT_EQ(pe_mutex_enter(nullptr), 0);
}

}  // namespace
