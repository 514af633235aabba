/*
 * The geographic transformation driver: applies a geographic (datum)
 * transformation to n (longitude, latitude) pairs in place. Direction 0 goes
 * from the transformation's first geographic coordinate system to its second
 * (the method's forward function), any other value back (its inverse). Points
 * come in the angular unit and prime meridian of the source system and go out
 * in those of the target; heights (n doubles, or null) go to the method
 * untouched.
 *
 * Results: the method's result (points processed); 0 when the method lacks a
 * complete pair of functions, or for Longitude_Rotation between different
 * datums; -1 for bad arguments or a grid method whose grid cannot be loaded
 * (now or on an earlier call).
 */
#ifndef PE_GEOGRAPHIC_TRANSFORMATION_H
#define PE_GEOGRAPHIC_TRANSFORMATION_H

#include "pe/pe_transform.h"

PE_EXTERN_C_BEGIN

int pe_geog_to_geog(pe_geogtran_t *tran, int n, double coord[][2], double *heights, int direction);
int pe_geog1_to_geog2(pe_geogtran_t *tran, int n, double coord[][2], double *heights);
int pe_geog2_to_geog1(pe_geogtran_t *tran, int n, double coord[][2], double *heights);

PE_EXTERN_C_END

#endif
