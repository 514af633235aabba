// One record of an object-edit file per kind: the reader checks a record's
// fields and fills a flat-file element, the writer prints an element back as
// a record that reads to the same element.
#ifndef PE_OBJEDIT_OBJEDIT_RECORDS_H
#define PE_OBJEDIT_OBJEDIT_RECORDS_H

#include "objedit/ff_tables.h"
#include "pe/pe_strings.h"

#include <stdio.h>

PE_EXTERN_C_BEGIN

/* Reader: fills the data element (zeroed by the caller) from one record's
   tokens; 0 accepts, -1 rejects after reporting under the label. The
   code-change, deprecated and synonym readers fill the element's data part. */
typedef int (*pe_db_objedit_reader)(pe_db_ff_data_t *element, int type, const pe_token_list_t *tokens,
                                    const char *label, pe_errext_t *err);
/* Writer: prints one element of the table (the data element, or the
   code-change, deprecated or synonym entry itself) with the writer options. */
typedef void (*pe_db_objedit_writer)(FILE *file, const void *element, int type, int options);

#define PE_OBJEDIT_READER(kind)                                                                    \
  int pe_db_objedit_load_##kind(pe_db_ff_data_t *element, int type, const pe_token_list_t *tokens, \
                                const char *label, pe_errext_t *err);                              \
  void pe_db_objedit_save_##kind(FILE *file, const void *element, int type, int options);

PE_OBJEDIT_READER(vdatum)
PE_OBJEDIT_READER(datum)
PE_OBJEDIT_READER(primem)
PE_OBJEDIT_READER(spheroid)
PE_OBJEDIT_READER(geogcs)
PE_OBJEDIT_READER(geoxyzcs)
PE_OBJEDIT_READER(hvcoordsys)
PE_OBJEDIT_READER(projcs)
PE_OBJEDIT_READER(vertcs)
PE_OBJEDIT_READER(geogtran)
PE_OBJEDIT_READER(verttran)
PE_OBJEDIT_READER(angunit)
PE_OBJEDIT_READER(linunit)
PE_OBJEDIT_READER(areaunit)
PE_OBJEDIT_READER(metadata)
PE_OBJEDIT_READER(areainfo)
PE_OBJEDIT_READER(codechange)
PE_OBJEDIT_READER(deprecated)
PE_OBJEDIT_READER(synonym)

#undef PE_OBJEDIT_READER

PE_EXTERN_C_END

#endif
