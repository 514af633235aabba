// The on-demand requests of a feature service table: which arrivals are
// sent, which are held, and which held request goes out again when the
// running query ends, over one lock shared by every table.
#include "service_request_queue.h"

#include <gtest/gtest.h>

using Gavlin::Service_request;
using Gavlin::Service_request_queue;
using Wexo_ostrel::Geometry::Envelope_2D;

namespace {

const double no_scale = std::numeric_limits<double>::quiet_NaN();

// The requests the cases name by letter.
Service_request request(char name)
{
  const Envelope_2D extent(0, 0, 10, 10);
  switch (name) {
  case 'a':
    return Service_request({1}, extent, 1000);
  case 'b':
    return Service_request({2}, Envelope_2D(5, 5, 15, 15), 2000);
  case 'c':
    return Service_request({3}, Envelope_2D(7, 7, 17, 17), 3000);
  case 'n':
    return Service_request({}, Envelope_2D(20, 20, 30, 30), 4000); // nothing cached there
  case 'r':
    return Service_request({}, extent, no_scale); // a refresh
  case 'e':
    return Service_request({4}, Envelope_2D(), 1000); // no extent
  case 's':
    return Service_request({5}, extent, no_scale); // no scale
  default:
    return Service_request();
  }
}

// Steps: "+x" x arrives and is sent, "=x" x arrives and is held, "ok:x"
// the running query succeeds and x goes out again, "ok:-" it succeeds and
// nothing goes out, "fail" it fails.
struct Arrival_case {
  const char* what;
  std::vector<std::string> steps;
};

class Arrival_orders : public ::testing::TestWithParam<Arrival_case> {};

TEST_P(Arrival_orders, send_hold_and_reissue_as_listed)
{
  Service_request_queue queue;
  int step = 0;
  for (const std::string& text : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(step++) + " " + text);
    if (text[0] == '+' || text[0] == '=') {
      const Service_request arriving = request(text[1]);
      EXPECT_EQ(queue.arrive(arriving), text[0] == '+');
      // Every arrival, held or not, is what a refresh asks for again.
      const Envelope_2D last = queue.last_envelope();
      EXPECT_EQ(last.is_empty(), arriving.envelope.is_empty());
      if (!last.is_empty()) {
        EXPECT_EQ(last.xmin, arriving.envelope.xmin);
      }
      EXPECT_TRUE(queue.in_flight());
    } else if (text == "fail") {
      EXPECT_FALSE(queue.finish(false).has_value());
      EXPECT_FALSE(queue.in_flight());
    } else {
      const std::optional<Service_request> again = queue.finish(true);
      EXPECT_FALSE(queue.in_flight());
      EXPECT_FALSE(queue.holds_pending());
      if (text == "ok:-") {
        EXPECT_FALSE(again.has_value());
        continue;
      }
      ASSERT_TRUE(again.has_value());
      const Service_request expected = request(text[3]);
      EXPECT_EQ(again->existing_ids, expected.existing_ids);
      EXPECT_EQ(again->envelope.xmin, expected.envelope.xmin);
      EXPECT_EQ(again->scale, expected.scale);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Service_request_queue, Arrival_orders,
    ::testing::Values(Arrival_case{"a lone request", {"+a", "ok:-", "+b", "ok:-"}},
                      Arrival_case{"one held behind the running one", {"+a", "=b", "ok:b"}},
                      Arrival_case{"the newest held replaces the older", {"+a", "=b", "=c", "ok:c"}},
                      Arrival_case{"a held refresh is not sent again", {"+a", "=r", "ok:-"}},
                      Arrival_case{"a held view where nothing is cached yet", {"+a", "=n", "ok:n"}},
                      Arrival_case{"a held request without extent", {"+a", "=e", "ok:-"}},
                      Arrival_case{"a held request without scale", {"+a", "=s", "ok:-"}},
                      Arrival_case{"a later good request replaces a held refresh", {"+a", "=r", "=b", "ok:b"}},
                      Arrival_case{"a refresh replaces a held request", {"+a", "=b", "=r", "ok:-"}},
                      Arrival_case{"a failure keeps the held one for the next success",
                                   {"+a", "=b", "fail", "+c", "ok:b"}},
                      Arrival_case{"a taken request is gone", {"+a", "=b", "ok:b", "+c", "ok:-"}}),
    [](const ::testing::TestParamInfo<Arrival_case>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
          c = '_';
      return name;
    });

TEST(Service_request, empty_means_no_ids_no_extent_and_no_scale)
{
  Service_request record({7}, Envelope_2D(0, 0, 1, 1), 500);
  EXPECT_FALSE(record.is_empty());
  record.clear();
  EXPECT_TRUE(record.is_empty());
  EXPECT_TRUE(std::isnan(record.scale));
  // A refresh alone still counts as a request in flight.
  EXPECT_FALSE(request('r').is_empty());
}

} // namespace
