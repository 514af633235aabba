// Record functions of the seven vertical grid methods. Each opens its
// format's file (grids/vertical_formats.h), reads the header with the
// transformation's interpolation type or the method's own default, and
// leaves the reading, windows and kernels to grids/vertical_grid.h.
#include "grids/vertical_formats.h"
#include "methods/vertical_methods.h"
#include "parameters/projection_impl.h"

namespace {

// Produces the functions of the grid methods from one macro, whose arguments pick the file format,
// header reader, default interpolation, parameter list and transform. Loading opens the dataset,
// reads its header and passes it on to fill the constants, and the transforms then work from the
// transformation they are given. The parameter functions rely on the shared list helpers, and the
// usable check asks whether the dataset exists.
constexpr int dataset_codes[] = {100047};           // Dataset_
constexpr int gridfile_codes[] = {100065, 100047};  // Interpolation_Type, Dataset_
const pe_impl::Method_parameters dataset_parameters = {dataset_codes, 1};
// The order of the codes is the order in which missing parameters are reported, here the
// interpolation type before the dataset.
const pe_impl::Method_parameters gridfile_parameters = {gridfile_codes, 2};

using Header_reader = int (*)(pe_vtm_hdr_t *, int, int);

// The reader of this format takes two arguments, so this wrapper drops the third to fit the
// Header_reader type that load calls through.
int read_vtd_header(pe_vtm_hdr_t *h, int interpolation, int) {
  return pe_vtm_vtgridfile_hdr_from_file(h, interpolation);
}

// Returns -1 if there are no constants to fill, if the dataset cannot be opened or if its header
// cannot be read; otherwise the result is that of the standard loader. The constants are tested
// first, so no file is opened in vain.
int load(pe_constants_t *c, pe_vtm_hdr_t *(*open)(const char *, FILE *), Header_reader read,
         const char *dataset, int interpolation, int flag, const pe_gcs_extent_t *extent) {
  if (!c) return -1;
  pe_vtm_hdr_t *h = open(dataset, nullptr);
  if (!h) return -1;
  if (read(h, interpolation, 0) != 0) {
    // The header belongs to this function until the loader takes it, so a failed read must close
    // it here or it would stay open.
    pe_vtm_hdr_close(h);
    return -1;
  }
  // From this call on the header is the loader's concern: it is not closed here, whatever the
  // result.
  return pe_vtm_std_load_constants(c, h, flag, extent);
}

// The dataset is carried by the name of the parameter in slot 15, not by its value. An empty slot
// gives a null name.
const char *dataset_of(pe_parameter_t *const parms[PE_PARM_MAX]) {
  return parms[15] ? parms[15]->hdr.name : nullptr;
}

}  // namespace

extern "C" {

// Both directions call the same transform with a flag, 0 for forward and 1 for inverse; the
// spheroid and the parameter values are not used. An interpolation of 0 means that none was chosen
// and selects default_type: with a default of 12, 0 becomes 12 and 2 stays 2. The usable check
// gives 0 for a null array before it looks for a dataset.
#define PE_VTM_GRID_METHOD(key, format, reader, default_type, parameters, transform)                        \
  int pe_vtm_##key##_fwd(const pe_verttran_t *tran, const double *, double factor, double lon_offset,       \
                         double k1, double k2, const double *, int n, double coord[][2], double *heights) { \
    return transform(tran, factor, lon_offset, k1, k2, 0, n, coord, heights);                               \
  }                                                                                                         \
  int pe_vtm_##key##_inv(const pe_verttran_t *tran, const double *, double factor, double lon_offset,       \
                         double k1, double k2, const double *, int n, double coord[][2], double *heights) { \
    return transform(tran, factor, lon_offset, k1, k2, 1, n, coord, heights);                               \
  }                                                                                                         \
  int pe_vtm_##key##_constants(pe_constants_t *c, const char *dataset, int interpolation, int flag,         \
                               const pe_gcs_extent_t *extent) {                                             \
    return load(c, pe_vtm_##format##_hdr_open, reader, dataset,                                             \
                interpolation ? interpolation : default_type, flag, extent);                                \
  }                                                                                                         \
  void pe_vtm_##key##_unload(pe_constants_t *c) { pe_vtm_std_unload_constants(c); }                         \
  int pe_vtm_##key##_defaults(pe_parameter_t *parms[PE_PARM_MAX]) {                                         \
    return pe_impl::store_method_defaults(parameters, parms);                                               \
  }                                                                                                         \
  int pe_vtm_##key##_valid(pe_parameter_t *parms[PE_PARM_MAX], const char *name, pe_errext_t *err) {        \
    return pe_impl::check_method_parameters(parameters, parms, name, err);                                  \
  }                                                                                                         \
  int pe_vtm_##key##_usable(pe_parameter_t *(*parms)[PE_PARM_MAX]) {                                        \
    return parms ? pe_vtm_##format##_hdr_exists(dataset_of(*parms)) : 0;                                    \
  }

// The _ns methods open and read the same formats as their plain counterparts but default to 12
// instead of 2, and egm96_ns also has its own transform. The vtgridfile method is the one that
// takes the interpolation type as a parameter.
PE_VTM_GRID_METHOD(geoid, geoid, pe_vtm_geoid_hdr_from_file, 2, dataset_parameters, pe_vtm_std_transform)
PE_VTM_GRID_METHOD(vertcon, vertcon, pe_vtm_vertcon_hdr_from_file, 2, dataset_parameters,
                   pe_vtm_std_transform)
PE_VTM_GRID_METHOD(egm84, egm84, pe_vtm_egm84_hdr_from_file, 2, dataset_parameters, pe_vtm_std_transform)
PE_VTM_GRID_METHOD(egm84_ns, egm84, pe_vtm_egm84_hdr_from_file, 12, dataset_parameters, pe_vtm_std_transform)
PE_VTM_GRID_METHOD(egm96, egm96, pe_vtm_egm96_hdr_from_file, 2, dataset_parameters, pe_vtm_std_transform)
PE_VTM_GRID_METHOD(egm96_ns, egm96, pe_vtm_egm96_hdr_from_file, 12, dataset_parameters,
                   pe_vtm_egm96_ns_transform)
PE_VTM_GRID_METHOD(vtgridfile, vtgridfile, read_vtd_header, 2, gridfile_parameters, pe_vtm_std_transform)
#undef PE_VTM_GRID_METHOD

}  // extern "C"
