/* Horizons: the valid area of a projection, as arrays of envelopes, rings
   and lines in geographic radians or projected metres, the horizon record of
   each projection module and the horizon list, the generators that give a
   coordinate system's horizon in its own units, the point-in-horizon test
   and the outline builders the projections' horizons are made of.

   Every array is one allocation of nump records followed by one vertex
   allocation per record, made with the engine's allocator; whoever receives
   an array frees it with pe_horizon_del. Failures give null (0 for the domain
   functions); nothing reports an error. */
#ifndef PE_HORIZON_H
#define PE_HORIZON_H

#include "pe/pe_projcs.h"

/* One record of a horizon array. The pointer is native width, so that the
   record can hold it on 64-bit machines. */
typedef struct pe_horizon_s {
  int32_t nump;      /* records in the array, stored in every record */
  int32_t kind;      /* 0 envelope (lower-left, upper-right), 1 closed ring, 2 open line */
  int32_t inclusive; /* 1 the inside is valid, 0 a hole cut out of it */
  int32_t replicate; /* 360-degree copies a point test also tries: 0 none, 1 east, 2 west, 3 both */
  int32_t size;      /* vertices */
  double *coord;     /* size (x, y) pairs; geographic: (longitude, latitude) */
} pe_horizon_t;

#define PE_HORIZON_ENVELOPE 0
#define PE_HORIZON_POLYGON 1
#define PE_HORIZON_LINE 2

/* The horizon record of a projection module: a null function means that the
   projection does not provide it. */
typedef int (*pe_hzn_defaults_func)(pe_parameter_t *parms[PE_PARM_MAX]);
typedef struct pe_hzn_vector_s {
  int32_t code;
  pe_prj_horizon_func horizon_gcs;
  pe_prj_horizon_func horizon_pcs;
  pe_prj_horizon_func raster_gcs;
  pe_prj_horizon_func raster_pcs;
  pe_pcsinfo_func info;
  pe_hzn_defaults_func defaults;
  pe_pcsminmax_func pcsminmax;
} pe_hzn_vector_t;

PE_EXTERN_C_BEGIN

extern const pe_hzn_vector_t *const pe_horzlist_tbl[]; /* 76 records by module name, then null */
extern const int pe_horzlist_tbl_cnt;

/* n records, all fields 0 but nump; null when memory runs out or n < 1. */
pe_horizon_t *pe_horizon_allocate(int n);
void pe_horizon_del(pe_horizon_t *horizon);

/* The slots of the record with the projection's code; null for a null
   projection, an unknown code or an empty slot. */
pe_prj_horizon_func pe_horzlist_get_horizon_gcs(const pe_projection_t *projection);
pe_prj_horizon_func pe_horzlist_get_horizon_pcs(const pe_projection_t *projection);
pe_prj_horizon_func pe_horzlist_get_raster_gcs(const pe_projection_t *projection);
pe_prj_horizon_func pe_horzlist_get_raster_pcs(const pe_projection_t *projection);
pe_pcsinfo_func pe_horzlist_get_infofunc(const pe_projection_t *projection);
pe_hzn_defaults_func pe_horzlist_get_dfltsfunc(const pe_projection_t *projection);
pe_pcsminmax_func pe_horzlist_get_pcsminmaxfunc(const pe_projection_t *projection);

/* A coordinate system's horizon in its own units: geographic (a geographic
   system gets the whole-world box) in the angular unit, projected in the
   linear unit with the false origin added. */
pe_horizon_t *pe_horizon_gcs_generate(const void *coordsys);
pe_horizon_t *pe_generate_horizon(const void *coordsys);
pe_horizon_t *pe_horizon_pcs_generate(const pe_projcs_t *pcs);
pe_horizon_t *pe_horizon_gcs_raster_generate(const pe_projcs_t *pcs);
pe_horizon_t *pe_horizon_pcs_raster_generate(const pe_projcs_t *pcs);

/* Where a point lies against the horizon of a projected system (generated
   when horizon is null): 0 outside, 1 on an edge, 3 on a vertex or corner,
   4 inside, -1 for a point type other than 1 (geographic, in the geographic
   system's unit) or 2 (projected, in the linear unit). */
int pe_point_to_horizon_relation(const pe_projcs_t *pcs, const pe_horizon_t *horizon, int point_type,
                                 double x, double y);

/* Geographic builders (radians, absolute longitudes). */
pe_horizon_t *pe_horizon_gcs_normal_cylindrical(const double sphere[2], const double parm[PE_PARM_MAX]);
pe_horizon_t *pe_horizon_gcs_circle_setup(double a, double e2, double lam_c, double phi_c, double radius,
                                          double step_deg);

/* Outlines of projected horizons, still geographic: the caller projects the
   vertices in place. Steps in degrees, the inset eps in radians. */
pe_horizon_t *pe_horizon_pcs_world_point_poles_setup(double step_deg, double eps);
pe_horizon_t *pe_horizon_pcs_world_straight_line_poles_setup(double step_deg, double polar_step_deg,
                                                             double polar_lat_deg, double eps);
pe_horizon_t *pe_horizon_pcs_world_curved_line_poles_setup(double step_deg, double eps);
pe_horizon_t *pe_horizon_pcs_circle_setup(double a, double e2, double lam_c, double phi_c, double radius,
                                          double step_deg);
pe_horizon_t *pe_horizon_pcs_conic1(const double sphere[2], const double parm[PE_PARM_MAX]);

/* Projected domains (min, max) in the linear unit with the false origin;
   1 when computed. */
int pe_horizon_default_pcsminmax(const pe_projcs_t *pcs, double min[2], double max[2]);
int pe_horizon_world_box_pcsminmax(const pe_projcs_t *pcs, double min[2], double max[2]);
int pe_horizon_world_oval_pcsminmax(const pe_projcs_t *pcs, double min[2], double max[2]);

PE_EXTERN_C_END

#endif
