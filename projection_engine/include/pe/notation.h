/*
 * Coordinate notations: MGRS and USNG, UTM, GARS, GEOREF, decimal degrees
 * (DD), degrees and decimal minutes (DDM), degrees-minutes-seconds (DMS), the
 * packed form D.MMSS (DDP), and the conversion of strings of mixed notations.
 *
 * Coordinates are (longitude, latitude) pairs in the angular unit of the
 * geographic coordinate system passed (degrees and WGS 1984 when it is null).
 *
 * Writers take an array of caller buffers, one per point (a null entry is
 * skipped and not counted). Each buffer must hold at least the PE_*_MAX
 * characters below (terminating zero included); the writers never write more
 * than that, whatever the input. Points that have no string (NaN, infinite)
 * get an empty string and are not counted.
 * Readers write a NaN pair for every string they cannot read.
 */
#ifndef PE_NOTATION_H
#define PE_NOTATION_H

#include "pe/pe_geogcs.h"
#include "pe/projection_module.h"

/* Buffer sizes, terminating zero included. */
#define PE_MGRS_MAX 34 /* 24 characters, 33 with the USNG " (NAD 27)" suffix */
#define PE_UTM_MAX 24
#define PE_GARS_MAX 8
#define PE_GEOREF_MAX 24
#define PE_DD_MAX 44
#define PE_DDM_MAX 50
#define PE_DMS_MAX 56

/* MGRS mode bits. */
#define PE_MGRS_STYLE_NEW 0x100
#define PE_MGRS_STYLE_OLD 0x200
#define PE_MGRS_180_ZONE_1 0x1000
#define PE_MGRS_USNG_NAD27 0x4000
#define PE_MGRS_ADD_SPACES 0x8000

/* Notation kinds of pe_notation_convert. */
#define PE_NOTATION_MGRS 0x100
#define PE_NOTATION_USNG 0x200
#define PE_NOTATION_UTM 0x400
#define PE_NOTATION_GEOREF 0x800
#define PE_NOTATION_GARS 0x1000
#define PE_NOTATION_DMS 0x2000
#define PE_NOTATION_DDP 0x4000

/* The notation context shared by the readers: the projection set up for the
 * last zone and hemisphere, the unit factor, spheroid and options. Whoever
 * fills it frees the projection and constants (pe_not_info_free). */
typedef struct pe_not_info_s {
  pe_projection_t *projection;
  pe_constants_t *constants;
  pe_prj_inverse_func inverse;
  pe_prj_constants_func constfunc;
  uint32_t projection_code;
  const int32_t *ivals;
  const double *dvals;
  double unit_factor;             /* radians per angular unit */
  double spheroid[2];             /* a, e2 */
  double parameters[PE_PARM_MAX]; /* of the projection set up */
  int32_t zone;                   /* -2 north polar, -1 south polar, 1..60 UTM */
  int32_t hemisphere;             /* 1 north, 0 south */
  int32_t flag1;                  /* GARS readings give cell centres */
  int32_t flag2;                  /* UTM reader: hemisphere letter instead of band */
  int32_t nad1927;                /* the coordinate system's name contains "1927" */
  int32_t usng;
  int32_t old_lettering;
  int32_t exempt_47_55;
} pe_not_info;

PE_EXTERN_C_BEGIN

void pe_not_info_init(pe_not_info *info);
/* Frees the projection and constants held by the context. */
void pe_not_info_free(pe_not_info *info);

/* MGRS lettering. */
int pe_mgrs_mode_fix(int mode);
void pe_mgrs_mode(const pe_datum_t *datum, const pe_spheroid_t *spheroid, int mode, int *old_lettering,
                  int *exempt_47_55);

/* MGRS and USNG. digits: per coordinate, 0 to 8; round: nonzero rounds. */
int pe_geog_to_mgrs_extended(const pe_geogcs_t *gcs, int n, const double coord[][2], int digits, int round,
                             int mode, char *strings[]);
int pe_geog_to_mgrs(const pe_geogcs_t *gcs, int n, const double coord[][2], int digits, int round,
                    char *strings[]);
int pe_geog_to_usng(const pe_geogcs_t *gcs, int n, const double coord[][2], int digits, int round, int spaces,
                    char *strings[]);
int pe_mgrs_to_geog_extended(const pe_geogcs_t *gcs, int n, const char *const strings[], int mode,
                             double coord[][2]);
int pe_mgrs_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]);
int pe_usng_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]);
int pe_not_mgrs_to_lat_lon(pe_not_info *info, const char *text, double coord[2]);

/* UTM. flags: 1 blanks before easting and northing, 2 hemisphere letter. */
int pe_geog_to_utm(const pe_geogcs_t *gcs, int n, const double coord[][2], int flags, char *strings[]);
int pe_utm_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], int flags, double coord[][2]);
int pe_not_utm_to_lat_lon(pe_not_info *info, const char *text, double coord[2]);

/* GARS and GEOREF. */
int pe_geog_to_gars(const pe_geogcs_t *gcs, int n, const double coord[][2], char *strings[]);
int pe_gars_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], int mode, double coord[][2]);
int pe_not_gars_to_lat_lon(pe_not_info *info, const char *text, double coord[2]);
int pe_geog_to_georef(const pe_geogcs_t *gcs, int n, const double coord[][2], int precision, int round,
                      char *strings[]);
int pe_georef_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]);
int pe_not_georef_to_lat_lon(pe_not_info *info, const char *text, double coord[2]);

/* Degree notations; precision 0 to 16. */
int pe_geog_to_dd(const pe_geogcs_t *gcs, int n, const double coord[][2], int precision, char *strings[]);
int pe_geog_to_ddm(const pe_geogcs_t *gcs, int n, const double coord[][2], int precision, char *strings[]);
int pe_geog_to_dms(const pe_geogcs_t *gcs, int n, const double coord[][2], int precision, char *strings[]);
int pe_dms_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]);
int pe_dd_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]);
int pe_ddm_to_geog(const pe_geogcs_t *gcs, int n, const char *const strings[], double coord[][2]);
int pe_not_dms_to_lat_lon(pe_not_info *info, const char *text, double coord[2]);
int pe_not_ddp_to_lat_lon(pe_not_info *info, const char *text, double coord[2]);

/* Strings of mixed notations. modes: per string (0: the call's mode), or
   null; statuses: 0 read, -1 not read, or null. */
int pe_notation_convert(const pe_geogcs_t *gcs, int mode, int n, const char *const strings[],
                        const int *modes, double coord[][2], int *statuses);

PE_EXTERN_C_END

#endif
