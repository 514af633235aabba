// Wrapper classes of projections, parameters, methods, transformations,
// authorities, metadata, and the extent record.
#include "internal/pe_extent_ops.h"
#include "pe/pe_methods.h"
#include "pe/pe_transform.h"
#include "wrappers/wrapper_support.h"

#include <cmath>

namespace WEXO_Torvik_PE {

using pe_wrap::obj;
using pe_wrap::wrap;

// Implements the wrapper classes for projections, methods, parameters, transformations,
// authorities and metadata, and the extent value class. The object classes reach their C
// counterparts through obj and wrap, with shared macros supplying their common members.
// PeGCSExtent instead holds the record's data itself and is cast to pe_gcs_extent_t when a C
// function needs it, so its size must match. Parameter arrays are also cast as a whole, which
// relies on wrapper and C pointers having the same address.
static_assert(sizeof(PeGCSExtent) == sizeof(pe_gcs_extent_t), "PeGCSExtent is the extent record");

PE_WRAPPER_COMMON_IMPL(PeProjection, projection, pe_projection_t)
PE_WRAPPER_AUTH_IMPL(PeProjection, projection, pe_projection_t)
PeProjection *PeProjection::fromArgs(const char *name) {
  pe_errext_t err;
  // Only the name is supplied; the three remaining descriptive arguments are passed as null.
  return wrap<PeProjection>(pe_projection_new_errext(name, nullptr, nullptr, nullptr, &err));
}
// The caller provides 16 slots. As a function parameter the array is just a pointer, so the
// compiler does not check its length. The C function writes the slots directly through the cast.
int PeProjection::getDefaults(PeParameter *values[16]) {
  return pe_projection_defaults(obj<pe_projection_t>(this), reinterpret_cast<pe_parameter_t **>(values));
}

PE_WRAPPER_COMMON_IMPL(PeMethod, method, pe_method_t)
PE_WRAPPER_AUTH_IMPL(PeMethod, method, pe_method_t)
// A method needs its functions; with a name only, the method list's method
// of that name is meant.
PeMethod *PeMethod::fromArgs(const char *name) {
  pe_errext_t err;
  return wrap<PeMethod>(pe_methlist_method_from_name(name, &err));
}
// Follows the same 16-slot rule as PeProjection::getDefaults.
int PeMethod::getDefaults(PeParameter *values[16]) {
  return pe_method_defaults(obj<pe_method_t>(this), reinterpret_cast<pe_parameter_t **>(values));
}

PE_WRAPPER_COMMON_IMPL(PeParameter, parameter, pe_parameter_t)
PE_WRAPPER_AUTH_IMPL(PeParameter, parameter, pe_parameter_t)
PeParameter *PeParameter::fromArgs(const char *name, double value) {
  pe_errext_t err;
  return wrap<PeParameter>(pe_parameter_new_errext(name, value, &err));
}
double PeParameter::getValue() { return pe_parameter_value(obj<pe_parameter_t>(this)); }
// Changes the wrapped object in place, so other holders of the same pointer see the new value too.
void PeParameter::setValue(double value) { pe_parameter_value_set(obj<pe_parameter_t>(this), value); }
void PeParameter::setName(const char *name) { pe_parameter_name_set(obj<pe_parameter_t>(this), name); }
int PeParameter::getIndex() { return pe_parameter_index(obj<pe_parameter_t>(this)); }

PE_WRAPPER_COMMON_IMPL(PeGeogtran, geogtran, pe_geogtran_t)
PE_WRAPPER_AUTH_IMPL(PeGeogtran, geogtran, pe_geogtran_t)
PE_WRAPPER_METADATA_IMPL(PeGeogtran, geogtran, pe_geogtran_t)
PeGeogtran *PeGeogtran::fromArgs(const char *name, PeGeogcs *g1, PeGeogcs *g2, PeMethod *method,
                                 PeParameter **parameters) {
  pe_errext_t err;
  // The parameter array is reinterpreted, not copied, before it reaches the C constructor.
  return wrap<PeGeogtran>(pe_geogtran_new_errext(name, obj<pe_geogcs_t>(g1), obj<pe_geogcs_t>(g2),
                                                 obj<pe_method_t>(method),
                                                 reinterpret_cast<pe_parameter_t **>(parameters), &err));
}
PeGeogcs *PeGeogtran::getGeogcs1() { return wrap<PeGeogcs>(pe_geogtran_geogcs1(obj<pe_geogtran_t>(this))); }
PeGeogcs *PeGeogtran::getGeogcs2() { return wrap<PeGeogcs>(pe_geogtran_geogcs2(obj<pe_geogtran_t>(this))); }
PeMethod *PeGeogtran::getMethod() { return wrap<PeMethod>(pe_geogtran_method(obj<pe_geogtran_t>(this))); }
// Returns the C array under the wrapper type without building a new one, so treat it as belonging
// to the transformation and do not free it.
PeParameter **PeGeogtran::getParameters() {
  return reinterpret_cast<PeParameter **>(pe_geogtran_parameters_ptr(obj<pe_geogtran_t>(this)));
}
// True only when the C call returns exactly 1; any other result is reported as false.
bool PeGeogtran::loadConstants() { return pe_geogtran_load_constants(obj<pe_geogtran_t>(this)) == 1; }
// As above, but with a flag and an optional extent; a null extent is passed on as null.
bool PeGeogtran::loadConstants(int flag, PeGCSExtent *extent) {
  return pe_geogtran_load_constants_with_extent(obj<pe_geogtran_t>(this), flag,
                                                extent ? extent->getObj() : nullptr) == 1;
}
// Counterpart of loadConstants; getConstStatus reports the current state as the raw C value.
void PeGeogtran::unloadConstants() { pe_geogtran_unload_constants(obj<pe_geogtran_t>(this)); }
int PeGeogtran::getConstStatus() { return pe_geogtran_constants_status(obj<pe_geogtran_t>(this)); }

// Leaves out the authority macro used by the neighbouring classes, because an authority has no
// authority of its own. The two members are written by hand instead: getAuth returns null and
// setAuth ignores its argument.
PE_WRAPPER_COMMON_IMPL(PeAuthority, authority, pe_authority_t)
PeAuthority *PeAuthority::getAuth() { return nullptr; }
void PeAuthority::setAuth(PeAuthority *) {}
PeAuthority *PeAuthority::fromArgs(const char *name, int code, const char *version) {
  pe_errext_t err;
  return wrap<PeAuthority>(pe_authority_new_errext(name, code, version, &err));
}
char *PeAuthority::getVersion(char *buf) { return pe_authority_version(obj<pe_authority_t>(this), buf); }

PE_WRAPPER_COMMON_IMPL(PeMetadata, metadata, pe_metadata_t)
PE_WRAPPER_AUTH_IMPL(PeMetadata, metadata, pe_metadata_t)
PeMetadata *PeMetadata::fromArgs(const char *name, PeGCSExtent *extent, double accuracy, int areacode) {
  pe_errext_t err;
  // The extent is optional, and testing it first avoids calling getObj on a null pointer.
  return wrap<PeMetadata>(
      pe_metadata_new_errext(name, extent ? extent->getObj() : nullptr, accuracy, areacode, &err));
}
// The result is a view of the C record, not a copy made here, so it should not be deleted or kept
// longer than the metadata.
PeGCSExtent *PeMetadata::getGCSExtent() {
  return PeGCSExtent::fromObjptr(pe_metadata_gcs_extent_ptr(obj<pe_metadata_t>(this)));
}
double PeMetadata::getAccuracy() { return pe_metadata_accuracy(obj<pe_metadata_t>(this)); }
int PeMetadata::getAreacode() { return pe_metadata_areacode(obj<pe_metadata_t>(this)); }

// PeGCSExtent
PeGCSExtent::PeGCSExtent() : llon_(0), slat_(0), rlon_(0), nlat_(0), primem_(0), factor_(0) {}
// Sets the prime meridian to 0 and the factor to pi/180, about 0.0174533 radians per unit, so the
// bounds are in degrees. The order is west, south, east, north: (-10, 40, 5, 50) spans longitudes
// -10 to 5 and latitudes 40 to 50.
PeGCSExtent::PeGCSExtent(double llon, double slat, double rlon, double nlat)
    : llon_(llon), slat_(slat), rlon_(rlon), nlat_(nlat), primem_(0), factor_(M_PI / 180) {}
PeGCSExtent::PeGCSExtent(double llon, double slat, double rlon, double nlat, double primem, double factor)
    : llon_(llon), slat_(slat), rlon_(rlon), nlat_(nlat), primem_(primem), factor_(factor) {}
// Only changes the pointer type, as getObj does in the other direction. No object is created, so
// the result is valid only as long as the record behind it.
PeGCSExtent *PeGCSExtent::fromObjptr(pe_gcs_extent_t *p) { return reinterpret_cast<PeGCSExtent *>(p); }
pe_gcs_extent_t *PeGCSExtent::getObj() { return reinterpret_cast<pe_gcs_extent_t *>(this); }
// Uses the default constructor, which sets all six fields to 0, the factor included. To reuse the
// object afterwards, assign a complete extent, not just new bounds.
void PeGCSExtent::clear() { *this = PeGCSExtent(); }
bool PeGCSExtent::isEmpty() { return pe_gcs_extent_is_empty(getObj()) == 1; }
bool PeGCSExtent::isWorld() { return pe_gcs_extent_is_world(getObj()) == 1; }
// Null compares as not equal, and the C comparison is then skipped.
bool PeGCSExtent::isEqual(PeGCSExtent *other) {
  return other && pe_gcs_extent_eq(getObj(), other->getObj()) == 1;
}
double PeGCSExtent::extentArea(double a, double e2) { return pe_gcs_extent_area(getObj(), a, e2); }
double PeGCSExtent::extentAreaWGS84() { return pe_gcs_extent_area_wgs1984(getObj()); }
int PeGCSExtent::gcs_extent_relation(double lon, double lat, double primem, double factor) {
  // The C function takes the factor before the prime meridian, the opposite of this method. Both
  // are doubles, so a mix-up would compile: primem 0 and factor 0.0174533 must arrive as
  // 0.0174533, 0.
  return pe_gcs_extent_relation(getObj(), lon, lat, factor, primem);
}
bool PeGCSExtent::gcs_extent_inside(double lon, double lat, double primem, double factor) {
  // Needs the same swap of factor and prime meridian as gcs_extent_relation, and is true only for
  // a result of 1.
  return pe_gcs_extent_inside(getObj(), lon, lat, factor, primem) == 1;
}
// Works on its three arguments and not on this object's own bounds. Each may be null and is then
// passed on as null, and the C return code reaches the caller unchanged.
int PeGCSExtent::gcs_extent_intersect(PeGCSExtent *first, PeGCSExtent *second, PeGCSExtent *result) {
  return pe_gcs_extent_intersect(first ? first->getObj() : nullptr, second ? second->getObj() : nullptr,
                                 result ? result->getObj() : nullptr);
}

}  // namespace WEXO_Torvik_PE
