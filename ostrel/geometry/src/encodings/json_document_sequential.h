// A parsed JSON tree presented as the token stream the text parser would
// give for its text, so that the JSON readers serve trees unchanged, with no
// copy of the tree and no text made.
#pragma once

#include "common/json_iterator.h"
#include "common/json_value.h"

#include <vector>

namespace Wexo_ostrel {
namespace Geometry {

class JSON_document_sequential final : public Common::JSON_iterator {
public:
  // The root (an object or an array) must outlive the iterator.
  explicit JSON_document_sequential(const Common::JSON_value& root) : m_document(&root) {}

  JSON_token next_token() override;
  JSON_token current_token() const override { return m_token; }
  void skip_children() override;
  // Keys and strings only; no text for numbers, booleans or null.
  std::string current_string() const override;
  // Numbers only: neither null nor strings holding numbers.
  double current_double_value() const override;
  std::int32_t current_int32_value() const override;
  std::int64_t current_int64_value() const override;
  bool current_bool_value() const override;

private:
  const Common::JSON_value* current_value_() const;
  JSON_token enter_(const Common::JSON_value& value);
  void pop_();
  [[noreturn]] static void invalid_token_();

  const Common::JSON_value* m_document;
  bool m_started = false;
  std::vector<Common::JSON_value::Value_type> m_parent_stack;
  std::vector<Common::JSON_object::Iterator> m_object_iterators;
  std::vector<Common::JSON_array::Iterator> m_array_iterators;
  JSON_token m_token = no_token;
};

} // namespace Geometry
} // namespace Wexo_ostrel
