// The registries of rule engines and of open dictionaries, behind one
// class-wide mutex; the refusal of names that are not plain names; and the
// construction of a symbol's pieces from the engine's keys, with every
// text read from the file cached per dictionary.
#include "cim_rule_engine/symbol_dictionary.h"

#include "cim_rule_engine/attribute_value.h"
#include "cim_rule_engine/dictionary_tables.h"

#include "common/runtime_environment.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace {

namespace tables = Dictionary_tables;

// The mutex is a function-local static, as are the tables below. C++ builds such objects on the
// first call and guards that construction between threads, so an engine registered during static
// initialisation finds them ready whatever the link order.
std::mutex& registry_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// Keyed by the name exactly as it was registered, whereas get_instance_by_name looks up the
// lower-cased form. An engine therefore has to be registered in lower case to be found.
std::map<std::string, Rule_engine_factory>& factories()
{
  static std::map<std::string, Rule_engine_factory> table;
  return table;
}

// Kept beside the map because the list preserves the order of first registration, which a sorted
// map would lose.
std::vector<std::string>& available_names()
{
  static std::vector<std::string> names;
  return names;
}

// Held weakly: a dictionary nobody uses any more is closed.
std::map<std::string, std::weak_ptr<Symbol_dictionary>>& active()
{
  // The key is the dictionary name alone, with its case kept. While a dictionary is open, a
  // request for its name returns it whatever path is passed.
  static std::map<std::string, std::weak_ptr<Symbol_dictionary>> table;
  return table;
}

bool readable_file(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return file.good();
}

// Keys come from the engine, which may pass on identifiers of messages: a
// cache that reaches this many entries starts again rather than grow.
constexpr std::size_t max_cache_entries = 65536;

// Call this only on a miss, directly before the insertion: clearing invalidates every iterator and
// reference into the map. The size is tested before the new entry goes in, so the map holds at
// most max_cache_entries.
template <class Map>
Map& within_cap(Map& cache)
{
  if (cache.size() >= max_cache_entries)
    cache.clear();
  return cache;
}

// The detour through unsigned char is needed because std::toupper is undefined for negative
// values, which bytes above 127 are where char is signed.
char upper(char c)
{
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has and would run past the end of a shorter b.
bool same_ignoring_case(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

bool has_letter_or_digit(const std::string& text)
{
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

// Folds only the ASCII letters, so the result does not depend on the locale as upper() does:
// "MIL2525C" gives "mil2525c", and all other bytes stay as they are.
std::string Symbol_dictionary::rule_engine_name(const std::string& dictionary_name)
{
  std::string name = dictionary_name;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// The name becomes part of a file path, so it must not be able to leave its folder. Two dots are
// refused anywhere, even in "a..b", and a zero byte is refused because a path handed on as a C
// string would end there.
bool Symbol_dictionary::is_acceptable_name(const std::string& name)
{
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Returns the open dictionary of that name or builds one, and gives null on any failure, with
// nothing stored. The lock is held from the lookup to the final store, so two threads asking for
// the same name cannot both build it.
std::shared_ptr<Symbol_dictionary> Symbol_dictionary::get_instance_by_name(const std::string& name,
                                                                           const std::string& path)
{
  if (!is_acceptable_name(name) || path.find('\0') != std::string::npos)
    return nullptr;
  std::lock_guard<std::mutex> lock(registry_mutex());
  const auto held = active().find(name);
  if (held != active().end()) {
    // Locking the weak pointer tests and takes ownership in one step, so the dictionary cannot
    // close between the check and the return.
    if (auto open = held->second.lock())
      return open;
    active().erase(held);
  }
  std::string file;
  if (!path.empty()) {
    // The path is a plain prefix and must bring its own trailing separator: "/data/symbols/" with
    // "mil2525c" gives "/data/symbols/mil2525c.dat". The default folder below instead holds a
    // subfolder for each name, as in "/data/symbols/mil2525c/mil2525c.dat".
    file = path + name + ".dat";
  } else {
    const auto environment = Common::Runtime_environment::query_instance();
    const std::string symbols =
        environment ? environment->default_symbol_dictionary_path() : std::string();
    // Without the runtime's folder there is nowhere to look: a bare name
    // would be relative to whatever the working folder is.
    if (symbols.empty())
      return nullptr;
    file = symbols + "/" + name + "/" + name + ".dat";
  }
  const auto factory = factories().find(rule_engine_name(name));
  if (factory == factories().end() || !factory->second)
    return nullptr;
  // The factory runs with the registry mutex held, and that mutex is not recursive. A factory must
  // not call register_rule_engine, get_available_rule_engines or get_instance_by_name, or the
  // thread would block on itself.
  auto engine = factory->second();
  if (!engine || !readable_file(file))
    return nullptr;
  auto provider = std::make_shared<Dictionary_data_provider>();
  if (!provider->set_database_source(file))
    return nullptr;
  // The engine and the dictionary share one provider, and so one open file and one mutex. This has
  // to come before the next statement, which moves both pointers away.
  engine->set_data_provider(provider);
  auto dictionary = std::make_shared<Symbol_dictionary>(Private_key{}, name, file,
                                                        std::move(engine), std::move(provider));
  // Only a weak pointer is stored, so the caller's shared pointer is what keeps the dictionary
  // open.
  active()[name] = dictionary;
  return dictionary;
}

// Registering a name again replaces its factory but keeps its place in the list of names.
// Dictionaries that are already open keep the engine they were built with.
void Symbol_dictionary::register_rule_engine(const std::string& name, Rule_engine_factory factory)
{
  std::lock_guard<std::mutex> lock(registry_mutex());
  factories()[name] = std::move(factory);
  auto& names = available_names();
  if (std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(name);
}

// The copy is made before the lock is released, so the caller's list is not touched by later
// registrations.
std::vector<std::string> Symbol_dictionary::get_available_rule_engines()
{
  std::lock_guard<std::mutex> lock(registry_mutex());
  return available_names();
}

// Neither pointer may be null, since the methods dereference both without a check.
// get_instance_by_name tests the engine and makes the provider before it comes here.
Symbol_dictionary::Symbol_dictionary(Private_key, std::string name, std::string database_path,
                                     std::shared_ptr<Rule_engine> engine,
                                     std::shared_ptr<Dictionary_data_provider> provider)
    : name_(std::move(name)), database_path_(std::move(database_path)), engine_(std::move(engine)),
      provider_(std::move(provider))
{
}

std::string Symbol_dictionary::version() const
{
  return provider_->database_version();
}

// The provider's mutex is taken around calls to the engine, which works on the same provider, and
// it also guards the caches of this class. Being recursive, it may be taken again by the same
// thread further down.
Geometry::Geometry::Geometry_type
Symbol_dictionary::symbol_attributes_to_geometry_type(const Symbol_attributes& attributes) const
{
  std::lock_guard<std::recursive_mutex> lock(provider_->mutex());
  return engine_->get_geometry_type(attributes);
}

std::shared_ptr<Geometry::Geometry> Symbol_dictionary::get_derived_geometry_from_control_points(
    const Symbol_attributes& attributes, const std::shared_ptr<Geometry::Geometry>& control_points,
    const std::shared_ptr<Geometry::Spatial_reference>& sr) const
{
  std::lock_guard<std::recursive_mutex> lock(provider_->mutex());
  return engine_->get_derived_geometry_from_control_points(attributes, control_points, sr);
}

// The overload for attribute views goes to a separate entry of the engine, derive_geometry, so a
// change to one overload's engine method does not reach the other.
std::shared_ptr<Geometry::Geometry> Symbol_dictionary::get_derived_geometry_from_control_points(
    const Symbol_attribute_view& attributes,
    const std::shared_ptr<Geometry::Geometry>& control_points,
    const std::shared_ptr<Geometry::Spatial_reference>& sr) const
{
  std::lock_guard<std::recursive_mutex> lock(provider_->mutex());
  return engine_->derive_geometry(attributes, control_points, sr);
}

std::shared_ptr<Geometry::Multi_point> Symbol_dictionary::get_control_points_from_geometry(
    const Symbol_attributes& attributes, const std::shared_ptr<Geometry::Geometry>& geometry,
    const std::shared_ptr<Geometry::Spatial_reference>& sr) const
{
  std::lock_guard<std::recursive_mutex> lock(provider_->mutex());
  return engine_->get_control_points_from_geometry(attributes, geometry, sr);
}

// Symbol names from the engine are matched against the key column, while the symbol and placement
// numbers of a label rule are matched against the id column. No matching row gives an empty text.
std::string Symbol_dictionary::json_name_to_json_(const std::string& value, bool by_key) const
{
  return provider_->get_content(tables::content, tables::items, by_key ? tables::key : tables::id,
                                value);
}

// An empty answer is cached too, so an unknown name asks the file only once. The reference points
// into the cache and may dangle after the next miss, so use or copy it at once. The caller must
// hold the provider's mutex.
const std::string& Symbol_dictionary::symbol_json_(const std::string& name) const
{
  auto json = symbol_json_cache_.find(name);
  if (json == symbol_json_cache_.end())
    json = within_cap(symbol_json_cache_).emplace(name, json_name_to_json_(name, true)).first;
  return json->second;
}

// Names without content are left out, so the list can be shorter than the engine's and positions
// need not match. construct_cim_symbol, by contrast, keeps a piece for such a name.
void Symbol_dictionary::symbol_attributes_to_jsons_(const Symbol_attributes& attributes,
                                                    std::vector<std::string>& jsons) const
{
  std::lock_guard<std::recursive_mutex> lock(provider_->mutex());
  jsons.clear();
  for (const auto& name : engine_->get_symbol_names(attributes)) {
    const auto& json = symbol_json_(name);
    if (!json.empty())
      jsons.push_back(json);
  }
}

// Turns a rule into symbol JSON, expression and placement JSON. A rule of "293",
// "[uniqueDesignation]", "294" has its first and last parts replaced by the contents of items 293
// and 294. An unusable rule is cached as an empty tuple, which callers must test for.
const std::vector<std::string>&
Symbol_dictionary::label_id_to_tuple_(const std::string& label_id) const
{
  const auto cached = label_tuple_cache_.find(label_id);
  if (cached != label_tuple_cache_.end())
    return cached->second;
  std::vector<std::string> tuple;
  const auto rule = provider_->get_label_tuple(label_id);
  if (rule.size() == 3)
    tuple = {json_name_to_json_(rule[0], false), rule[1], json_name_to_json_(rule[2], false)};
  return within_cap(label_tuple_cache_).emplace(label_id, std::move(tuple)).first->second;
}

// Splits at square brackets into literal texts and attribute names: "Alt [altitudeDepth]" gives
// the text "Alt " and the attribute "altitudeDepth". A closing bracket outside a pair stays
// ordinary text.
std::vector<Symbol_dictionary::Expression_part>
Symbol_dictionary::parse_expression(const std::string& expression)
{
  std::vector<Expression_part> parts;
  std::size_t position = 0;
  while (position < expression.size()) {
    const std::size_t open = expression.find('[', position);
    if (open == std::string::npos) {
      parts.push_back({expression.substr(position), false});
      break;
    }
    // Skips the empty literal that would arise when a bracket opens the expression or directly
    // follows another pair.
    if (open > position)
      parts.push_back({expression.substr(position, open - position), false});
    const std::size_t close = expression.find(']', open);
    // An unclosed bracket drops the rest of the expression but keeps the parts before it: "Alt
    // [depth" is shown as "Alt *ERROR*".
    if (close == std::string::npos) {
      parts.push_back({"*ERROR*", false});
      break;
    }
    // Brackets do not nest, as the first closing one ends the name: "[a[b]" yields the attribute
    // "a[b".
    parts.push_back({expression.substr(open + 1, close - open - 1), true});
    position = close + 1;
  }
  return parts;
}

std::string Symbol_dictionary::use_expression_parts(const std::vector<Expression_part>& parts,
                                                    const Symbol_attributes& attributes)
{
  std::string text;
  bool attribute_seen = false;
  // The two flags tell an expression without attributes, whose text is kept as it is, from one
  // whose attributes all lack values. "[a]/[b]" with neither value leaves "/" and is cleared,
  // while "Alt [depth]" leaves "Alt ", which has letters and stays.
  bool value_found = false;
  for (const auto& part : parts) {
    if (!part.is_attribute) {
      text += part.text;
      continue;
    }
    attribute_seen = true;
    // A scan rather than a lookup, because names match without regard to case. The first match
    // ends it, even if that entry has no value.
    for (const auto& entry : attributes) {
      if (!same_ignoring_case(entry.first, part.text))
        continue;
      if (!entry.second.empty()) {
        // A value of a type that convert_to_text does not know throws Conversion_failed_exception,
        // which passes through construct_cim_symbol to its caller.
        text += convert_to_text(entry.second);
        value_found = true;
      }
      break;
    }
  }
  // A label made only of the separators between absent values says nothing.
  if (attribute_seen && !value_found && !has_letter_or_digit(text))
    text.clear();
  return text;
}

// The parsed parts are cached under the label id, not the expression, so an id must come with the
// same expression each time. Only the parsing is cached; the values are filled in anew on each
// call.
std::string Symbol_dictionary::process_text_(const std::string& label_id,
                                             const std::string& expression,
                                             const Symbol_attributes& attributes) const
{
  auto cached = expression_cache_.find(label_id);
  if (cached == expression_cache_.end())
    cached = within_cap(expression_cache_).emplace(label_id, parse_expression(expression)).first;
  return use_expression_parts(cached->second, attributes);
}

// Makes one piece for each symbol name, in the engine's order. The labels belong to the symbol as
// a whole and go on the first piece only, since pieces is empty just during the first pass.
Symbol_pieces Symbol_dictionary::construct_cim_symbol(const Symbol_attributes& attributes) const
{
  std::lock_guard<std::recursive_mutex> lock(provider_->mutex());
  Symbol_pieces pieces;
  const auto names = engine_->get_symbol_names(attributes);
  for (const auto& name : names) {
    auto piece = std::make_shared<Cim_rule_symbol>();
    piece->set_main_symbol_str(symbol_json_(name));
    if (pieces.empty()) {
      for (const auto& label_id : engine_->symbol_attributes_to_label_ids(attributes)) {
        // This reference stays valid through the add_label call because process_text_ can clear
        // only the expression cache, not the one that holds the tuple.
        const auto& tuple = label_id_to_tuple_(label_id);
        // A rule that is missing or given twice has nothing to draw.
        if (tuple.size() != 3)
          continue;
        piece->add_label({label_id, tuple[0], tuple[1], tuple[2],
                          process_text_(label_id, tuple[1], attributes)});
      }
    }
    pieces.emplace_back(name, std::move(piece));
  }
  return pieces;
}

// Gives null for Class, which is read from the table of classes and not from the items. The caller
// handles Class first and takes null as an unknown field.
const char* Symbol_dictionary::item_column_(Database_field field)
{
  switch (field) {
  case Name:
    return tables::name;
  case Key:
    return tables::key;
  case Category:
    return tables::category;
  case Tags:
    return tables::tags;
  case Class:
    break;
  }
  return nullptr;
}

// Stricter than the list form: a symbol that exists but has an empty value in this field also
// gives false.
bool Symbol_dictionary::get_symbol_attribute(const std::string& symbol_name, Database_field field,
                                             std::string& value) const
{
  std::vector<std::string> values;
  const bool found = get_symbol_attributes(symbol_name, {field}, values);
  value = found ? values.front() : std::string();
  return found && !value.empty();
}

// The values come back in the order of the fields. True means that a row was found, even if some
// of its values are empty; an unknown field refuses the whole request.
bool Symbol_dictionary::get_symbol_attributes(const std::string& symbol_name,
                                              const std::vector<Database_field>& fields,
                                              std::vector<std::string>& values) const
{
  std::lock_guard<std::recursive_mutex> lock(provider_->mutex());
  values.clear();
  if (fields.empty())
    return false;
  // Column names come only from the table constants; the symbol name is
  // bound.
  std::string columns;
  bool with_class = false;
  for (const Database_field field : fields) {
    if (!columns.empty())
      columns += ",";
    if (field == Class) {
      columns += std::string(tables::classes) + "." + tables::class_name;
      with_class = true;
    } else if (const char* column = item_column_(field)) {
      columns += std::string(tables::items) + "." + column;
    } else {
      return false;
    }
  }
  // Columns carry their table's name because items and classes both have an id and a name, which
  // would be ambiguous once joined.
  const std::string name_column = std::string(tables::items) + "." + tables::name;
  // Without Class the join is avoided, so a symbol whose class has no entry is still found. With
  // Class, the inner join below drops such a symbol.
  if (!with_class) {
    values = provider_->get_fields_for_symbol(symbol_name, name_column, columns);
    return !values.empty();
  }
  const std::string sql = "SELECT " + columns + " FROM " + tables::items + " JOIN " +
                          tables::classes + " ON " + tables::items + "." + tables::class_id +
                          " = " + tables::classes + "." + tables::id + " WHERE " + name_column +
                          " = :value";
  // Only the first row is used if several items share the name.
  auto rows = provider_->custom_query(sql, {{":value", symbol_name}});
  if (!rows.empty())
    values = std::move(rows.front());
  return !values.empty();
}

// The search gets this dictionary's own provider, so it reads the file that is already open.
std::shared_ptr<Dictionary_search> Symbol_dictionary::create_search() const
{
  return std::make_shared<Dictionary_search>(provider_);
}

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
