// Opening a locator from its description file (".loc"): a text file of
// "key = value" lines whose keys compare ignoring case and may repeat. A
// file naming participating locators ("CL.Locator") opens a composite of
// them; any other opens an index-based locator, which receives every
// entry as a property (repeats of a key joined by "|" in file order, so
// the order of repeated lines matters). The engine-wide keys
// "UseManagedDictionaries" and "RuntimeMemoryLimit" change the settings
// unless the caller gave settings of its own.
//
// Threading: no state; separate calls may run on separate threads.
#pragma once

#include "engine/configuration.h"
#include "geocoding/geocoder.h"

#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Memory_manager;

// The composite locators being opened around a call, outermost first, by
// canonical path: a participant may not name one of them again, and
// composites nest at most max_depth deep.
struct Composite_chain {
  static constexpr std::size_t max_depth = 8;
  std::vector<std::string> paths;
};

// The entries of a description file, one pass: lines trimmed of blanks,
// empty and ";" lines skipped, split at the first "=" (a line without one
// is a key with an empty value), a value in double quotes unquoted and
// trimmed again. File_not_found_exception when the file cannot be opened.
Description_entries read_locator_description(const std::string& path);

// The settings a locator opens with: the given ones, changed by the
// entries' engine-wide keys unless settings_given. A memory limit of 4 GiB
// or more becomes the largest budget.
Geocoder_settings settings_for(const Description_entries& entries,
                               const Geocoder_settings& settings, bool settings_given);

// std::invalid_argument "Locator path cannot be empty" for an empty path;
// File_not_found_exception when the file cannot be opened; the locators'
// own exceptions pass through. memory_manager null: the locator makes its
// own budget. chain: the composites opening this one (null: none).
std::shared_ptr<Geocoder> create_locator(const std::string& path, const Geocoder_settings& settings,
                                         bool settings_given,
                                         const std::shared_ptr<Memory_manager>& memory_manager,
                                         const Composite_chain* chain = nullptr);

} // namespace Geocoding
} // namespace Wexo_ostrel
