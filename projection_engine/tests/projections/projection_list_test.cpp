// The projection list, its objects and accessors, and the modules' parameter
// checks.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "../support/pe_owner.h"
#include "pe/pe_errors.h"
#include "pe/pe_horizon.h"
#include "pe/pe_projection.h"
#include "pe/projection_list.h"
#include "internal/projection_list_horizons.h"
#include "internal/projections.h"

namespace {

// Exercises the projection list from three sides: look-ups by position, code and name, the
// projection objects built from its records, and the module functions that check parameters. The
// record tests walk the whole list, since a single wrong record would not show in a few sample
// look-ups. The object tests compare the accessors with the module functions they should hand
// back. The parameter tests call the module checks directly with hand-filled slot arrays, clearing
// the shared error record between cases so that each one reads its own report.
TEST(Projection_list, positions_codes_and_names) {
  EXPECT_EQ(pe_projlist_count(), 76);
  EXPECT_STREQ(pe_projlist_from_indx(0)->name, "Aitoff");
  EXPECT_STREQ(pe_projlist_from_indx(75)->name, "Winkel_Tripel");
  EXPECT_EQ(pe_projlist_from_indx(76), nullptr);
  EXPECT_EQ(pe_projlist_from_indx(-1), nullptr);
  // The slot after the last record holds null, so a walk over the table can stop there without
  // knowing the count.
  EXPECT_EQ(pe_projlist_tbl[76], nullptr);
  EXPECT_EQ(pe_projlist_from_code(43004), &pe_prj_mercator_vector);
  EXPECT_EQ(pe_projlist_from_code(0), nullptr);
  // Case and separators do not count in a name: a space, a hyphen, an underscore or nothing at all
  // between the words finds the same record.
  EXPECT_EQ(pe_projlist_from_name("transverse mercator")->code, 43006);
  EXPECT_EQ(pe_projlist_from_name("Transverse_Mercator_Complex")->code, 43056);
  EXPECT_EQ(pe_projlist_from_name("LAMBERT-CONFORMAL-CONIC")->code, 43020);
  EXPECT_EQ(pe_projlist_from_name("lambertconformalconic")->code, 43020);
  EXPECT_EQ(pe_projlist_from_name(nullptr), nullptr);
  // This is the tail of the listed Transverse_Mercator_Complex, so a match has to cover the whole
  // name.
  EXPECT_EQ(pe_projlist_from_name("Mercator_Complex"), nullptr);
  // Every record: unique code, WEXO 10.2.1, a valid function; names ascend.
  std::set<int> codes;
  for (int i = 0; i < 76; ++i) {
    const pe_prj_vector_t *r = pe_projlist_from_indx(i);
    // The second member of insert's result is false when the code is already in the set, which is
    // how a duplicate shows.
    EXPECT_TRUE(codes.insert(r->code).second) << r->name;
    EXPECT_STREQ(r->authority, "WEXO");
    EXPECT_STREQ(r->version, "10.2.1");
    EXPECT_NE(r->valid, nullptr) << r->name;
    // A record may lack both directions, but one without the other fails.
    EXPECT_EQ(r->forward == nullptr, r->inverse == nullptr) << r->name;
    if (i > 0) {
      // The order is strict and by bytes, so two equal names fail here too.
      EXPECT_LT(std::strcmp(pe_projlist_from_indx(i - 1)->name, r->name), 0) << r->name;
    }
  }
}

TEST(Projection_list, objects_by_code_and_name) {
  pe_test::Owner own;
  pe_errext_t err;
  pe_projection_t *by_code = own(pe_projlist_projection_from_code(43004, &err));
  ASSERT_NE(by_code, nullptr);
  // The status tells how the object was made: 4 from a code, 2 from a name (below).
  EXPECT_EQ(pe_projection_status(by_code), 4);
  EXPECT_EQ(pe_projection_code(by_code), 43004);
  pe_projection_t *by_name = own(pe_projlist_projection_from_name("gauss kruger", &err));
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(pe_projection_status(by_name), 2);
  EXPECT_EQ(pe_projection_code(by_name), 43005);
  EXPECT_EQ(pe_projlist_get_forward(by_code), pe_prj_mercator_fwd);
  EXPECT_EQ(pe_projlist_get_compfunc(by_code), pe_prj_mercator_comp);
  // Null here means that the record has no such function, not that the look-up failed: the same
  // object yields its constants and valid functions just below.
  EXPECT_EQ(pe_projlist_get_compfunc(by_name), nullptr);
  EXPECT_EQ(pe_projlist_get_constfunc(by_name), pe_prj_gauss_kruger_constants);
  EXPECT_EQ(pe_projlist_get_validfunc(by_name), pe_prj_gauss_kruger_valid);
  EXPECT_EQ(pe_projlist_get_parmfunc(by_name), nullptr);
  EXPECT_NE(pe_projlist_get_horizon_gcs(by_name), nullptr);
  EXPECT_EQ(pe_projlist_get_horizon_gcs(by_name), pe_horzlist_get_horizon_gcs(by_name));
  EXPECT_EQ(pe_projlist_get_forward(nullptr), nullptr);

  // An unknown code and an unknown name both give null but report differently: number 217 in
  // category 4 against 309 in category 8.
  EXPECT_EQ(pe_projlist_projection_from_code(99, &err), nullptr);
  EXPECT_EQ(err.number, 217);
  EXPECT_EQ(err.category, 4);
  EXPECT_EQ(err.severity, 4);
  EXPECT_STREQ(err.message, "Invalid projection factory code: 99");
  EXPECT_EQ(pe_projlist_projection_from_name("No_Such_Projection", &err), nullptr);
  EXPECT_EQ(err.number, 309);
  EXPECT_EQ(err.category, 8);
}

TEST(Projection_list, objects_with_functions_of_their_own) {
  pe_test::Owner hold;
  pe_projection_t *own =
      hold(pe_projection_new("Homemade", pe_prj_mercator_fwd, pe_prj_mercator_inv, nullptr));
  ASSERT_NE(own, nullptr);
  // A name outside the list leaves the code at -1, and the list accessor then gives null even
  // though the object was built with a forward function.
  EXPECT_EQ(pe_projection_code(own), -1);
  EXPECT_EQ(pe_projlist_get_forward(own), nullptr);
  pe_projection_t *named =
      hold(pe_projection_new("Mercator", pe_prj_mercator_fwd, pe_prj_mercator_inv, nullptr));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(pe_projection_code(named), 43004);  // set from the list by name
}

// Parameter objects for the slots given, others null.
struct Slots {
  pe_parameter_t *p[PE_PARM_MAX] = {nullptr};
  // The first of each pair indexes the array directly, so it must lie between 0 and PE_PARM_MAX -
  // 1. List a slot once: a second entry would replace the pointer the destructor has to release.
  Slots(std::initializer_list<std::pair<int, const char *>> list) {
    for (const auto &s : list) p[s.first] = pe_parameter_new(s.second, 0.0);
  }
  // Null slots are passed on as well. A copied Slots would release the same parameters twice, so
  // the tests hand over the array p instead.
  ~Slots() {
    for (pe_parameter_t *x : p) pe_parameter_del(x);
  }
};

TEST(Module_parameters, missing_ones_are_reported_by_level) {
  pe_errext_t err;
  pe_err_clear(&err);
  Slots complete(
      {{0, "False_Easting"}, {1, "False_Northing"}, {2, "Central_Meridian"}, {3, "Standard_Parallel_1"}});
  EXPECT_EQ(pe_prj_mercator_valid(complete.p, "Mine", &err), 1);
  EXPECT_EQ(err.severity, 0);

  Slots no_fe({{1, "False_Northing"}, {2, "Central_Meridian"}, {3, "Standard_Parallel_1"}});
  // A missing easting is only a warning: the check still returns 1, with severity 2. The missing
  // meridian below returns 0 with severity 4.
  EXPECT_EQ(pe_prj_mercator_valid(no_fe.p, "Mine", &err), 1);
  EXPECT_EQ(err.severity, 2);
  EXPECT_EQ(err.number, 347);
  EXPECT_EQ(err.category, 8);
  EXPECT_STREQ(err.message, "Missing parameter: False_Easting");
  // The caller's name, passed as the second argument, ends up in the error record.
  EXPECT_STREQ(err.function, "Mine");

  // Without this the severity 2 from the previous case would still be in the record.
  pe_err_clear(&err);
  Slots no_cm({{0, "False_Easting"}, {1, "False_Northing"}, {3, "Standard_Parallel_1"}});
  EXPECT_EQ(pe_prj_mercator_valid(no_cm.p, "Mine", &err), 0);
  EXPECT_EQ(err.severity, 4);
  EXPECT_STREQ(err.message, "Missing parameter: Central_Meridian");

  // Transverse Mercator needs only the central meridian.
  pe_err_clear(&err);
  Slots tm({{2, "Central_Meridian"}});
  EXPECT_EQ(pe_prj_transverse_mercator_valid(tm.p, "Mine", &err), 1);
  EXPECT_EQ(err.severity, 2);
  // The auxiliary-sphere stereographic requires its type.
  pe_err_clear(&err);
  Slots st({{2, "Central_Meridian"}});
  // Slots 0 and 1 are empty as well, yet the message left in the record names the parameter that
  // makes the check fail.
  EXPECT_EQ(pe_prj_stereographic_auxs_valid(st.p, "Mine", &err), 0);
  EXPECT_STREQ(err.message, "Missing parameter: Auxiliary_Sphere_Type");
}

TEST(Auxiliary_sphere_names, carry_no_table) {
  EXPECT_STREQ(pe_auxiliary_sphere_code_to_name(3), "");
  EXPECT_EQ(pe_auxiliary_sphere_name_to_code("Authalic"), -1);
}

}  // namespace
