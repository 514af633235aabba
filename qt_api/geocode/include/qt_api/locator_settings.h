// How an on-device locator file is opened: dictionary preloading, the
// relation cache and the memory budget in megabytes.
//
// The match threshold is not among them: forward results (geocode, find,
// batch) are cut at the locator's "MinimumMatchScore", 90 unless the
// locator's files say otherwise, so answers scoring 80 to 89 (one typo in
// a name) are not returned. A line "MinimumMatchScore = 70" in the
// locator's description (.loc) file lowers it for that locator.
#pragma once

#include <memory>

namespace Gavlin {

class LocatorSettings {
public:
  LocatorSettings();
  LocatorSettings(const LocatorSettings& other);
  LocatorSettings(LocatorSettings&& other) noexcept;
  LocatorSettings& operator=(const LocatorSettings& other);
  LocatorSettings& operator=(LocatorSettings&& other) noexcept;
  ~LocatorSettings();

  bool preloadDictionaries() const;
  void setPreloadDictionaries(bool preload);
  bool cacheRelations() const;
  void setCacheRelations(bool cache);
  bool excludeRedundantRelations() const;
  void setExcludeRedundantRelations(bool exclude);
  int memoryLimit() const;
  void setMemoryLimit(int megabytes);

  // Only a moved-from object is empty.
  bool isEmpty() const;
  void clear();

private:
  struct Record {
    bool preload_dictionaries = false;
    bool cache_relations = false;
    bool exclude_redundant_relations = true;
    int memory_limit = 200;
  };
  std::unique_ptr<Record> record_;
};

} // namespace Gavlin
