// The search as one statement over the symbol table: its text is fixed
// but for a parameter per value, so what a caller searches for can never
// change the statement, and LIKE patterns escape their own wildcards. The
// paged search and the keywords by frequency keep their last lists and
// refresh each on its own change flag.
#include "cim_rule_engine/dictionary_search.h"

#include "cim_rule_engine/dictionary_tables.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace tables = Dictionary_tables;

namespace {

constexpr const char* white_space = " \t\n\v\f\r";

// A pattern matching the text anywhere, with "%", "_" and the escape
// character itself standing for themselves.
std::string contains_pattern(const std::string& text)
{
  // The text "50%_a" becomes "%50\%\_a%". The escape character is escaped as well, or a text
  // ending in a backslash would turn the closing "%" into a literal. An empty text gives "%%",
  // which matches any text.
  std::string pattern = "%";
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\')
      pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

// "column LIKE :vN ESCAPE '\'", the text bound as a pattern of its own.
std::string like_condition(const char* column, const std::string& text, Sql_condition& condition)
{
  // SQLite's LIKE has no escape character unless ESCAPE names one.
  return std::string(column) + " LIKE " + condition.bind(contains_pattern(text)) + " ESCAPE '\\'";
}

void strip_leading(std::string& text)
{
  // For a text of white space alone find_first_not_of gives npos; the min turns that into the
  // whole length.
  text.erase(0, std::min(text.find_first_not_of(white_space), text.size()));
}

std::string_view stripped_leading(std::string_view text)
{
  return text.substr(std::min(text.find_first_not_of(white_space), text.size()));
}

// Calls the sink with each token as a line reader cuts lines at the
// delimiter: repeated delimiters give empty tokens, a delimiter at the end
// gives no token.
template <class Sink>
void for_each_token(std::string_view text, char delimiter, Sink sink)
{
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) {
      sink(text.substr(start));
      return;
    }
    sink(text.substr(start, end - start));
    start = end + 1;
  }
}

// Tokens counted as they come, ranked the most frequent first, equal
// counts in byte order; empty tokens are not ranked, and fewer than two
// tokens come back as they are.
class Token_ranking {
public:
  void add(std::string_view token)
  {
    // total_ counts empty tokens too, while counts_ leaves them out: "" and "a" make two tokens,
    // and the ranking holds "a" alone. The first token is kept for the case where no second one
    // follows.
    if (++total_ == 1)
      first_.assign(token);
    if (!token.empty())
      ++counts_[std::string(token)];
  }

  std::vector<std::string> ranked()
  {
    if (total_ < 2)
      return total_ == 0 ? std::vector<std::string>() : std::vector<std::string>{first_};
    std::vector<std::pair<std::string, std::size_t>> ranked(counts_.begin(), counts_.end());
    // The map's order is unspecified, so the tie-break by text is what makes the list repeatable:
    // b, a, b, c ranks as b, a, c.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::vector<std::string> ordered;
    ordered.reserve(ranked.size());
    for (auto& entry : ranked)
      ordered.push_back(std::move(entry.first));
    return ordered;
  }

private:
  std::unordered_map<std::string, std::size_t> counts_;
  std::size_t total_ = 0;
  std::string first_;
};

std::string trim(const std::string& text)
{
  const std::size_t first = text.find_first_not_of(white_space);
  if (first == std::string::npos)
    return std::string();
  return text.substr(first, text.find_last_not_of(white_space) - first + 1);
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
  std::string text;
  for (const auto& part : parts)
    text += (text.empty() ? "" : separator) + part;
  return text;
}

// The statement over the tags of the symbol table, restricted by the
// condition when it has one.
std::string tags_query(const std::string& condition)
{
  // Starts with "SELECT ", the form that get_unique_attribute_list turns into a DISTINCT query.
  std::string sql = std::string("SELECT ") + tables::tags + " FROM " + tables::items;
  if (!condition.empty())
    sql += " WHERE " + condition;
  return sql;
}

} // namespace

// Names follow the position: the first value is :v1, the second :v2. The returned name has to end
// up in the statement, because a parameter that the statement lacks makes the provider give up the
// whole query.
std::string Sql_condition::bind(const std::string& value)
{
  std::string name = ":v" + std::to_string(parameters.size() + 1);
  parameters.emplace_back(name, value);
  return name;
}

// The empty text is returned without a bind, so a dropped value leaves no unused parameter behind.
std::string Search_parameters::get_where_clause_(const std::string& filter,
                                                 const std::string& value, Sql_condition& condition)
{
  if (value.empty())
    return std::string();
  // Only the two filter columns are ever named: a filter name is a text
  // from outside and must not become a column of the statement.
  if (filter == Dictionary_search::class_filter)
    return std::string(tables::class_id) + " = (SELECT " + tables::id + " FROM " + tables::classes +
           " WHERE " + tables::class_name + " = " + condition.bind(value) + ")";
  if (filter == Dictionary_search::category_filter)
    return std::string(tables::category) + " = " + condition.bind(value);
  return std::string();
}

// Values of one filter are alternatives, while filters and keywords must all hold. Two categories
// and one keyword give "(C = :v1 OR C = :v2) AND T LIKE :v3 ESCAPE '\'", with C and T for the
// category and tags columns. With nothing applied the text is empty.
Sql_condition Search_parameters::get_where_clause() const
{
  Sql_condition condition;
  std::vector<std::string> groups;
  for (const auto& filter : filters) {
    std::vector<std::string> alternatives;
    for (const auto& value : filter.second) {
      std::string one = get_where_clause_(filter.first, value, condition);
      if (!one.empty())
        alternatives.push_back(std::move(one));
    }
    // The parentheses are needed because AND binds tighter than OR. A filter with no usable value
    // adds no group and so restricts nothing.
    if (!alternatives.empty())
      groups.push_back("(" + joined(alternatives, " OR ") + ")");
  }
  for (const auto& keyword : keywords)
    groups.push_back(like_condition(tables::tags, keyword, condition));
  condition.text = joined(groups, " AND ");
  return condition;
}

void Search_parameters::clear()
{
  filters.clear();
  keywords.clear();
}

Dictionary_search::Dictionary_search(std::shared_ptr<Dictionary_data_provider> provider)
    : provider_(std::move(provider)), available_filters_{category_filter, class_filter}
{
}

// Two flags are needed because the lists are refreshed at different times: with one, the list read
// first would clear it and leave the other stale.
void Dictionary_search::changed_()
{
  results_changed_ = true;
  keywords_changed_ = true;
}

void Dictionary_search::search(const std::string& text, std::vector<std::string>& results)
{
  Sql_condition condition = applied_.get_where_clause();
  // This condition leaves out symbols whose key is empty or NULL, and gives the later parts
  // something to join to with AND.
  std::string clause = std::string("WHERE length(") + tables::key + ") > 0";
  if (!condition.text.empty())
    clause += " AND " + condition.text;
  // The pattern is bound into the same condition as the filters, so its number goes on from
  // theirs: after :v1 and :v2 it is :v3.
  if (!text.empty())
    clause += " AND " + like_condition(tables::name, text, condition);
  provider_->get_symbol_names(clause, results, condition.parameters);
}

// True means a full page. With five names, start 3 and count 4 fill results with two names and
// return false; start 0 and count 5 return true. A count of zero or less returns true with results
// empty, provided that there are names and start is not past them.
bool Dictionary_search::search(const std::string& text, int start, int count,
                               std::vector<std::string>& results)
{
  if (results_changed_ || text != last_text_) {
    search(text, results_);
    last_text_ = text;
    results_changed_ = false;
  }
  results.clear();
  if (results_.empty() || (start >= 0 && static_cast<std::size_t>(start) >= results_.size()))
    return false;
  if (count <= 0)
    return true;
  if (start < 0)
    return false;
  const std::size_t first = static_cast<std::size_t>(start);
  // The sum is made in size_t, where two large ints cannot overflow.
  const std::size_t end = std::min(results_.size(), first + static_cast<std::size_t>(count));
  results.assign(results_.begin() + static_cast<std::ptrdiff_t>(first),
                 results_.begin() + static_cast<std::ptrdiff_t>(end));
  return end - first == static_cast<std::size_t>(count);
}

void Dictionary_search::clear()
{
  applied_.clear();
  changed_();
}

const std::vector<std::string>& Dictionary_search::available_filters() const
{
  return available_filters_;
}

const Search_parameters& Dictionary_search::applied_filters() const
{
  return applied_;
}

void Dictionary_search::valid_values_for_filter(const std::string& filter,
                                                std::vector<std::string>& values)
{
  // The filter text need only contain a filter's name, and the class filter is tried first. Class
  // names come from their own table, so a class that no symbol uses counts as valid too.
  if (filter.find(class_filter) != std::string::npos)
    provider_->get_unique_attribute_list(
        std::string("SELECT ") + tables::class_name + " FROM " + tables::classes, values);
  else if (filter.find(category_filter) != std::string::npos)
    provider_->get_unique_attribute_list(tables::category, values);
}

// A value that the database does not list is dropped silently. The change flags are set before
// that check, so a dropped value costs a fresh query but changes no result. A repeated value is
// stored twice, without effect on the matches.
void Dictionary_search::add_filter(const std::string& filter, const std::string& value)
{
  if (value.empty() || !contains(available_filters_, filter))
    return;
  changed_();
  std::vector<std::string> valid;
  valid_values_for_filter(filter, valid);
  if (contains(valid, value))
    applied_.filters[filter].push_back(value);
}

void Dictionary_search::remove_filter(const std::string& filter, const std::string& value)
{
  if (!contains(available_filters_, filter))
    return;
  changed_();
  const auto entry = applied_.filters.find(filter);
  if (entry == applied_.filters.end())
    return;
  // An empty value removes the filter with all its values. Otherwise every copy of the value goes,
  // and the entry is erased along with its last value.
  if (!value.empty()) {
    auto& values = entry->second;
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
    if (!values.empty())
      return;
  }
  applied_.filters.erase(entry);
}

std::vector<std::string> Dictionary_search::available_keywords(int start, int count)
{
  if (keywords_changed_) {
    get_top_keywords_();
    keywords_changed_ = false;
  }
  if (start < 0 || count <= 0 || static_cast<std::size_t>(start) >= top_keywords_.size())
    return {};
  const auto first = top_keywords_.begin() + start;
  // Comparing what is left with count avoids an iterator past the end: ten keywords, start 8 and
  // count 5 give the last two.
  const auto end =
      top_keywords_.size() - static_cast<std::size_t>(start) > static_cast<std::size_t>(count)
          ? first + count
          : top_keywords_.end();
  return std::vector<std::string>(first, end);
}

// Keywords are taken from the symbols that match the applied filters and keywords. The query
// returns distinct tags texts, so a text shared by many symbols counts once. Stripping the leading
// space makes the "b" of "a; b" count together with a plain "b".
void Dictionary_search::get_top_keywords_()
{
  const Sql_condition condition = applied_.get_where_clause();
  std::vector<std::string> tags;
  provider_->get_unique_attribute_list(tags_query(condition.text), tags, condition.parameters);
  Token_ranking ranking;
  for (const auto& value : tags)
    for_each_token(value, ';',
                   [&](std::string_view token) { ranking.add(stripped_leading(token)); });
  top_keywords_ = ranking.ranked();
}

std::vector<std::string>
Dictionary_search::quash_like_lucene_(const std::vector<std::string>& tokens)
{
  Token_ranking ranking;
  for (const auto& token : tokens)
    ranking.add(token);
  return ranking.ranked();
}

// Filled from the whole table and then kept: applied filters do not narrow it and changed_ does
// not reset it. While the list is empty, a call queries again. The set drops duplicates and puts
// the keywords in byte order.
const std::vector<std::string>& Dictionary_search::all_available_keywords()
{
  if (!all_keywords_.empty())
    return all_keywords_;
  std::vector<std::string> tags;
  provider_->get_unique_attribute_list(tags_query(std::string("length(") + tables::tags + ") <> 0"),
                                       tags);
  std::set<std::string> keywords;
  std::vector<std::string> tokens;
  for (const auto& value : tags) {
    tokens.clear();
    split_(value, ';', tokens);
    // The text "a; b;c" offers "a" and "b"; a text with a single token offers none.
    if (tokens.size() < 2)
      continue;
    // The last part of a tags text is not offered as a keyword.
    tokens.pop_back();
    for (auto& token : tokens) {
      strip_leading(token);
      keywords.insert(std::move(token));
    }
  }
  keywords.erase(std::string());
  all_keywords_.assign(keywords.begin(), keywords.end());
  return all_keywords_;
}

const std::set<std::string>& Dictionary_search::applied_keywords() const
{
  return applied_.keywords;
}

// The keyword is looked for anywhere in the tags text, so "pump" also finds "pumps".
void Dictionary_search::add_keyword(const std::string& keyword)
{
  if (keyword.empty())
    return;
  applied_.keywords.insert(keyword);
  changed_();
}

void Dictionary_search::remove_keyword(const std::string& keyword)
{
  applied_.keywords.erase(keyword);
  changed_();
}

// Appends to out, so a caller that reuses a vector has to clear it first.
void Dictionary_search::split_(const std::string& text, char delimiter,
                               std::vector<std::string>& out)
{
  for_each_token(text, delimiter, [&out](std::string_view token) { out.emplace_back(token); });
}

std::vector<std::string> Dictionary_search::split(const std::string& text, char delimiter)
{
  std::vector<std::string> out;
  split_(text, delimiter, out);
  return out;
}

bool Dictionary_search::contains(const std::vector<std::string>& list, const std::string& value)
{
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool Dictionary_search::contains(const std::set<std::string>& set, const std::string& value)
{
  return set.count(value) != 0;
}

// The text "a; b ;" gives "a", "b" and "", where split gives no part after the last ";". Blank
// parts are kept as empty texts, so the others keep their positions; an empty text gives no parts.
std::vector<std::string> split_tags(const std::string& tags)
{
  // The parts a line reader gives, and the empty part after a last ";".
  std::vector<std::string> parts = Dictionary_search::split(tags, ';');
  if (!tags.empty() && tags.back() == ';')
    parts.emplace_back();
  for (auto& part : parts)
    part = trim(part);
  return parts;
}

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
