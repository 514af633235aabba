// Codes of objects: code changes in either direction, finding the code of an
// object that has none, counting objects without code, authorities and
// metadata by code.
#include "factory/factory_impl.h"
#include "pe/pe_authority.h"
#include "pe/pe_geoxyzcs.h"
#include "pe/pe_memory.h"
#include "pe/pe_strings.h"
#include "pe/pe_transform.h"
#include "pe/pe_units.h"

#include <cstring>

namespace {

// Answers questions about object codes on top of the factory's lookups and the database search.
// The three code-change functions share codechange and differ only in which side of a change
// record the given code is matched against. pe_factory_code serves most of the rest: it identifies
// an uncoded object by name and definition and writes the result into the object, so validation
// and the authority query can also modify what they are given. Metadata is looked up separately,
// by type and code.
void fill(pe_factory_codechange_t *r, int type, int code) {
  // Clearing first leaves the authority name and version empty when no code range matches.
  std::memset(r, 0, sizeof *r);
  r->type = type;
  r->code = code;
  if (const pe_coderange_t *range = pe_factory_coderanges_entry(type, code)) {
    pe_strncpy(r->auth_name, range->auth_name, sizeof r->auth_name);
    pe_strncpy(r->auth_version, range->auth_version, sizeof r->auth_version);
  }
}

// Search mode 1: either direction (old code first), 6: the code is an old
// code, 7: the code is a new code.
int codechange(int mode, int type, int code, pe_factory_codechange_t *old_rec,
               pe_factory_codechange_t *new_rec) {
  pe_factory_impl::ensure_init();
  if (!old_rec || !new_rec) return -1;
  int kinds[2];
  // A combined type is tried kind by kind; the true argument puts angular units before linear ones
  // for PE_TYPE_UNIT. Type 0 yields no kinds and so ends in -1.
  const int n = pe_factory_impl::parts(type, true, kinds);
  for (int i = 0; i < n; ++i) {
    const int kind = kinds[i];
    pe_db_rec_t rec;
    bool found = false;
    if (mode == PE_DB_KEY_OLDCODE || mode == PE_DB_KEY_CODE)
      found = pe_database_search(0, nullptr, kind, PE_DB_REC_CHG, &code, PE_DB_KEY_OLDCODE, &rec) == 0;
    if (!found && (mode == PE_DB_KEY_NEWCODE || mode == PE_DB_KEY_CODE))
      found = pe_database_search(0, nullptr, kind, PE_DB_REC_CHG, &code, PE_DB_KEY_NEWCODE, &rec) == 0;
    if (!found) continue;
    const int old_code = rec.data.codechange.old_code;
    const int new_code = rec.data.codechange.new_code;
    // Both codes must lie in a known range of this kind. If not, the search ends here without
    // trying the next kind, and the output records stay untouched.
    if (!pe_factory_coderanges_entry(kind, old_code) || !pe_factory_coderanges_entry(kind, new_code))
      return -1;
    fill(old_rec, kind, old_code);
    fill(new_rec, kind, new_code);
    return 0;
  }
  return -1;
}

constexpr int CODED_KINDS = 0x418FFFF;

int validate(void *obj) {
  if (!obj) return 0;
  // Counts 1 only after pe_factory_code has tried to find a code. Components are counted even if
  // the object itself has a code, so a projected system and its unit both without code give 2 when
  // the geographic system is fully coded.
  int missing = pe_factory_code(obj) == 0 ? 1 : 0;
  switch (pe_object_type(obj)) {
    case PE_TYPE_GEOGCS: {
      auto *g = static_cast<pe_geogcs_t *>(obj);
      return missing + validate(pe_geogcs_datum(g)) + validate(pe_geogcs_primem(g)) +
             validate(pe_geogcs_unit(g));
    }
    // The projection and the parameters are not followed, so they never add to the count.
    case PE_TYPE_PROJCS: {
      auto *p = static_cast<pe_projcs_t *>(obj);
      return missing + validate(pe_projcs_geogcs(p)) + validate(pe_projcs_unit(p));
    }
    case PE_TYPE_GEOXYZCS: {
      auto *x = static_cast<pe_geoxyzcs_t *>(obj);
      return missing + validate(pe_geoxyzcs_geogcs(x)) + validate(pe_geoxyzcs_unit(x));
    }
    case PE_TYPE_VERTCS: {
      auto *v = static_cast<pe_vertcs_t *>(obj);
      return missing + validate(pe_vertcs_hvdatum(v)) + validate(pe_vertcs_unit(v));
    }
    case PE_TYPE_HVCOORDSYS: {
      auto *h = static_cast<pe_hvcoordsys_t *>(obj);
      return missing + validate(pe_hvcoordsys_coordsys(h)) + validate(pe_hvcoordsys_vertcs(h));
    }
    case PE_TYPE_DATUM:
      return missing + validate(pe_datum_spheroid(static_cast<pe_datum_t *>(obj)));
    case PE_TYPE_GEOGTRAN: {
      auto *t = static_cast<pe_geogtran_t *>(obj);
      return missing + validate(pe_geogtran_geogcs1(t)) + validate(pe_geogtran_geogcs2(t));
    }
    case PE_TYPE_VERTTRAN: {
      auto *t = static_cast<pe_verttran_t *>(obj);
      return missing + validate(pe_verttran_coordsys(t)) + validate(pe_verttran_vertcs1(t)) +
             validate(pe_verttran_vertcs2(t));
    }
    default:
      return missing;
  }
}

}  // namespace

extern "C" {

int pe_factory_codechange_lookup(int type, int code, pe_factory_codechange_t *o, pe_factory_codechange_t *n) {
  return codechange(PE_DB_KEY_CODE, type, code, o, n);
}

int pe_factory_codechange_lookup_old(int type, int code, pe_factory_codechange_t *o,
                                     pe_factory_codechange_t *n) {
  // The given code is matched as the new one, so the caller learns in o which old code it
  // replaced.
  return codechange(PE_DB_KEY_NEWCODE, type, code, o, n);
}

int pe_factory_codechange_lookup_new(int type, int code, pe_factory_codechange_t *o,
                                     pe_factory_codechange_t *n) {
  return codechange(PE_DB_KEY_OLDCODE, type, code, o, n);
}

int pe_factory_code(void *obj) {
  if (!pe_object_p(obj)) return 0;
  const int code = pe_object_code(obj);
  // Zero is an answer too: a failed search stores it below, which spares later calls the same
  // search. Only a negative code starts one.
  if (code >= 0) return code;
  const int type = pe_object_type(obj);
  if (!(type & CODED_KINDS)) return 0;
  char name[PE_NAME_LEN];
  pe_object_name(obj, name);
  auto *rec = static_cast<pe_db_rec_t *>(pe_allocate_rtn(sizeof(pe_db_rec_t)));
  int found_code = 0;
  if (rec) {
    // The return value is the kind found, or 0 for none, and it decides what is created from the
    // record.
    const int found = pe_factory_find_by_name(type, name, "*", rec);
    void *other = found ? pe_factory_create_obj_by_type(found, rec, nullptr) : nullptr;
    // A matching name is not enough; the object takes the code only if it equals the one built
    // from the record.
    if (other && pe_object_eq(obj, other)) {
      found_code = pe_object_code(other);
      pe_object_code_set(obj, found_code, pe_object_dbid(other), rec->auth_name, rec->auth_version);
      // Units carry a reference code besides the object code, so it is taken over from the
      // matching unit as well.
      if (type == PE_TYPE_LINUNIT)
        pe_linunit_set_refcode(
            static_cast<pe_unit_t *>(obj),
            pe_linunit_get_refcode(static_cast<pe_unit_t *>(other), nullptr, nullptr, nullptr), nullptr,
            nullptr, nullptr);
      if (type == PE_TYPE_AREAUNIT)
        pe_areaunit_set_refcode(
            static_cast<pe_unit_t *>(obj),
            pe_areaunit_get_refcode(static_cast<pe_unit_t *>(other), nullptr, nullptr, nullptr), nullptr,
            nullptr, nullptr);
    }
    pe_object_del(other);
    pe_deallocate_rtn(rec);
  }
  if (found_code > 0) return found_code;
  // Also reached when the record could not be allocated, so that case is stored as code 0 too.
  pe_object_code_set(obj, 0, 0, "", "");
  return 0;
}

int pe_factory_code_validate(void *obj) { return pe_object_p(obj) ? validate(obj) : 0; }

pe_authority_t *pe_factory_authority(void *obj) {
  if (!pe_object_p(obj)) return nullptr;
  // Called for its side effect: an object without a code gets its code and authority filled in
  // before the authority is read.
  pe_factory_code(obj);
  const pe_object_vector_t *row = pe_object_vector(static_cast<uint32_t>(pe_object_type(obj)));
  return row && row->authority ? pe_object_authority(obj) : nullptr;
}

pe_metadata_t *pe_factory_metadata_errext(int type, int code, pe_errext_t *err) {
  pe_err_clear(err);
  const int32_t key[2] = {type, code};
  auto *rec = static_cast<pe_db_rec_t *>(pe_allocate_rtn(sizeof(pe_db_rec_t)));
  if (!rec) return nullptr;
  pe_metadata_t *m = nullptr;
  // Zero means success here, unlike pe_factory_find_by_name, where zero means nothing was found.
  if (pe_factory_find_by_type_code(PE_TYPE_METADATA, key, rec) == 0)
    m = static_cast<pe_metadata_t *>(pe_factory_create_obj_by_type(PE_TYPE_METADATA, rec, err));
  pe_deallocate_rtn(rec);
  return m;
}

pe_metadata_t *pe_factory_metadata(int type, int code) {
  return pe_factory_metadata_errext(type, code, nullptr);
}

}  // extern "C"
