// Record formats of the object-edit files. Every writer prints exactly what
// its reader accepts, so a file written from the tables reads back to the
// same tables; numbers that are not finite are refused at reading, because a
// NaN passes every range check.
#include "objedit/objedit_records.h"

#include "pe/pe_errors.h"
#include "pe/pe_factory.h"
#include "pe/pe_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The fields of one record after its optional keyword, and where to report.
class Record {
 public:
  Record(int type, const pe_token_list_t *tokens, const char *label, pe_errext_t *err)
      : tokens_(tokens), label_(label), err_(err) {
    const int n = tokens ? tokens->count : 0;
    if (n > 0) {
      std::string kw = pe_str_token_get(tokens, 0, "");
      for (char &c : kw)
        if (c == '-') c = '_';
      const int t = pe_name_to_type(kw.c_str());
      if (t & type) keyword_ = 1;
    }
    count_ = n - keyword_;
  }
  int count() const { return count_; }
  const char *field(int i) const { return pe_str_token_get(tokens_, i + keyword_, ""); }

  // 103 with the count the file's author sees: tokens after the first, plus
  // the keyword when there is one.
  bool count_ok(bool ok) const {
    if (!ok) report_d(103, count_ - 1 + 2 * keyword_);
    return ok;
  }
  void report_s(int number, const char *arg) const {
    pe_err_arg(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, number, label_, 's', arg);
  }
  void report_d(int number, int arg) const {
    pe_err_arg(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, number, label_, 'd', arg);
  }
  void report(int number) const { pe_err_set(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, number, label_); }

  // Code of field i and whether it fits the type mask; unknown names and
  // numbers of 0 or less fit nothing.
  bool code(int i, int mask, int32_t &out) const {
    int types = 0;
    const int c = pe_factory_defstring_to_int(&types, field(i));
    out = c > 0 ? c : 0;
    if (out == 0) types = 0;
    return (types & mask) != 0;
  }
  bool number(int i, double &out) const {
    out = pe_atod(field(i));
    return std::isfinite(out);
  }
  void name(pe_db_ff_data_t *e, int i) const { pe_strncpy(e->name, field(i), PE_NAME_LEN); }
  // A unit field: a unit of exactly the other kind is 124, one that does not
  // fit `kind` is `invalid`; both refuse the record at once.
  bool unit(int i, int other, int kind, int invalid, int32_t &out) const {
    int types = 0;
    pe_factory_defstring_to_int(&types, field(i));
    if (types == other) {
      report_s(124, field(i));
      return false;
    }
    if (!code(i, kind, out)) {
      report_s(invalid, field(i));
      return false;
    }
    return true;
  }

 private:
  const pe_token_list_t *tokens_;
  const char *label_;
  pe_errext_t *err_;
  int keyword_ = 0;
  int count_ = 0;
};

template <typename T>
T *part(pe_db_ff_data_t *e) {
  return reinterpret_cast<T *>(e->data);
}
template <typename T>
const T &part(const void *e) {
  return *reinterpret_cast<const T *>(static_cast<const pe_db_ff_data_t *>(e)->data);
}

std::string keyword(int type) {
  char buf[64];
  pe_strupper(buf, pe_type_to_name(type));
  return buf;
}
std::string code_text(int type, int code, int options) {
  char buf[PE_NAME_LEN];
  return pe_db_ff_macro_to_mname(type, code, buf, options & PE_OBJEDIT_OPT_MACRO);
}
// 16 significant digits, the engine's usual form; 17 where 16 would read
// back as another number, so that a rewrite never changes a value.
std::string number_text(double v) {
  char buf[40];
  pe_dtoa(v, buf, 16);
  if (pe_atod(buf) != v) std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}
std::string quoted(const char *s) { return std::string("\"") + s + "\""; }
std::string quoted_name(const void *e) { return quoted(static_cast<const pe_db_ff_data_t *>(e)->name); }

// Prints a record: the keyword unless "noname", the fields separated by ", "
// or, with "ml", each later field on a continuation line and a blank line
// after the record.
void put(FILE *f, int type, int options, const std::vector<std::string> &fields, bool single_form = false) {
  const bool ml = (options & PE_OBJEDIT_OPT_ML) && !single_form;
  std::string out;
  if (!(options & PE_OBJEDIT_OPT_NONAME)) out = keyword(type) + ", ";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ml ? ", \\\n   " : ", ";
    out += fields[i];
  }
  out += ml ? "\n\n" : "\n";
  std::fputs(out.c_str(), f);
}

}  // namespace

extern "C" {

int pe_db_objedit_load_vdatum(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                              pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 2)) return -1;
  auto *d = part<pe_db_vdatum_t>(e);
  if (!r.code(0, PE_TYPE_VDATUM, d->code)) {
    r.report_s(101, r.field(0));
    return -1;
  }
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_vdatum(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_vdatum_t>(e);
  put(f, type, options, {code_text(PE_TYPE_VDATUM, d.code, options), quoted_name(e)});
}

int pe_db_objedit_load_datum(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                             pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 3)) return -1;
  auto *d = part<pe_db_datum_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_DATUM, d->code)) ok = false, r.report_d(101, d->code);
  if (!r.code(2, PE_TYPE_SPHEROID, d->spheroid)) ok = false, r.report_s(214, r.field(2));
  if (!ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_datum(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_datum_t>(e);
  put(f, type, options,
      {code_text(PE_TYPE_DATUM, d.code, options), quoted_name(e),
       code_text(PE_TYPE_SPHEROID, d.spheroid, options)});
}

int pe_db_objedit_load_primem(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                              pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 3)) return -1;
  auto *d = part<pe_db_primem_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_PRIMEM, d->code)) ok = false, r.report_s(101, r.field(0));
  if (!r.number(2, d->longitude) || d->longitude < -180.0 || d->longitude > 180.0) {
    r.report_s(114, r.field(2));
    return -1;
  }
  if (!ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_primem(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_primem_t>(e);
  put(f, type, options,
      {code_text(PE_TYPE_PRIMEM, d.code, options), quoted_name(e),
       number_text(d.longitude)});
}

int pe_db_objedit_load_spheroid(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 4)) return -1;
  auto *d = part<pe_db_spheroid_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_SPHEROID, d->code)) ok = false, r.report_s(101, r.field(0));
  if (!r.number(2, d->axis) || d->axis <= 0.0) ok = false, r.report_s(111, r.field(2));
  double inv = 0.0;
  // An inverse flattening of exactly 1 is a zero minor axis (1 - e^2 = 0),
  // which later divides: it is refused with the values below 1.
  if (!r.number(3, inv) || (inv != 0.0 && inv <= 1.0)) ok = false, r.report_s(112, r.field(3));
  if (!ok) return -1;
  d->flattening = inv == 0.0 ? 0.0 : 1.0 / inv;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_spheroid(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_spheroid_t>(e);
  // Any nonzero flattening is written as its inverse, also a tiny one: the
  // reader takes only 0 or values above 1 as inverse flattening.
  put(f, type, options,
      {code_text(PE_TYPE_SPHEROID, d.code, options), quoted_name(e),
       number_text(d.axis), number_text(d.flattening == 0.0 ? 0.0 : 1.0 / d.flattening)});
}

int pe_db_objedit_load_geogcs(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                              pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 5)) return -1;
  auto *d = part<pe_db_geogcs_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_GEOGCS, d->code)) ok = false, r.report_d(101, d->code);
  if (!r.code(2, PE_TYPE_DATUM, d->datum)) ok = false, r.report_s(206, r.field(2));
  if (!r.code(3, PE_TYPE_PRIMEM, d->primem)) ok = false, r.report_s(213, r.field(3));
  if (!r.unit(4, PE_TYPE_LINUNIT, PE_TYPE_ANGUNIT, 211, d->unit) || !ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_geogcs(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_geogcs_t>(e);
  put(f, type, options,
      {code_text(PE_TYPE_GEOGCS, d.code, options), quoted_name(e),
       code_text(PE_TYPE_DATUM, d.datum, options), code_text(PE_TYPE_PRIMEM, d.primem, options),
       code_text(PE_TYPE_ANGUNIT, d.unit, options)});
}

int pe_db_objedit_load_geoxyzcs(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 4)) return -1;
  auto *d = part<pe_db_geoxyzcs_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_GEOXYZCS, d->code)) ok = false, r.report_s(101, r.field(0));
  if (!r.code(2, PE_TYPE_GEOGCS, d->geogcs)) ok = false, r.report_s(203, r.field(2));
  if (!r.unit(3, PE_TYPE_ANGUNIT, PE_TYPE_LINUNIT, 212, d->unit) || !ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_geoxyzcs(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_geoxyzcs_t>(e);
  put(f, type, options,
      {code_text(PE_TYPE_GEOXYZCS, d.code, options), quoted_name(e),
       code_text(PE_TYPE_GEOGCS, d.geogcs, options), code_text(PE_TYPE_LINUNIT, d.unit, options)});
}

int pe_db_objedit_load_hvcoordsys(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                  pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 4)) return -1;
  auto *d = part<pe_db_hvcoordsys_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_HVCOORDSYS, d->code)) ok = false, r.report_s(101, r.field(0));
  if (!r.code(2, PE_TYPE_GEOGCS | PE_TYPE_PROJCS, d->coordsys) && d->coordsys > 0) ok = false, r.report_s(219, r.field(2));
  if (!r.code(3, PE_TYPE_VERTCS, d->vertcs) && d->vertcs > 0) ok = false, r.report_s(205, r.field(3));
  if (d->coordsys <= 0 && d->vertcs <= 0) {
    r.report(122);
    return -1;
  }
  if (!ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_hvcoordsys(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_hvcoordsys_t>(e);
  put(f, type, options,
      {code_text(PE_TYPE_HVCOORDSYS, d.code, options), quoted_name(e),
       code_text(PE_TYPE_GEOGCS | PE_TYPE_PROJCS, d.coordsys, options), code_text(PE_TYPE_VERTCS, d.vertcs, options)});
}

int pe_db_objedit_load_codechange(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                  pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 2)) return -1;
  auto *d = part<pe_db_codechange_t>(e);
  bool ok = true;
  if (!r.code(0, type, d->old_code)) ok = false, r.report_s(101, r.field(0));
  if (!r.code(1, type, d->new_code)) ok = false, r.report_s(101, r.field(1));
  return ok ? 0 : -1;
}
void pe_db_objedit_save_codechange(FILE *f, const void *e, int type, int options) {
  const auto &d = *static_cast<const pe_db_codechange_t *>(e);
  char old_code[16];
  std::snprintf(old_code, sizeof old_code, "%6d", d.old_code);
  put(f, type, options, {old_code, code_text(type, d.new_code, options)}, true);
}

int pe_db_objedit_load_deprecated(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                  pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 2)) return -1;
  auto *d = part<pe_db_deprecated_t>(e);
  bool ok = true;
  if (!r.code(0, type, d->code)) ok = false, r.report_s(101, r.field(0));
  d->status = pe_string_to_status(r.field(1));
  if (d->status <= 0) ok = false, r.report_s(134, r.field(1));
  return ok ? 0 : -1;
}
void pe_db_objedit_save_deprecated(FILE *f, const void *e, int type, int options) {
  const auto &d = *static_cast<const pe_db_deprecated_t *>(e);
  put(f, type, options, {code_text(type, d.code, options), pe_status_to_string(d.status)}, true);
}

int pe_db_objedit_load_synonym(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                               pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() >= 3)) return -1;
  auto *d = part<pe_db_synonym_t>(e);
  bool ok = true;
  for (int i = 0; i < 2; ++i)
    if (std::strlen(r.field(i)) >= PE_DB_SYN_NAME_LEN) ok = false, r.report_s(133, r.field(i));
  const char *context = r.count() > 3 ? r.field(3) : "";
  if (std::strlen(context) >= PE_DB_SYN_CONTEXT_LEN) {
    r.report_s(133, context);
    return -1;
  }
  if (!ok) return -1;
  pe_strncpy(d->synonym, r.field(0), PE_DB_SYN_NAME_LEN);
  pe_strncpy(d->name, r.field(1), PE_DB_SYN_NAME_LEN);
  pe_strncpy(d->context, context, PE_DB_SYN_CONTEXT_LEN);
  d->flag = (r.field(2)[0] == 't' || r.field(2)[0] == 'T') ? 1 : 0;
  return 0;
}
void pe_db_objedit_save_synonym(FILE *f, const void *e, int type, int options) {
  const auto &d = *static_cast<const pe_db_synonym_t *>(e);
  put(f, type, options, {quoted(d.synonym), quoted(d.name), d.flag ? "TRUE" : "FALSE", quoted(d.context)});
}

}  // extern "C"
