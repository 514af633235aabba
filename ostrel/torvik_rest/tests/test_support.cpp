// Helpers of the placement property tests (test_support.h).
#include "test_support.h"

#include <algorithm>

namespace torvik_rest_test {

bool is_valid_JSON(const std::string& text)
{
  try {
    Wexo_ostrel::Common::JSON_parser parser(text);
    // Pulling every token is what makes the parser check the syntax; the tokens themselves are not
    // used.
    while (parser.next_token() != Wexo_ostrel::Common::JSON_parser::no_token) {
    }
    // The clamp keeps the iterator below within the text if the parser's end index lies past it.
    const std::size_t end = std::min(parser.current_token_end_index(), text.size());
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(),
                       [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
  } catch (const Wexo_ostrel::Common::Exception&) {
    return false;
  }
}

Recording_handler::Recording_handler()
{
  // The handler captures this, so the destructor has to unset it before the object goes.
  Wexo_ostrel::Torvik_rest::set_unknown_JSON_handler(
      [this](const char* type_name, const char* member, const char* text) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.emplace_back(type_name, member, text);
      });
}

Recording_handler::~Recording_handler()
{
  // This clears the handler and does not restore an earlier one, so recorders must not overlap.
  Wexo_ostrel::Torvik_rest::set_unknown_JSON_handler(nullptr);
}

std::vector<Recording_handler::Call> Recording_handler::calls() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

} // namespace torvik_rest_test
