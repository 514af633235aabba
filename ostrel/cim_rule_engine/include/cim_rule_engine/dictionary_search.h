// Finding symbols of a dictionary by keywords, filters and name text, and
// the keywords and filter values to choose from. Everything the caller
// gives is matched as literal text: a "%" or "_" in a keyword or name text
// stands for itself, never for a wildcard. A search holds the conditions
// added since its last clear(); a search object serves one caller at a
// time (its dictionary may serve many).
#pragma once

#include "cim_rule_engine/dictionary_database.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

class Dictionary_search {
public:
  explicit Dictionary_search(std::shared_ptr<const Dictionary_database> database);
  virtual ~Dictionary_search() = default;

  // Removes every keyword and filter value added.
  void clear();
  // A keyword the symbol's tags must contain (ASCII case ignored); an
  // empty keyword adds nothing.
  void add_keyword(const std::string& keyword);
  // One value the filter may take: values of one filter are
  // alternatives, different filters must all hold. A "CLASS" value is a
  // class name. A filter not among available_filters() matches no symbol.
  void add_filter(const std::string& filter, const std::string& value);
  // Replaces the results with the names of the symbols that have a symbol
  // identifier and meet every keyword and filter, and, for a text that is
  // not empty, whose name contains the text (ASCII case ignored), in the
  // order the dictionary holds them. Failures of the file throw the
  // SQLite exception of their result code.
  void search(const std::string& text, std::vector<std::string>& results) const;

  // "CATEGORY", then "CLASS".
  std::vector<std::string> available_filters() const;
  // Appends the distinct values the filter can take, sorted: the
  // categories of the symbols, or the names of the classes; nothing for
  // another filter name.
  void valid_values_for_filter(const std::string& filter, std::vector<std::string>& values) const;
  // Every keyword of the dictionary's tags, trimmed, distinct and sorted;
  // read once per search object.
  const std::vector<std::string>& all_available_keywords();

  static constexpr const char* category_filter = "CATEGORY";
  static constexpr const char* class_filter = "CLASS";

private:
  std::shared_ptr<const Dictionary_database> database_;
  std::set<std::string> keywords_;
  std::map<std::string, std::vector<std::string>> filters_;
  std::vector<std::string> all_keywords_;
  bool all_keywords_read_ = false;
};

// Splits tags on ";" keeping empty parts (a text ending in ";" ends with
// an empty part) and trims white space around each part. An empty text
// holds no tag at all.
std::vector<std::string> split_tags(const std::string& tags);

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
