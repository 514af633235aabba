/* Paths, directories and the grid-data root (PEDATAHOME). */
#ifndef PE_PATHS_H
#define PE_PATHS_H

#include "pe/pe_base.h"

#include <stdio.h>

/* The functions below that build or change a path are not told how large the buffer is, so the
   caller must size it for the result in advance. */
#define PE_PATH_MAX 768

typedef struct pe_vector_s pe_vector_t;
/* The path arrives as pe_uchar text from both pe_dir_process and pe_dir_process_u, so one callback
   serves both. The user pointer is how a callback reaches the caller's data without globals. */
typedef int (*pe_dir_callback)(void *user, const pe_uchar *path);

PE_EXTERN_C_BEGIN

char pe_path_sep_char(void);
char pe_path_sep_char_type(int style);
/* Changes the text in place, so it must be given a writable array and not a string literal. */
char *pe_path_fix(char *path, int style);
const char *pe_path_basename(const char *path);
char *pe_path_dirname(char *dst, const char *path);
const char *pe_path_ext_get(const char *path);
char *pe_path_ext_set(char *path, const char *ext);
/* The first argument is both input and output: the array must have space for the old path, a
   separator, the new name and the final zero. */
char *pe_path_dircat(char *path, const char *name);
char *pe_path_filecat(char *path, const char *name);
int pe_path_type(const char *path);
int pe_path_dir_exists(const char *path);
int pe_path_file_exists(const char *path);
int pe_path_mkdir(const char *path);
int pe_path_file_delete(const char *path);
FILE *pe_path_fopen(const char *path, const char *mode);
int pe_path_make_dir(const char *path, int recursive);
int pe_path_save_str(const char *path, const char *text, int make_dirs);
int pe_path_load_str(const char *path, char *buffer, int size);

/* In the _u forms the path is pe_uchar text, while file modes and search patterns remain plain
   char. */
int pe_path_type_u(const pe_uchar *path);
int pe_path_dir_exists_u(const pe_uchar *path);
int pe_path_file_exists_u(const pe_uchar *path);
int pe_path_mkdir_u(const pe_uchar *path);
int pe_path_file_delete_u(const pe_uchar *path);
FILE *pe_path_fopen_u(const pe_uchar *path, const char *mode);
int pe_path_make_dir_u(const pe_uchar *path, int recursive);

int pe_dir_process_u(const pe_uchar *dir, const char *pattern, void *user, int recursive,
                     pe_dir_callback callback);
int pe_dir_process(const char *dir, const char *pattern, void *user, int recursive, pe_dir_callback callback);
pe_vector_t *pe_dir_list(const char *dir, const char *pattern, int recursive);
pe_vector_t *pe_dir_list_u(const pe_uchar *dir, const char *pattern, int recursive);
int pe_dir_find_file(const char *dir, const char *pattern, char *out);

void pe_datahome_setdir(const char *dir);
void pe_datahome_setfunc(const char *(*func)(void));
const char *pe_datahome_getdir(void);
/* Finds a data file below the data root; dir, subdir and name (which may
   hold subdirectories) must stay below it: an absolute part, a drive letter
   or a ".." component gives 0. */
int pe_datahome_find(char *out, const char *dir, const char *subdir, const char *name, const char *ext,
                     int mode);
/* Returns an open stream, which the caller must close with fclose. */
FILE *pe_datahome_open(char *out, const char *dir, const char *subdir, const char *name, const char *ext,
                       int mode);

PE_EXTERN_C_END

#endif
