/* Definition databases: the records every database driver exchanges with the
   database layer (also the binary interface of external database
   libraries), the driver record, and the database stack that routes every
   query to the open databases, newest first. */
#ifndef PE_DATABASE_H
#define PE_DATABASE_H

#include "pe/pe_errors.h"
#include "pe/pe_extent.h"

/* Record kinds ("rectypes" bits). */
#define PE_DB_REC_OBJ 1
#define PE_DB_REC_CHG 2
#define PE_DB_REC_DEP 4
#define PE_DB_REC_SYN 8
#define PE_DB_REC_ALL 15

/* Search kinds (key modes). */
#define PE_DB_KEY_CODE 1     /* int32 code: objects, deprecated entries */
#define PE_DB_KEY_NAME 2     /* name string: objects, definition strings */
#define PE_DB_KEY_TYPECODE 3 /* int32 type, int32 code: descriptions, metadata, ... */
#define PE_DB_KEY_SYNONYM 4  /* synonym[80] + context[16]: by synonym */
#define PE_DB_KEY_ACTUAL 5   /* same layout: by object name */
#define PE_DB_KEY_OLDCODE 6  /* int32: code changes by old code */
#define PE_DB_KEY_NEWCODE 7  /* int32: code changes by new code */

/* Database flags. */
#define PE_DB_FLAG_WRITE 0x1
#define PE_DB_FLAG_SERIAL 0x2
#define PE_DB_FLAG_ANYPATH 0x4 /* a later open of the same name matches whatever the path */
#define PE_DB_FLAG_CACHED 0x8
#define PE_DB_FLAG_LOADDATA 0x10
#define PE_DB_FLAG_LOADLAZY 0x20
#define PE_DB_FLAG_RESTRICT 0x40
#define PE_DB_FLAG_USERONLY 0x80
#define PE_DB_FLAG_NOUNLOAD 0x100

#define PE_DB_ALL_TYPES 0x7FFFFFF
#define PE_DB_NAME_LEN 256
#define PE_DB_LANG_LEN 8
#define PE_DB_SYN_NAME_LEN 80
#define PE_DB_SYN_CONTEXT_LEN 16

/* Parsed form of one database-list entry (888 bytes). */
typedef struct pe_db_desc_s {
  char name[PE_DB_NAME_LEN];
  char path[PE_DB_NAME_LEN];
  char language[PE_DB_LANG_LEN];
  char useropts[PE_DB_NAME_LEN];
  uint32_t flags;
  uint32_t objtypes;
  uint32_t rectypes;
  int32_t status;
  char authname[80];
  char authver[16];
} pe_db_desc_t;
typedef pe_db_desc_t pe_dbinfo_t;

/* One parameter slot of a record: code 0 marks an empty slot. */
typedef struct pe_db_parm_s {
  int32_t code;
  int32_t reserved;
  double value;
} pe_db_parm_t;

/* Data parts of the object record, by object type. */
typedef struct {
  int32_t code, datum, primem, unit;
} pe_db_geogcs_t;
typedef struct {
  int32_t code, geogcs, projection, unit;
  pe_db_parm_t parm[16];
} pe_db_projcs_t;
typedef struct {
  int32_t code, geogcs, unit;
} pe_db_geoxyzcs_t;
typedef struct {
  int32_t code, hvdatum, unit, reserved;
  pe_db_parm_t parm[16];
} pe_db_vertcs_t;
typedef struct {
  int32_t code, coordsys, vertcs;
} pe_db_hvcoordsys_t;
typedef struct {
  int32_t code, spheroid;
} pe_db_datum_t;
typedef struct {
  int32_t code;
} pe_db_vdatum_t;
typedef struct {
  int32_t code, geogcs1, geogcs2, method;
  char dataset[80];
  pe_db_parm_t parm[16];
} pe_db_geogtran_t;
typedef struct {
  int32_t code, geogcs, vertcs1, vertcs2, vtmethod;
  char dataset[80];
  int32_t reserved;
  pe_db_parm_t parm[16];
} pe_db_verttran_t;
typedef struct {
  int32_t code, reserved;
  double factor;
  pe_uchar display[80];
  pe_uchar plural[80];
  pe_uchar abbr[16];
  int32_t refcode, reserved2; /* linear and area units only */
} pe_db_unit_t;
typedef struct {
  int32_t code, reserved;
  double longitude;
} pe_db_primem_t;
typedef struct {
  int32_t code, reserved;
  double axis, flattening;
} pe_db_spheroid_t;
typedef struct {
  int32_t code, type;
  pe_uchar name[80];
  pe_uchar path[256];
} pe_db_areainfo_t;
typedef struct {
  int32_t code, type;
  pe_uchar text[256];
} pe_db_description_t;
typedef struct {
  int32_t code, type, areacode, reserved;
  pe_gcs_extent_t extent;
  double accuracy;
} pe_db_metadata_t;
typedef struct {
  int32_t code, type;
} pe_db_defstring_t;
typedef struct {
  int32_t word1, word2;
} pe_db_dispname_t;
typedef struct {
  int32_t old_code, new_code;
} pe_db_codechange_t;
typedef struct {
  int32_t code, status;
} pe_db_deprecated_t;
typedef struct {
  char synonym[PE_DB_SYN_NAME_LEN];
  char name[PE_DB_SYN_NAME_LEN];
  char context[PE_DB_SYN_CONTEXT_LEN];
  int32_t flag;
} pe_db_synonym_t;

#define PE_DB_REC_HEADER_SIZE 3424
#define PE_DB_REC_DATA_SIZE 680

/* Object record (4104 bytes): what searches, enumerations and updates
   exchange. */
typedef struct pe_db_rec_s {
  char name[PE_NAME_LEN];
  pe_uchar uname[PE_NAME_LEN];
  char auth_name[PE_NAME_LEN];
  char auth_version[PE_VERSION_LEN];
  char text[PE_BUFFER_MAX];
  int32_t status;
  int32_t dbid;
  int32_t code_asked; /* the code a lookup by code was asked for */
  int32_t reserved;
  union {
    unsigned char bytes[PE_DB_REC_DATA_SIZE];
    int32_t words[2];
    pe_db_geogcs_t geogcs;
    pe_db_projcs_t projcs;
    pe_db_geoxyzcs_t geoxyzcs;
    pe_db_vertcs_t vertcs;
    pe_db_hvcoordsys_t hvcoordsys;
    pe_db_datum_t datum;
    pe_db_vdatum_t vdatum;
    pe_db_geogtran_t geogtran;
    pe_db_verttran_t verttran;
    pe_db_unit_t unit;
    pe_db_primem_t primem;
    pe_db_spheroid_t spheroid;
    pe_db_areainfo_t areainfo;
    pe_db_description_t description;
    pe_db_metadata_t metadata;
    pe_db_defstring_t defstring;
    pe_db_dispname_t dispname;
    pe_db_codechange_t codechange;
    pe_db_deprecated_t deprecated;
    pe_db_synonym_t synonym;
  } data;
} pe_db_rec_t;
typedef pe_db_rec_t pe_dbobj_t;

struct pe_db_s;
typedef struct pe_db_vector_s pe_db_vector_t;

typedef void (*pe_db_report_func)(pe_errext_t *err, int severity, int category, int number,
                                  const char *function, const char *format, ...);

/* Open database, owned by the stack and passed to every driver function.
   The two driver pointers are pointer-sized (the layout of a 32-bit build
   kept these fields at 4 bytes). */
typedef struct pe_db_s {
  const pe_db_vector_t *vector;
  void *handle; /* driver state; null for the built-in driver */
  char name[PE_DB_NAME_LEN];
  char path[PE_DB_NAME_LEN];
  char language[PE_DB_LANG_LEN];
  char useropts[PE_DB_NAME_LEN];
  int32_t id;
  int32_t enabled;
  uint32_t flags;
  uint32_t objtypes;
  uint32_t rectypes;
  int32_t version[3];
  int32_t status;
  char authname[80];
  char authver[16];
  void *driver_ptr1;
  void *driver_ptr2;
  pe_db_report_func report;
} pe_db_t;
typedef pe_db_t pe_database_t;

/* The twelve driver functions. */
struct pe_db_vector_s {
  int (*open)(pe_db_t *db, pe_errext_t *err);
  void (*close)(pe_db_t *db);
  uint32_t (*mask)(pe_db_t *db);
  int (*create)(pe_db_t *db, int type, int rectype, pe_errext_t *err);
  int (*del)(pe_db_t *db, int type, int rectype, pe_errext_t *err);
  int (*flush)(pe_db_t *db, int type, int rectype, pe_errext_t *err);
  int (*addrec)(pe_db_t *db, int type, int rectype, pe_db_rec_t *rec, pe_errext_t *err);
  int (*updrec)(pe_db_t *db, int type, int rectype, pe_db_rec_t *rec, pe_errext_t *err);
  int (*delrec)(pe_db_t *db, int type, int rectype, const void *key, pe_errext_t *err);
  int (*count)(pe_db_t *db, int type, int rectype);
  int (*index)(pe_db_t *db, int type, int rectype, int position, pe_db_rec_t *rec);
  int (*search)(pe_db_t *db, int type, int rectype, const void *key, int keymode, pe_db_rec_t *rec);
};

typedef const pe_db_vector_t *(*pe_db_vector_func)(void);

/* Row of the driver registry: name, driver function, start routine. */
typedef struct pe_db_create_rtn_s {
  const char *name;
  pe_db_vector_func vector;
  void (*start)(uint32_t objtypes);
} pe_db_create_rtn_t;

PE_EXTERN_C_BEGIN

extern const pe_db_create_rtn_t pe_factory_database_create_rtns[];

/* Drivers. The object-edit driver is linked in only when the library has
   one; the external driver loads definition libraries (see
   pe_database_libdir_set). */
const pe_db_vector_t *pe_db_builtin_vector(void);
const pe_db_vector_t *pe_db_extern_vector(void);

/* Stack. pe_database_init returns the number of database-list entries that
   could not be parsed or opened (0 when all were).

   Threads. The stack is process-wide. Its lazy initialisation by the first
   query, pe_database_init and pe_database_uninit run under one lock, so
   threads whose first queries race initialise it once and none of them sees
   it half built. Searches, counts and enumerations only read the stack
   and may run on many threads at once: the built-in tables are read-only,
   and an external definition library is called from the querying threads
   as they come, so it must allow concurrent searches itself. The
   information functions (pe_database_num_loaded, _id, _info, _mode,
   _is_enabled, _mask, pe_factory_database_find) read the stack without
   initialising it, so they are for threads that start once it is
   initialised. Changing the stack (open, close, enable,
   the language list, record and table updates, a non-empty pe_database_init)
   is for one thread at a time while no other thread queries it. */
int pe_database_init(const char *list, uint32_t mask);
void pe_database_uninit(void);
int pe_database_is_init(void);
int pe_database_name_parse(pe_db_desc_t *desc, const char *entry, uint32_t mask, uint32_t flags);
int pe_database_open(const pe_db_desc_t *desc, pe_errext_t *err);
void pe_database_close(int id);
int pe_database_num_loaded(void);
int pe_database_id(int n);
int pe_database_info(int id, pe_db_desc_t *desc);
int pe_database_mode(int id);
int pe_database_is_enabled(int id);
int pe_database_enable(int id, int value);
uint32_t pe_database_mask(int id);
int pe_database_create(int id, int type, int rectype, pe_errext_t *err);
int pe_database_delete(int id, int type, int rectype, pe_errext_t *err);
int pe_database_flush(int id, int type, int rectype, pe_errext_t *err);
int pe_database_addrec(int id, int type, int rectype, pe_db_rec_t *rec, pe_errext_t *err);
int pe_database_updrec(int id, int type, int rectype, pe_db_rec_t *rec, pe_errext_t *err);
int pe_database_delrec(int id, int type, int rectype, const void *key, pe_errext_t *err);
int pe_database_count(int id, const char *language, int type, int rectype);
int pe_database_index(int id, int type, int rectype, int position, pe_db_rec_t *rec);
int pe_database_search(int id, const char *language, int type, int rectype, const void *key, int keymode,
                       pe_db_rec_t *rec);
int pe_database_language_set(const char *list);
char *pe_database_language_get(char *buffer);
int pe_database_data_size(int type);
int pe_database_object_size(int type);
pe_db_t *pe_factory_database_find(int id);

/* Failures of single database-list entries met by the last
   pe_database_init: their number, and (when first is given) the first
   one's error record. */
int pe_database_init_failures(pe_errext_t *first);

/* Directory from which definition libraries are loaded (at most 255
   characters; null or empty: none, and no library is loaded). Without a
   call the environment variable PEDBLIBDIR gives it. */
int pe_database_libdir_set(const char *dir);
const char *pe_database_libdir_get(void);

/* Loading of definition libraries. */
typedef struct pe_loadlib_s pe_loadlib_t;
pe_loadlib_t *pe_loadlib_open(const char *name);
void *pe_loadlib_address(pe_loadlib_t *lib, const char *symbol);
void pe_loadlib_close(pe_loadlib_t *lib, int unload);

PE_EXTERN_C_END

#endif
