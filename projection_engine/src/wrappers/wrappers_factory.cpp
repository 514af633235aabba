// The factory, code-change and transformation-list classes.
#include "pe/pe_factory.h"
#include "pe/pe_gtlist.h"
#include "wrappers/wrapper_support.h"

#include "pe/pe_factory_wrappers.h"

#include <cstring>

namespace WEXO_Torvik_PE {

using pe_wrap::obj;
using pe_wrap::wrap;

// Gives C++ callers a class-shaped view of the C factory, code-change and transformation-list
// functions. Calls that take or return objects use obj to turn a wrapper pointer into the C
// pointer and wrap to turn the C result back into a wrapper. Code-change records and list entries
// take a shorter path: their C++ classes are laid over the C structs and are cast in place. That
// is why the sizes are compared here; the check covers size only, so member order and types must
// be kept in step by hand.
static_assert(sizeof(PeFactoryCodechange) == sizeof(pe_factory_codechange_t), "code-change record layout");
static_assert(sizeof(PeGTlistExtendedEntry) == sizeof(pe_gtlist_extended_t), "list entry layout");
static_assert(sizeof(PeGTlistExtendedGTs) == sizeof(pe_gtlist_extended_gts_t), "list step layout");

// The second argument is fixed at 1, so callers choose only the databases.
int PeFactory::initialize(const char *databases) { return pe_factory_init(databases, 1); }
void PeFactory::uninitialize() { pe_factory_uninit(); }
// The object goes over as an untyped pointer, so any PeObject can be asked for its type; the same
// holds for getCode, getAuthority and validateCodes.
int PeFactory::getType(PeObject *o) { return pe_factory_type(obj<void>(o)); }
int PeFactory::getCode(PeObject *o) { return pe_factory_code(obj<void>(o)); }
PeAuthority *PeFactory::getAuthority(PeObject *o) {
  return wrap<PeAuthority>(pe_factory_authority(obj<void>(o)));
}
int PeFactory::validateCodes(PeObject *o) { return pe_factory_code_validate(obj<void>(o)); }
PeObject *PeFactory::fromName(int type, const char *text) {
  return wrap<PeObject>(pe_factory_object_from_string_by_type(type, text));
}
int PeFactory::count(int type) { return pe_factory_count(type); }
PeObject *PeFactory::factoryByType(int type, int code) {
  return wrap<PeObject>(pe_factory_by_type(type, code));
}

// Defines one lookup by code. The kind serves both as the method name and as the tail of the C
// function name, so geogcs with PeGeogcs becomes PeFactory::geogcs(code), which wraps
// pe_factory_geogcs(code).
#define PE_FACTORY_MEMBER(kind, Cls) \
  Cls *PeFactory::kind(int code) { return wrap<Cls>(pe_factory_##kind(code)); }
// Kinds paired with PeObject, such as vdatum and verttran, return the general type. Each line here
// needs a matching declaration in PeFactory, because these are out-of-class definitions.
PE_FACTORY_MEMBER(geogcs, PeGeogcs)
PE_FACTORY_MEMBER(projcs, PeProjcs)
PE_FACTORY_MEMBER(coordsys, PeCoordsys)
PE_FACTORY_MEMBER(vertcs, PeVertcs)
PE_FACTORY_MEMBER(geoxyzcs, PeObject)
PE_FACTORY_MEMBER(hvcoordsys, PeHVCoordsys)
PE_FACTORY_MEMBER(datum, PeDatum)
PE_FACTORY_MEMBER(vdatum, PeObject)
PE_FACTORY_MEMBER(hvdatum, PeHVDatum)
PE_FACTORY_MEMBER(geogtran, PeGeogtran)
PE_FACTORY_MEMBER(verttran, PeObject)
PE_FACTORY_MEMBER(angunit, PeAngunit)
PE_FACTORY_MEMBER(linunit, PeLinunit)
PE_FACTORY_MEMBER(areaunit, PeAreaunit)
PE_FACTORY_MEMBER(unit, PeUnit)
PE_FACTORY_MEMBER(primem, PePrimem)
PE_FACTORY_MEMBER(spheroid, PeSpheroid)
PE_FACTORY_MEMBER(method, PeMethod)
PE_FACTORY_MEMBER(htmethod, PeObject)
PE_FACTORY_MEMBER(vtmethod, PeObject)
PE_FACTORY_MEMBER(projection, PeProjection)
PE_FACTORY_MEMBER(parameter, PeParameter)
#undef PE_FACTORY_MEMBER

PeMetadata *PeFactory::metadata(int type, int code) {
  return wrap<PeMetadata>(pe_factory_metadata(type, code));
}
// Linear and area units share the C type pe_unit_t, so only the wrapper classes tell them apart at
// compile time.
PeAreaunit *PeFactory::linunitToAreaunit(PeLinunit *u) {
  return wrap<PeAreaunit>(pe_factory_linunit_to_areaunit(obj<pe_unit_t>(u)));
}
PeLinunit *PeFactory::areaunitToLinunit(PeAreaunit *u) {
  return wrap<PeLinunit>(pe_factory_areaunit_to_linunit(obj<pe_unit_t>(u)));
}

// Writing the terminator into the first byte is enough to make both texts empty strings; the rest
// of each buffer is not set here.
PeFactoryCodechange::PeFactoryCodechange() : type_(0), code_(0) {
  auth_name_[0] = '\0';
  auth_ver_[0] = '\0';
}

namespace {
// Views the caller's object as the C record without copying, which relies on the size check above
// and on equal member order.
pe_factory_codechange_t *rec(PeFactoryCodechange &c) {
  return reinterpret_cast<pe_factory_codechange_t *>(&c);
}
}  // namespace

// Both records are passed in place, so whatever the lookup writes lands directly in the caller's
// objects. The ForOld and ForNew variants differ only in the C lookup they call.
int PeFactoryCodechange::queryChange(int type, int code, PeFactoryCodechange &o, PeFactoryCodechange &n) {
  return pe_factory_codechange_lookup(type, code, rec(o), rec(n));
}
int PeFactoryCodechange::queryChangeForOld(int type, int code, PeFactoryCodechange &o,
                                           PeFactoryCodechange &n) {
  return pe_factory_codechange_lookup_old(type, code, rec(o), rec(n));
}
int PeFactoryCodechange::queryChangeForNew(int type, int code, PeFactoryCodechange &o,
                                           PeFactoryCodechange &n) {
  return pe_factory_codechange_lookup_new(type, code, rec(o), rec(n));
}

// Hands this one entry to the C library, so the pointer must not be used afterwards. The static
// overload takes a list pointer and calls the list deleter instead.
void PeGTlistExtendedEntry::Delete() {
  pe_factory_gtlist_ext_entry_del(reinterpret_cast<pe_gtlist_extended_t *>(this));
}
void PeGTlistExtendedEntry::Delete(PeGTlistExtendedEntry *list) {
  pe_factory_gtlist_ext_del(reinterpret_cast<pe_gtlist_extended_t *>(list));
}

namespace {
// A null extent stays null here, because calling getObj on a null pointer would be undefined.
pe_gcs_extent_t *extent_of(PeGCSExtent *e) { return e ? e->getObj() : nullptr; }
PeGTlistExtendedEntry *entry_of(pe_gtlist_extended_t *e) {
  return reinterpret_cast<PeGTlistExtendedEntry *>(e);
}
}  // namespace

PeGTlistExtendedEntry *PeGTlistExtended::getGTlist(PeCoordsys *cs1, PeCoordsys *cs2, int steps, int mode,
                                                   PeGCSExtent *area, PeInteger *count) {
  // The null directory makes this a seven-argument call, so it picks the overload below and does
  // not recurse.
  return getGTlist(cs1, cs2, steps, mode, nullptr, area, count);
}
PeGTlistExtendedEntry *PeGTlistExtended::getGTlist(PeCoordsys *cs1, PeCoordsys *cs2, int steps, int mode,
                                                   const char *directory, PeGCSExtent *area,
                                                   PeInteger *count) {
  return entry_of(pe_factory_gtlist_extended(obj<void>(cs1), obj<void>(cs2), steps, mode, directory,
                                             extent_of(area), count));
}
// Takes the same inputs as getGTlist but has no count to report; the short form again supplies a
// null directory.
PeGTlistExtendedEntry *PeGTlistExtended::find(PeCoordsys *cs1, PeCoordsys *cs2, int steps, int mode,
                                              PeGCSExtent *area) {
  return find(cs1, cs2, steps, mode, nullptr, area);
}
PeGTlistExtendedEntry *PeGTlistExtended::find(PeCoordsys *cs1, PeCoordsys *cs2, int steps, int mode,
                                              const char *directory, PeGCSExtent *area) {
  return entry_of(
      pe_factory_gtlist_find(obj<void>(cs1), obj<void>(cs2), steps, mode, directory, extent_of(area)));
}
PeGTlistExtendedEntry *PeGTlistExtended::construct(PeCoordsys *cs1, PeCoordsys *cs2,
                                                   PeGeogtran **transformations, int n) {
  // The array is reinterpreted as a whole, not converted element by element. This works only while
  // a PeGeogtran pointer holds the same address as its pe_geogtran_t. The caller must supply at
  // least n elements.
  return entry_of(pe_factory_gtlist_construct(obj<void>(cs1), obj<void>(cs2),
                                              reinterpret_cast<pe_geogtran_t **>(transformations), n));
}
// Points and heights are passed without a copy, so results written by the C function appear in the
// caller's arrays.
int PeGTlistExtended::geogToGeog(PeGTlistExtendedEntry *entry, int n, double points[][2], double *heights,
                                 int direction) {
  return pe_factory_gtlist_geog_to_geog(reinterpret_cast<pe_gtlist_extended_t *>(entry), n, points, heights,
                                        direction);
}

}  // namespace WEXO_Torvik_PE
