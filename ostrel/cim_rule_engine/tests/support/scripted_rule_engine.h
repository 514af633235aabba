// A rule engine for the dictionary's own tests, told by the attributes
// what to answer: "keys" and "labels" hold ","-separated dictionary keys
// and label ids; every symbol is a point, and control points convert to
// nothing. It counts the providers it is given.
#pragma once

#include "cim_rule_engine/rule_engine.h"

#include <boost/any.hpp>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace dictionary_test {

// Stands in for a real engine so that a test can choose the answer in each call. Keys and label
// ids are read from the attributes passed in; the only state is the provider, kept per engine, and
// a count shared by all engines.
class Scripted_rule_engine : public Wexo_ostrel::Cim_rule_engine::Rule_engine {
public:
  using Attributes = Wexo_ostrel::Cim_rule_engine::Symbol_attributes;
  // Shared by the whole process and not set back between tests, so a test notes the value first
  // and checks the difference. It is atomic because engines may be given providers on several
  // threads.
  static inline std::atomic<int> providers_given{0};

  // An absent attribute gives an empty list, which is how a test asks for no keys or no labels.
  static std::vector<std::string> list_of(const Attributes& attributes, const char* name)
  {
    const auto found = attributes.find(name);
    std::vector<std::string> items;
    if (found == attributes.end())
      return items;
    // The value has to hold a std::string; any other type, a string literal included, makes the
    // cast throw.
    std::istringstream text(boost::any_cast<std::string>(found->second));
    // "1,2,7,99" gives four items. An empty item between two commas is kept, but a comma at the
    // end adds none.
    for (std::string item; std::getline(text, item, ',');)
      items.push_back(item);
    return items;
  }

  std::vector<std::string> get_symbol_names(const Attributes& attributes) override
  {
    return list_of(attributes, "keys");
  }
  std::vector<std::string> symbol_attributes_to_label_ids(const Attributes& attributes) override
  {
    return list_of(attributes, "labels");
  }
  std::shared_ptr<Wexo_ostrel::Geometry::Geometry> get_derived_geometry_from_control_points(
      const Attributes&, const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>&,
      const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>&) override
  {
    return nullptr;
  }
  std::shared_ptr<Wexo_ostrel::Geometry::Multi_point> get_control_points_from_geometry(
      const Attributes&, const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>&,
      const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>&) override
  {
    return nullptr;
  }
  Wexo_ostrel::Geometry::Geometry::Geometry_type get_geometry_type(const Attributes&) override
  {
    return Wexo_ostrel::Geometry::Geometry::enum_point;
  }
  void set_data_provider(
      const std::shared_ptr<Wexo_ostrel::Cim_rule_engine::Dictionary_data_provider>& provider)
      override
  {
    // A null provider is stored but not counted, so the count tells how many engines were really
    // connected to a dictionary.
    if (provider)
      ++providers_given;
    provider_ = provider;
  }
  const std::shared_ptr<Wexo_ostrel::Cim_rule_engine::Dictionary_data_provider>& provider() const
  {
    return provider_;
  }

private:
  std::shared_ptr<Wexo_ostrel::Cim_rule_engine::Dictionary_data_provider> provider_;
};

} // namespace dictionary_test
