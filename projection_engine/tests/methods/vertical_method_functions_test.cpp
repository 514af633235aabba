// Each vertical method's record functions called by name: the method record
// points at exactly those functions, and each answers on its own (defaults,
// parameter checks, dataset lookup, loading and unloading, and heights left
// alone without a grid).
#include <gtest/gtest.h>

#include <string>

#include "../grids/grid_files.h"
#include "methods/vertical_methods.h"
#include "pe/pe.h"

namespace {

struct Functions {
  int code;
  pe_vtm_func fwd, inv;
  pe_vtm_constants_func constants;
  pe_mth_unload_func unload;
  pe_mth_defaults_func defaults;
  pe_mth_valid_func valid;
  pe_mth_usable_func usable;
};

#define PE_GRID_ROW(code, key)                                                                     \
  {                                                                                                \
    code, pe_vtm_##key##_fwd, pe_vtm_##key##_inv, pe_vtm_##key##_constants, pe_vtm_##key##_unload, \
        pe_vtm_##key##_defaults, pe_vtm_##key##_valid, pe_vtm_##key##_usable                       \
  }
#define PE_PLAIN_ROW(code, key)                                                              \
  {                                                                                          \
    code, pe_vtm_##key##_fwd, pe_vtm_##key##_inv, nullptr, nullptr, pe_vtm_##key##_defaults, \
        pe_vtm_##key##_valid, pe_vtm_##key##_usable                                          \
  }

const Functions kGridMethods[] = {
    PE_GRID_ROW(129861, egm84),      PE_GRID_ROW(129961, egm84_ns), PE_GRID_ROW(129661, egm96),
    PE_GRID_ROW(129761, egm96_ns),   PE_GRID_ROW(129665, geoid),    PE_GRID_ROW(129658, vertcon),
    PE_GRID_ROW(129600, vtgridfile),
};
const Functions kPlainMethods[] = {
    PE_PLAIN_ROW(129616, vertical_offset),
    PE_PLAIN_ROW(129657, vertical_offset_and_slope),
};
#undef PE_GRID_ROW
#undef PE_PLAIN_ROW

void expect_record_is(const Functions &f) {
  const pe_vtm_vector_t *r = pe_vtmethlist_from_code(f.code);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->forward, f.fwd);
  EXPECT_EQ(r->inverse, f.inv);
  EXPECT_EQ(r->constants, f.constants);
  EXPECT_EQ(r->unload, f.unload);
  EXPECT_EQ(r->defaults, f.defaults);
  EXPECT_EQ(r->valid, f.valid);
  EXPECT_EQ(r->usable, f.usable);
}

TEST(Vertical_method_functions, records_point_at_the_named_functions) {
  for (const Functions &f : kGridMethods) {
    SCOPED_TRACE(f.code);
    expect_record_is(f);
  }
  for (const Functions &f : kPlainMethods) {
    SCOPED_TRACE(f.code);
    expect_record_is(f);
  }
}

// Without parameters a method is not valid; its defaults make it valid; a
// dataset that is not on disk is not usable and does not load; unloading an
// empty container is harmless; without a grid no height is changed.
TEST(Vertical_method_functions, grid_methods_on_their_own) {
  pe_test::Data_home home;
  for (const Functions &f : kGridMethods) {
    SCOPED_TRACE(f.code);
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    pe_errext_t err;
    pe_err_clear(&err);
    EXPECT_EQ(f.valid(parms, "VT", &err), 0);
    EXPECT_NE(err.number, 0);
    EXPECT_GT(f.defaults(parms), 0);
    EXPECT_EQ(f.valid(parms, "VT", nullptr), 1);
    pe_parameter_del(parms[15]);
    parms[15] = pe_parameter_new("Dataset_absent", 0);
    EXPECT_EQ(f.usable(&parms), 0);
    EXPECT_EQ(f.usable(nullptr), 0);
    for (pe_parameter_t *&p : parms) pe_parameter_del(p), p = nullptr;

    pe_constants_t *c = pe_constants_new();
    EXPECT_NE(f.constants(c, "absent", 0, 1, nullptr), 1);
    f.unload(c);
    f.unload(c);
    pe_constants_del(c);

    double xy[1][2] = {{0.0, 45.0}}, z = 7.0;
    EXPECT_EQ(f.fwd(nullptr, nullptr, 0.017453292519943295, 0, 1, 1, nullptr, 1, xy, &z), 0);
    EXPECT_EQ(f.inv(nullptr, nullptr, 0.017453292519943295, 0, 1, 1, nullptr, 1, xy, &z), 0);
    EXPECT_EQ(z, 7.0);
  }
}

// The offset methods need no grid: defaults make them valid and usable,
// and forward then inverse returns the height.
TEST(Vertical_method_functions, offset_methods_on_their_own) {
  for (const Functions &f : kPlainMethods) {
    SCOPED_TRACE(f.code);
    pe_parameter_t *parms[PE_PARM_MAX] = {nullptr};
    EXPECT_EQ(f.valid(parms, "VT", nullptr), 0);
    EXPECT_GT(f.defaults(parms), 0);
    EXPECT_EQ(f.valid(parms, "VT", nullptr), 1);
    EXPECT_EQ(f.usable(&parms), 1);
    for (pe_parameter_t *&p : parms) pe_parameter_del(p), p = nullptr;
    const double s[2] = {6378137.0, 0.0066943799901413165};
    double parm[PE_PARM_MAX] = {0};
    parm[0] = 2.5;  // Vertical_Offset
    double xy[1][2] = {{0.1, 0.8}}, z = 10.0;
    ASSERT_EQ(f.fwd(nullptr, s, 1.0, 0, 1, 1, parm, 1, xy, &z), 1);
    EXPECT_NEAR(z, 12.5, 1e-9);
    ASSERT_EQ(f.inv(nullptr, s, 1.0, 0, 1, 1, parm, 1, xy, &z), 1);
    EXPECT_NEAR(z, 10.0, 1e-9);
  }
}

}  // namespace
