// Turns the templates of one language resource into trees of text
// generators, using the token definitions of one directions style. A
// template is parsed on its first use and every generator built is kept
// under its token's hash, so a template is parsed once per factory and
// equal parts of different templates ("{ on }", "@@Names") share one
// generator. Tokens that the style defines (sectors, selects, positions)
// are built anew where they occur.
//
// The style and the language must outlive the factory, which copies
// nothing from them. Building throws std::runtime_error on a malformed
// template ("Failed to parse string: ", "Unknown function: ", "No system
// token: " and the like); the generators completed before stay cached. A
// factory and the trees it makes are used by one thread at a time.
#pragma once

#include "directions_configuration.h"
#include "directions_resources.h"
#include "resource_tokenizer.h"
#include "text_generator.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_data;

class Text_generator_factory {
public:
  Text_generator_factory(const Directions_configuration::Style& style,
                         const Directions_resources::Language& language);

  // The generator of the language string with that id. Tokens that read a
  // key keep its index in data, also when later calls pass other data.
  Text_generator_ptr create(const std::string& string_id, const Recognition_data& data);

  // The template tokenizer's hash of a plain text.
  static std::int64_t calculate_hash(const char* begin, const char* end);

  const Directions_configuration::Style& style() const { return m_style; }
  const Directions_resources::Language& language() const { return m_language; }

private:
  friend struct Text_generator_functions;

  // What every building step reads: the tokenizer standing on the token
  // to build. A step that reads nested text makes a context over a
  // tokenizer of its own.
  struct Build_context {
    Resource_tokenizer& tokenizer;
    const Recognition_data& data;
    Text_generator_factory& factory;

    Build_context over(Resource_tokenizer& nested) const { return {nested, data, factory}; }
  };

  // Marks a string or lookup id as being built for the life of the guard;
  // an id met again inside itself would be built without end.
  class Building_guard {
  public:
    Building_guard(Text_generator_factory& factory, const std::string& id);
    ~Building_guard();
    Building_guard(const Building_guard&) = delete;
    Building_guard& operator=(const Building_guard&) = delete;

  private:
    Text_generator_factory& m_factory;
  };

  Text_generator_ptr build_group_(const Build_context& context);
  Text_generator_ptr build_item_(const Build_context& context);
  Text_generator_ptr build_reference_(const Build_context& context, const std::string& id,
                                      bool restricted);
  Text_generator_ptr build_lookup_(const Build_context& context,
                                   const Directions_resources::Lookup& lookup);
  Text_generator_ptr build_function_(const Build_context& context);
  Text_generator_ptr build_sector_token_(const Build_context& context,
                                         const Directions_configuration::Sector_token& token);
  Text_generator_ptr build_select_token_(const Build_context& context,
                                         const Directions_configuration::Select_token& token);
  Text_generator_ptr
  build_position_token_(const Build_context& context,
                        const Directions_configuration::Position_token_definition& token);
  // The items of a text in order; "Failed to parse string: " and the text
  // when it holds none.
  std::vector<Text_generator_ptr> build_items_(const Build_context& context, const char* begin,
                                               const char* end);
  // Moves the tokenizer from a token that takes an argument onto it; a
  // template that ends there fails.
  static void move_to_argument_(const Build_context& context, const std::string& name);

  const std::string& find_string_(const std::string& id) const;
  const Directions_resources::Lookup* find_lookup_(const std::string& id) const;

  const Directions_configuration::Style& m_style;
  const Directions_resources::Language& m_language;
  std::map<std::int64_t, Text_generator_ptr> m_cache;
  std::vector<std::string> m_building;
};

} // namespace Trevan
} // namespace Wexo_ostrel
