// Shared parts of the notation functions: the projection of a UTM or UPS grid
// zone set up on demand, the set-up of a context from a geographic coordinate
// system, and small text helpers.
#ifndef PE_SRC_NOTATION_NOTATION_SUPPORT_H
#define PE_SRC_NOTATION_NOTATION_SUPPORT_H

#include <cstddef>

#include "pe/notation.h"

namespace pe_not {

// Grid zones: 1..60 UTM, -1 south polar, -2 north polar.
constexpr int south_polar = -1;
constexpr int north_polar = -2;

// Sets up (or keeps) the projection, parameters and constants of a grid zone
// in the context; also fills `forward` when asked. false when the projection
// or its constants cannot be made.
bool set_grid(pe_not_info* info, int zone, int north, pe_prj_forward_func* forward = nullptr);

// False easting and northing of a grid zone.
double grid_false_easting(int zone);
double grid_false_northing(int zone, int north);

// Unit factor, spheroid and the "1927" flag of a coordinate system (degrees and
// WGS 1984 for anything that is not a geographic coordinate system).
void take_coordinate_system(pe_not_info* info, const pe_geogcs_t* gcs);

// Copies at most size - 1 characters and terminates.
void copy_bounded(char* out, size_t size, const char* text);

int index_of(const char* table, char c);  // -1 when absent

}  // namespace pe_not

#endif
