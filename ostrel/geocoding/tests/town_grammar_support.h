// The parser over the generated search town, as the forward search and
// the locator tests build it: an address input read as a street and a
// city, both looked up in the town's dictionaries and joined into records
// by the named search "S".
#pragma once

#include "parser_test_support.h"
#include "search_test_support.h"

#include "geometry/envelope.h"

#include <memory>
#include <string>

namespace parser_test {

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

struct Town_grammar {
  parser_test::Locator l;
  std::shared_ptr<Parser> parser;

  explicit Town_grammar(std::int32_t max_candidates = 200, std::int32_t max_perfect = 20)
  {
    l.set("MaxCandidates", Variant(max_candidates));
    l.set("MaxPerfectCandidates", Variant(max_perfect));
    Symbol& top = l.non_terminal("Top");
    Symbol& a = l.input("Address");
    Symbol& address = l.non_terminal("Addr");
    Symbol& street = l.non_terminal("Street");
    Symbol& city = l.non_terminal("City");
    street.indexed = true;
    city.indexed = true;
    l.config->grammar().start = &top;
    l.alternative(address, {&street, &city});
    Alternative& whole = l.alternative(top, {&a, &address});
    whole.states[2].search_name = "S";
    parser_test::Locator::evaluate(whole, new Virtual_value_search("S", false), "StreetAddress");
    Mapping_schema& schema = l.config->mapping_schema();
    const char* names[] = {"Street", "City", "Zip", "Shape", "Alias", "Side"};
    Symbol* symbols[] = {&street, &city, nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
      Mapping_schema::Datasource_field field;
      field.name = names[i];
      field.mapped = true;
      field.symbol = symbols[i];
      schema.datasource_fields.push_back(std::move(field));
    }
    for (std::uint32_t f : {0u, 1u}) {
      Mapping_schema::Dictionary_info info;
      info.field_index = f;
      info.indexed = true;
      schema.dictionaries.push_back(info);
    }
    parser = std::make_shared<Parser>(l.config, search_test::open_town());
  }

  Candidate_list find(const std::wstring& street, const std::wstring& city, bool best_only,
                      std::shared_ptr<Geometry::Envelope> extent = nullptr)
  {
    Candidate_list out;
    parser->find_address({{"Address", std::string(street.begin(), street.end()) + " " +
                                          std::string(city.begin(), city.end())}},
                         best_only, false, extent, out);
    return out;
  }
};

} // namespace parser_test
