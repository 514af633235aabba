// Object-edit files are user-edited text, so every record is bounded and
// checked before it reaches a table, and a table is rewritten only through a
// temporary file renamed over the old one: a failed write never costs the
// user the file, and a file that could not be read is never overwritten.
#include "objedit/objedit_files.h"

#include "pe/pe_errors.h"
#include "pe/pe_paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" const pe_db_objedit_row_t pe_db_objedit_tbl[] = {
    {PE_TYPE_GEOGCS, 16, pe_db_objedit_load_geogcs, pe_db_objedit_save_geogcs},
    {PE_TYPE_PROJCS, 272, pe_db_objedit_load_projcs, pe_db_objedit_save_projcs},
    {PE_TYPE_VERTCS, 272, pe_db_objedit_load_vertcs, pe_db_objedit_save_vertcs},
    {PE_TYPE_GEOXYZCS, 12, pe_db_objedit_load_geoxyzcs, pe_db_objedit_save_geoxyzcs},
    {PE_TYPE_HVCOORDSYS, 12, pe_db_objedit_load_hvcoordsys, pe_db_objedit_save_hvcoordsys},
    {PE_TYPE_DATUM, 8, pe_db_objedit_load_datum, pe_db_objedit_save_datum},
    {PE_TYPE_VDATUM, 4, pe_db_objedit_load_vdatum, pe_db_objedit_save_vdatum},
    {PE_TYPE_GEOGTRAN, 352, pe_db_objedit_load_geogtran, pe_db_objedit_save_geogtran},
    {PE_TYPE_VERTTRAN, 360, pe_db_objedit_load_verttran, pe_db_objedit_save_verttran},
    {PE_TYPE_ANGUNIT, 368, pe_db_objedit_load_angunit, pe_db_objedit_save_angunit},
    {PE_TYPE_LINUNIT, 376, pe_db_objedit_load_linunit, pe_db_objedit_save_linunit},
    {PE_TYPE_AREAUNIT, 376, pe_db_objedit_load_areaunit, pe_db_objedit_save_areaunit},
    {PE_TYPE_PRIMEM, 16, pe_db_objedit_load_primem, pe_db_objedit_save_primem},
    {PE_TYPE_SPHEROID, 24, pe_db_objedit_load_spheroid, pe_db_objedit_save_spheroid},
    {PE_TYPE_METADATA, 72, pe_db_objedit_load_metadata, pe_db_objedit_save_metadata},
    {PE_TYPE_AREAINFO, 680, pe_db_objedit_load_areainfo, pe_db_objedit_save_areainfo},
    {PE_TYPE_METHOD, 0, nullptr, nullptr},
    {PE_TYPE_HTMETHOD, 0, nullptr, nullptr},
    {PE_TYPE_VTMETHOD, 0, nullptr, nullptr},
    {PE_TYPE_PROJECTION, 0, nullptr, nullptr},
    {PE_TYPE_PARAMETER, 0, nullptr, nullptr},
    {0, 0, nullptr, nullptr},
};

namespace {

struct Table_ref {
  char *path;
  int32_t *changed;
  pe_vector_t **vec;
  pe_db_objedit_reader read;
  pe_db_objedit_writer write;
  unsigned elemsize;
  const char *word;
};

Table_ref table_of(pe_db_ff_obj_tbl_t *t, const pe_db_objedit_row_t &row, int rectype) {
  switch (rectype) {
    case PE_OBJEDIT_REC_DATA:
      return {t->path_data, &t->changed_data, &t->data,
              row.read,     row.write,        static_cast<unsigned>(PE_DB_FF_DATA_HEADER + row.size),
              "data"};
    case PE_OBJEDIT_REC_CHANGE:
      return {t->path_chg,
              &t->changed_chg,
              &t->chg,
              pe_db_objedit_load_codechange,
              pe_db_objedit_save_codechange,
              sizeof(pe_db_codechange_t),
              "codechange"};
    case PE_OBJEDIT_REC_DEPRECATED:
      return {t->path_dep,
              &t->changed_dep,
              &t->dep,
              pe_db_objedit_load_deprecated,
              pe_db_objedit_save_deprecated,
              sizeof(pe_db_deprecated_t),
              "deprecated"};
    default:
      return {t->path_syn,
              &t->changed_syn,
              &t->syn,
              pe_db_objedit_load_synonym,
              pe_db_objedit_save_synonym,
              sizeof(pe_db_synonym_t),
              "synonym"};
  }
}

void trim(std::string &s) {
  const char *ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) {
    s.clear();
    return;
  }
  s.erase(s.find_last_not_of(ws) + 1);
  s.erase(0, b);
}

// One logical record: physical lines ending in '\' continue on the next
// line, the '\' read as a blank. Only a record still continued at the end of
// the file is incomplete; a last line without a line end is whole. A record
// longer than the read buffer is kept whole (bounded by a generous cap) so
// the caller can refuse it rather than cut it into other fields.
enum class Read { record, end, incomplete };
Read read_record(FILE *f, std::string &rec, int &lines, bool &too_long) {
  rec.clear();
  lines = 0;
  too_long = false;
  std::string line;
  for (;;) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
      any = true;
      if (c == '\n') break;
      if (line.size() <= PE_OBJEDIT_RECORD_MAX)
        line += static_cast<char>(c);
      else
        too_long = true;
    }
    if (!any) return lines == 0 ? Read::end : Read::incomplete;
    ++lines;
    trim(line);
    const bool continued = !line.empty() && line.back() == '\\';
    if (continued) {
      line.back() = ' ';
      trim(line);
      line += ' ';
    }
    if (rec.size() + line.size() < PE_OBJEDIT_RECORD_MAX)
      rec += line;
    else
      too_long = true;
    if (!continued) {
      trim(rec);
      return Read::record;
    }
    if (c == EOF) return Read::incomplete;
  }
}

// Tokens as the splitter sees them: commas inside double quotes do not count.
int token_count(const std::string &rec) {
  int n = 1;
  bool quoted = false;
  for (char ch : rec) {
    if (ch == '"')
      quoted = !quoted;
    else if (ch == ',' && !quoted)
      ++n;
  }
  return n;
}

void report_no_memory(pe_db_t *db, pe_errext_t *err) {
  pe_err_set(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, PE_ERR_NO_MEMORY, db->path);
}

// Drops every element equal to its predecessor under the sort order `same`
// (after sorting by `order`), reporting each with its file and line.
template <typename Same, typename Report>
bool drop_duplicates(pe_vector_t *v, int (*order)(const void *, const void *), Same same, Report report) {
  pe_vector_sort(v, order);
  bool dropped = false;
  for (int i = 1; i < pe_vector_length(v);) {
    auto *prev = static_cast<pe_db_ff_data_t *>(pe_vector_get_ptr(v, i - 1));
    auto *cur = static_cast<pe_db_ff_data_t *>(pe_vector_get_ptr(v, i));
    if (same(prev, cur)) {
      report(cur);
      pe_vector_del(v, i);
      dropped = true;
    } else {
      ++i;
    }
  }
  return dropped;
}

int32_t first_word(const pe_db_ff_data_t *e) {
  int32_t w;
  std::memcpy(&w, e->data, sizeof w);
  return w;
}

void order_table(pe_db_ff_obj_tbl_t *t, int rectype, const char *base, pe_errext_t *err) {
  Table_ref ref = table_of(t, pe_db_objedit_tbl[0], rectype);
  pe_vector_t *v = *ref.vec;
  if (rectype == PE_OBJEDIT_REC_CHANGE) {
    if (pe_vector_length(v) >= 2) pe_vector_sort(v, pe_db_ff_sort_compare_chgs);
    return;
  }
  if (rectype == PE_OBJEDIT_REC_DEPRECATED) return pe_vector_sort(v, pe_db_ff_sort_compare_deps);
  if (rectype == PE_OBJEDIT_REC_SYNONYM) return pe_vector_sort(v, pe_db_ff_sort_compare_syns);
  if (t->type == PE_TYPE_METADATA) return pe_vector_sort(v, pe_db_ff_sort_compare_data_type_code);
  if (t->type == PE_TYPE_AREAINFO) return pe_vector_sort(v, pe_db_ff_sort_compare_areainfo);
  auto source = [base](const pe_db_ff_data_t *e) {
    char s[PE_OBJEDIT_PATH_LEN + 64];
    std::snprintf(s, sizeof s, "objedit file \"%s\" line %d", base, e->line);
    return std::string(s);
  };
  bool dropped = drop_duplicates(
      v, pe_db_ff_sort_compare_data_name,
      [](const pe_db_ff_data_t *a, const pe_db_ff_data_t *b) { return pe_strcmp_ci(a->name, b->name) == 0; },
      [&](const pe_db_ff_data_t *e) {
        pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, 129, source(e).c_str(), 's', e->name);
      });
  dropped |= drop_duplicates(
      v, pe_db_ff_sort_compare_data_code,
      [](const pe_db_ff_data_t *a, const pe_db_ff_data_t *b) { return first_word(a) == first_word(b); },
      [&](const pe_db_ff_data_t *e) {
        pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, 102, source(e).c_str(), 'd',
                   first_word(e));
      });
  if (dropped) t->dropped |= PE_OBJEDIT_REC_DATA;
}

// Records are gathered in one growing buffer and moved into the table's
// vector at once: the vector grows by a fixed step and copies itself at
// every step, which made large files quadratic to load.
bool stage(std::vector<unsigned char> &staged, const unsigned char *element, unsigned size) {
  try {
    staged.insert(staged.end(), element, element + size);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}
bool move_into(pe_vector_t **vec, const std::vector<unsigned char> &staged, unsigned size) {
  const int n = static_cast<int>(staged.size() / size);
  if (n == 0) return true;
  pe_vector_t *full = pe_vector_create(size, n, 128);
  if (!full) return false;
  for (int i = 0; i < n; ++i) pe_vector_add(full, staged.data() + static_cast<size_t>(i) * size);
  pe_vector_destroy(*vec);
  *vec = full;
  return true;
}

// Reads one table; false only when memory ran out.
bool read_table(pe_db_t *db, pe_db_ff_obj_tbl_t *t, const pe_db_objedit_row_t &row, int rectype,
                pe_errext_t *err) {
  Table_ref ref = table_of(t, row, rectype);
  if (!pe_db_objedit_pathname(ref.path, db->path, db->language, static_cast<int>(row.type), rectype))
    return true;
  FILE *f = std::fopen(ref.path, "r");
  if (!f) {
    t->unreadable |= static_cast<uint32_t>(rectype);
    return true;
  }
  db->objtypes |= row.type;
  *ref.vec = pe_vector_create(ref.elemsize, 0, 128);
  if (!*ref.vec) {
    t->unreadable |= static_cast<uint32_t>(rectype);
    report_no_memory(db, err);
    std::fclose(f);
    return true;
  }
  const char *base = pe_path_basename(ref.path);
  auto *elem = static_cast<pe_db_ff_data_t *>(std::calloc(1, PE_DB_FF_DATA_HEADER + PE_DB_REC_DATA_SIZE));
  if (!elem) {
    report_no_memory(db, err);
    std::fclose(f);
    return false;
  }
  auto *list = new (std::nothrow) pe_token_list_t;
  std::vector<unsigned char> staged;
  std::string rec;
  int line = 1, used = 0;
  bool too_long = false;
  Read r = Read::end;
  while (list && (r = read_record(f, rec, used, too_long)) == Read::record) {
    const int first = line;
    line += used;
    if (rec.empty() || rec[0] == '#') continue;
    char label[PE_OBJEDIT_PATH_LEN + 32];
    std::snprintf(label, sizeof label, "%s: %d", base, first);
    std::memset(elem, 0, PE_DB_FF_DATA_HEADER + PE_DB_REC_DATA_SIZE);
    // A cut record could be accepted with wrong fields: refuse it whole.
    // That includes a record holding a NUL byte, which the fields would end
    // at: the save could not write back what follows it, and the file keeps
    // the line as the user wrote it (the table's .bak).
    if (too_long || rec.find('\0') != std::string::npos || token_count(rec) > PE_OBJEDIT_TOKEN_MAX ||
        pe_str_tokenize(list, rec.c_str(), ",", 0) < 0) {
      pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, 103, label, 'd', token_count(rec) - 1);
      t->dropped |= static_cast<uint32_t>(rectype);
      continue;
    }
    if (rectype == PE_OBJEDIT_REC_DATA) elem->line = first;
    if (ref.read(elem, static_cast<int>(row.type), list, label, err) != 0) {
      t->dropped |= static_cast<uint32_t>(rectype);
      continue;
    }
    const auto *stored =
        rectype == PE_OBJEDIT_REC_DATA ? reinterpret_cast<const unsigned char *>(elem) : elem->data;
    if (!stage(staged, stored, ref.elemsize)) {
      report_no_memory(db, err);
      t->unreadable |= static_cast<uint32_t>(rectype);
      break;
    }
  }
  if (!(t->unreadable & static_cast<uint32_t>(rectype)) && !move_into(ref.vec, staged, ref.elemsize)) {
    report_no_memory(db, err);
    t->unreadable |= static_cast<uint32_t>(rectype);
  }
  if (!list) {
    report_no_memory(db, err);
    t->unreadable |= static_cast<uint32_t>(rectype);
  } else if (r == Read::incomplete) {
    t->dropped |= static_cast<uint32_t>(rectype);
  }
  delete list;
  std::free(elem);
  std::fclose(f);
  order_table(t, rectype, base, err);
  if (rectype == PE_OBJEDIT_REC_DATA)
    t->names = pe_db_name_index_build(t->data, offsetof(pe_db_ff_data_t, name));
  return true;
}

bool write_records(FILE *f, const Table_ref &ref, const pe_db_objedit_row_t &row, int rectype, int options) {
  if (options & (PE_OBJEDIT_OPT_ML | PE_OBJEDIT_OPT_NONAME)) {
    std::fprintf(f, "#-------------------------\n# %s %s table\n#-------------------------\n\n",
                 pe_type_to_name(static_cast<int>(row.type)), ref.word);
  }
  for (int i = 0; i < pe_vector_length(*ref.vec); ++i)
    ref.write(f, pe_vector_get_ptr(*ref.vec, i), static_cast<int>(row.type), options);
  (void)rectype;
  return std::fflush(f) == 0 && !std::ferror(f);
}

// A save never loses records it could not read: it says where they went.
void report_kept(pe_errext_t *err, const std::string &bak) {
  pe_err_fmt(err, PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_OBJEDIT, 501, "pe_db_objedit_save",
             "Unreadable records kept in %s", bak.c_str());
}

// Writes one table; false when its file could not be replaced.
bool save_table(pe_db_t *db, pe_db_ff_obj_tbl_t *t, const pe_db_objedit_row_t &row, int rectype,
                pe_errext_t *err) {
  Table_ref ref = table_of(t, row, rectype);
  if (!*ref.changed) return true;
  // A table whose existing file could not be read is never written, and a
  // table without a path (never looked for) has nowhere to go.
  if ((t->unreadable & static_cast<uint32_t>(rectype)) || !ref.path[0] || !ref.write) return true;
  const bool dropped = (t->dropped & static_cast<uint32_t>(rectype)) && pe_path_file_exists(ref.path);
  const std::string bak = std::string(ref.path) + ".bak";
  if (!*ref.vec || pe_vector_length(*ref.vec) == 0) {
    // An emptied table removes its file, unless the file still holds
    // records the load could not read: those move to the .bak file.
    if (dropped) {
      if (std::rename(ref.path, bak.c_str()) != 0) {
        pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, 501, "pe_db_objedit_save", 's',
                   ref.path);
        return false;
      }
      report_kept(err, bak);
      t->dropped &= ~static_cast<uint32_t>(rectype);
    } else {
      pe_path_file_delete(ref.path);
    }
    *ref.changed = 0;
    return true;
  }
  const int options = static_cast<int>(reinterpret_cast<intptr_t>(db->driver_ptr1));
  std::string tmp = std::string(ref.path) + ".XXXXXX";
  const int fd = mkstemp(&tmp[0]);
  FILE *f = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (fd >= 0 && !f) close(fd);
  bool ok = f && write_records(f, ref, row, rectype, options);
  if (f) ok = (std::fclose(f) == 0) && ok;
  // The load dropped records of this file: keep the user's version.
  if (ok && dropped) ok = std::rename(ref.path, bak.c_str()) == 0;
  if (ok) ok = std::rename(tmp.c_str(), ref.path) == 0;
  if (!ok) {
    if (fd >= 0) std::remove(tmp.c_str());
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, 501, "pe_db_objedit_save", 's', ref.path);
    return false;
  }
  if (dropped) report_kept(err, bak);
  t->dropped &= ~static_cast<uint32_t>(rectype);
  *ref.changed = 0;
  return true;
}

}  // namespace

extern "C" {

void pe_db_ff_obj_tbl_free(pe_db_ff_obj_tbl_t *head) {
  while (head) {
    pe_db_ff_obj_tbl_t *next = head->next;
    pe_vector_destroy(head->data);
    pe_vector_destroy(head->chg);
    pe_vector_destroy(head->dep);
    pe_vector_destroy(head->syn);
    pe_db_name_index_free(head->names);
    std::free(head);
    head = next;
  }
}

int pe_db_objedit_load(pe_db_t *db, pe_errext_t *err) {
  if (!db) return -1;
  const uint32_t asked = db->objtypes;
  db->objtypes = 0;
  for (const pe_db_objedit_row_t *row = pe_db_objedit_tbl; row->type; ++row) {
    if (!(row->type & asked)) continue;
    auto *t = static_cast<pe_db_ff_obj_tbl_t *>(std::calloc(1, sizeof(pe_db_ff_obj_tbl_t)));
    if (!t) {
      report_no_memory(db, err);
      return -1;
    }
    t->type = row->type;
    t->size = row->size;
    t->next = static_cast<pe_db_ff_obj_tbl_t *>(db->handle);
    db->handle = t;
    if (row->read) {
      if (!read_table(db, t, *row, PE_OBJEDIT_REC_DATA, err)) return -1;
      if (row->type == PE_TYPE_AREAINFO || row->type == PE_TYPE_METADATA) continue;
      if (!read_table(db, t, *row, PE_OBJEDIT_REC_CHANGE, err)) return -1;
      if (!read_table(db, t, *row, PE_OBJEDIT_REC_DEPRECATED, err)) return -1;
    }
    if (!read_table(db, t, *row, PE_OBJEDIT_REC_SYNONYM, err)) return -1;
  }
  return 0;
}

int pe_db_objedit_save(pe_db_t *db, int type, int rectype, pe_errext_t *err) {
  if (!db || !(db->flags & PE_DB_FLAG_WRITE)) return 0;
  int result = 0;
  auto *head = static_cast<pe_db_ff_obj_tbl_t *>(db->handle);
  for (const pe_db_objedit_row_t *row = pe_db_objedit_tbl; row->type; ++row) {
    if (type && row->type != static_cast<uint32_t>(type)) continue;
    if (pe_db_ff_obj_tbl_t *t = pe_db_ff_obj_tbl_find(head, row->type)) {
      for (int k :
           {PE_OBJEDIT_REC_DATA, PE_OBJEDIT_REC_CHANGE, PE_OBJEDIT_REC_DEPRECATED, PE_OBJEDIT_REC_SYNONYM})
        if ((rectype == 0 || rectype == k) && !save_table(db, t, *row, k, err)) result = -1;
    }
    if (type) break;
  }
  return result;
}

}  // extern "C"
