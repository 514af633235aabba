// The sorted resolution list and its six-digit neighbour queries.
#include "qt_api/resolution_list.h"

#include <gtest/gtest.h>

#include <cmath>

using Gavlin::ResolutionList;

namespace {

QList<double> values(const ResolutionList& list) { return QList<double>(list); }

} // namespace

TEST(Resolution_list, stays_sorted_from_coarse_to_fine_after_every_change)
{
  ResolutionList list;
  EXPECT_TRUE(std::isnan(list.highest()));
  EXPECT_TRUE(std::isnan(list.lowest()));
  // On an empty list these four calls change nothing, although index 0 does not exist.
  list.removeFirst();
  list.removeLast();
  list.removeAt(0);
  list.replace(0, 1.0);
  EXPECT_TRUE(list.isEmpty());

  list.append(500);
  list.append(1000);
  list.append(250);
  EXPECT_EQ(values(list), (QList<double>{1000, 500, 250}));
  // Lowest means coarsest, so the largest number; highest is the finest, the smallest.
  EXPECT_EQ(list.lowest(), 1000);
  EXPECT_EQ(list.highest(), 250);

  // The index does not decide the final place: 125 goes in at 0 and is sorted to the end.
  list.insert(0, 125);
  list.append(QList<double>{2000, 500});
  EXPECT_EQ(values(list), (QList<double>{2000, 1000, 500, 500, 250, 125}));
  list.replace(0, 1);
  EXPECT_EQ(values(list), (QList<double>{1000, 500, 500, 250, 125, 1}));
  // With six values the valid indices are 0 to 5, so 99, -1 and 6 are ignored.
  list.removeAt(99);
  list.removeAt(-1);
  list.replace(6, 7);
  EXPECT_EQ(list.size(), 6);
  EXPECT_EQ(list.removeAll(500), 2);
  EXPECT_FALSE(list.removeOne(500));
  EXPECT_TRUE(list.removeOne(1));
  // 300 enters slot 0 before 1000, 250, 125 and sorting moves it to slot 1; the iterator stays on
  // slot 0 and reads 1000.
  auto it = list.insert(list.begin(), 300);
  EXPECT_EQ(*it, 1000) << "the slot the value went into, after sorting";
  EXPECT_EQ(values(list), (QList<double>{1000, 300, 250, 125}));
  list.removeFirst();
  list.removeLast();
  EXPECT_EQ(values(list), (QList<double>{300, 250}));
  list.addFromLayer(nullptr);
  EXPECT_EQ(list.size(), 2);
}

TEST(Resolution_list, neighbours_leave_out_values_equal_at_six_digits)
{
  ResolutionList list;
  list.append(QList<double>{1000, 500, 250});
  struct Row {
    double value, higher, lower;
  };
  const double nan = std::nan("");
  // 250.0000001 counts as 250, so its finer neighbour is NaN and not 250. Beyond the ends one side
  // has no answer: 5000 gives 1000 and NaN.
  const Row rows[] = {
      {500, 250, 1000},        {250, nan, 500}, {250.0000001, nan, 500}, {1000, 500, nan},
      {999.9999999, 500, nan}, {300, 250, 500}, {5000, 1000, nan},       {10, nan, 250},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    const double h = list.higher(r.value);
    const double l = list.lower(r.value);
    // NaN is unequal to itself, so EXPECT_EQ could not check these rows.
    if (std::isnan(r.higher))
      EXPECT_TRUE(std::isnan(h)) << h;
    else
      EXPECT_EQ(h, r.higher);
    if (std::isnan(r.lower))
      EXPECT_TRUE(std::isnan(l)) << l;
    else
      EXPECT_EQ(l, r.lower);
  }
}
