// The process-wide registry of carto operators, looked up by operator type.
// It is made on first use and lives to the end of the process; after that
// it is never changed, so any number of threads may look operators up and
// run them at once.
#pragma once

#include "cim_rasterizer/carto_operator.h"

#include <memory>
#include <unordered_map>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Carto_operator_factory_test_access;

class Carto_operator_factory : public std::enable_shared_from_this<Carto_operator_factory> {
public:
  // The one registry; concurrent first calls make a single instance.
  static std::shared_ptr<Carto_operator_factory> get_instance();

  bool is_operator_supported(Carto_operator::Carto_operator_type type) const;
  // Throws std::invalid_argument "unsupported carto operator" when no
  // operator is registered for the type.
  std::shared_ptr<Carto_operator> get_operator(Carto_operator::Carto_operator_type type) const;

  // Public for std::make_shared; callers use get_instance.
  Carto_operator_factory();

private:
  // Only the tests define this class: it stands an operator of their own in
  // for a registered type while no other thread draws, to reach results no
  // registered operator gives. Nothing else changes the table once built.
  friend class Carto_operator_factory_test_access;

  struct Type_hash {
    std::size_t operator()(Carto_operator::Carto_operator_type type) const
    {
      return static_cast<std::size_t>(type);
    }
  };

  template <class Operator>
  void add_();

  std::unordered_map<Carto_operator::Carto_operator_type, std::shared_ptr<Carto_operator>,
                     Type_hash>
      operators_;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
