// Symbol attributes arrive as dynamically typed values from messages and
// callers; the rule engines read identifiers, sizes, angles and spatial
// reference ids from them, and the dictionary writes them into label
// texts. One table per target type says which held types convert and how.
#pragma once

#include <boost/any.hpp>

#include <map>
#include <string>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

// The held value as a double: integers, floats and booleans as their value,
// texts read whole as boost::lexical_cast reads them ("nan" and "inf" in
// any case included). A text that is no number raises
// boost::bad_lexical_cast; any other held type raises
// Common::Conversion_failed_exception "Data type Unknown" of the common
// component.
double convert_to_double(const boost::any& value);

// The held value as a 32-bit int: integers that fit, booleans as 1 or 0,
// floats and doubles that are whole numbers in range (to within their
// precision; magnitudes below 1 give 0), texts that are an optional sign
// and digits. A value that does not fit or is not whole, and a text that is
// no whole number, raise boost::bad_lexical_cast; any other held type
// raises Common::Conversion_failed_exception "Data type Unknown".
int convert_to_int(const boost::any& value);

// The held value as text: integers in decimal, booleans "1" or "0", floats
// with 9 and doubles with 17 significant digits ("nan", "infinity", with
// "-" when negative), texts as they are. Any other held type raises
// Common::Conversion_failed_exception "Data type Unknown".
std::string convert_to_text(const boost::any& value);

// The value under key (matched exactly), or fallback when the key is absent
// or holds nothing. Conversion failures propagate.
double prop_as_double(const std::map<std::string, boost::any>& attributes, const std::string& key,
                      double fallback);

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
