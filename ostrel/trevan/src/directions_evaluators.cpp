// The observer side of the recognition data's evaluators and the
// evaluator that keeps the current route's traversal result.
#include "directions_evaluators.h"

#include <cassert>
#include <utility>

namespace Wexo_ostrel {
namespace Trevan {

Evaluators_manager::Observer_base::~Observer_base() = default;

void Evaluators_manager::Observer_base::update(const Evaluators_settings&) {}

Evaluator_observer::Evaluator_observer(std::string name, Geodatabase::Value_type value_type)
    : Recognition_data::Evaluator_base(std::move(name), value_type)
{
}

Traversal_result_access_evaluator::Traversal_result_access_evaluator(
    std::string name, Geodatabase::Value_type value_type)
    : Evaluator_observer(std::move(name), value_type)
{
}

void Traversal_result_access_evaluator::update(
    const Evaluators_manager::Evaluators_settings& settings)
{
  traversal_result_pointer_ = &settings.traversal_result;
}

const Details::Traversal_result& Traversal_result_access_evaluator::traversal_result_() const
{
  assert(traversal_result_pointer_ != nullptr && "asked before the first route");
  return *traversal_result_pointer_;
}

} // namespace Trevan
} // namespace Wexo_ostrel
