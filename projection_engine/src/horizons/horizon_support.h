// What the horizon builders share: single-record arrays, the rounding of
// vertex counts from a step, running an outline through a module's forward
// function, the domain traced from a few points, and the records of the list.
#ifndef PE_SRC_HORIZONS_HORIZON_SUPPORT_H
#define PE_SRC_HORIZONS_HORIZON_SUPPORT_H

#include <cmath>

#include "pe/pe_horizon.h"
#include "pe/projection_module.h"

// Selection by the own column of horizons/horizon_table.h.
#define PE_HZN_WHEN_yes(...) __VA_ARGS__
#define PE_HZN_WHEN_no(...)
#define PE_HZN_WHEN(flag, ...) PE_HZN_WHEN_##flag(__VA_ARGS__)
#define PE_HZN_UNLESS_yes(...)
#define PE_HZN_UNLESS_no(...) __VA_ARGS__
#define PE_HZN_UNLESS(flag, ...) PE_HZN_UNLESS_##flag(__VA_ARGS__)

// Every record of the list, and the defaults function the list makes for
// each from its parameter codes.
extern "C" {
#define PE_HZN(key, code, own, ...)                   \
  extern const pe_hzn_vector_t pe_hzn_##key##_vector; \
  int pe_hzn_##key##_defaults(pe_parameter_t *parms[PE_PARM_MAX]);
#include "horizons/horizon_table.h"
#undef PE_HZN
}

namespace pe_hzn {

constexpr double deg = 0.017453292519943295;
constexpr double world_inset = 2e-7;  // keeps whole-world boxes inside the antimeridian

// A one-record array with room for size vertices; null when memory runs out.
pe_horizon_t *single(int kind, int inclusive, int replicate, int size);
// A one-record envelope from (x0, y0) to (x1, y1), inclusive.
pe_horizon_t *envelope(double x0, double y0, double x1, double y1, int replicate);
// (int)(span / step + 0.5), or -1 when the step is not in (0, 360] or the
// count would be absurd.
int step_count(double span, double step);

// The integer an option slot (Option, Auxiliary_Sphere_Type) selects: the
// value plus 0.001 truncated, when it is finite and fits an int; other for
// NaN, infinities and values out of range, which select no case.
int option_value(double slot, int other);

// The whole-world box of a normal-aspect projection around the central
// meridian, inset from the opposite meridian, between the latitudes; the
// replicate is 1 when the box starts on the antimeridian, else 3.
pe_horizon_t *world_box(double central_meridian, double south, double north, double inset);

// A two-vertex line record (kind 2, inclusive) of an array made by
// pe_horizon_allocate; false when memory runs out.
bool set_line(pe_horizon_t &r, double x0, double y0, double x1, double y1, int replicate);
// A ring record of n vertices (x, y pairs) of such an array.
bool set_ring(pe_horizon_t &r, const double *v, int n, int inclusive, int replicate);

// The spheroid pair {a, e2} of a projected system's geographic system.
void spheroid_of(const pe_projcs_t *pcs, double sphere[2]);

// The spheroid pair and the parameter array of a projected system, as its
// domain functions compute from them.
struct Pcs_arrays {
  double sphere[2], parm[PE_PARM_MAX];
  explicit Pcs_arrays(const pe_projcs_t *pcs) {
    spheroid_of(pcs, sphere);
    pe_projcs_parm_array(pcs, parm);
  }
};

// e2 below 2^-48: a sphere of radius a.
inline bool is_sphere(const double sphere[2]) { return sphere[1] < 3.552713678800501e-15; }

// Runs every vertex of every record through the module's forward function in
// place. A module this build does not provide (null forward) frees the
// array and gives null, so that its horizon stays absent until it exists.
pe_horizon_t *project(const pe_prj_vector_t &module, const double sphere[2], const double parm[PE_PARM_MAX],
                      pe_horizon_t *h);

// The domain of a copy of the system whose parameters in the zeroed slots
// (a bit per slot; the central meridian by default) are 0, from the n points
// given as multiples of 90 degrees: their minimum and maximum projected x
// and y. 0 when the copy cannot be made or a point has no image.
int points_domain(const pe_projcs_t *pcs, const double (*quarter_turns)[2], int n, double min[2],
                  double max[2], unsigned zeroed_slots = 1u << 2);
// The same with one angular parameter of the copy set to a number of
// quarter turns (Latitude_Of_Origin at a pole, say) as well.
int points_domain(const pe_projcs_t *pcs, const double (*quarter_turns)[2], int n, double min[2],
                  double max[2], unsigned zeroed_slots, int angle_slot, double angle_quarter_turns);

// The valid area outside a hole ring, as an inclusive ring for projecting:
// the hole walked backwards without the runs along a pole, which have no
// extent on the map, closed again. Null when nothing is left or memory
// runs out.
pe_horizon_t *inside_out(const pe_horizon_t *hole);

// The pole locations a projected system's geographic horizon implies: a
// pole is inside (as a point) when its presence on the first record's
// vertices matches the record's inclusive flag, else outside. False when
// the system has no geographic horizon.
bool poles_from_horizon(const pe_projcs_t *pcs, double angular_factor, uint8_t *poles);

// Facts bits of the flag byte and the pole byte.
enum Facts_bit : uint8_t {
  edge_duplicated = 1 << 0,
  convex_hull = 1 << 1,
  entire_world = 1 << 2,
  densify = 1 << 3,
  cm_vertical = 1 << 4,
  pcs_lines = 1 << 6,
  parts_overlap = 1 << 7,
};
enum Pole_location : uint8_t { pole_outside = 0, pole_boundary = 1, pole_inside = 2 };
enum Pole_geometry : uint8_t { pole_none = 0, pole_point = 1, pole_straight = 2, pole_curved = 3 };
constexpr uint8_t pole_byte(int north_location, int north_geometry, int south_location, int south_geometry) {
  return static_cast<uint8_t>(north_location | north_geometry << 2 | south_location << 4 |
                              south_geometry << 6);
}

}  // namespace pe_hzn

#endif
