// Graphic attributes arrive as dynamically typed values from messages and
// callers; the rule engines read sizes and angles from them as numbers.
#pragma once

#include "cim_rule_engine/symbol_dictionary.h"

#include <boost/any.hpp>

#include <string>

namespace Wexo_ostrel {
namespace Cim_rule_engine_plugin {

// The held value as a double: integers, floats and booleans as their value,
// texts read whole as boost::lexical_cast reads them ("nan" and "inf" in
// any case included). A text that is no number raises
// boost::bad_lexical_cast; any other held type raises
// Common::Conversion_failed_exception "Data type Unknown" of the common
// component.
double convert_to_double(const boost::any& value);

// The value under key (matched exactly), or fallback when the key is absent
// or holds nothing. Conversion failures propagate.
double prop_as_double(const Cim_rule_engine::Symbol_attributes& attributes, const std::string& key,
                      double fallback);

} // namespace Cim_rule_engine_plugin
} // namespace Wexo_ostrel
