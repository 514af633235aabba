// Turning a complete reading into candidates. Each alternative's value is
// evaluated once, on demand, and cached in its closing stack entry; a named
// search turns its dictionary hits into records once per parse, scores
// every record against the reading and keeps the candidates its list
// admits.
#include "engine/parser.h"

#include "common/exception.h"
#include "engine/candidate_formatter.h"
#include "engine/charset.h"
#include "engine/configuration.h"
#include "engine/result_evaluator.h"
#include "engine/result_matcher.h"
#include "engine/search_context_array.h"
#include "engine/text_variants.h"
#include "engine/virtual_row.h"
#include "geocoding/variant.h"

#include <cwctype>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

// Being noreturn, it lets get_candidates use its search pointer after the null check without
// another branch.
[[noreturn]] void internal_error()
{
  throw Common::Internal_error_exception("", Common::component_geocoding);
}

// Disposes the named searches' intermediate results however the
// evaluation of a parse ends.
class Dispose_guard {
public:
  explicit Dispose_guard(Search_context_array* contexts) : contexts_(contexts) {}
  // A copy would dispose the same results a second time when it went out of scope.
  Dispose_guard(const Dispose_guard&) = delete;
  Dispose_guard& operator=(const Dispose_guard&) = delete;
  ~Dispose_guard()
  {
    // The pointer is null when the parser has no search contexts; there is then nothing to
    // dispose.
    if (contexts_ != nullptr)
      contexts_->dispose_intermediate_result();
  }

private:
  Search_context_array* contexts_;
};

} // namespace

// Evaluates the start symbol's frame, entry 1, and adds the candidates it yields, single or in an
// array, to results_. Values of other types are passed over. It returns true even when nothing was
// added.
bool Parser::process_parse_result_()
{
  Dispose_guard guard(search_contexts_.get());
  const std::size_t before = results_.candidates.size();
  Parser_state_result* result = nullptr;
  if (get_node_result(1, &result) && result != nullptr) {
    // The last argument is worked out afresh for each candidate, and the comparison is strict:
    // with max_candidates_ at 200 it is still false at 200 entries and true from 201.
    auto add = [this](const Variant& v) {
      if (v.type() == Variant_type::candidate)
        results_.push_back(v.get_candidate(), best_only_,
                           max_candidates_ < results_.candidates.size());
    };
    if (result->value.type() == Variant_type::candidate) {
      add(result->value);
    } else if (result->value.type() == Variant_type::array) {
      for (const Variant& item : result->value.get_array())
        add(item);
    }
  }
  if (results_.candidates.size() > before)
    results_.remove_duplicates(!best_only_);
  return true;
}

// Finds the value of the frame at index through its closing entry, the one just before the frame's
// next sibling. For a frame at 1 whose next is 5, that is entry 4. On false, out is left
// untouched.
bool Parser::get_node_result(std::uint32_t index, Parser_state_result** out)
{
  for (;;) {
    if (index >= stack_.size())
      return false;
    const Parse_state& entry = stack_[index];
    // A child index outside the stack, such as no_entry, means there is no frame to evaluate.
    const std::uint32_t child = entry.first_child;
    if (child >= stack_.size())
      return false;
    // Zero is refused because end - 1 would wrap around. end may equal the stack size; the closing
    // entry is then the last one.
    const std::uint32_t end = entry.next;
    if (end == 0 || end > stack_.size())
      return false;
    Parse_state& closing = stack_[end - 1];
    const Result_evaluator* evaluator =
        closing.state != nullptr ? closing.state->evaluator.get() : nullptr;
    if (evaluator != nullptr) {
      // The result is stored before the evaluator runs and stays there, so later requests get the
      // same one. Formatting happens inside this branch too, hence once per evaluation and not per
      // request.
      if (closing.result == nullptr) {
        Parser_state_result& made = closing.make_result();
        // The evaluator belongs to the grammar's state, not to this entry, so it must be pointed
        // at this parser, entry and property set before its value is read.
        auto& e = const_cast<Result_evaluator&>(*evaluator);
        e.set_parser_state(this, end - 1);
        e.set_property_set(&made.properties);
        if (e.value() != nullptr)
          e.value()->get_value(made.value);
        auto format = [&](const Variant& v) {
          if (v.type() == Variant_type::candidate)
            format_candidate_(v.get_candidate(), e.formatter(), e.address_type());
        };
        if (made.value.type() == Variant_type::candidate)
          format(made.value);
        else if (made.value.type() == Variant_type::array)
          for (const Variant& item : made.value.get_array())
            format(item);
      }
      *out = stack_[end - 1].result;
      // With end at 5, a child at 2 whose next is 4 is the only one and the loop goes on with it.
      // If its next is 3, there is a second child and no single value can stand for the frame.
      return true;
    }
    // Without an evaluator a frame with exactly one child stands for it.
    if (stack_[child].next != end - 1)
      return false;
    index = child;
  }
}

void Parser::format_candidate_(const std::shared_ptr<Candidate>& candidate,
                               Candidate_formatter* formatter, const std::string& address_type)
{
  if (!candidate)
    return;
  candidate->set_virtual_row(query_processor_);
  // The type is widened byte by byte without decoding, so only plain ASCII comes out intact. It is
  // set before the formatter runs, which can therefore read it.
  if (!address_type.empty())
    candidate->set_property("Addr_type",
                            Variant(std::wstring(address_type.begin(), address_type.end())));
  if (formatter != nullptr)
    formatter->format_candidate(candidate);
}

// Gives the value of the n-th child of the frame that holds state_index, counting from 1: n = 3
// follows next twice from the first child, and 0 acts like 1. False means only that state_index is
// out of range; a child beyond the stack gives an empty Variant and true.
bool Parser::get_parsed_terminal(std::uint32_t state_index, std::uint32_t n, Variant& out)
{
  if (state_index >= stack_.size())
    return false;
  const std::uint32_t frame = stack_[state_index].parent;
  std::uint32_t child = stack_[frame].first_child;
  for (std::uint32_t k = 1; k < n && child < stack_.size(); ++k)
    child = stack_[child].next;
  out = Variant();
  if (child >= stack_.size())
    return true;
  Parser_state_result* result = nullptr;
  if (get_node_result(child, &result) && result != nullptr) {
    out = result->value;
    return true;
  }
  // Without an evaluated result the child's raw text is used, from its position up to the next
  // entry's. When the next entry reads another input, the two pointers belong to different
  // buffers, and the value is an empty string.
  const Parse_state& entry = stack_[child];
  const std::uint32_t next = entry.next;
  const wchar_t* from = entry.position;
  const wchar_t* to = next < stack_.size() ? stack_[next].position : nullptr;
  if (from != nullptr && to != nullptr && to > from && stack_[next].input == entry.input)
    out = Variant(std::wstring(from, to));
  else
    out = Variant(std::wstring());
  return true;
}

void Parser::get_candidates(const std::string& name, bool own_values, Candidate_list& out)
{
  Named_search* search = search_contexts_ ? search_contexts_->find_named_search(name) : nullptr;
  if (search == nullptr)
    internal_error();
  // Once the list holds candidates it is returned as it is, so own_values has no effect on later
  // calls for the same name.
  if (search->results->candidates.empty())
    generate_search_candidates_(*search, own_values);
  out = search->results->candidates;
}

void Parser::initialize_candidate_(std::shared_ptr<Candidate>& out,
                                   const std::shared_ptr<Database_record>& record,
                                   const std::shared_ptr<Virtual_row_impl>& row)
{
  out = std::make_shared<Candidate>();
  out->set_record(record);
  out->set_virtual_row(row);
  // The record must be set before this, because the row is pointed at the candidate's own record
  // and properties.
  if (row)
    row->set_data(out->get_record(), out->get_properties());
}

// Builds the result tree once, then for each intermediate result of the context walks that tree
// with the matcher for every record the cursor delivers. The score, rank and extent test follow,
// and search.results decides whether the candidate is kept.
void Parser::generate_search_candidates_(Named_search& search, bool own_values)
{
  const bool optimistic = best_only_ && !own_values;
  Search_context& context = *search.context;
  if (!context.prepare_context())
    return;
  std::vector<Result_node> tree;
  generate_parse_result_tree(stack_, tree);
  Optimistic_matcher guess(this, search.name);
  Result_matcher matcher(this, search.name);
  double loss = 0.0;
  // When only the best answers are wanted, a first walk over the tree estimates field weights and
  // a loss, which let the context limit its work. The limit lies below the best score by that
  // loss: 0.9 with a loss of 0.1 gives 0.8.
  if (optimistic) {
    int id = 0;
    double score = 0.0;
    for (std::uint32_t i = 0; context.get_context(i, &id, &score); ++i)
      guess.add_context_element(static_cast<std::uint32_t>(id), score);
    guess.reset(nullptr);
    walk_result_tree(tree, guess);
    std::vector<double> weights;
    guess.get_field_weights(weights, loss);
    context.set_context_weights(weights.data(), static_cast<std::uint32_t>(weights.size()));
    context.set_score_limit(best_score_ - loss);
  }
  const Envelope_filter filter(extent_, spatial_reference_);
  const Ranking_strategy* ranking = configuration_->mapping_schema().ranking_strategy.get();
  Parser_results_array& list = *search.results;
  std::shared_ptr<Candidate> candidate;
  bool kept = true;
  while (context.finilize_intermediate_result()) {
    bool rose = false;
    std::shared_ptr<Record_cursor> cursor = context.get_result(extent_);
    // No cursor for this intermediate result only skips it; the loop goes on to the next one.
    if (!cursor)
      continue;
    cursor->reset();
    std::shared_ptr<Database_record> record;
    while (cursor->next(record)) {
      // A candidate the list turned down is used again for the next record. One that was kept must
      // not be, since the list still refers to it. The geometry is cleared so that the previous
      // record's does not carry over.
      if (!candidate || own_values || kept)
        candidate = std::make_shared<Candidate>();
      else
        candidate->set_geometry(nullptr);
      // Set before the extent test, so that a record skipped there also leaves its candidate free
      // for reuse.
      kept = false;
      query_processor_->set_data(record, candidate->get_properties());
      // A reused candidate still holds the previous record's component scores; they go before the
      // matcher writes new ones.
      candidate->get_component_scores().clear();
      matcher.reset(&candidate->get_component_scores());
      walk_result_tree(tree, matcher);
      const double score = matcher.get_score();
      candidate->set_score(score);
      if (score > best_score_) {
        best_score_ = score;
        rose = true;
      }
      candidate->set_virtual_row(query_processor_);
      if (ranking != nullptr)
        ranking->calculate_rank(record, candidate);
      candidate->set_original_record(record);
      if (own_values) {
        candidate->set_record(record);
      } else {
        // The row moves on to the next record; the candidate keeps the place
        // of this one, which tells it apart from the others.
        candidate->set_record(query_processor_);
        candidate->set_geometry(candidate->get_geometry());
      }
      if (filter.has_extent() && !filter.filter(candidate->get_geometry()))
        continue;
      if (own_values) {
        // This branch never sets stop_ itself; it only heeds one that is already set.
        kept = list.push_back(candidate, false, false);
        if (stop_)
          return;
        continue;
      }
      kept = list.push_back(candidate, optimistic, max_candidates_ < results_.candidates.size());
      // With perfect_count at 2, another score of 1.0 lets the search go on, while 0.97 ends it.
      // Otherwise both limits must be reached: with limits of 20 and 200, 25 perfect ones among
      // 150 candidates are not enough.
      if (optimistic)
        stop_ = score < 1.0 && list.perfect_count > 1;
      else
        stop_ = list.perfect_count >= max_perfect_candidates_ &&
                list.candidates.size() >= max_candidates_;
      if (stop_)
        return;
    }
    if (optimistic && !rose)
      context.set_score_limit(best_score_ - loss);
  }
}

// Node i stands for stack entry i, so the entries' indices turn directly into pointers. Those
// point into the nodes vector, which must not grow afterwards.
void Parser::generate_parse_result_tree(const std::vector<Parse_state>& stack,
                                        std::vector<Result_node>& nodes)
{
  nodes.clear();
  nodes.reserve(stack.size());
  for (std::size_t i = 0; i < stack.size(); ++i) {
    nodes.emplace_back(stack[i]);
    nodes.back().index = static_cast<std::uint32_t>(i);
  }
  const std::size_t count = nodes.size();
  // Links are made in a second pass, when all nodes exist. An index at or past count, such as
  // no_entry, leaves the pointer null. Entry 0 gets no links of its own.
  for (std::size_t i = 1; i < count; ++i) {
    Result_node& node = nodes[i];
    const Parse_state& entry = stack[i];
    if (entry.first_child < count)
      node.first_child = &nodes[entry.first_child];
    if (entry.next < count)
      node.next_sibling = &nodes[entry.next];
    if (entry.parent < count)
      node.parent = &nodes[entry.parent];
    // Leading white space is dropped from the node, while its end is the next sibling's untrimmed
    // position. In "12 Main", a node starting at offset 2 moves to 3. If the sibling does not
    // start later than that, the span is empty.
    const wchar_t* p = node.parse.position;
    while (p != nullptr && *p != 0 && std::iswspace(static_cast<std::wint_t>(*p)))
      ++p;
    node.parse.position = p;
    const wchar_t* following = entry.next < count ? stack[entry.next].position : nullptr;
    node.end = following != nullptr && following > p ? following : p;
  }
  if (count < 2)
    return;

  // Depth first from the start symbol's first child, children before
  // siblings; each frame whose state has separators applies them below it.
  // A well-formed stack visits every node once; the step bound keeps a
  // malformed one from looping.
  Result_node* const root = &nodes[1];
  // The null at the bottom stands for no separators and is never popped, so back() is valid
  // throughout.
  std::vector<const Charset*> sets(1, nullptr);
  auto own_set = [](const Result_node* n) {
    return n->parse.state != nullptr ? n->parse.state->separators.get() : nullptr;
  };
  Result_node* node = root->first_child;
  for (std::size_t steps = 0; node != nullptr && node != root && steps < 4 * count; ++steps) {
    // Called before the node's own set is pushed, because that set applies to its children and not
    // to itself.
    node->initialize(sets.back());
    if (node->first_child != nullptr && node->first_child != root) {
      if (const Charset* s = own_set(node))
        sets.push_back(s);
      node = node->first_child;
      continue;
    }
    // Climbs until a node with a sibling is found. Each frame climbed into that had pushed a set
    // pops it again, so the sibling gets the set of the frame it lies in.
    while (node != nullptr && node != root && node->next_sibling == nullptr) {
      node = node->parent;
      if (node != nullptr && node != root && own_set(node) != nullptr && sets.size() > 1)
        sets.pop_back();
    }
    if (node == nullptr || node == root)
      break;
    node = node->next_sibling;
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
