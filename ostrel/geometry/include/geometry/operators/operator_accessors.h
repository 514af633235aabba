// The type code and the two accessors every operator interface class has:
// C::local() asks the local factory for the one registered instance of C's
// type, C::from_engine(factory) asks the given factory.
#pragma once

#include "geometry/operator.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

// The type code and the two accessors of an operator interface class C.
template <class C, Operator::Operator_type T>
class Operator_with_accessors : public Operator {
public:
  static constexpr Operator_type operator_type = T;

  Operator_type get_operator_type() const override { return T; }

  static std::shared_ptr<C> local()
  {
    return operator_from_factory<C>(*Operator_factory_local::get_instance(), T);
  }
  static std::shared_ptr<C> from_engine(Operator_factory& factory)
  {
    return operator_from_factory<C>(factory, T);
  }

protected:
  using Operator::Operator;
};

} // namespace Geometry
} // namespace Wexo_ostrel
