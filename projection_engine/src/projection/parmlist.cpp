// The parameter definition list: code, name, default value, slot and the
// kinds each parameter is valid for.
#include "projection/projection_impl.h"

extern "C" {

// Holds the parameter definitions as one static table and answers lookups by code or name, from
// which it also builds parameter objects. The rows come from expanding PE_PARAMETER over the
// included table, and a row with code 0 ends the list. Searches run from the top and stop at that
// end row, so a real row with code 0 would hide the rows after it. Name searches come in two
// strengths: plain_from_name matches table names alone, while pe_parmlist_from_name also accepts
// names that begin with "dataset_".
const pe_parmlist_row_t pe_parmlist_tbl[] = {
#define PE_PARAMETER(code, name, value, slot, kinds) {code, "WEXO", "10.2.1", #name, value, slot, kinds},
#include "projection/parameter_table.h"
#undef PE_PARAMETER
    {0, nullptr, nullptr, nullptr, 0, 0, 0},
};

// Written by hand and not derived from the rows, so it has to be changed together with the
// parameter table. The searches do not use it.
const int pe_parmlist_tbl_cnt = 44;

int pe_parmlist_count(void) { return pe_parmlist_tbl_cnt; }

const pe_parmlist_row_t *pe_parmlist_from_code(int code) {
  for (const pe_parmlist_row_t *r = pe_parmlist_tbl; r->code; ++r)
    if (r->code == code) return r;
  return nullptr;
}

static const pe_parmlist_row_t *plain_from_name(const char *name) {
  for (const pe_parmlist_row_t *r = pe_parmlist_tbl; r->code; ++r)
    if (pe_strcmp_ci(r->name, name) == 0) return r;
  return nullptr;
}

const pe_parmlist_row_t *pe_parmlist_from_name(const char *name) {
  if (!name) return nullptr;
  if (const pe_parmlist_row_t *r = plain_from_name(name)) return r;
  // At least one character must follow the prefix: "dataset_x" has nine characters and maps to the
  // row of code 100047, while "dataset_" alone has eight and is not found.
  if (std::strlen(name) > 8) {
    char head[9];
    std::memcpy(head, name, 8);
    head[8] = '\0';
    if (pe_strcmp_i(head, "dataset_") == 0) return pe_parmlist_from_code(100047);
  }
  return nullptr;
}

int pe_parmlist_index_from_code(int code) {
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  return r ? r->index : -1;
}

int pe_parmlist_index_from_name(const char *name) {
  const pe_parmlist_row_t *r = pe_parmlist_from_name(name);
  return r ? r->index : -1;
}

double pe_parmlist_default_from_code(int code) {
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  return r ? r->dflt : 0.0;
}

// Uses the plain search, so a "dataset_" name that is not itself in the table gives 0.0 and not
// the default of row 100047. An unknown name cannot be told apart from a real default of 0.0.
double pe_parmlist_default_from_name(const char *name) {
  const pe_parmlist_row_t *r = plain_from_name(name);
  return r ? r->dflt : 0.0;
}

// Leaves the header as it is when the plain search finds no row.
void pe_parmlist_set_code(pe_parameter_t *p) {
  if (!pe_parameter_p(p)) return;
  const pe_parmlist_row_t *r = plain_from_name(p->hdr.name);
  if (r) pe_impl::header_code_set(&p->hdr, r->code, 0, r->authority, r->version);
}

pe_parameter_t *pe_parmlist_parameter_from_code(int code, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_PARAMETER_FACTORY_CODE, "pe_parmlist_parameter_from_code", 'd', code);
    return nullptr;
  }
  pe_parameter_t *p = pe_parameter_new_parmlist(r, r->dflt, err);
  if (p) p->hdr.status = PE_STATUS_CODE;
  return p;
}

pe_parameter_t *pe_parmlist_parameter_from_code_value(int code, double value, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_code(code);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_FACTORY, PE_ERR_INVALID_PARAMETER_FACTORY_CODE, "pe_parmlist_parameter_from_code_value",
               'd', code);
    return nullptr;
  }
  pe_parameter_t *p = pe_parameter_new_parmlist(r, value, err);
  // An object made from a code and an explicit value is marked like one made from a name, unlike
  // the code-only creator above.
  if (p) p->hdr.status = PE_STATUS_STRING;
  return p;
}

pe_parameter_t *pe_parmlist_parameter_from_name(const char *name, pe_errext_t *err) {
  pe_err_clear(err);
  const pe_parmlist_row_t *r = pe_parmlist_from_name(name);
  if (!r) {
    pe_err_arg(err, PE_ERR_LEVEL_ERROR, PE_ERR_CATEGORY_ARGUMENT, PE_ERR_INVALID_PARAMETER_NAME_ARGUMENT, "pe_parmlist_parameter_from_name", 's',
               name ? name : "");
    return nullptr;
  }
  // The new object is built from the row alone; the text the caller passed is not handed on.
  pe_parameter_t *p = pe_parameter_new_parmlist(r, r->dflt, err);
  if (p) p->hdr.status = PE_STATUS_STRING;
  return p;
}

}  // extern "C"
