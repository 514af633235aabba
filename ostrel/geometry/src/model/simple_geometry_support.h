// Helpers shared by Point, Envelope and Segment, the geometries that keep their
// vertices in the object itself. Each holds the attributes other than x and y
// in one plain array of doubles made of blocks, one block per vertex (a point's
// single vertex, an envelope's lower and upper ends, a segment's start and
// end); a block lists the components of the vertex description in order, with
// x and y left out.
#pragma once

#include "geometry/geometry.h"

#include <cstdint>
#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

// Fills `blocks` blocks of description d at dst with d's default values.
void fill_default_attributes(const Vertex_description* d, double* dst, int blocks);

// A new array of `blocks` blocks of d holding d's defaults; null when d has no
// attribute beyond x and y.
std::unique_ptr<double[]> new_default_attributes(const Vertex_description* d, int blocks);

// Gives a geometry the description d in place of `description` (which may be
// null), with a new attribute array of `blocks` blocks of d: the attributes
// both descriptions have keep their values, the others take d's defaults.
// Takes a reference to d and releases the old description.
void change_description(const Vertex_description*& description,
                        std::unique_ptr<double[]>& attributes, const Vertex_description* d,
                        int blocks);

// Compares n values element by element; NaN equals NaN.
bool attributes_equal(const double* a, const double* b, int n);
bool attributes_equal(const double* a, const double* b, int n, double tolerance);

// Mixes the bits of v into the hash h.
std::uint32_t hash_fold(std::uint32_t h, double v);
// The bit pattern of v for hashing, equal for values that compare equal:
// −0.0 as 0.0, every NaN as one.
std::uint64_t hash_bits(double v);

// The checks that settle equals before any value is compared: the same object
// is equal; another kind of geometry or another description is not; an empty
// geometry equals exactly the empty ones. Returns true, with the answer in
// verdict, when they settle it.
bool equality_settled(const Geometry& self, const Geometry& other, bool& verdict);

} // namespace Geometry
} // namespace Wexo_ostrel
