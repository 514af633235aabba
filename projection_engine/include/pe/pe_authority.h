/* Authorities, display names and metadata. */
#ifndef PE_AUTHORITY_H
#define PE_AUTHORITY_H

#include "pe/pe_extent.h"
#include "pe/pe_text.h"

PE_EXTERN_C_BEGIN

pe_authority_t *pe_authority_new(const char *name, int code, const char *version);
/* err keeps the first report of the highest severity since pe_err_clear, so a record reused
   without clearing can still show an older failure. */
pe_authority_t *pe_authority_new_errext(const char *name, int code, const char *version, pe_errext_t *err);
PE_DECLARE_HEADER_ROW(authority, pe_authority_t)
PE_DECLARE_TEXT_ROW(authority, pe_authority_t)
int pe_authority_authcode(const pe_authority_t *a);
/* buf comes without a size: PE_VERSION_LEN (16) characters hold the longest version, 15 characters
   and the terminating zero. */
char *pe_authority_version(const pe_authority_t *a, char *buf);

pe_dispname_t *pe_dispname_new_u(const pe_uchar *text);
pe_dispname_t *pe_dispname_new_errext_u(const pe_uchar *text, pe_errext_t *err);
pe_dispname_t *pe_dispname_new(const char *utf8);
pe_dispname_t *pe_dispname_new_errext(const char *utf8, pe_errext_t *err);
PE_DECLARE_HEADER_ROW(dispname, pe_dispname_t)
PE_DECLARE_TEXT_ROW(dispname, pe_dispname_t)
pe_uchar *pe_dispname_uname(const pe_dispname_t *d, pe_uchar *out);
const pe_uchar *pe_dispname_uname_get(const pe_dispname_t *d);
int pe_dispname_uname_set(pe_dispname_t *d, const pe_uchar *text);

/* The extent brings its own prime meridian and unit factor, which its bounds depend on: llon 10
   with factor 0.0174533 is 10 degrees. */
pe_metadata_t *pe_metadata_new(const char *name, const pe_gcs_extent_t *extent, double accuracy,
                               int areacode);
pe_metadata_t *pe_metadata_new_errext(const char *name, const pe_gcs_extent_t *extent, double accuracy,
                                      int areacode, pe_errext_t *err);
PE_DECLARE_HEADER_ROW(metadata, pe_metadata_t)
PE_DECLARE_AUTHORITY_ROW(metadata, pe_metadata_t)
PE_DECLARE_TEXT_ROW(metadata, pe_metadata_t)
pe_gcs_extent_t *pe_metadata_gcs_extent_ptr(pe_metadata_t *m);
/* The extent goes to out; the returned pointer is of the metadata type, not the extent. */
pe_metadata_t *pe_metadata_gcs_extent(pe_metadata_t *m, pe_gcs_extent_t *out);
double pe_metadata_accuracy(const pe_metadata_t *m);
int pe_metadata_areacode(const pe_metadata_t *m);

PE_EXTERN_C_END

#endif
