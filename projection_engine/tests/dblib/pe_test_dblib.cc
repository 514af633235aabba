// A small definition library for the tests of the external database driver:
// geographic coordinate systems 4326 (under another name than the built-in
// one) and 204001 (a code of the user range), found by code, name and
// position, one code change and one synonym. User options shape it for the
// cache tests: "rows=N" adds N generated systems, "failpos" makes position 1
// fail, "negcount" gives negative counts, "text" gives the two fixed rows a
// definition text, "xyz" adds two geocentric systems; pe_test_dblib_searches counts the
// searches that reached it.
#include "pe/pe_database.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

struct Row {
  const char *name;
  int32_t code;
};
const Row rows[] = {{"GCS_WGS_1984_Library", 4326}, {"GCS_Library_Custom", 204001}};
constexpr int fixed_rows = 2;
constexpr int32_t generated_base = 300000;

int extra_rows = 0;
bool fail_position = false;
bool with_text = false;
bool with_xyz = false;
int forced_count = 0;  // nonzero: every count
std::atomic<int> searches{0};

int row_count() { return fixed_rows + extra_rows; }

void fill(pe_db_rec_t *rec, int i) {
  std::memset(rec->name, 0, sizeof rec->name);
  if (i < fixed_rows) {
    std::strncpy(rec->name, rows[i].name, sizeof rec->name - 1);
    rec->data.geogcs.code = rows[i].code;
    if (with_text) std::strncpy(rec->text, "a definition text", sizeof rec->text - 1);
  } else {
    std::snprintf(rec->name, sizeof rec->name, "GCS_Row_%d", i - fixed_rows);
    rec->data.geogcs.code = generated_base + (i - fixed_rows);
  }
  rec->data.geogcs.datum = 6326;
  rec->data.geogcs.primem = 8901;
  rec->data.geogcs.unit = 9102;
}
int row_of_code(int32_t code) {
  for (int i = 0; i < fixed_rows; ++i)
    if (rows[i].code == code) return i;
  if (code >= generated_base && code < generated_base + extra_rows)
    return fixed_rows + (code - generated_base);
  return -1;
}

void fill_change(pe_db_rec_t *rec) { rec->data.codechange = {4000, 4326}; }
void fill_synonym(pe_db_rec_t *rec) {
  std::memset(&rec->data.synonym, 0, sizeof rec->data.synonym);
  std::strcpy(rec->data.synonym.synonym, "WGS84");
  std::strcpy(rec->data.synonym.name, "GCS_WGS_1984_Library");
}

int l_open(pe_db_t *db, pe_errext_t *) {
  extra_rows = 0;
  fail_position = false;
  forced_count = 0;
  searches = 0;
  if (const char *r = std::strstr(db->useropts, "rows=")) extra_rows = std::atoi(r + 5);
  fail_position = std::strstr(db->useropts, "failpos") != nullptr;
  with_text = std::strstr(db->useropts, "text") != nullptr;
  with_xyz = std::strstr(db->useropts, "xyz") != nullptr;
  if (std::strstr(db->useropts, "negcount")) forced_count = -3;
  db->objtypes &= with_xyz ? 0x5u : 0x1u;
  return 0;
}
void l_close(pe_db_t *) {}
uint32_t l_mask(pe_db_t *db) { return db->objtypes; }
int l_table(pe_db_t *, int, int, pe_errext_t *) { return 0; }
int l_rec(pe_db_t *, int, int, pe_db_rec_t *, pe_errext_t *) { return 0; }
int l_delrec(pe_db_t *, int, int, const void *, pe_errext_t *) { return 0; }
// Geocentric systems (whose data part is not a multiple of 8 bytes) with
// "xyz": codes 4978 and 4979.
constexpr int xyz_rows = 2;
void fill_xyz(pe_db_rec_t *rec, int i) {
  std::snprintf(rec->name, sizeof rec->name, "XYZ_%d", i);
  rec->data.geoxyzcs = {4978 + i, 4326, 9001};
  if (with_text) std::strncpy(rec->text, "a geocentric text", sizeof rec->text - 1);
}

int l_count(pe_db_t *, int type, int rectype) {
  if (type == 0x4 && with_xyz) return rectype == 1 ? xyz_rows : 0;
  if (type != 0x1) return 0;
  if (forced_count) return forced_count;
  return rectype == 1 ? row_count() : (rectype == 2 || rectype == 8) ? 1 : 0;
}

int l_index(pe_db_t *, int type, int rectype, int position, pe_db_rec_t *rec) {
  if (type == 0x4 && with_xyz && rectype == 1 && position >= 0 && position < xyz_rows)
    return fill_xyz(rec, position), 0;
  if (type != 0x1 || position < 0) return -1;
  if (rectype == 1) {
    if (position >= row_count() || (fail_position && position == 1)) return -1;
    fill(rec, position);
    return 0;
  }
  if (position != 0) return -1;
  if (rectype == 2) return fill_change(rec), 0;
  if (rectype == 8) return fill_synonym(rec), 0;
  return -1;
}

int l_search(pe_db_t *, int type, int rectype, const void *key, int kind, pe_db_rec_t *rec) {
  ++searches;
  if (type != 0x1) return -1;
  if (rectype == 1 && kind == 1) {
    const int i = row_of_code(*static_cast<const int32_t *>(key));
    if (i < 0) return -1;
    fill(rec, i);
    return 0;
  }
  if (rectype == 1 && kind == 2) {
    for (int i = 0; i < row_count(); ++i) {
      fill(rec, i);
      if (strcasecmp(static_cast<const char *>(key), rec->name) == 0) return 0;
    }
    return -1;
  }
  if (rectype == 2 && kind == 6 && *static_cast<const int32_t *>(key) == 4000) return fill_change(rec), 0;
  if (rectype == 8 && kind == 4 && strcasecmp(static_cast<const char *>(key), "WGS84") == 0)
    return fill_synonym(rec), 0;
  return -1;
}

const pe_db_vector_t vector = {l_open, l_close, l_mask,   l_table, l_table, l_table,
                               l_rec,  l_rec,   l_delrec, l_count, l_index, l_search};

}  // namespace

// PE_TEST_DBLIB_NULL set: the export gives no driver record, as a broken
// library would.
extern "C" __attribute__((visibility("default"))) const pe_db_vector_t *pe_database_vector(void) {
  return std::getenv("PE_TEST_DBLIB_NULL") ? nullptr : &vector;
}

extern "C" __attribute__((visibility("default"))) int pe_test_dblib_searches(void) { return searches; }
