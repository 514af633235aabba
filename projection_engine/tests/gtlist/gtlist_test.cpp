// Lists of geographic transformation paths: candidates, one- and two-step
// paths, the area of interest, the two orders, transformation files, and
// building and applying entries.
#include "../database/db_test_support.h"
#include "../support/pe_owner.h"
#include "pe/pe_authority.h"
#include "internal/pe_extent_ops.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_gtlist.h"
#include "pe/pe_methods.h"
#include "pe/pe_paths.h"
#include "pe/pe_projcs.h"
#include "pe/pe_strings.h"
#include "pe/pe_transform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Radians per degree. Given as the last member of a pe_gcs_extent_t it makes the box corners
// degrees, and ConstructAndApply uses it to turn the radian SHIFT into degrees.
constexpr double DEG = 0.017453292519943295;

// The buffer starts empty, so a call that writes nothing yields an empty string. The result is a
// copy and outlives the local buffer.
std::string tran_name(const pe_geogtran_t *t) {
  char buf[80] = "";
  pe_geogtran_name(t, buf);
  return buf;
}

// Gives the tests four geographic systems to use as path ends. They are borrowed: a test must not
// delete them or hand them to its Owner, because TearDown deletes them.
class GTList : public CleanStack {
 protected:
  // The base set-up and pe_factory_init come before the first factory call. A fatal failure here
  // makes GoogleTest skip the test body but still run TearDown.
  void SetUp() override {
    CleanStack::SetUp();
    pe_factory_init(nullptr, 1);
    nad27_ = pe_factory_geogcs(4267);
    nad83_ = pe_factory_geogcs(4269);
    wgs84_ = pe_factory_geogcs(4326);
    ed50_ = pe_factory_geogcs(4230);
    ASSERT_TRUE(nad27_ && nad83_ && wgs84_ && ed50_);
  }
  // The fixture's systems go first and the base tear-down runs last, the reverse of SetUp.
  void TearDown() override {
    pe_geogcs_del(nad27_);
    pe_geogcs_del(nad83_);
    pe_geogcs_del(wgs84_);
    pe_geogcs_del(ed50_);
    CleanStack::TearDown();
  }
  // The entries of a list, checked as they are read.
  static std::vector<const pe_gtlist_extended_t *> entries(const pe_gtlist_extended_t *l, int n) {
    // A list ends with an entry whose steps is 0. Walking to that terminator and comparing with n
    // checks the returned count and the terminator together. A null list gives an empty vector and
    // so agrees with n of 0. The pointers lead into l and are valid only as long as the list is.
    std::vector<const pe_gtlist_extended_t *> out;
    for (int i = 0; l && l[i].steps != 0; ++i) out.push_back(&l[i]);
    EXPECT_EQ(static_cast<int>(out.size()), n);
    return out;
  }
  // Looks through the steps of each entry, so a code in the second step of a path is found too. A
  // null list holds no code, which lets the negative checks below run without first asserting that
  // a list came back.
  static bool holds_code(const pe_gtlist_extended_t *l, int code) {
    for (int i = 0; l && l[i].steps != 0; ++i)
      for (int s = 0; s < l[i].steps; ++s)
        if (pe_geogtran_code(l[i].entries[s].geogtran) == code) return true;
    return false;
  }
  pe_geogcs_t *nad27_ = nullptr, *nad83_ = nullptr, *wgs84_ = nullptr, *ed50_ = nullptr;
};

TEST_F(GTList, DirectAndInverseSteps) {
  // Lists are passed to own together with their deleter, so l can be pointed at a new list later
  // without freeing the earlier one by hand.
  pe_test::Owner own;
  // The corners are west, south, east, north: longitudes -100 to -90 and latitudes 30 to 40.
  const pe_gcs_extent_t conus{-100, 30, -90, 40, 0, DEG};
  // n works both ways: going in, a positive value caps the number of entries and 0 asks for no
  // cap; coming out, it is the number listed. It is therefore set again before a new call.
  int n = 0;
  pe_gtlist_extended_t *l =
      own(pe_factory_gtlist_extended(nad27_, wgs84_, 1, 0x2, nullptr, &conus, &n), pe_factory_gtlist_ext_del);
  ASSERT_NE(l, nullptr);
  // Direction 0 runs a transformation as it is stored and 1 runs it backwards. For NAD27 to WGS84
  // the direct entries are expected to be stored that way round.
  for (const auto *e : entries(l, n)) {
    EXPECT_EQ(e->steps, 1);
    EXPECT_EQ(e->entries[0].direction, 0);
  }
  EXPECT_TRUE(holds_code(l, 1173));

  // Stored from NAD27 to WGS84, listed for the reverse pair as an inverse step.
  n = 0;
  l = own(pe_factory_gtlist_extended(wgs84_, nad27_, 1, 0x2, nullptr, &conus, &n), pe_factory_gtlist_ext_del);
  ASSERT_NE(l, nullptr);
  for (const auto *e : entries(l, n)) EXPECT_EQ(e->entries[0].direction, 1);
  EXPECT_TRUE(holds_code(l, 1173));
}

TEST_F(GTList, TwoStepPathsThroughACommonSystem) {
  pe_test::Owner own;
  // No transformation joins the Amersfoort and BD72 systems; both have
  // transformations to WGS 1984 whose areas overlap.
  pe_geogcs_t *amersfoort = own(pe_factory_geogcs(4289)), *bd72 = own(pe_factory_geogcs(4313));
  ASSERT_TRUE(amersfoort && bd72);
  int n = 0;
  // The step limit of 2 is what admits these paths. With no folder and no area given, the
  // candidates are limited by the two systems alone.
  pe_gtlist_extended_t *l = own(pe_factory_gtlist_extended(amersfoort, bd72, 2, 0, nullptr, nullptr, &n),
                                pe_factory_gtlist_ext_del);
  ASSERT_NE(l, nullptr);
  bool via_wgs84 = false;
  // The first step must start at Amersfoort and run forward in each path. The second is looser:
  // one path through WGS84 is enough, since other common systems may also join the pair.
  for (const auto *e : entries(l, n)) {
    ASSERT_EQ(e->steps, 2);
    const pe_geogtran_t *a = e->entries[0].geogtran, *b = e->entries[1].geogtran;
    EXPECT_EQ(pe_geogcs_code(pe_geogtran_geogcs1(a)), 4289);
    EXPECT_EQ(e->entries[0].direction, 0);
    // The transformation is stored from 4313 to 4326 but the path needs 4326 to 4313, so the step
    // must carry direction 1. The whole path then reads 4289 to 4326 to 4313.
    if (pe_geogcs_code(pe_geogtran_geogcs1(b)) == 4313 && pe_geogcs_code(pe_geogtran_geogcs2(b)) == 4326 &&
        e->entries[1].direction == 1)
      via_wgs84 = true;
    // The accuracy of a path is the plain sum of its steps: 1 m followed by 0.5 m would give 1.5
    // m.
    EXPECT_NEAR(e->accuracy,
                pe_metadata_accuracy(pe_geogtran_metadata(const_cast<pe_geogtran_t *>(a))) +
                    pe_metadata_accuracy(pe_geogtran_metadata(const_cast<pe_geogtran_t *>(b))),
                1e-9);
  }
  EXPECT_TRUE(via_wgs84);
  // Only direct transformations with a step limit of 1: there are none.
  n = 0;
  // The result is expected to be null, so it is compared directly and not handed to own.
  EXPECT_EQ(pe_factory_gtlist_extended(amersfoort, bd72, 1, 0, nullptr, nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
  // Paths whose two areas of use are apart are not formed.
  n = 0;
  EXPECT_EQ(pe_factory_gtlist_extended(nad27_, ed50_, 2, 0, nullptr, nullptr, &n), nullptr);
}

TEST_F(GTList, AreaOfInterestFiltersAndRates) {
  pe_test::Owner own;
  // Alaska lies outside the NADCON conus grid; a box across its northern
  // edge is covered only partly.
  const pe_gcs_extent_t alaska{-160, 60, -150, 65, 0, DEG};
  const pe_gcs_extent_t edge{-75, 45, -60, 55, 0, DEG};
  int n = 0;
  pe_gtlist_extended_t *l = own(pe_factory_gtlist_extended(nad27_, nad83_, 1, 0x2, nullptr, &alaska, &n),
                                pe_factory_gtlist_ext_del);
  EXPECT_FALSE(holds_code(l, 1241));
  n = 0;
  // Without 0x2 a candidate that covers just part of the box is dropped. The same call with 0x2
  // below lists 1241, so the pair shows that the flag alone makes the difference. The Alaska case
  // shows that 0x2 does not admit a grid lying wholly outside the box.
  l = own(pe_factory_gtlist_extended(nad27_, nad83_, 1, 0, nullptr, &edge, &n), pe_factory_gtlist_ext_del);
  EXPECT_FALSE(holds_code(l, 1241));
  n = 0;
  l = own(pe_factory_gtlist_extended(nad27_, nad83_, 1, 0x2, nullptr, &edge, &n), pe_factory_gtlist_ext_del);
  EXPECT_TRUE(holds_code(l, 1241));
  // An entry that does not touch the box should not be listed, hence a share above zero. The small
  // allowance over 100 absorbs rounding in the area ratio.
  for (const auto *e : entries(l, n)) {
    EXPECT_GT(e->percent, 0.0);
    EXPECT_LE(e->percent, 100.0 + 1e-9);
  }
  // Partly covering grids are still dropped with 0x4.
  n = 0;
  l = own(pe_factory_gtlist_extended(nad27_, nad83_, 1, 0x6, nullptr, &edge, &n), pe_factory_gtlist_ext_del);
  EXPECT_FALSE(holds_code(l, 1241));
}

// Adjacent entries of a list never break its order.
void expect_ordered(const pe_gtlist_extended_t *l, int n, bool with_extent) {
  // Comparing neighbours is enough to prove the whole order. A list of fewer than two entries
  // passes untouched. A failed ASSERT returns from this helper and not from the calling test.
  for (int i = 1; i < n; ++i) {
    const pe_gtlist_extended_t &x = l[i - 1], &y = l[i];
    // The key falls along the list. With an extent it is intersect_mode itself; without one, mode
    // 1 is lifted to 10, so that it sorts ahead of mode 4 instead of behind it.
    auto key = [with_extent](const pe_gtlist_extended_t &e) {
      return with_extent ? e.intersect_mode : (e.intersect_mode == 1 ? 10 : e.intersect_mode);
    };
    ASSERT_GE(key(x), key(y));
    if (key(x) != key(y)) continue;
    // Without an extent a percent of 0 counts as 100, so an entry with no share is not pushed
    // behind the rated ones. With an extent 0 stays 0.
    const double px = with_extent || x.percent ? x.percent : 100,
                 py = with_extent || y.percent ? y.percent : 100;
    // With an extent the better accuracy decides first and the share breaks ties: accuracies 2 and
    // 5 are in order whatever their percents. Without an extent the two swap, and percent decides
    // before accuracy.
    if (with_extent) {
      ASSERT_LE(x.accuracy, y.accuracy + 1e-12);
      if (std::fabs(x.accuracy - y.accuracy) > 1e-12) continue;
      ASSERT_GE(px, py - 1e-12);
    } else {
      ASSERT_GE(px, py - 1e-12);
      if (std::fabs(px - py) > 1e-12) continue;
      ASSERT_LE(x.accuracy, y.accuracy + 1e-12);
    }
  }
}

TEST_F(GTList, BothOrdersAndTheMaximum) {
  pe_test::Owner own;
  const pe_gcs_extent_t box{-100, 30, -90, 40, 0, DEG};
  int n = 0;
  pe_gtlist_extended_t *l =
      own(pe_factory_gtlist_extended(nad27_, wgs84_, 2, 0x2, nullptr, &box, &n), pe_factory_gtlist_ext_del);
  // More than three entries are needed here; otherwise the cap of 3 below would cut nothing and
  // prove nothing.
  ASSERT_GT(n, 3);
  expect_ordered(l, n, true);
  const int all = n;

  n = 3;
  l = own(pe_factory_gtlist_extended(nad27_, wgs84_, 2, 0x2, nullptr, &box, &n), pe_factory_gtlist_ext_del);
  EXPECT_EQ(n, 3);
  // Called for its check alone: the capped list must still end with a terminator right after its
  // third entry.
  entries(l, 3);
  // The previous call left 3 in n, which would cap this call again. Zero asks for the full list,
  // whose length must match the first one.
  n = 0;
  l = own(pe_factory_gtlist_extended(nad27_, wgs84_, 2, 0x2, nullptr, &box, &n), pe_factory_gtlist_ext_del);
  EXPECT_EQ(n, all);

  // A degenerate extent counts as none: the second order.
  const pe_gcs_extent_t flat{-100, 30, -100, 40, 0, DEG};
  n = 0;
  l = own(pe_factory_gtlist_extended(nad27_, wgs84_, 2, 0x2, nullptr, &flat, &n), pe_factory_gtlist_ext_del);
  ASSERT_GT(n, 0);
  expect_ordered(l, n, false);

  // Without metadata (the NTv2 transformation 108472) the entry comes first
  // in the second order.
  pe_geogcs_t *rgnc = own(pe_factory_geogcs(4645)), *nea = own(pe_factory_geogcs(4644));
  ASSERT_TRUE(rgnc && nea);
  n = 0;
  l = own(pe_factory_gtlist_extended(rgnc, nea, 1, 0x2, nullptr, nullptr, &n), pe_factory_gtlist_ext_del);
  ASSERT_GT(n, 0);
  // The entry carries accuracy 999, which would put it last if accuracy led. It comes first
  // because mode 1 ranks highest when there is no extent.
  EXPECT_EQ(pe_geogtran_code(l[0].entries[0].geogtran), 108472);
  EXPECT_EQ(l[0].intersect_mode, 1);
  EXPECT_EQ(l[0].accuracy, 999.0);
}

TEST_F(GTList, SameGeographicSystem) {
  pe_test::Owner own;
  pe_projcs_t *utm = own(pe_factory_projcs(32615)), *merc = own(pe_factory_projcs(3857));
  ASSERT_TRUE(utm && merc);
  // Both projected systems lie on WGS 1984, so no datum change is needed. n starts at 7 to show
  // that the call resets it to 0 even when it returns null.
  int n = 7;
  EXPECT_EQ(pe_factory_gtlist_extended(utm, merc, 2, 0, nullptr, nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
  // With 0x10 the same pair yields one placeholder step instead of null. n is 0 from the call
  // before, so no cap applies.
  pe_gtlist_extended_t *l =
      own(pe_factory_gtlist_extended(utm, merc, 2, 0x10, nullptr, nullptr, &n), pe_factory_gtlist_ext_del);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(l[0].steps, 1);
  EXPECT_EQ(l[0].intersect_mode, 4);
  EXPECT_EQ(l[0].percent, 100.0);
  EXPECT_EQ(tran_name(l[0].entries[0].geogtran), "null-gt");
  EXPECT_EQ(pe_method_code(pe_geogtran_method(l[0].entries[0].geogtran)), 109600);
  EXPECT_EQ(l[1].steps, 0);

  // Something that is not a coordinate system gives nothing.
  n = 0;
  // A datum is passed where a coordinate system is expected.
  EXPECT_EQ(pe_factory_gtlist_extended(pe_geogcs_datum(wgs84_), wgs84_, 1, 0, nullptr, nullptr, &n), nullptr);
}

TEST_F(GTList, BothSystemsNullListsEveryCurrentTransformation) {
  pe_test::Owner own;
  int n = 0;
  pe_gtlist_extended_t *l = own(pe_factory_gtlist_extended(nullptr, nullptr, 1, 0, nullptr, nullptr, &n),
                                pe_factory_gtlist_ext_del);
  ASSERT_NE(l, nullptr);
  EXPECT_GT(n, 1000);
  // The list must be strictly shorter than the database count, which shows that some records were
  // held back. The loop then checks that none of the listed ones has status bit 64.
  EXPECT_LT(n, pe_database_count(0, nullptr, PE_TYPE_GEOGTRAN, 1));
  for (const auto *e : entries(l, n)) {
    ASSERT_EQ(e->steps, 1);
    ASSERT_EQ(e->entries[0].direction, 0);
    ASSERT_FALSE(pe_geogtran_status(e->entries[0].geogtran) & 64);
  }
}

TEST_F(GTList, ClassicListAndFind) {
  pe_test::Owner own;
  pe_geogcs_t *amersfoort = own(pe_factory_geogcs(4289)), *bd72 = own(pe_factory_geogcs(4313));
  // Starting from -1 makes a call that leaves the count untouched fail the check below.
  int count = -1;
  pe_gtlist_t *c = own(pe_factory_gtlist(amersfoort, bd72, 2, &count), pe_factory_gtlist_del);
  ASSERT_NE(c, nullptr);
  ASSERT_GT(count, 0);
  EXPECT_EQ(c[0].steps, 2);
  EXPECT_GT(c[0].code1, 0);
  EXPECT_EQ(tran_name(c[0].geogtran1), c[0].name1);
  EXPECT_EQ(c[count].steps, 0);
  // The classic call answers an identical pair with a non-null list holding just the terminator
  // and a count of 0, where the extended call returns null. The count pointer is required: passing
  // null for it gives no list, even for a pair that has paths.
  c = own(pe_factory_gtlist(nad27_, nad27_, 2, &count), pe_factory_gtlist_del);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(c[0].steps, 0);
  EXPECT_EQ(pe_factory_gtlist(amersfoort, bd72, 2, nullptr), nullptr);

  // A found entry stands alone and is not the head of a list, so it is released with the entry
  // deleter and not with the list deleter.
  pe_gtlist_extended_t *one =
      own(pe_factory_gtlist_find(amersfoort, bd72, 2, 0, nullptr, nullptr), pe_factory_gtlist_ext_entry_del);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->steps, 2);
  pe_gtlist_extended_t *copy = own(pe_factory_gtlist_ext_clone(one), pe_factory_gtlist_ext_entry_del);
  ASSERT_NE(copy, nullptr);
  // The clone holds its own transformation: the addresses differ while the contents compare equal.
  // That lets both entries be deleted independently.
  EXPECT_NE(copy->entries[0].geogtran, one->entries[0].geogtran);
  EXPECT_EQ(pe_geogtran_eq(copy->entries[0].geogtran, one->entries[0].geogtran), 1);
  pe_factory_gtlist_ext_entry_del(nullptr);
  pe_factory_gtlist_ext_del(nullptr);
}

// Test methods: a longitude shift and a longitude scale (radians).
constexpr double SHIFT = 0.01;
// Methods work in place on radians and return the number of points done; returning n means
// success. The array holds longitude in column 0 and latitude in column 1.
int shift_fwd(const pe_geogtran_t *, const double *, const double *, const double *, int n, double c[][2],
              double *) {
  for (int i = 0; i < n; ++i) c[i][0] += SHIFT;
  return n;
}
int shift_inv(const pe_geogtran_t *, const double *, const double *, const double *, int n, double c[][2],
              double *) {
  for (int i = 0; i < n; ++i) c[i][0] -= SHIFT;
  return n;
}
// A scale is paired with the shift because the two do not commute. From -95 degrees, shifting by
// 0.573 and then halving gives -47.2135, while halving first gives -46.9270, so steps run in the
// wrong order are noticed.
int scale_fwd(const pe_geogtran_t *, const double *, const double *, const double *, int n, double c[][2],
              double *) {
  for (int i = 0; i < n; ++i) c[i][0] *= 2.0;
  return n;
}
int scale_inv(const pe_geogtran_t *, const double *, const double *, const double *, int n, double c[][2],
              double *) {
  for (int i = 0; i < n; ++i) c[i][0] /= 2.0;
  return n;
}
// Reports that no point was transformed, which is how a method signals failure.
int refuse(const pe_geogtran_t *, const double *, const double *, const double *, int, double[][2],
           double *) {
  return 0;
}

pe_geogtran_t *test_tran(const char *name, const pe_geogcs_t *from, const pe_geogcs_t *to, pe_mth_ext_func f,
                         pe_mth_ext_func i) {
  // The test methods read no parameters, so the slots stay null. The systems are cloned below,
  // which leaves from and to with the caller.
  pe_parameter_t *parms[PE_PARM_MAX] = {};
  pe_method_t *m = pe_method_new_extended(name, f, i, nullptr, nullptr, nullptr);
  return pe_geogtran_new(name, pe_geogcs_clone(from), pe_geogcs_clone(to), m, parms);
}

TEST_F(GTList, ConstructAndApply) {
  pe_test::Owner own;
  pe_geogtran_t *to_x = own(test_tran("A_To_X", nad27_, nad83_, shift_fwd, shift_inv));
  pe_geogtran_t *b_to_x = own(test_tran("B_To_X", wgs84_, nad83_, scale_fwd, scale_inv));
  ASSERT_TRUE(to_x && b_to_x);
  pe_geogtran_t *path[] = {to_x, b_to_x};
  pe_gtlist_extended_t *e =
      own(pe_factory_gtlist_construct(nad27_, wgs84_, path, 2), pe_factory_gtlist_ext_entry_del);
  ASSERT_NE(e, nullptr);
  // The directions are worked out from the ends of the path. A_To_X leads from NAD27 to NAD83 as
  // stored; B_To_X is stored from WGS84 to NAD83 and must run backwards to arrive at WGS84.
  EXPECT_EQ(e->entries[0].direction, 0);
  EXPECT_EQ(e->entries[1].direction, 1);
  EXPECT_EQ(e->intersect_mode, 4);
  // The first transformation alone stops at NAD83, so one step does not reach the requested end
  // and no entry is built.
  EXPECT_EQ(pe_factory_gtlist_construct(nad27_, wgs84_, path, 1), nullptr);
  EXPECT_EQ(pe_factory_gtlist_construct(nad27_, wgs84_, nullptr, 1), nullptr);
  // Zero steps between equal systems do build an entry, but applying it returns -1 rather than
  // passing the points through.
  pe_gtlist_extended_t *none =
      own(pe_factory_gtlist_construct(nad27_, nad27_, path, 0), pe_factory_gtlist_ext_entry_del);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->steps, 0);
  EXPECT_EQ(pe_factory_gtlist_geog_to_geog(none, 1, nullptr, nullptr, 0), -1);

  // Forward: shift, then the scale inverted; back: the scale, then the
  // shift inverted; the round trip returns the start.
  double p[1][2] = {{-95.0, 35.0}};
  // The points are degrees here although the methods see radians. SHIFT is about 0.57296 degrees,
  // so the longitude becomes (-95 + 0.57296) / 2, about -47.21352.
  ASSERT_EQ(pe_factory_gtlist_geog_to_geog(e, 1, p, nullptr, 0), 1);
  EXPECT_NEAR(p[0][0], (-95.0 + SHIFT / DEG) / 2.0, 1e-9);
  // p still holds the forward result, since the call works in place. Doubling gives -94.42704 and
  // taking off 0.57296 returns -95.
  ASSERT_EQ(pe_factory_gtlist_geog_to_geog(e, 1, p, nullptr, 1), 1);
  EXPECT_NEAR(p[0][0], -95.0, 1e-9);
  EXPECT_NEAR(p[0][1], 35.0, 1e-9);
  // The return value separates the cases: 0 points is a valid request with nothing done, while a
  // negative count or a null entry gives -1.
  EXPECT_EQ(pe_factory_gtlist_geog_to_geog(e, 0, p, nullptr, 0), 0);
  EXPECT_EQ(pe_factory_gtlist_geog_to_geog(e, -1, p, nullptr, 0), -1);
  EXPECT_EQ(pe_factory_gtlist_geog_to_geog(nullptr, 1, p, nullptr, 0), -1);

  // A failing first step fails the path.
  pe_geogtran_t *broken = own(test_tran("A_To_X_Broken", nad27_, nad83_, refuse, refuse));
  pe_geogtran_t *path2[] = {broken, b_to_x};
  e = own(pe_factory_gtlist_construct(nad27_, wgs84_, path2, 2), pe_factory_gtlist_ext_entry_del);
  ASSERT_NE(e, nullptr);
  p[0][0] = -95.0;
  EXPECT_EQ(pe_factory_gtlist_geog_to_geog(e, 1, p, nullptr, 0), 0);
}

// Adds a private temporary folder with one subfolder, so that a test can offer transformation
// files to the list without touching installed data.
class GTListFiles : public GTList {
 protected:
  void SetUp() override {
    GTList::SetUp();
    // mkdtemp writes the chosen name into its argument, so this must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/pe_gtf_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
  }
  void TearDown() override {
    // rmdir removes empty directories only, hence the order: files, then the subfolder, then the
    // folder.
    for (const std::string &f : files_) unlink(f.c_str());
    rmdir((dir_ + "/sub").c_str());
    rmdir(dir_.c_str());
    GTList::TearDown();
  }
  // rel is relative to dir_, and its subfolder must exist. The path is recorded for TearDown
  // before writing. The temporary stream closes at the end of the statement, so the text is on
  // disk when write returns.
  void write(const std::string &rel, const std::string &text) {
    files_.push_back(dir_ + "/" + rel);
    std::ofstream(files_.back()) << text;
  }
  // Returns the text of a stored transformation with the first occurrence of from replaced by to;
  // a null from leaves it unchanged. from must occur in the text, because otherwise find returns
  // npos and replace throws.
  static std::string wkt_of(int code, const char *from, const char *to) {
    pe_geogtran_t *t = pe_factory_geogtran(code);
    char buf[PE_BUFFER_MAX];
    pe_geogtran_to_string(t, buf);
    pe_geogtran_del(t);
    std::string s = buf;
    if (from) s.replace(s.find(from), std::strlen(from), to);
    return s;
  }
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(GTListFiles, TransformationFilesJoinTheCandidates) {
  pe_test::Owner own;
  // One file with the 22-byte header, one without, one in a subdirectory
  // naming a grid outside the data home (which exists), and one that does not
  // parse.
  std::string mine = wkt_of(1188, "NAD_1983_To_WGS_1984", "NAD_1983_To_WGS_1984_From_File");
  // Twenty characters plus the carriage return and line feed make the 22 header bytes.
  write("a.gtf", std::string("0123456789abcdefghij\r\n") + mine);
  std::string grid = wkt_of(1313, "Dataset_NTv2_0", "Dataset_../outside");
  write("sub/escape.gtf", grid);
  // Lies one level above sub, which becomes the data home later. Seen from there, ../outside with
  // the gsb extension names this real file, so a failed lookup cannot be put down to a missing
  // file.
  write("outside.gsb", "grid");
  write("sub/broken.gtf", "GEOGTRAN[\"x\"");
  write("other.txt", mine);

  const pe_gcs_extent_t box{-100, 30, -90, 40, 0, DEG};
  int n = 0;
  pe_gtlist_extended_t *l = own(pe_factory_gtlist_extended(nad83_, wgs84_, 1, 0x2, dir_.c_str(), &box, &n),
                                pe_factory_gtlist_ext_del);
  ASSERT_NE(l, nullptr);
  int from_file = 0;
  for (const auto *e : entries(l, n))
    if (tran_name(e->entries[0].geogtran) == "NAD_1983_To_WGS_1984_From_File") {
      ++from_file;
      EXPECT_EQ(e->intersect_mode, 1);  // code 0: no metadata
    }
  // One match is expected even though other.txt repeats the same text under another extension.
  EXPECT_EQ(from_file, 1);

  // The escaping transformation may be listed, but its data set does not
  // resolve below the data home, although the file it names exists.
  pe_datahome_setdir((dir_ + "/sub").c_str());
  n = 0;
  l = own(pe_factory_gtlist_extended(nad27_, nad83_, 1, 0x2, dir_.c_str(), &box, &n),
          pe_factory_gtlist_ext_del);
  int escaping = 0;
  for (const auto *e : entries(l, n)) {
    // Slot 15 is where this test looks for the data set name. Transformations with nothing there
    // keep an empty pname and are skipped by the search for two dots.
    pe_parameter_t **parms = pe_geogtran_parameters_ptr(e->entries[0].geogtran);
    char pname[80] = "";
    if (parms[15]) pe_parameter_name(parms[15], pname);
    if (std::string(pname).find("..") == std::string::npos) continue;
    ++escaping;
    char path[PE_PATH_MAX];
    EXPECT_EQ(pe_datahome_find(path, nullptr, nullptr, pname, "gsb", 0), 0) << path;
  }
  // Without this count the loop would pass when nothing was listed. It also shows that the
  // subfolder was read and that broken.gtf beside it did not stop the listing.
  EXPECT_EQ(escaping, 1);
  // The data home outlives this test, so it is reset before TearDown removes the folder it points
  // to.
  pe_datahome_setdir(nullptr);
}

}  // namespace
