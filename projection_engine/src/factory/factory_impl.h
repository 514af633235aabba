// Helpers shared by the factory's source files.
#ifndef PE_FACTORY_FACTORY_IMPL_H
#define PE_FACTORY_FACTORY_IMPL_H

#include "database/database_impl.h"
#include "pe/pe_factory.h"

namespace pe_factory_impl {

// Lazy initialisation of the factory (default database list, exit clean-up).
void ensure_init();

// pe_factory_find_by_code with the record clearing chosen by the caller:
// whole for records handed out, less for the factory's own records.
int find_by_code(int type, int code, pe_db_rec_t *rec, pe_dbstack::Clear how);

// The record cache of lookups by code, for stacks of built-in databases
// only (the state says which stack). cached_find fills the record as the
// lookup would and returns the type found, or 0 when the code was not seen
// yet in this stack; cache_found keeps a record the lookup found. Both may
// be called from any thread.
int cached_find(const pe_dbstack::Fixed_state &state, int type, int code, pe_db_rec_t *rec,
                pe_dbstack::Clear how);
void cache_found(const pe_dbstack::Fixed_state &state, int type, int code, const pe_db_rec_t &rec, int found);

// The systems cache of factory-made geographic and projected systems, for
// stacks of built-in databases only. keeps_systems says which types it
// takes; kept_system gives a copy of the system made before for the code in
// this stack, with the reports its making gave, or null; keep_system keeps
// a copy of one just made. Both may be called from any thread.
bool keeps_systems(int type);
void *kept_system(const pe_dbstack::Fixed_state &state, int type, int code, pe_errext_t *err);
void keep_system(const pe_dbstack::Fixed_state &state, int type, int code, const void *obj);

// True for a type made from a compiled list rather than the databases.
bool list_kind(int type);

// The single kinds a composite type stands for, in the order given (up to
// two); a single kind gives itself.
int parts(int type, bool units_angular_first, int out[2]);

// Number of type bits (0 to 26) set.
int bit_count(int mask);

}  // namespace pe_factory_impl

#endif
