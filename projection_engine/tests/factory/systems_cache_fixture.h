// Fixtures shared by systems_cache_test.cpp and systems_cache_concurrency_test.cpp.
#pragma once

#include "../database/db_test_support.h"
#include "pe/pe_errors.h"
#include "pe/pe_geodetic.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_object.h"
#include "pe/pe_projcs.h"
#include "pe/pe_projection.h"
#include "pe/pe_text.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Everything a caller sees of a system: its text with authorities, versions,
// display names and unit texts, its header, and each part's header.
inline std::string describe(void *obj) {
  // A null object describes as the empty string, so a failed making differs from the text of any
  // system that was made.
  if (!obj) return "";
  // One buffer per thread, because the concurrency test calls this from several threads at once
  // and a plain static would let them overwrite each other's text.
  static thread_local char text[PE_BUFFER_MAX];
  pe_object_to_string_ext(obj, PE_STR_AUTH_ALL | PE_STR_AUTH_VERSION | PE_STR_DISP_ALL | PE_STR_UNIT_TEXTS,
                          text);
  std::string out = text;
  // Parts that are absent are skipped, which lets the calls below pass on unused parameter slots
  // unchecked.
  const auto header = [&out](const void *part) {
    if (!part) return;
    const auto *h = static_cast<const pe_header_t *>(part);
    out += " | " + std::string(h->name) + " " + std::to_string(h->type) + " " + std::to_string(h->status) +
           " " + std::to_string(h->code) + " " + h->orig_name + " " + h->auth_name + " " + h->auth_version;
  };
  header(obj);
  // Whatever is not projected is cast to a geographic system, so only these two kinds may be
  // passed in.
  pe_geogcs_t *g =
      pe_projcs_p(obj) ? pe_projcs_geogcs(static_cast<pe_projcs_t *>(obj)) : static_cast<pe_geogcs_t *>(obj);
  header(g);
  header(pe_geogcs_datum(g));
  header(pe_datum_spheroid(pe_geogcs_datum(g)));
  header(pe_geogcs_primem(g));
  header(pe_geogcs_unit(g));
  if (auto *p = pe_projcs_p(obj) ? static_cast<pe_projcs_t *>(obj) : nullptr) {
    header(pe_projcs_projection(p));
    header(pe_projcs_unit(p));
    pe_parameter_t *parms[PE_PARM_MAX];
    pe_projcs_parameters(p, parms);
    for (pe_parameter_t *q : parms) header(q);
  }
  return out;
}

// Every type other than PE_TYPE_GEOGCS is made as a projected system. The caller owns the result
// and deletes it.
inline void *make(int type, int code, pe_errext_t *err = nullptr) {
  return type == PE_TYPE_GEOGCS ? static_cast<void *>(pe_factory_geogcs_errext(code, err))
                                : static_cast<void *>(pe_factory_projcs_errext(code, err));
}

// The concurrency test steps through these by index: with seven entries, threads 0 and 7 both
// start on the first.
const struct Case {
  int type, code;
} kCases[] = {
    {PE_TYPE_GEOGCS, 4326},  {PE_TYPE_GEOGCS, 4267}, {PE_TYPE_PROJCS, 32633},
    {PE_TYPE_PROJCS, 3857},  {PE_TYPE_PROJCS, 2063},  // code change
    {PE_TYPE_PROJCS, 28992},                          // double stereographic
    {PE_TYPE_PROJCS, 3035},                           // Lambert azimuthal equal area
};

}  // namespace
