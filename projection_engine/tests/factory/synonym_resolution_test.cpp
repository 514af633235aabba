// Registry names and aliases resolved end to end: the synonym tables name the
// objects the built-in tables hold, so a written form reaches the right
// object and code through the synonym lookup and the factory by name.
#include "../database/db_test_support.h"
#include "../support/pe_owner.h"
#include "database/builtin_lookups.h"
#include "pe/pe_methods.h"
#include "pe/pe_object.h"
#include "pe/pe_projection.h"
#include "pe/pe_strings.h"
#include "pe/pe_synonyms.h"
#include "pe/projection_list.h"

#include <cstring>
#include <ostream>
#include <set>
#include <string>

namespace {

struct Resolution {
  int type;
  const char *written;    // as another register writes it
  const char *authority;  // dialect of the row ("" for the engine's own rows)
  const char *name;       // the held object's name
  int code;
  bool keeps_orig;  // the written form comes back as orig_name (flag 0)
};

const Resolution kResolutions[] = {
    {0x1, "WGS 84", "EPSG", "GCS_WGS_1984", 4326, true},
    {0x1, "NAD83(1986)", "EPSG", "GCS_NAD_1983", 4269, true},  // alias
    {0x1, "Abidjan 1987", "Oracle", "GCS_Abidjan_1987", 4143, true},
    {0x1, "GCS_Carthage_Degree", "", "GCS_Carthage", 4223, false},
    {0x1, "GCS_Reunion", "", "GCS_Reunion_1947", 4626, false},
    {0x2, "WGS 84 / UTM zone 15N", "EPSG", "WGS_1984_UTM_Zone_15N", 32615, true},
    {0x2, "Anguilla 1957 / British West Indies Grid", "EPSG", "Anguilla_1957_British_West_Indies_Grid", 2000,
     true},
    {0x2, "WGS 84 / Pseudo-Mercator", "EPSG", "WGS_1984_Web_Mercator_Auxiliary_Sphere", 3857, true},
    {0x2, "Web Mercator", "EPSG", "WGS_1984_Web_Mercator_Auxiliary_Sphere", 3857, true},  // alias
    {0x2, "Abidjan 1987 / UTM zone 29N", "Teradata", "Abidjan_1987_UTM_Zone_29N", 2043, true},
    {0x10, "Amersfoort / RD New + NAP height", "EPSG", "Amersfoort_RD_New_NAP_Height", 7415, true},
    {0x20, "WGS 84", "EPSG", "D_WGS_1984", 6326, true},
    {0x20, "World Geodetic System 1984", "EPSG", "D_WGS_1984", 6326, true},  // alias
    {0x80, "NAD83 to WGS 84 (1)", "EPSG", "NAD_1983_To_WGS_1984", 1188, true},
    {0x80, "NAD27 to WGS 84 (79)", "EPSG", "NAD_1927_To_WGS_1984_79", 15851, true},
    {0x80, "AGD66 to GDA94 (1)", "EPSG", "AGD_1966_To_GDA_1994", 1278, true},
    {0x800, "WGS 84", "EPSG", "WGS_1984", 7030, true},
    {0x100, "metre", "EPSG", "Meter", 9001, true},
    {0x4000, "Cassini-Soldner", "", "Cassini", 43028, true},
};

void PrintTo(const Resolution &c, std::ostream *os) { *os << '"' << c.written << '"'; }

class SynonymResolution : public CleanStack, public ::testing::WithParamInterface<Resolution> {};

TEST_P(SynonymResolution, ReachesTheHeldObject) {
  pe_test::Owner own;
  const Resolution &c = GetParam();
  char fallback[80] = "", orig[80] = "";
  EXPECT_STREQ(pe_synonym_lookup_by_syn(c.type, c.written, c.authority, fallback, orig), c.name);
  EXPECT_STREQ(orig, c.keeps_orig ? c.written : "");
  EXPECT_STREQ(pe_synonym_lookup_by_syn(c.type, c.written, "*", fallback, nullptr), c.name);

  char name_buf[80] = "", syn_buf[80] = "";
  EXPECT_STREQ(pe_factory_synonym_lookup_by_synonym(c.type, c.written, c.authority, name_buf, syn_buf),
               c.name);
  EXPECT_STREQ(syn_buf, c.keeps_orig ? c.written : "");

  pe_errext_t err;
  void *obj = own(pe_factory_object_from_string_by_type_errext(c.type, c.written, &err));
  ASSERT_NE(obj, nullptr) << err.number;
  char held[80] = "";
  EXPECT_STREQ(pe_object_name(obj, held), c.name);
  EXPECT_EQ(pe_object_code(obj), c.code);
}

INSTANTIATE_TEST_SUITE_P(WrittenForms, SynonymResolution, ::testing::ValuesIn(kResolutions),
                         [](const ::testing::TestParamInfo<Resolution> &info) {
                           return std::string(pe_type_to_name(info.param.type)) + std::to_string(info.index);
                         });

// The names the built-in tables (or, for the listed kinds, the compiled lists)
// hold for one kind, under the engine's name comparison.
struct CiLess {
  bool operator()(const std::string &a, const std::string &b) const {
    return pe_strcmp_ci(a.c_str(), b.c_str()) < 0;
  }
};

std::set<std::string, CiLess> held_names(int type) {
  std::set<std::string, CiLess> out;
  const pe_db_builtin_obj_t *row = pe_db_builtin_obj_row(type);
  if (row && row->data) {
    pe_db_rec_t rec;
    for (int i = 0; pe_db_builtin_data_index(row->data, type, i, &rec) == 0; ++i) out.insert(rec.name);
  }
  return out;
}

bool listed(int type, const char *name) {
  switch (type) {
    case 0x1000:
      return pe_methlist_from_name(name) != nullptr;
    case 0x2000:
      return pe_htmethlist_from_name(name) != nullptr;
    case 0x4000:
      return pe_projlist_from_name(name) != nullptr;
    case 0x8000:
      return pe_parmlist_from_name(name) != nullptr;
    case 0x100000:
      return pe_vtmethlist_from_name(name) != nullptr;
    default:
      return false;
  }
}

// A row whose target the engine does not hold resolves to nothing; a row whose
// written form is the name of another held object renames that object when
// it is read.
TEST(SynonymTables, EveryRowNamesAHeldObject) {
  const int kinds[] = {0x1,   0x2,   0x4,    0x8,    0x10,   0x20,   0x40,    0x80,     0x100,    0x200,
                       0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x80000, 0x100000, 0x4000000};
  int rows = 0;
  for (int type : kinds) {
    SCOPED_TRACE(pe_type_to_name(type));
    const pe_synonym_tbl_t *t = pe_synonym_tbl(type);
    ASSERT_NE(t, nullptr);
    std::set<std::string, CiLess> held = held_names(type);
    for (int i = 0; i < t->count; ++i, ++rows) {
      const pe_synonym_t &r = t->rows[i];
      EXPECT_TRUE(held.count(r.actual) || listed(type, r.actual)) << r.synonym << " -> " << r.actual;
      if (held.count(r.synonym) || listed(type, r.synonym)) {
        EXPECT_EQ(pe_strcmp_ci(r.synonym, r.actual), 0)
            << r.synonym << " names another object than " << r.actual;
      }
    }
  }
  EXPECT_GT(rows, 10000);
}

}  // namespace
