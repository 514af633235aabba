// Fixtures shared by halvenn_locator_test.cpp and halvenn_locator_concurrency_test.cpp.
#pragma once

#include "locator_test_support.h"

#include "common/exception.h"
#include "engine/configuration.h"
#include "geocoding/geocode_exceptions.h"
#include "geometry_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Wexo_ostrel {

namespace Geocoding {

namespace {

using locator_test::properties;

using locator_test::scored;

using locator_test::Scripted_search;

// Holds the parts of one locator test in the order they are needed. The locator stays null until
// open(), so a test can still replace the search or edit the configuration before the locator is
// built from them.
struct Opened {
  std::shared_ptr<Scripted_search> search = std::make_shared<Scripted_search>();
  std::shared_ptr<Halvenn_configuration> configuration;
  std::unique_ptr<Halvenn_locator> locator;

  // A null description leaves the plain configuration without overrides.
  explicit Opened(std::shared_ptr<Property_set> description = nullptr)
  {
    configuration = locator_test::plain_configuration(std::move(description));
  }
  Halvenn_locator& open()
  {
    locator = std::make_unique<Halvenn_locator>(configuration, search);
    return *locator;
  }
  // Dereferences the locator, so open() has to come first. If the call throws, the caller gets no
  // vector at all.
  std::vector<Address_candidate>
  geocode(bool match, const std::vector<std::string>* wanted = nullptr,
          const std::shared_ptr<Geometry::Spatial_reference>& sr = nullptr,
          std::shared_ptr<Geometry::Envelope> extent = nullptr)
  {
    // The vector starts with one default candidate, so an answer that was appended instead of
    // replacing the content would show up as one result too many.
    std::vector<Address_candidate> out{Address_candidate()};
    locator->geocode_address({{"Street", "1 Main St"}}, match, false, wanted, extent, sr, out);
    return out;
  }
};

} // namespace

} // namespace Geocoding

} // namespace Wexo_ostrel
