// Fills a military rule engine with its chain of sub-engines once it has
// the dictionary's reader: the same eleven engines, in a fixed order, for
// both standards, each sharing the reader and given the standard's
// conversion tables by the dictionary file's name.
#pragma once

#include "cim_rule_engine_plugin/military_rule_engine.h"

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

class Dictionary_configurator {
public:
  virtual ~Dictionary_configurator() = default;
  // False without a reader. For the file names "mil2525c" and "app6b"
  // (exactly) appends the eleven engines behind any already there; any
  // other name adds nothing and still answers true.
  static bool
  configure_dictionary_from_settings(const std::shared_ptr<Military_rule_engine>& engine);
};

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
