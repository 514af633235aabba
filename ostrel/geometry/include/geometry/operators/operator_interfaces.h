// The operator interface classes whose implementations are still to come,
// each with its accessors: C::local() asks the local factory for the one
// registered instance of C's type, C::from_engine(factory) asks the given
// factory. Until an implementation is registered, local() reports
// "Unsupported operator.". An operator that gains its execute operations
// moves into a header of its own, keeping its accessors.
#pragma once

#include "geometry/operators/operator_accessors.h"
#include "geometry/operators/operator_buffer.h"

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {

class Operator_import_from_vm_shape : public Operator_with_accessors<Operator_import_from_vm_shape, Operator::Type_import_from_vm_shape> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_export_to_vm_shape : public Operator_with_accessors<Operator_export_to_vm_shape, Operator::Type_export_to_vm_shape> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_import_from_wexo_shape : public Operator_with_accessors<Operator_import_from_wexo_shape, Operator::Type_import_from_wexo_shape> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

class Operator_export_to_wexo_shape : public Operator_with_accessors<Operator_export_to_wexo_shape, Operator::Type_export_to_wexo_shape> {
protected:
  using Operator_with_accessors::Operator_with_accessors;
};

}  // namespace Geometry
}  // namespace Wexo_ostrel
