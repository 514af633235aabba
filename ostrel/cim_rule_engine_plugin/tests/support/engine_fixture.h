// What the rule engine tests share: the generated symbol table copied as a
// standard's dictionary file, a standard's engine given its reader, and
// the military engine behind it.
#pragma once

#include "cim_rule_engine_plugin/standard_rule_engines.h"

#include "generated_dictionary.h"

#include <memory>
#include <string>

namespace engine_test {

namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;
namespace rule = Wexo_ostrel::Cim_rule_engine;

// A standard's engine over a copy of the symbol table named as the file.
class Engine_over_file {
public:
  explicit Engine_over_file(const std::string& file_name, rule::Rule_engine_factory factory =
                                                              plugin::Mil2525c_rule_engine::create)
  {
    provider_ = std::make_shared<rule::Dictionary_data_provider>();
    provider_->set_database_source(scratch_.copy("symbols", file_name + ".dat"));
    engine_ = factory();
    engine_->set_data_provider(provider_);
  }

  rule::Rule_engine& engine() { return *engine_; }
  plugin::Military_rule_engine& military()
  {
    return *dynamic_cast<plugin::Standard_rule_engine&>(*engine_).military_engine();
  }
  const std::shared_ptr<rule::Dictionary_data_provider>& provider() const { return provider_; }
  const dictionary_test::Scratch_dictionaries& scratch() const { return scratch_; }

private:
  dictionary_test::Scratch_dictionaries scratch_;
  std::shared_ptr<rule::Dictionary_data_provider> provider_;
  std::shared_ptr<rule::Rule_engine> engine_;
};

inline rule::Symbol_attributes sic(const std::string& identifier)
{
  return {{"sic", identifier}};
}

} // namespace engine_test
