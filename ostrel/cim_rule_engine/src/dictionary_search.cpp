// The search as one statement over the symbol table: the conditions are
// fixed text with a placeholder per value, so that what a caller searches
// for can never change the statement, and LIKE patterns escape their own
// wildcards.
#include "cim_rule_engine/dictionary_search.h"

#include <algorithm>
#include <utility>

namespace Wexo_ostrel {
namespace Cim_rule_engine {

namespace tables = Dictionary_tables;

namespace {

// A pattern matching the text anywhere, with "%", "_" and the escape
// character itself standing for themselves.
std::string contains_pattern(const std::string& text)
{
  std::string pattern = "%";
  for (const char c : text) {
    if (c == '%' || c == '_' || c == '\\')
      pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

std::string placeholders(std::size_t count)
{
  std::string list;
  for (std::size_t i = 0; i < count; ++i)
    list += i == 0 ? "?" : ",?";
  return list;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

std::vector<std::string> split_tags(const std::string& tags)
{
  std::vector<std::string> parts;
  if (tags.empty())
    return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(tags.find(';', start), tags.size());
    std::size_t first = start;
    std::size_t last = end;
    while (first < last && is_space(tags[first]))
      ++first;
    while (last > first && is_space(tags[last - 1]))
      --last;
    parts.push_back(tags.substr(first, last - first));
    if (end == tags.size())
      return parts;
    start = end + 1;
  }
}

Dictionary_search::Dictionary_search(std::shared_ptr<const Dictionary_database> database)
    : database_(std::move(database))
{
}

void Dictionary_search::clear()
{
  keywords_.clear();
  filters_.clear();
}

void Dictionary_search::add_keyword(const std::string& keyword)
{
  if (!keyword.empty())
    keywords_.insert(keyword);
}

void Dictionary_search::add_filter(const std::string& filter, const std::string& value)
{
  filters_[filter].push_back(value);
}

void Dictionary_search::search(const std::string& text, std::vector<std::string>& results) const
{
  std::string sql = std::string("SELECT ") + tables::name + " FROM " + tables::items + " WHERE length(" +
                    tables::key + ") > 0";
  std::vector<std::string> parameters;
  for (const auto& filter : filters_) {
    const std::string list = placeholders(filter.second.size());
    if (filter.first == category_filter)
      sql += std::string(" AND ") + tables::category + " IN (" + list + ")";
    else if (filter.first == class_filter)
      sql += std::string(" AND ") + tables::class_id + " IN (SELECT " + tables::id + " FROM " + tables::classes +
             " WHERE " + tables::class_name + " IN (" + list + "))";
    else {
      results.clear(); // no symbol has a value for a filter the dictionary lacks
      return;
    }
    parameters.insert(parameters.end(), filter.second.begin(), filter.second.end());
  }
  for (const auto& keyword : keywords_) {
    sql += std::string(" AND ") + tables::tags + " LIKE ? ESCAPE '\\'";
    parameters.push_back(contains_pattern(keyword));
  }
  if (!text.empty()) {
    sql += std::string(" AND ") + tables::name + " LIKE ? ESCAPE '\\'";
    parameters.push_back(contains_pattern(text));
  }
  results = database_->column(sql, parameters);
}

std::vector<std::string> Dictionary_search::available_filters() const { return {category_filter, class_filter}; }

void Dictionary_search::valid_values_for_filter(const std::string& filter, std::vector<std::string>& values) const
{
  std::string sql;
  if (filter == category_filter)
    sql = std::string("SELECT DISTINCT ") + tables::category + " FROM " + tables::items + " WHERE " +
          tables::category + " IS NOT NULL ORDER BY 1";
  else if (filter == class_filter)
    sql = std::string("SELECT DISTINCT ") + tables::class_name + " FROM " + tables::classes + " WHERE " +
          tables::class_name + " IS NOT NULL ORDER BY 1";
  else
    return;
  const auto found = database_->column(sql);
  values.insert(values.end(), found.begin(), found.end());
}

const std::vector<std::string>& Dictionary_search::all_available_keywords()
{
  if (all_keywords_read_)
    return all_keywords_;
  std::set<std::string> keywords;
  const std::string sql = std::string("SELECT DISTINCT ") + tables::tags + " FROM " + tables::items +
                          " WHERE length(" + tables::tags + ") > 0";
  for (const auto& tags : database_->column(sql))
    for (auto& part : split_tags(tags))
      if (!part.empty())
        keywords.insert(std::move(part));
  all_keywords_.assign(keywords.begin(), keywords.end());
  all_keywords_read_ = true;
  return all_keywords_;
}

} // namespace Cim_rule_engine
} // namespace Wexo_ostrel
