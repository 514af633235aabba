// Assembling objects from definition records: every component is made by
// code through the factory itself, so that its own record, code changes and
// display name apply.
#include "factory/factory_impl.h"
#include "pe/pe_authority.h"
#include "pe/pe_geoxyzcs.h"
#include "pe/pe_memory.h"
#include "pe/pe_strings.h"
#include "pe/pe_transform.h"
#include "pe/pe_units.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Makes objects from codes: pe_factory_create_by_type finds the record, and
// pe_factory_create_obj_by_type turns it into an object, either by parsing its definition text or
// through build. For its components build calls pe_factory_create_by_type again, so creation
// recurses until it reaches kinds without components, such as units and spheroids. Parts owns the
// components until a finished object takes them over, which lets build leave at any point without
// freeing anything itself.
constexpr int DATASET_PARM = 100047;

// Components made so far; freed unless the object takes them over. The
// parameter slots are cleared on first use only: most kinds have none, and
// every component of a projected system passes through here.
class Parts {
 public:
  ~Parts() {
    if (kept_) return;
    for (int i = 0; i < n_; ++i) pe_object_del(objs_[i]);
    // Unused slots hold indeterminate pointers, so they may be read only after parms() has cleared
    // them.
    if (parms_used_)
      for (pe_parameter_t *p : parms_) pe_parameter_del(p);
  }
  void *add(void *obj) {
    // Null is passed through without being stored, so callers can test the result directly and the
    // destructor sees only real objects.
    if (obj) objs_[n_++] = obj;
    return obj;
  }
  pe_parameter_t **parms() {
    if (!parms_used_) {
      std::fill(std::begin(parms_), std::end(parms_), nullptr);
      parms_used_ = true;
    }
    return parms_;
  }
  void keep() { kept_ = true; }

 private:
  // add does not check the bound, so the array must hold as many components as the largest case in
  // build adds; a vertical transformation needs four.
  void *objs_[6];
  int n_ = 0;
  pe_parameter_t *parms_[PE_PARM_MAX];
  bool parms_used_ = false;
  bool kept_ = false;
};

void *component(Parts &parts, int type, int code, pe_errext_t *err) {
  // The component belongs to parts from here on, even if a later step fails.
  return parts.add(pe_factory_create_by_type(type, code, err));
}

bool make_parms(Parts &parts, const pe_db_parm_t *slots, pe_errext_t *err) {
  for (int i = 0; i < PE_PARM_MAX; ++i) {
    // Code 0 marks an unused slot, which stays null. Slots keep their index, so a parameter in
    // record slot 3 ends up in slot 3 of the array.
    if (slots[i].code == 0) continue;
    parts.parms()[i] = pe_parmlist_parameter_from_code_value(slots[i].code, slots[i].value, err);
    // Parameters made before the failing one are already in parts and are freed with it.
    if (!parts.parms()[i]) return false;
  }
  return true;
}

// The data set of a grid transformation travels as the name of the slot-15
// parameter.
bool set_dataset(Parts &parts, const char *dataset, pe_errext_t *err) {
  if (!dataset[0]) return true;
  // A reference to the slot itself, so a parameter made here is owned by parts at once. If the
  // record already filled slot 15, that parameter is kept and only its name is replaced.
  pe_parameter_t *&p = parts.parms()[15];
  if (!p) p = pe_parmlist_parameter_from_code(DATASET_PARM, err);
  return p && pe_parameter_name_set(p, dataset) == 1;
}

void *build(int type, const pe_db_rec_t *rec, pe_errext_t *err) {
  const char *name = rec->name;
  Parts parts;
  void *obj = nullptr;
  switch (type) {
    case PE_TYPE_GEOGCS: {
      const pe_db_geogcs_t &d = rec->data.geogcs;
      auto *datum = static_cast<pe_datum_t *>(component(parts, PE_TYPE_DATUM, d.datum, err));
      // Each component is made only if the one before it succeeded. This also protects the error
      // report: pe_factory_create_by_type clears err on entry, so going on after a failure would
      // erase its cause.
      auto *primem =
          datum ? static_cast<pe_primem_t *>(component(parts, PE_TYPE_PRIMEM, d.primem, err)) : nullptr;
      auto *unit =
          primem ? static_cast<pe_unit_t *>(component(parts, PE_TYPE_ANGUNIT, d.unit, err)) : nullptr;
      if (unit) obj = pe_geogcs_new_errext(name, datum, primem, unit, err);
      break;
    }
    case PE_TYPE_PROJCS: {
      const pe_db_projcs_t &d = rec->data.projcs;
      auto *gcs = static_cast<pe_geogcs_t *>(component(parts, PE_TYPE_GEOGCS, d.geogcs, err));
      auto *prj =
          gcs ? static_cast<pe_projection_t *>(component(parts, PE_TYPE_PROJECTION, d.projection, err))
              : nullptr;
      auto *unit = prj ? static_cast<pe_unit_t *>(component(parts, PE_TYPE_LINUNIT, d.unit, err)) : nullptr;
      // parts.parms() gives a cleared array even if no slot of the record is used, so the
      // constructor gets valid or null entries only.
      if (unit && make_parms(parts, d.parm, err))
        obj = pe_projcs_new_errext(name, gcs, prj, parts.parms(), unit, err);
      break;
    }
    case PE_TYPE_GEOXYZCS: {
      const pe_db_geoxyzcs_t &d = rec->data.geoxyzcs;
      auto *gcs = static_cast<pe_geogcs_t *>(component(parts, PE_TYPE_GEOGCS, d.geogcs, err));
      auto *unit = gcs ? static_cast<pe_unit_t *>(component(parts, PE_TYPE_LINUNIT, d.unit, err)) : nullptr;
      if (unit) obj = pe_geoxyzcs_new_errext(name, gcs, unit, err);
      break;
    }
    case PE_TYPE_VERTCS: {
      const pe_db_vertcs_t &d = rec->data.vertcs;
      // The record does not say which kind of datum the code means; the combined type lets the
      // lookup decide between a horizontal and a vertical one.
      void *datum = component(parts, PE_TYPE_HVDATUM, d.hvdatum, err);
      auto *unit = datum ? static_cast<pe_unit_t *>(component(parts, PE_TYPE_LINUNIT, d.unit, err)) : nullptr;
      if (unit && make_parms(parts, d.parm, err))
        obj = pe_vertcs_new_errext(name, datum, parts.parms(), unit, err);
      break;
    }
    case PE_TYPE_HVCOORDSYS: {
      const pe_db_hvcoordsys_t &d = rec->data.hvcoordsys;
      // Either half may be absent, marked by code 0, but not both. A half that is named and cannot
      // be made ends the case, so that a system missing one of its parts is not passed off as
      // complete.
      if (d.coordsys == 0 && d.vertcs == 0) break;
      void *cs = d.coordsys ? component(parts, PE_TYPE_COORDSYS, d.coordsys, err) : nullptr;
      if (d.coordsys && !cs) break;
      auto *vcs =
          d.vertcs ? static_cast<pe_vertcs_t *>(component(parts, PE_TYPE_VERTCS, d.vertcs, err)) : nullptr;
      if (d.vertcs && !vcs) break;
      obj = pe_hvcoordsys_new_extended_errext(name, cs, vcs, err);
      break;
    }
    case PE_TYPE_DATUM: {
      auto *sph =
          static_cast<pe_spheroid_t *>(component(parts, PE_TYPE_SPHEROID, rec->data.datum.spheroid, err));
      if (sph) obj = pe_datum_new_errext(name, sph, err);
      break;
    }
    case PE_TYPE_VDATUM:
      obj = pe_vdatum_new_errext(name, err);
      break;
    case PE_TYPE_GEOGTRAN: {
      const pe_db_geogtran_t &d = rec->data.geogtran;
      auto *g1 = static_cast<pe_geogcs_t *>(component(parts, PE_TYPE_GEOGCS, d.geogcs1, err));
      auto *g2 = g1 ? static_cast<pe_geogcs_t *>(component(parts, PE_TYPE_GEOGCS, d.geogcs2, err)) : nullptr;
      auto *m = g2 ? static_cast<pe_method_t *>(component(parts, PE_TYPE_METHOD, d.method, err)) : nullptr;
      // The data set comes after the parameters because it may rename the one that make_parms put
      // in slot 15.
      if (m && make_parms(parts, d.parm, err) && set_dataset(parts, d.dataset, err))
        obj = pe_geogtran_new_errext(name, g1, g2, m, parts.parms(), err);
      break;
    }
    case PE_TYPE_VERTTRAN: {
      const pe_db_verttran_t &d = rec->data.verttran;
      // The geographic system is optional: code 0 passes null on, while a code that cannot be made
      // stops the case.
      void *gcs = d.geogcs ? component(parts, PE_TYPE_GEOGCS, d.geogcs, err) : nullptr;
      if (d.geogcs && !gcs) break;
      auto *v1 = static_cast<pe_vertcs_t *>(component(parts, PE_TYPE_VERTCS, d.vertcs1, err));
      auto *v2 = v1 ? static_cast<pe_vertcs_t *>(component(parts, PE_TYPE_VERTCS, d.vertcs2, err)) : nullptr;
      auto *m =
          v2 ? static_cast<pe_vtmethod_t *>(component(parts, PE_TYPE_VTMETHOD, d.vtmethod, err)) : nullptr;
      if (m && make_parms(parts, d.parm, err) && set_dataset(parts, d.dataset, err))
        obj = pe_verttran_new_errext(name, gcs, v1, v2, m, parts.parms(), err);
      break;
    }
    case PE_TYPE_LINUNIT:
    case PE_TYPE_AREAUNIT: {
      const pe_db_unit_t &d = rec->data.unit;
      pe_unit_t *u = type == PE_TYPE_LINUNIT
                         ? pe_linunit_ext_new_errext(name, d.display, d.plural, d.abbr, d.factor, err)
                         : pe_areaunit_ext_new_errext(name, d.display, d.plural, d.abbr, d.factor, err);
      // The reference code is not among the constructor's arguments, so it is set afterwards.
      // Angular units below have no such step.
      if (u && type == PE_TYPE_LINUNIT) pe_linunit_set_refcode(u, d.refcode, d.display, d.plural, d.abbr);
      if (u && type == PE_TYPE_AREAUNIT) pe_areaunit_set_refcode(u, d.refcode, d.display, d.plural, d.abbr);
      obj = u;
      break;
    }
    case PE_TYPE_ANGUNIT: {
      const pe_db_unit_t &d = rec->data.unit;
      obj = pe_angunit_ext_new_errext(name, d.display, d.plural, d.abbr, d.factor, err);
      break;
    }
    case PE_TYPE_PRIMEM:
      obj = pe_primem_new_errext(name, rec->data.primem.longitude, err);
      break;
    case PE_TYPE_SPHEROID:
      obj = pe_spheroid_new_errext(name, rec->data.spheroid.axis, rec->data.spheroid.flattening, err);
      break;
    case PE_TYPE_METADATA: {
      const pe_db_metadata_t &d = rec->data.metadata;
      obj = pe_metadata_new_errext(name, &d.extent, d.accuracy, d.areacode, err);
      break;
    }
    case PE_TYPE_METHOD:
      // Kinds kept in built-in lists need nothing from the record but its code, which is the first
      // data word.
      obj = pe_methlist_method_from_code(rec->data.words[0], err);
      break;
    case PE_TYPE_HTMETHOD:
      obj = pe_htmethlist_htmethod_from_code(rec->data.words[0], err);
      break;
    case PE_TYPE_PROJECTION:
      obj = pe_projlist_projection_from_code(rec->data.words[0], err);
      break;
    case PE_TYPE_PARAMETER:
      obj = pe_parmlist_parameter_from_code(rec->data.words[0], err);
      break;
    case PE_TYPE_VTMETHOD:
      obj = pe_vtmethlist_vtmethod_from_code(rec->data.words[0], err);
      break;
    default:
      break;
  }
  // Without an object the components stay with parts, whose destructor frees them on return.
  if (obj) parts.keep();
  return obj;
}

}  // namespace

extern "C" {

void *pe_factory_create_obj_by_type(int type, pe_db_rec_t *rec, pe_errext_t *err) {
  if (!rec) return nullptr;
  // A definition text takes precedence over the data fields; build runs only when the text is
  // empty.
  void *obj =
      rec->text[0] ? pe_object_from_string_by_type_errext(type, rec->text, err) : build(type, rec, err);
  if (!obj) return nullptr;
  // The first data word holds the code for each kind of record, so one line serves them all. Code
  // and status are set here for parsed and built objects alike.
  pe_object_code_set(obj, rec->data.words[0], rec->dbid, rec->auth_name, rec->auth_version);
  pe_object_status_set(obj, rec->status);
  return obj;
}

void *pe_factory_create_by_type(int type, int code, pe_errext_t *err) {
  pe_err_clear(err);
  pe_dbstack::Fixed_state state;
  bool keep = false;
  if (pe_factory_impl::keeps_systems(type)) {
    pe_factory_impl::ensure_init();
    // keep stays false for kinds that are not kept and when no fixed state is available; then
    // neither the kept copies nor keep_system are used. The same state serves both calls, so an
    // object is stored under the state taken before its record was read.
    keep = pe_dbstack::fixed_state(&state);
    if (keep)
      if (void *copy = pe_factory_impl::kept_system(state, type, code, err)) return copy;
  }
  // The record stays on the stack (four nested levels at most, for a
  // projected system's spheroid) and is only read here, so the lookup
  // clears the parts that are read rather than all of it.
  pe_db_rec_t rec;
  // found is the kind of the record, which can differ from type: asking for PE_TYPE_COORDSYS may
  // find a geographic or a projected system.
  const int found = pe_factory_impl::find_by_code(type, code, &rec, pe_dbstack::Clear::read_fields);
  if (!found) return nullptr;
  // An object is kept only after passing this test, so returning a kept copy above does not bypass
  // it.
  if (rec.status & PE_STATUS_DONOTUSE) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_DATABASE, PE_ERR_CODE_MARKED_DO_NOT_USE,
               "pe_factory_create_by_type", 'd', code);
    return nullptr;
  }
  // found is passed rather than type, because build has no case for combined types such as
  // PE_TYPE_COORDSYS and would return null.
  void *obj = pe_factory_create_obj_by_type(found, &rec, err);
  // The display name is set before the object is kept, so that it is part of what keep_system is
  // given.
  if (obj && rec.uname[0]) pe_object_uname_set(obj, rec.uname);
  // A definition text may be read differently once the synonyms change.
  if (obj && keep && found == type && !rec.text[0]) pe_factory_impl::keep_system(state, type, code, obj);
  return obj;
}

}  // extern "C"
