// Authority code ranges and the kind checks over them.
#include "pe/pe_factory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// type is a mask of kind bits. expected is a yes or no (1 or 0) in KindChecks, but the mask of
// matching kinds in Masks.
struct Check {
  int type, code, expected;
};

TEST(PeCodeRanges, KindChecks) {
  // A mask of several kinds passes when one of them has the code in a range: 0x3 accepts 102100
  // through 0x2 alone. Upper ends are inclusive, as 204999 passes and 205000 doesn't.
  const Check cases[] = {{0x1, 4326, 1},     {0x1, 1023, 0},     {0x1, 210100, 0},    {0x60, 6326, 1},
                         {0x60, 5103, 1},    {0x80, 15781, 0},   {0x80000, 15781, 1}, {0x300, 9001, 1},
                         {0x300, 9102, 1},   {0x3, 102100, 1},   {0x4, 4326, 0},      {0x2, 102100, 1},
                         {0x10000, 4326, 0}, {0x4000, 43004, 1}, {0x1, 204999, 1},    {0x1, 205000, 0}};
  for (const Check &c : cases)
    EXPECT_EQ(pe_factory_coderanges_check_type(c.type, c.code), c.expected) << c.type << " " << c.code;
}

TEST(PeCodeRanges, Masks) {
  // The result keeps just those asked-for bits whose ranges hold the code: 0x80080 with 15781
  // drops 0x80 and leaves 0x80000. No match gives 0.
  const Check cases[] = {{0x3, 4326, 0x3},          {0x3, 102100, 0x2},    {0x303, 9001, 0x100},
                         {0x80080, 15781, 0x80000}, {0x1, 204500, 0x1},    {0x418FFFF, 9001, 0x100},
                         {0x418FFFF, 1000, 0},      {0x418FFFF, 210100, 0}};
  for (const Check &c : cases)
    EXPECT_EQ(pe_factory_coderanges_mask(c.type, c.code), c.expected) << c.type << " " << c.code;
  // A bare code of several kinds.
  EXPECT_EQ(pe_factory_coderanges_mask(PE_FACTORY_KINDS, 4326),
            PE_TYPE_GEOGCS | PE_TYPE_PROJCS | PE_TYPE_VERTCS | PE_TYPE_GEOGTRAN);
}

TEST(PeCodeRanges, EntriesAndTables) {
  const pe_coderange_t *r = pe_factory_coderanges_entry(PE_TYPE_PROJCS, 102100);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->low, 102000);
  EXPECT_EQ(r->high, 103999);
  EXPECT_STREQ(r->auth_name, "WEXO");
  EXPECT_STREQ(r->auth_version, "10.2.1");
  r = pe_factory_coderanges_entry(PE_TYPE_GEOGCS, 204001);
  ASSERT_NE(r, nullptr);
  // A custom range has an authority name, but its version is an empty string, not null.
  EXPECT_STREQ(r->auth_name, "CUSTOM");
  EXPECT_STREQ(r->auth_version, "");
  EXPECT_EQ(pe_factory_coderanges_entry(PE_TYPE_GEOXYZCS, 4326), nullptr);
  // A composite kind has no table of its own; its parts do.
  EXPECT_EQ(pe_factory_coderanges_tbl(PE_TYPE_COORDSYS), nullptr);
  ASSERT_NE(pe_factory_coderanges_tbl(PE_TYPE_GEOGCS), nullptr);
  EXPECT_EQ(pe_factory_coderanges_tbl(PE_TYPE_GEOGCS)->ranges[0].low, 1024);
  EXPECT_EQ(pe_factory_coderanges_tbl_entry(nullptr, 4326), nullptr);
  // Each kind's ranges ascend and do not overlap.
  for (const pe_coderanges_entry_t *e = pe_factory_coderanges_list; e->type; ++e)
    for (int i = 0; i < e->table->count; ++i) {
      // Equal ends are allowed, for a range of one code. Between neighbours the comparison is
      // strict, so two ranges can't share an end code.
      EXPECT_LE(e->table->ranges[i].low, e->table->ranges[i].high);
      if (i > 0) {
        EXPECT_LT(e->table->ranges[i - 1].high, e->table->ranges[i].low);
      }
    }
}

}  // namespace
