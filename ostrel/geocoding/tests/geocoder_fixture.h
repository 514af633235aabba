// Fixtures shared by geocoder_test.cpp and geocoder_concurrency_test.cpp.
#pragma once

#include "geocoding/geocoder.h"

#include "geometry/envelope.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

// A locator that answers from fixed data, locking the base's mutex as the
// index-based locator does, and counting callers inside at once.
class Fixed_locator final : public Geocoder {
public:
  // The counter is borrowed: the destructor writes through this pointer, so the atomic must
  // outlive the locator.
  explicit Fixed_locator(std::atomic<int>* destroyed) : destroyed_(destroyed)
  {
    address_fields_.push_back(Field{true, "Address", "Address", Field_type::string, 100});
    single_line_ = Field{false, "SingleLine", "Single Line Input", Field_type::string, 200};
  }
  // Counting here lets a test see that the derived destructor ran, and ran once, after the last
  // base pointer went.
  ~Fixed_locator() override { ++*destroyed_; }

  const std::vector<Field>& get_address_fields() const override { return address_fields_; }
  const std::vector<Field>& get_candidate_fields() const override { return no_fields_; }
  const std::vector<Field>& get_intersection_candidate_fields() const override
  {
    return no_fields_;
  }
  const Field* get_single_line_field() const override { return &single_line_; }
  const std::string& get_geocoder_description() const override { return description_; }
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override
  {
    // geocode_address calls this with the mutex already held, which only a recursive mutex permits
    // on the same thread.
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return nullptr;
  }

  void geocode_address(const Address& address, bool, bool, const std::vector<std::string>*,
                       const std::shared_ptr<Geometry::Envelope>&,
                       const std::shared_ptr<Geometry::Spatial_reference>&,
                       std::vector<Address_candidate>& candidates) override
  {
    // Held for the whole body, so it also guards the plain counters inside_ and most_inside_.
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // With the lock working this is 1 on every call. If a second thread got in before the
    // decrement below, it would count 2 and most_inside_ would keep that.
    const int inside = ++inside_;
    if (inside > most_inside_)
      most_inside_ = inside;
    // Results replace what the caller passed in: a vector of three comes back holding one.
    candidates.clear();
    // Re-entering the same locator from inside a call must not deadlock.
    (void)get_spatial_reference();
    Address_candidate c;
    // An address without an "Address" entry still gives one candidate, with empty text.
    const auto found = address.find("Address");
    c.address = found == address.end() ? "" : found->second;
    c.score = 1.0;
    c.location = std::make_shared<Geometry::Point>(1, 2);
    candidates.push_back(std::move(c));
    // Giving up the time slice while still counted as inside invites other threads in, so a
    // missing lock would show.
    std::this_thread::yield();
    --inside_;
  }

  void reverse_geocode(const Geometry::Point& location, double, bool,
                       const std::vector<std::string>*,
                       const std::shared_ptr<Geometry::Spatial_reference>&,
                       std::vector<Address_candidate>& candidates) override
  {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    candidates.clear();
    Address_candidate c;
    // Echoes the query point, so (5, 6) comes back as (5, 6); the address is not set.
    c.location = std::make_shared<Geometry::Point>(location.get_x(), location.get_y());
    candidates.push_back(std::move(c));
  }

  // Reads without the mutex, so call it after the threads using the locator have been joined.
  int most_inside() const { return most_inside_; }

private:
  std::atomic<int>* destroyed_;
  std::vector<Field> address_fields_;
  std::vector<Field> no_fields_;
  Field single_line_;
  std::string description_ = "Fixed test locator";
  int inside_ = 0;
  int most_inside_ = 0;
};

} // namespace

} // namespace Geocoding

} // namespace Wexo_ostrel
