// Fixtures shared by geog_tran_quick_id_cache_test.cpp and
// geog_tran_quick_id_cache_concurrency_test.cpp.
#pragma once

#include "spatial_reference/geog_tran_quick_id_cache.h"

#include "model/object_cache_table.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Wexo_ostrel::Geometry;

namespace {

// One expected step: {1172, true} stands for transformation 1172 applied backwards.
struct Step {
  int id;
  bool inverted;
};

inline void expect_steps(const std::shared_ptr<Composite_geographic_transformation>& c,
                         std::vector<Step> steps)
{
  // Both fatal checks leave only this helper, so a null chain is never dereferenced and the loop
  // never indexes past the chain's end.
  ASSERT_TRUE(c);
  ASSERT_EQ(c->count(), static_cast<int>(steps.size()));
  for (size_t i = 0; i < steps.size(); i++) {
    EXPECT_EQ(c->get_geog_tran(static_cast<int>(i))->get_ID(), steps[i].id);
    EXPECT_EQ(c->get_geog_tran(static_cast<int>(i))->is_inverted(), steps[i].inverted);
  }
}

} // namespace
