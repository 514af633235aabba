// Xml_string_reader: plain substring searches over the document, with each
// element's content handled as a range of the one text instead of a copy.
// An element's children are found first, and where the run of indexed keys
// begins is then settled by searches per child while they are cheap, the
// rest in one pass over the range: a search per child to the end of the
// range would make a crafted description of many distinct children take
// time quadratic in its size.
#include "map_renderer/tiles/xml_string_reader.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <random>
#include <unordered_map>
#include <vector>

namespace Wexo_ostrel {
namespace Map_renderer {

namespace {

// Position of needle in text[from, end), or npos.
std::size_t find_in(const std::string& text, const std::string& needle, std::size_t from,
                    std::size_t end)
{
  if (from > end || needle.size() > end - from)
    return std::string::npos;
  const std::size_t at = text.find(needle, from);
  return (at == std::string::npos || at + needle.size() > end) ? std::string::npos : at;
}

std::string decode_quotes(std::string value)
{
  static const std::string quot = "&quot;";
  for (std::size_t at = value.find(quot); at != std::string::npos; at = value.find(quot, at + 1))
    value.replace(at, quot.size(), "\"");
  return value;
}

struct Child {
  std::size_t open;
  std::size_t close;
  std::size_t end_tag;
  std::size_t after; // just past the end tag
  std::string tag;
  std::string name;
};

// Polynomial hashes modulo 2^61 - 1 of texts and of ranges of the document;
// a match is always confirmed on the text itself, so the base changes no
// result. It is drawn once per process: with a base known in advance, names
// of equal hashes can be computed, and a file of many such pairs would send
// every child to a search to the range's end, the quadratic time back.
constexpr std::uint64_t hash_modulus = (std::uint64_t{1} << 61) - 1;

std::uint64_t draw_hash_base()
{
  std::uint64_t bits = 0;
  try {
    std::random_device device;
    bits = (std::uint64_t{device()} << 32) ^ device();
  } catch (const std::exception&) {
    // No entropy source: the clock still keeps the base from being known
    // ahead.
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  // A small base would let short texts' hashes stay below the modulus,
  // where they are easier to make equal; [2^20, 2^61 - 2].
  constexpr std::uint64_t lowest = std::uint64_t{1} << 20;
  return lowest + bits % (hash_modulus - 1 - lowest);
}

std::uint64_t hash_base()
{
  static const std::uint64_t base = draw_hash_base();
  return base;
}

std::uint64_t hash_multiply(std::uint64_t a, std::uint64_t b)
{
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  const std::uint64_t folded = static_cast<std::uint64_t>(product & hash_modulus) +
                               static_cast<std::uint64_t>(product >> 61);
  return folded >= hash_modulus ? folded - hash_modulus : folded;
}

// c + base * h: a text is hashed from its last character to its first.
std::uint64_t hash_step(unsigned char c, std::uint64_t h, std::uint64_t base)
{
  const std::uint64_t sum = hash_multiply(h, base) + c + 1u;
  return sum >= hash_modulus ? sum - hash_modulus : sum;
}

std::uint64_t hash_of(const std::string& s, std::uint64_t base)
{
  std::uint64_t h = 0;
  for (std::size_t i = s.size(); i-- > 0;)
    h = hash_step(static_cast<unsigned char>(s[i]), h, base);
  return h;
}

// The hash of text[q, q + n) from the hashes of the text from q and from
// q + n to the end of the range, and base^n.
std::uint64_t hash_between(std::uint64_t from_q, std::uint64_t from_end, std::uint64_t power)
{
  const std::uint64_t tail = hash_multiply(from_end, power);
  return from_q >= tail ? from_q - tail : from_q + hash_modulus - tail;
}

// The places in the range where a candidate text of one hash begins, from
// the last to the first, each linked to the one before it.
struct Candidate {
  std::size_t at;
  std::size_t before; // index of the one before, or npos
};

// Whether needle occurs in text[from, end), the question a child's look-ahead
// asks, answered from the candidates of needle's hash (first: the index of
// the last of them, or npos). Every place needle begins is one of them, and
// the walk passes a candidate of another text only on a hash collision:
// unlike a search of the rest of the range, which a collision used to
// cost, its time stays bounded by the candidates.
bool occurs_from(const std::string& text, const std::string& needle, std::size_t from,
                 std::size_t end, const std::vector<Candidate>& candidates, std::size_t first)
{
  for (std::size_t i = first; i != std::string::npos && candidates[i].at >= from;
       i = candidates[i].before) {
    const std::size_t at = candidates[i].at;
    if (needle.size() <= end - at && text.compare(at, needle.size(), needle) == 0)
      return true;
  }
  return false;
}

// Whether the child's tag, or "<" + name + " ", comes again anywhere after
// it in the range, searched for directly.
bool comes_again(const std::string& text, const Child& child, std::size_t end)
{
  return find_in(text, child.tag, child.after, end) != std::string::npos ||
         find_in(text, "<" + child.name + " ", child.after, end) != std::string::npos;
}

// The index of the first child from first on that begins the run of indexed
// keys (children.size() when none does), for all of them in one backward
// pass over the range. Both texts a child looks for start with "<" and hold
// no ">" but at the tag's end, and a name holds no space, so a text at
// position q can only be the one ending at the first ">" after q, or the
// one ending at the first space or ">" after q when that is a space: one
// candidate of each kind per "<", each hashed in constant time.
std::size_t first_repeated_in_one_pass(const std::string& text, std::size_t begin, std::size_t end,
                                       const std::vector<Child>& children, std::size_t first)
{
  const std::uint64_t base = hash_base();
  std::vector<std::string> spaced(children.size());
  std::vector<std::uint64_t> tag_hashes(children.size());
  std::vector<std::uint64_t> spaced_hashes(children.size());
  // Per hash, the indexes of its last and first candidates so far.
  struct Chain {
    std::size_t last = std::string::npos;
    std::size_t first = std::string::npos;
  };
  std::unordered_map<std::uint64_t, Chain> chains;
  std::vector<Candidate> candidates;
  for (std::size_t i = first; i < children.size(); ++i) {
    spaced[i] = "<" + children[i].name + " ";
    tag_hashes[i] = hash_of(children[i].tag, base);
    spaced_hashes[i] = hash_of(spaced[i], base);
    chains.emplace(tag_hashes[i], Chain());
    chains.emplace(spaced_hashes[i], Chain());
  }
  // The pass runs backward, so each candidate noted is the first so far.
  auto note = [&chains, &candidates](std::uint64_t h, std::size_t q) {
    const auto it = chains.find(h);
    if (it == chains.end())
      return;
    candidates.push_back({q, std::string::npos});
    const std::size_t index = candidates.size() - 1;
    if (it->second.first == std::string::npos)
      it->second.last = index;
    else
      candidates[it->second.first].before = index;
    it->second.first = index;
  };
  std::uint64_t from_here = 0;
  bool has_close = false;
  std::uint64_t after_close = 0;
  std::uint64_t close_power = 1;
  bool has_stop = false;
  bool stop_is_space = false;
  std::uint64_t after_stop = 0;
  std::uint64_t stop_power = 1;
  for (std::size_t q = end; q-- > begin;) {
    const char c = text[q];
    const std::uint64_t after_q = from_here;
    from_here = hash_step(static_cast<unsigned char>(c), from_here, base);
    close_power = hash_multiply(close_power, base);
    stop_power = hash_multiply(stop_power, base);
    if (c == '<') {
      if (has_close)
        note(hash_between(from_here, after_close, close_power), q);
      if (has_stop && stop_is_space)
        note(hash_between(from_here, after_stop, stop_power), q);
    }
    if (c == '>') {
      has_close = true;
      after_close = after_q;
      close_power = base;
    }
    if (c == '>' || c == ' ') {
      has_stop = true;
      stop_is_space = c == ' ';
      after_stop = after_q;
      stop_power = base;
    }
  }
  for (std::size_t i = first; i < children.size(); ++i) {
    const Child& child = children[i];
    if (occurs_from(text, child.tag, child.after, end, candidates, chains[tag_hashes[i]].last) ||
        occurs_from(text, spaced[i], child.after, end, candidates, chains[spaced_hashes[i]].last))
      return i;
  }
  return children.size();
}

// The index of the first child that begins the run of indexed keys. Most
// elements have few children or a run that begins early, which direct
// searches settle faster than hashing the range; once they have read a few
// times the range, the rest is settled in one pass.
std::size_t first_repeated(const std::string& text, std::size_t begin, std::size_t end,
                           const std::vector<Child>& children)
{
  std::size_t budget = 4 * (end - begin);
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::size_t cost = 2 * (end - children[i].after);
    if (cost > budget)
      return first_repeated_in_one_pass(text, begin, end, children, i);
    budget -= cost;
    if (comes_again(text, children[i], end))
      return i;
  }
  return children.size();
}

} // namespace

bool Xml_string_reader::parse_xml(const std::string& text, Property_set& set)
{
  for (const std::string& key : set.names())
    set.remove(key);
  std::size_t begin = 0;
  const std::size_t declaration = text.find("?>");
  if (declaration != std::string::npos)
    begin = declaration + 1;
  return parse_node_(text, begin, text.size(), std::string(), set, 0);
}

bool Xml_string_reader::parse_node_(const std::string& text, std::size_t begin, std::size_t end,
                                    const std::string& prefix, Property_set& set, int depth)
{
  if (depth >= max_depth)
    return false;
  // The children up to the first that cannot be read; those before it are
  // still stored, and the stop then reported.
  std::vector<Child> children;
  bool complete = true;
  for (std::size_t p = begin;;) {
    const std::size_t open = find_in(text, "<", p, end);
    if (open == std::string::npos)
      break;
    const std::size_t close = find_in(text, ">", open + 1, end);
    if (close == std::string::npos) {
      complete = false;
      break;
    }
    std::string tag = text.substr(open, close - open + 1);
    const std::size_t space = tag.find(' ');
    std::string name = tag.substr(1, (space == std::string::npos ? tag.size() - 1 : space) - 1);
    const std::size_t end_tag = find_in(text, "</" + name + ">", close + 1, end);
    if (end_tag == std::string::npos) {
      complete = false;
      break;
    }
    p = end_tag + name.size() + 3;
    children.push_back({open, close, end_tag, p, std::move(tag), std::move(name)});
  }
  // The first of a run is known by a later sibling of its tag or name; from
  // it on every child is numbered.
  const std::size_t repeated_from = first_repeated(text, begin, end, children);
  int index = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Child& child = children[i];
    std::string key = prefix + "/" + child.name;
    if (i >= repeated_from)
      key += "/" + std::to_string(index++);
    const std::size_t content = child.close + 1;
    if (find_in(text, "<", content, child.end_tag) == std::string::npos)
      set.set_property(key, Variant(decode_quotes(text.substr(content, child.end_tag - content))));
    else if (!parse_node_(text, content, child.end_tag, key, set, depth + 1))
      return false;
  }
  return complete;
}

} // namespace Map_renderer
} // namespace Wexo_ostrel
