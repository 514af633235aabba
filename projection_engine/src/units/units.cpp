// Linear, angular, area and generic units.
#include "units/unit_impl.h"

#include "pe/pe_synonyms.h"
#include "objects/text_row.h"
#include "unitlist/unit_tables.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

using pe_impl::Wkt_walk;

namespace {

// Walks the table to the row whose code is 0, which is the end mark. A code of 0 therefore finds
// nothing and gives NaN, as an unknown code does.
double from_code(const pe_unit_row_t *t, int code) {
  for (; t->code != 0; ++t)
    if (t->code == code) return t->factor;
  return pe_double_nan();
}

// Copies a uni text into a field and reports a warning when it is too long.
void set_uni(pe_uchar *field, int size, const pe_uchar *text, const char *warn_arg, const char *fn,
             pe_errext_t *err) {
  // The field must also hold the terminator, so a text of size - 1 units still fits and one of
  // exactly size units is reported. This is only a warning: the copy below still runs, limited to
  // size, and the unit is built with what fits.
  const int n = pe_strlen_u(text);
  if (n >= size)
    pe_err_arg(err, PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_NAME_TOO_LONG_354, fn, 's',
               warn_arg);
  pe_strncpy_u(field, text, size);
}

// Every constructor and the token reader end here, so the rules for names, texts and factors are
// kept in one place. Texts that are too long only raise warnings, while a bad factor or a failed
// allocation returns null. A caller can thus receive a valid unit together with a warning in err.
pe_unit_t *make_unit(uint32_t type, const char *fn, const char *name, const pe_uchar *display,
                     const pe_uchar *plural, const pe_uchar *abbr, double factor,
                     const char *const warn_args[3], pe_errext_t *err) {
  pe_err_clear(err);
  // The name is used below as a warning argument, in the error text and for the table search, so
  // null is turned into an empty name before any of them.
  if (!name) name = "";
  pe_impl::check_name(name, fn, err);
  // The texts are prepared in local buffers before the factor is checked and before anything is
  // allocated. The error return for the factor then has nothing to free, and warnings about the
  // texts are raised even when the factor is refused.
  pe_uchar d[PE_NAME_LEN], p[PE_NAME_LEN], a[PE_ABBR_LEN];
  // The warning takes a char string, which the uni text is not. Callers that started from UTF-8
  // pass their original text to be quoted, and the others pass null, so that the unit name is
  // quoted instead.
  set_uni(d, PE_NAME_LEN, display, warn_args[0] ? warn_args[0] : name, fn, err);
  set_uni(p, PE_NAME_LEN, plural, warn_args[1] ? warn_args[1] : name, fn, err);
  set_uni(a, PE_ABBR_LEN, abbr, warn_args[2] ? warn_args[2] : name, fn, err);
  // Written as a negated range test so that NaN, which fails every comparison, is refused together
  // with 0, negative and infinite factors. The conversion functions divide by stored factors and
  // rely on this.
  if (!(factor > 0 && std::isfinite(factor))) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_UNIT_FACTOR_ARGUMENT_IS_LE_0, fn,
               "%s: %f", name, factor);
    return nullptr;
  }
  // A generic unit may turn into a specific one here. When both its name and factor match a
  // built-in row, it takes that row's exact factor and the type ANGUNIT or LINUNIT, with the
  // angular table searched first. Without a match t comes back as UNIT and the factor is
  // unchanged. If the linear table has a row "Foot" with 0.3048, a generic "foot" of 0.3048
  // becomes a linear unit.
  if (type == PE_TYPE_UNIT) {
    int t = PE_TYPE_UNIT;
    factor = pe_anyunit_validate(factor, name, &t);
    type = static_cast<uint32_t>(t);
  }
  // The allocation gets the type as settled above, so it has to come after the table search;
  // otherwise a recognised unit would carry the generic type in its header.
  auto *u = pe_impl::alloc_kind<pe_unit_t>(type, name);
  if (!u) {
    pe_impl::report_no_memory(err, fn);
    return nullptr;
  }
  // Whole arrays are copied, so d, p and a must keep the same dimensions as the display, plural
  // and abbr fields. Changing the length of a field means changing the local buffer with it.
  std::memcpy(u->display, d, sizeof d);
  std::memcpy(u->plural, p, sizeof p);
  std::memcpy(u->abbr, a, sizeof a);
  u->factor = factor;
  return u;
}

// Turns the UTF-8 texts into uni texts and leaves all checks to make_unit. The plain constructors,
// which pass null for the three texts, and the token reader also come through here.
pe_unit_t *make_unit_utf8(uint32_t type, const char *fn, const char *name, const char *display,
                          const char *plural, const char *abbr, double factor, pe_errext_t *err) {
  // Convert with room for one more unit, so that a text that is too long is
  // still seen as too long and cut by the constructor.
  static const int kRoom = 4 * PE_NAME_LEN;
  // All three buffers have the same size, although the abbreviation field is limited to
  // PE_ABBR_LEN. A name of PE_NAME_LEN units, one more than fits, arrives here whole and is
  // recognised as too long in set_uni.
  pe_uchar d[kRoom], p[kRoom], a[kRoom];
  pe_str_utf8_to_uni(d, display, kRoom);
  pe_str_utf8_to_uni(p, plural, kRoom);
  pe_str_utf8_to_uni(a, abbr, kRoom);
  // Null texts become empty strings, so make_unit does not fall back to the unit name for its
  // warnings on this path; a warning quotes the full text as the caller gave it.
  const char *const args[3] = {display ? display : "", plural ? plural : "", abbr ? abbr : ""};
  return make_unit(type, fn, name, d, p, a, factor, args, err);
}

bool unit_test(const void *p, uint32_t bits) { return pe_impl::is_object(p, bits); }

pe_unit_t *clone_unit(const pe_unit_t *u) { return pe_impl::clone_flat(u); }

void del_unit(pe_unit_t *u) { pe_impl::free_with_parts(u); }

// Units are equal when their names match without regard to case and their factors agree within the
// tolerance of pe_double_eq. Texts, refcode, authority and display name do not count. Both
// pointers are used unchecked, so the caller tests the kind of each first, as the generated _eq
// functions do.
bool eq_unit(const pe_unit_t *a, const pe_unit_t *b) {
  return pe_strcmp_ci(a->hdr.name, b->hdr.name) == 0 && pe_double_eq(a->factor, b->factor);
}

// Adapter that takes an untyped object pointer, the form in which the to-string row of the macro
// below receives its writer.
void write_element(const void *obj, pe_impl::Wkt_sink &s, const char *auth, int flags) {
  pe_impl::write_unit_element(static_cast<const pe_unit_t *>(obj), s, auth, flags);
}

// Token reader shared by the four kinds.
pe_unit_t *unit_from_tokens(uint32_t type, const char *const *keywords, const char *fn,
                            const pe_wkt_tokens_t *list, const char *auth, int first, int *next,
                            pe_errext_t *err) {
  Wkt_walk w(list, fn, err);
  if (!w.start(first, next, 3, keywords)) return nullptr;
  int i = w.first_value();
  // The factor must be the first value after the name. A nested element in that place, such as an
  // AUTHORITY, is reported as 455 and ends the reading.
  if (!w.is_plain_value(i)) {
    w.report(455);
    return nullptr;
  }
  double factor = pe_atod(w.text(i++));
  // A number too large for a double (1e999) reads as infinite, a factor
  // that turns every value into nothing usable: refused as 0 is.
  if (!(factor > 0 && std::isfinite(factor))) {
    pe_err_fmt(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_TEXT, PE_ERR_UNIT_FACTOR_IN_WKT_STRING_IS_LE_0, fn,
               "%s: %f", w.name(), factor);
    return nullptr;
  }
  // Snapping to the table uses the name as written in the text, before synonyms are resolved, and
  // needs both name and factor to match. A generic unit is not handled here, because make_unit
  // searches both tables for it later and may change its type as well.
  if (type == PE_TYPE_LINUNIT) factor = pe_linunit_validate(factor, w.name());
  if (type == PE_TYPE_ANGUNIT) factor = pe_angunit_validate(factor, w.name());

  // Both parts belong to this function until they are handed to the finished unit. They start as
  // null so that the failure exits can pass them to the delete functions whether or not they were
  // read.
  pe_authority_t *a = nullptr;
  pe_dispname_t *d = nullptr;
  const char *texts[3] = {"", "", ""};
  int ntexts = 0;
  // What follows the factor may come in any order: plain values are collected as texts by
  // position, nested elements are recognised by keyword. A failure noted inside the loop is dealt
  // with once, after it.
  while (i < w.end() && !w.must_stop()) {
    if (w.is_element(i)) {
      // The end of the element is worked out first, so an element with an unknown keyword is
      // passed over whole, with all that is nested in it. The two part readers also receive nxt
      // and can set it themselves.
      int nxt = w.skip(i);
      if (w.is_keyword(i, "authority")) {
        // A second authority is reported as 403 and not read, so the first one is neither replaced
        // nor leaked. The display name below follows the same rule with 470.
        if (a) {
          w.report(403);
        } else if (!(a = pe_authority_from_tokens(list, auth, i, &nxt, err))) {
          // The part reader was given err itself, so the failure is only marked here and no
          // further report is added.
          w.fail();
        }
      } else if (w.is_keyword(i, "dispname")) {
        if (d) {
          w.report(470);
        } else if (!(d = pe_dispname_from_tokens(list, auth, i, &nxt, err))) {
          w.fail();
        }
      }
      i = nxt;
    } else {
      // The first three values fill display, plural and abbreviation in that order. The index
      // stays at 2 after that, so a further value replaces the third: a, b, c, d leaves a, b, d.
      // Missing values stay empty strings.
      if (w.value_at(i)) texts[ntexts < 3 ? ntexts++ : 2] = w.text(i);
      ++i;
    }
  }
  if (w.failed()) {
    pe_authority_del(a);
    pe_dispname_del(d);
    return nullptr;
  }
  char orig[PE_NAME_LEN];
  char fallback[PE_NAME_LEN];
  const char *name;
  // A generic unit does not say which kind it is, so its name is looked up among the angular
  // synonyms first and then the linear ones, the same order in which make_unit searches the
  // tables.
  if (type == PE_TYPE_UNIT) {
    name = pe_synonym_lookup_by_syn(PE_TYPE_ANGUNIT, w.name(), auth, fallback, orig);
    // The linear lookup runs only when the angular one changed nothing: no original name was
    // recorded and the very pointer passed in came back. The test compares addresses, not
    // characters, so it depends on w.name() returning the same pointer each time.
    if (!orig[0] && name == w.name())
      name = pe_synonym_lookup_by_syn(PE_TYPE_LINUNIT, w.name(), auth, fallback, orig);
  } else {
    name = pe_synonym_lookup_by_syn(static_cast<int>(type), w.name(), auth, fallback, orig);
  }
  char fnew[64];
  // Errors raised during construction carry the name of the constructor, not of the token reader.
  // For a type named linunit this gives pe_linunit_new_errext.
  std::snprintf(fnew, sizeof fnew, "pe_%s_new_errext", pe_type_to_name(static_cast<int>(type)));
  pe_unit_t *u = make_unit_utf8(type, fnew, name, texts[0], texts[1], texts[2], factor, err);
  if (!u) {
    pe_authority_del(a);
    pe_dispname_del(d);
    return nullptr;
  }
  // From here on the unit holds the authority and display name, together with the original name if
  // a synonym was replaced. They must not be deleted here afterwards.
  pe_impl::adopt_read_parts(u, orig, a, d);
  return u;
}

}  // namespace

namespace pe_impl {

// Linear, angular and generic units are all written as UNIT, so the keyword alone does not tell
// them apart when the text is read back. The factor comes directly after the name, where
// unit_from_tokens expects it.
void write_unit_element(const pe_unit_t *u, Wkt_sink &s, const char *auth, int flags) {
  // The const is cast away only because base_authority is called with a non-const Base pointer.
  auto *mu = const_cast<pe_unit_t *>(u);
  const Element_flags ef = element_flags(flags);
  char nbuf[PE_NAME_LEN];
  put_header(s, u->hdr.type == PE_TYPE_AREAUNIT ? "AREAUNIT" : "UNIT",
             wkt_name(&u->hdr, static_cast<int>(u->hdr.type), auth, flags, nbuf));
  s.put(',');
  s.put_number(u->factor);
  if (flags & PE_STR_UNIT_TEXTS) {
    // Allows three UTF-8 bytes for each stored unit of the longest field, which is as much as a
    // 16-bit code unit can need.
    char t[3 * PE_NAME_LEN];
    // All three texts are written even when empty, because the reader assigns them by position.
    // Leaving out an empty plural would make the abbreviation come back as the plural.
    for (const pe_uchar *text : {u->display, u->plural, u->abbr}) {
      pe_str_uni_to_utf8(t, text, sizeof t);
      s.put(',');
      s.put_quoted(t);
    }
  }
  if (ef.dispname) put_dispname(s, u->dispname);
  if (ef.authority) put_authority(s, base_authority(reinterpret_cast<Base *>(mu)), flags);
  s.put(']');
}

}  // namespace pe_impl

// Generates the complete public set of functions for one kind over the shared helpers above. BITS
// is the mask for the kind test, and K1 and K2 are the accepted keywords. The generated _p test
// guards access to the fields: an object of the wrong kind gives a factor of 1.0, an empty text, a
// null clone or an inequality. Text getters return null for a null buffer and otherwise clear it
// first. The buffer must hold PE_NAME_LEN elements, or PE_ABBR_LEN for the abbreviation.
#define PE_IMPL_UNIT_KIND(kind, TYPE, BITS, K1, K2)                                                        \
  int pe_##kind##_p(const void *p) { return unit_test(p, BITS); }                                          \
  pe_unit_t *pe_##kind##_ext_new_errext(const char *name, const pe_uchar *display, const pe_uchar *plural, \
                                        const pe_uchar *abbr, double factor, pe_errext_t *err) {           \
    const char *const args[3] = {nullptr, nullptr, nullptr};                                               \
    return make_unit(TYPE, "pe_" #kind "_new_errext", name, display, plural, abbr, factor, args, err);     \
  }                                                                                                        \
  pe_unit_t *pe_##kind##_ext_new(const char *name, const pe_uchar *display, const pe_uchar *plural,        \
                                 const pe_uchar *abbr, double factor) {                                    \
    return pe_##kind##_ext_new_errext(name, display, plural, abbr, factor, nullptr);                       \
  }                                                                                                        \
  pe_unit_t *pe_##kind##_ext_utf8_new_errext(const char *name, const char *display, const char *plural,    \
                                             const char *abbr, double factor, pe_errext_t *err) {          \
    return make_unit_utf8(TYPE, "pe_" #kind "_new_errext", name, display, plural, abbr, factor, err);      \
  }                                                                                                        \
  pe_unit_t *pe_##kind##_ext_utf8_new(const char *name, const char *display, const char *plural,           \
                                      const char *abbr, double factor) {                                   \
    return pe_##kind##_ext_utf8_new_errext(name, display, plural, abbr, factor, nullptr);                  \
  }                                                                                                        \
  pe_unit_t *pe_##kind##_new_errext(const char *name, double factor, pe_errext_t *err) {                   \
    return pe_##kind##_ext_utf8_new_errext(name, nullptr, nullptr, nullptr, factor, err);                  \
  }                                                                                                        \
  pe_unit_t *pe_##kind##_new(const char *name, double factor) {                                            \
    return pe_##kind##_new_errext(name, factor, nullptr);                                                  \
  }                                                                                                        \
  PE_IMPL_HEADER_ROW(kind, pe_unit_t, pe_##kind##_p)                                                       \
  PE_IMPL_ORIG_NAME_ROW(kind, pe_unit_t, pe_##kind##_p)                                                    \
  PE_IMPL_AUTHORITY_ROW(kind, pe_unit_t, pe_##kind##_p)                                                    \
  PE_IMPL_DISPNAME_ROW(kind, pe_unit_t, pe_##kind##_p)                                                     \
  pe_unit_t *pe_##kind##_clone(const pe_unit_t *u) { return pe_##kind##_p(u) ? clone_unit(u) : nullptr; }  \
  void pe_##kind##_del(pe_unit_t *u) {                                                                     \
    if (pe_##kind##_p(u)) del_unit(u);                                                                     \
  }                                                                                                        \
  int pe_##kind##_eq(const pe_unit_t *a, const pe_unit_t *b) {                                             \
    return pe_##kind##_p(a) && pe_##kind##_p(b) && eq_unit(a, b);                                          \
  }                                                                                                        \
  double pe_##kind##_factor(const pe_unit_t *u) { return pe_##kind##_p(u) ? u->factor : 1.0; }             \
  pe_uchar *pe_##kind##_udisplay(const pe_unit_t *u, pe_uchar *out) {                                      \
    if (!out) return nullptr;                                                                              \
    out[0] = 0;                                                                                            \
    if (pe_##kind##_p(u)) pe_strcpy_u(out, u->display);                                                    \
    return out;                                                                                            \
  }                                                                                                        \
  pe_uchar *pe_##kind##_uplural(const pe_unit_t *u, pe_uchar *out) {                                       \
    if (!out) return nullptr;                                                                              \
    out[0] = 0;                                                                                            \
    if (pe_##kind##_p(u)) pe_strcpy_u(out, u->plural);                                                     \
    return out;                                                                                            \
  }                                                                                                        \
  pe_uchar *pe_##kind##_uabbr(const pe_unit_t *u, pe_uchar *out) {                                         \
    if (!out) return nullptr;                                                                              \
    out[0] = 0;                                                                                            \
    if (pe_##kind##_p(u)) pe_strcpy_u(out, u->abbr);                                                       \
    return out;                                                                                            \
  }                                                                                                        \
  char *pe_##kind##_display(const pe_unit_t *u, char *out) {                                               \
    if (!out) return nullptr;                                                                              \
    out[0] = '\0';                                                                                         \
    if (pe_##kind##_p(u)) pe_str_uni_to_utf8(out, u->display, PE_NAME_LEN);                                \
    return out;                                                                                            \
  }                                                                                                        \
  char *pe_##kind##_plural(const pe_unit_t *u, char *out) {                                                \
    if (!out) return nullptr;                                                                              \
    out[0] = '\0';                                                                                         \
    if (pe_##kind##_p(u)) pe_str_uni_to_utf8(out, u->plural, PE_NAME_LEN);                                 \
    return out;                                                                                            \
  }                                                                                                        \
  char *pe_##kind##_abbr(const pe_unit_t *u, char *out) {                                                  \
    if (!out) return nullptr;                                                                              \
    out[0] = '\0';                                                                                         \
    if (pe_##kind##_p(u)) pe_str_uni_to_utf8(out, u->abbr, PE_ABBR_LEN);                                   \
    return out;                                                                                            \
  }                                                                                                        \
  PE_IMPL_TO_STRING_ROW(kind, pe_unit_t, pe_##kind##_p, write_element)                                     \
  PE_IMPL_FROM_STRING_ROW(kind, pe_unit_t, TYPE)                                                           \
  PE_IMPL_FROM_WKT(kind, pe_unit_t, #kind, K2, pe_impl::Second_keyword::on_any_diagnostic)                 \
  pe_unit_t *pe_##kind##_from_tokens(const pe_wkt_tokens_t *list, const char *auth, int first, int *next,  \
                                     pe_errext_t *err) {                                                   \
    static const char *const kw[] = {K1, K2, nullptr};                                                     \
    return unit_from_tokens(TYPE, kw, "pe_" #kind "_from_tokens", list, auth, first, next, err);           \
  }

extern "C" {

// Linear and angular units accept the shared keyword "unit" besides their own, since that is what
// the writer produces for them. The other two kinds pass null as second keyword, which simply ends
// their keyword list one entry earlier.
PE_IMPL_UNIT_KIND(linunit, PE_TYPE_LINUNIT, PE_TYPE_LINUNIT, "linunit", "unit")
PE_IMPL_UNIT_KIND(angunit, PE_TYPE_ANGUNIT, PE_TYPE_ANGUNIT, "angunit", "unit")
PE_IMPL_UNIT_KIND(areaunit, PE_TYPE_AREAUNIT, PE_TYPE_AREAUNIT, "areaunit", nullptr)
PE_IMPL_UNIT_KIND(unit, PE_TYPE_UNIT, PE_TYPE_UNIT, "unit", nullptr)

double pe_linunit_factor_from_code(int code) { return from_code(pe_impl::linunit_table, code); }
double pe_angunit_factor_from_code(int code) { return from_code(pe_impl::angunit_table, code); }
double pe_areaunit_factor_from_code(int code) { return from_code(pe_impl::areaunit_table, code); }

// The result multiplies a value in unit c1 to give the value in unit c2. With factors 0.3048 and 1
// it is 0.3048, and with the codes swapped about 3.2808. An unknown code on either side is NaN and
// carries through the division.
double pe_linunit_conversion_factor_from_codes(int c1, int c2) {
  return pe_linunit_factor_from_code(c1) / pe_linunit_factor_from_code(c2);
}
double pe_angunit_conversion_factor_from_codes(int c1, int c2) {
  return pe_angunit_factor_from_code(c1) / pe_angunit_factor_from_code(c2);
}
double pe_areaunit_conversion_factor_from_codes(int c1, int c2) {
  return pe_areaunit_factor_from_code(c1) / pe_areaunit_factor_from_code(c2);
}

// Both units must be of the kind in the function's name, so mixing a linear with an angular unit
// gives NaN instead of a meaningless ratio. The divisor cannot be zero, as make_unit refuses such
// a factor.
double pe_linunit_conversion_factor(const pe_unit_t *u1, const pe_unit_t *u2) {
  return (pe_linunit_p(u1) && pe_linunit_p(u2)) ? u1->factor / u2->factor : pe_double_nan();
}
double pe_angunit_conversion_factor(const pe_unit_t *u1, const pe_unit_t *u2) {
  return (pe_angunit_p(u1) && pe_angunit_p(u2)) ? u1->factor / u2->factor : pe_double_nan();
}
double pe_areaunit_conversion_factor(const pe_unit_t *u1, const pe_unit_t *u2) {
  return (pe_areaunit_p(u1) && pe_areaunit_p(u2)) ? u1->factor / u2->factor : pe_double_nan();
}

// An object of another kind gives 0, which cannot be told from a stored refcode of 0.
int pe_linunit_refcode(const pe_unit_t *u) { return pe_linunit_p(u) ? u->refcode : 0; }
int pe_areaunit_refcode(const pe_unit_t *u) { return pe_areaunit_p(u) ? u->refcode : 0; }

// A null text leaves the present one as it is, so the refcode can be changed alone. Longer texts
// are limited to the field size without the warning the constructors give. The unit is not checked
// here; the public functions test its kind first and return 0 where this returns 1.
static int set_refcode(pe_unit_t *u, int refcode, const pe_uchar *d, const pe_uchar *p, const pe_uchar *a) {
  u->refcode = refcode;
  if (d) pe_strncpy_u(u->display, d, PE_NAME_LEN);
  if (p) pe_strncpy_u(u->plural, p, PE_NAME_LEN);
  if (a) pe_strncpy_u(u->abbr, a, PE_ABBR_LEN);
  return 1;
}
// Each output is optional. The copies take no size, so d and p need room for PE_NAME_LEN units and
// a for PE_ABBR_LEN. When the public functions reject the object, this is not reached and the
// buffers keep their old content.
static int get_refcode(const pe_unit_t *u, pe_uchar *d, pe_uchar *p, pe_uchar *a) {
  if (d) pe_strcpy_u(d, u->display);
  if (p) pe_strcpy_u(p, u->plural);
  if (a) pe_strcpy_u(a, u->abbr);
  return u->refcode;
}

int pe_linunit_set_refcode(pe_unit_t *u, int r, const pe_uchar *d, const pe_uchar *p, const pe_uchar *a) {
  return pe_linunit_p(u) ? set_refcode(u, r, d, p, a) : 0;
}
int pe_areaunit_set_refcode(pe_unit_t *u, int r, const pe_uchar *d, const pe_uchar *p, const pe_uchar *a) {
  return pe_areaunit_p(u) ? set_refcode(u, r, d, p, a) : 0;
}
int pe_linunit_get_refcode(const pe_unit_t *u, pe_uchar *d, pe_uchar *p, pe_uchar *a) {
  return pe_linunit_p(u) ? get_refcode(u, d, p, a) : 0;
}
int pe_areaunit_get_refcode(const pe_unit_t *u, pe_uchar *d, pe_uchar *p, pe_uchar *a) {
  return pe_areaunit_p(u) ? get_refcode(u, d, p, a) : 0;
}

// Returns the built-in array itself, not a copy. Callers step through it until a row with code 0
// and must not free it.
const pe_unit_row_t *pe_linunit_tbl(void) { return pe_impl::linunit_table; }
const pe_unit_row_t *pe_angunit_tbl(void) { return pe_impl::angunit_table; }
const pe_unit_row_t *pe_areaunit_tbl(void) { return pe_impl::areaunit_table; }

}  // extern "C"
