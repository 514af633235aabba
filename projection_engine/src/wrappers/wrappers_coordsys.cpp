// Wrapper classes of the generic object and the coordinate systems.
#include "pe/pe_projcs.h"
#include "pe/pe_vertical.h"
#include "wrappers/wrapper_support.h"

namespace WEXO_Torvik_PE {

using pe_wrap::obj;
using pe_wrap::wrap;

// PeObject
PeObject *PeObject::fromObjptr(struct_t *p) { return reinterpret_cast<PeObject *>(p); }
// Both fromString forms hand type 0 to fromStringByType, so the generic class has a single path
// into the engine for each form, with or without an authority name.
PeObject *PeObject::fromString(const char *text) { return fromStringByType(0, text); }
PeObject *PeObject::fromString(const char *text, const char *auth) { return fromStringByType(0, text, auth); }
// The engine result is wrapped as a PeObject whatever kind was read. Callers use getType to find
// out the kind before treating the pointer as a more specific wrapper.
PeObject *PeObject::fromStringByType(int type, const char *text) {
  return wrap<PeObject>(pe_object_from_string_by_type(type, text));
}
PeObject *PeObject::fromStringByType(int type, const char *text, const char *auth) {
  return wrap<PeObject>(pe_object_from_string_auth_by_type(type, text, auth));
}
// The reverse of fromObjptr: it gives back the same address, so the pointer is valid only as long
// as the object itself.
struct_t *PeObject::getObj() { return reinterpret_cast<struct_t *>(this); }
PeObject *PeObject::clone() { return wrap<PeObject>(pe_object_clone(obj<void>(this))); }
// The wrapper is the engine object, so this pointer and every other wrapper pointer to the same
// object are unusable afterwards.
void PeObject::Delete() { pe_object_del(obj<void>(this)); }
char *PeObject::getName(char *buf) { return pe_object_name(obj<void>(this), buf); }
int PeObject::getType() { return pe_object_type(obj<void>(this)); }
int PeObject::getID() { return pe_object_dbid(obj<void>(this)); }
int PeObject::getStatus() { return pe_object_status(obj<void>(this)); }
int PeObject::getCode() { return pe_object_code(obj<void>(this)); }
// A null argument is unequal without asking the engine. Comparing with 1 accepts only that result
// as equality, so any other return value counts as unequal.
bool PeObject::isEqual(PeObject *other) {
  return other && pe_object_eq(obj<void>(this), obj<void>(other)) == 1;
}
// The three shorter forms below end here, with a null authority name and flags of 0 where they
// have no argument. A literal 0 as first argument of the two-argument form selects the flags
// version, while nullptr selects the authority version.
char *PeObject::toString(const char *auth, int flags, char *buf) {
  return pe_object_to_string_auth_ext(obj<void>(this), auth, flags, buf);
}
char *PeObject::toString(char *buf) { return toString(nullptr, 0, buf); }
char *PeObject::toString(int flags, char *buf) { return toString(nullptr, flags, buf); }
char *PeObject::toString(const char *auth, char *buf) { return toString(auth, 0, buf); }
PeAuthority *PeObject::getAuth() { return wrap<PeAuthority>(pe_object_authority(obj<void>(this))); }
void PeObject::setAuth(PeAuthority *a) { pe_object_authority_set(obj<void>(this), obj<pe_authority_t>(a)); }

// PeCoordsys
PE_WRAPPER_COMMON_IMPL(PeCoordsys, coordsys, void)
PE_WRAPPER_AUTH_IMPL(PeCoordsys, coordsys, void)
PE_WRAPPER_METADATA_IMPL(PeCoordsys, coordsys, void)

// PeGeogcs
PE_WRAPPER_COMMON_IMPL(PeGeogcs, geogcs, pe_geogcs_t)
PE_WRAPPER_AUTH_IMPL(PeGeogcs, geogcs, pe_geogcs_t)
PE_WRAPPER_METADATA_IMPL(PeGeogcs, geogcs, pe_geogcs_t)
PeGeogcs *PeGeogcs::fromArgs(const char *name, PeDatum *datum, PePrimem *primem, PeAngunit *unit) {
  // The engine writes its diagnostics into this local record, which ends with the call. The caller
  // learns of a failure only through the null result; one who needs the reason has to use the
  // engine function directly.
  pe_errext_t err;
  return wrap<PeGeogcs>(pe_geogcs_new_errext(name, obj<pe_datum_t>(datum), obj<pe_primem_t>(primem),
                                             obj<pe_unit_t>(unit), &err));
}
// Compares through the generic coordinate system function, so other may be of another kind. The
// common row supplies only the overloads for PeObject and PeGeogcs.
bool PeGeogcs::isEqual(PeCoordsys *other) { return other && pe_coordsys_eq(this, other) == 1; }
// This and the next two getters wrap the engine's pointer without cloning it here. A caller who
// wants an object of its own should call clone on the result.
PeDatum *PeGeogcs::getDatum() { return wrap<PeDatum>(pe_geogcs_datum(obj<pe_geogcs_t>(this))); }
PePrimem *PeGeogcs::getPrimem() { return wrap<PePrimem>(pe_geogcs_primem(obj<pe_geogcs_t>(this))); }
PeAngunit *PeGeogcs::getUnit() { return wrap<PeAngunit>(pe_geogcs_unit(obj<pe_geogcs_t>(this))); }
// The result is a separate wrapper pointer and may be null, so it is tested and deleted
// independently of this object.
PeGeogcs *PeGeogcs::cloneAlterUnits(PeAngunit *unit) {
  return wrap<PeGeogcs>(pe_geogcs_clone_alterunits(obj<pe_geogcs_t>(this), obj<pe_unit_t>(unit)));
}

// PeProjcs
PE_WRAPPER_COMMON_IMPL(PeProjcs, projcs, pe_projcs_t)
PE_WRAPPER_AUTH_IMPL(PeProjcs, projcs, pe_projcs_t)
PE_WRAPPER_METADATA_IMPL(PeProjcs, projcs, pe_projcs_t)
PeProjcs *PeProjcs::fromArgs(const char *name, PeGeogcs *geogcs, PeProjection *projection,
                             PeParameter **parameters, PeLinunit *unit) {
  pe_errext_t err;
  // The parameter array is cast as a whole and not copied. This works because each PeParameter
  // pointer in it is already the address of an engine parameter. The engine therefore sees the
  // caller's own array, with the same entries and the same end.
  return wrap<PeProjcs>(pe_projcs_new_errext(name, obj<pe_geogcs_t>(geogcs), obj<pe_projection_t>(projection),
                                             reinterpret_cast<pe_parameter_t **>(parameters),
                                             obj<pe_unit_t>(unit), &err));
}
bool PeProjcs::isEqual(PeCoordsys *other) { return other && pe_coordsys_eq(this, other) == 1; }
// Uses a different engine comparison from isEqual, so the two can disagree about the same pair. It
// takes only projected systems, where the overload above accepts any coordinate system.
bool PeProjcs::isEqualNoName(PeProjcs *other) {
  return other && pe_projcs_eqnn(obj<pe_projcs_t>(this), obj<pe_projcs_t>(other)) == 1;
}
PeGeogcs *PeProjcs::getGeogcs() { return wrap<PeGeogcs>(pe_projcs_geogcs(obj<pe_projcs_t>(this))); }
PeProjection *PeProjcs::getProjection() {
  return wrap<PeProjection>(pe_projcs_projection(obj<pe_projcs_t>(this)));
}
PeLinunit *PeProjcs::getUnit() { return wrap<PeLinunit>(pe_projcs_unit(obj<pe_projcs_t>(this))); }
// Returns the engine's array under the wrapper type, with no copy made here. Its elements can be
// used directly as PeParameter pointers, and the array must not be deleted through them.
PeParameter **PeProjcs::getParameters() {
  return reinterpret_cast<PeParameter **>(pe_projcs_parameters_ptr(obj<pe_projcs_t>(this)));
}
// The linear unit comes first and the angular one second. The distinct wrapper types let the
// compiler catch a swap, which the engine call cannot do since both become pe_unit_t.
PeProjcs *PeProjcs::cloneAlterUnits(PeLinunit *linunit, PeAngunit *angunit) {
  return wrap<PeProjcs>(
      pe_projcs_clone_alterunits(obj<pe_projcs_t>(this), obj<pe_unit_t>(linunit), obj<pe_unit_t>(angunit)));
}
// Only a result of 1 counts as loaded. Callers who need more than yes or no can read
// getConstStatus, which passes the engine's number through unchanged.
bool PeProjcs::loadConstants() { return pe_projcs_load_constants(obj<pe_projcs_t>(this)) == 1; }
void PeProjcs::unloadConstants() { pe_projcs_unload_constants(obj<pe_projcs_t>(this)); }
int PeProjcs::getConstStatus() { return pe_projcs_constants_status(obj<pe_projcs_t>(this)); }

// PeVertcs
PE_WRAPPER_COMMON_IMPL(PeVertcs, vertcs, pe_vertcs_t)
PE_WRAPPER_AUTH_IMPL(PeVertcs, vertcs, pe_vertcs_t)
PE_WRAPPER_METADATA_IMPL(PeVertcs, vertcs, pe_vertcs_t)
PeVertcs *PeVertcs::fromArgs(const char *name, PeHVDatum *datum, PeParameter **parameters, PeLinunit *unit) {
  // As in the other fromArgs functions, the error record is local and only a null result shows the
  // failure.
  pe_errext_t err;
  return wrap<PeVertcs>(pe_vertcs_new_errext(
      name, obj<void>(datum), reinterpret_cast<pe_parameter_t **>(parameters), obj<pe_unit_t>(unit), &err));
}
// The datum travels as an untyped pointer here and in fromArgs, unlike the unit, which has a fixed
// engine type.
PeHVDatum *PeVertcs::getHVDatum() { return wrap<PeHVDatum>(pe_vertcs_hvdatum(obj<pe_vertcs_t>(this))); }
PeLinunit *PeVertcs::getUnit() { return wrap<PeLinunit>(pe_vertcs_unit(obj<pe_vertcs_t>(this))); }
PeParameter **PeVertcs::getParameters() {
  return reinterpret_cast<PeParameter **>(pe_vertcs_parameters_ptr(obj<pe_vertcs_t>(this)));
}
// A vertical system has one unit to replace, so this takes a single linear unit where PeProjcs
// takes a linear and an angular one.
PeVertcs *PeVertcs::cloneAlterUnit(PeLinunit *unit) {
  return wrap<PeVertcs>(pe_vertcs_clone_alterunits(obj<pe_vertcs_t>(this), obj<pe_unit_t>(unit)));
}

// PeHVCoordsys
PE_WRAPPER_COMMON_IMPL(PeHVCoordsys, hvcoordsys, pe_hvcoordsys_t)
PE_WRAPPER_AUTH_IMPL(PeHVCoordsys, hvcoordsys, pe_hvcoordsys_t)
PE_WRAPPER_METADATA_IMPL(PeHVCoordsys, hvcoordsys, pe_hvcoordsys_t)
PeHVCoordsys *PeHVCoordsys::fromArgs(const char *name, PeCoordsys *coordsys, PeVertcs *vertcs) {
  // The horizontal part is passed on untyped, as PeCoordsys stands for more than one kind of
  // system, while the vertical part has the fixed type pe_vertcs_t. Diagnostics stay in this local
  // record.
  pe_errext_t err;
  return wrap<PeHVCoordsys>(
      pe_hvcoordsys_new_extended_errext(name, obj<void>(coordsys), obj<pe_vertcs_t>(vertcs), &err));
}
// The result has the generic wrapper type, so getType tells which kind of system it is.
PeCoordsys *PeHVCoordsys::getCoordsys() {
  return wrap<PeCoordsys>(pe_hvcoordsys_coordsys(obj<pe_hvcoordsys_t>(this)));
}
PeVertcs *PeHVCoordsys::getVertcs() {
  return wrap<PeVertcs>(pe_hvcoordsys_vertcs(obj<pe_hvcoordsys_t>(this)));
}

}  // namespace WEXO_Torvik_PE
