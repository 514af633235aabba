/*
 * The projection modules, one row each, in the order of the projection list
 * (ascending by name). Everything else that lists the modules is made from
 * these rows: the projection list, the declarations of internal/projections.h, the
 * definition records of the built modules and those of the modules this build
 * does not provide. No include guard: define PE_PROJECTION, include, undefine.
 *
 * PE_PROJECTION(code, name, key, built, constants, comp, parm)
 * - key: the record is pe_prj_<key>_vector, the functions pe_prj_<key>_fwd,
 *   _inv, _constants, _valid, _comp and _parm;
 * - built: yes when this build provides the module's functions (its source
 *   file in src/projections/), no for a record without functions;
 * - constants, comp, parm: yes when a built module has that function (the
 *   record holds null for a no); forward, inverse and valid are always there.
 */
PE_PROJECTION(43043, "Aitoff", aitoff, yes, no, no, no)
PE_PROJECTION(43007, "Albers", albers, yes, yes, yes, no)
PE_PROJECTION(43032, "Azimuthal_Equidistant", azimuthal_equidistant, yes, yes, no, no)
PE_PROJECTION(43132, "Azimuthal_Equidistant_Auxiliary_Sphere", azimuthal_equidistant_auxs, yes, yes, no, no)
PE_PROJECTION(43017, "Behrmann", behrmann, yes, yes, no, no)
PE_PROJECTION(43060, "Berghaus_Star", berghaus_star, yes, no, no, no)
PE_PROJECTION(43024, "Bonne", bonne, yes, yes, no, no)
PE_PROJECTION(43028, "Cassini", cassini, yes, yes, no, no)
PE_PROJECTION(43046, "Craster_Parabolic", craster_parabolic, yes, yes, no, no)
PE_PROJECTION(43055, "Cube", cube, yes, no, no, no)
PE_PROJECTION(43034, "Cylindrical_Equal_Area", cylindrical_eqarea, yes, yes, no, no)
PE_PROJECTION(43038, "Double_Stereographic", double_stereographic, yes, yes, no, no)
PE_PROJECTION(43015, "Eckert_I", eckert_i, yes, no, no, no)
PE_PROJECTION(43014, "Eckert_II", eckert_ii, yes, no, no, no)
PE_PROJECTION(43013, "Eckert_III", eckert_iii, yes, no, no, no)
PE_PROJECTION(43012, "Eckert_IV", eckert_iv, yes, no, no, no)
PE_PROJECTION(43112, "Eckert_IV_Auxiliary_Sphere", eckert_iv_auxs, yes, yes, no, no)
PE_PROJECTION(43011, "Eckert_V", eckert_v, yes, no, no, no)
PE_PROJECTION(43010, "Eckert_VI", eckert_vi, yes, no, no, no)
PE_PROJECTION(43110, "Eckert_VI_Auxiliary_Sphere", eckert_vi_auxs, yes, yes, no, no)
PE_PROJECTION(43027, "Equidistant_Conic", equidistant_conic, yes, yes, yes, no)
PE_PROJECTION(43002, "Equidistant_Cylindrical", equidistant_cylindrical, yes, no, no, no)
PE_PROJECTION(43102, "Equidistant_Cylindrical_Auxiliary_Sphere", equidistant_cylindrical_auxs, yes, yes, no,
              no)
PE_PROJECTION(43061, "Equidistant_Cylindrical_Ellipsoidal", equidistant_cylindrical_ellipsoidal, yes, yes, no,
              no)
PE_PROJECTION(43045, "Flat_Polar_Quartic", flat_polar_quartic, yes, yes, no, no)
PE_PROJECTION(43052, "Fuller", fuller, yes, no, no, no)
PE_PROJECTION(43016, "Gall_Stereographic", gall_stereographic, yes, yes, no, no)
PE_PROJECTION(43005, "Gauss_Kruger", gauss_kruger, yes, yes, no, no)
PE_PROJECTION(43047, "Gnomonic", gnomonic, yes, yes, no, no)
PE_PROJECTION(43147, "Gnomonic_Auxiliary_Sphere", gnomonic_auxs, yes, yes, no, no)
PE_PROJECTION(43059, "Goode_Homolosine", goode_homolosine, yes, yes, no, no)
PE_PROJECTION(43044, "Hammer_Aitoff", hammer_aitoff, yes, no, no, no)
PE_PROJECTION(43037, "Hotine_Oblique_Mercator_Azimuth_Center", hotine_azimuth_center, yes, yes, no, no)
PE_PROJECTION(43036, "Hotine_Oblique_Mercator_Azimuth_Natural_Origin", hotine_azimuth_natorigin, yes, yes, no,
              no)
PE_PROJECTION(43035, "Hotine_Oblique_Mercator_Two_Point_Center", hotine_two_point_center, yes, yes, no, no)
PE_PROJECTION(43025, "Hotine_Oblique_Mercator_Two_Point_Natural_Origin", hotine_two_point_natorigin, yes, yes,
              no, no)
PE_PROJECTION(43064, "IGAC_Plano_Cartesiano", igac_plano_cartesiano, yes, yes, no, no)
PE_PROJECTION(43039, "Krovak", krovak, yes, yes, no, yes)
PE_PROJECTION(43063, "Laborde_Oblique_Mercator", laborde, yes, yes, no, no)
PE_PROJECTION(43033, "Lambert_Azimuthal_Equal_Area", lambert_azimuthal_eqarea, yes, yes, no, no)
PE_PROJECTION(43133, "Lambert_Azimuthal_Equal_Area_Auxiliary_Sphere", lambert_azimuthal_eqarea_auxs, yes, yes,
              no, no)
PE_PROJECTION(43020, "Lambert_Conformal_Conic", lambert_conformal_conic, yes, yes, yes, yes)
PE_PROJECTION(43058, "Local", local, yes, yes, no, no)
PE_PROJECTION(43023, "Loximuthal", loximuthal, yes, no, no, no)
PE_PROJECTION(43004, "Mercator", mercator, yes, yes, yes, no)
PE_PROJECTION(43104, "Mercator_Auxiliary_Sphere", mercator_auxs, yes, yes, yes, no)
PE_PROJECTION(43003, "Miller_Cylindrical", miller_cylindrical, yes, no, no, no)
PE_PROJECTION(43103, "Miller_Cylindrical_Auxiliary_Sphere", miller_cylindrical_auxs, yes, yes, no, no)
PE_PROJECTION(43009, "Mollweide", mollweide, yes, yes, no, no)
PE_PROJECTION(43109, "Mollweide_Auxiliary_Sphere", mollweide_auxs, yes, yes, no, no)
PE_PROJECTION(43040, "New_Zealand_Map_Grid", new_zealand_map_grid, yes, no, no, no)
PE_PROJECTION(43062, "Ney_Modified_Conic", ney, yes, yes, yes, no)
PE_PROJECTION(43041, "Orthographic", orthographic, yes, yes, no, no)
PE_PROJECTION(43141, "Orthographic_Auxiliary_Sphere", orthographic_auxs, yes, yes, no, no)
PE_PROJECTION(43001, "Plate_Carree", plate_carree, yes, no, no, no)
PE_PROJECTION(43021, "Polyconic", polyconic, yes, yes, no, no)
PE_PROJECTION(43022, "Quartic_Authalic", quartic_authalic, yes, no, no, no)
PE_PROJECTION(43054, "Rectified_Skew_Orthomorphic_Center", rso_center, yes, yes, no, no)
PE_PROJECTION(43053, "Rectified_Skew_Orthomorphic_Natural_Origin", rso_natorigin, yes, yes, no, no)
PE_PROJECTION(43030, "Robinson", robinson, yes, yes, no, no)
PE_PROJECTION(43057, "Robinson_KORVANE", robinson_korvane, yes, no, no, no)
PE_PROJECTION(43008, "Sinusoidal", sinusoidal, yes, yes, no, no)
PE_PROJECTION(43026, "Stereographic", stereographic, yes, yes, no, no)
PE_PROJECTION(43126, "Stereographic_Auxiliary_Sphere", stereographic_auxs, yes, yes, no, no)
PE_PROJECTION(43050, "Stereographic_North_Pole", stereographic_north_pole, yes, yes, no, no)
PE_PROJECTION(43051, "Stereographic_South_Pole", stereographic_south_pole, yes, yes, no, no)
PE_PROJECTION(43048, "Times", times, yes, yes, no, no)
PE_PROJECTION(43006, "Transverse_Mercator", transverse_mercator, yes, yes, no, no)
PE_PROJECTION(43056, "Transverse_Mercator_Complex", transverse_mercator_complex, yes, yes, no, no)
PE_PROJECTION(43031, "Two_Point_Equidistant", two_point_equidistant, yes, no, no, no)
PE_PROJECTION(43029, "Van_der_Grinten_I", van_der_grinten_i, yes, no, no, no)
PE_PROJECTION(43129, "Van_der_Grinten_I_Auxiliary_Sphere", van_der_grinten_i_auxs, yes, yes, no, no)
PE_PROJECTION(43049, "Vertical_Near_Side_Perspective", vertical_near_side_perspective, yes, yes, no, no)
PE_PROJECTION(43018, "Winkel_I", winkel_i, yes, no, no, no)
PE_PROJECTION(43019, "Winkel_II", winkel_ii, yes, no, no, no)
PE_PROJECTION(43042, "Winkel_Tripel", winkel_tripel, yes, yes, no, no)
