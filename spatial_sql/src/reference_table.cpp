// The VSRS module. Predefined rows come from the projection engine, one
// engine object at a time, and compute their text, authority and grid values
// only when a column asks for them; stored rows are read from and written to
// the auxiliary table of the virtual table's own database. Predefined rows
// cannot be changed, deleted or renamed (SQLITE_AUTH).
#include "spatial_sql/reference_table.h"

#include "spatial_sql/coordref.h"
#include "spatial_sql/entry.h"
#include "spatial_sql/lookups.h"
#include "spatial_sql/table_names.h"
#include "spatial_sql/wide_text.h"

#include "pe/pe_authority.h"
#include "pe/pe_factory.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Gavlin_spatial_sql {

namespace {

// The columns of the table, in order; the auxiliary table is made with the
// same text.
constexpr const char* table_body =
    " (srid           INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, auth_name      TEXT(256), "
    "auth_srid      "
    "INT32, srtext         TEXT(2048), falsex         FLOAT64 NOT NULL, falsey         FLOAT64 NOT "
    "NULL, "
    "xyunits        FLOAT64 NOT NULL, falsez         FLOAT64 DEFAULT 0.0, zunits         FLOAT64 "
    "DEFAULT 1.0, "
    "falsem         FLOAT64 DEFAULT 0.0, munits         FLOAT64 DEFAULT 1.0, xycluster_tol  "
    "FLOAT64, "
    "zcluster_tol   FLOAT64, mcluster_tol   FLOAT64, object_flags   INT32 DEFAULT 1)";
// This order is relied on by number: fetch_stored_ reads the fields by position and column_
// answers by the same numbers, which are also those of table_body.
constexpr const char* column_list =
    "srid,auth_name,auth_srid,srtext,falsex,falsey,xyunits,falsez,zunits,falsem,"
    "munits,xycluster_tol,zcluster_tol,mcluster_tol,object_flags";
// Divides the srid range: lower values are looked up in the engine, this value and above in the
// auxiliary table. update_ uses the same limit to refuse changes.
constexpr int first_stored_srid = 300000;
// Shown as object_flags for predefined rows found by srid or by a scan, and passed to the engine
// call that works out the default grid. Rows found by authority or by text show 1 instead.
constexpr int predefined_object_flags = 589952;
// Passed from best_index_ to filter_ as idxNum; next_ also reads it to decide how the cursor moves
// on.
constexpr int plan_scan = 0, plan_srid = 1, plan_authority = 2, plan_text = 3;

// SQLite hands back a pointer to base, which the methods cast to the whole structure, so base must
// stay the first member.
struct vsrs_table {
  sqlite3_vtab base;
  sqlite3* db;
  spatial_sql_context* context;
  wchar16* database; // sqlite3_malloc'd
  // Counted on connect and adjusted by update_. Both counts serve just the cost estimates of
  // best_index_, so they need not be exact.
  int stored_rows;
  int predefined_codes;
};

using predefined_code = db_predefined_code;

// none must stay the first value: open_ clears the cursor to zero bytes and relies on that meaning
// no row.
enum class Row_kind { none, predefined, stored };

// Holds one row at a time plus what is needed to reach the next. It is allocated with
// sqlite3_malloc and cleared with memset, so members must be plain data without constructors, and
// base must come first for the casts.
struct vsrs_cursor {
  sqlite3_vtab_cursor base;
  int at_end;
  int plan;
  // Stored rows still to be read. During a scan, or after a predefined match by authority or text,
  // it waits until the engine's rows are done.
  sqlite3_stmt* stmt;
  // Owned by the cursor and used by the full scan alone; next_code is the index of the next entry
  // to try.
  predefined_code* codes;
  int code_count;
  int next_code;
  void* object; // engine object of the current predefined row
  // Working object for the default grid, made on first use and kept for later rows until reset_.
  SgCoordRef* reference;
  Row_kind kind;
  // Tell which parts of the current predefined row have been worked out. set_predefined_ clears
  // them; for a stored row they are set at once.
  bool values_known, text_known, authority_known;
  // The current row.
  sqlite3_int64 srid;
  // 256 bytes of text, as declared for auth_name, plus the terminator.
  char auth_name[257];
  bool auth_name_null;
  sqlite3_int64 auth_srid;
  bool auth_srid_null;
  // Entry i belongs to column 4 + i, and tolerances[i] below to column 11 + i.
  double values[7]; // falsex .. munits
  int object_flags;
  int predefined_flags; // object_flags of the current predefined row
  // A stored text uses up to 2048 bytes of it, a text from the engine the whole array.
  char srtext[3072];
  double tolerances[3];
  bool tolerance_null[3];
};

vsrs_table* table_of_(sqlite3_vtab_cursor* cursor)
{
  return reinterpret_cast<vsrs_table*>(cursor->pVtab);
}

// The null afterwards keeps a later release from deleting the same object twice.
void release_object_(vsrs_cursor* c)
{
  pe_object_del(c->object);
  c->object = nullptr;
}

// Brings the cursor back to having no row and frees what it owns. filter_ starts with it, since
// SQLite may filter one cursor many times, and close_ ends with it. at_end becomes 1, so a filter
// that returns early without a match gives an empty result.
void reset_(vsrs_cursor* c)
{
  sqlite3_finalize(c->stmt);
  c->stmt = nullptr;
  release_object_(c);
  sqlite3_free(c->codes);
  c->codes = nullptr;
  c->code_count = c->next_code = 0;
  SgCoordRefFree(c->reference);
  c->reference = nullptr;
  c->kind = Row_kind::none;
  c->at_end = 1;
}

// Statement over the auxiliary table of the table's database: the columns,
// then where (may be empty).
int prepare_stored_(vsrs_table* t, const char* where, sqlite3_stmt** stmt)
{
  // where is added right after the table name, so a clause has to start with a space. A text that
  // could not be built is reported as SQLITE_NOMEM without preparing anything.
  db_wide_buffer sql;
  int rc = VMS_wsprintf(&sql, "SELECT %s FROM ", column_list);
  if (rc == 0)
    rc = db_make_spataux_table_name(t->database, &sql);
  if (rc == 0)
    rc = VMS_wsprintf(&sql, "%s", where);
  rc = rc != 0 ? SQLITE_NOMEM
               : sqlite3_prepare16_v2(t->db, db_wide_buffer_text(&sql), -1, stmt, nullptr);
  db_wide_buffer_free(&sql);
  return rc;
}

// Copies at most capacity - 1 bytes and terminates the result: a name of 300 bytes in auth_name
// keeps its first 256.
void copy_text_(char* out, std::size_t capacity, const unsigned char* text)
{
  const std::size_t n = std::min(std::strlen(reinterpret_cast<const char*>(text)), capacity - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// The next stored row of the cursor's statement, or the end.
int fetch_stored_(vsrs_cursor* c)
{
  // A scan arrives here from its last predefined row, whose engine object is no longer needed.
  release_object_(c);
  // No statement means that there are no stored rows to read or that they have been used up, so a
  // further call just stays at the end.
  if (c->stmt == nullptr) {
    c->at_end = 1;
    return SQLITE_OK;
  }
  const int rc = sqlite3_step(c->stmt);
  if (rc == SQLITE_DONE) {
    sqlite3_finalize(c->stmt);
    c->stmt = nullptr;
    c->at_end = 1;
    c->kind = Row_kind::none;
    return SQLITE_OK;
  }
  if (rc != SQLITE_ROW)
    return rc;
  sqlite3_stmt* s = c->stmt;
  c->kind = Row_kind::stored;
  c->srid = sqlite3_column_int64(s, 0);
  // Just a real text counts as a name, and below just an integer as an authority code; a value of
  // another type is shown as NULL.
  c->auth_name_null = sqlite3_column_type(s, 1) != SQLITE_TEXT;
  c->auth_name[0] = 0;
  if (!c->auth_name_null)
    copy_text_(c->auth_name, sizeof c->auth_name, sqlite3_column_text(s, 1));
  c->auth_srid_null = sqlite3_column_type(s, 2) != SQLITE_INTEGER;
  c->auth_srid = c->auth_srid_null ? 0 : sqlite3_column_int64(s, 2);
  c->srtext[0] = 0;
  // 2049 leaves room for the 2048 bytes of the declared column and the terminator, less than the
  // array holds. Without a text, srtext is empty and not NULL.
  if (sqlite3_column_type(s, 3) == SQLITE_TEXT)
    copy_text_(c->srtext, 2049, sqlite3_column_text(s, 3));
  // The seven fields from 4 on, falsex to munits. A NULL among them reads as 0.0, whereas the
  // tolerances below keep track of NULL.
  for (int i = 0; i < 7; ++i)
    c->values[i] = sqlite3_column_double(s, 4 + i);
  for (int i = 0; i < 3; ++i) {
    const int type = sqlite3_column_type(s, 11 + i);
    c->tolerance_null[i] = type != SQLITE_INTEGER && type != SQLITE_FLOAT;
    c->tolerances[i] = c->tolerance_null[i] ? 0.0 : sqlite3_column_double(s, 11 + i);
  }
  c->object_flags = sqlite3_column_int(s, 14);
  c->values_known = c->text_known = c->authority_known = true;
  c->at_end = 0;
  return SQLITE_OK;
}

// Makes object the current predefined row (the cursor owns it from here).
void set_predefined_(vsrs_cursor* c, void* object, sqlite3_int64 srid, sqlite3_int64 code,
                     int flags)
{
  // The cursor may still own the object of the previous row. The new object must be a different
  // one, or it would be deleted here. srid and code are kept apart because srid 0 is served by the
  // object of code 4326.
  release_object_(c);
  c->object = object;
  c->kind = Row_kind::predefined;
  c->srid = srid;
  c->auth_srid = code;
  c->auth_srid_null = false;
  c->predefined_flags = flags;
  // Without this, column_ would return the text and values of the previous row.
  c->values_known = c->text_known = c->authority_known = false;
  c->at_end = 0;
}

// The next predefined code of a full scan whose object exists, else the
// stored rows.
int next_scanned_(vsrs_cursor* c)
{
  // Makes one object at a time and keeps the first that exists and passes the status test. When
  // the list is used up it goes on to the stored rows, so a scan returns the engine's rows first.
  while (c->next_code < c->code_count) {
    const predefined_code& entry = c->codes[c->next_code++];
    void* object = pe_factory_by_type(entry.type, entry.code);
    if (object != nullptr && (pe_object_status(object) & 4) != 0) {
      set_predefined_(c, object, entry.code, entry.code, predefined_object_flags);
      return SQLITE_OK;
    }
    // A rejected object has no owner yet and has to be deleted before the next code is tried.
    pe_object_del(object);
  }
  return fetch_stored_(c);
}

int list_codes_(vsrs_cursor* c)
{
  return db_list_predefined_codes(&c->codes, &c->code_count);
}

// Compares the name of the object's authority without regard to case, as the stored rows do with
// COLLATE nocase. An object without an authority or a name does not match.
bool same_authority_(void* object, const char* name)
{
  pe_authority_t* authority = pe_object_authority(object);
  char text[PE_NAME_LEN + 1] = {0};
  return authority != nullptr && pe_authority_name(authority, text) != nullptr &&
         strcasecmp(text, name) == 0;
}

// ------------------------------------------------------------ the module

int connect_common_(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
                    bool create)
{
  auto* t = static_cast<vsrs_table*>(sqlite3_malloc(sizeof(vsrs_table)));
  if (t == nullptr)
    return SQLITE_ERROR;
  std::memset(t, 0, sizeof *t);
  t->db = db;
  t->context = static_cast<spatial_sql_context*>(aux);
  db_wide_buffer name;
  // SQLite passes the module name in argv[0] and the database name in argv[1]. Keeping the latter
  // makes the statements below use the auxiliary table of the same database.
  if (db_wide_buffer_append_utf8(&name, argc > 1 ? argv[1] : "main") != 0) {
    sqlite3_free(t);
    return SQLITE_NOMEM;
  }
  // The buffer's text belongs to the table from here.
  t->database = name.text != nullptr ? name.text : static_cast<wchar16*>(sqlite3_malloc(2));
  // An empty name leaves no text in the buffer, so two bytes, one wide zero, are allocated in its
  // place. database is thus not null in a finished table.
  if (t->database == nullptr) {
    sqlite3_free(t);
    return SQLITE_NOMEM;
  }
  if (name.text == nullptr)
    t->database[0] = 0;
  // Frees the name together with the table; returns from here on must use it until *out is set.
  auto fail = [t](int rc) {
    sqlite3_free(t->database);
    sqlite3_free(t);
    return rc;
  };
  // SQLite takes the columns from this text and ignores the table name x in it.
  char* declared = sqlite3_mprintf("CREATE TABLE x%s", table_body);
  if (declared == nullptr)
    return fail(SQLITE_NOMEM);
  int rc = sqlite3_declare_vtab(db, declared);
  sqlite3_free(declared);
  if (rc != SQLITE_OK)
    return fail(rc);

  // Runs for CREATE VIRTUAL TABLE alone. Opening a database that already has the table goes
  // through connect_ and changes nothing in it.
  if (create) {
    db_wide_buffer make, first;
    int b = VMS_wsprintf(&make, "CREATE TABLE IF NOT EXISTS ");
    if (b == 0)
      b = db_make_spataux_table_name(t->database, &make);
    if (b == 0)
      b = VMS_wsprintf(&make, "%s", table_body);
    // A stored table that outlived an earlier reference table keeps its rows.
    if (b == 0)
      b = VMS_wsprintf(&first, "INSERT OR IGNORE INTO ");
    if (b == 0)
      b = db_make_spataux_table_name(t->database, &first);
    // The explicit srid 300000 starts the AUTOINCREMENT sequence, so the next inserted row gets
    // 300001 and the numbers below stay with the engine.
    if (b == 0)
      b = VMS_wsprintf(
          &first, " (srid, auth_name, auth_srid, srtext, falsex, falsey, xyunits, object_flags) "
                  "VALUES (300000, 'WEXO', 300000, 'UNKNOWN', -450359962737.05, -450359962737.05, "
                  "10000.0, 1)");
    rc = b != 0 ? SQLITE_NOMEM : db_run_statement(db, db_wide_buffer_text(&make), nullptr);
    // The insert can be compiled just after the table exists, so the two statements run one after
    // the other.
    if (rc == SQLITE_OK)
      rc = db_run_statement(db, db_wide_buffer_text(&first), nullptr);
    db_wide_buffer_free(&make);
    db_wide_buffer_free(&first);
    if (rc != SQLITE_OK)
      return fail(rc);
  }
  db_wide_buffer count;
  // Besides supplying the estimate, this makes the connect fail when the auxiliary table is
  // missing, as the statement then does not compile.
  int b = VMS_wsprintf(&count, "SELECT count(*) FROM ");
  if (b == 0)
    b = db_make_spataux_table_name(t->database, &count);
  sqlite3_stmt* stmt = nullptr;
  rc = b != 0 ? SQLITE_NOMEM
              : sqlite3_prepare16_v2(db, db_wide_buffer_text(&count), -1, &stmt, nullptr);
  db_wide_buffer_free(&count);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
      t->stored_rows = sqlite3_column_int(stmt, 0);
    rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK)
    return fail(rc);
  // The counting adds to its argument, which memset has left at 0, so the two calls give the sum
  // of both types.
  db_count_predefined_codes(PE_TYPE_GEOGCS, &t->predefined_codes);
  db_count_predefined_codes(PE_TYPE_PROJCS, &t->predefined_codes);
  *out = &t->base;
  return SQLITE_OK;
}

// Kept apart from connect_ on purpose of the interface: if both entries of the module were one
// function, SQLite would also offer the table without CREATE VIRTUAL TABLE.
int create_(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char**)
{
  return connect_common_(db, aux, argc, argv, out, true);
}

int connect_(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char**)
{
  return connect_common_(db, aux, argc, argv, out, false);
}

// Frees the memory of the table and leaves the auxiliary table alone. The context is not freed, as
// it belongs to whoever registered the module.
int disconnect_(sqlite3_vtab* vtab)
{
  auto* t = reinterpret_cast<vsrs_table*>(vtab);
  sqlite3_free(t->database);
  sqlite3_free(t);
  return SQLITE_OK;
}

// Dropping the virtual table also drops the auxiliary table and with it the stored rows.
int destroy_(sqlite3_vtab* vtab)
{
  auto* t = reinterpret_cast<vsrs_table*>(vtab);
  db_wide_buffer drop;
  int b = VMS_wsprintf(&drop, "DROP TABLE IF EXISTS ");
  if (b == 0)
    b = db_make_spataux_table_name(t->database, &drop);
  const int rc =
      b != 0 ? SQLITE_NOMEM : db_run_statement(t->db, db_wide_buffer_text(&drop), nullptr);
  db_wide_buffer_free(&drop);
  disconnect_(vtab);
  return rc;
}

// Picks the narrowest plan the equality tests allow: srid, then authority name with code, then
// text, else a scan. The constraints it takes become the arguments of filter_ in the order given
// by argvIndex.
int best_index_(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
  auto* t = reinterpret_cast<vsrs_table*>(vtab);
  int chosen[4] = {-1, -1, -1, -1};
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    // Columns 0 to 3 are the ones with a lookup. The row id has column number -1 and is left out;
    // constraints that are not used here are checked by SQLite itself.
    if (c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.iColumn >= 0 && c.iColumn < 4)
      chosen[c.iColumn] = i;
  }
  auto use = [info](int constraint, int argument) {
    // argvIndex counts from 1, so 1 arrives as argv[0]. omit tells SQLite not to test the
    // condition again, so filter_ alone decides what matches; this also lets its comparison
    // without regard to case stand.
    info->aConstraintUsage[constraint].argvIndex = argument;
    info->aConstraintUsage[constraint].omit = 1;
  };
  if (chosen[0] >= 0) {
    info->idxNum = plan_srid;
    info->estimatedCost = 1.0;
    use(chosen[0], 1);
  } else if (chosen[1] >= 0 && chosen[2] >= 0) {
    info->idxNum = plan_authority;
    // The costs rank the plans for SQLite. With 3 stored rows this one costs 15, the text plan 45,
    // and a scan the number of predefined codes plus 3. The name or the code alone does not
    // qualify and leads to a scan.
    info->estimatedCost = t->stored_rows + 12.0;
    use(chosen[1], 1);
    use(chosen[2], 2);
  } else if (chosen[3] >= 0) {
    info->idxNum = plan_text;
    info->estimatedCost = 15.0 + 10.0 * t->stored_rows;
    use(chosen[3], 1);
  } else {
    info->idxNum = plan_scan;
    info->estimatedCost = static_cast<double>(t->predefined_codes) + t->stored_rows;
  }
  return SQLITE_OK;
}

int open_(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
  auto* c = static_cast<vsrs_cursor*>(sqlite3_malloc(sizeof(vsrs_cursor)));
  if (c == nullptr)
    return SQLITE_NOMEM;
  // Zero bytes mean no statement, no object, no codes and no row, which is what reset_ needs on
  // its first call. at_end stays 1 until a filter finds a row.
  std::memset(c, 0, sizeof *c);
  c->at_end = 1;
  *out = &c->base;
  return SQLITE_OK;
}

int close_(sqlite3_vtab_cursor* cursor)
{
  auto* c = reinterpret_cast<vsrs_cursor*>(cursor);
  reset_(c);
  sqlite3_free(c);
  return SQLITE_OK;
}

// Finds at most one row. If nothing matches, the cursor stays as reset_ left it, at the end, and
// the result is SQLITE_OK.
int filter_by_srid_(vsrs_cursor* c, vsrs_table* t, sqlite3_int64 srid)
{
  if (srid >= first_stored_srid) {
    int rc = prepare_stored_(t, " WHERE srid = ?", &c->stmt);
    if (rc == SQLITE_OK)
      rc = sqlite3_bind_int64(c->stmt, 1, srid);
    if (rc == SQLITE_OK)
      rc = fetch_stored_(c);
    // At most one row: the statement is not needed after it.
    sqlite3_finalize(c->stmt);
    // The row has been copied into the cursor, so it outlives its statement. fetch_stored_ may
    // have finalized and cleared the pointer already, and finalizing null does nothing.
    c->stmt = nullptr;
    return rc;
  }
  // srid 0 is served by the object of code 4326: the row shows srid 0 and auth_srid 4326.
  const sqlite3_int64 code = srid == 0 ? 4326 : srid;
  void* object =
      code > 0 && code <= 0x7FFFFFFF ? pe_factory_coordsys(static_cast<int>(code)) : nullptr;
  // The range test above keeps a 64-bit srid from being cut to another valid code by the cast;
  // negative values find nothing. The status mask is wider here than in the scan, which tests one
  // bit.
  if (object != nullptr && (pe_object_status(object) & 0x7F) != 0)
    set_predefined_(c, object, srid, code, predefined_object_flags);
  else
    pe_object_del(object);
  return SQLITE_OK;
}

int filter_(sqlite3_vtab_cursor* cursor, int plan, const char*, int argc, sqlite3_value** argv)
{
  auto* c = reinterpret_cast<vsrs_cursor*>(cursor);
  vsrs_table* t = table_of_(cursor);
  reset_(c);
  c->plan = plan;
  // A missing argument counts as NULL, which matches none of the type tests below and so gives no
  // rows.
  auto type_of = [argc, argv](int i) {
    return i < argc ? sqlite3_value_type(argv[i]) : SQLITE_NULL;
  };
  switch (plan) {
  case plan_srid:
    if (type_of(0) != SQLITE_INTEGER)
      return SQLITE_OK;
    return filter_by_srid_(c, t, sqlite3_value_int64(argv[0]));
  case plan_authority: {
    if (type_of(0) != SQLITE_TEXT || type_of(1) != SQLITE_INTEGER)
      return SQLITE_OK;
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (name == nullptr)
      return SQLITE_NOMEM;
    const sqlite3_int64 code = sqlite3_value_int64(argv[1]);
    // The stored statement is prepared first but not stepped. If the engine also has a match, that
    // row is shown first and next_ then goes on with this statement.
    int rc = prepare_stored_(t, " WHERE auth_srid = ? AND auth_name = ? COLLATE nocase", &c->stmt);
    if (rc == SQLITE_OK)
      rc = sqlite3_bind_int64(c->stmt, 1, code);
    if (rc == SQLITE_OK)
      rc = sqlite3_bind_value(c->stmt, 2, argv[0]);
    if (rc != SQLITE_OK)
      return rc;
    void* object =
        code > 0 && code <= 0x7FFFFFFF ? pe_factory_coordsys(static_cast<int>(code)) : nullptr;
    // The engine is asked by code alone, so the authority name has to be compared here.
    if (object != nullptr && (pe_object_status(object) & 4) != 0 && same_authority_(object, name)) {
      set_predefined_(c, object, code, code, 1);
      return SQLITE_OK;
    }
    pe_object_del(object);
    return fetch_stored_(c);
  }
  case plan_text: {
    if (type_of(0) != SQLITE_TEXT)
      return SQLITE_OK;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (text == nullptr)
      return SQLITE_NOMEM;
    // An empty text ends without rows and is not passed on to the engine.
    if (*text == 0)
      return SQLITE_OK;
    int rc = prepare_stored_(t, " WHERE srtext = ? COLLATE nocase", &c->stmt);
    if (rc == SQLITE_OK)
      rc = sqlite3_bind_value(c->stmt, 1, argv[0]);
    if (rc != SQLITE_OK)
      return rc;
    // The text is parsed, so another spelling of a known system can still lead to its predefined
    // row. The stored rows are compared as text, without regard to case.
    void* object = pe_coordsys_from_string(text);
    int code = 0;
    if (object != nullptr && (pe_object_status(object) & 2) != 0) {
      code = pe_factory_code(object);
      // When the engine has no code of its own for the object, the code of its authority is taken.
      if (code == 0 && pe_object_authority(object) != nullptr)
        code = pe_authority_authcode(pe_object_authority(object));
    }
    // A positive code was read from an object, so object is not null here. Without a code the
    // parsed object has no srid to show; it is deleted and just the stored rows remain.
    if (code > 0) {
      set_predefined_(c, object, code, code, 1);
      return SQLITE_OK;
    }
    pe_object_del(object);
    return fetch_stored_(c);
  }
  default: {
    // Both sources are made ready before the first row, because next_scanned_ moves from the codes
    // to the statement by itself.
    int rc = list_codes_(c);
    if (rc == SQLITE_OK)
      rc = prepare_stored_(t, "", &c->stmt);
    if (rc != SQLITE_OK)
      return rc;
    // Other plan numbers also land here, and next_ continues a scan just for this value.
    c->plan = plan_scan;
    return next_scanned_(c);
  }
  }
}

int next_(sqlite3_vtab_cursor* cursor)
{
  auto* c = reinterpret_cast<vsrs_cursor*>(cursor);
  // A scan stays with the codes while its current row is predefined; once a stored row is reached,
  // the statement alone moves on.
  if (c->plan == plan_scan)
    return c->kind == Row_kind::predefined ? next_scanned_(c) : fetch_stored_(c);
  // A lookup by srid has one row, so the next step is the end. The other two plans go on to their
  // stored rows after a predefined one.
  if (c->plan == plan_srid) {
    release_object_(c);
    c->at_end = 1;
    return SQLITE_OK;
  }
  return fetch_stored_(c);
}

int eof_(sqlite3_vtab_cursor* cursor)
{
  return reinterpret_cast<vsrs_cursor*>(cursor)->at_end;
}

// Origins, units, tolerances and flags of the current predefined row.
int know_values_(vsrs_cursor* c)
{
  // Worked out once for a row, when column_ is first asked for a column from 4 on, so a query for
  // srids and names does not pay for it.
  if (c->values_known)
    return SQLITE_OK;
  if (c->reference == nullptr && SgCoordRefCreate(&c->reference) != 0)
    return SQLITE_NOMEM;
  // Uses the code and not the srid, so srid 0 gets the grid of 4326.
  SgCoordRefSetSrId(c->reference, static_cast<int>(c->auth_srid));
  if (VMS_coordref_get_default_offsets_units_using_cs(c->object, predefined_object_flags,
                                                      c->reference) != 0)
    return SQLITE_ERROR;
  const SgCoordRef& r = *c->reference;
  // The order must be that of columns 4 to 10, as column_ picks the entry by number.
  const double values[7] = {r.false_x, r.false_y, r.xy_units, r.false_z,
                            r.z_units, r.false_m, r.m_units};
  std::memcpy(c->values, values, sizeof values);
  c->tolerances[0] = r.xy_tolerance;
  c->tolerances[1] = r.z_tolerance;
  c->tolerances[2] = r.m_tolerance;
  c->tolerance_null[0] = c->tolerance_null[1] = c->tolerance_null[2] = false;
  // Taken from the flags given when the row was found, not from the reference.
  c->object_flags = c->predefined_flags;
  c->values_known = true;
  return SQLITE_OK;
}

int column_(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int n)
{
  auto* c = reinterpret_cast<vsrs_cursor*>(cursor);
  const bool predefined = c->kind == Row_kind::predefined;
  // Column 1 needs just the authority, column 3 just the text, and the numbers from 4 on the grid.
  // Each is computed when first asked for and kept for the row.
  if (n == 1 && predefined && !c->authority_known) {
    pe_authority_t* authority = pe_object_authority(c->object);
    char text[PE_NAME_LEN + 1] = {0};
    c->auth_name_null = authority == nullptr || pe_authority_name(authority, text) == nullptr;
    copy_text_(c->auth_name, sizeof c->auth_name, reinterpret_cast<const unsigned char*>(text));
    c->authority_known = true;
  }
  if (n == 3 && predefined && !c->text_known) {
    char text[PE_BUFFER_MAX] = {0};
    // If the engine cannot write the text, the column is shown as an empty string.
    if (pe_coordsys_to_string(c->object, text) == nullptr)
      text[0] = 0;
    copy_text_(c->srtext, sizeof c->srtext, reinterpret_cast<const unsigned char*>(text));
    c->text_known = true;
  }
  // An error here ends the query. For stored rows nothing is computed, as fetch_stored_ has filled
  // the fields.
  if (n >= 4 && predefined) {
    const int rc = know_values_(c);
    if (rc != SQLITE_OK)
      return rc;
  }
  switch (n) {
  case 0:
    sqlite3_result_int64(ctx, c->srid);
    break;
  case 1:
    if (c->auth_name_null)
      sqlite3_result_null(ctx);
    else
      sqlite3_result_text(ctx, c->auth_name, -1, SQLITE_STATIC);
    break;
  case 2:
    if (c->auth_srid_null)
      sqlite3_result_null(ctx);
    else
      sqlite3_result_int64(ctx, c->auth_srid);
    break;
  case 3:
    sqlite3_result_text(ctx, c->srtext, -1, SQLITE_STATIC);
    break;
  case 11:
  case 12:
  case 13:
    if (c->tolerance_null[n - 11])
      sqlite3_result_null(ctx);
    else
      sqlite3_result_double(ctx, c->tolerances[n - 11]);
    break;
  case 14:
    sqlite3_result_int(ctx, c->object_flags);
    break;
  default:
    // Column 6, xyunits, is values[2]. A number outside the table gives NULL.
    if (n >= 4 && n <= 10)
      sqlite3_result_double(ctx, c->values[n - 4]);
    else
      sqlite3_result_null(ctx);
  }
  return SQLITE_OK;
}

// The srid doubles as the row id, which is why update_ can take argv[0] as the srid of the row to
// change.
int rowid_(sqlite3_vtab_cursor* cursor, sqlite3_int64* out)
{
  *out = reinterpret_cast<vsrs_cursor*>(cursor)->srid;
  return SQLITE_OK;
}

// Binds the new values of columns 1 to 14 (argv[3] ..) as parameters 1 to 14;
// NULL z and m grids and flags take their defaults.
int bind_new_values_(sqlite3_stmt* stmt, sqlite3_value** argv)
{
  // argv[0] and argv[1] are the old and new row ids and argv[2] is column 0, so column n is argv[2
  // + n]: xyunits, column 6, is argv[8].
  int rc = SQLITE_OK;
  for (int column = 1; column <= 14 && rc == SQLITE_OK; ++column) {
    sqlite3_value* value = argv[2 + column];
    // Binding NULL would store NULL, because the DEFAULT of a column applies just when it is left
    // out of the INSERT. Columns 8 and 10 are units and get 1.0, columns 7 and 9 are origins and
    // get 0.0, and the flags get 1.
    if (sqlite3_value_type(value) == SQLITE_NULL &&
        ((column >= 7 && column <= 10) || column == 14)) {
      if (column == 14)
        rc = sqlite3_bind_int(stmt, column, 1);
      else
        rc = sqlite3_bind_double(stmt, column, column == 8 || column == 10 ? 1.0 : 0.0);
    } else {
      rc = sqlite3_bind_value(stmt, column, value);
    }
  }
  return rc;
}

// Serves three operations: one argument is a DELETE, a NULL argv[0] with more arguments an INSERT,
// anything else an UPDATE. Each becomes one statement on the auxiliary table.
int update_(sqlite3_vtab* vtab, int argc, sqlite3_value** argv, sqlite3_int64* row_id)
{
  auto* t = reinterpret_cast<vsrs_table*>(vtab);
  const bool has_old = sqlite3_value_type(argv[0]) != SQLITE_NULL;
  const sqlite3_int64 old_id = has_old ? sqlite3_value_int64(argv[0]) : 0;
  // Predefined and reserved rows are the engine's: never changed.
  if (has_old && old_id < first_stored_srid)
    return SQLITE_AUTH;
  // Insert and update bring two row ids and 15 columns, 17 values in all; bind_new_values_ reads
  // up to argv[16].
  if (argc > 1 && argc < 17)
    return SQLITE_ERROR;
  db_wide_buffer sql;
  int b = 0;
  if (argc == 1) {
    // The old srid is parameter 15 here too, although it is the single one, so that one bind below
    // serves both DELETE and UPDATE.
    b = VMS_wsprintf(&sql, "DELETE FROM ");
    if (b == 0)
      b = db_make_spataux_table_name(t->database, &sql);
    if (b == 0)
      b = VMS_wsprintf(&sql, " WHERE srid = ?15");
  } else if (has_old) {
    // A change of a stored row keeps its srid.
    b = VMS_wsprintf(&sql, "UPDATE ");
    if (b == 0)
      b = db_make_spataux_table_name(t->database, &sql);
    if (b == 0)
      b = VMS_wsprintf(
          &sql,
          " SET auth_name = ?1, auth_srid = ?2, srtext = ?3, falsex = ?4, falsey = ?5, "
          "xyunits = ?6, falsez = ?7, zunits = ?8, falsem = ?9, munits = ?10, xycluster_tol = "
          "?11, zcluster_tol = ?12, mcluster_tol = ?13, object_flags = ?14 WHERE srid = ?15");
  } else {
    // srid is not in the list, so a value given for it is ignored and the auxiliary table assigns
    // the next number.
    b = VMS_wsprintf(&sql, "INSERT INTO ");
    if (b == 0)
      b = db_make_spataux_table_name(t->database, &sql);
    if (b == 0)
      b = VMS_wsprintf(
          &sql, " (auth_name, auth_srid, srtext, falsex, falsey, xyunits, falsez, zunits, falsem, "
                "munits, xycluster_tol, zcluster_tol, mcluster_tol, object_flags) VALUES "
                "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = b != 0 ? SQLITE_NOMEM
                  : sqlite3_prepare16_v2(t->db, db_wide_buffer_text(&sql), -1, &stmt, nullptr);
  db_wide_buffer_free(&sql);
  if (rc == SQLITE_OK && argc > 1)
    rc = bind_new_values_(stmt, argv);
  // An INSERT has no parameter 15, and has_old is false for it, so the bind is skipped.
  if (rc == SQLITE_OK && has_old)
    rc = sqlite3_bind_int64(stmt, 15, old_id);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK)
    return rc;
  // SQLite needs the row id of a new row, which is the srid just assigned. The count follows
  // inserts and deletes and is not allowed to fall below 0.
  if (argc > 1 && !has_old) {
    *row_id = sqlite3_last_insert_rowid(t->db);
    ++t->stored_rows;
  } else if (argc == 1 && t->stored_rows > 0) {
    --t->stored_rows;
  }
  return SQLITE_OK;
}

// The error makes ALTER TABLE RENAME fail and leaves the table under its name.
int rename_(sqlite3_vtab*, const char*)
{
  return SQLITE_AUTH;
}

// The entries are positional and must keep the order of sqlite3_module. The transaction entries
// are null: writes go through ordinary statements on the same connection, so SQLite's own
// transaction covers them.
sqlite3_module vsrs_module = {1,       create_, connect_, best_index_, disconnect_, destroy_,
                              open_,   close_,  filter_,  next_,       eof_,        column_,
                              rowid_,  update_, nullptr,  nullptr,     nullptr,     nullptr,
                              nullptr, rename_, nullptr,  nullptr,     nullptr,     nullptr};

} // namespace

// Adds to *count and does not clear it, so the caller sets it to 0 first and can sum several
// types. Ranges include both ends: 4001 to 4003 counts 3. Codes without an object are counted too,
// so the sum is an upper bound.
void db_count_predefined_codes(int type, int* count)
{
  const pe_coderange_tbl_t* table = pe_factory_coderanges_tbl(type);
  for (int r = 0; table != nullptr && r < table->count; ++r)
    *count += table->ranges[r].high - table->ranges[r].low + 1;
}

// Lists the codes that have a description. The caller frees *list with sqlite3_free; the cursor
// does so in reset_.
int db_list_predefined_codes(db_predefined_code** list, int* count)
{
  *count = 0;
  int capacity = 0;
  db_count_predefined_codes(PE_TYPE_GEOGCS, &capacity);
  db_count_predefined_codes(PE_TYPE_PROJCS, &capacity);
  *list = static_cast<db_predefined_code*>(
      sqlite3_malloc64(sizeof(db_predefined_code) * (capacity > 0 ? capacity : 1)));
  if (*list == nullptr)
    return SQLITE_NOMEM;
  char description[1024];
  // The same two types as in the capacity count above; a further type has to be added in both
  // places.
  for (int type : {PE_TYPE_GEOGCS, PE_TYPE_PROJCS}) {
    const pe_coderange_tbl_t* table = pe_factory_coderanges_tbl(type);
    for (int r = 0; table != nullptr && r < table->count; ++r)
      for (int code = table->ranges[r].low; code <= table->ranges[r].high && *count < capacity;
           ++code)
        if (pe_factory_description(type, code, description) == 0 && description[0] != 0)
          (*list)[(*count)++] = {type, code};
  }
  // Sorting by code makes a scan return its predefined rows by rising srid. The stable sort keeps
  // the PE_TYPE_GEOGCS entry first when both types have the same code.
  std::stable_sort(
      *list, *list + *count,
      [](const db_predefined_code& a, const db_predefined_code& b) { return a.code < b.code; });
  return SQLITE_OK;
}

int register_vsrs_module(sqlite3* db, spatial_sql_context* context)
{
  // The context reaches create_ and connect_ as aux. No destructor is passed, so SQLite does not
  // free it, and it must live as long as the module is in use on db.
  return sqlite3_create_module_v2(db, "VSRS", &vsrs_module, context, nullptr);
}

} // namespace Gavlin_spatial_sql
