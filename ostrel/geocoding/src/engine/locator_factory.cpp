// Reading locator description files and choosing the kind of locator they
// describe.
#include "engine/locator_factory.h"

#include "engine/composite_locator.h"
#include "engine/halvenn_locator.h"
#include "geometry_helpers.h"

#include "common/exception.h"
#include "common/string_utils.h"
#include "geocoding/gc_stricmp.h"
#include "geocoding/variant.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// The byte count of a "RuntimeMemoryLimit" value, or 0 when it gives none.
// The product saturates instead of overflowing 64 bits.
std::uint64_t memory_limit_of(const std::string& value)
{
  std::int64_t number = 0;
  const std::size_t consumed =
      Common::String_utils::str_to_int64(value.c_str(), value.size(), number);
  if (consumed == 0 || number <= 0)
    return 0;
  std::uint64_t scale = 1;
  const std::string unit = trim_blanks(value.substr(consumed));
  if (gc_stricmp(unit, "KB") == 0)
    scale = 1024;
  else if (gc_stricmp(unit, "MB") == 0)
    scale = 1048576;
  else if (gc_stricmp(unit, "GB") == 0)
    scale = 1073741824;
  const auto bytes = static_cast<std::uint64_t>(number);
  if (bytes > std::numeric_limits<std::uint64_t>::max() / scale)
    return std::numeric_limits<std::uint64_t>::max();
  return bytes * scale;
}

} // namespace

Description_entries read_locator_description(const std::string& path)
{
  std::ifstream in(path);
  if (!in.is_open())
    throw Common::File_not_found_exception("", Common::component_geocoding);
  Description_entries entries;
  std::string line;
  while (std::getline(in, line)) {
    line = trim_blanks(line);
    if (line.empty() || line[0] == ';')
      continue;
    const std::size_t equals = line.find('=');
    std::string key = line;
    std::string value;
    if (equals != std::string::npos) {
      key = trim_blanks(line.substr(0, equals));
      value = trim_blanks(line.substr(equals + 1));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = trim_blanks(value.substr(1, value.size() - 2));
    entries.emplace(std::move(key), std::move(value));
  }
  return entries;
}

Geocoder_settings settings_for(const Description_entries& entries, const Geocoder_settings& given,
                               bool settings_given)
{
  Geocoder_settings settings = given;
  if (settings_given)
    return settings;
  const auto managed = entries.lower_bound("UseManagedDictionaries");
  if (managed != entries.end() && gc_stricmp(managed->first, "UseManagedDictionaries") == 0)
    settings.preload_dictionaries = gc_stricmp(managed->second, "true") != 0;
  const auto limit = entries.lower_bound("RuntimeMemoryLimit");
  if (limit != entries.end() && gc_stricmp(limit->first, "RuntimeMemoryLimit") == 0) {
    const std::uint64_t bytes = memory_limit_of(limit->second);
    if (bytes > 0)
      settings.set_memory_limit(bytes);
  }
  return settings;
}

std::shared_ptr<Geocoder> create_locator(const std::string& path, const Geocoder_settings& settings,
                                         bool settings_given,
                                         const std::shared_ptr<Memory_manager>& memory_manager,
                                         const Composite_chain* chain)
{
  if (path.empty())
    throw std::invalid_argument("Locator path cannot be empty");
  const Description_entries entries = read_locator_description(path);
  const Geocoder_settings chosen = settings_for(entries, settings, settings_given);

  if (entries.count("CL.Locator") > 0)
    return std::make_shared<Composite_locator>(path, entries, chosen, memory_manager, chain);

  // One property per key, spelled as its first entry, its values joined in
  // file order.
  auto properties = std::make_shared<Property_set_impl>();
  for (auto it = entries.begin(); it != entries.end();) {
    const auto last = entries.upper_bound(it->first);
    std::string joined;
    for (auto value = it; value != last; ++value) {
      if (!joined.empty())
        joined += '|';
      joined += value->second;
    }
    std::wstring wide;
    Common::String_utils::string_to_wstring(joined, wide);
    properties->set_property(it->first, Variant(std::move(wide)));
    it = last;
  }
  return std::make_shared<Halvenn_locator>(path, properties, chosen, memory_manager);
}

std::shared_ptr<Geocoder> Geocoder::create(const std::string& path)
{
  return create_locator(path, Geocoder_settings(), false, nullptr);
}

std::shared_ptr<Geocoder> Geocoder::create(const std::string& path,
                                           const Geocoder_settings& settings)
{
  return create_locator(path, settings, true, nullptr);
}

} // namespace Geocoding
} // namespace Wexo_ostrel
