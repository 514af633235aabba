/*
 * Definition records of the 76 projection modules (see pe/projection_module.h)
 * and the functions of the modules built into this library, all declared from
 * the rows of internal/projection_table.h. Modules are reached through the projection
 * list (pe/projection_list.h); the functions are exported for modules that run
 * each other and for the horizon builders.
 *
 * For every row: extern const pe_prj_vector_t pe_prj_<key>_vector;
 * for every built row: pe_prj_<key>_fwd, _inv and _valid, and _constants,
 * _comp and _parm where the row says yes (signatures in pe/projection_module.h).
 */
#ifndef PE_PROJECTIONS_H
#define PE_PROJECTIONS_H

#include "pe/projection_module.h"

/* Selection by a row's yes/no column. */
#define PE_PRJ_WHEN_yes(...) __VA_ARGS__
#define PE_PRJ_WHEN_no(...)
#define PE_PRJ_WHEN(flag, ...) PE_PRJ_WHEN_##flag(__VA_ARGS__)
#define PE_PRJ_UNLESS_yes(...)
#define PE_PRJ_UNLESS_no(...) __VA_ARGS__
#define PE_PRJ_UNLESS(flag, ...) PE_PRJ_UNLESS_##flag(__VA_ARGS__)
#define PE_PRJ_EITHER_yes(when_yes, when_no) when_yes
#define PE_PRJ_EITHER_no(when_yes, when_no) when_no
#define PE_PRJ_EITHER(flag, when_yes, when_no) PE_PRJ_EITHER_##flag(when_yes, when_no)

PE_EXTERN_C_BEGIN

#define PE_PROJECTION(code, name, key, built, constants, comp, parm)                                         \
  extern const pe_prj_vector_t pe_prj_##key##_vector;                                                        \
  PE_PRJ_WHEN(built, pe_prj_forward_function pe_prj_##key##_fwd; pe_prj_inverse_function pe_prj_##key##_inv; \
              pe_prj_valid_function pe_prj_##key##_valid;                                                    \
              PE_PRJ_WHEN(constants, pe_prj_constants_function pe_prj_##key##_constants;)                    \
                  PE_PRJ_WHEN(comp, pe_prj_comp_function pe_prj_##key##_comp;)                               \
                      PE_PRJ_WHEN(parm, pe_prj_parm_function pe_prj_##key##_parm;))
#include "internal/projection_table.h"
#undef PE_PROJECTION

PE_EXTERN_C_END

#endif
