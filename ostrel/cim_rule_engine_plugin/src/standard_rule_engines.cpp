// The standards' engines: forwarding to the owned military rule engine,
// and the configuration of its sub-engines when the reader arrives.
#include "cim_rule_engine_plugin/standard_rule_engines.h"

#include "cim_rule_engine_plugin/dictionary_configurator.h"

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

// The owned engine is made here, so the forwarding methods always have one to call, even before a
// reader arrives. It holds no sub-engines until set_data_provider configures them.
Standard_rule_engine::Standard_rule_engine() : engine_(std::make_shared<Military_rule_engine>()) {}

std::vector<std::string> Standard_rule_engine::get_symbol_names(const Attributes& attributes)
{
  return engine_->get_symbol_names(attributes);
}

std::vector<std::string>
Standard_rule_engine::symbol_attributes_to_label_ids(const Attributes& attributes)
{
  return engine_->symbol_attributes_to_label_ids(attributes);
}

std::shared_ptr<Geometry::Geometry> Standard_rule_engine::get_derived_geometry_from_control_points(
    const Attributes& attributes, const std::shared_ptr<Geometry::Geometry>& control_points,
    const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  return engine_->get_derived_geometry_from_control_points(attributes, control_points, sr);
}

std::shared_ptr<Geometry::Multi_point> Standard_rule_engine::get_control_points_from_geometry(
    const Attributes& attributes, const std::shared_ptr<Geometry::Geometry>& geometry,
    const std::shared_ptr<Geometry::Spatial_reference>& sr)
{
  return engine_->get_control_points_from_geometry(attributes, geometry, sr);
}

Geometry::Geometry::Geometry_type
Standard_rule_engine::get_geometry_type(const Attributes& attributes)
{
  return engine_->get_geometry_type(attributes);
}

// Order matters: the configurator works from the engine's own reader and reports failure on an
// engine without one, so the reader is handed over first. Each further call with a reader
// configures again and appends another chain.
void Standard_rule_engine::set_data_provider(
    const std::shared_ptr<Cim_rule_engine::Dictionary_data_provider>& provider)
{
  // A null reader leaves the engine and its chain as they were.
  if (!provider)
    return;
  engine_->set_data_provider(provider);
  Dictionary_configurator::configure_dictionary_from_settings(engine_);
}

std::shared_ptr<Cim_rule_engine::Rule_engine> App6b_rule_engine::create()
{
  // make_shared constructs the object itself and so needs a constructor it can call; the
  // Private_key made in this member is what the constructor asks for.
  return std::make_shared<App6b_rule_engine>(Private_key{});
}

std::shared_ptr<Cim_rule_engine::Rule_engine> Mil2525c_rule_engine::create()
{
  return std::make_shared<Mil2525c_rule_engine>(Private_key{});
}

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
