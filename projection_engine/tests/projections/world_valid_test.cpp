// The valid functions of the world projections: the parameters each one
// tests, in order, with the level of a missing one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/projections.h"
#include "pe/pe_errors.h"
#include "pe/pe_object.h"
#include "pe/pe_projection.h"

namespace {

// Runs the valid function of each table row through two rounds: first with all of the row's
// parameters present, then once per parameter with that single one left out. Slots builds the
// pe_parameter_t array for a call and frees it again, while modules() hands out the rows. The same
// pe_errext_t is cleared before each call, because its severity, number, message and function are
// read back afterwards. A separate test fills a slot under another name to show that the position
// decides, not the name.
struct Wanted {
  int slot;
  // Serves twice: it creates the parameter, and it is the text expected after "Missing parameter:
  // ".
  const char *name;
  int level;  // 2 warning, 4 error
};

struct Module_parameters {
  const char *module;
  pe_prj_valid_func valid;
  std::vector<Wanted> wanted;
};

// These equal the severities the valid functions leave behind. A missing W parameter still gives
// the answer 1, a missing E parameter gives 0.
constexpr int W = 2, E = 4;
const Wanted fe{0, "False_Easting", W}, fn{1, "False_Northing", W}, cm{2, "Central_Meridian", E},
    aux{12, "Auxiliary_Sphere_Type", E}, sp1{3, "Standard_Parallel_1", E};

// The table is built on the first call and shared after that. One slot may carry different names
// and levels: slot 6 is Central_Parallel at level E for Loximuthal, but Latitude_Of_Origin at
// level W for Berghaus_Star.
const std::vector<Module_parameters> &modules() {
  static const std::vector<Module_parameters> m = {
      {"Sinusoidal", pe_prj_sinusoidal_valid, {fe, fn, cm}},
      {"Mollweide", pe_prj_mollweide_valid, {fe, fn, cm}},
      {"Mollweide_Auxiliary_Sphere", pe_prj_mollweide_auxs_valid, {fe, fn, cm, aux}},
      {"Robinson", pe_prj_robinson_valid, {fe, fn, cm}},
      {"Robinson_KORVANE", pe_prj_robinson_korvane_valid, {fe, fn, cm}},
      {"Eckert_I", pe_prj_eckert_i_valid, {fe, fn, cm}},
      {"Eckert_II", pe_prj_eckert_ii_valid, {fe, fn, cm}},
      {"Eckert_III", pe_prj_eckert_iii_valid, {fe, fn, cm}},
      {"Eckert_IV", pe_prj_eckert_iv_valid, {fe, fn, cm}},
      {"Eckert_V", pe_prj_eckert_v_valid, {fe, fn, cm}},
      {"Eckert_VI", pe_prj_eckert_vi_valid, {fe, fn, cm}},
      {"Eckert_IV_Auxiliary_Sphere", pe_prj_eckert_iv_auxs_valid, {fe, fn, cm, aux}},
      {"Eckert_VI_Auxiliary_Sphere", pe_prj_eckert_vi_auxs_valid, {fe, fn, cm, aux}},
      {"Winkel_Tripel", pe_prj_winkel_tripel_valid, {fe, fn, cm, sp1}},
      {"Goode_Homolosine", pe_prj_goode_homolosine_valid, {fe, fn, {15, "Option", W}, cm}},
      {"Aitoff", pe_prj_aitoff_valid, {fe, fn, cm}},
      {"Hammer_Aitoff", pe_prj_hammer_aitoff_valid, {fe, fn, cm}},
      {"Winkel_I", pe_prj_winkel_i_valid, {fe, fn, cm, sp1}},
      {"Winkel_II", pe_prj_winkel_ii_valid, {fe, fn, cm, sp1}},
      {"Van_der_Grinten_I", pe_prj_van_der_grinten_i_valid, {fe, fn, cm}},
      {"Van_der_Grinten_I_Auxiliary_Sphere", pe_prj_van_der_grinten_i_auxs_valid, {fe, fn, cm, aux}},
      {"Quartic_Authalic", pe_prj_quartic_authalic_valid, {fe, fn, cm}},
      {"Flat_Polar_Quartic", pe_prj_flat_polar_quartic_valid, {fe, fn, cm}},
      {"Craster_Parabolic", pe_prj_craster_parabolic_valid, {fe, fn, cm}},
      {"Loximuthal", pe_prj_loximuthal_valid, {fe, fn, cm, {6, "Central_Parallel", E}}},
      {"Berghaus_Star",
       pe_prj_berghaus_star_valid,
       {fe, fn, cm, {14, "XY_Plane_Rotation", E}, {6, "Latitude_Of_Origin", W}}},
      // Fuller has no required parameter.
      {"Fuller", pe_prj_fuller_valid, {fe, fn, {15, "Option", W}}},
      {"Cube", pe_prj_cube_valid, {fe, fn, {15, "Option", W}, cm}},
  };
  return m;
}

// Parameter objects for the wanted slots except one (-1: none left out).
struct Slots {
  pe_parameter_t *p[PE_PARM_MAX] = {nullptr};
  // left_out is a position in wanted, not a slot number. For Mollweide_Auxiliary_Sphere, left_out
  // 3 picks aux and so leaves slot 12 empty.
  Slots(const std::vector<Wanted> &wanted, int left_out) {
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i)
      if (i != left_out) p[wanted[i].slot] = pe_parameter_new(wanted[i].name, 0.0);
  }
  // Walks the whole array, so unused slots reach pe_parameter_del as null. The pointers belong to
  // this object alone; a copy of it would delete them twice.
  ~Slots() {
    for (pe_parameter_t *x : p) pe_parameter_del(x);
  }
};

TEST(World_projection_parameters, each_missing_one_is_reported_at_its_level) {
  for (const Module_parameters &m : modules()) {
    pe_errext_t err;
    pe_err_clear(&err);
    Slots all(m.wanted, -1);
    EXPECT_EQ(m.valid(all.p, "Mine", &err), 1) << m.module;
    EXPECT_EQ(err.severity, 0) << m.module;
    for (int i = 0; i < static_cast<int>(m.wanted.size()); ++i) {
      const Wanted &w = m.wanted[i];
      pe_err_clear(&err);
      Slots without(m.wanted, i);
      EXPECT_EQ(m.valid(without.p, "Mine", &err), w.level == E ? 0 : 1) << m.module << " " << w.name;
      EXPECT_EQ(err.severity, w.level) << m.module << " " << w.name;
      EXPECT_EQ(err.number, 347) << m.module;
      EXPECT_EQ(std::string(err.message), std::string("Missing parameter: ") + w.name) << m.module;
      EXPECT_STREQ(err.function, "Mine") << m.module;
    }
  }
}

// A Loximuthal definition that fills slot 6 with Latitude_Of_Origin is valid:
// the slot is tested, the name reported is Central_Parallel.
TEST(World_projection_parameters, slots_are_tested_not_names) {
  pe_errext_t err;
  pe_err_clear(&err);
  // Slots 0 and 1 are empty too, but those are warnings, so the answer stays 1.
  Slots with_origin({{2, "Central_Meridian", E}, {6, "Latitude_Of_Origin", E}}, -1);
  EXPECT_EQ(pe_prj_loximuthal_valid(with_origin.p, "Mine", &err), 1);
  Slots without({{2, "Central_Meridian", E}}, -1);
  pe_err_clear(&err);
  EXPECT_EQ(pe_prj_loximuthal_valid(without.p, "Mine", &err), 0);
  // Slots 0, 1 and 6 are all empty here; the message left in err is that of the error, not of the
  // two warnings.
  EXPECT_STREQ(err.message, "Missing parameter: Central_Parallel");
}

}  // namespace
