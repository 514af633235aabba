// What the configuration tests share: loading a fixture written by
// tests/data/make_locb.py, and a plugin maker that stands in for the
// engine's factory. It makes "Probe" plugins that record how they were
// initialised and hands every other name to the real factory, so that an
// unknown name fails as it does in the engine.
#pragma once

#include "engine/configuration.h"
#include "geocoding/gc_stricmp.h"
#include "index_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace configuration_test {

using namespace Wexo_ostrel::Geocoding;

class Probe_plugin final : public Plugin_method {
public:
  void initialize(Property_set& properties, std::vector<Equivalency_table*>* tables,
                  const Plugin_field_map& field_map) override
  {
    ++initializations;
    seen = Property_set_impl();
    seen.copy(properties);
    tables_seen = tables != nullptr ? tables->size() : 0;
    fields_seen = field_map;
  }
  void calculate(Value_buffer* parameters, Property_set*, Variant& result) override
  {
    result = Variant(static_cast<std::int32_t>(parameters != nullptr ? parameters->size() : 0));
  }

  int initializations = 0;
  Property_set_impl seen;
  std::size_t tables_seen = 0;
  Plugin_field_map fields_seen;
};

struct Plugin_recorder {
  std::vector<std::string> names;
  std::vector<std::shared_ptr<Probe_plugin>> probes;

  Plugin_maker maker()
  {
    return [this](const std::string& name) -> std::shared_ptr<Plugin_method> {
      names.push_back(name);
      if (gc_stricmp(name, std::string("Probe")) == 0) {
        probes.push_back(std::make_shared<Probe_plugin>());
        return probes.back();
      }
      return create_plugin(name);
    };
  }
};

inline std::shared_ptr<Input_stream> stream_of(std::vector<unsigned char> bytes)
{
  return std::make_shared<index_test::Memory_stream>(std::move(bytes));
}

inline std::unique_ptr<Halvenn_configuration>
load_bytes(std::vector<unsigned char> bytes, Plugin_recorder& plugins,
           std::shared_ptr<Property_set> description = nullptr)
{
  return std::make_unique<Halvenn_configuration>(stream_of(std::move(bytes)), description,
                                                 plugins.maker());
}

inline std::unique_ptr<Halvenn_configuration>
load_fixture(const std::string& name, Plugin_recorder& plugins,
             std::shared_ptr<Property_set> description = nullptr)
{
  return load_bytes(index_test::read_file(index_test::data_path(name)), plugins,
                    std::move(description));
}

// The description file's entries the every-section fixture is loaded with.
inline std::shared_ptr<Property_set> every_section_description()
{
  auto description = std::make_shared<Property_set_impl>();
  description->set_property("Override", Variant(L"description"));
  return description;
}

} // namespace configuration_test
