// The conic modules' parameter check (see conic_parameters.h).
#include "projections/conic_parameters.h"

#include "pe/pe_messages.h"

namespace pe_prj {

using namespace parameters;

int check_conic_parameters(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err,
                           bool origin_stands_in) {
  int valid = check_parameters(parms, name, err,
                               {{False_Easting, warning},
                                {False_Northing, warning},
                                {Latitude_Of_Origin, warning},
                                {Central_Meridian, error}});
  // A null parms array counts as having no parameters at all.
  auto present = [parms](Parameter p) { return parms != nullptr && parms[p.slot] != nullptr; };
  // One parallel is enough. The earlier verdict is passed on, so a missing Central_Meridian still
  // fails the definition here.
  if (present(Standard_Parallel_1) || present(Standard_Parallel_2)) return valid;
  if (origin_stands_in && present(Latitude_Of_Origin)) return valid;
  pe_err_arg(err, error, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_MISSING_PARAMETER, name, 's',
             "Standard_Parallel_1/Standard_Parallel_2");
  // Fails even when the first check passed; a definition lacking Central_Meridian as well has had
  // that handled by check_parameters already.
  return 0;
}

}  // namespace pe_prj
