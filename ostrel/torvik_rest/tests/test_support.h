// Helpers of the placement property tests: read a document, write an
// object, check a text is valid JSON with our own reader, and record what
// the unknown-member handler is told.
#pragma once

#include "torvik_rest/json_helper.h"

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace torvik_rest_test {

template <class T>
T read(const std::string& text)
{
  Wexo_ostrel::Common::JSON_parser parser(text);
  return Wexo_ostrel::Torvik_rest::from_JSON<T>(parser);
}

template <class T>
std::string write(const T& object)
{
  Wexo_ostrel::Common::JSON_string_writer writer;
  Wexo_ostrel::Torvik_rest::to_JSON(object, writer);
  return writer.get_JSON_string();
}

// Reads the whole text with the common parser; false when it throws or
// leaves anything but blanks after the document.
bool is_valid_JSON(const std::string& text);

// Sets itself as the handler for its lifetime.
class Recording_handler {
public:
  using Call = std::tuple<std::string, std::string, std::string>;
  Recording_handler();
  ~Recording_handler();
  std::vector<Call> calls() const;

private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

} // namespace torvik_rest_test
