// The rule engines of the two symbology standards behind the dictionary's
// rule engine interface. Both are thin: each owns one military rule engine
// and forwards to it; what differs between the standards comes from the
// dictionary file (its name selects the conversion tables and the
// sub-engines) and its content. The public API registers their factories
// under "mil2525c" and "app6b".
//
// Threading: as Military_rule_engine, one thread at a time.
#pragma once

#include "cim_rule_engine/rule_engine.h"
#include "cim_rule_engine_plugin/military_rule_engine.h"

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

// The forwarding both standards share.
class Standard_rule_engine : public Cim_rule_engine::Rule_engine {
public:
  using Attributes = Cim_rule_engine::Symbol_attributes;

  std::vector<std::string> get_symbol_names(const Attributes& attributes) override;
  std::vector<std::string> symbol_attributes_to_label_ids(const Attributes& attributes) override;
  std::shared_ptr<Geometry::Geometry> get_derived_geometry_from_control_points(
      const Attributes& attributes, const std::shared_ptr<Geometry::Geometry>& control_points,
      const std::shared_ptr<Geometry::Spatial_reference>& sr) override;
  std::shared_ptr<Geometry::Multi_point>
  get_control_points_from_geometry(const Attributes& attributes,
                                   const std::shared_ptr<Geometry::Geometry>& geometry,
                                   const std::shared_ptr<Geometry::Spatial_reference>& sr) override;
  Geometry::Geometry::Geometry_type get_geometry_type(const Attributes& attributes) override;
  // Ignores an empty provider; otherwise hands it to the owned engine
  // (which keeps its first) and appends the standard's sub-engines.
  void set_data_provider(
      const std::shared_ptr<Cim_rule_engine::Dictionary_data_provider>& provider) override;

  const std::shared_ptr<Military_rule_engine>& military_engine() const { return engine_; }

protected:
  Standard_rule_engine();

private:
  std::shared_ptr<Military_rule_engine> engine_;
};

class App6b_rule_engine final : public Standard_rule_engine {
  struct Private_key {};

public:
  static std::shared_ptr<Cim_rule_engine::Rule_engine> create();
  explicit App6b_rule_engine(Private_key) {}
};

class Mil2525c_rule_engine final : public Standard_rule_engine {
  struct Private_key {};

public:
  static std::shared_ptr<Cim_rule_engine::Rule_engine> create();
  explicit Mil2525c_rule_engine(Private_key) {}
};

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
