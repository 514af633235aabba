// Finding symbols of a dictionary by name text, by filters on their class
// and category and by keywords of their tags, with the filter values and
// keywords to choose from. Keywords and name text match anywhere inside
// the tags or the name, ignoring ASCII case, and literally: a "%" or "_"
// stands for itself. Every value a caller gives is bound as a parameter of
// the statement, never written into its text.
//
// Threading: a search takes no lock of its own; calls on one search object
// must not overlap (its data provider serialises the statements of all
// searches).
#pragma once

#include "cim_rule_engine/dictionary_data_provider.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

// An SQL condition and the values its parameters take.
struct Sql_condition {
  std::string text;
  Sql_parameters parameters;

  // Adds the value as the next parameter; returns its name for the text.
  std::string bind(const std::string& value);
};

// The applied filters and keywords and the condition they make.
struct Search_parameters {
  // Filter name to its values in the order added (a value may repeat).
  std::map<std::string, std::vector<std::string>> filters;
  std::set<std::string> keywords;

  // The condition of every filter and keyword, with its parameters
  // ":v1", ":v2"...: the values of one filter are alternatives, filters
  // (by ascending name) and keywords must all hold. Empty without any.
  Sql_condition get_where_clause() const;
  // The condition of one filter value, bound to the condition's next
  // parameter; empty for an empty value and for a filter name that is no
  // column a search may test ("CATEGORY", "CLASS").
  static std::string get_where_clause_(const std::string& filter, const std::string& value,
                                       Sql_condition& condition);
  void clear();
};

class Dictionary_search {
public:
  explicit Dictionary_search(std::shared_ptr<Dictionary_data_provider> provider);
  virtual ~Dictionary_search() = default;

  // Replaces the results with the names of every symbol that has a key and
  // meets the applied filters and keywords and, for a text that is not
  // empty, whose name holds the text; in the order the file gives them.
  virtual void search(const std::string& text, std::vector<std::string>& results);
  // One page of those names: count of them from start on. True when a full
  // page came; false, with nothing, from a start past the end or below 0.
  virtual bool search(const std::string& text, int start, int count,
                      std::vector<std::string>& results);
  virtual void clear();
  // "CATEGORY", then "CLASS".
  virtual const std::vector<std::string>& available_filters() const;
  virtual const Search_parameters& applied_filters() const;
  // Appends the values the filter accepts: the class names, or the
  // categories of the symbols; nothing for another name.
  virtual void valid_values_for_filter(const std::string& filter, std::vector<std::string>& values);
  // Adds a value for an available filter when it is one of its valid
  // values (again if it was added before).
  virtual void add_filter(const std::string& filter, const std::string& value);
  // Removes every occurrence of the value, or the whole filter for an empty
  // value.
  virtual void remove_filter(const std::string& filter, const std::string& value);
  // One page of the keywords of the symbols that meet the applied filters
  // and keywords, most frequent first; empty from a start past the end or
  // below 0, or for a count below 1.
  virtual std::vector<std::string> available_keywords(int start, int count);
  // Every keyword of the dictionary, sorted, read once for the life of the
  // search.
  virtual const std::vector<std::string>& all_available_keywords();
  virtual const std::set<std::string>& applied_keywords() const;
  virtual void add_keyword(const std::string& keyword);
  virtual void remove_keyword(const std::string& keyword);

  // The text cut at each delimiter as a line reader cuts lines: repeated
  // delimiters give empty tokens, a delimiter at the end gives no token.
  static std::vector<std::string> split(const std::string& text, char delimiter);
  static void split_(const std::string& text, char delimiter, std::vector<std::string>& out);
  static bool contains(const std::vector<std::string>& list, const std::string& value);
  static bool contains(const std::set<std::string>& set, const std::string& value);

  static constexpr const char* category_filter = "CATEGORY";
  static constexpr const char* class_filter = "CLASS";

protected:
  void get_top_keywords_();
  // Each distinct non-empty token once, the most frequent first, equal
  // counts in byte order; fewer than two tokens come back as they are.
  static std::vector<std::string> quash_like_lucene_(const std::vector<std::string>& tokens);

private:
  void changed_();

  std::shared_ptr<Dictionary_data_provider> provider_;
  Search_parameters applied_;
  std::vector<std::string> available_filters_;
  // Each list has its own flag: refreshing one must not hide a change from
  // the other.
  bool results_changed_ = true;
  bool keywords_changed_ = true;
  std::string last_text_;
  std::vector<std::string> results_;
  std::vector<std::string> top_keywords_;
  std::vector<std::string> all_keywords_;
};

// Splits tags on ";" keeping empty parts (a text ending in ";" ends with
// an empty part) and trims white space around each part: the keywords of
// one symbol as its attributes show them. An empty text holds no tag.
std::vector<std::string> split_tags(const std::string& tags);

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
