// Definition records of the projection modules that this build does not
// provide. They keep their place, code and name in the projection list, so
// definitions that use them can be read, compared and written; their forward,
// inverse and constants functions are null, which the drivers answer with 0.
// Their valid function accepts the definition and records warning 516
// "Operation not supported" with the projection's name.
#include "pe/pe_messages.h"
#include "pe/projections.h"

namespace {

// Turns a list of code, name and key triples into constant projection records, each paired with a
// small validator of its own. A caller reaches a record through its external symbol, finds null
// where the transforms would be, and can call only the validator. That validator ignores the
// parameter array and passes its fixed projection name, the caller's definition name and the error
// object to one shared reporting function. Nothing here keeps mutable state, so the validators can
// run in any order, and the error object is the only thing written to.
int report_unavailable(const char* projection, const char* pcs_name, pe_errext_t* err) {
  // Both names are const char pointers, so swapping them would compile and put the wrong name in
  // the message. The 's' goes with the projection name that follows it, and the two have to change
  // together.
  pe_err_arg(err, PE_ERR_LEVEL_WARNING, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_OPERATION_NOT_SUPPORTED,
             pcs_name, 's', projection);
  // The result is 1 whatever the parameters hold, so it cannot tell a caller that the projection
  // is unusable; that shows only in err. Returning 0 would turn the warning into a rejection of
  // the definition.
  return 1;
}

}  // namespace

// The validator signature carries no projection name, so each expansion needs its own function
// with the name baked in. The validator sits in an unnamed namespace and stays local, while the
// record must stand outside it to be linkable. The one-line extern "C" form also matters: a
// namespace-scope const would otherwise have internal linkage. The initializer is positional, so
// reordering the fields of pe_prj_vector_t means reordering these values too.
#define PE_UNAVAILABLE(code, name, key)                                                        \
  namespace {                                                                                  \
  int key##_unavailable_valid(pe_parameter_t* [PE_PARM_MAX], const char* pcs, pe_errext_t* err) { \
    return report_unavailable(name, pcs, err);                                                 \
  }                                                                                            \
  }                                                                                            \
  extern "C" const pe_prj_vector_t pe_prj_##key##_vector = {                                   \
      code, "WEXO", "10.2.1", name, nullptr, nullptr, nullptr, key##_unavailable_valid, nullptr, nullptr};

// This line yields aitoff_unavailable_valid and the record pe_prj_aitoff_vector, with code 43043
// and the name "Aitoff", which is also the name the warning reports. The key must be a bare
// identifier, may differ from the name, and must match the symbol other code uses: two-point
// equidistant reads pe_prj_azimuthal_equidistant_vector and tests its function pointer for null
// before calling. A repeated key fails to compile, but a repeated code or name does not. A module
// that defines its own record under one of these keys needs its line removed here, or the symbol
// is defined twice.
PE_UNAVAILABLE(43043, "Aitoff", aitoff)
PE_UNAVAILABLE(43007, "Albers", albers)
PE_UNAVAILABLE(43032, "Azimuthal_Equidistant", azimuthal_equidistant)
PE_UNAVAILABLE(43132, "Azimuthal_Equidistant_Auxiliary_Sphere", azimuthal_equidistant_auxs)
PE_UNAVAILABLE(43017, "Behrmann", behrmann)
PE_UNAVAILABLE(43060, "Berghaus_Star", berghaus_star)
PE_UNAVAILABLE(43024, "Bonne", bonne)
PE_UNAVAILABLE(43028, "Cassini", cassini)
PE_UNAVAILABLE(43046, "Craster_Parabolic", craster_parabolic)
PE_UNAVAILABLE(43055, "Cube", cube)
PE_UNAVAILABLE(43034, "Cylindrical_Equal_Area", cylindrical_eqarea)
PE_UNAVAILABLE(43038, "Double_Stereographic", double_stereographic)
PE_UNAVAILABLE(43015, "Eckert_I", eckert_i)
PE_UNAVAILABLE(43014, "Eckert_II", eckert_ii)
PE_UNAVAILABLE(43013, "Eckert_III", eckert_iii)
PE_UNAVAILABLE(43012, "Eckert_IV", eckert_iv)
PE_UNAVAILABLE(43112, "Eckert_IV_Auxiliary_Sphere", eckert_iv_auxs)
PE_UNAVAILABLE(43011, "Eckert_V", eckert_v)
PE_UNAVAILABLE(43010, "Eckert_VI", eckert_vi)
PE_UNAVAILABLE(43110, "Eckert_VI_Auxiliary_Sphere", eckert_vi_auxs)
PE_UNAVAILABLE(43027, "Equidistant_Conic", equidistant_conic)
PE_UNAVAILABLE(43002, "Equidistant_Cylindrical", equidistant_cylindrical)
PE_UNAVAILABLE(43102, "Equidistant_Cylindrical_Auxiliary_Sphere", equidistant_cylindrical_auxs)
PE_UNAVAILABLE(43061, "Equidistant_Cylindrical_Ellipsoidal", equidistant_cylindrical_ellipsoidal)
PE_UNAVAILABLE(43045, "Flat_Polar_Quartic", flat_polar_quartic)
PE_UNAVAILABLE(43052, "Fuller", fuller)
PE_UNAVAILABLE(43016, "Gall_Stereographic", gall_stereographic)
PE_UNAVAILABLE(43047, "Gnomonic", gnomonic)
PE_UNAVAILABLE(43147, "Gnomonic_Auxiliary_Sphere", gnomonic_auxs)
PE_UNAVAILABLE(43059, "Goode_Homolosine", goode_homolosine)
PE_UNAVAILABLE(43044, "Hammer_Aitoff", hammer_aitoff)
PE_UNAVAILABLE(43037, "Hotine_Oblique_Mercator_Azimuth_Center", hotine_azimuth_center)
PE_UNAVAILABLE(43036, "Hotine_Oblique_Mercator_Azimuth_Natural_Origin", hotine_azimuth_natorigin)
PE_UNAVAILABLE(43035, "Hotine_Oblique_Mercator_Two_Point_Center", hotine_two_point_center)
PE_UNAVAILABLE(43025, "Hotine_Oblique_Mercator_Two_Point_Natural_Origin", hotine_two_point_natorigin)
PE_UNAVAILABLE(43064, "IGAC_Plano_Cartesiano", igac_plano_cartesiano)
PE_UNAVAILABLE(43039, "Krovak", krovak)
PE_UNAVAILABLE(43063, "Laborde_Oblique_Mercator", laborde)
PE_UNAVAILABLE(43033, "Lambert_Azimuthal_Equal_Area", lambert_azimuthal_eqarea)
PE_UNAVAILABLE(43133, "Lambert_Azimuthal_Equal_Area_Auxiliary_Sphere", lambert_azimuthal_eqarea_auxs)
PE_UNAVAILABLE(43020, "Lambert_Conformal_Conic", lambert_conformal_conic)
PE_UNAVAILABLE(43058, "Local", local)
PE_UNAVAILABLE(43023, "Loximuthal", loximuthal)
PE_UNAVAILABLE(43003, "Miller_Cylindrical", miller_cylindrical)
PE_UNAVAILABLE(43103, "Miller_Cylindrical_Auxiliary_Sphere", miller_cylindrical_auxs)
PE_UNAVAILABLE(43009, "Mollweide", mollweide)
PE_UNAVAILABLE(43109, "Mollweide_Auxiliary_Sphere", mollweide_auxs)
PE_UNAVAILABLE(43040, "New_Zealand_Map_Grid", new_zealand_map_grid)
PE_UNAVAILABLE(43062, "Ney_Modified_Conic", ney)
PE_UNAVAILABLE(43041, "Orthographic", orthographic)
PE_UNAVAILABLE(43141, "Orthographic_Auxiliary_Sphere", orthographic_auxs)
PE_UNAVAILABLE(43001, "Plate_Carree", plate_carree)
PE_UNAVAILABLE(43021, "Polyconic", polyconic)
PE_UNAVAILABLE(43022, "Quartic_Authalic", quartic_authalic)
PE_UNAVAILABLE(43054, "Rectified_Skew_Orthomorphic_Center", rso_center)
PE_UNAVAILABLE(43053, "Rectified_Skew_Orthomorphic_Natural_Origin", rso_natorigin)
PE_UNAVAILABLE(43030, "Robinson", robinson)
PE_UNAVAILABLE(43057, "Robinson_KORVANE", robinson_korvane)
PE_UNAVAILABLE(43008, "Sinusoidal", sinusoidal)
PE_UNAVAILABLE(43048, "Times", times)
PE_UNAVAILABLE(43056, "Transverse_Mercator_Complex", transverse_mercator_complex)
PE_UNAVAILABLE(43031, "Two_Point_Equidistant", two_point_equidistant)
PE_UNAVAILABLE(43029, "Van_der_Grinten_I", van_der_grinten_i)
PE_UNAVAILABLE(43129, "Van_der_Grinten_I_Auxiliary_Sphere", van_der_grinten_i_auxs)
PE_UNAVAILABLE(43049, "Vertical_Near_Side_Perspective", vertical_near_side_perspective)
PE_UNAVAILABLE(43018, "Winkel_I", winkel_i)
PE_UNAVAILABLE(43019, "Winkel_II", winkel_ii)
PE_UNAVAILABLE(43042, "Winkel_Tripel", winkel_tripel)
