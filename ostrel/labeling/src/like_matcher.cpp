// LIKE without recursion: a % remembers where matching can resume one text
// byte further on, and skips ahead over bytes that cannot start a match of
// the element after it. A pattern with a trailing escape character or an
// unclosed set matches nothing, so it is checked once before matching.
#include "labeling/where_clause_nodes.h"

#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Labeling {

namespace {

class Like_matcher {
public:
  Like_matcher(const std::string& pattern, bool has_escape, char escape)
      : pattern_(pattern), has_escape_(has_escape), escape_(escape)
  {
  }

  bool attempt_match(const std::string& text);

private:
  enum Kind { literal, percent, any, set, broken };
  struct Element {
    Kind kind;
    std::size_t length; // pattern bytes
  };

  Element element_at(std::size_t p) const;
  bool matches(std::size_t p, const Element& e, unsigned char c) const;
  bool well_formed() const;
  bool only_percent_from(std::size_t p) const;

  const std::string& pattern_;
  bool has_escape_;
  char escape_;
};

Like_matcher::Element Like_matcher::element_at(std::size_t p) const
{
  const std::size_t n = pattern_.size();
  const char c = pattern_[p];
  if (has_escape_ && c == escape_)
    return p + 1 < n ? Element{literal, 2} : Element{broken, 1};
  if (c == '%')
    return {percent, 1};
  if (c == '_')
    return {any, 1};
  if (c == '[') {
    std::size_t i = p + 1;
    for (;;) {
      if (i >= n)
        return {broken, 1};
      if (pattern_[i] == ']')
        return {set, i + 1 - p};
      if (i + 1 < n && pattern_[i + 1] == '-') {
        if (i + 2 >= n)
          return {broken, 1};
        i += 3;
      } else {
        i += 1;
      }
    }
  }
  return {literal, 1};
}

bool Like_matcher::matches(std::size_t p, const Element& e, unsigned char c) const
{
  switch (e.kind) {
  case literal:
    return static_cast<unsigned char>(pattern_[p + e.length - 1]) == c;
  case any:
    return true;
  case set: {
    const std::size_t end = p + e.length - 1; // the closing bracket
    std::size_t i = p + 1;
    while (i < end) {
      const auto first = static_cast<unsigned char>(pattern_[i]);
      // element_at has found every range whole before the closing bracket.
      if (pattern_[i + 1] == '-') {
        const auto last = static_cast<unsigned char>(pattern_[i + 2]);
        if (c >= first && c <= last)
          return true;
        i += 3;
      } else {
        if (c == first)
          return true;
        i += 1;
      }
    }
    return false;
  }
  default:
    return false;
  }
}

bool Like_matcher::well_formed() const
{
  for (std::size_t p = 0; p < pattern_.size();) {
    const Element e = element_at(p);
    if (e.kind == broken)
      return false;
    p += e.length;
  }
  return true;
}

bool Like_matcher::only_percent_from(std::size_t p) const
{
  for (; p < pattern_.size(); ++p)
    if (pattern_[p] != '%' || (has_escape_ && escape_ == '%'))
      return false;
  return true;
}

bool Like_matcher::attempt_match(const std::string& text)
{
  if (!well_formed())
    return false;
  // SQL: an empty text is matched by a pattern of nothing but %.
  if (text.empty())
    return only_percent_from(0);
  if (pattern_.empty())
    return false;

  const std::size_t pn = pattern_.size();
  const std::size_t tn = text.size();
  std::size_t pp = 0, tp = 0;
  std::vector<std::pair<std::size_t, std::size_t>> alternatives;

  auto resume = [&]() {
    if (alternatives.empty())
      return false;
    pp = alternatives.back().first;
    tp = alternatives.back().second + 1;
    alternatives.pop_back();
    return true;
  };

  for (;;) {
    if (pp == pn) {
      if (tp == tn)
        return true;
      if (!resume())
        return false;
      continue;
    }
    Element e = element_at(pp);
    if (e.kind == percent) {
      std::size_t last_percent = pp;
      while (pp < pn && element_at(pp).kind == percent)
        last_percent = pp++;
      if (pp == pn) {
        tp = tn;
      } else {
        const Element follower = element_at(pp);
        while (tp < tn && !matches(pp, follower, static_cast<unsigned char>(text[tp])))
          ++tp;
        if (tp == tn)
          return false;
        alternatives.emplace_back(last_percent, tp);
      }
    } else {
      if (tp < tn && matches(pp, e, static_cast<unsigned char>(text[tp]))) {
        pp += e.length;
        ++tp;
      } else {
        if (!resume())
          return false;
        continue;
      }
    }
    if (tp == tn)
      return only_percent_from(pp);
  }
}

} // namespace

bool attempt_like_match(const std::string& pattern, const std::string& text, bool has_escape,
                        char escape)
{
  return Like_matcher(pattern, has_escape, escape).attempt_match(text);
}

} // namespace Labeling
} // namespace Wexo_ostrel
