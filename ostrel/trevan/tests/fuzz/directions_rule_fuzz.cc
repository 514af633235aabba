// libFuzzer target of the directions rule tokenizers: any bytes as a rule,
// each call token through the call tokenizer. A malformed rule may only
// end in the one refusal, and what follows the rule's end must change
// nothing: the rule is read alone and again as the head of a longer text.
// AddressSanitizer and UndefinedBehaviorSanitizer watch both readings.
#include "directions_rule_tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

using Wexo_ostrel::Trevan::Directions_rule_tokenizer;

namespace {

// The tokens of text's first length characters, written out.
std::string tokens(const std::string& text, std::size_t length)
{
  std::string out;
  try {
    Directions_rule_tokenizer tokenizer(text.cbegin(), text.cbegin() + static_cast<long>(length));
    while (tokenizer.go_next()) {
      out += std::to_string(tokenizer.get_token_type()) + ' ';
      if (tokenizer.get_token_type() != Directions_rule_tokenizer::eDRTFunction)
        continue;
      const std::string call = tokenizer.get_token_data();
      Directions_rule_tokenizer::Function_tokenizer function(call.cbegin(), call.cend());
      while (function.go_next())
        out += function.get_token_data() + '|';
    }
  } catch (const std::runtime_error& error) {
    if (std::strcmp(error.what(), "Unexpected rule error.") != 0)
      std::abort();
    out += "refused";
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string rule(reinterpret_cast<const char*>(data), size);
  if (tokens(rule, size) != tokens(rule + " Or (a)", size))
    std::abort();
  return 0;
}
