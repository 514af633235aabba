/* The projection engine: a library of plain pe_ functions with C linkage.
 *
 * Which header holds what:
 *   pe_base.h        pe_uchar, field sizes, PE_PARM_MAX (16 parameter slots),
 *                    PE_EPS_DOUBLE (tolerance 2^-48), the extern "C" markers
 *   pe_memory.h      pe_allocate_rtn, pe_reallocate_rtn, pe_deallocate_rtn,
 *                    pe_memsetfunc and the other memory routines
 *   pe_messages.h    the message numbers (PE_ERR_...), generated
 *   pe_errors.h      pe_errext_t, pe_err_set/arg/fmt/clear/str, levels
 *                    (PE_ERR_LEVEL_*), categories (PE_ERR_CATEGORY_*),
 *                    message texts, message callback and log
 *   pe_numbers.h     pe_dtoa, pe_atod, pe_double_nan, pe_double_infinity,
 *                    pe_double_eq (tolerant equality), byte order
 *   pe_strings.h     pe_strcmp_ci and the other comparisons, encodings,
 *                    tokenizing, pe_snprintf, pe_search, pe_qsort
 *   pe_paths.h       paths, directories, PEDATAHOME
 *   pe_object.h      pe_header_t, PE_TYPE_* bits, PE_STATUS_*, the opaque
 *                    kind types, kind tests (pe_<kind>_p), generic
 *                    pe_object_* operations, pe_constants_t and its
 *                    functions, pe_object_vector, pe_vector_*, pe_mutex_*
 *   pe_extent.h      pe_gcs_extent_t and its arithmetic
 *   pe_authority.h   authorities, display names, metadata
 *   pe_units.h       linear, angular, area and generic units, unit tables
 *   pe_synonyms.h    synonym tables and lookups
 *   pe_array.h       value arrays
 *   pe_text.h        common text rows, WKT writer options, WKT token list
 *                    and tokenizer
 *   pe_xml.h         XML element trees, XML text and the object converters
 *   pe_geodetic.h    spheroids, datums, prime meridians, vertical datums
 *   pe_geogcs.h      geographic coordinate systems, pe_coordsys_*
 *   pe_projection.h  projections, parameters, the parameter list
 *   pe_projcs.h      projected coordinate systems, pe_pcsinfo_t
 *   pe_horizon.h     horizon arrays, records, generators and builders
 *   pe_methods.h     geographic, horizontal and vertical methods and lists
 *   pe_vertical.h    vertical, combined and adjusted coordinate systems
 *   pe_geoxyzcs.h    geocentric coordinate systems
 *   pe_transform.h   geographic and vertical transformations
 *
 * The headers of the projection modules and lists, the numerics, the
 * drivers and the databases describe themselves at their top.
 */
#ifndef PE_H
#define PE_H

#include "pe/pe_base.h"
#include "pe/pe_memory.h"
#include "pe/pe_errors.h"
#include "pe/pe_numbers.h"
#include "pe/pe_strings.h"
#include "pe/pe_paths.h"
#include "pe/pe_object.h"
#include "pe/pe_extent.h"
#include "pe/pe_authority.h"
#include "pe/pe_units.h"
#include "pe/pe_synonyms.h"
#include "pe/pe_array.h"
#include "pe/pe_text.h"
#include "pe/pe_xml.h"
#include "pe/pe_geodetic.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_projection.h"
#include "pe/pe_projcs.h"
#include "pe/pe_horizon.h"
#include "pe/pe_methods.h"
#include "pe/pe_vertical.h"
#include "pe/pe_geoxyzcs.h"
#include "pe/pe_transform.h"

#endif
