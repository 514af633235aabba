// How well one candidate record fits one reading of an address. The parser
// walks the reading's tree of result nodes and hands each node to the
// matcher, which compares every mapped component with the record's data
// field and folds the comparisons into one score with the grammar's
// weights: a component of quality q adds weight × (3q − 2), so a perfect
// component adds its weight, a mismatch takes away twice its weight, and a
// score lies between −2 and 1.
//
// The optimistic matcher walks the same tree before the index is searched,
// with no record: each component scores what its search context item can
// still give, and the weights it derives let the search skip combinations
// that cannot beat the best score so far.
//
// Threading: one parser, one thread.
#pragma once

#include "engine/candidate.h"
#include "engine/parse_tree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Geocoding {

class Parser;

// Weighted sums of nested groups of components.
class Score_stack {
public:
  Score_stack() : entries_(1) {}

  void reset_base() { entries_.front() = Entry(); }
  std::size_t depth() const { return entries_.size(); }
  // A component of quality q.
  void add(double weight, double quality)
  {
    entries_.back().sum += weight * (3.0 * quality - 2.0);
    entries_.back().total += weight;
  }
  void open_group() { entries_.emplace_back(); }
  // The group's ratio (1 when nothing in it carried weight) enters its
  // parent with the weight of the group's node.
  void close_group(double weight);
  // sum / total of the innermost group; 0 when nothing was weighed, so that
  // admission and ordering never see a value that fails every comparison.
  double score() const;

private:
  struct Entry {
    double sum = 0.0;
    double total = 0.0;
  };
  std::vector<Entry> entries_;
};

class Result_matcher {
public:
  // parser may be null for walks that meet no mapped component needing a
  // record (the optimistic walk, tests).
  Result_matcher(Parser* parser, std::string name);

  // scores: the candidate's component list, or null to keep none. Throws
  // std::logic_error when a walk was left unbalanced.
  void reset(std::vector<Component_score_info>* scores);
  void start_siblings(const Result_node& node);
  void finish_siblings(const Result_node& node);
  void process_result_node(Result_node& node, bool& descend);
  double get_score() const { return scores_.score(); }
  const std::string& name() const { return name_; }

protected:
  // Steps every walk shares: false when the node is not scored.
  bool should_score_(const Result_node& node, bool& descend);
  static const char* component_name_(const Result_node& node);

  Score_stack scores_;
  std::vector<bool> enabled_;
  std::vector<Component_score_info>* component_scores_ = nullptr;
  Parser* parser_;
  std::string name_;
};

class Optimistic_matcher final : public Result_matcher {
public:
  static constexpr std::uint32_t no_element = 0xFFFFFFFFu;

  struct Field_params {
    std::uint32_t id;
    double score;
  };
  struct Score_params {
    std::uint32_t position;
    double value;
    double weight;
  };

  Optimistic_matcher(Parser* parser, std::string name) : Result_matcher(parser, std::move(name)) {}

  void add_context_element(std::uint32_t id, double score) { elements_.push_back({id, score}); }
  void process_result_node(Result_node& node, bool& descend);
  // The share of the total weight of each context element's first entry,
  // in context order (elements without an entry add nothing), and the
  // share of the entries without an element.
  void get_field_weights(std::vector<double>& weights, double& rest);

  const std::vector<Score_params>& score_entries() const { return entries_; }

private:
  std::vector<Field_params> elements_;
  std::vector<Score_params> entries_;
  std::vector<bool> used_;
};

// The depth-first walk the parser gives a matcher: from the first child of
// node 1, entering children when the matcher asks for it.
template <typename Matcher>
void walk_result_tree(std::vector<Result_node>& nodes, Matcher& matcher)
{
  if (nodes.size() < 2)
    return;
  Result_node* const root = &nodes[1];
  Result_node* node = root->first_child;
  while (node != nullptr && node != root) {
    bool descend = true;
    matcher.process_result_node(*node, descend);
    if (descend && node->first_child != nullptr) {
      matcher.start_siblings(*node);
      node = node->first_child;
      continue;
    }
    while (node != root && node->next_sibling == nullptr) {
      node = node->parent;
      if (node == nullptr || node == root)
        return;
      matcher.finish_siblings(*node);
    }
    node = node->next_sibling;
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
