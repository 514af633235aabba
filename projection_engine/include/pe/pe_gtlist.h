/* Lists of geographic transformation paths between two coordinate systems:
   collected from the databases and from "*.gtf" files, rated over an area of
   interest, ordered; building, copying, freeing and applying entries. */
#ifndef PE_GTLIST_H
#define PE_GTLIST_H

#include "pe/pe_extent.h"
#include "pe/pe_object.h"

/* One step: a transformation owned by its entry, applied forward (0, from
   its first to its second geographic system) or inversely (1). */
typedef struct pe_gtlist_extended_gts_s {
  pe_geogtran_t *geogtran;
  int32_t direction;
} pe_gtlist_extended_gts_t;

/* One path of 1 or 2 steps; a list ends with an entry whose steps is 0. */
typedef struct pe_gtlist_extended_s {
  int32_t steps;
  int32_t intersect_mode; /* relation of the area of interest to the path's area of use */
  double percent;         /* share of the area of interest covered */
  double accuracy;        /* sum of the steps' accuracies (metres) */
  pe_gtlist_extended_gts_t *entries;
} pe_gtlist_extended_t;

/* Element of the classic list (ended by an all-zero element). */
typedef struct pe_gtlist_s {
  int32_t steps;
  int32_t direction1;
  int32_t direction2; /* -1 for one step */
  int32_t code1;
  int32_t code2;
  char name1[80];
  char name2[80];
  pe_geogtran_t *geogtran1;
  pe_geogtran_t *geogtran2;
} pe_gtlist_t;

/* Mode bits. */
#define PE_GTLIST_USABLE 0x1    /* only transformations the method can use */
#define PE_GTLIST_PARTIAL 0x2   /* keep partly covering transformations */
#define PE_GTLIST_NO_GRID 0x4   /* with 0x2: but not partly covering grids */
#define PE_GTLIST_NO_EXTENT 0x8 /* set internally: no area of interest given */
#define PE_GTLIST_NULL_GT 0x10  /* same systems: one entry with the null transformation */

PE_EXTERN_C_BEGIN

pe_gtlist_extended_t *pe_factory_gtlist_extended(void *cs1, void *cs2, int steps, int mode,
                                                 const char *directory, const pe_gcs_extent_t *extent,
                                                 int *count);
pe_gtlist_extended_t *pe_factory_gtlist_find(void *cs1, void *cs2, int steps, int mode, const char *directory,
                                             const pe_gcs_extent_t *extent);
pe_gtlist_extended_t *pe_factory_gtlist_construct(void *cs1, void *cs2, pe_geogtran_t **transformations,
                                                  int n);
pe_gtlist_extended_t *pe_factory_gtlist_ext_clone(const pe_gtlist_extended_t *entry);
void pe_factory_gtlist_ext_entry_del(pe_gtlist_extended_t *entry);
void pe_factory_gtlist_ext_del(pe_gtlist_extended_t *list);

pe_gtlist_t *pe_factory_gtlist(void *cs1, void *cs2, int steps, int *count);
void pe_factory_gtlist_del(pe_gtlist_t *list);

/* Applies an entry to n (longitude, latitude) pairs in place; direction 1
   runs the steps from the last to the first, each inverted. */
int pe_factory_gtlist_geog_to_geog(const pe_gtlist_extended_t *entry, int n, double coord[][2],
                                   double *heights, int direction);

PE_EXTERN_C_END

#endif
