// The evaluators through which directions generation reads a solved leg,
// and the manager that builds them once per directions style and tells
// every one of them about each new leg before its directions are made.
//
// The manager owns every evaluator; evaluators built on others keep plain
// pointers to them, so they all live exactly as long as the manager. The
// first fourteen places of its list are the required keys of the
// recognition data, the rest follow in the order they were built, and
// update visits them in that order: an evaluator that reads another while
// it is updated is built after it or stands in a required place.
//
// Not thread-safe: the manager and its evaluators are built, updated and
// asked on the one thread that generates a route's directions.
#pragma once

#include "recognition_data.h"

#include "geodatabase/row_value.h"

#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geodatabase {
class Transportation_network;
} // namespace Geodatabase

namespace Trevan {
struct Route_settings;
class Directions_name_generator;
class Fix_unnamed_plugin;
class Signpost_cache;
class Azimuth_calculator;
class Evaluator_observer;
namespace Details {
class Traversal_result;
} // namespace Details
namespace Directions_configuration {
struct Style;
} // namespace Directions_configuration

class Evaluators_manager {
public:
  // What every evaluator reads of one leg; the traversal result and the
  // route settings outlive the directions generated for it. A caller
  // that gives no route settings describes a leg without stops.
  struct Evaluators_settings {
    // A leg without stops or headings: what the name evaluators need.
    Evaluators_settings(const Details::Traversal_result& traversal) : traversal_result(traversal) {}

    const Details::Traversal_result& traversal_result;
    const Route_settings* route_settings = nullptr;
    std::uint32_t m_start_stop_index = 0;
    std::uint32_t m_finish_stop_index = 0;
    // The solve's stop order: first the route's first stop, last its last.
    std::vector<std::int32_t> stop_sequence;
    // The directions length travelled before the leg's first stop.
    double leg_start_length = 0.0;
    // Degrees: the heading at the end of the previous leg.
    double last_heading = 0.0;
    // The leg does not start at the route's first stop.
    bool continuing = false;

    // The route settings, or empty ones when the caller gave none.
    const Route_settings& get_route_settings() const;
  };

  class Observer_base {
  public:
    virtual ~Observer_base();
    // Nothing in the base: most evaluators read nothing of the leg.
    virtual void update(const Evaluators_settings& settings);
  };

  // The evaluators of the style over the network, for the solve's
  // settings. Trevan_exception (invalid network) when the network's
  // directions length attribute is empty or unknown or its road class
  // attribute unknown; std::runtime_error "Invalid cost specified: " when
  // the style or the network lacks the length or the time attribute.
  static std::unique_ptr<Evaluators_manager>
  create(const Directions_configuration::Style& style,
         const std::shared_ptr<Geodatabase::Transportation_network>& network,
         const Route_settings& settings);

  ~Evaluators_manager();
  Evaluators_manager(const Evaluators_manager&) = delete;
  Evaluators_manager& operator=(const Evaluators_manager&) = delete;

  // Switches every evaluator to the leg between two stops (indexes into
  // the settings' stops); every per-leg answer of the previous leg is
  // forgotten.
  void update(const Details::Traversal_result& traversal, const Route_settings& settings,
              std::uint32_t from_stop, std::uint32_t to_stop,
              const std::vector<std::int32_t>& stop_sequence, double leg_start_length,
              double last_heading, bool continuing);

  void set_language(const std::string& language);
  const std::vector<std::string>& get_road_names() const;

  // What the recognition data is built over, after an update.
  const Recognition_data::Evaluators& get_evaluators() const { return m_references; }
  const std::vector<std::string>& get_restriction_names() const { return m_restriction_names; }

private:
  Evaluators_manager();

  Recognition_data::Evaluator_base* attach_(std::unique_ptr<Evaluator_observer> evaluator);

  // Members in this order so that destruction releases the shared
  // calculator and cache and the plugin before the evaluators using them.
  std::map<std::string, int> m_key_indexes;
  std::vector<std::unique_ptr<Evaluator_observer>> m_evaluators;
  Recognition_data::Evaluators m_references;
  std::vector<std::string> m_restriction_names;
  std::unique_ptr<Directions_name_generator> m_name_generator;
  std::shared_ptr<Signpost_cache> m_signpost_cache;
  std::unique_ptr<Fix_unnamed_plugin> m_fix_unnamed_plugin;
  std::shared_ptr<Azimuth_calculator> m_azimuth_calculator;
};

class Evaluator_observer : public Recognition_data::Evaluator_base,
                           public Evaluators_manager::Observer_base {
public:
  Evaluator_observer(std::string name, Geodatabase::Value_type value_type);
};

// Keeps the traversal result of the last leg it was told about.
class Traversal_result_access_evaluator : public Evaluator_observer {
public:
  Traversal_result_access_evaluator(std::string name, Geodatabase::Value_type value_type);

  void update(const Evaluators_manager::Evaluators_settings& settings) override;

protected:
  // Only after an update. Inline: every read of most evaluators starts
  // here.
  const Details::Traversal_result& traversal_result_() const
  {
    assert(traversal_result_pointer_ != nullptr && "asked before the first route");
    return *traversal_result_pointer_;
  }
  // Whether the last update was for this traversal result.
  bool reads_(const Details::Traversal_result& traversal) const
  {
    return traversal_result_pointer_ == &traversal;
  }
  // Records are not checked for speed; a debug build stops a caller that
  // asks about a record the leg does not have. Inline, so that a release
  // build's reads make no call for it.
  void assert_record_([[maybe_unused]] std::int32_t record) const
  {
#ifndef NDEBUG
    check_record_(record);
#endif
  }

private:
  void check_record_(std::int32_t record) const;

  const Details::Traversal_result* traversal_result_pointer_ = nullptr;
};

} // namespace Trevan
} // namespace Wexo_ostrel
