// Building a dictionary tree's word array from a sorted word list, for
// dictionaries made in memory. Children are written before their parents,
// the end-marker child of a node first, and the root last. The recursion
// goes one level per character of the longest word.
#include "engine/index/dictionary_tree.h"

#include <deque>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Words only appended, in blocks (the deque's), read by position.
class Deque_array final : public Const_array<std::uint32_t> {
public:
  std::uint32_t size() override { return static_cast<std::uint32_t>(words.size()); }
  std::uint32_t at(std::uint32_t index) override { return words[index]; }

  std::deque<std::uint32_t> words;
};

struct Record {
  std::uint32_t first;
  std::uint32_t last;
  std::vector<std::uint32_t> characters;
  std::vector<std::uint32_t> children;

  void add(std::uint32_t c, std::uint32_t child)
  {
    characters.push_back(c);
    children.push_back(child);
  }
};

class Builder {
public:
  Builder(const std::vector<std::wstring>& words, std::deque<std::uint32_t>& out)
      : words_(words), out_(out)
  {
  }

  std::uint32_t append(const Record& r)
  {
    const auto offset = static_cast<std::uint32_t>(out_.size());
    out_.push_back(r.first);
    out_.push_back(r.last);
    out_.push_back(static_cast<std::uint32_t>(r.characters.size()));
    out_.insert(out_.end(), r.characters.begin(), r.characters.end());
    out_.insert(out_.end(), r.children.begin(), r.children.end());
    return offset;
  }

  // The node of the words first..last, whose path is their first depth - 1
  // characters.
  Record build(std::uint32_t first, std::uint32_t last, std::size_t depth)
  {
    Record r{first, last, {}, {}};
    const std::size_t f = depth - 1;
    std::uint32_t group = first;
    if (words_[first].size() < depth) {
      r.add(0, append(Record{first, first, {}, {}}));
      if (first == last)
        return r;
      group = first + 1;
    } else if (first == last) {
      for (std::size_t k = f; k < words_[first].size(); ++k)
        r.add(char_at(first, k), 0);
      return r;
    }
    std::uint32_t g = char_at(group, f);
    for (std::uint32_t i = group + 1; i <= last; ++i) {
      if (words_[i].size() < depth || char_at(i, f) == g)
        continue;
      r.add(g, append(build(group, i - 1, depth + 1)));
      group = i;
      g = char_at(i, f);
    }
    r.add(g, append(build(group, last, depth + 1)));
    return r;
  }

private:
  std::uint32_t char_at(std::uint32_t word, std::size_t k) const
  {
    return k < words_[word].size() ? static_cast<std::uint32_t>(words_[word][k]) : 0;
  }

  const std::vector<std::wstring>& words_;
  std::deque<std::uint32_t>& out_;
};

} // namespace

std::shared_ptr<Const_array<std::uint32_t>> build_word_array(const std::vector<std::wstring>& words)
{
  if (words.empty())
    throw std::invalid_argument("a dictionary needs at least one word");
  auto array = std::make_shared<Deque_array>();
  array->words.push_back(0);
  Builder builder(words, array->words);
  const std::uint32_t root =
      builder.append(builder.build(0, static_cast<std::uint32_t>(words.size() - 1), 1));
  array->words[0] = root;
  return array;
}

} // namespace Geocoding
} // namespace Wexo_ostrel
