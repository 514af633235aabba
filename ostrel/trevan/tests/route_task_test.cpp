// The route task itself: what it refuses when built and when given
// directions content.
#include "route_network_fixture.h"

namespace {

using namespace route_test;

class Route_task_life : public Route_network_test {};

TEST_F(Route_task_life, refuses_a_missing_network)
{
  EXPECT_THROW(trevan::Route_task task(nullptr), Wexo_ostrel::Common::Null_ptr_exception);
}

TEST_F(Route_task_life, empty_directions_content_is_refused_and_the_task_stays_usable)
{
  trevan::Route_task task(open_town());
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      task.set_directions_json_content("");
      ADD_FAILURE() << "no exception";
    } catch (const trevan::Trevan_exception& e) {
      EXPECT_EQ(5026, e.code());
      EXPECT_STREQ("JSON-content is empty.", e.what());
      EXPECT_EQ(trevan::Exception_value::invalid_route_settings, e.m_value);
    }
  }
  // The failure released the task's lock: content is taken afterwards.
  task.set_directions_json_content("{\"language\": \"en\"}");
}

} // namespace
