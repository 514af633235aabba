/*
 * Planar transformation methods: Affine_Parametric (119624, six coefficients,
 * x' = A0 x + A1 y + A2, y' = A3 x + A4 y + A5) and 2D_Projective_Parametric
 * (119625, eight coefficients, x' = (A0 x + A1 y + A2) / w,
 * y' = (A3 x + A4 y + A5) / w, w = A6 x + A7 y + 1). Points in place; the
 * functions return n (0 for n <= 0, and for an inverse of a singular set).
 */
#ifndef PE_PLANAR_METHODS_H
#define PE_PLANAR_METHODS_H

#include "pe/projection_list.h"

PE_EXTERN_C_BEGIN

extern const pe_htm_vector_t pe_htm_affine_parametric_vector;
extern const pe_htm_vector_t pe_htm_2d_projective_parametric_vector;

int pe_htm_affine_parametric_fwd(const void *unused, const double *coefficients, int n, double coord[][2]);
int pe_htm_affine_parametric_inv(const void *unused, const double *coefficients, int n, double coord[][2]);
pe_array_t *pe_htm_affine_parametric_array(void);
int pe_htm_2d_projective_parametric_fwd(const void *unused, const double *coefficients, int n,
                                        double coord[][2]);
int pe_htm_2d_projective_parametric_inv(const void *unused, const double *coefficients, int n,
                                        double coord[][2]);
pe_array_t *pe_htm_2d_projective_parametric_array(void);

PE_EXTERN_C_END

#endif
