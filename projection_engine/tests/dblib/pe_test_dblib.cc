// A small definition library for the tests of the external database driver:
// two geographic coordinate systems, 4326 (under another name than the
// built-in one) and 204001 (a code of the user range), found by code, name
// and position.
#include "pe/pe_database.h"

#include <cstring>

namespace {

struct Row {
  const char *name;
  int32_t code;
};
const Row rows[] = {{"GCS_WGS_1984_Library", 4326}, {"GCS_Library_Custom", 204001}};
constexpr int row_count = 2;

void fill(pe_db_rec_t *rec, const Row &r) {
  std::strncpy(rec->name, r.name, sizeof rec->name - 1);
  rec->data.geogcs.code = r.code;
  rec->data.geogcs.datum = 6326;
  rec->data.geogcs.primem = 8901;
  rec->data.geogcs.unit = 9102;
}

int l_open(pe_db_t *db, pe_errext_t *) {
  db->objtypes &= 0x1u;
  return 0;
}
void l_close(pe_db_t *) {}
uint32_t l_mask(pe_db_t *db) { return db->objtypes; }
int l_table(pe_db_t *, int, int, pe_errext_t *) { return 0; }
int l_rec(pe_db_t *, int, int, pe_db_rec_t *, pe_errext_t *) { return 0; }
int l_delrec(pe_db_t *, int, int, const void *, pe_errext_t *) { return 0; }
int l_count(pe_db_t *, int type, int rectype) { return type == 0x1 && rectype == 1 ? row_count : 0; }

int l_index(pe_db_t *, int type, int rectype, int position, pe_db_rec_t *rec) {
  if (type != 0x1 || rectype != 1 || position < 0 || position >= row_count) return -1;
  fill(rec, rows[position]);
  return 0;
}

int l_search(pe_db_t *, int type, int rectype, const void *key, int kind, pe_db_rec_t *rec) {
  if (type != 0x1 || rectype != 1) return -1;
  for (const Row &r : rows) {
    if ((kind == 1 && *static_cast<const int32_t *>(key) == r.code) ||
        (kind == 2 && std::strcmp(static_cast<const char *>(key), r.name) == 0)) {
      fill(rec, r);
      return 0;
    }
  }
  return -1;
}

const pe_db_vector_t vector = {l_open,  l_close,  l_mask,   l_table, l_table, l_table,
                               l_rec,   l_rec,    l_delrec, l_count, l_index, l_search};

}  // namespace

extern "C" __attribute__((visibility("default"))) const pe_db_vector_t *pe_database_vector(void) {
  return &vector;
}
