// The evaluators of the recognition data that follow a route: each is
// also an observer that the evaluators manager tells about every new
// route before directions are generated for it. For now only what the
// field evaluators and the road names need: the per-route settings, the
// observer side, and the evaluator that keeps the route's traversal
// result; the manager itself and the other evaluators join them here.
//
// Not thread-safe: an evaluator is told of a route and then asked about
// it on the one thread that generates the route's directions.
#pragma once

#include "recognition_data.h"

#include "geodatabase/row_value.h"

#include <string>

namespace Wexo_ostrel {
namespace Trevan {
namespace Details {
class Traversal_result;
} // namespace Details

class Evaluators_manager {
public:
  // What every evaluator reads of one route; the traversal result outlives
  // the directions generated for it.
  struct Evaluators_settings {
    const Details::Traversal_result& traversal_result;
  };

  class Observer_base {
  public:
    virtual ~Observer_base();
    // Nothing in the base: most evaluators read nothing of the route.
    virtual void update(const Evaluators_settings& settings);
  };
};

class Evaluator_observer : public Recognition_data::Evaluator_base,
                           public Evaluators_manager::Observer_base {
public:
  Evaluator_observer(std::string name, Geodatabase::Value_type value_type);
};

// Keeps the traversal result of the last route it was told about.
class Traversal_result_access_evaluator : public Evaluator_observer {
public:
  Traversal_result_access_evaluator(std::string name, Geodatabase::Value_type value_type);

  void update(const Evaluators_manager::Evaluators_settings& settings) override;

protected:
  // Only after an update.
  const Details::Traversal_result& traversal_result_() const;

private:
  const Details::Traversal_result* traversal_result_pointer_ = nullptr;
};

} // namespace Trevan
} // namespace Wexo_ostrel
