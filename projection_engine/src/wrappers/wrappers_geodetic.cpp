// Wrapper classes of datums, spheroids, prime meridians and units.
#include "pe/pe_geodetic.h"
#include "pe/pe_numbers.h"
#include "pe/pe_units.h"
#include "wrappers/wrapper_support.h"

namespace WEXO_Torvik_PE {

using pe_wrap::obj;
using pe_wrap::wrap;

// Implements the wrapper classes for datums, spheroids, prime meridians and units over their C
// counterparts. Shared macros supply the members common to wrapper classes, given the class, its
// kind prefix and its C type; the code here adds factories and getters. Factories pass plain
// values to a C constructor and wrap the result, while getters convert this back with obj and ask
// the C object. All unit classes use one C type, pe_unit_t, so the kind prefix decides which C
// functions they reach.
PE_WRAPPER_COMMON_IMPL(PeHVDatum, hvdatum, void)
PE_WRAPPER_AUTH_IMPL(PeHVDatum, hvdatum, void)

PE_WRAPPER_COMMON_IMPL(PeDatum, datum, pe_datum_t)
PE_WRAPPER_AUTH_IMPL(PeDatum, datum, pe_datum_t)
PeDatum *PeDatum::fromArgs(const char *name, PeSpheroid *spheroid) {
  // Required by the C constructor but local to this call, so error details do not reach the
  // caller, who gets only the returned pointer. The other factories here work the same way.
  pe_errext_t err;
  return wrap<PeDatum>(pe_datum_new_errext(name, obj<pe_spheroid_t>(spheroid), &err));
}
// The C spheroid pointer is wrapped as returned; no new spheroid is built here.
PeSpheroid *PeDatum::getSpheroid() { return wrap<PeSpheroid>(pe_datum_spheroid(obj<pe_datum_t>(this))); }

PE_WRAPPER_COMMON_IMPL(PeSpheroid, spheroid, pe_spheroid_t)
PE_WRAPPER_AUTH_IMPL(PeSpheroid, spheroid, pe_spheroid_t)
PeSpheroid *PeSpheroid::fromArgs(const char *name, double axis, double flattening) {
  pe_errext_t err;
  return wrap<PeSpheroid>(pe_spheroid_new_errext(name, axis, flattening, &err));
}
// This and the next three getters ask the C object on every call; the wrapper caches nothing.
double PeSpheroid::getAxis() { return pe_spheroid_axis(obj<pe_spheroid_t>(this)); }
double PeSpheroid::getFlattening() { return pe_spheroid_flattening(obj<pe_spheroid_t>(this)); }
double PeSpheroid::getESquared() { return pe_spheroid_esquared(obj<pe_spheroid_t>(this)); }
double PeSpheroid::getSemiminorAxis() { return pe_spheroid_semiminor_axis(obj<pe_spheroid_t>(this)); }

PE_WRAPPER_COMMON_IMPL(PePrimem, primem, pe_primem_t)
PE_WRAPPER_AUTH_IMPL(PePrimem, primem, pe_primem_t)
PePrimem *PePrimem::fromArgs(const char *name, double longitude) {
  pe_errext_t err;
  return wrap<PePrimem>(pe_primem_new_errext(name, longitude, &err));
}
double PePrimem::getLongitude() { return pe_primem_longitude(obj<pe_primem_t>(this)); }

// The unit classes differ only in their kind prefix.
#define PE_WRAPPER_UNIT_IMPL(Cls, kind)                                                           \
  PE_WRAPPER_COMMON_IMPL(Cls, kind, pe_unit_t)                                                    \
  PE_WRAPPER_AUTH_IMPL(Cls, kind, pe_unit_t)                                                      \
  Cls *Cls::fromArgs(const char *name, double factor) {                                           \
    pe_errext_t err;                                                                              \
    return wrap<Cls>(pe_##kind##_new_errext(name, factor, &err));                                 \
  }                                                                                               \
  Cls *Cls::fromArgs(const char *name, const char *display, const char *plural, const char *abbr, \
                     double factor) {                                                             \
    pe_errext_t err;                                                                              \
    return wrap<Cls>(pe_##kind##_ext_utf8_new_errext(name, display, plural, abbr, factor, &err)); \
  }                                                                                               \
  char *Cls::getDisplay(char *buf) { return pe_##kind##_display(obj<pe_unit_t>(this), buf); }     \
  char *Cls::getPlural(char *buf) { return pe_##kind##_plural(obj<pe_unit_t>(this), buf); }       \
  char *Cls::getAbbr(char *buf) { return pe_##kind##_abbr(obj<pe_unit_t>(this), buf); }           \
  unsigned short *Cls::getDisplay(unsigned short *buf) {                                          \
    pe_##kind##_udisplay(obj<pe_unit_t>(this), reinterpret_cast<pe_uchar *>(buf));                \
    return buf;                                                                                   \
  }                                                                                               \
  unsigned short *Cls::getPlural(unsigned short *buf) {                                           \
    pe_##kind##_uplural(obj<pe_unit_t>(this), reinterpret_cast<pe_uchar *>(buf));                 \
    return buf;                                                                                   \
  }                                                                                               \
  unsigned short *Cls::getAbbr(unsigned short *buf) {                                             \
    pe_##kind##_uabbr(obj<pe_unit_t>(this), reinterpret_cast<pe_uchar *>(buf));                   \
    return buf;                                                                                   \
  }                                                                                               \
  double Cls::getUnitFactor() { return pe_##kind##_factor(obj<pe_unit_t>(this)); }

// Adds the conversion-factor functions. Kind repeats the prefix with a capital because the
// preprocessor cannot change case: Linunit gives getLinunitConversionFactor, while linunit gives
// pe_linunit_conversion_factor. A null unit yields NaN before any C call, and since NaN differs
// even from itself, callers must test it with isnan and not with ==.
#define PE_WRAPPER_UNIT_FACTORS_IMPL(Cls, kind, Kind)                                            \
  double Cls::get##Kind##FactorFromCode(int code) { return pe_##kind##_factor_from_code(code); } \
  double Cls::get##Kind##ConversionFactorFromCodes(int c1, int c2) {                             \
    return pe_##kind##_conversion_factor_from_codes(c1, c2);                                     \
  }                                                                                              \
  double Cls::get##Kind##ConversionFactor(Cls *u1, Cls *u2) {                                    \
    if (!u1 || !u2) return pe_double_nan();                                                      \
    return pe_##kind##_conversion_factor(obj<pe_unit_t>(u1), obj<pe_unit_t>(u2));                \
  }

// Expands to both factories, the text getters and getUnitFactor. The char getters return what the
// C function returns, whereas the unsigned short getters ignore that result and return the
// caller's buffer. That buffer is cast to pe_uchar, so both types must have the same width. No
// size is passed with either kind of buffer, so the caller must supply enough room.
PE_WRAPPER_UNIT_IMPL(PeUnit, unit)

PE_WRAPPER_UNIT_IMPL(PeAngunit, angunit)
PE_WRAPPER_UNIT_FACTORS_IMPL(PeAngunit, angunit, Angunit)
bool PeAngunit::isEqual(PeUnit *other) {
  // A null argument gives false without reaching the C comparison. The parameter is a PeUnit, so a
  // unit of another kind can be passed and the C function decides.
  return other && pe_angunit_eq(obj<pe_unit_t>(this), obj<pe_unit_t>(other)) == 1;
}

PE_WRAPPER_UNIT_IMPL(PeLinunit, linunit)
PE_WRAPPER_UNIT_FACTORS_IMPL(PeLinunit, linunit, Linunit)
bool PeLinunit::isEqual(PeUnit *other) {
  // Same null rule as for angular units, but compared by the linear-unit function; only a result
  // of exactly 1 means equal.
  return other && pe_linunit_eq(obj<pe_unit_t>(this), obj<pe_unit_t>(other)) == 1;
}
// Returns the C value unchanged; PeAreaunit has the same getter over its own C function.
int PeLinunit::getRefcode() { return pe_linunit_refcode(obj<pe_unit_t>(this)); }

// The area prefix selects the pe_areaunit functions although the C type is the same as for linear
// units. For example, getAreaunitConversionFactor(u1, nullptr) returns NaN without calling
// pe_areaunit_conversion_factor.
PE_WRAPPER_UNIT_IMPL(PeAreaunit, areaunit)
PE_WRAPPER_UNIT_FACTORS_IMPL(PeAreaunit, areaunit, Areaunit)
int PeAreaunit::getRefcode() { return pe_areaunit_refcode(obj<pe_unit_t>(this)); }

}  // namespace WEXO_Torvik_PE
