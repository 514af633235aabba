// Mercator's other written forms read into the engine's own projections
// (see mercator_forms.h).
#include "coordsys/mercator_forms.h"

#include "coordsys/coordsys_impl.h"
#include "parameters/projection_impl.h"
#include "pe/pe_numbers.h"
#include "pe/pe_strings.h"
#include "pe/projection_list.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int slot(const char *name) { return pe_parmlist_from_name(name)->index; }

// The number after "+key=" in a PROJ4 text, or NaN when the key is absent.
double proj4_number(const char *text, const char *key) {
  const size_t n = std::strlen(key);
  for (const char *p = text; (p = std::strstr(p, key)); p += n)
    if ((p == text || p[-1] == ' ') && p[n] == '=') return std::strtod(p + n + 1, nullptr);
  return std::nan("");
}

bool proj4_has(const char *text, const char *word) {
  const size_t n = std::strlen(word);
  for (const char *p = text; (p = std::strstr(p, word)); p += n)
    if ((p == text || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// True when the extension projects on the sphere of the datum's semi-major
// axis with no datum shift: the datum's coordinates are taken as the
// sphere's, which is web map Mercator on an ellipsoidal datum.
bool on_datum_sphere(const char *proj4, const pe_spheroid_t *s) {
  if (!proj4 || !proj4_has(proj4, "+proj=merc") || !proj4_has(proj4, "+nadgrids=@null")) return false;
  double a = proj4_number(proj4, "+a"), b = proj4_number(proj4, "+b");
  if (std::isnan(a)) a = b = proj4_number(proj4, "+R");
  return s->flattening != 0.0 && a == b && pe_double_eq(a, s->axis);
}

void replace(pe_parameter_t *parms[PE_PARM_MAX], const char *name, double value) {
  pe_parameter_t *&p = parms[slot(name)];
  pe_parameter_del(p);
  p = pe_parameter_new(name, value);
}

void drop(pe_parameter_t *parms[PE_PARM_MAX], int i) {
  pe_parameter_del(parms[i]);
  parms[i] = nullptr;
}

}  // namespace

namespace pe_impl {

void settle_mercator_forms(const pe_geogcs_t *geogcs, const char *proj4, pe_projection_t **projection,
                           pe_parameter_t *parms[PE_PARM_MAX]) {
  if (!geogcs || !*projection || pe_strcmp_ci((*projection)->hdr.name, "Mercator") != 0) return;
  const int scale = slot("Scale_Factor"), parallel = slot("Standard_Parallel_1");
  const int origin = slot("Latitude_Of_Origin");
  if (!parms[scale] || parms[parallel]) return;
  const double k0 = parms[scale]->value;
  if (!(k0 > 0.0 && k0 <= 1.0) || (parms[origin] && parms[origin]->value != 0.0)) return;
  const pe_spheroid_t *s = geogcs->datum->spheroid;
  const bool sphere_of_datum = on_datum_sphere(proj4, s);
  if (sphere_of_datum) {
    pe_projection_t *auxiliary = pe_projlist_projection_from_name("Mercator_Auxiliary_Sphere", nullptr);
    if (!auxiliary) return;
    pe_projection_del(*projection);
    *projection = auxiliary;
    replace(parms, "Auxiliary_Sphere_Type", 0.0);
  }
  // The parallel whose scale is k0 along the equator's: cos phi1 / w(phi1) =
  // k0 on the projection's surface.
  const double e2 = sphere_of_datum ? 0.0 : s->flattening * (2.0 - s->flattening);
  const double k2 = k0 * k0;
  const double phi1 = std::asin(std::sqrt(std::fmax(0.0, (1.0 - k2) / (1.0 - k2 * e2))));
  replace(parms, "Standard_Parallel_1", phi1 / geogcs->unit->factor);
  drop(parms, scale);
  drop(parms, origin);
}

}  // namespace pe_impl
