// Fixtures shared by local_locator_test.cpp and local_locator_concurrency_test.cpp.
#pragma once

#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/local_locator.h"

#include "local_locator_impl.h"
#include "locator_error_log.h"

#include "geometry/envelope.h"
#include "geometry/line.h"
#include "geometry/multi_point.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/polyline.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <limits>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Gavlin;

namespace core = Wexo_ostrel::Geocoding;

namespace core_geometry = Wexo_ostrel::Geometry;

namespace {

// The alias is made from the name, so "Street" gets "Street alias". The two never match, which
// lets a test tell whether a field's name or its alias was read.
inline core::Field field(const std::string& name, core::Field_type type, bool required = false)
{
  core::Field f;
  f.name = name;
  f.alias = name + " alias";
  f.type = type;
  f.required = required;
  return f;
}

// The address goes into both the candidate's own text and its Match_addr attribute, because
// geocode results are checked through the first and reverse results through the second. The point
// carries only x and y, so a result's reference has to come from elsewhere.
inline core::Address_candidate candidate(double score, const std::string& address, double x = 10, double y = 60)
{
  core::Address_candidate c;
  c.score = score;
  c.address = address;
  c.location = std::make_shared<core_geometry::Point>(x, y);
  c.attributes["Match_addr"] = address;
  return c;
}

// A test sets the public members before a call and reads the last_ members after it. Geocoding
// holds the mutex, but the test's own reads and writes do not, so apart from delay_ms they must
// happen while no worker is inside a call.
class Scripted_geocoder final : public core::Geocoder {
public:
  std::vector<core::Field> address_fields{field("Street", core::Field_type::string, true),
                                          field("Zip", core::Field_type::integer)};
  // The third field's type is a bare code cast to the enum, there to check that the description
  // gives such a field an empty type name.
  std::vector<core::Field> candidate_fields{field("Score", core::Field_type::number),
                                            field("Shape", core::Field_type::geometry),
                                            field("Odd", static_cast<core::Field_type>(9))};
  std::vector<core::Field> intersection_fields;
  // Held by pointer so that a test can reset it. The getter then returns null, and a find fails
  // with a text of its own.
  std::unique_ptr<core::Field> single_line =
      std::make_unique<core::Field>(field("SingleLine", core::Field_type::string));
  std::string description = "Scripted town";
  std::shared_ptr<core_geometry::Spatial_reference> reference = core_geometry::Spatial_reference::create(4326);
  // Answers by the first address value (or the reverse answer).
  std::map<std::string, std::vector<core::Address_candidate>> answers;
  std::vector<core::Address_candidate> reverse_answer;
  bool fail = false;
  // Atomic because a worker thread may read it while the test thread sets it. Only geocode_address
  // waits; reverse_geocode answers at once.
  std::atomic<int> delay_ms{0};

  // What the last call was given.
  Address last_address;
  std::vector<std::string> last_fields;
  std::shared_ptr<core_geometry::Envelope> last_extent;
  std::shared_ptr<core_geometry::Spatial_reference> last_sr;
  double last_x = 0, last_y = 0, last_distance = 0;

  const std::vector<core::Field>& get_address_fields() const override { return address_fields; }
  const std::vector<core::Field>& get_candidate_fields() const override { return candidate_fields; }
  const std::vector<core::Field>& get_intersection_candidate_fields() const override { return intersection_fields; }
  const core::Field* get_single_line_field() const override { return single_line.get(); }
  const std::string& get_geocoder_description() const override { return description; }
  std::shared_ptr<core_geometry::Spatial_reference> get_spatial_reference() const override { return reference; }

  void geocode_address(const Address& address, bool, bool, const std::vector<std::string>* fields,
                       const std::shared_ptr<core_geometry::Envelope>& extent,
                       const std::shared_ptr<core_geometry::Spatial_reference>& sr,
                       std::vector<core::Address_candidate>& out) override
  {
    // The lock is taken before the sleep, so a second call on the same geocoder waits out the
    // whole delay of the first.
    std::lock_guard<std::recursive_mutex> lock(mutex());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms.load()));
    out.clear();
    last_address = address;
    // A null field list is recorded as an empty one, so last_fields cannot tell the two apart.
    last_fields = fields ? *fields : std::vector<std::string>();
    last_extent = extent;
    last_sr = sr;
    // The throw comes after the inputs are recorded and the output is cleared, so a failing call
    // still shows what it was asked and leaves no candidates.
    if (fail)
      throw std::runtime_error("Street is required");
    // SingleLine wins over Street, and an address with neither looks up the empty key. An address
    // without a scripted answer leaves the output empty and is not an error.
    const auto key = address.count("SingleLine") ? address.at("SingleLine")
                     : address.count("Street")   ? address.at("Street")
                                                 : std::string();
    const auto found = answers.find(key);
    if (found != answers.end())
      out = found->second;
  }
  void reverse_geocode(const core_geometry::Point& location, double distance, bool,
                       const std::vector<std::string>* fields,
                       const std::shared_ptr<core_geometry::Spatial_reference>& sr,
                       std::vector<core::Address_candidate>& out) override
  {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    out.clear();
    last_x = location.get_x();
    last_y = location.get_y();
    last_distance = distance;
    last_fields = fields ? *fields : std::vector<std::string>();
    last_sr = sr;
    if (fail)
      throw std::runtime_error("reverse failed");
    // The same answer comes back whatever the location or distance; those are only recorded.
    out = reverse_answer;
  }
};

// A locator over a geocoder the test holds.
class Test_locator : public LocalLocator {
public:
  // The geocoder is shared, so the test can go on changing answers, fail or delay_ms after the
  // locator is built.
  explicit Test_locator(std::shared_ptr<core::Geocoder> geocoder)
      : LocalLocator(new Local_locator_impl(std::move(geocoder)), nullptr)
  {
  }
};

// Scores fall by one from 100 and the house numbers rise from 0: many(3) gives "0 Main St" at 100,
// "1 Main St" at 99 and "2 Main St" at 98.
inline std::vector<core::Address_candidate> many(int count)
{
  std::vector<core::Address_candidate> out;
  for (int i = 0; i < count; ++i)
    out.push_back(candidate(100 - i, std::to_string(i) + " Main St"));
  return out;
}

template <typename List>
inline void destroy(List& list)
{
  // Clearing after the delete leaves the caller's list without dangling pointers, so it can be
  // filled again.
  qDeleteAll(list);
  list.clear();
}

} // namespace
