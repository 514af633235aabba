// Set-up of the factory and the creation of objects by type and code.
#include "factory/factory_impl.h"
#include "pe/pe_strings.h"
#include "pe/pe_synonyms.h"

#include <atomic>
#include <mutex>

namespace {

// pe_factory_init and pe_factory_uninit run under this lock, so that threads
// making their first factory call at once initialise once and none goes on
// before the synonym callbacks are in place; g_ready lets later calls skip
// the lock. It is recursive so that a database driver's open may use the
// factory without deadlock.
std::recursive_mutex g_init_mutex;
std::atomic<bool> g_ready{false};
bool g_exit_registered = false;  // guarded by g_init_mutex

// The text writers ask for a canonical name's written form and expect the
// name back, the written form in the synonym buffer. The factory's lookup
// by name fills its buffers the other way round (written form first), so
// its answer is put in the writers' order here.
const char *synonym_by_name_for_writers(int type, const char *name, const char *context, char *fallback,
                                        char *out_syn) {
  char written[PE_NAME_LEN] = {0};
  char stored[PE_NAME_LEN] = {0};
  if (pe_factory_synonym_lookup_by_name(type, name, context, written, stored) != written) return name;
  // The stored name is given only for rows whose written form may be used.
  if (out_syn && stored[0]) pe_strncpy(out_syn, written, PE_NAME_LEN);
  if (!fallback) return name;
  pe_strncpy(fallback, stored[0] ? stored : name, PE_NAME_LEN);
  return fallback;
}

}  // namespace

namespace pe_factory_impl {

// The stack may also be closed by pe_database_uninit directly; then the next
// factory call initialises again, as the first one did. A stack that another
// thread's first query is still building counts as initialised for
// pe_factory_init, so the factory then waits for it to be complete.
void ensure_init() {
  if (!g_ready.load(std::memory_order_acquire) || !pe_database_is_init()) pe_factory_init(nullptr, 1);
  pe_dbstack::ensure_init();
}

bool list_kind(int type) {
  switch (type) {
    case PE_TYPE_METHOD:
    case PE_TYPE_HTMETHOD:
    case PE_TYPE_PROJECTION:
    case PE_TYPE_PARAMETER:
    case PE_TYPE_VTMETHOD:
      return true;
    default:
      return false;
  }
}

int parts(int type, bool units_angular_first, int out[2]) {
  switch (type) {
    case PE_TYPE_COORDSYS:
      out[0] = PE_TYPE_GEOGCS;
      out[1] = PE_TYPE_PROJCS;
      return 2;
    case PE_TYPE_HVDATUM:
      out[0] = PE_TYPE_DATUM;
      out[1] = PE_TYPE_VDATUM;
      return 2;
    case PE_TYPE_UNIT:
      out[0] = units_angular_first ? PE_TYPE_ANGUNIT : PE_TYPE_LINUNIT;
      out[1] = units_angular_first ? PE_TYPE_LINUNIT : PE_TYPE_ANGUNIT;
      return 2;
    case 0:
      return 0;
    default:
      out[0] = type;
      return 1;
  }
}

int bit_count(int mask) {
  int n = 0;
  for (int b = 0; b <= 26; ++b)
    if (mask & (1 << b)) ++n;
  return n;
}

}  // namespace pe_factory_impl

extern "C" {

int pe_factory_init(const char *list, int at_exit) {
  std::lock_guard<std::recursive_mutex> lock(g_init_mutex);
  if (pe_database_is_init()) {
    g_ready.store(true, std::memory_order_release);
    return 1;
  }
  const int failures = pe_database_init(list, 0);
  pe_synonym_set_cb(pe_factory_synonym_lookup_by_synonym, synonym_by_name_for_writers);
  if (at_exit && !g_exit_registered) {
    g_exit_registered = true;
    pe_atexit(pe_factory_uninit);
  }
  g_ready.store(true, std::memory_order_release);
  return failures > 0 ? -failures : 1;
}

void pe_factory_uninit(void) {
  std::lock_guard<std::recursive_mutex> lock(g_init_mutex);
  g_ready.store(false, std::memory_order_relaxed);
  pe_database_uninit();
  pe_synonym_set_cb(nullptr, nullptr);
}

void *pe_factory_by_type_errext(int type, int code, pe_errext_t *err) {
  pe_err_clear(err);
  pe_factory_impl::ensure_init();
  if (type == 0) {
    const int mask = pe_factory_coderanges_mask(PE_FACTORY_KINDS, code);
    const int n = pe_factory_impl::bit_count(mask);
    if (n != 1) {
      pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY,
                 n == 0 ? PE_ERR_NO_RANGE_MATCHES : PE_ERR_MULTIPLE_RANGE_MATCHES,
                 "pe_factory_by_type_errext", 'd', code);
      return nullptr;
    }
    type = mask;
  } else if (!pe_factory_coderanges_check_type(type, code)) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY,
               PE_ERR_FACTORY_CODE_IS_NOT_IN_RANGE_FOR_OBJECT, "pe_factory_by_type_errext", 'd', code);
    return nullptr;
  }
  return pe_factory_create_by_type(type, code, err);
}

void *pe_factory_by_type(int type, int code) { return pe_factory_by_type_errext(type, code, nullptr); }
void *pe_factory(int code) { return pe_factory_by_type_errext(0, code, nullptr); }
void *pe_factory_errext(int code, pe_errext_t *err) { return pe_factory_by_type_errext(0, code, err); }

#define PE_FACTORY_KIND(kind, T, TYPE)                                       \
  T *pe_factory_##kind(int code) {                                           \
    return static_cast<T *>(pe_factory_by_type_errext(TYPE, code, nullptr)); \
  }                                                                          \
  T *pe_factory_##kind##_errext(int code, pe_errext_t *err) {                \
    return static_cast<T *>(pe_factory_by_type_errext(TYPE, code, err));     \
  }
PE_FACTORY_KIND(geogcs, pe_geogcs_t, PE_TYPE_GEOGCS)
PE_FACTORY_KIND(projcs, pe_projcs_t, PE_TYPE_PROJCS)
PE_FACTORY_KIND(vertcs, pe_vertcs_t, PE_TYPE_VERTCS)
PE_FACTORY_KIND(geoxyzcs, pe_geoxyzcs_t, PE_TYPE_GEOXYZCS)
PE_FACTORY_KIND(hvcoordsys, pe_hvcoordsys_t, PE_TYPE_HVCOORDSYS)
PE_FACTORY_KIND(datum, pe_datum_t, PE_TYPE_DATUM)
PE_FACTORY_KIND(vdatum, pe_vdatum_t, PE_TYPE_VDATUM)
PE_FACTORY_KIND(geogtran, pe_geogtran_t, PE_TYPE_GEOGTRAN)
PE_FACTORY_KIND(verttran, pe_verttran_t, PE_TYPE_VERTTRAN)
PE_FACTORY_KIND(angunit, pe_angunit_t, PE_TYPE_ANGUNIT)
PE_FACTORY_KIND(linunit, pe_linunit_t, PE_TYPE_LINUNIT)
PE_FACTORY_KIND(areaunit, pe_areaunit_t, PE_TYPE_AREAUNIT)
PE_FACTORY_KIND(primem, pe_primem_t, PE_TYPE_PRIMEM)
PE_FACTORY_KIND(spheroid, pe_spheroid_t, PE_TYPE_SPHEROID)
PE_FACTORY_KIND(method, pe_method_t, PE_TYPE_METHOD)
PE_FACTORY_KIND(htmethod, pe_htmethod_t, PE_TYPE_HTMETHOD)
PE_FACTORY_KIND(vtmethod, pe_vtmethod_t, PE_TYPE_VTMETHOD)
PE_FACTORY_KIND(projection, pe_projection_t, PE_TYPE_PROJECTION)
PE_FACTORY_KIND(parameter, pe_parameter_t, PE_TYPE_PARAMETER)
PE_FACTORY_KIND(coordsys, void, PE_TYPE_COORDSYS)
PE_FACTORY_KIND(hvdatum, void, PE_TYPE_HVDATUM)
PE_FACTORY_KIND(unit, pe_unit_t, PE_TYPE_UNIT)
#undef PE_FACTORY_KIND

}  // extern "C"
