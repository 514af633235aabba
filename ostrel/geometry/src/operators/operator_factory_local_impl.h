// The registry behind the local operator factory: one shared instance of
// every operator implementation, keyed by operator code.
#pragma once

#include "geometry/operator.h"

#include <unordered_map>

namespace Wexo_ostrel {
namespace Geometry {

class OperatorFactoryLocalImpl final : public Operator_factory_local {
public:
  OperatorFactoryLocalImpl();
  ~OperatorFactoryLocalImpl() override;

  bool is_operator_supported(Operator::Operator_type type) const override;
  // Invalid_argument_exception "Unsupported operator." for an unregistered code.
  std::shared_ptr<Operator> get_operator(Operator::Operator_type type) override;

private:
  std::unordered_map<int, std::shared_ptr<Operator>> m_registry;
};

} // namespace Geometry
} // namespace Wexo_ostrel
