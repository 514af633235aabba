// The registries of rule engines and of open dictionaries, both behind one
// class-wide mutex, and the refusal of names that are not plain names.
#include "cim_rule_engine/symbol_dictionary.h"

#include "cim_rule_engine/dictionary_tables.h"

#include "common/file_stream.h"
#include "common/runtime_environment.h"

#include <fstream>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace {

std::mutex& registry_mutex()
{
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, Rule_engine_factory>& factories()
{
  static std::map<std::string, Rule_engine_factory> table;
  return table;
}

// Held weakly: a dictionary nobody uses any more is closed.
std::map<std::string, std::weak_ptr<Symbol_dictionary>>& active()
{
  static std::map<std::string, std::weak_ptr<Symbol_dictionary>> table;
  return table;
}

bool readable_file(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return file.good();
}

} // namespace

std::shared_ptr<Geometry::Geometry> Rule_engine::derived_geometry(const Symbol_attributes&,
                                                                  const Geometry::Multi_point&,
                                                                  const Spatial_reference_id&) const
{
  return nullptr;
}

std::shared_ptr<Geometry::Multi_point>
Rule_engine::control_points(const Symbol_attributes&, const Geometry::Geometry&,
                            const Spatial_reference_id&) const
{
  return nullptr;
}

std::string Symbol_dictionary::rule_engine_name(const std::string& dictionary_name)
{
  std::string name = dictionary_name;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return name;
}

bool Symbol_dictionary::is_acceptable_name(const std::string& name)
{
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::shared_ptr<Symbol_dictionary> Symbol_dictionary::get_instance_by_name(const std::string& name,
                                                                           const std::string& path)
{
  if (!is_acceptable_name(name) || path.find('\0') != std::string::npos)
    return nullptr;
  std::lock_guard<std::mutex> lock(registry_mutex());
  const auto held = active().find(name);
  if (held != active().end()) {
    if (auto open = held->second.lock())
      return open;
    active().erase(held);
  }
  const auto factory = factories().find(rule_engine_name(name));
  if (factory == factories().end() || !factory->second)
    return nullptr;
  std::string folder = path;
  if (folder.empty()) {
    const auto environment = Common::Runtime_environment::query_instance();
    const std::string symbols =
        environment ? environment->default_symbol_dictionary_path() : std::string();
    // Each dictionary has a folder of its own there, beside the others.
    if (!symbols.empty())
      folder = Common::File_stream::combine_path(symbols, name);
  }
  const std::string file =
      folder.empty() ? name + ".dat" : Common::File_stream::combine_path(folder, name + ".dat");
  if (!readable_file(file))
    return nullptr;
  auto provider = std::make_shared<Dictionary_data_provider>();
  if (!provider->set_database_source(file))
    return nullptr;
  auto engine = factory->second();
  if (!engine || !engine->open(file))
    return nullptr;
  auto dictionary = std::make_shared<Symbol_dictionary>(Private_key{}, name, file,
                                                        std::move(engine), std::move(provider));
  active()[name] = dictionary;
  return dictionary;
}

void Symbol_dictionary::register_rule_engine(const std::string& name, Rule_engine_factory factory)
{
  std::lock_guard<std::mutex> lock(registry_mutex());
  factories()[name] = std::move(factory);
}

std::vector<std::string> Symbol_dictionary::get_available_rule_engines()
{
  std::lock_guard<std::mutex> lock(registry_mutex());
  std::vector<std::string> names;
  for (const auto& entry : factories())
    names.push_back(entry.first);
  return names;
}

Symbol_dictionary::Symbol_dictionary(Private_key, std::string name, std::string database_path,
                                     std::shared_ptr<Rule_engine> engine,
                                     std::shared_ptr<Dictionary_data_provider> provider)
    : name_(std::move(name)), database_path_(std::move(database_path)), engine_(std::move(engine)),
      provider_(std::move(provider))
{
}

const char* Symbol_dictionary::item_column_(Database_field field)
{
  namespace tables = Dictionary_tables;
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

bool Symbol_dictionary::get_symbol_attribute(const std::string& symbol_name, Database_field field,
                                             std::string& value) const
{
  std::vector<std::string> values;
  const bool found = get_symbol_attributes(symbol_name, {field}, values);
  value = found ? values.front() : std::string();
  return found && !value.empty();
}

bool Symbol_dictionary::get_symbol_attributes(const std::string& symbol_name,
                                              const std::vector<Database_field>& fields,
                                              std::vector<std::string>& values) const
{
  namespace tables = Dictionary_tables;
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
  const std::string name_column = std::string(tables::items) + "." + tables::name;
  if (!with_class) {
    values = provider_->get_fields_for_symbol(symbol_name, name_column, columns);
    return !values.empty();
  }
  const std::string sql = "SELECT " + columns + " FROM " + tables::items + " JOIN " +
                          tables::classes + " ON " + tables::items + "." + tables::class_id +
                          " = " + tables::classes + "." + tables::id + " WHERE " + name_column +
                          " = :value";
  auto rows = provider_->custom_query(sql, {{":value", symbol_name}});
  if (!rows.empty())
    values = std::move(rows.front());
  return !values.empty();
}

std::shared_ptr<Dictionary_search> Symbol_dictionary::create_search() const
{
  return std::make_shared<Dictionary_search>(provider_);
}

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
