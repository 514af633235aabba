// Record formats of the object-edit files. Every writer prints exactly what
// its reader accepts, so a file written from the tables reads back to the
// same tables; numbers that are not finite are refused at reading, because a
// NaN passes every range check.
#include "objedit/objedit_records.h"

#include "pe/pe_errors.h"
#include "pe/pe_factory.h"
#include "pe/pe_methods.h"
#include "pe/pe_numbers.h"
#include "pe/pe_projection.h"
#include "pe/pe_strings.h"
#include "pe/projection_list.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// s without blanks at its ends, as the tokenizer leaves a quoted field.
std::string trimmed(const std::string &s) {
  const char *ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(ws) + 1 - b);
}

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
  void report(int number) const {
    pe_err_set(err_, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_OBJEDIT, number, label_);
  }
  pe_errext_t *err() const { return err_; }
  const char *label() const { return label_; }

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
  // Names and texts are written between double quotes, which the format
  // cannot escape: a token that kept its quotes (text after the closing
  // quote, or an opening quote never closed) loses them here, so that the
  // text, written again, reads back. Blanks left at its ends (from inside
  // the quotes, or where a long text is cut) go too: the tokenizer trims a
  // quoted field, so written between quotes they would not read back.
  std::string unquoted(int i) const {
    std::string text;
    for (const char *p = field(i); *p; ++p)
      if (*p != '"') text += *p;
    return trimmed(text);
  }
  void name(pe_db_ff_data_t *e, int i) const {
    pe_strncpy(e->name, unquoted(i).c_str(), PE_NAME_LEN);
    pe_str_strip(e->name);
  }
  // A UTF-8 text field into a UTF-16 buffer of size units (terminator
  // included); an absent field is empty.
  void text(int i, pe_uchar *out, int size) const {
    pe_str_utf8_to_uni(out, unquoted(i).c_str(), size);
    size_t n = 0;
    while (out[n]) ++n;
    while (n > 0 && out[n - 1] < 0x80 && std::isspace(static_cast<int>(out[n - 1]))) out[--n] = 0;
  }
  // The code-range types of field i (0 for unknown names and codes <= 0).
  int types(int i) const {
    int t = 0;
    const int c = pe_factory_defstring_to_int(&t, field(i));
    return c > 0 ? t : 0;
  }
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
// A text given through the engine may hold double quotes, which would end
// the written text early: they are left out, as the reader leaves them out.
std::string quoted(const char *s) {
  std::string text = "\"";
  for (const char *p = s; *p; ++p)
    if (*p != '"') text += *p;
  return text + "\"";
}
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

constexpr int kDatasetParm = 100047;  // Dataset_: a name, not a number

// What may stand among the parameter pairs of a record.
struct Pair_rule {
  bool unit;      // a linear unit code among the pairs (coordinate systems)
  int kinds;      // parameter kinds the object takes
  int unknown;    // number for a code that is no parameter: 218, or 110
  int duplicate;  // number for a slot given twice: 107 or 128
  char *dataset;  // where Dataset_ goes (transformations), else null
};

// Reads fields first.. as pairs (and the unit); false when one was bad,
// after reporting it. unit stays 0 when none was given.
bool read_pairs(const Record &r, int first, const Pair_rule &rule, pe_db_parm_t *parm, int32_t *unit) {
  bool ok = true;
  for (int i = first; i < r.count(); ++i) {
    const int types = r.types(i);
    if (rule.unit && types == PE_TYPE_ANGUNIT) {
      r.report_s(124, r.field(i));
      ok = false;
      continue;
    }
    if (rule.unit && types == PE_TYPE_LINUNIT) {
      if (*unit)
        ok = false, r.report_s(130, r.field(i));
      else
        r.code(i, PE_TYPE_LINUNIT, *unit);
      continue;
    }
    if (i + 1 >= r.count()) {
      r.report_s(116, r.field(i));
      return false;
    }
    int t = 0;
    const int code = pe_factory_defstring_to_int(&t, r.field(i));
    const pe_parmlist_row_t *row = code > 0 ? pe_parmlist_from_code(code) : nullptr;
    const char *value = r.field(++i);
    if (!row) {
      ok = false, r.report_s(rule.unknown, r.field(i - 1));
      continue;
    }
    if (!(row->mask & rule.kinds)) {
      ok = false, r.report_s(110, r.field(i - 1));
      continue;
    }
    if (rule.dataset && code == kDatasetParm) {
      if (rule.dataset[0])
        ok = false, r.report_s(rule.duplicate, r.field(i - 1));
      else
        pe_strncpy(rule.dataset, value, PE_NAME_LEN);
      continue;
    }
    const int slot = pe_parmlist_index_from_code(code);
    if (slot < 0 || slot >= PE_PARM_MAX || parm[slot].code != 0) {
      ok = false, r.report_s(rule.duplicate, r.field(i - 1));
      continue;
    }
    double v = 0.0;
    if (!r.number(i, v)) {
      ok = false, r.report_s(103, value);
      continue;
    }
    parm[slot].code = code;
    parm[slot].value = v;
  }
  return ok;
}

// The pairs as written: one field "code, value" per filled slot in slot
// order, then the data set pair.
void put_pairs(std::vector<std::string> &fields, const pe_db_parm_t *parm, const char *dataset, int options) {
  for (int i = 0; i < PE_PARM_MAX; ++i)
    if (parm[i].code)
      fields.push_back(code_text(PE_TYPE_PARAMETER, parm[i].code, options) + ", " +
                       number_text(parm[i].value));
  if (dataset && dataset[0])
    fields.push_back(code_text(PE_TYPE_PARAMETER, kDatasetParm, options) + ", " + dataset);
}

std::string utf8(const pe_uchar *text) {
  char buf[4 * PE_OBJEDIT_PATH_LEN];
  pe_str_uni_to_utf8(buf, text, sizeof buf);
  return buf;
}

// Units: angular ones take three or six fields, linear and area ones three
// or seven, the seventh the related unit of the other kind.
int read_unit(pe_db_ff_data_t *e, int type, int kind, const Record &r) {
  const bool angular = kind == PE_TYPE_ANGUNIT;
  if (!r.count_ok(r.count() == 3 || r.count() == (angular ? 6 : 7))) return -1;
  auto *d = part<pe_db_unit_t>(e);
  bool ok = true;
  if (!r.code(0, kind, d->code)) ok = false, r.report_d(101, d->code);
  if (!r.number(2, d->factor) || d->factor <= 0.0) ok = false, r.report_s(113, r.field(2));
  r.text(3, d->display, 80);
  r.text(4, d->plural, 80);
  r.text(5, d->abbr, 16);
  if (!angular) {
    const int related = kind == PE_TYPE_LINUNIT ? PE_TYPE_AREAUNIT : PE_TYPE_LINUNIT;
    int32_t code = 0;
    r.code(6, related, code);
    if (code > 0 && r.types(6) != related) {
      r.report_s(124, r.field(6));
      return -1;
    }
    d->refcode = code;
  }
  (void)type;
  if (!ok) return -1;
  r.name(e, 1);
  return 0;
}

void put_unit(FILE *f, const void *e, int type, int kind, int options) {
  const auto &d = part<pe_db_unit_t>(e);
  std::vector<std::string> fields = {code_text(kind, d.code, options), quoted_name(e), number_text(d.factor),
                                     quoted(utf8(d.display).c_str()), quoted(utf8(d.plural).c_str())};
  if (kind == PE_TYPE_ANGUNIT) {
    // The single-line angular form leaves the abbreviation bare.
    fields.push_back((options & PE_OBJEDIT_OPT_ML) ? quoted(utf8(d.abbr).c_str()) : utf8(d.abbr));
  } else {
    fields.push_back(quoted(utf8(d.abbr).c_str()));
    fields.push_back(
        code_text(kind == PE_TYPE_LINUNIT ? PE_TYPE_AREAUNIT : PE_TYPE_LINUNIT, d.refcode, options));
  }
  put(f, type, options, fields);
}

// The kinds an area description or metadata record may describe.
bool described_kind(int t) { return t == PE_TYPE_GEOGCS || t == PE_TYPE_PROJCS || t == PE_TYPE_VERTCS; }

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
      {code_text(PE_TYPE_PRIMEM, d.code, options), quoted_name(e), number_text(d.longitude)});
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
      {code_text(PE_TYPE_SPHEROID, d.code, options), quoted_name(e), number_text(d.axis),
       number_text(d.flattening == 0.0 ? 0.0 : 1.0 / d.flattening)});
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
      {code_text(PE_TYPE_GEOGCS, d.code, options), quoted_name(e), code_text(PE_TYPE_DATUM, d.datum, options),
       code_text(PE_TYPE_PRIMEM, d.primem, options), code_text(PE_TYPE_ANGUNIT, d.unit, options)});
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
  if (!r.code(2, PE_TYPE_GEOGCS | PE_TYPE_PROJCS, d->coordsys) && d->coordsys > 0)
    ok = false, r.report_s(219, r.field(2));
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
       code_text(PE_TYPE_GEOGCS | PE_TYPE_PROJCS, d.coordsys, options),
       code_text(PE_TYPE_VERTCS, d.vertcs, options)});
}

int pe_db_objedit_load_projcs(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                              pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() >= 5)) return -1;
  auto *d = part<pe_db_projcs_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_PROJCS, d->code)) ok = false, r.report_s(101, r.field(0));
  if (!r.code(2, PE_TYPE_GEOGCS, d->geogcs)) ok = false, r.report_s(203, r.field(2));
  r.code(3, PE_TYPE_PROJECTION, d->projection);
  if (!d->projection || !pe_projlist_from_code(d->projection)) ok = false, r.report_s(217, r.field(3));
  if (!read_pairs(r, 4, {true, 0x2, 218, 107, nullptr}, d->parm, &d->unit)) ok = false;
  if (!d->unit) {
    r.report(121);
    return -1;
  }
  if (!ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_projcs(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_projcs_t>(e);
  std::vector<std::string> fields = {code_text(PE_TYPE_PROJCS, d.code, options), quoted_name(e),
                                     code_text(PE_TYPE_GEOGCS, d.geogcs, options),
                                     code_text(PE_TYPE_PROJECTION, d.projection, options),
                                     code_text(PE_TYPE_LINUNIT, d.unit, options)};
  put_pairs(fields, d.parm, nullptr, options);
  put(f, type, options, fields);
}

int pe_db_objedit_load_vertcs(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                              pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() >= 4)) return -1;
  auto *d = part<pe_db_vertcs_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_VERTCS, d->code)) ok = false, r.report_s(101, r.field(0));
  if (!r.code(2, PE_TYPE_HVDATUM, d->hvdatum)) ok = false, r.report_s(208, r.field(2));
  // Only the vertical parameters (kind 0x8) belong to a vertical system.
  if (!read_pairs(r, 3, {true, 0x8, 110, 107, nullptr}, d->parm, &d->unit)) ok = false;
  if (!d->unit) ok = false, r.report(121);
  auto has = [d](int code) {
    const int slot = pe_parmlist_index_from_code(code);
    return slot >= 0 && slot < PE_PARM_MAX && d->parm[slot].code == code;
  };
  if (!has(100006))
    ok = false, pe_err_set(r.err(), PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_OBJEDIT, 120, r.label());
  if (!has(100007))
    ok = false, pe_err_set(r.err(), PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_OBJEDIT, 119, r.label());
  if (!ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_vertcs(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_vertcs_t>(e);
  std::vector<std::string> fields = {code_text(PE_TYPE_VERTCS, d.code, options), quoted_name(e),
                                     code_text(PE_TYPE_HVDATUM, d.hvdatum, options),
                                     code_text(PE_TYPE_LINUNIT, d.unit, options)};
  put_pairs(fields, d.parm, nullptr, options);
  put(f, type, options, fields);
}

int pe_db_objedit_load_geogtran(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() >= 5)) return -1;
  auto *d = part<pe_db_geogtran_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_GEOGTRAN, d->code)) ok = false, r.report_d(101, d->code);
  if (!r.code(2, PE_TYPE_GEOGCS, d->geogcs1)) ok = false, r.report_s(203, r.field(2));
  if (!r.code(3, PE_TYPE_GEOGCS, d->geogcs2)) ok = false, r.report_s(203, r.field(3));
  r.code(4, PE_TYPE_METHOD, d->method);
  if (!d->method || !pe_methlist_from_code(d->method)) ok = false, r.report_s(215, r.field(4));
  if (r.count() % 2 == 0) {
    r.report_d(109, (t->count - 6) / 2);
    return -1;
  }
  if (!read_pairs(r, 5, {false, 0x80, 218, 128, d->dataset}, d->parm, nullptr)) ok = false;
  if (!ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_geogtran(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_geogtran_t>(e);
  std::vector<std::string> fields = {code_text(PE_TYPE_GEOGTRAN, d.code, options), quoted_name(e),
                                     code_text(PE_TYPE_GEOGCS, d.geogcs1, options),
                                     code_text(PE_TYPE_GEOGCS, d.geogcs2, options),
                                     code_text(PE_TYPE_METHOD, d.method, options)};
  put_pairs(fields, d.parm, d.dataset, options);
  put(f, type, options, fields);
}

int pe_db_objedit_load_verttran(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() >= 6)) return -1;
  auto *d = part<pe_db_verttran_t>(e);
  bool ok = true;
  if (!r.code(0, PE_TYPE_VERTTRAN, d->code)) ok = false, r.report_s(101, r.field(0));
  if (!r.code(2, PE_TYPE_COORDSYS, d->geogcs) && d->geogcs > 0) ok = false, r.report_s(219, r.field(2));
  if (!r.code(3, PE_TYPE_VERTCS, d->vertcs1)) ok = false, r.report_s(220, r.field(3));
  if (!r.code(4, PE_TYPE_VERTCS, d->vertcs2)) ok = false, r.report_s(221, r.field(4));
  r.code(5, PE_TYPE_VTMETHOD, d->vtmethod);
  const pe_vtm_vector_t *method = d->vtmethod ? pe_vtmethlist_from_code(d->vtmethod) : nullptr;
  if (!method) ok = false, r.report_s(222, r.field(5));
  if (r.count() % 2 == 1) {
    r.report_d(109, (t->count - 7) / 2);
    return -1;
  }
  if (!read_pairs(r, 6, {false, 0x80000, 218, 128, d->dataset}, d->parm, nullptr)) ok = false;
  if (method && method->cstype) {
    if (d->geogcs <= 0) {
      r.report(123);
      return -1;
    }
    if (!(r.types(2) & method->cstype)) {
      r.report_s(115, r.field(5));
      return -1;
    }
  }
  if (!ok) return -1;
  r.name(e, 1);
  return 0;
}
void pe_db_objedit_save_verttran(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_verttran_t>(e);
  std::vector<std::string> fields = {
      code_text(PE_TYPE_VERTTRAN, d.code, options),   quoted_name(e),
      code_text(PE_TYPE_COORDSYS, d.geogcs, options), code_text(PE_TYPE_VERTCS, d.vertcs1, options),
      code_text(PE_TYPE_VERTCS, d.vertcs2, options),  code_text(PE_TYPE_VTMETHOD, d.vtmethod, options)};
  put_pairs(fields, d.parm, d.dataset, options);
  put(f, type, options, fields);
}

int pe_db_objedit_load_angunit(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                               pe_errext_t *err) {
  return read_unit(e, type, PE_TYPE_ANGUNIT, Record(type, t, label, err));
}
void pe_db_objedit_save_angunit(FILE *f, const void *e, int type, int options) {
  put_unit(f, e, type, PE_TYPE_ANGUNIT, options);
}
int pe_db_objedit_load_linunit(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                               pe_errext_t *err) {
  return read_unit(e, type, PE_TYPE_LINUNIT, Record(type, t, label, err));
}
void pe_db_objedit_save_linunit(FILE *f, const void *e, int type, int options) {
  put_unit(f, e, type, PE_TYPE_LINUNIT, options);
}
int pe_db_objedit_load_areaunit(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                pe_errext_t *err) {
  return read_unit(e, type, PE_TYPE_AREAUNIT, Record(type, t, label, err));
}
void pe_db_objedit_save_areaunit(FILE *f, const void *e, int type, int options) {
  put_unit(f, e, type, PE_TYPE_AREAUNIT, options);
}

int pe_db_objedit_load_areainfo(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 4)) return -1;
  auto *d = part<pe_db_areainfo_t>(e);
  d->type = pe_name_to_type(r.field(1));
  if (!described_kind(d->type)) {
    r.report_s(115, r.field(1));
    return -1;
  }
  if (!r.code(0, d->type, d->code)) {
    r.report_s(101, r.field(0));
    return -1;
  }
  r.text(2, d->name, 80);
  r.text(3, d->path, PE_OBJEDIT_PATH_LEN);
  return 0;
}
void pe_db_objedit_save_areainfo(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_areainfo_t>(e);
  put(f, type, options,
      {code_text(d.type, d.code, options), quoted(pe_type_to_name(d.type)), quoted(utf8(d.name).c_str()),
       quoted(utf8(d.path).c_str())});
}

int pe_db_objedit_load_metadata(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                                pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() == 11)) return -1;
  auto *d = part<pe_db_metadata_t>(e);
  bool ok = true;
  d->type = pe_name_to_type(r.field(1));
  if (!d->type) ok = false, r.report_s(104, r.field(1));
  if (!r.code(0, d->type, d->code)) ok = false, r.report_s(101, r.field(0));
  double *numbers[] = {&d->extent.llon,   &d->extent.slat,   &d->extent.rlon, &d->extent.nlat,
                       &d->extent.primem, &d->extent.factor, &d->accuracy};
  for (int i = 0; i < 7; ++i)
    if (!r.number(3 + i, *numbers[i])) ok = false, r.report_s(103, r.field(3 + i));
  d->areacode = pe_atoi(r.field(10));
  if (!ok) return -1;
  r.name(e, 2);
  return 0;
}
void pe_db_objedit_save_metadata(FILE *f, const void *e, int type, int options) {
  const auto &d = part<pe_db_metadata_t>(e);
  // West and south share a field, as east and north do: one line each in
  // the multi-line form.
  put(f, type, options,
      {code_text(d.type, d.code, options), pe_type_to_name(d.type), quoted_name(e),
       number_text(d.extent.llon) + ", " + number_text(d.extent.slat),
       number_text(d.extent.rlon) + ", " + number_text(d.extent.nlat), number_text(d.extent.primem),
       number_text(d.extent.factor), number_text(d.accuracy), std::to_string(d.areacode)});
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
  // The reader takes any status by number too; one without a word is
  // written as its number, so that it reads back.
  const char *word = pe_status_to_string(d.status);
  put(f, type, options,
      {code_text(type, d.code, options), *word ? std::string(word) : std::to_string(d.status)}, true);
}

int pe_db_objedit_load_synonym(pe_db_ff_data_t *e, int type, const pe_token_list_t *t, const char *label,
                               pe_errext_t *err) {
  const Record r(type, t, label, err);
  if (!r.count_ok(r.count() >= 3)) return -1;
  auto *d = part<pe_db_synonym_t>(e);
  bool ok = true;
  const std::string names[] = {r.unquoted(0), r.unquoted(1)};
  for (int i = 0; i < 2; ++i)
    if (names[i].size() >= PE_DB_SYN_NAME_LEN) ok = false, r.report_s(133, r.field(i));
  const std::string context = r.count() > 3 ? r.unquoted(3) : "";
  if (context.size() >= PE_DB_SYN_CONTEXT_LEN) {
    r.report_s(133, r.field(3));
    return -1;
  }
  if (!ok) return -1;
  pe_strncpy(d->synonym, names[0].c_str(), PE_DB_SYN_NAME_LEN);
  pe_strncpy(d->name, names[1].c_str(), PE_DB_SYN_NAME_LEN);
  pe_strncpy(d->context, context.c_str(), PE_DB_SYN_CONTEXT_LEN);
  d->flag = (r.field(2)[0] == 't' || r.field(2)[0] == 'T') ? 1 : 0;
  return 0;
}
void pe_db_objedit_save_synonym(FILE *f, const void *e, int type, int options) {
  const auto &d = *static_cast<const pe_db_synonym_t *>(e);
  put(f, type, options, {quoted(d.synonym), quoted(d.name), d.flag ? "TRUE" : "FALSE", quoted(d.context)});
}

}  // extern "C"
