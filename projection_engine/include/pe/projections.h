/*
 * Definition records of the 76 projection modules (see pe/projection_module.h)
 * and the functions of the modules available in this build. Modules are
 * reached through the projection list (pe/projection_list.h); the functions
 * are exported for modules that run each other and for the horizon builders.
 */
#ifndef PE_PROJECTIONS_H
#define PE_PROJECTIONS_H

#include "pe/projection_module.h"

/* The function pointer types in pe/projection_module.h are declared between this same pair of
   macros. The functions below therefore get the same linkage as the pointers that a record stores
   them in. A declaration moved outside the pair could stop matching those types in a C++ build. */
PE_EXTERN_C_BEGIN

extern const pe_prj_vector_t pe_prj_aitoff_vector; /* 43043 Aitoff */
/* The extern matters in C++, where a const object at namespace scope is local to its source file
   unless an earlier declaration says otherwise. A C++ source that defines a record needs this
   declaration in view, or the projection list cannot link to it. The declarations run in order of
   the record names, as the list does, and not in order of the codes. */
extern const pe_prj_vector_t pe_prj_albers_vector; /* 43007 Albers */
extern const pe_prj_vector_t pe_prj_azimuthal_equidistant_vector; /* 43032 Azimuthal_Equidistant */
/* The twelve auxiliary sphere records each take the code of their base projection plus 100, so
   43032 becomes 43132 here. The other 64 records fill 43001 to 43064 without a gap. A new code has
   to be unique, because the accessors of the projection list find a record's functions by code. */
extern const pe_prj_vector_t pe_prj_azimuthal_equidistant_auxs_vector; /* 43132 Azimuthal_Equidistant_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_behrmann_vector; /* 43017 Behrmann */
extern const pe_prj_vector_t pe_prj_berghaus_star_vector; /* 43060 Berghaus_Star */
extern const pe_prj_vector_t pe_prj_bonne_vector; /* 43024 Bonne */
extern const pe_prj_vector_t pe_prj_cassini_vector; /* 43028 Cassini */
extern const pe_prj_vector_t pe_prj_craster_parabolic_vector; /* 43046 Craster_Parabolic */
extern const pe_prj_vector_t pe_prj_cube_vector; /* 43055 Cube */
extern const pe_prj_vector_t pe_prj_cylindrical_eqarea_vector; /* 43034 Cylindrical_Equal_Area */
extern const pe_prj_vector_t pe_prj_double_stereographic_vector; /* 43038 Double_Stereographic */
extern const pe_prj_vector_t pe_prj_eckert_i_vector; /* 43015 Eckert_I */
extern const pe_prj_vector_t pe_prj_eckert_ii_vector; /* 43014 Eckert_II */
extern const pe_prj_vector_t pe_prj_eckert_iii_vector; /* 43013 Eckert_III */
extern const pe_prj_vector_t pe_prj_eckert_iv_vector; /* 43012 Eckert_IV */
/* The auxs in the identifiers is short for the Auxiliary_Sphere of the record's name. Lookups by
   name compare the record's name and never the C identifier. As case, blanks and underscores are
   ignored, "eckert iv auxiliary sphere" finds this record, while "eckert_iv_auxs" does not. */
extern const pe_prj_vector_t pe_prj_eckert_iv_auxs_vector; /* 43112 Eckert_IV_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_eckert_v_vector; /* 43011 Eckert_V */
extern const pe_prj_vector_t pe_prj_eckert_vi_vector; /* 43010 Eckert_VI */
extern const pe_prj_vector_t pe_prj_eckert_vi_auxs_vector; /* 43110 Eckert_VI_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_equidistant_conic_vector; /* 43027 Equidistant_Conic */
extern const pe_prj_vector_t pe_prj_equidistant_cylindrical_vector; /* 43002 Equidistant_Cylindrical */
extern const pe_prj_vector_t pe_prj_equidistant_cylindrical_auxs_vector; /* 43102 Equidistant_Cylindrical_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_equidistant_cylindrical_ellipsoidal_vector; /* 43061 Equidistant_Cylindrical_Ellipsoidal */
extern const pe_prj_vector_t pe_prj_flat_polar_quartic_vector; /* 43045 Flat_Polar_Quartic */
extern const pe_prj_vector_t pe_prj_fuller_vector; /* 43052 Fuller */
extern const pe_prj_vector_t pe_prj_gall_stereographic_vector; /* 43016 Gall_Stereographic */
extern const pe_prj_vector_t pe_prj_gauss_kruger_vector; /* 43005 Gauss_Kruger */
extern const pe_prj_vector_t pe_prj_gnomonic_vector; /* 43047 Gnomonic */
extern const pe_prj_vector_t pe_prj_gnomonic_auxs_vector; /* 43147 Gnomonic_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_goode_homolosine_vector; /* 43059 Goode_Homolosine */
extern const pe_prj_vector_t pe_prj_hammer_aitoff_vector; /* 43044 Hammer_Aitoff */
/* The four Hotine records combine two ways to define the central line, an azimuth or two points,
   with two origins, the center or the natural origin. The origin is part of the choice of record,
   so exchanging a center record for its natural origin counterpart shifts the coordinates. The
   codes give no hint of the pairing: three are 43035 to 43037, the fourth is 43025. */
extern const pe_prj_vector_t pe_prj_hotine_azimuth_center_vector; /* 43037 Hotine_Oblique_Mercator_Azimuth_Center */
extern const pe_prj_vector_t pe_prj_hotine_azimuth_natorigin_vector; /* 43036 Hotine_Oblique_Mercator_Azimuth_Natural_Origin */
extern const pe_prj_vector_t pe_prj_hotine_two_point_center_vector; /* 43035 Hotine_Oblique_Mercator_Two_Point_Center */
extern const pe_prj_vector_t pe_prj_hotine_two_point_natorigin_vector; /* 43025 Hotine_Oblique_Mercator_Two_Point_Natural_Origin */
extern const pe_prj_vector_t pe_prj_igac_plano_cartesiano_vector; /* 43064 IGAC_Plano_Cartesiano */
extern const pe_prj_vector_t pe_prj_krovak_vector; /* 43039 Krovak */
extern const pe_prj_vector_t pe_prj_laborde_vector; /* 43063 Laborde_Oblique_Mercator */
extern const pe_prj_vector_t pe_prj_lambert_azimuthal_eqarea_vector; /* 43033 Lambert_Azimuthal_Equal_Area */
extern const pe_prj_vector_t pe_prj_lambert_azimuthal_eqarea_auxs_vector; /* 43133 Lambert_Azimuthal_Equal_Area_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_lambert_conformal_conic_vector; /* 43020 Lambert_Conformal_Conic */
extern const pe_prj_vector_t pe_prj_local_vector; /* 43058 Local */
extern const pe_prj_vector_t pe_prj_loximuthal_vector; /* 43023 Loximuthal */
extern const pe_prj_vector_t pe_prj_mercator_vector; /* 43004 Mercator */
extern const pe_prj_vector_t pe_prj_mercator_auxs_vector; /* 43104 Mercator_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_miller_cylindrical_vector; /* 43003 Miller_Cylindrical */
extern const pe_prj_vector_t pe_prj_miller_cylindrical_auxs_vector; /* 43103 Miller_Cylindrical_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_mollweide_vector; /* 43009 Mollweide */
extern const pe_prj_vector_t pe_prj_mollweide_auxs_vector; /* 43109 Mollweide_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_new_zealand_map_grid_vector; /* 43040 New_Zealand_Map_Grid */
extern const pe_prj_vector_t pe_prj_ney_vector; /* 43062 Ney_Modified_Conic */
extern const pe_prj_vector_t pe_prj_orthographic_vector; /* 43041 Orthographic */
extern const pe_prj_vector_t pe_prj_orthographic_auxs_vector; /* 43141 Orthographic_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_plate_carree_vector; /* 43001 Plate_Carree */
extern const pe_prj_vector_t pe_prj_polyconic_vector; /* 43021 Polyconic */
extern const pe_prj_vector_t pe_prj_quartic_authalic_vector; /* 43022 Quartic_Authalic */
extern const pe_prj_vector_t pe_prj_rso_center_vector; /* 43054 Rectified_Skew_Orthomorphic_Center */
extern const pe_prj_vector_t pe_prj_rso_natorigin_vector; /* 43053 Rectified_Skew_Orthomorphic_Natural_Origin */
extern const pe_prj_vector_t pe_prj_robinson_vector; /* 43030 Robinson */
extern const pe_prj_vector_t pe_prj_robinson_korvane_vector; /* 43057 Robinson_KORVANE */
extern const pe_prj_vector_t pe_prj_sinusoidal_vector; /* 43008 Sinusoidal */
extern const pe_prj_vector_t pe_prj_stereographic_vector; /* 43026 Stereographic */
extern const pe_prj_vector_t pe_prj_stereographic_auxs_vector; /* 43126 Stereographic_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_stereographic_north_pole_vector; /* 43050 Stereographic_North_Pole */
extern const pe_prj_vector_t pe_prj_stereographic_south_pole_vector; /* 43051 Stereographic_South_Pole */
extern const pe_prj_vector_t pe_prj_times_vector; /* 43048 Times */
extern const pe_prj_vector_t pe_prj_transverse_mercator_vector; /* 43006 Transverse_Mercator */
/* Separate from Transverse_Mercator (43006), with a code and a name of its own. No functions are
   declared for it below, so it is reached through its record, whose function pointers must be
   checked for null before a call. */
extern const pe_prj_vector_t pe_prj_transverse_mercator_complex_vector; /* 43056 Transverse_Mercator_Complex */
extern const pe_prj_vector_t pe_prj_two_point_equidistant_vector; /* 43031 Two_Point_Equidistant */
extern const pe_prj_vector_t pe_prj_van_der_grinten_i_vector; /* 43029 Van_der_Grinten_I */
extern const pe_prj_vector_t pe_prj_van_der_grinten_i_auxs_vector; /* 43129 Van_der_Grinten_I_Auxiliary_Sphere */
extern const pe_prj_vector_t pe_prj_vertical_near_side_perspective_vector; /* 43049 Vertical_Near_Side_Perspective */
extern const pe_prj_vector_t pe_prj_winkel_i_vector; /* 43018 Winkel_I */
extern const pe_prj_vector_t pe_prj_winkel_ii_vector; /* 43019 Winkel_II */
extern const pe_prj_vector_t pe_prj_winkel_tripel_vector; /* 43042 Winkel_Tripel */

/* Mercator and Mercator auxiliary sphere. */
int pe_prj_mercator_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
/* The forward and inverse types have identical parameter lists, so the compiler accepts one in the
   place of the other. Swapping the two in a record's initializer would go unnoticed until the
   coordinates came out wrong. */
int pe_prj_mercator_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
/* Test for failure with a result below 0, since 0 is a valid answer that means no doubles were
   needed. The constants belong to the sphere and parm they were made from; after a change to
   either they must be made again before they are passed as ivals and dvals. */
int pe_prj_mercator_constants(pe_constants_t* constants, const double sphere[2],
    const double parm[PE_PARM_MAX]);
/* Works on the parameter objects rather than on the array of doubles that the projecting functions
   take. Slots without a parameter hold null, so each one needs a check before it is read. */
int pe_prj_mercator_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err);
/* The values are raw, so a false easting of 500000 meters and one of 500 kilometers arrive as
   500000 and 500. An absent parameter arrives as 0 and cannot be told from one set to 0. */
int pe_prj_mercator_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]);
/* A direct caller does the work of the drivers itself: it converts degrees to radians (45 becomes
   about 0.785398) and adds the false easting and northing afterwards. The results are in meters,
   whatever the linear unit of the coordinate system. */
int pe_prj_mercator_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
/* The false easting and northing must be subtracted, and the coordinates converted to meters,
   before this call. The longitudes come back in radians. */
int pe_prj_mercator_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_mercator_auxs_constants(pe_constants_t* constants, const double sphere[2],
    const double parm[PE_PARM_MAX]);
int pe_prj_mercator_auxs_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err);
int pe_prj_mercator_auxs_comp(const double a[PE_PARM_MAX], const double b[PE_PARM_MAX]);

/* Gauss_Kruger, and Transverse_Mercator which runs it. */
int pe_prj_gauss_kruger_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
/* For WGS 84 the sphere pair is about {6378137, 0.00669438}. The second value is e2 itself, not
   its square root of about 0.0818. Below 2^-48, about 3.6e-15, the spheroid counts as a sphere. */
int pe_prj_gauss_kruger_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
/* Transverse_Mercator runs this module, so a change to its results or constants affects systems
   with code 43005 and with code 43006. */
int pe_prj_gauss_kruger_constants(pe_constants_t* constants, const double sphere[2],
    const double parm[PE_PARM_MAX]);
int pe_prj_gauss_kruger_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err);
/* A point on the central meridian comes out with an easting of 0 even when slot 0 of parm holds
   500000, because the false easting is left to the caller. */
int pe_prj_transverse_mercator_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_transverse_mercator_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_transverse_mercator_constants(pe_constants_t* constants, const double sphere[2],
    const double parm[PE_PARM_MAX]);
int pe_prj_transverse_mercator_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err);

/* Stereographic family. */
int pe_prj_stereographic_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
/* The result can be less than n without the loop having stopped early. With three points of which
   the second has no image, it returns 2, the second pair is NaN and the third is converted. */
int pe_prj_stereographic_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
/* Passing null for both ivals and dvals makes the projecting functions build these constants on
   every call. Code that converts points one at a time should load them once and pass them in. */
int pe_prj_stereographic_constants(pe_constants_t* constants, const double sphere[2],
    const double parm[PE_PARM_MAX]);
int pe_prj_stereographic_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err);
/* Constants passed here must come from this module's own constants function, not from that of
   pe_prj_stereographic_fwd, even though the signatures would allow it. */
int pe_prj_stereographic_north_pole_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_stereographic_north_pole_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_stereographic_north_pole_constants(pe_constants_t* constants, const double sphere[2],
    const double parm[PE_PARM_MAX]);
int pe_prj_stereographic_north_pole_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err);
int pe_prj_stereographic_south_pole_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_stereographic_south_pole_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_stereographic_south_pole_constants(pe_constants_t* constants, const double sphere[2],
    const double parm[PE_PARM_MAX]);
int pe_prj_stereographic_south_pole_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err);
/* A result of 0 has two meanings. If the constants could not be built, the points still hold their
   input; if no point has an image, they are all NaN pairs. Only the contents of coord tell the two
   apart. */
int pe_prj_stereographic_auxs_fwd(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_stereographic_auxs_inv(const double sphere[2], const double parm[PE_PARM_MAX], int n,
    double coord[][2], const int32_t* ivals, const double* dvals);
int pe_prj_stereographic_auxs_constants(pe_constants_t* constants, const double sphere[2],
    const double parm[PE_PARM_MAX]);
int pe_prj_stereographic_auxs_valid(pe_parameter_t* parms[PE_PARM_MAX], const char* name, pe_errext_t* err);

PE_EXTERN_C_END

#endif
