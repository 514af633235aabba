// The built-in definition tables: the orders their lookups rely on, and the
// lookups themselves.
#include "database/builtin_lookups.h"
#include "pe/pe_methods.h"
#include "pe/pe_object.h"
#include "pe/pe_projection.h"
#include "pe/projection_list.h"
#include "pe/pe_strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Builds the fixed-layout key that the synonym lookups take: the name at offset 0 and the context
// at offset PE_DB_SYN_NAME_LEN. The buffer starts as zeros and each copy stops one byte short of
// its field, so both parts stay terminated and an overlong name is cut instead of running into the
// context.
std::string key_of(const char *name, const char *context) {
  std::string key(PE_DB_SYN_NAME_LEN + PE_DB_SYN_CONTEXT_LEN, '\0');
  std::strncpy(&key[0], name, PE_DB_SYN_NAME_LEN - 1);
  std::strncpy(&key[PE_DB_SYN_NAME_LEN], context, PE_DB_SYN_CONTEXT_LEN - 1);
  return key;
}

// Reads a row's code without knowing the row type. This holds only while each row struct starts
// with one pointer followed directly by its int32_t code; `rowsize` supplies the stride.
int32_t code_at(const pe_db_builtin_datatbl_t *t, int i) {
  const char *row = static_cast<const char *>(t->rows) + static_cast<size_t>(i) * t->rowsize;
  return *reinterpret_cast<const int32_t *>(row + sizeof(const char *));
}

// Compares each row with its neighbour, which is enough to prove the order of a whole table. The
// strict comparisons also rule out duplicate keys. Tables with no row or one row pass without
// entering their loop.
TEST(PeBuiltinTables, EveryTableIsOrderedForItsLookups) {
  for (const pe_db_builtin_obj_t *r = pe_db_builtin_obj_tbl; r->type; ++r) {
    SCOPED_TRACE(pe_type_to_name(r->type));
    // A type may lack any of these tables, so the null test sits in the loop condition and skips
    // the loop.
    for (int i = 1; r->data && i < r->data->count; ++i)
      ASSERT_LT(code_at(r->data, i - 1), code_at(r->data, i));
    for (int i = 1; r->deprecated && i < r->deprecated->count; ++i)
      ASSERT_LT(r->deprecated->rows[i - 1].code, r->deprecated->rows[i].code);
    // Only the old codes have to ascend. Nothing here promises an order of the new codes, so a
    // lookup by new code can't build on one.
    for (int i = 1; r->codechange && i < r->codechange->count; ++i)
      ASSERT_LT(r->codechange->rows[i - 1].old_code, r->codechange->rows[i].old_code);
    // The synonym table is reached through a function, and a type without synonyms has a null
    // pointer in its place.
    const pe_synonym_tbl_t *s = r->synonyms ? r->synonyms() : nullptr;
    for (int i = 1; s && i < s->count; ++i) {
      const pe_synonym_t &a = s->rows[i - 1], &b = s->rows[i];
      int c = pe_strcmp_ci(a.synonym, b.synonym);
      // One synonym may occur several times with different authorities, so the authority breaks
      // the tie. A missing authority compares as an empty string and therefore comes before the
      // named ones.
      if (c == 0) c = pe_strcmp_ci(a.authority ? a.authority : "", b.authority ? b.authority : "");
      ASSERT_LT(c, 0) << a.synonym << " / " << b.synonym;
    }
  }
  for (const pe_db_builtin_mda_type_t *m = pe_db_builtin_mda_tbl; m->type; ++m)
    for (int i = 1; i < m->table->count; ++i) ASSERT_LT(m->table->rows[i - 1].code, m->table->rows[i].code);
  for (int i = 1; i < pe_obj_areacode_tbl.count; ++i)
    ASSERT_LT(pe_obj_areacode_tbl.rows[i - 1].code, pe_obj_areacode_tbl.rows[i].code);
  // This table mixes types: codes ascend within one type only and may start again lower at the
  // next.
  for (int i = 1; i < pe_obj_desc_tbl.count; ++i) {
    const auto &a = pe_obj_desc_tbl.rows[i - 1], &b = pe_obj_desc_tbl.rows[i];
    ASSERT_TRUE(a.type < b.type || (a.type == b.type && a.code < b.code));
  }
  // Ordered by type, then folder, then name. Unlike the tables above, this one may hold equal
  // neighbours, hence ASSERT_LE, and its text comparison is case-sensitive.
  for (int i = 1; i < pe_obj_prjs_tbl.count; ++i) {
    const auto &a = pe_obj_prjs_tbl.rows[i - 1], &b = pe_obj_prjs_tbl.rows[i];
    int c = a.type - b.type;
    if (c == 0) c = std::strcmp(a.folder, b.folder);
    if (c == 0) c = std::strcmp(a.name, b.name);
    ASSERT_LE(c, 0) << a.name;
  }
  for (const pe_db_builtin_defstring_type_t *d = pe_db_builtin_defstring_tbl; d->type; ++d) {
    for (int i = 1; i < d->table->count; ++i) {
      ASSERT_LT(pe_strcmp_i(d->table->rows[i - 1].macro, d->table->rows[i].macro), 0);
      ASSERT_EQ(pe_strncmp_ci2(d->table->rows[i].macro, d->prefix), 0);
    }
    // Aliases form a list of their own with its own order, separate from the main macros.
    for (int i = 1; i < d->table->alias_count; ++i)
      ASSERT_LT(pe_strcmp_i(d->table->aliases[i - 1].macro, d->table->aliases[i].macro), 0);
  }
}

// Every parameter of a row lands in its own slot: two parameters of one row
// must not share a slot.
TEST(PeBuiltinTables, ParameterRunsUseDistinctSlots) {
  const pe_db_builtin_datatbl_t *tables[] = {&pe_obj_projcs_data_tbl, &pe_obj_geogtran_data_tbl,
                                             &pe_obj_verttran_data_tbl};
  for (const pe_db_builtin_datatbl_t *t : tables) {
    for (int i = 0; i < t->count; ++i) {
      pe_db_rec_t rec;
      // Clears the record so that a slot the row doesn't fill reads as code 0; the count below
      // depends on that.
      std::memset(&rec, 0, sizeof rec);
      ASSERT_EQ(pe_db_builtin_data_index(t,
                                         t == tables[0]   ? 0x2
                                         : t == tables[1] ? 0x80
                                                          : 0x80000,
                                         i, &rec),
                0);
      // The parameter array sits in a different member of the record for each kind of table, so
      // the member has to match the type passed above.
      const pe_db_parm_t *parm = t == tables[0]   ? rec.data.projcs.parm
                                 : t == tables[1] ? rec.data.geogtran.parm
                                                  : rec.data.verttran.parm;
      // Counts the filled slots. If two parameters shared a slot, the second would overwrite the
      // first and a row with five parameters would show only four. The filled slots need not be
      // adjacent (code 2000 uses slot 5 as well as slots 0 to 2), so the scan covers all 16 and
      // doesn't stop at a gap.
      int used = 0;
      for (int s = 0; s < 16; ++s) used += parm[s].code != 0;
      const char *row = static_cast<const char *>(t->rows) + static_cast<size_t>(i) * t->rowsize;
      // The expected count comes from the raw row and not from the filled record, which keeps the
      // two sides of the comparison independent.
      const int32_t nparms =
          t == tables[0]   ? reinterpret_cast<const pe_db_builtin_projcs_row_t *>(row)->nparms
          : t == tables[1] ? reinterpret_cast<const pe_db_builtin_geogtran_row_t *>(row)->nparms
                           : reinterpret_cast<const pe_db_builtin_verttran_row_t *>(row)->nparms;
      ASSERT_EQ(used, nparms) << rec.name;
    }
  }
}

// The macro names of the compiled lists follow those lists.
TEST(PeBuiltinTables, ListMacrosMatchTheCompiledLists) {
  // Compares one macro table with one compiled list, in size and then name by name through the
  // code. A failed ASSERT leaves only this lambda, so the later calls still check their own lists.
  auto check = [](int type, int count, auto name_of) {
    const pe_db_builtin_defstring_type_t *row = nullptr;
    for (const pe_db_builtin_defstring_type_t *r = pe_db_builtin_defstring_tbl; r->type; ++r)
      if (r->type == type) row = r;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->table->count, count) << type;
    for (int i = 0; i < row->table->count; ++i) {
      // A macro whose code the compiled list doesn't know gives null here, and the failure then
      // names the macro.
      const char *name = name_of(row->table->rows[i].code);
      ASSERT_NE(name, nullptr) << row->table->rows[i].macro;
      // Steps over the type's prefix to compare the rest: with a prefix of PE_PRJ_,
      // PE_PRJ_PLATE_CARREE leaves PLATE_CARREE.
      EXPECT_EQ(pe_strcmp_i(row->table->rows[i].macro + std::strlen(row->prefix), name), 0) << name;
    }
  };
  // The callbacks turn an unknown code into a null name, so a missing entry becomes a test failure
  // and not a null dereference.
  check(0x4000, pe_projlist_count(),
        [](int c) { return pe_projlist_from_code(c) ? pe_projlist_from_code(c)->name : nullptr; });
  check(0x1000, pe_methlist_count(),
        [](int c) { return pe_methlist_from_code(c) ? pe_methlist_from_code(c)->name : nullptr; });
  check(0x2000, pe_htmethlist_count(),
        [](int c) { return pe_htmethlist_from_code(c) ? pe_htmethlist_from_code(c)->name : nullptr; });
  check(0x100000, pe_vtmethlist_count(),
        [](int c) { return pe_vtmethlist_from_code(c) ? pe_vtmethlist_from_code(c)->name : nullptr; });
  check(0x8000, pe_parmlist_count(),
        [](int c) { return pe_parmlist_from_code(c) ? pe_parmlist_from_code(c)->name : nullptr; });
}

// Rows of each kind of table, looked up by code and checked field by field.
struct KnownRow {
  const char *what;
  const pe_db_builtin_datatbl_t *table;
  // Has to agree with `table`, because `check` reads the record member that belongs to this type.
  int type;
  int32_t code;
  // A plain function pointer, so the lambdas in the table below can't capture anything.
  void (*check)(const pe_db_rec_t &rec);
};

const KnownRow kKnownRows[] = {
    {"projected system", &pe_obj_projcs_data_tbl, PE_TYPE_PROJCS, 2000,
     [](const pe_db_rec_t &rec) {
       EXPECT_STREQ(rec.name, "Anguilla_1957_British_West_Indies_Grid");
       EXPECT_EQ(rec.data.projcs.geogcs, 4600);
       EXPECT_EQ(rec.data.projcs.projection, 43006);
       EXPECT_EQ(rec.data.projcs.unit, 9001);
       // Expected slot, code and value of each parameter. Slots don't follow the numeric order of
       // the codes: 100010 belongs in slot 2, but 100003 in slot 5.
       const struct {
         int slot, code;
         double value;
       } parameters[] = {{0, 100001, 400000.0},
                         {1, 100002, 0.0},
                         {2, 100010, -62.0},
                         {5, 100003, 0.9995},
                         {6, 100021, 0.0}};
       for (const auto &e : parameters) {
         EXPECT_EQ(rec.data.projcs.parm[e.slot].code, e.code) << "slot " << e.slot;
         EXPECT_DOUBLE_EQ(rec.data.projcs.parm[e.slot].value, e.value) << "slot " << e.slot;
       }
     }},
    {"spheroid", &pe_obj_spheroid_data_tbl, PE_TYPE_SPHEROID, 1024,
     [](const pe_db_rec_t &rec) {
       EXPECT_STREQ(rec.name, "CGCS2000");
       EXPECT_EQ(rec.data.spheroid.axis, 6378137.0);
       // The flattening itself is stored, not its inverse: 1 / 298.257222101 gives this value. The
       // comparison is exact, so a table entry rounded to fewer digits fails.
       EXPECT_EQ(rec.data.spheroid.flattening, 0.003352810681182319);
     }},
    {"prime meridian", &pe_obj_primem_data_tbl, PE_TYPE_PRIMEM, 8903,
     [](const pe_db_rec_t &rec) { EXPECT_EQ(rec.data.primem.longitude, 2.337229166666667); }},
    {"linear unit", &pe_obj_linunit_data_tbl, PE_TYPE_LINUNIT, 9001,
     [](const pe_db_rec_t &rec) {
       EXPECT_EQ(rec.data.unit.factor, 1.0);
       EXPECT_EQ(rec.data.unit.refcode, 109404);
       EXPECT_EQ(rec.data.unit.abbr[0], u'm');
     }},
    {"geographic transformation", &pe_obj_geogtran_data_tbl, PE_TYPE_GEOGTRAN, 108472,
     [](const pe_db_rec_t &rec) {
       EXPECT_STREQ(rec.name, "RGNC_1991_To_NEA74_Noumea_NTv2");
       // The order of the two systems carries the direction: the name runs from RGNC_1991 (4645)
       // to NEA74 (4644), and swapping them would describe the reverse transformation.
       EXPECT_EQ(rec.data.geogtran.geogcs1, 4645);
       EXPECT_EQ(rec.data.geogtran.geogcs2, 4644);
       EXPECT_EQ(rec.data.geogtran.method, 9615);
       EXPECT_STREQ(rec.data.geogtran.dataset, "Dataset_france/RGNC1991_NEA74Noumea");
       EXPECT_STREQ(rec.auth_name, "WEXO");
     }},
};

TEST(PeBuiltinTables, KnownRowsHoldTheirRecordValues) {
  for (const KnownRow &row : kKnownRows) {
    SCOPED_TRACE(std::string(row.what) + " " + std::to_string(row.code));
    pe_db_rec_t rec;
    // With a cleared record, a field that the lookup leaves alone reads as zero and not as
    // leftover stack contents.
    std::memset(&rec, 0, sizeof rec);
    ASSERT_EQ(pe_db_builtin_data_lookup(row.table, row.type, &row.code, 1, &rec), 0);
    row.check(rec);
  }
}

// One lookup in either direction. With `by_synonym` set, `name` is a synonym and the lookup yields
// the actual name; otherwise `name` is the actual name and the lookup yields a synonym for the
// context. `actual` holds the expected result in both directions.
struct SynonymCase {
  int type;
  bool by_synonym;
  const char *name, *context;
  const char *actual;  // null: not found
};

class PeBuiltinSynonyms : public ::testing::TestWithParam<SynonymCase> {};

// The cases show how the context steers the result. A named context matches regardless of case, so
// "oracle" finds "Greenwich (degree)" while an empty context finds nothing. "Decimal Degree" is
// found with an empty context but not with "Teradata". For GCS_Carthage the context even changes
// the answer: "" gives GCS_Carthage_Degree, while "*" gives Carthage.
TEST_P(PeBuiltinSynonyms, FollowsTheContextRule) {
  const SynonymCase &c = GetParam();
  // Dereferenced without a check, so a new case must use a type that has a synonym table.
  const pe_synonym_tbl_t *t = pe_db_builtin_obj_row(c.type)->synonyms();
  // The key contains zero bytes between its two parts. c_str() still hands over the whole buffer,
  // and the local string keeps it alive during the lookup.
  const std::string key = key_of(c.name, c.context);
  const pe_synonym_t *hit = c.by_synonym ? pe_db_builtin_synonym_s_lookup(t, key.c_str())
                                         : pe_db_builtin_synonym_a_lookup(t, key.c_str());
  if (!c.actual) {
    EXPECT_EQ(hit, nullptr);
    return;
  }
  ASSERT_NE(hit, nullptr);
  EXPECT_STREQ(c.by_synonym ? hit->actual : hit->synonym, c.actual);
}

// Cases are named by index because test names can't hold the blanks and punctuation of the
// synonyms. Inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Rows, PeBuiltinSynonyms,
    ::testing::Values(SynonymCase{0x200, true, "Decimal Degree", "Oracle", "Degree"},
                      SynonymCase{0x200, true, "Decimal Degree", "", "Degree"},
                      SynonymCase{0x200, true, "Decimal Degree", "Teradata", nullptr},
                      SynonymCase{0x200, true, "Decimal Degree", "*", "Degree"},
                      SynonymCase{0x200, true, "decimal_degree", "!", "Degree"},
                      SynonymCase{0x400, true, "Greenwich (degree)", "", nullptr},
                      SynonymCase{0x400, true, "Greenwich (degree)", "oracle", "Greenwich"},
                      SynonymCase{0x8000, false, "False_Easting", "PostGIS", "false_easting"},
                      SynonymCase{0x1, true, "GCS_Reunion", "", "GCS_Reunion_1947"},
                      SynonymCase{0x1, false, "GCS_Carthage", "Oracle", "Carthage"},
                      SynonymCase{0x1, false, "GCS_Carthage", "", "GCS_Carthage_Degree"},
                      SynonymCase{0x1, false, "GCS_Carthage", "*", "Carthage"},
                      SynonymCase{0x4000, true, "Cassini-Soldner", "", "Cassini"}),
    [](const ::testing::TestParamInfo<SynonymCase> &info) { return "case" + std::to_string(info.index); });

// Checks that a code change can be followed from either end, but that each lookup searches only
// its own column: 4126 is an old code and 4669 its new one, so looking up 4669 as an old code
// finds nothing.
TEST(PeBuiltinTables, DeprecatedAndCodeChanges) {
  const pe_db_builtin_obj_t *g = pe_db_builtin_obj_row(PE_TYPE_GEOGCS);
  ASSERT_NE(pe_db_builtin_deprecated_lookup(g->deprecated, 4635), nullptr);
  EXPECT_EQ(pe_db_builtin_deprecated_lookup(g->deprecated, 4635)->status, 64);
  EXPECT_EQ(pe_db_builtin_deprecated_lookup(g->deprecated, 4055)->status, 32);
  EXPECT_EQ(pe_db_builtin_deprecated_lookup(g->deprecated, 4326), nullptr);
  ASSERT_NE(pe_db_builtin_codechange_lookup_old(g->codechange, 4126), nullptr);
  EXPECT_EQ(pe_db_builtin_codechange_lookup_old(g->codechange, 4126)->new_code, 4669);
  ASSERT_NE(pe_db_builtin_codechange_lookup_new(g->codechange, 4669), nullptr);
  EXPECT_EQ(pe_db_builtin_codechange_lookup_new(g->codechange, 4669)->old_code, 4126);
  EXPECT_EQ(pe_db_builtin_codechange_lookup_old(g->codechange, 4669), nullptr);
  const pe_db_builtin_obj_t *p = pe_db_builtin_obj_row(PE_TYPE_PROJCS);
  ASSERT_NE(pe_db_builtin_codechange_lookup_old(p->codechange, 102100), nullptr);
  EXPECT_EQ(pe_db_builtin_codechange_lookup_old(p->codechange, 102100)->new_code, 3857);
}

TEST(PeBuiltinTables, MetadataLookups) {
  pe_db_rec_t rec;
  std::memset(&rec, 0, sizeof rec);
  // Metadata is found by the type and code of the object it describes, here the geographic system
  // 4326.
  ASSERT_EQ(pe_db_builtin_metadata_lookup(&rec, PE_TYPE_GEOGCS, 4326), 0);
  EXPECT_STREQ(rec.name, "World");
  EXPECT_EQ(rec.data.metadata.code, 4326);
  EXPECT_EQ(rec.data.metadata.areacode, 1262);
  EXPECT_EQ(rec.data.metadata.extent.llon, -180.0);
  EXPECT_EQ(rec.data.metadata.extent.slat, -90.0);
  EXPECT_EQ(rec.data.metadata.extent.rlon, 180.0);
  EXPECT_EQ(rec.data.metadata.extent.nlat, 90.0);
  // The factor is pi / 180, which converts the extent's degrees to radians: 180.0 times it gives
  // pi.
  EXPECT_EQ(rec.data.metadata.extent.factor, 0.017453292519943295);
  EXPECT_EQ(rec.data.metadata.accuracy, 0.0);
  EXPECT_STREQ(rec.auth_name, "EPSG");
  EXPECT_STREQ(rec.auth_version, "8.2.6");
  EXPECT_EQ(rec.status, 4);

  // Without clearing, the 4326 of the previous lookup could still stand in the code field that is
  // checked below.
  std::memset(&rec, 0, sizeof rec);
  // With PE_TYPE_METADATA the number is the metadata record's own code, not that of a described
  // object. The object code in the record then stays 0.
  ASSERT_EQ(pe_db_builtin_metadata_lookup(&rec, PE_TYPE_METADATA, 180001), 0);
  EXPECT_STREQ(rec.auth_name, "WEXO");
  EXPECT_STREQ(rec.auth_version, "10.2.1");
  EXPECT_EQ(rec.data.metadata.code, 0);
  EXPECT_EQ(rec.data.metadata.accuracy, 999.0);

  std::memset(&rec, 0, sizeof rec);
  EXPECT_EQ(pe_db_builtin_metadata_lookup(&rec, PE_TYPE_GEOGCS, 4325), -1);

  // By position: the geographic rows come first, then the projected ones.
  const int ngcs = pe_obj_geogcs_mda_tbl.count;
  std::memset(&rec, 0, sizeof rec);
  // Positions count from 0 across both tables, so the number of geographic rows is also the
  // position of the first projected row.
  ASSERT_EQ(pe_db_builtin_metadata_index(&rec, ngcs), 0);
  EXPECT_EQ(rec.data.metadata.type, PE_TYPE_PROJCS);
  EXPECT_EQ(rec.data.metadata.code, pe_obj_projcs_mda_tbl.rows[0].code);
  // The count is one past the last valid position.
  EXPECT_EQ(pe_db_builtin_metadata_index(&rec, pe_db_builtin_metadata_count()), -1);
  EXPECT_EQ(pe_db_builtin_metadata_index(&rec, -1), -1);
}

TEST(PeBuiltinTables, DefinitionStrings) {
  pe_db_rec_t rec;
  std::memset(&rec, 0, sizeof rec);
  // A string that holds a number is taken as a bare code. Its type stays 0, because the text
  // doesn't say what kind of object is meant, and the name keeps the leading blank.
  ASSERT_EQ(pe_db_builtin_defstring_from_name(&rec, " 4326"), 0);
  EXPECT_EQ(rec.data.defstring.code, 4326);
  EXPECT_EQ(rec.data.defstring.type, 0);
  EXPECT_STREQ(rec.name, " 4326");

  // Angular and linear units share the PE_U_ prefix, so the type must come from the table that
  // holds the macro: MINUTE gives an angular unit, METER below a linear one.
  ASSERT_EQ(pe_db_builtin_defstring_from_name(&rec, "PE_U_MINUTE"), 0);
  EXPECT_EQ(rec.data.defstring.code, 9103);
  EXPECT_EQ(rec.data.defstring.type, PE_TYPE_ANGUNIT);
  ASSERT_EQ(pe_db_builtin_defstring_from_name(&rec, "pe_u_degree"), 0);
  EXPECT_EQ(rec.data.defstring.code, 9102);
  ASSERT_EQ(pe_db_builtin_defstring_from_name(&rec, "PE_U_METER"), 0);
  EXPECT_EQ(rec.data.defstring.type, PE_TYPE_LINUNIT);
  ASSERT_EQ(pe_db_builtin_defstring_from_name(&rec, "PE_PCS_WGS_1984_WEB_MERCATOR_AUXSPHERE"), 0);
  EXPECT_EQ(rec.data.defstring.code, 3857);
  EXPECT_EQ(pe_db_builtin_defstring_from_name(&rec, "PE_GCS_NO_SUCH_THING"), -1);
  EXPECT_EQ(pe_db_builtin_defstring_from_name(&rec, "   "), -1);
  // Code 0 counts as no code, even though the text is a number.
  EXPECT_EQ(pe_db_builtin_defstring_from_name(&rec, "0"), -1);

  // PE_TYPE_COORDSYS covers geographic and projected systems. The record reports this combined
  // type, 3, and not the narrower type of the macro that was found.
  ASSERT_EQ(pe_db_builtin_defstring_from_code(&rec, PE_TYPE_COORDSYS, 4326), 0);
  EXPECT_STREQ(rec.name, "PE_GCS_WGS_1984");
  EXPECT_EQ(rec.data.defstring.type, 3);
  ASSERT_EQ(pe_db_builtin_defstring_from_code(&rec, PE_TYPE_PROJECTION, 43001), 0);
  EXPECT_STREQ(rec.name, "PE_PRJ_PLATE_CARREE");
  EXPECT_EQ(pe_db_builtin_defstring_from_code(&rec, PE_TYPE_GEOGCS, 0), -1);
  // Aliases are read but never written.
  ASSERT_EQ(pe_db_builtin_defstring_from_code(&rec, PE_TYPE_ANGUNIT, 9103), 0);
  EXPECT_STREQ(rec.name, "PE_U_ARCMINUTE");

  ASSERT_EQ(pe_db_builtin_defstring_from_index(&rec, 0), 0);
  EXPECT_EQ(rec.data.defstring.type, PE_TYPE_GEOGCS);
  EXPECT_EQ(pe_db_builtin_defstring_from_index(&rec, pe_db_builtin_defstring_count()), -1);
}

}  // namespace
