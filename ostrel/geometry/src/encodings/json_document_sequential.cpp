// Walking a parsed JSON tree token by token: one iterator step or one stack
// operation per token, the tree read in place.
#include "encodings/json_document_sequential.h"

#include "common/exception.h"
#include "common/json_exception.h"

namespace Wexo_ostrel {
namespace Geometry {

using namespace Common;

// Walks a JSON tree depth first without recursion. m_parent_stack records the kind of each open
// container, and its iterator sits on the stack for that kind, so the two iterator stacks together
// are as deep as the parent stack. next_token advances the innermost container and stores the
// token, which the accessors check before they read the value from the current iterator. Objects
// give a field name and then its value in separate steps.
void JSON_document_sequential::invalid_token_()
{
  throw JSON_parser_invalid_token_exception("", component_geometry);
}

// Opens a container by pushing its kind and iterator, or names the token of a scalar, which leaves
// the stacks alone.
JSON_iterator::JSON_token JSON_document_sequential::enter_(const JSON_value& value)
{
  switch (value.get_value_type()) {
  case JSON_value::value_object:
    m_parent_stack.push_back(JSON_value::value_object);
    m_object_iterators.push_back(static_cast<const JSON_object&>(value).get_iterator());
    return start_object;
  case JSON_value::value_array:
    m_parent_stack.push_back(JSON_value::value_array);
    m_array_iterators.push_back(static_cast<const JSON_array&>(value).get_iterator());
    return start_array;
  case JSON_value::value_null:
    return value_null;
  case JSON_value::value_string:
    return value_string;
  case JSON_value::value_bool:
    return static_cast<const JSON_bool&>(value).get_bool() ? value_true : value_false;
  case JSON_value::value_int32:
    return value_int32;
  case JSON_value::value_int64:
    return value_int64;
  case JSON_value::value_double:
    return value_double;
  default:
    return no_token;
  }
}

void JSON_document_sequential::pop_()
{
  // The kind on top tells which iterator stack to shorten, so it is read before it is popped
  // itself.
  if (m_parent_stack.back() == JSON_value::value_object)
    m_object_iterators.pop_back();
  else
    m_array_iterators.pop_back();
  m_parent_stack.pop_back();
}

// For {"a":[1]}, with 1 held as int32, successive calls give start_object, field_name,
// start_array, value_int32, end_array, end_object and from then on no_token.
JSON_iterator::JSON_token JSON_document_sequential::next_token()
{
  if (!m_started) {
    auto type = m_document->get_value_type();
    if (type != JSON_value::value_object && type != JSON_value::value_array)
      throw JSON_parser_invalid_json_start_exception("", component_geometry);
    m_started = true;
    m_token = enter_(*m_document);
    return m_token;
  }
  if (m_parent_stack.empty()) {
    m_token = no_token;
    return m_token;
  }
  if (m_parent_stack.back() == JSON_value::value_object) {
    JSON_object::Iterator& it = m_object_iterators.back();
    // The last token tells the halves of a member apart: after a field name its value is due,
    // after anything else the next member.
    if (m_token != field_name) {
      if (it.next()) {
        m_token = field_name;
      } else {
        // Destroys the iterator that it refers to, so it must not be used after this.
        pop_();
        m_token = end_object;
      }
    } else {
      // Copy the pointer first: entering may grow the iterator stack.
      JSON_value_ptr value = it.get_current_value();
      m_token = enter_(*value);
    }
    return m_token;
  }
  JSON_array::Iterator& it = m_array_iterators.back();
  if (it.next()) {
    JSON_value_ptr value = it.get_current_value();
    m_token = enter_(*value);
  } else {
    pop_();
    m_token = end_array;
  }
  return m_token;
}

void JSON_document_sequential::skip_children()
{
  // Drops the container just entered, unread, and reports its end, so next_token goes on in the
  // parent. On any other token, a field name included, nothing happens.
  if (m_token == start_object) {
    pop_();
    m_token = end_object;
  } else if (m_token == start_array) {
    pop_();
    m_token = end_array;
  }
}

const JSON_value* JSON_document_sequential::current_value_() const
{
  // Nothing is open before the first token or after the root's end. Scalar tokens occur only
  // inside a container, so the accessors do not get this null.
  if (m_parent_stack.empty())
    return nullptr;
  // A container just entered is itself on the stack; its value is the
  // parent's current entry, which scalar accessors never ask for.
  if (m_parent_stack.back() == JSON_value::value_object)
    return m_object_iterators.back().get_current_value().get();
  return m_array_iterators.back().get_current_value().get();
}

std::string JSON_document_sequential::current_string() const
{
  if (m_token == field_name)
    return m_object_iterators.back().get_current_key();
  if (m_token == value_string)
    return static_cast<const JSON_string*>(current_value_())->get_string();
  invalid_token_();
}

double JSON_document_sequential::current_double_value() const
{
  // Integers are accepted as doubles too, whereas the integer accessors refuse a double token,
  // even for a whole number.
  if (m_token != value_double && m_token != value_int32 && m_token != value_int64)
    invalid_token_();
  return static_cast<const JSON_number*>(current_value_())->get_double();
}

std::int32_t JSON_document_sequential::current_int32_value() const
{
  // Decided by the token, not the size of the number: a small value held as int64 is refused.
  if (m_token != value_int32)
    invalid_token_();
  return static_cast<const JSON_number*>(current_value_())->get_int32();
}

std::int64_t JSON_document_sequential::current_int64_value() const
{
  if (m_token != value_int32 && m_token != value_int64)
    invalid_token_();
  return static_cast<const JSON_number*>(current_value_())->get_int64();
}

bool JSON_document_sequential::current_bool_value() const
{
  if (m_token != value_true && m_token != value_false)
    invalid_token_();
  return m_token == value_true;
}

} // namespace Geometry
} // namespace Wexo_ostrel
