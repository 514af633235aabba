// The parse loop: the grammar is walked depth first over the input, every
// step recorded on the parse stack, and backtracking steps back through
// the stack to the last place where another alternative or another
// dictionary match can be tried. Dictionary searches of indexed and
// optimized symbols are kept on the side, so that a retry continues a
// search instead of repeating it.
#include "engine/parser.h"

#include "common/exception.h"
#include "engine/charset.h"
#include "engine/index/data_manager.h"
#include "engine/index/dictionary.h"
#include "engine/regexp.h"
#include "engine/search_context_array.h"
#include "engine/search_strategy_impl.h"
#include "engine/text_variants.h"
#include "geocoding/character_tables.h"

#include <cwctype>
#include <stdexcept>

namespace Wexo_ostrel {
namespace Geocoding {

namespace {

bool is_white_space(wchar_t c)
{
  // The ASCII range is answered here without the locale: the space and the codes from tab to
  // carriage return. Other characters are left to iswspace.
  if (c < 128)
    return c == L' ' || (c >= L'\t' && c <= L'\r');
  return std::iswspace(static_cast<std::wint_t>(c)) != 0;
}

// Folds one character for the comparison of literals in match_terminal_, which ignores case by
// folding both sides.
std::uint32_t upper(wchar_t c)
{
  return upper_case(static_cast<std::uint32_t>(c));
}

[[noreturn]] void internal_error()
{
  throw Common::Internal_error_exception("", Common::component_geocoding);
}

} // namespace

// The terminator counts as a separator, so a word at the end of the text is closed like one before
// a space. Loops that skip separators must therefore test for 0 themselves, or they would run past
// the end. A separator set adds to white space and never replaces it.
bool Parser::is_separator_(wchar_t c) const
{
  if (c == 0 || is_white_space(c))
    return true;
  return cursor_.separators != nullptr &&
         cursor_.separators->contains(static_cast<std::uint32_t>(c));
}

// The state's own mode wins. A state that inherits takes the mode the cursor carries, which
// check_post_separators_ or close_frame_ left there after the symbol before.
std::uint8_t Parser::effective_mode_() const
{
  const std::uint8_t own = cursor_.state != nullptr ? cursor_.state->separator_mode : 3;
  return own == inherit_separator_mode ? cursor_.separator_mode : own;
}

bool Parser::skip_separators_()
{
  const std::uint8_t mode = effective_mode_();
  auto advance = [this] {
    while (*cursor_.position != 0 && is_separator_(*cursor_.position))
      ++cursor_.position;
  };
  // Mode 0 forbids a separator at the cursor, and so also fails at the end of the text. Mode 1
  // demands one, modes 2 and 3 skip whatever is there.
  switch (mode) {
  case 0:
    return !is_separator_(*cursor_.position);
  case 1:
    // The separator may already have been read by the symbol before, hence the look at the
    // previous character. At the first character this reads the space at element 0, so the start
    // of the text passes.
    if (!is_separator_(*cursor_.position) && !is_separator_(cursor_.position[-1]))
      return false;
    advance();
    return true;
  case 2:
  case 3:
    advance();
    return true;
  default:
    return true;
  }
}

// c is the character right after the match. The mode is stored in the cursor only on success,
// where a following state that inherits picks it up. With mode 1, "Main" before "Mainz" fails on
// the z, while "Main" at the end of the text passes on the terminator.
bool Parser::check_post_separators_(wchar_t c)
{
  const std::uint8_t mode = cursor_.state->post_separator_mode;
  if (mode == 0 && is_separator_(c))
    return false;
  if (mode == 1 && !is_separator_(c))
    return false;
  cursor_.separator_mode = mode;
  return true;
}

// Walks elements and text side by side without ever going back. A repeat element stands after the
// element it repeats, which has then matched once already. For the character a and a repeat on
// "aab", the first a matches, the repeat takes the second, b ends the repeat, and the cursor is
// left on b. On failure the cursor may have moved; parse() restores it from the leaf entry.
bool Parser::match_pattern_(const Regexp& pattern)
{
  const auto& items = pattern.elements();
  const auto& sets = pattern.charsets();
  auto accepts = [&](const Regexp::Element& item, wchar_t x) {
    switch (item.kind) {
    case Regexp::any:
      return true;
    case Regexp::character:
      return static_cast<std::uint32_t>(x) == item.value;
    case Regexp::character_class:
      return item.value < sets.size() && sets[item.value].contains(static_cast<std::uint32_t>(x));
    default:
      return false;
    }
  };
  std::size_t i = 0;
  while (i < items.size()) {
    const wchar_t x = *cursor_.position;
    const Regexp::Element& item = items[i];
    // At the terminator the match succeeds only on an end element or on a repeat that is the last
    // element. An end element met while text remains fails, because accepts refuses it.
    if (x == 0) {
      if (item.kind == Regexp::end)
        return true;
      return item.kind == Regexp::repeat && i + 1 == items.size();
    }
    bool matched = false;
    if (item.kind == Regexp::repeat)
      matched = i > 0 && accepts(items[i - 1], x);
    else
      matched = accepts(item, x);
    if (matched) {
      ++cursor_.position;
      // A repeat keeps its place after a match, so that it can take the next character too.
      if (item.kind != Regexp::repeat)
        ++i;
    } else if (item.kind == Regexp::repeat) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// Expects the entry pushed by push_leaf_: on failure the cursor may already have moved past
// separators or pattern text, and the caller pops the entry to restore it.
bool Parser::match_terminal_()
{
  const wchar_t* start = cursor_.position;
  if (!skip_separators_())
    return false;
  const Symbol& symbol = *cursor_.state->symbol;
  if (symbol.pattern) {
    // A literal that begins with 0xFFFF matches the end of the text and consumes nothing. It is
    // tested before the ordinary comparison, which would look for that character in the text.
    if (!match_pattern_(*symbol.pattern))
      return false;
  } else if (!symbol.literal.empty() && symbol.literal[0] == static_cast<wchar_t>(0xFFFF)) {
    if (*cursor_.position != 0)
      return false;
  } else {
    const wchar_t* p = cursor_.position;
    for (const wchar_t c : symbol.literal) {
      if (c == 0)
        break;
      if (*p == 0 || upper(c) != upper(*p))
        return false;
      ++p;
    }
    cursor_.position = p;
  }
  // The span tested includes the separators skipped before the symbol. If it is empty or only
  // white space, the check after the symbol is left out and the cursor keeps its separator mode. A
  // skipped comma counts as text here, even where the separator set contains it.
  bool blank = true;
  for (const wchar_t* p = start; p < cursor_.position && blank; ++p)
    blank = is_white_space(*p);
  return blank || check_post_separators_(*cursor_.position);
}

void Parser::match_dictionary_(Dictionary& dictionary, std::uint32_t length, Indexes_result& saved)
{
  // The marks of the characters matched, from the cursor on: a character
  // that a synonym wrote is matched exactly.
  const std::uint32_t at =
      static_cast<std::uint32_t>(cursor_.position - cursor_.input->text.data());
  // One mark more than length, so the mask also covers the character after the matched stretch,
  // which may be the terminator.
  std::unique_ptr<bool[]> mask(new bool[length + 1]);
  for (std::uint32_t k = 0; k <= length; ++k)
    mask[k] = cursor_.input->flags[at + k] != 0;
  dictionary.match(cursor_.position, length, mask.get(), exact_presearch_, search_strategy_.get(),
                   false, &saved.browser);
}

// Delivers the next match into current_match_, which stays as it was when nothing is left. With
// variants, the running browser is used up first, then each further variant of the text starts a
// search of its own. The first call finds no browser and so begins with the first variant.
bool Parser::next_indexed_match_(Indexes_result& saved, Dictionary& dictionary)
{
  Match_result_item item;
  if (saved.variants) {
    for (;;) {
      if (saved.browser && saved.browser->next(&item)) {
        current_match_ = item;
        return true;
      }
      saved.browser.reset();
      // Checked only between variants: matches of the search already running are still handed out
      // after a perfect result.
      if (best_only_ && results_.perfect_count > 0)
        return false;
      std::uint32_t length = 0;
      if (!saved.variants->get_next(&length))
        return false;
      match_dictionary_(dictionary, length, saved);
    }
  }
  if (saved.browser && saved.browser->next(&item)) {
    current_match_ = item;
    return true;
  }
  return false;
}

// Each indexed match on the current path keeps one entry in indexes_results_, the innermost at the
// back. A first try adds an entry, a retry continues the last one, and failure removes it, so the
// entries stay in step with the parse stack.
bool Parser::match_indexed_non_terminal_(bool retry)
{
  if (!skip_separators_()) {
    if (retry && !indexes_results_.empty())
      indexes_results_.pop_back();
    return false;
  }
  const Symbol& symbol = *cursor_.state->symbol;
  if (!retry) {
    indexes_results_.emplace_back();
    if (symbol.synonyms != nullptr && !exact_presearch_)
      indexes_results_.back().variants = std::make_unique<Text_variants>(
          cursor_.input, cursor_.position, symbol.synonyms, cursor_.separators,
          Synonym_items_enumerator::own_and_primary);
  }
  if (indexes_results_.empty())
    internal_error();
  const auto found = dictionaries_.find(static_cast<std::uint32_t>(symbol.dictionary_index));
  if (symbol.dictionary_index < 0 || found == dictionaries_.end() || !found->second)
    internal_error();
  Dictionary& dictionary = *found->second;
  Indexes_result& saved = indexes_results_.back();
  // Without variants there is a single search over the rest of the text, started on the first try
  // only. With variants, next_indexed_match_ starts the searches.
  if (!retry && !saved.variants) {
    std::uint32_t length = 0;
    while (cursor_.position[length] != 0)
      ++length;
    match_dictionary_(dictionary, length, saved);
  }
  // A match whose following character breaks the separator rule is passed over and the next one
  // tried. end_position counts from the cursor, so the cursor must not move before a match is
  // accepted.
  for (;;) {
    if (!next_indexed_match_(saved, dictionary)) {
      indexes_results_.pop_back();
      return false;
    }
    const wchar_t* end = cursor_.position + current_match_.end_position;
    if (check_post_separators_(*end)) {
      cursor_.position = end;
      return true;
    }
  }
}

// Narrows the innermost search by the records of the match just found. If nothing is left the
// context is popped again at once, so a context stays pushed only for a match that stands, and
// backtrack_ pops exactly that one.
bool Parser::push_search_context_()
{
  Named_search* search = search_stack_.back();
  const Symbol& symbol = *cursor_.state->symbol;
  std::shared_ptr<Dictionary>& dictionary =
      dictionaries_[static_cast<std::uint32_t>(symbol.dictionary_index)];
  const std::uint32_t field = dictionary ? dictionary->get_field_id() : 0;
  search->context->push_context(current_match_.records, field);
  const bool has = search->context->has_result();
  if (!has)
    search->context->pop_context();
  return has;
}

// Undoes push_search_context_ and must run while the leaf's own search is still on top of
// search_stack_.
void Parser::pop_search_context_()
{
  search_stack_.back()->context->pop_context();
}

// The match handle holds where the dictionary search stands. An accepted match saves it in
// match_handles_; a retry takes it off again and asks for the next match from there. When the
// search runs dry the handle is not put back.
bool Parser::match_optimized_non_terminal_(bool retry)
{
  if (!skip_separators_())
    return false;
  const Terminal_dictionary& dictionary = *cursor_.state->symbol->dictionary;
  Grammar_dictionary<Symbol>::Match_handle handle;
  if (retry && !match_handles_.empty()) {
    handle = std::move(match_handles_.back());
    match_handles_.pop_back();
  } else {
    handle.start = cursor_.position;
    handle.position = cursor_.position;
  }
  const std::uint8_t post = cursor_.state->post_separator_mode;
  while (dictionary.match(handle)) {
    const wchar_t* p = handle.position;
    const wchar_t* s = handle.start;
    bool accepted = false;
    // In mode 1 a match that stops inside a word is skipped and the search goes on. An empty match
    // passes without a look at the next character and leaves the cursor's separator mode alone.
    if (post == 1) {
      if (p == s) {
        cursor_.position = s;
        accepted = true;
      } else if (!is_separator_(*p)) {
        continue;
      } else {
        cursor_.position = p;
        accepted = check_post_separators_(*p);
      }
      if (!accepted)
        continue;
    } else {
      cursor_.position = p;
      accepted = p == s || check_post_separators_(*p);
      if (!accepted)
        return false;
    }
    match_handles_.push_back(std::move(handle));
    return true;
  }
  return false;
}

// The answer depends on the best score so far, so an alternative open early in the walk may be
// skipped later. A conditional one with threshold 0.8 is walked while the best is 0.7 and skipped
// at 0.85. A threshold of -1.0 means none is set, and minimum_match_score_, a percentage, takes
// its place: 80 skips from 0.8 on.
bool Parser::should_skip_alternative_(const Alternative* a) const
{
  if (!a->enabled)
    return true;
  if (extent_ == nullptr && a->needs_extent)
    return true;
  if (!a->conditional)
    return false;
  // With no candidates best_score holds no real score, so 0 stands in for it.
  const double best = results_.candidates.empty() ? 0.0 : results_.best_score;
  if (a->threshold != -1.0)
    return a->threshold <= best;
  return best >= minimum_match_score_ / 100.0;
}

const Alternative* Parser::first_alternative_(const Symbol& symbol) const
{
  for (const Alternative* a = symbol.alternatives.get(); a != nullptr; a = a->next.get())
    if (!should_skip_alternative_(a))
      return a;
  return nullptr;
}

// Records the cursor as it is before the symbol is matched, so that pop_into_cursor_ can undo the
// attempt. A leaf has no children, and its next is the index right after its own: with five
// entries on the stack it becomes entry 5 with next 6.
void Parser::push_leaf_()
{
  Parse_state entry(cursor_);
  entry.parent = current_frame_;
  entry.next = static_cast<std::uint32_t>(stack_.size()) + 1;
  entry.first_child = none;
  stack_.push_back(std::move(entry));
}

// Opens a symbol whose alternatives are walked as children. The children follow directly on the
// stack, so first_child is the index after the frame's own; next stays none until close_frame_
// knows where the children end.
void Parser::push_frame_()
{
  Parse_state entry(cursor_);
  entry.parent = current_frame_;
  entry.next = none;
  entry.first_child = static_cast<std::uint32_t>(stack_.size()) + 1;
  current_frame_ = static_cast<std::uint32_t>(stack_.size());
  stack_.push_back(std::move(entry));
}

// Adds a closing entry that keeps the cursor at the end of the alternative, from where backtrack_
// re-enters the frame. For frame 5 with children 6 and 7, the closing entry is 8 and the frame's
// next becomes 9.
void Parser::close_frame_()
{
  const std::uint32_t f = current_frame_;
  Parse_state entry(cursor_);
  entry.parent = f;
  entry.next = none;
  entry.first_child = none;
  stack_.push_back(std::move(entry));
  // Taken only after the push, which may move the stack's entries and would leave an earlier
  // reference dangling.
  Parse_state& frame = stack_[f];
  frame.next = static_cast<std::uint32_t>(stack_.size());
  current_frame_ = frame.parent;
  const State* state = frame.state;
  if (!state->search_name.empty() && !search_stack_.empty())
    search_stack_.pop_back();
  if (state->post_separator_mode != inherit_separator_mode) {
    // Only a frame that read some text hands its mode on.
    bool text = false;
    // Positions can be compared only within one buffer. A frame that went on to another input
    // counts as having read text.
    if (frame.input == cursor_.input)
      for (const wchar_t* p = frame.position; p < cursor_.position && !text; ++p)
        text = !is_white_space(*p);
    else
      text = true;
    if (text)
      cursor_.separator_mode = state->post_separator_mode;
  }
  cursor_.state = state + 1;
}

// Callers that cross a frame boundary set current_frame_ from cursor_.parent afterwards; this
// restores only the cursor.
void Parser::pop_into_cursor_()
{
  Parse_state& top = stack_.back();
  cursor_.state = top.state;
  cursor_.position = top.position;
  cursor_.input = top.input;
  cursor_.separator_mode = top.separator_mode;
  cursor_.separators = top.separators;
  cursor_.parent = top.parent;
  cursor_.next = top.next;
  cursor_.first_child = top.first_child;
  stack_.pop_back();
}

// Starts from the state that failed and undoes the symbols before it one by one. It returns true
// with the cursor on the state to walk next: either the first state of another alternative, or a
// dictionary symbol with its retry flag set. False means the outermost level has no alternative
// left.
bool Parser::backtrack_()
{
  retry_indexed_ = false;
  retry_optimized_ = false;
  for (;;) {
    const State* s = cursor_.state;
    // The state being given up opened its search when it was entered, so that search goes first;
    // whatever lies below belongs to earlier symbols.
    if (!s->search_name.empty() && !search_stack_.empty()) {
      search_stack_.pop_back();
      search_contexts_->discard_named_search(s->search_name);
    }
    const State* p = s - 1;
    const Alternative* owner = p->owner;
    // The first entry of states only marks the front. Reaching it means every symbol of this
    // alternative has been undone, and the top of the stack is the frame itself.
    if (owner != nullptr && p == owner->states.data()) {
      for (const Alternative* a = owner->next.get(); a != nullptr; a = a->next.get())
        if (!should_skip_alternative_(a)) {
          cursor_.state = a->first_state();
          // The new alternative must start with the mode the frame was entered with, not the one
          // the failed alternative left behind.
          cursor_.separator_mode = stack_.back().separator_mode;
          return true;
        }
      if (stack_.back().parent == 0)
        return false;
      pop_into_cursor_();
      current_frame_ = cursor_.parent;
      continue;
    }
    const Symbol* symbol = p->symbol;
    if (symbol == nullptr)
      internal_error();
    switch (symbol->type) {
    case Symbol::input:
      pop_into_cursor_();
      break;
    case Symbol::terminal:
      pop_into_cursor_();
      current_frame_ = cursor_.parent;
      break;
    case Symbol::non_terminal: {
      const bool leaf = symbol->indexed || symbol->dictionary;
      // A plain symbol's frame popped its search when it closed; a leaf's
      // search stayed open.
      if (!leaf && !p->search_name.empty())
        if (Named_search* search = search_contexts_->find_named_search(p->search_name))
          search_stack_.push_back(search);
      // For a plain symbol this removes the closing entry and puts the cursor at the end of its
      // alternative, so the loop goes on backwards through the children. For a leaf it returns to
      // the leaf's own state.
      pop_into_cursor_();
      current_frame_ = cursor_.parent;
      if (symbol->indexed) {
        pop_search_context_();
        retry_indexed_ = true;
        return true;
      }
      if (symbol->dictionary) {
        retry_optimized_ = true;
        return true;
      }
      break;
    }
    default:
      throw std::runtime_error("Invalid grammar symbol type");
    }
  }
}

// Needs cursor_, current_frame_ and stack_ set up beforehand, as the first step already reads
// them. Returns the answer of process_parse_result_ when stop_ ends the walk, the last such answer
// when the steps run out, and false once backtracking is exhausted.
bool Parser::parse()
{
  bool changed = false;
  // Changed sensitivity empties the dictionary caches, so that matches found under the former
  // setting are not reused.
  search_strategy_->set_spelling_sensitivity(spelling_sensitivity_, &changed);
  if (changed && data_manager_)
    for (std::uint32_t i = 0; i < data_manager_->num_dictionaries(); ++i)
      if (const auto dictionary = data_manager_->get_dictionary(i))
        dictionary->clear_cache();
  search_contexts_ = std::make_shared<Search_context_array>(data_manager_);
  default_search_.name.clear();
  default_search_.context = search_contexts_;
  default_search_.results = std::make_shared<Parser_results_array>();
  search_stack_.clear();
  // The unnamed search lies at the bottom, so indexed symbols outside a named search have a
  // context to narrow.
  search_stack_.push_back(&default_search_);
  capped_ = false;
  out_of_steps_ = false;
  steps_ = 0;
  any_reading_ = false;

  bool answer = false;
  for (;;) {
    if (++steps_ > step_budget_) {
      // The readings found so far stand; the paths not yet walked are
      // given up, as those past the depth limit are.
      out_of_steps_ = true;
      return answer;
    }
    // The flags are meant for this one step. They are copied and cleared first, because the step
    // may set them again for the next.
    const bool retry_indexed = retry_indexed_;
    const bool retry_optimized = retry_optimized_;
    retry_indexed_ = false;
    retry_optimized_ = false;
    const State* state = cursor_.state;
    const Symbol* symbol = state->symbol;
    bool failed = false;
    if (symbol == nullptr) {
      if (stack_.back().parent == 0) {
        any_reading_ = true;
        if (observer_)
          observer_(*this);
        answer = process_parse_result_();
        if (stop_)
          return answer;
        // A complete reading is treated like a failure, which sends the walk back to look for
        // further readings.
        failed = true;
      } else {
        close_frame_();
      }
    } else if (symbol->type == Symbol::terminal) {
      push_leaf_();
      if (match_terminal_()) {
        cursor_.state = state + 1;
      } else {
        pop_into_cursor_();
        failed = true;
      }
    } else if (symbol->type == Symbol::input) {
      const wchar_t* p = cursor_.position;
      while (*p != 0 && is_separator_(*p))
        ++p;
      // The grammar may change to another input only when nothing but separators is left of the
      // current one. On failure nothing has been pushed, so backtracking starts from the unchanged
      // cursor.
      if (*p != 0) {
        failed = true;
      } else {
        cursor_.position = p;
        cursor_.separator_mode = 2;
        push_leaf_();
        Parser_input& input = inputs_.at(state->input_index);
        cursor_.input = &input;
        cursor_.position = input.text.data() + 1;
        cursor_.state = state + 1;
      }
    } else if (symbol->type == Symbol::non_terminal) {
      cursor_.separators =
          state->separators ? state->separators.get() : stack_[current_frame_].separators;
      const bool leaf = symbol->indexed || symbol->dictionary;
      const bool retrying =
          (symbol->indexed && retry_indexed) || (symbol->dictionary && retry_optimized);
      // A leaf being retried still has its search open from the first try; pushing it again would
      // leave one too many on the stack.
      if (!state->search_name.empty() && !(leaf && retrying))
        search_stack_.push_back(
            search_contexts_->add_or_find_named_search(state->search_name, ranking_order_));
      if (state->separator_mode != inherit_separator_mode)
        cursor_.separator_mode = state->separator_mode;
      if (symbol->indexed) {
        push_leaf_();
        if (match_indexed_non_terminal_(retry_indexed)) {
          if (push_search_context_()) {
            cursor_.state = state + 1;
          } else {
            pop_into_cursor_();
            // The text matched but the records did not fit the search. The state stays the same,
            // so the next step takes the following match from the entry still kept in
            // indexes_results_.
            retry_indexed_ = true;
          }
        } else {
          pop_into_cursor_();
          failed = true;
        }
      } else if (symbol->dictionary) {
        push_leaf_();
        if (match_optimized_non_terminal_(retry_optimized)) {
          cursor_.state = state + 1;
        } else {
          pop_into_cursor_();
          failed = true;
        }
      } else if (stack_.size() >= max_stack_entries) {
        // A grammar that nests a symbol in itself before any text (left
        // recursion) would grow the stack without end; so deep a path
        // fails instead.
        capped_ = true;
        failed = true;
      } else {
        push_frame_();
        const Alternative* a = first_alternative_(*symbol);
        // With no alternative left the walk stands on the terminator of the
        // null alternative, from where backtracking leaves the frame.
        if (a == nullptr) {
          a = Alternative::null_instance();
          failed = true;
        }
        cursor_.state = a->first_state();
      }
    } else {
      throw std::runtime_error("Invalid grammar symbol type");
    }
    if (failed && !backtrack_())
      return false;
  }
}

} // namespace Geocoding
} // namespace Wexo_ostrel
