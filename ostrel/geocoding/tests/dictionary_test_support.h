// Helpers shared by the dictionary tests: the ids a search finds, a walk
// down a dictionary tree to one key, a word array over a vector (for damaged trees spelled out by
// hand), the writer's street keys, and a search strategy whose answers the test sets: whether
// characters may be skipped or inserted, the largest penalty, extra characters accepted for an
// input character, and substitutions at given positions. Every cost is 1.
#pragma once

#include "engine/index/const_array.h"
#include "engine/index/dictionary.h"
#include "engine/index/dictionary_tree.h"
#include "engine/index/relationship.h"
#include "engine/result_browsers.h"
#include "engine/search_strategy.h"
#include "geocoding/character_tables.h"
#include "index_test_support.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace dictionary_test {

// The ids a search finds, in the order it gives them.
inline std::vector<std::uint32_t> found_ids(Wexo_ostrel::Geocoding::Dictionary& d,
                                            const std::wstring& text,
                                            Wexo_ostrel::Geocoding::Search_strategy& strategy)
{
  auto results = d.find(text.c_str(), static_cast<std::uint32_t>(text.size()), &strategy);
  std::vector<std::uint32_t> ids;
  Wexo_ostrel::Geocoding::Search_result_item item;
  while (results->next(&item))
    ids.push_back(item.id);
  return ids;
}

// Follows the key's characters and then the end marker; the place reached
// must cover exactly one id, which *id receives.
inline bool find_key(Wexo_ostrel::Geocoding::Dictionary_tree& tree, const std::wstring& key,
                     std::uint32_t* id)
{
  Wexo_ostrel::Geocoding::Dictionary_tree::Node_id node = tree.get_root_node();
  for (wchar_t c : key + L'\0') {
    Wexo_ostrel::Geocoding::Dictionary_tree::Node_id next;
    if (!tree.find_child(node, c, next))
      return false;
    node = next;
  }
  if (!tree.is_terminal(node))
    return false;
  *id = tree.get_first(node);
  return true;
}

class Vector_array final : public Wexo_ostrel::Geocoding::Const_array<std::uint32_t> {
public:
  explicit Vector_array(std::vector<std::uint32_t> words) : words_(std::move(words)) {}
  std::uint32_t size() override { return static_cast<std::uint32_t>(words_.size()); }
  std::uint32_t at(std::uint32_t index) override { return words_.at(index); }

private:
  std::vector<std::uint32_t> words_;
};

// The keys of dictionary_streets.dic, sorted, one a line.
inline std::vector<std::wstring> street_keys()
{
  std::ifstream in(index_test::data_path("dictionary_streets.txt"));
  std::vector<std::wstring> keys;
  for (std::string line; std::getline(in, line);)
    keys.emplace_back(line.begin(), line.end());
  return keys;
}

// Links held in a map, for dictionaries linked in a test.
class Map_relationship final : public Wexo_ostrel::Geocoding::Relationship {
public:
  explicit Map_relationship(std::vector<std::vector<std::uint32_t>> links)
      : links_(std::move(links))
  {
  }
  std::uint32_t num_ids() override { return static_cast<std::uint32_t>(links_.size()); }
  std::shared_ptr<Wexo_ostrel::Geocoding::Search_results> get_links(std::uint32_t id) override
  {
    return Wexo_ostrel::Geocoding::Search_browser_vector::create(
        id < links_.size() ? links_[id] : std::vector<std::uint32_t>());
  }
  std::uint32_t num_fields() const override { return 0; }
  std::uint32_t get_field(std::uint32_t) const override { throw std::out_of_range("no fields"); }

private:
  std::vector<std::vector<std::uint32_t>> links_;
};

class Table_strategy : public Wexo_ostrel::Geocoding::Search_strategy {
public:
  bool skip = false;
  bool insert = false;
  std::uint32_t max_penalty = 0;
  // Characters accepted besides the case forms; for every input character
  // when keyed by 0.
  std::map<wchar_t, std::wstring> extra;
  std::map<std::uint32_t, std::vector<std::pair<std::wstring, std::uint32_t>>> substitutions;
  std::wstring last_skip;
  // Calls of get_search_vector, and the last skip-stay setting.
  int vectors_asked = 0;
  bool skip_stay = true;

  void get_search_vector(const wchar_t* key, std::uint32_t key_length, std::uint32_t position,
                         Vector& vector) override
  {
    using namespace Wexo_ostrel::Geocoding;
    if (position >= key_length)
      throw std::out_of_range("position past the key");
    ++vectors_asked;
    const auto c =
        static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(key[position]));
    vector.characters = {static_cast<wchar_t>(upper_case(c)), static_cast<wchar_t>(lower_case(c))};
    for (wchar_t k : {key[position], L'\0'}) {
      const auto found = extra.find(k);
      if (found != extra.end())
        vector.characters += found->second;
    }
    std::sort(vector.characters.begin(), vector.characters.end());
    vector.characters.erase(std::unique(vector.characters.begin(), vector.characters.end()),
                            vector.characters.end());
    vector.skip = skip;
    vector.insert = insert;
    const auto at = substitutions.find(position);
    vector.substitutions =
        at == substitutions.end() ? decltype(vector.substitutions)() : at->second;
  }
  std::uint32_t get_max_penalty(std::uint32_t) override { return max_penalty; }
  const wchar_t* get_last_skip_chars() override { return last_skip.c_str(); }
  double get_cost(wchar_t) override { return 1.0; }
  double get_cost(wchar_t a, wchar_t b) override { return a == b ? 0.0 : 1.0; }
  double get_double_cost(wchar_t) override { return 1.0; }
  void set_skip_stay(bool flag) override { skip_stay = flag; }
  void set_spelling_sensitivity(double, bool* changed) override
  {
    if (changed)
      *changed = false;
  }
};

} // namespace dictionary_test
