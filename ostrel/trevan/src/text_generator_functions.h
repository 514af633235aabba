// The built-in token functions of the text generator factory ("#StopName",
// "#Distance(1)", "#Select(a, b)"): a fixed table, searched by exact name
// before the tokens of the style, whose entries build text tokens from
// their argument lists and from the style's system token of the same
// name (its threshold and the string ids of the texts it prints).
#pragma once

#include "text_generator_factory.h"

#include <string>

namespace Wexo_ostrel {
namespace Trevan {

struct Text_generator_functions {
  using Build_context = Text_generator_factory::Build_context;
  using Creator = Text_generator_ptr (*)(const Build_context&);

  struct Function_entry {
    bool takes_arguments;
    Creator creator;
    std::string name;
  };

  // The first entry of that name, or null.
  static const Function_entry* find(const std::string& name);
  // The entry's generator for the function token the tokenizer stands on,
  // cached under the name and the argument list: the tokenizer is moved
  // onto the argument of an entry that takes one.
  static Text_generator_ptr call(const Build_context& context, const Function_entry& entry);
  // A text that always fails empty, so that the group around it prints
  // nothing.
  static Text_generator_ptr make_silent_text();

  // The steps the creators share.
  static Text_generator_ptr build_item_(const Build_context& context)
  {
    return context.factory.build_item_(context);
  }
  static const std::string& find_string_(const Build_context& context, const std::string& id)
  {
    return context.factory.find_string_(id);
  }
  static const Directions_configuration::Style& style_(const Build_context& context)
  {
    return context.factory.m_style;
  }
  static const Directions_configuration::System_token*
  find_system_token_(const Build_context& context, const std::string& id);
  static Text_generator_ptr build_text_(const Build_context& context, const std::string& text);
  // build_text_ of the language string of an id, guarded against the
  // string naming itself.
  static Text_generator_ptr build_string_text_(const Build_context& context,
                                               const std::string& string_id);
  struct Threshold_data {
    double threshold = 0.0;
    Text_generator_ptr below;
    Text_generator_ptr standard;
  };
  static Threshold_data read_threshold_data_(const Build_context& context, const std::string& id);
  static std::pair<Text_generator_ptr, Text_generator_ptr>
  read_two_items_(const Build_context& context);
  static int read_integer_(const Build_context& context);
  // The string id of the system token's resource at index;
  // "Resources doesn't contain key: " when it has fewer.
  static const std::string& resource_id_(const Directions_configuration::System_token& token,
                                         std::size_t index);
  // create of the first resource of a system token that must exist.
  static Text_generator_ptr resource_generator_(const Build_context& context,
                                                const std::string& id);
};

} // namespace Trevan
} // namespace Wexo_ostrel
