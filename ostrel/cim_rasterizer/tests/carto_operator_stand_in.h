// Lets a test put its own operator in the registry in place of the one
// registered for a type, for as long as a stand-in object lives. Drawing
// code then meets it exactly where it would meet the registered operator.
// Tests that use it run on one thread; the registry is shared by the whole
// test program, so the registered operator comes back on every path.
#pragma once

#include "cim_rasterizer/carto_operator_factory.h"

#include <memory>
#include <utility>

namespace Wexo_ostrel {
namespace Cim_rasterizer {

class Carto_operator_factory_test_access {
public:
  static std::shared_ptr<Carto_operator> swap(Carto_operator::Carto_operator_type type,
                                              std::shared_ptr<Carto_operator> op)
  {
    auto& table = Carto_operator_factory::get_instance()->operators_;
    std::shared_ptr<Carto_operator>& slot = table[type];
    std::swap(slot, op);
    return op;
  }
  static void restore(Carto_operator::Carto_operator_type type, std::shared_ptr<Carto_operator> op)
  {
    auto& table = Carto_operator_factory::get_instance()->operators_;
    if (op)
      table[type] = std::move(op);
    else
      table.erase(type);
  }
};

class Carto_operator_stand_in {
public:
  explicit Carto_operator_stand_in(std::shared_ptr<Carto_operator> op)
      : type_(op->get_operator_type()),
        registered_(Carto_operator_factory_test_access::swap(type_, std::move(op)))
  {
  }
  ~Carto_operator_stand_in()
  {
    Carto_operator_factory_test_access::restore(type_, std::move(registered_));
  }
  Carto_operator_stand_in(const Carto_operator_stand_in&) = delete;
  Carto_operator_stand_in& operator=(const Carto_operator_stand_in&) = delete;

private:
  Carto_operator::Carto_operator_type type_;
  std::shared_ptr<Carto_operator> registered_;
};

} // namespace Cim_rasterizer
} // namespace Wexo_ostrel
