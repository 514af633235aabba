// Where the object-edit files of a directory live and how their writer
// options are spelt.
#ifndef PE_OBJEDIT_OBJEDIT_NAMES_H
#define PE_OBJEDIT_OBJEDIT_NAMES_H

#include "pe/pe_base.h"

// Size of a resolved object-edit path, terminator included.
#define PE_OBJEDIT_PATH_LEN 256

// Record kinds, one file each.
#define PE_OBJEDIT_REC_DATA 1
#define PE_OBJEDIT_REC_CHANGE 2
#define PE_OBJEDIT_REC_DEPRECATED 4
#define PE_OBJEDIT_REC_SYNONYM 8

// Writer option bits.
#define PE_OBJEDIT_OPT_MACRO 0x1
#define PE_OBJEDIT_OPT_ML 0x2
#define PE_OBJEDIT_OPT_NONAME 0x4

PE_EXTERN_C_BEGIN

/* 1 when one of the candidate files exists (path holds it); 0 otherwise, path
   then holding the last candidate, where a save creates the file. path has
   PE_OBJEDIT_PATH_LEN characters; a candidate that does not fit, an unsafe
   language or an unknown type or record kind leaves path empty. */
int pe_db_objedit_pathname(char *path, const char *dir, const char *language, int type, int rectype);

/* Writer option bits of "word|word|..." ("macro", "ml", "noname"). */
int pe_db_objedit_opts(const char *options);

/* 1 when a language can be part of a file name in the directory: no path
   separator and no "..", so no file is ever read or written elsewhere. */
int pe_db_objedit_language_ok(const char *language);

PE_EXTERN_C_END

#endif
