// The binary locator configuration as the locator sees it after reading a
// file: every field of a file holding every section against the JSON the
// fixture writer made with it, the rules the reader applies to properties,
// output fields, reverse modes and tables, and the files it must refuse.
#include "configuration_test_support.h"

#include "common/json_value.h"
#include "common/string_utils.h"
#include "engine/plugins/expression_plugins.h"
#include "engine/result_evaluator.h"
#include "engine/virtual_row_fields.h"
#include "geocoding/field.h"
#include "geocoding/geocode_exceptions.h"
#include "geometry/spatial_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace configuration_test {
namespace {

using Wexo_ostrel::Common::JSON_array;
using Wexo_ostrel::Common::JSON_object;
using Wexo_ostrel::Common::JSON_value;

// Turns the engine's wide text into the narrow form the JSON values have, so that both sides
// compare as plain strings.
std::string utf8(const std::wstring& w)
{
  std::string out;
  Wexo_ostrel::Common::String_utils::wstring_to_string(w, out);
  return out;
}

// Gives null when the element is not an object. The callers use the result unchecked, so the JSON
// must have the shape the test expects; the same goes for array_at.
std::shared_ptr<JSON_object> object_at(const std::shared_ptr<JSON_array>& array, std::size_t i)
{
  return std::dynamic_pointer_cast<JSON_object>(array->get_JSON_value(i));
}

std::shared_ptr<JSON_array> array_at(const std::shared_ptr<JSON_array>& array, std::size_t i)
{
  return std::dynamic_pointer_cast<JSON_array>(array->get_JSON_value(i));
}

// Copies the array's texts in order, so a whole list can be compared in one expectation, its
// length included.
std::vector<std::string> strings_of(const std::shared_ptr<JSON_array>& array)
{
  std::vector<std::string> out;
  for (std::size_t i = 0; i < array->size(); ++i)
    out.push_back(array->get_string(i));
  return out;
}

// The JSON was made together with the binary fixture of the same name, so the two must be replaced
// together.
std::shared_ptr<JSON_object> expected_every_section()
{
  std::ifstream in(index_test::data_path("locb_every_section.json"));
  std::stringstream text;
  text << in.rdbuf();
  return std::make_shared<JSON_object>(text.str());
}

// The texts of a property: one text, or the texts of a list.
std::vector<std::string> property_texts(const Property_set& properties, const std::string& key)
{
  Variant value;
  // A missing key gives a marker text instead of an exception, so the failed comparison shows what
  // was wrong.
  if (!properties.get_property(key, value))
    return {"<missing>"};
  // A single text is returned as a list of one. A caller can therefore compare both forms alike,
  // but cannot tell a text from a list that holds only that text.
  if (value.type() == Variant_type::text)
    return {utf8(value.get_text())};
  std::vector<std::string> out;
  for (const Variant& v : value.get_array())
    out.push_back(utf8(v.get_text()));
  return out;
}

// Tries the known classes one after another and names the first that fits. Null fits none of them,
// so it comes out as "unknown" and the caller need not test for it. A database value carries its
// field number, as in "db:2".
std::string describe(Virtual_value* value)
{
  if (auto* v = dynamic_cast<Virtual_value_variant*>(value)) {
    Variant held;
    v->get_value(held);
    const char* kind = held.type() == Variant_type::integer ? "integer"
                       : held.type() == Variant_type::real  ? "real"
                       : held.type() == Variant_type::text  ? "text"
                                                            : "other";
    std::wstring shown;
    v->get_value(shown);
    std::ostringstream out;
    out << "variant:" << kind << ":";
    // A real number is written by the stream's own formatting, not taken from the value's text, so
    // 2.5 shows as "variant:real:2.5" whatever form the engine would give it.
    if (held.type() == Variant_type::real)
      out << static_cast<double>(held);
    else
      out << utf8(shown);
    return out.str();
  }
  if (auto* v = dynamic_cast<Virtual_value_db*>(value))
    return "db:" + std::to_string(v->field());
  if (dynamic_cast<Virtual_value_input*>(value))
    return "input";
  if (dynamic_cast<Virtual_value_component*>(value))
    return "component";
  if (dynamic_cast<Virtual_value_search*>(value))
    return "search";
  if (dynamic_cast<Virtual_value_geometry*>(value))
    return "geometry";
  if (dynamic_cast<Virtual_value_method*>(value))
    return "method";
  return "unknown";
}

// Compares a list of output fields with its JSON, both for the mapping schema and for each reverse
// mode. A failed ASSERT leaves only this helper; the calling test goes on.
void expect_output_fields(const std::vector<Mapping_schema::Output_field>& fields,
                          const std::shared_ptr<JSON_array>& expected,
                          const Halvenn_configuration& c)
{
  ASSERT_EQ(expected->size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto e = object_at(expected, i);
    const Mapping_schema::Output_field& f = fields[i];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(e->get_int32("type"), f.type);
    EXPECT_EQ(e->get_string("name"), f.name);
    EXPECT_EQ(e->get_string("alias"), f.alias);
    EXPECT_EQ(e->get_string("enable"), f.enable_property);
    EXPECT_EQ(e->get_int32("aux"), f.aux_value);
    EXPECT_EQ(e->get_int32("length"), f.length);
    EXPECT_EQ(e->get_bool("reverse_visible"), f.in_output_a);
    EXPECT_EQ(e->get_bool("candidate_visible"), f.in_output_b);
    EXPECT_EQ(e->get_int32("source_field"), f.source_field);
    EXPECT_EQ(e->get_bool("enabled"), f.enabled);
    // A field gets its content in one of two ways. "none" means that a formatter builds it and
    // there is no value object; any other word means a value object and no formatter.
    const std::string value = e->get_string("value");
    if (value == "none") {
      EXPECT_EQ(nullptr, f.value);
      // Formatters are numbered from 1 in the JSON, so number 2 is formatters()[1].
      const auto position = static_cast<std::size_t>(e->get_int32("formatter"));
      ASSERT_LE(position, c.formatters().size());
      EXPECT_EQ(c.formatters()[position - 1].get(), f.formatter);
    } else {
      ASSERT_NE(nullptr, f.value);
      EXPECT_EQ(value == "db" ? "db:" + std::to_string(f.source_field) : "component",
                describe(f.value.get()));
      // The value must hang on the schema's record_base, also when the field belongs to a reverse
      // mode. The values inside formatters and evaluators have other hosts, which are checked
      // further down.
      EXPECT_EQ(&c.mapping_schema().record_base, f.value->get_host());
      EXPECT_EQ(nullptr, f.formatter);
    }
  }
}

// Turns a symbol pointer into its number, counted from 1. A symbol that is not in the list gives
// 0, which is also what the JSON holds where there is no symbol, so a missing link and an expected
// 0 compare equal.
std::size_t position_of(const Halvenn_configuration& c, const Symbol* symbol)
{
  const auto& symbols = c.grammar().symbols;
  for (std::size_t i = 0; i < symbols.size(); ++i)
    if (symbols[i].get() == symbol)
      return i + 1;
  return 0;
}

// The texts of a synonym group, from its head.
std::vector<std::string> group_texts(const Synonym* head)
{
  // Follows the next pointers until null, so it has to be given the head: started in the middle,
  // it would silently leave out the earlier texts.
  std::vector<std::string> out;
  for (const Synonym* s = head; s != nullptr; s = s->next)
    out.push_back(utf8(s->text));
  return out;
}

TEST(Configuration_round_trip, every_section_reads_back_as_the_writer_encoded_it)
{
  Plugin_recorder plugins;
  // The recorder keeps the probe plugins made during loading. The checks near the end look at what
  // each probe was given then.
  const auto c = load_fixture("locb_every_section.locb", plugins, every_section_description());
  const auto expected = expected_every_section();

  // Equivalency tables.
  const auto tables = expected->get_JSON_array("tables");
  ASSERT_EQ(tables->size(), c->equivalency_tables().size());
  for (std::size_t t = 0; t < tables->size(); ++t) {
    const auto e = object_at(tables, t);
    const Equivalency_table& table = *c->equivalency_tables()[t];
    EXPECT_EQ(e->get_string("name"), table.name);
    // This order must be the one the JSON uses for its "lists", since the lists are matched by
    // position and not by name.
    const std::vector<Character_list_item>* lists[] = {
        &table.insignificant_characters, &table.double_characters, &table.last_skip_characters};
    for (std::size_t l = 0; l < 3; ++l) {
      const auto items = array_at(e->get_JSON_array("lists"), l);
      ASSERT_EQ(items->size(), lists[l]->size());
      for (std::size_t i = 0; i < items->size(); ++i) {
        const auto item = object_at(items, i);
        EXPECT_EQ(item->get_string("characters"), utf8((*lists[l])[i].characters));
        EXPECT_EQ(item->get_double("level"), (*lists[l])[i].level);
        EXPECT_EQ(item->get_double("cost"), (*lists[l])[i].cost);
        EXPECT_EQ(item->get_bool("case_sensitive"), (*lists[l])[i].case_sensitive);
      }
    }
    const auto penalties = e->get_JSON_array("penalties");
    ASSERT_EQ(penalties->size(), table.penalties.size());
    for (std::size_t i = 0; i < penalties->size(); ++i) {
      const auto codes = object_at(penalties, i)->get_JSON_array("codes");
      ASSERT_EQ(codes->size(), table.penalties[i].max_penalties.size());
      for (std::size_t k = 0; k < codes->size(); ++k)
        EXPECT_EQ(static_cast<std::uint32_t>(codes->get_int32(k)),
                  table.penalties[i].max_penalties[k]);
      EXPECT_EQ(object_at(penalties, i)->get_double("level"), table.penalties[i].level);
    }
    const auto transitions = e->get_JSON_array("transitions");
    ASSERT_EQ(transitions->size(), table.transitions.size());
    for (std::size_t i = 0; i < transitions->size(); ++i) {
      const auto item = object_at(transitions, i);
      const Transition_item& got = table.transitions[i];
      EXPECT_EQ(item->get_string("from"), utf8(got.from));
      EXPECT_EQ(item->get_string("to"), utf8(got.to));
      EXPECT_EQ(item->get_int32("type"), got.type);
      EXPECT_EQ(item->get_double("cost"), got.cost);
      EXPECT_EQ(item->get_double("level"), got.level);
      EXPECT_EQ(item->get_bool("both_directions"), got.both_directions);
      EXPECT_EQ(item->get_bool("reserved_flag"), got.reserved_flag);
    }
  }
  EXPECT_EQ(c->equivalency_tables()[1].get(), c->get_equivalency_table("SCORING"));
  // The whole name has to match. An unknown table gives null, not an exception.
  EXPECT_EQ(nullptr, c->get_equivalency_table("Scoring2"));

  // Properties, the description file's entry overriding the file's.
  const auto properties = expected->get_JSON_object("properties");
  // Goes through the expected keys only, so a further property in the configuration would not fail
  // here. Each expected entry is a list, even for a property of one text.
  for (const auto& member : properties->members()) {
    SCOPED_TRACE(member.first);
    EXPECT_EQ(strings_of(std::dynamic_pointer_cast<JSON_array>(member.second)),
              property_texts(*c->properties(), member.first));
  }

  // Address inputs and the single-line input.
  const auto inputs = expected->get_JSON_array("inputs");
  ASSERT_EQ(inputs->size(), c->address_inputs().size());
  for (std::size_t i = 0; i < inputs->size(); ++i) {
    const auto e = object_at(inputs, i);
    const Field_impl& f = c->address_inputs()[i];
    EXPECT_EQ(e->get_string("name"), f.name);
    EXPECT_EQ(e->get_string("alias"), f.alias);
    EXPECT_EQ(e->get_bool("required"), f.required);
    EXPECT_EQ(strings_of(e->get_JSON_array("names")), f.further_names);
    // The JSON says nothing of the type and of the used flag: both are the same for each address
    // input.
    EXPECT_EQ(1, f.type);
    EXPECT_TRUE(f.used);
  }
  const auto single = expected->get_JSON_object("single_line");
  ASSERT_TRUE(c->has_single_line_input());
  EXPECT_EQ(single->get_string("name"), c->single_line_input().name);
  EXPECT_EQ(single->get_string("alias"), c->single_line_input().alias);
  // Symbols are compared by position, because the grammar holds pointers where the JSON holds
  // numbers.
  EXPECT_EQ(static_cast<std::size_t>(single->get_int32("symbol")),
            position_of(*c, c->grammar().single_line));

  // Mapping schema.
  const auto schema = expected->get_JSON_object("schema");
  const Mapping_schema& m = c->mapping_schema();
  EXPECT_EQ(schema->get_int32("shape_type"), m.shape_type);
  const auto fields = schema->get_JSON_array("fields");
  ASSERT_EQ(fields->size(), m.datasource_fields.size());
  for (std::size_t i = 0; i < fields->size(); ++i) {
    const auto e = object_at(fields, i);
    EXPECT_EQ(e->get_string("name"), m.datasource_fields[i].name);
    EXPECT_EQ(e->get_bool("flag"), m.datasource_fields[i].mapped);
    // A number of 0 means the field has no symbol, and position_of gives 0 for null.
    EXPECT_EQ(static_cast<std::size_t>(e->get_int32("symbol")),
              position_of(*c, m.datasource_fields[i].symbol));
    EXPECT_EQ(e->get_bool("method"), m.datasource_fields[i].method != nullptr);
  }
  const auto name_map = schema->get_JSON_object("name_map");
  // With the sizes equal, finding each expected name in the map is enough to prove that the map
  // holds no others.
  EXPECT_EQ(name_map->size(), c->datasource_name_map().size());
  for (const auto& member : name_map->members())
    EXPECT_EQ(static_cast<std::uint32_t>(name_map->get_int32(member.first)),
              c->datasource_name_map().at(member.first));
  const auto computed = strings_of(schema->get_JSON_array("computed"));
  // The same reasoning as for the name map; at() throws if a name is absent, which also fails the
  // test.
  ASSERT_EQ(computed.size(), m.virtual_fields.size());
  for (const std::string& name : computed)
    EXPECT_NE(nullptr, m.virtual_fields.at(name));
  expect_output_fields(m.output_fields, schema->get_JSON_array("outputs"), *c);
  EXPECT_NE(nullptr, m.geometry_method);

  const auto dictionaries = schema->get_JSON_array("dictionaries");
  ASSERT_EQ(dictionaries->size(), m.dictionaries.size());
  for (std::size_t i = 0; i < dictionaries->size(); ++i) {
    const auto e = object_at(dictionaries, i);
    const Mapping_schema::Dictionary_info& d = m.dictionaries[i];
    EXPECT_EQ(static_cast<std::uint32_t>(e->get_int32("field")), d.field_index);
    EXPECT_EQ(e->get_bool("flag_a"), d.flag_a);
    EXPECT_EQ(e->get_bool("indexed"), d.indexed);
    EXPECT_EQ(e->get_string("input_name"), d.input_name);
    EXPECT_EQ(e->get_string("separators"), d.word_separators);
    EXPECT_EQ(e->get_bool("mode_a"), d.search_mode_a);
    EXPECT_EQ(e->get_bool("mode_b"), d.search_mode_b);
  }
  // Pointers to both lists go through one loop, so the two kinds of group are held to the same
  // checks without copying them.
  for (const auto& groups : {std::make_pair("groups_a", &m.field_groups_a),
                             std::make_pair("groups_b", &m.field_groups_b)}) {
    const auto e = schema->get_JSON_array(groups.first);
    ASSERT_EQ(e->size(), groups.second->size());
    for (std::size_t g = 0; g < e->size(); ++g) {
      const auto members = array_at(e, g);
      ASSERT_EQ(members->size(), (*groups.second)[g].size());
      for (std::size_t k = 0; k < members->size(); ++k)
        EXPECT_EQ(static_cast<std::uint32_t>(members->get_int32(k)), (*groups.second)[g][k]);
    }
  }
  ASSERT_NE(nullptr, m.ranking_strategy);
  // Compared by the field's index, since the strategy gives that and not the name.
  EXPECT_EQ(static_cast<std::uint32_t>(schema->get_JSON_object("ranking")->get_int32("field")),
            m.ranking_strategy->field_index());
  EXPECT_EQ(schema->get_JSON_object("ranking")->get_bool("order"),
            m.ranking_strategy->ranking_order());

  const auto reverse = schema->get_JSON_object("reverse");
  ASSERT_EQ(reverse->size(), m.reverse_geocodings.size());
  for (const auto& member : reverse->members()) {
    SCOPED_TRACE(member.first);
    const auto e = std::dynamic_pointer_cast<JSON_object>(member.second);
    const Mapping_schema::Reverse_geocoding& mode = m.reverse_geocodings.at(member.first);
    // The name is kept twice, as the map's key and inside the mode, and the two must agree.
    EXPECT_EQ(member.first, mode.name);
    EXPECT_EQ(e->get_bool("flag"), mode.searches_index);
    EXPECT_EQ(e->get_bool("plugin"), mode.plugin != nullptr);
    expect_output_fields(mode.output_fields, e->get_JSON_array("outputs"), *c);
  }

  // The method of the first Street field: its parameters in file order.
  const Virtual_value_method& street = *m.datasource_fields[0].method;
  const auto kinds = strings_of(schema->get_JSON_array("street_method"));
  ASSERT_EQ(kinds.size(), street.size());
  Virtual_value_method copy(street);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // The parameters are reached through a copy's buffer of values.
    Variant ignored;
    EXPECT_NO_THROW(copy.get_value_ex(static_cast<std::uint32_t>(i)));
  }
  // The copy evaluates its parameters through the probe plugin, which
  // answers their count.
  Variant answer;
  copy.get_value(answer);
  EXPECT_EQ(static_cast<std::int32_t>(kinds.size()), static_cast<std::int32_t>(answer));

  // Queries over the dictionary entries.
  std::vector<Data_manager_impl::Parameters::Search_mode> search_modes;
  // The queries fill a vector that the caller passes in. The results are matched by position, one
  // for each entry the JSON lists.
  c->get_dictionaries_search_modes(search_modes);
  const auto modes = schema->get_JSON_array("search_modes");
  ASSERT_EQ(modes->size(), search_modes.size());
  for (std::size_t i = 0; i < modes->size(); ++i)
    EXPECT_EQ(modes->get_int32(i), search_modes[i]);
  std::vector<std::wstring> separators;
  c->get_dictionaries_word_separators(separators);
  const auto expected_separators = strings_of(schema->get_JSON_array("word_separators"));
  ASSERT_EQ(expected_separators.size(), separators.size());
  for (std::size_t i = 0; i < separators.size(); ++i)
    EXPECT_EQ(expected_separators[i], utf8(separators[i]));
  for (bool group : {true, false}) {
    std::set<Symbol*> symbols;
    // The set is ordered by pointer, which differs from run to run, so the names are sorted before
    // they are compared. The JSON lists must therefore be in sorted order too.
    c->get_indexed_symbols(group, symbols);
    std::vector<std::string> names;
    for (const Symbol* s : symbols)
      names.push_back(s->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(strings_of(schema->get_JSON_array(group ? "indexed_true" : "indexed_false")), names);
    // The indexed flag is set for the symbols of both answers. Passing false picks the other group
    // of symbols, not those without an index.
    for (const Symbol* s : symbols)
      EXPECT_TRUE(s->indexed) << s->name;
  }

  // Formatters.
  const auto formatters = expected->get_JSON_array("formatters");
  ASSERT_EQ(formatters->size(), c->formatters().size());
  for (std::size_t f = 0; f < formatters->size(); ++f) {
    const auto entries = array_at(formatters, f);
    const auto& got = c->formatters()[f]->entries();
    ASSERT_EQ(entries->size(), got.size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
      const auto e = object_at(entries, i);
      EXPECT_EQ(e->get_string("separator"), utf8(got[i].separator));
      EXPECT_EQ(e->get_string("null_text"), utf8(got[i].null_text));
      // The path is a row of numbers whose order matters, so it is compared element by element
      // after its length.
      const auto path = e->get_JSON_array("path");
      ASSERT_EQ(path->size(), got[i].source_path.size());
      for (std::size_t k = 0; k < path->size(); ++k)
        EXPECT_EQ(static_cast<std::uint32_t>(path->get_int32(k)), got[i].source_path[k]);
      EXPECT_EQ(c->formatters()[f].get(), got[i].value->get_host());
    }
  }

  // Every plugin was made by the maker and initialised with the merged
  // properties: its own, overlaid by the configuration's.
  EXPECT_EQ(static_cast<std::size_t>(expected->get_int32("plugins")), c->plugins().size());
  // The counts are compared first, as the loop uses one index for both lists.
  ASSERT_EQ(c->plugins().size(), plugins.probes.size());
  for (std::size_t i = 0; i < plugins.probes.size(); ++i) {
    // The very same objects in the same order: a plugin that was made and then dropped, or made
    // twice, would shift the rest.
    EXPECT_EQ(plugins.probes[i], c->plugins()[i].plugin);
    // Once while reading, once more for the spatial reference.
    EXPECT_EQ(2, plugins.probes[i]->initializations);
    EXPECT_EQ(2u, plugins.probes[i]->tables_seen);
    // Plugins are given the finished map from names to fields, which means that the fields have to
    // be read before the plugins are initialised.
    EXPECT_EQ(c->datasource_name_map(), plugins.probes[i]->fields_seen);
  }
  // The plugin's own set still says "plugin" while the probe was given "red". The merge therefore
  // goes into a separate set and must not write over the plugin's own properties, or a later merge
  // would start from changed values.
  EXPECT_EQ(std::vector<std::string>{"plugin"},
            property_texts(*c->plugins()[0].properties, "Color"));
  EXPECT_EQ(std::vector<std::string>{"red"}, property_texts(plugins.probes[0]->seen, "Color"));
  EXPECT_EQ(std::vector<std::string>{"2"}, property_texts(plugins.probes[0]->seen, "Scale"));
  EXPECT_EQ(std::vector<std::string>{"cross"}, property_texts(plugins.probes[3]->seen, "Kind"));

  // Grammar: the file's symbols first, each as the writer described it.
  const auto grammar = expected->get_JSON_array("grammar");
  const auto& symbols = c->grammar().symbols;
  // The list may be longer than the file's, because the reader adds symbols of its own behind them
  // for linked states. Positions of the file's symbols are not moved by this, which the numbers in
  // the JSON rely on.
  ASSERT_LE(grammar->size(), symbols.size());
  EXPECT_EQ(symbols[0].get(), c->grammar().start);
  for (std::size_t i = 0; i < grammar->size(); ++i) {
    const auto e = object_at(grammar, i);
    const Symbol& s = *symbols[i];
    SCOPED_TRACE(s.name);
    EXPECT_EQ(e->get_string("name"), s.name);
    EXPECT_EQ(Symbol::non_terminal, s.type);
    EXPECT_EQ(e->get_bool("value_symbol"), s.value_symbol);
    EXPECT_EQ(e->get_bool("optimized"), s.optimized);
    // A dictionary is there exactly when the symbol is optimized, so code may use either as the
    // test for the other.
    EXPECT_EQ(s.optimized, s.dictionary != nullptr);
    EXPECT_EQ(static_cast<std::size_t>(e->get_int32("link")), position_of(*c, s.linked_symbol));
    // Alias dictionaries are numbered from 1 and 0 stands for none, so number 1 is
    // alias_dictionaries()[0].
    const auto alias = static_cast<std::size_t>(e->get_int32("alias"));
    EXPECT_EQ(alias == 0 ? nullptr : c->alias_dictionaries()[alias - 1].get(), s.synonyms);

    const auto alternatives = e->get_JSON_array("alternatives");
    const Alternative* a = s.alternatives.get();
    // Alternatives form a chain, while the JSON has an array, so the two are walked in step. If
    // the chain is too short the null check stops the test; if it is too long the check after the
    // loop finds something left over.
    for (std::size_t k = 0; k < alternatives->size(); ++k, a = a->next.get()) {
      ASSERT_NE(nullptr, a);
      const auto ea = object_at(alternatives, k);
      EXPECT_EQ(ea->get_string("name"), a->name);
      EXPECT_EQ(ea->get_bool("skip"), a->needs_extent);
      EXPECT_EQ(ea->get_bool("conditional"), a->conditional);
      EXPECT_DOUBLE_EQ(ea->get_double("threshold"), a->threshold);
      // The last state of an alternative stands for no symbol. It marks the end and is the place
      // where the evaluator is kept, if there is one.
      const State& tail = a->states.back();
      EXPECT_EQ(nullptr, tail.symbol);
      if (ea->get_JSON_value("evaluator")->get_value_type() == JSON_value::value_null) {
        EXPECT_EQ(nullptr, tail.evaluator);
      } else {
        ASSERT_NE(nullptr, tail.evaluator);
        EXPECT_EQ(ea->get_string("evaluator"), tail.evaluator->address_type());
        // The formatter is the second one for each evaluator in this fixture, so it is written
        // here and not in the JSON.
        EXPECT_EQ(c->formatters()[1].get(), tail.evaluator->formatter());
        EXPECT_EQ("method", describe(tail.evaluator->value()));
        // The value hangs on the evaluator's own row and not on record_base, so evaluating an
        // alternative does not read from the schema's shared record.
        EXPECT_EQ(&tail.evaluator->row(), tail.evaluator->value()->get_host());
      }
      const auto states = ea->get_JSON_array("states");
      // Two states more than the file lists, one in front and one behind. An alternative of 3
      // written states has 5, and the written ones are states[1] to states[3].
      ASSERT_EQ(states->size() + 2, a->states.size());
      for (std::size_t n = 0; n < states->size(); ++n) {
        const auto es = object_at(states, n);
        const State& st = a->states[n + 1];
        SCOPED_TRACE(n);
        EXPECT_DOUBLE_EQ(es->get_double("weight"), st.weight);
        EXPECT_EQ(es->get_string("name"), st.search_name);
        EXPECT_EQ(es->get_int32("mode1"), st.separator_mode);
        EXPECT_EQ(es->get_int32("mode2"), st.post_separator_mode);
        const std::string charset = es->get_string("charset");
        // No separator characters in the file means a null pointer and not an empty set, so code
        // has to check the pointer before asking what the set contains.
        EXPECT_EQ(!charset.empty(), st.separators != nullptr);
        if (st.separators) {
          // The cast matters where char is signed: a byte above 127 would otherwise be passed as a
          // negative number.
          for (char ch : charset)
            EXPECT_TRUE(st.separators->contains(static_cast<unsigned char>(ch)));
        }
        ASSERT_NE(nullptr, st.symbol);
        // The kind says what the state's symbol was made from. "symbol" points straight at a
        // symbol of the file; the other kinds are checked by what the new symbol holds.
        const std::string kind = es->get_string("kind");
        if (kind == "symbol") {
          EXPECT_EQ(static_cast<std::size_t>(es->get_int32("symbol")), position_of(*c, st.symbol));
        } else if (kind == "linked") {
          EXPECT_EQ(Symbol::non_terminal, st.symbol->type);
          // A state that gives a symbol a link of its own gets a new symbol, placed behind those
          // of the file. It has the target's name and leads to the target through its first
          // alternative. The link is set on the new symbol, so other states that use the target
          // are not affected.
          EXPECT_GT(position_of(*c, st.symbol), grammar->size());
          // Numbers start at 1, so number 3 is symbols[2].
          const Symbol* target = symbols[es->get_int32("symbol") - 1].get();
          EXPECT_EQ(target->name, st.symbol->name);
          EXPECT_EQ(static_cast<std::size_t>(es->get_int32("link")),
                    position_of(*c, st.symbol->linked_symbol));
          ASSERT_NE(nullptr, st.symbol->alternatives);
          // The state at index 1 is the first real one, as index 0 is the extra state in front.
          EXPECT_EQ(target, st.symbol->alternatives->states[1].symbol);
          EXPECT_EQ(3, st.symbol->alternatives->states[1].separator_mode);
        } else if (kind == "input") {
          EXPECT_EQ(Symbol::input, st.symbol->type);
          // An input state also keeps the number of the address input it stands for, next to the
          // symbol.
          EXPECT_EQ(static_cast<std::uint32_t>(es->get_int32("input")), st.input_index);
        } else if (kind == "literal") {
          EXPECT_EQ(Symbol::terminal, st.symbol->type);
          EXPECT_EQ(es->get_string("literal"), utf8(st.symbol->literal));
          // A terminal holds a literal or a pattern and not both: here the pattern is null, and
          // for a pattern the literal is empty. Matching code can tell the two apart by the
          // pointer.
          EXPECT_EQ(nullptr, st.symbol->pattern);
          EXPECT_EQ(static_cast<std::size_t>(es->get_int32("link")),
                    position_of(*c, st.symbol->linked_symbol));
        } else {
          EXPECT_EQ("pattern", kind);
          ASSERT_NE(nullptr, st.symbol->pattern);
          EXPECT_TRUE(st.symbol->literal.empty());
          std::wstring wide;
          Wexo_ostrel::Common::String_utils::string_to_wstring(es->get_string("pattern"), wide);
          // The expected pattern is compiled here from its text and compared element by element.
          // Only the number of elements and their kinds are compared, not the characters they
          // match.
          Regexp compiled(wide, 0);
          ASSERT_EQ(compiled.elements().size(), st.symbol->pattern->elements().size());
          for (std::size_t x = 0; x < compiled.elements().size(); ++x)
            EXPECT_EQ(compiled.elements()[x].kind, st.symbol->pattern->elements()[x].kind);
        }
      }
    }
    EXPECT_EQ(nullptr, a) << "more alternatives than written";
  }

  // Alias dictionaries and their synonym groups.
  const auto aliases = expected->get_JSON_array("aliases");
  ASSERT_EQ(aliases->size(), c->alias_dictionaries().size());
  for (std::size_t d = 0; d < aliases->size(); ++d) {
    const auto e = object_at(aliases, d);
    const Synonym_dictionary& dictionary = *c->alias_dictionaries()[d];
    EXPECT_EQ(e->get_bool("whole_words"), dictionary.whole_words);
    EXPECT_EQ(e->get_bool("strategy"), dictionary.strategy != nullptr);
    const auto groups = e->get_JSON_array("groups");
    // Groups are collected in the order their heads come in the dictionary, which must be the
    // order of the groups in the JSON.
    std::vector<std::vector<std::string>> got;
    for (const Synonym* s : dictionary.synonyms()) {
      // Heads are the synonyms that start a group: none points at them.
      bool head = true;
      // For a group a, b, c the first points at b and b points at c, so only a is left without
      // anything pointing at it and counts as the head.
      for (const Synonym* other : dictionary.synonyms())
        if (other->next == s)
          head = false;
      if (head)
        got.push_back(group_texts(s));
    }
    ASSERT_EQ(groups->size(), got.size());
    for (std::size_t g = 0; g < got.size(); ++g)
      EXPECT_EQ(strings_of(array_at(groups, g)), got[g]);
  }

  // The optimized symbol's dictionary holds its texts.
  const Symbol& name = *symbols[1];
  Terminal_dictionary::Value* found = nullptr;
  EXPECT_TRUE(name.dictionary->find(L"oak hill", &found));
  EXPECT_FALSE(name.dictionary->find(L"OAK", &found));
  EXPECT_NE(nullptr, name.dictionary->strategy);

  // The two symbols every grammar has.
  EXPECT_EQ("TERMINATOR", c->grammar().terminator.name);
  // U+FFFF is not a character in Unicode, so ordinary text does not contain it and cannot be taken
  // for the terminator.
  EXPECT_EQ(std::wstring(1, static_cast<wchar_t>(0xFFFF)), c->grammar().terminator.literal);
  EXPECT_EQ("$TEXT", c->grammar().text.name);
  ASSERT_NE(nullptr, c->grammar().text.alternatives);
  const Alternative& text = *c->grammar().text.alternatives;
  ASSERT_EQ(4u, text.states.size());
  // This state has no symbol either, although it is not the last one. A null symbol alone does not
  // mark the end of an alternative; the position in the list does.
  EXPECT_EQ(nullptr, text.states[1].symbol);
  EXPECT_EQ(&c->grammar().terminator, text.states[2].symbol);
  for (int s : {1, 2}) {
    EXPECT_EQ(2, text.states[s].separator_mode);
    EXPECT_EQ(3, text.states[s].post_separator_mode);
  }
}

TEST(Configuration_fields, properties_output_fields_and_modes_follow_the_reading_rules)
{
  Plugin_recorder plugins;
  const auto c = load_fixture("locb_every_section.locb", plugins, every_section_description());
  const Mapping_schema& m = c->mapping_schema();
  // The return type is written out so that the caller gets the field itself. An unknown name
  // throws, so a mistyped name fails the test and does not pass as a field with default values.
  const auto output = [&](const std::string& name) -> const Mapping_schema::Output_field& {
    for (const auto& f : m.output_fields)
      if (f.name == name)
        return f;
    throw std::out_of_range(name);
  };
  // Each rule is a sentence and a test that runs only in the loop at the end, so a rule that does
  // not hold is reported under its sentence and the others still run.
  struct Case {
    const char* what;
    std::function<bool()> holds;
  } cases[] = {
      {"the description file's value wins",
       [&] {
         return property_texts(*c->properties(), "Override") ==
                std::vector<std::string>{"description"};
       }},
      {"a value count of 0 is an empty list",
       [&] {
         Variant v;
         // The key has to be found and its value has to be an array. An empty list is a value of
         // its own and not the same as a missing property.
         return c->properties()->get_property("Empty", v) && v.type() == Variant_type::array &&
                v.get_array().empty();
       }},
      {"a value count of 2 is a list of texts",
       [&] {
         return property_texts(*c->properties(), "Pair") == std::vector<std::string>{"a", "b"};
       }},
      {"an enabling property of \"false\" disables", [&] { return !output("Score").enabled; }},
      {"a missing enabling property disables", [&] { return !output("When").enabled; }},
      {"an empty enabling property enables", [&] { return output("Match_addr").enabled; }},
      {"an enabling property of \"true\" enables", [&] { return output("Text").enabled; }},
      {"type code 4 is a number",
       [&] { return output("Score").type == static_cast<std::uint8_t>(Field_type::number); }},
      {"type code 3 is a date",
       [&] { return output("When").type == static_cast<std::uint8_t>(Field_type::date); }},
      {"type code 12 is unknown",
       [&] { return output("Odd").type == static_cast<std::uint8_t>(Field_type::unknown); }},
      {"the geometry field's reference becomes the configuration's",
       [&] {
         return c->spatial_reference() != nullptr && c->spatial_reference()->get_ID() == 4326;
       }},
      {"the reference is a property too",
       [&] {
         Variant v;
         // Compares the pointers: the property holds the configuration's own reference object and
         // not an equal copy, so both must be set together.
         return c->properties()->get_property("Locator.SpatialReference", v) &&
                v.get_spatial_reference() == c->spatial_reference();
       }},
      {"a later geometry field without a reference leaves it as it was",
       [&] {
         // The third field of the mode is its geometry field. It is read after the one that gave
         // the reference, so a reader that stored each geometry field's reference without looking
         // would have replaced 4326 with nothing.
         const auto& where = m.reverse_geocodings.at("Address").output_fields[2];
         return where.type == 7 && c->spatial_reference() != nullptr &&
                c->spatial_reference()->get_ID() == 4326;
       }},
      {"two fields of one name: the map points at the second",
       [&] { return c->datasource_name_map().at("Street") == 2u; }},
      {"a reverse mode listed twice keeps the second",
       [&] {
         const auto& mode = m.reverse_geocodings.at("Address");
         // The flag, the number of fields and the first field's name all come from the second
         // listing, so the second replaces the first as a whole and the two are not merged.
         return !mode.searches_index && mode.output_fields.size() == 3 &&
                mode.output_fields[0].name == "Second";
       }},
      {"transition byte 0 is direction 1",
       [&] { return c->equivalency_tables()[0]->transitions[0].type == 1; }},
      {"transition byte 1 is direction 2",
       [&] { return c->equivalency_tables()[0]->transitions[1].type == 2; }},
      {"transition byte 2 is direction 1",
       [&] { return c->equivalency_tables()[0]->transitions[2].type == 1; }},
      {"data is required with data fields", [&] { return c->requires_data(); }},
  };
  for (const Case& k : cases)
    EXPECT_TRUE(k.holds()) << k.what;
}

TEST(Configuration_fields, a_file_of_the_mapping_schema_alone_loads_empty)
{
  Plugin_recorder plugins;
  const auto c = load_fixture("locb_only_schema.locb", plugins);
  // Only the mapping schema is required. Each other section may be absent and then leaves its part
  // empty or null, without an exception, so users of a configuration must expect a grammar with no
  // start symbol.
  std::vector<std::string> keys;
  c->properties()->get_property_keys(keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(c->address_inputs().empty());
  EXPECT_FALSE(c->has_single_line_input());
  EXPECT_TRUE(c->grammar().symbols.empty());
  EXPECT_EQ(nullptr, c->grammar().start);
  EXPECT_FALSE(c->requires_data());
  // 513 is 0x0201, two different bytes. Reading one byte would give 1 and reading them in the
  // wrong order would give 258, so either mistake would show.
  EXPECT_EQ(513, c->mapping_schema().shape_type);
  EXPECT_EQ(nullptr, c->spatial_reference());
  EXPECT_TRUE(plugins.names.empty());
  // This symbol does not come from the file, so it is there even when the file has no grammar.
  EXPECT_EQ("$TEXT", c->grammar().text.name);
}

TEST(Configuration_fields, later_directory_entries_win_and_unknown_ids_are_ignored)
{
  Plugin_recorder plugins;
  const auto c = load_fixture("locb_duplicate_directory.locb", plugins);
  EXPECT_EQ(std::vector<std::string>{"second"}, property_texts(*c->properties(), "Which"));
  // The shape type comes from the one mapping schema that is used, so an id the reader does not
  // know must not disturb the sections it does know.
  EXPECT_EQ(27656, c->mapping_schema().shape_type);
}

// A stream that does not know its length is read to its end.
class Unsized_stream final : public index_test::Memory_stream {
public:
  using Memory_stream::Memory_stream;
  // A negative size means that the length is unknown, so the reader cannot use it to set aside
  // memory or to check offsets before it has read the bytes.
  long long size() override { return -1; }
};

TEST(Configuration_fields, a_stream_of_unknown_length_reads_the_same)
{
  Plugin_recorder plugins;
  auto stream = std::make_shared<Unsized_stream>(
      index_test::read_file(index_test::data_path("locb_every_section.locb")));
  Halvenn_configuration c(stream, every_section_description(), plugins.maker());
  // The file is the one from the large test above. A few counts from different sections are enough
  // to show that the reading did not stop early.
  EXPECT_EQ(4u, c.mapping_schema().datasource_fields.size());
  EXPECT_EQ(6u, c.mapping_schema().output_fields.size());
  EXPECT_EQ(2u, c.alias_dictionaries().size());
}

TEST(Configuration_fields, query_processors_have_a_field_per_data_field)
{
  Plugin_recorder plugins;
  const auto c = load_fixture("locb_every_section.locb", plugins, every_section_description());
  const auto forward = c->get_query_processor();
  const auto reverse = c->get_reverse_query_processor();
  // Both directions must give rows of the same shape, since the field positions are shared by the
  // code that uses them.
  for (const auto& row : {forward, reverse}) {
    ASSERT_EQ(4u, row->get_data_fields_count());
    // The first field is read from the data and the fourth is computed, yet both are reached by
    // position through the same call.
    EXPECT_NE(nullptr, dynamic_cast<Real_field*>(row->get_data_field(0)));
    EXPECT_NE(nullptr, dynamic_cast<Virtual_field*>(row->get_data_field(3)));
    // symbols[1] is the symbol that the file calls number 2. The row hands out the grammar's own
    // object, so it can be compared by pointer.
    EXPECT_EQ(c->grammar().symbols[1].get(), row->get_data_field(0)->get_mapped_symbol());
    EXPECT_EQ(c->grammar().symbols[3].get(), row->get_data_field(2)->get_mapped_symbol());
    // A field without a symbol gives null here, which callers have to expect.
    EXPECT_EQ(nullptr, row->get_data_field(1)->get_mapped_symbol());
    std::string name;
    row->get_data_field(2)->get_name(name);
    // Two fields are called Street, at positions 0 and 2, and the name map points at 2. The
    // positions in the map count from 0, as the row's do.
    EXPECT_EQ("Street", name);
  }
}

TEST(Configuration_fields, a_new_spatial_reference_initialises_every_plugin_again)
{
  Plugin_recorder plugins;
  const auto c = load_fixture("locb_every_section.locb", plugins, every_section_description());
  const auto reference = Wexo_ostrel::Geometry::Spatial_reference::create(3857);
  // The new reference reaches the plugins only through their initialisation, so setting it has to
  // run that again for each of them.
  c->set_spatial_reference(reference);
  EXPECT_EQ(reference, c->spatial_reference());
  for (const auto& probe : plugins.probes) {
    // Two initialisations while loading this fixture and one for the new reference. A plugin must
    // therefore bear being initialised more than once.
    EXPECT_EQ(3, probe->initializations);
    Variant v;
    // The probe keeps the properties it was last given, so this looks at the third initialisation.
    ASSERT_TRUE(probe->seen.get_property("Locator.SpatialReference", v));
    EXPECT_EQ(reference, v.get_spatial_reference());
  }
}

TEST(Configuration_fields, description_entries_are_read_ignoring_key_case)
{
  // "TRUE", "1" and "-1" count as true, whatever the case of the key. "yes" does not: a text that
  // is not known as true gives false and no error.
  Description_entries entries{
      {"Locator.Enabled", "TRUE"}, {"One", "1"}, {"Minus", "-1"}, {"No", "yes"}, {"Name", "Town"}};
  struct Case {
    const char* key;
    bool value;
  } cases[] = {
      {"locator.enabled", true}, {"ONE", true}, {"minus", true}, {"no", false}, {"absent", false}};
  // The last argument says whether the entry must exist. With false, an absent key gives false for
  // a flag and an empty text for a string; with true, it throws.
  for (const Case& k : cases)
    EXPECT_EQ(k.value, Prop::get_property_bool(entries, k.key, false)) << k.key;
  EXPECT_EQ("Town", Prop::get_property_string(entries, "NAME", true));
  EXPECT_EQ("", Prop::get_property_string(entries, "absent", false));
  EXPECT_THROW(Prop::get_property_bool(entries, "absent", true), Unsupported_file_format_exception);
  EXPECT_THROW(Prop::get_property_string(entries, "absent", true),
               Unsupported_file_format_exception);
}

TEST(Configuration_fields, the_engine_factory_makes_the_plugins_a_file_names)
{
  const auto stream =
      stream_of(index_test::read_file(index_test::data_path("locb_engine_plugins.locb")));
  // No maker is passed, so the constructor uses the engine's own factory for the names in the
  // file.
  Halvenn_configuration c(stream, nullptr);
  ASSERT_EQ(1u, c.plugins().size());
  EXPECT_NE(nullptr, std::dynamic_pointer_cast<Plugin_op_add>(c.plugins()[0].plugin));
  Variant sum;
  // Evaluating the method runs the plugin that was made, so this shows that it was also bound to
  // its parameters, which add up to 5.
  ASSERT_TRUE(c.mapping_schema().datasource_fields[0].method->get_value(sum));
  EXPECT_EQ(5, static_cast<std::int32_t>(sum));
  // The same file read with a maker that knows no plugin is refused.
  const auto none = [](const std::string&) -> std::shared_ptr<Plugin_method> {
    // The maker throws its own kind of exception, but the caller sees an unsupported format: while
    // a file is being read, an unknown plugin name counts as a fault of the file.
    throw Invalid_locator_properties_exception("", Wexo_ostrel::Common::component_geocoding);
  };
  EXPECT_THROW(Halvenn_configuration(stream, nullptr, none), Unsupported_file_format_exception);
}

TEST(Configuration_refusals, malformed_files_are_refused_as_unsupported_formats)
{
  // Each name is the end of a fixture's file name and says what is wrong with that file. A new
  // kind of malformed file needs its fixture and a line here.
  const char* names[] = {
      "bad_magic",
      "bad_version",
      "no_schema_section",
      "empty_file",
      "geometry_kind_4",
      "value_kind_6",
      "method_value_without_method",
      "computed_index_past",
      "output_index_past",
      "dictionary_index_past",
      "empty_index_group",
      "index_group_ffff",
      "ranking_field_ffff",
      "formatter_index_0",
      "formatter_index_past",
      "field_symbol_past",
      "single_line_symbol_past",
      "unknown_plugin",
      "offset_high_bits",
      "offset_past_end",
      "count_past_end",
      "truncated_schema",
      "start_past_count",
      "symbol_flags_0_1",
      "symbol_link_past",
      "symbol_table_past",
      "alias_index_past",
      "alias_index_0",
      "state_symbol_past",
      "one_state_symbol_past",
      "empty_literal",
      "input_state_single_line",
      "input_state_past",
      "evaluator_formatter_past",
      "alias_symbol_past",
      "alias_table_past",
      "bad_pattern",
      "pattern_in_dictionary",
      "cyclic_grammar",
      "exponential_grammar",
      "deep_grammar",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // A new recorder for each file, so the count of owners checked below concerns only the plugins
    // made for that file.
    Plugin_recorder plugins;
    try {
      load_fixture(std::string("locb_refused_") + name + ".locb", plugins);
      // Notes the failure without leaving the test, so the remaining files are still tried. An
      // exception of another type is not caught here and ends the test.
      ADD_FAILURE() << "loaded";
    } catch (const Unsupported_file_format_exception& e) {
      // The refusal says which part of the file would not read.
      const std::string said = e.message();
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // message begins with "its ".
      EXPECT_EQ(0u, said.rfind("its ", 0)) << said;
      EXPECT_NE(std::string::npos, said.find(" cannot be read")) << said;
      EXPECT_EQ(static_cast<std::uint32_t>(Wexo_ostrel::Common::component_geocoding),
                e.component());
    }
    // Whatever the reader made before it gave up was destroyed with it:
    // nothing but the test keeps a plugin.
    for (const auto& probe : plugins.probes)
      EXPECT_EQ(1, probe.use_count());
  }
}

TEST(Configuration_refusals, the_refusal_names_the_part_that_would_not_read)
{
  // The message follows the section that was being read. An offset that lies past the end is
  // blamed on the section it leads to, here the mapping schema, and not on the header that holds
  // it.
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"bad_magic", "its header cannot be read"},
      {"empty_file", "its header cannot be read"},
      {"no_schema_section", "its mapping schema section cannot be read"},
      {"truncated_schema", "its mapping schema section cannot be read"},
      {"offset_past_end", "its mapping schema section cannot be read"},
      {"start_past_count", "its grammar section cannot be read"},
      {"bad_pattern", "its grammar section cannot be read"},
      {"cyclic_grammar", "its grammar section cannot be read"},
      {"alias_table_past", "its aliases section cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Plugin_recorder plugins;
    try {
      load_fixture(std::string("locb_refused_") + c.name + ".locb", plugins);
      ADD_FAILURE() << "loaded";
    } catch (const Unsupported_file_format_exception& e) {
      // The whole message is compared, so a change of its wording has to be made here as well.
      EXPECT_STREQ(c.said, e.message());
    }
  }
}

TEST(Configuration_refusals, a_null_stream_or_maker_is_an_argument_error)
{
  // A null argument is a mistake of the calling code and not of a file, so it has a different
  // exception type and is not reported as an unsupported format.
  EXPECT_THROW(Halvenn_configuration(nullptr, nullptr), std::invalid_argument);
  // The stream has no bytes and would by itself be refused for its header. Getting the argument
  // error shows that the maker is checked before anything is read.
  EXPECT_THROW(Halvenn_configuration(stream_of({}), nullptr, Plugin_maker()),
               std::invalid_argument);
}

TEST(Plugin_factory, names_the_engine_knows_make_new_plugins_and_others_fail)
{
  // Names are matched without regard to case: "opadd" and "OPNOT" both find their plugins.
  EXPECT_NE(nullptr, std::dynamic_pointer_cast<Plugin_op_add>(create_plugin("opadd")));
  EXPECT_NE(nullptr, std::dynamic_pointer_cast<Plugin_op_not>(create_plugin("OPNOT")));
  // Each call makes a new object, so two methods that use the same plugin name do not share its
  // state.
  EXPECT_NE(create_plugin("OpOr"), create_plugin("OpOr"));
  // The name must match as a whole, so one letter less or more fails. The name with a zero inside
  // is given its length of 7, because the constructor would otherwise stop at the zero and leave
  // "OpAdd", which is a known name.
  for (const std::string& name :
       {std::string(), std::string("Op Add"), std::string("OpAdd2"), std::string("OpAd"),
        std::string("OpAdd\0x", 7), std::string("libc.so.6")}) {
    try {
      create_plugin(name);
      ADD_FAILURE() << name;
    } catch (const Invalid_locator_properties_exception& e) {
      // All of these names, the empty one included, fail with the same code, so a caller need not
      // treat an empty name separately.
      EXPECT_EQ(4007, e.code());
    }
  }
}

} // namespace
} // namespace configuration_test
