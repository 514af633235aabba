// Fuzz target: the same bytes read by the tokenizer from memory and from a
// stream must give the same tokens, values and outcome; the tree read from
// that text (by the tree's own reader, by the parser over the text and over
// a stream) must write back the same, its text must read back to it, and
// its typed reads must give the values of the tree read from a stream.
#include "common/json_parser.h"
#include "common/json_value.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

using namespace Wexo_ostrel::Common;

namespace {

void fail(const char* what)
{
  std::fprintf(stderr, "json_parser_fuzz: %s\n", what);
  std::abort();
}

// One token with whatever its accessors give, as text; "!" marks an accessor
// that refused.
void describe(const JSON_parser& p, std::string& out)
{
  const auto t = p.current_token();
  out += std::to_string(static_cast<int>(t));
  out += ':';
  try {
    out += p.current_string();
  } catch (const std::exception&) {
    out += '!';
  }
  if (t == JSON_iterator::value_double || t == JSON_iterator::value_int32 ||
      t == JSON_iterator::value_int64 || t == JSON_iterator::value_null ||
      t == JSON_iterator::value_string) {
    try {
      const double d = p.current_double_value();
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      // Every NaN reads the same to a caller.
      out += std::isnan(d) ? std::string("nan") : std::to_string(bits);
    } catch (const std::exception&) {
      out += '!';
    }
  }
  if (t == JSON_iterator::value_int32 || t == JSON_iterator::value_int64 ||
      t == JSON_iterator::value_string) {
    try {
      out += std::to_string(p.current_int64_value());
    } catch (const std::exception&) {
      out += '!';
    }
    try {
      out += std::to_string(p.current_int32_value());
    } catch (const std::exception&) {
      out += '!';
    }
  }
  out += '\n';
}

// All tokens, then "E" if the parser raised an error.
std::string tokens_of(JSON_parser& p)
{
  std::string out;
  try {
    for (int n = 0; n < 1 << 20 && p.next_token() != JSON_iterator::no_token; ++n)
      describe(p, out);
  } catch (const std::exception&) {
    out += "E";
  }
  return out;
}

template <class Tree>
std::string written(const Tree& tree)
{
  std::string out;
  tree.append_as_string(out);
  return out;
}

// The tree read the three ways; empty when the text is no tree of this kind.
template <class Tree>
void check_trees(const std::string& text, bool first_is_start)
{
  std::string from_text;
  bool text_read = false;
  try {
    from_text = written(Tree(text));
    text_read = true;
  } catch (const std::exception&) {
  }
  std::string from_parser;
  bool parser_read = false;
  try {
    JSON_parser p(text);
    from_parser = written(Tree(p));
    parser_read = true;
  } catch (const std::exception&) {
  }
  std::string from_stream;
  bool stream_read = false;
  try {
    std::istringstream in(text);
    from_stream = written(Tree(in));
    stream_read = true;
  } catch (const std::exception&) {
  }
  if (text_read != stream_read || from_text != from_stream)
    fail("tree from text and from a stream differ");
  if (first_is_start && (parser_read != text_read || from_parser != from_text))
    fail("tree from text and from the parser differ");
  if (text_read) {
    // What the tree writes reads back to the same text.
    try {
      const std::string again = written(Tree(from_text));
      if (again != from_text)
        fail("written tree reads back differently");
    } catch (const std::exception&) {
      fail("written tree does not read back");
    }
  }
}

// A typed read as text: its bits for a number (every NaN alike), "!" for
// a refusal.
template <class Read>
std::string read_as_text(Read read)
{
  try {
    const auto value = read();
    if constexpr (std::is_same_v<decltype(value), const double>) {
      std::uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      return std::isnan(value) ? std::string("nan") : std::to_string(bits);
    } else if constexpr (std::is_same_v<decltype(value), const std::string>) {
      return value;
    } else {
      return std::to_string(value);
    }
  } catch (const std::exception&) {
    return "!";
  }
}

double number_of(const JSON_value& v)
{
  return static_cast<const JSON_number&>(v).get_double();
}

void compare_arrays(const JSON_array& kept, const JSON_array& plain);

// The typed reads of a tree read from text, where numbers and scalar
// members are kept bare until asked for, against the values of the same
// tree read from a stream; the kept side is always read first, so that
// the reads see it before anything unpacks it.
void compare_objects(const JSON_object& kept, const JSON_object& plain)
{
  if (kept.size() != plain.size())
    fail("trees differ in members");
  auto members = plain.get_iterator();
  while (members.next()) {
    const std::string& name = members.get_current_key();
    const JSON_value& value = *members.get_current_value();
    switch (value.get_value_type()) {
    case JSON_value::value_int32:
    case JSON_value::value_int64:
    case JSON_value::value_double:
      if (read_as_text([&] { return kept.get_double(name); }) !=
              read_as_text([&] { return number_of(value); }) ||
          read_as_text([&] { return kept.get_int64(name); }) !=
              read_as_text([&] { return static_cast<const JSON_number&>(value).get_int64(); }))
        fail("a kept member reads otherwise");
      break;
    case JSON_value::value_string:
      if (kept.get_string(name) != static_cast<const JSON_string&>(value).get_string())
        fail("a kept string member reads otherwise");
      break;
    case JSON_value::value_bool:
      if (kept.get_bool(name) != static_cast<const JSON_bool&>(value).get_bool())
        fail("a kept boolean member reads otherwise");
      break;
    case JSON_value::value_object:
      compare_objects(*kept.get_JSON_object(name), static_cast<const JSON_object&>(value));
      break;
    case JSON_value::value_array:
      compare_arrays(*kept.get_JSON_array(name), static_cast<const JSON_array&>(value));
      break;
    default:
      if (!kept.get_JSON_value(name) ||
          kept.get_JSON_value(name)->get_value_type() != JSON_value::value_null)
        fail("a null member reads otherwise");
    }
  }
}

void compare_arrays(const JSON_array& kept, const JSON_array& plain)
{
  if (kept.size() != plain.size())
    fail("trees differ in elements");
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const JSON_value& value = *plain.get_JSON_value(i);
    const auto type = value.get_value_type();
    if (type == JSON_value::value_array) {
      const auto& row = static_cast<const JSON_array&>(value);
      // A row of numbers: read in place, as a ring's coordinates are.
      for (std::size_t k = 0; k < row.size(); ++k) {
        const auto& element = *row.get_JSON_value(k);
        if (element.get_value_type() & JSON_value::number_types) {
          if (read_as_text([&] { return kept.get_double(i, k); }) !=
              read_as_text([&] { return number_of(element); }))
            fail("a kept coordinate reads otherwise");
        }
      }
      compare_arrays(*std::static_pointer_cast<JSON_array>(kept.get_JSON_value(i)), row);
    } else if (type & JSON_value::number_types) {
      if (read_as_text([&] { return kept.get_double(i); }) !=
              read_as_text([&] { return number_of(value); }) ||
          read_as_text([&] { return kept.get_int32(i); }) !=
              read_as_text([&] { return static_cast<const JSON_number&>(value).get_int32(); }))
        fail("a kept number reads otherwise");
    } else if (type == JSON_value::value_object) {
      compare_objects(*std::static_pointer_cast<JSON_object>(kept.get_JSON_value(i)),
                      static_cast<const JSON_object&>(value));
    } else if (kept.get_JSON_value(i)->get_value_type() != type) {
      fail("a kept element reads otherwise");
    }
  }
}

// Both trees of the text, when it reads as one.
template <class Tree>
void check_kept_reads(const std::string& text)
{
  std::unique_ptr<Tree> kept;
  std::unique_ptr<Tree> plain;
  try {
    kept = std::make_unique<Tree>(text);
    std::istringstream in(text);
    plain = std::make_unique<Tree>(in);
  } catch (const std::exception&) {
    return;
  }
  if constexpr (std::is_same_v<Tree, JSON_object>)
    compare_objects(*kept, *plain);
  else
    compare_arrays(*kept, *plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);

  JSON_parser in_memory(text);
  const std::string memory_tokens = tokens_of(in_memory);
  JSON_parser streamed(std::make_shared<std::istringstream>(text));
  const std::string stream_tokens = tokens_of(streamed);
  if (memory_tokens != stream_tokens)
    fail("tokens from memory and from a stream differ");

  // Look-ahead: a pushed position read on and popped must read the same.
  {
    JSON_parser p(text);
    std::string plain;
    std::string looked;
    try {
      for (int n = 0; n < 4096; ++n) {
        if (p.next_token() == JSON_iterator::no_token)
          break;
        if (n % 3 == 0 && p.push_position()) {
          // An error ahead is given back with the rest.
          try {
            for (int k = 0; k < 3 && p.next_token() != JSON_iterator::no_token; ++k) {
            }
          } catch (const std::exception&) {
          }
          if (!p.pop_position())
            fail("a saved position was refused");
        }
        describe(p, looked);
      }
    } catch (const std::exception&) {
      looked += "E";
    }
    JSON_parser q(text);
    try {
      for (int n = 0; n < 4096; ++n) {
        if (q.next_token() == JSON_iterator::no_token)
          break;
        describe(q, plain);
      }
    } catch (const std::exception&) {
      plain += "E";
    }
    if (plain != looked)
      fail("look-ahead changed what was read");
  }

  // children_as_string and skip_children from the first container.
  try {
    JSON_parser p(text);
    const auto first = p.next_token();
    if (first == JSON_iterator::start_object || first == JSON_iterator::start_array) {
      const std::string slice = p.children_as_string();
      JSON_parser again(slice);
      JSON_parser whole(text);
      const std::string slice_tokens = tokens_of(again);
      if (tokens_of(whole).compare(0, slice_tokens.size(), slice_tokens) != 0)
        fail("children_as_string gave other tokens");
    }
  } catch (const std::exception&) {
  }

  const bool object_first = memory_tokens.rfind("1:", 0) == 0;
  const bool array_first = memory_tokens.rfind("2:", 0) == 0;
  check_trees<JSON_object>(text, object_first);
  check_trees<JSON_array>(text, array_first);
  check_kept_reads<JSON_object>(text);
  check_kept_reads<JSON_array>(text);
  return 0;
}
