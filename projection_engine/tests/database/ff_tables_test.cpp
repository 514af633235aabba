// Orders and searches of the flat-file tables and codes spelt as macro names.
#include "objedit/ff_tables.h"
#include "db_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Calls the flat-file comparison functions directly on hand-built elements and checks the sign of
// an ordering, or whether a find gives zero. The element struct puts line, reserved word and name
// ahead of the data, because the comparators take untyped pointers and depend on that layout. The
// last test uses a clean-stack fixture to turn codes into macro names and back.
struct Geogcs_element {
  int32_t line;
  int32_t reserved;
  char name[PE_DB_FF_NAME_LEN];
  pe_db_geogcs_t data;
};

Geogcs_element element(int code, int line, const char *name) {
  Geogcs_element e{};
  e.line = line;
  std::strcpy(e.name, name);
  e.data.code = code;
  return e;
}

int sign(int v) { return (v > 0) - (v < 0); }

TEST(PeFlatFileTables, OrdersOfExtremeCodesDoNotOverflow) {
  // INT_MIN - 1 and 1 - INT_MIN overflow when a comparison subtracts.
  const int32_t codes[] = {INT_MIN, -1, 0, 1, INT_MAX};
  // Pairing each code with each of the five covers both directions and equality. INT_MIN against 1
  // must give -1, where a wrapped subtraction would turn positive.
  for (int32_t a : codes) {
    for (int32_t b : codes) {
      const Geogcs_element x = element(a, 1, "x"), y = element(b, 1, "y");
      const int expect = (a > b) - (a < b);
      EXPECT_EQ(sign(pe_db_ff_sort_compare_data_code(&x, &y)), expect) << a << " " << b;
      EXPECT_EQ(sign(pe_db_ff_find_compare_data_code(&a, &y)), expect) << a << " " << b;
      // The two records swap their codes, so the expected sign holds if the first field decides
      // and reverses if the second does.
      const pe_db_codechange_t c1{a, b}, c2{b, a};
      EXPECT_EQ(sign(pe_db_ff_sort_compare_chgs(&c1, &c2)), expect);
      EXPECT_EQ(sign(pe_db_ff_find_compare_chgs_new(&a, &c1)), a == b ? 0 : expect);
      const pe_db_deprecated_t d{b, 1};
      EXPECT_EQ(sign(pe_db_ff_find_compare_deps(&a, &d)), expect);
    }
  }
}

TEST(PeFlatFileTables, EqualKeysEndOnTheLine) {
  const Geogcs_element early = element(4326, 4, "GCS_A"), late = element(4326, 9, "gcs_a");
  EXPECT_LT(pe_db_ff_sort_compare_data_code(&early, &late), 0);
  EXPECT_LT(pe_db_ff_sort_compare_data_name(&early, &late), 0);  // names equal in any case
  // The find has no line to compare, so the later element matches as well.
  EXPECT_EQ(pe_db_ff_find_compare_data_name("GCS_a", &late), 0);

  // Metadata: described type first, then code.
  struct Meta {
    int32_t line, reserved;
    char name[PE_DB_FF_NAME_LEN];
    pe_db_metadata_t data;
  } m1{}, m2{};
  // The larger code sits on the smaller type: ordering by code first would put m2 ahead of m1.
  m1.data.code = 9999, m1.data.type = 0x1;
  m2.data.code = 10, m2.data.type = 0x2;
  EXPECT_LT(pe_db_ff_sort_compare_data_type_code(&m1, &m2), 0);
  const int32_t key[2] = {0x2, 10};
  EXPECT_EQ(pe_db_ff_find_compare_data_type_code(key, &m2), 0);
  EXPECT_GT(pe_db_ff_find_compare_data_type_code(key, &m1), 0);
}

TEST(PeFlatFileTables, SynonymContextRule) {
  pe_db_synonym_t e{};
  std::strcpy(e.synonym, "WGS84");
  std::strcpy(e.name, "GCS_WGS_1984");
  std::strcpy(e.context, "oracle");
  pe_db_synonym_t empty_ctx = e;
  empty_ctx.context[0] = '\0';
  // In these rows "*" matches either context, "!" and an empty context match an element without
  // one, and other texts must equal the element's context in any case.
  const struct {
    const char *context;
    const pe_db_synonym_t *element;
    bool match;
  } cases[] = {
      {"*", &e, true},      {"*", &empty_ctx, true}, {"!", &empty_ctx, true}, {"!", &e, false},
      {"ORACLE", &e, true}, {"", &empty_ctx, true},  {"", &e, false},         {"epsg", &e, false},
  };
  for (const auto &c : cases) {
    pe_db_synonym_t key{};
    std::strcpy(key.synonym, "wgs84");
    std::strcpy(key.name, "gcs_wgs_1984");
    std::strcpy(key.context, c.context);
    EXPECT_EQ(pe_db_ff_find_compare_syns_s(&key, c.element) == 0, c.match) << c.context;
    EXPECT_EQ(pe_db_ff_find_compare_syns_a(&key, c.element) == 0, c.match) << c.context;
  }
}

TEST(PeFlatFileTables, TableFindIsExact) {
  // 0x2 shares a bit with 0x3, so a lookup by mask would return b where null is expected.
  pe_db_ff_obj_tbl_t a{}, b{};
  a.type = 0x1;
  b.type = 0x3;
  a.next = &b;
  EXPECT_EQ(pe_db_ff_obj_tbl_find(&a, 0x3), &b);
  EXPECT_EQ(pe_db_ff_obj_tbl_find(&a, 0x2), nullptr);
  EXPECT_EQ(pe_db_ff_obj_tbl_find(nullptr, 0x1), nullptr);
}

class PeFlatFileMacros : public CleanStack {};

TEST_F(PeFlatFileMacros, CodesAndMacroNames) {
  char buf[PE_NAME_LEN];
  EXPECT_STREQ(pe_db_ff_macro_to_mname(PE_TYPE_GEOGCS, 4326, buf, 0), "4326");
  EXPECT_STREQ(pe_db_ff_macro_to_mname(PE_TYPE_GEOGCS, 4326, buf, 1), "PE_GCS_WGS_1984");
  EXPECT_STREQ(pe_db_ff_macro_to_mname(PE_TYPE_GEOGCS, 123456789, buf, 1), "123456789");

  pe_errext_t err;
  pe_err_clear(&err);
  EXPECT_EQ(pe_db_ff_mname_to_macro(PE_TYPE_GEOGCS, 0, "PE_GCS_WGS_1984", &err), 4326);
  EXPECT_EQ(pe_db_ff_mname_to_macro(PE_TYPE_GEOGCS, 0, "4326", &err), 4326);
  EXPECT_EQ(err.number, 0);
  EXPECT_EQ(pe_db_ff_mname_to_macro(PE_TYPE_PROJCS, 0, "PE_GCS_WGS_1984", &err), -1);
  EXPECT_EQ(err.number, 101);
  pe_err_clear(&err);
  // Both calls for an unknown name return 0. With 1 as the second argument no error is set, with 0
  // it is 131, so the caller has to look at err.
  EXPECT_EQ(pe_db_ff_mname_to_macro(PE_TYPE_GEOGCS, 1, "PE_NO_SUCH_MACRO", &err), 0);
  EXPECT_EQ(err.number, 0);
  EXPECT_EQ(pe_db_ff_mname_to_macro(PE_TYPE_GEOGCS, 0, "PE_NO_SUCH_MACRO", &err), 0);
  EXPECT_EQ(err.number, 131);
}

}  // namespace
