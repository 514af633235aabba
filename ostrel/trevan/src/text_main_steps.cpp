// The main text's steps: which templates they cover, and their run, which
// words what the template's sequence words.
#include "text_main_steps.h"

#include "text_tokens_words.h"

#include <type_traits>
#include <typeinfo>

namespace Wexo_ostrel {
namespace Trevan {

std::unique_ptr<Main_steps> Main_steps::of(const Text_generator& main)
{
  // The tree form is the reference the steps are checked against: it runs
  // as it is.
  if (Sequence_tree_form::active())
    return nullptr;
  bool allow = false;
  const std::vector<Text_generator_ptr>* items = group_items_of(&main, allow);
  if (items == nullptr)
    return nullptr;
  std::unique_ptr<Main_steps> steps(new Main_steps);
  items = sole_group_items_(*items);
  steps->m_allow = allow;
  // A template of one capital around a group: the group's steps, and the
  // capital put on their text.
  if (items->size() == 1 && items->front() != nullptr &&
      typeid(*items->front()) == typeid(First_upper_token)) {
    const Text_generator* text =
        static_cast<const First_upper_token&>(*items->front()).text_generator();
    bool inner_allow = false;
    const std::vector<Text_generator_ptr>* inner = group_items_of(text, inner_allow);
    if (inner == nullptr)
      return nullptr;
    steps->m_upper = true;
    steps->m_outer_allow = allow;
    steps->m_allow = inner_allow;
    items = sole_group_items_(*inner);
  }
  std::string pending;
  if (!steps->flatten_(*items, 0, pending))
    return nullptr;
  steps->join_(pending);
  steps->m_steps.shrink_to_fit();
  return steps;
}

const std::vector<Text_generator_ptr>*
Main_steps::sole_group_items_(const std::vector<Text_generator_ptr>& items)
{
  // A group whose one item is a group words what that group words, under
  // the outer group's rule: the inner group holds every token, its failure
  // is the outer one's, and its text the outer one's text
  // ("#FirstUpper( (...) )").
  const std::vector<Text_generator_ptr>* sole = &items;
  bool allow = false;
  while (sole->size() == 1) {
    const std::vector<Text_generator_ptr>* inner = group_items_of(sole->front().get(), allow);
    if (inner == nullptr)
      break;
    sole = inner;
  }
  return sole;
}

void Main_steps::join_(std::string& pending)
{
  if (pending.empty())
    return;
  if (!m_steps.empty() && m_steps.back().kind == Kind::run) {
    m_steps.back().text += pending;
  } else {
    Step step;
    step.text = pending;
    m_steps.push_back(std::move(step));
  }
  pending.clear();
}

void Main_steps::option_(std::vector<Step>& steps, std::size_t open, bool allow)
{
  const std::size_t token = lone_token_of(
      steps, open, [](const Step& step) { return step.kind == Kind::run; },
      [](const Step& step) { return step.kind == Kind::token && !step.fails_on_pass; });
  if (token == 0)
    return;
  Step option = take_lone_token(steps, open, token);
  // A restricted group of its token alone fails where the token does and
  // words what it words: it is the token.
  if (!allow && option.text.empty() && option.after.empty()) {
    steps.push_back(std::move(option));
    return;
  }
  option.kind = Kind::option;
  option.allow = allow;
  option.lead = !option.text.empty() && option.token->seldom_silent();
  steps.push_back(std::move(option));
}

bool Main_steps::flatten_(const std::vector<Text_generator_ptr>& items, std::size_t depth,
                          std::string& pending)
{
  for (const Text_generator_ptr& item : items) {
    const Text_generator* generator = item.get();
    if (generator == nullptr)
      return false;
    // Only the classes themselves: one derived from them may word another
    // text. An empty constant appends nothing and is no token.
    if (typeid(*generator) == typeid(Constant_generator)) {
      pending += static_cast<const Constant_generator*>(generator)->get_text();
      continue;
    }
    if (const std::string* fixed = fixed_text_of(generator)) {
      pending += *fixed;
      continue;
    }
    bool allow = false;
    if (const std::vector<Text_generator_ptr>* inner = group_items_of(generator, allow)) {
      if (depth + 1 >= s_depth)
        return false;
      join_(pending);
      const std::size_t open = m_steps.size();
      Step mark;
      mark.kind = Kind::open;
      mark.allow = allow;
      m_steps.push_back(mark);
      if (!flatten_(*inner, depth + 1, pending))
        return false;
      // A group of constants alone gives their text and succeeds, unless
      // it is restricted and the text is empty: its text joins the runs
      // around it.
      if (m_steps.size() == open + 1 && (allow || !pending.empty())) {
        m_steps.pop_back();
        continue;
      }
      join_(pending);
      m_steps[open].close = m_steps.size();
      mark.kind = Kind::close;
      m_steps.push_back(mark);
      option_(m_steps, open, allow);
      continue;
    }
    // A restricted token; any other item (a choice between texts, a token
    // that never fails) is left to the tree.
    const auto* token = dynamic_cast<const Token_generator<Restrict_empty>*>(generator);
    if (token == nullptr || token->get_result_type() != Text_generator::Result_type::eGRTToken)
      return false;
    join_(pending);
    Step step;
    step.kind = Kind::token;
    step.token = token;
    // Only the classes themselves: one derived from them may word another
    // text.
    if (typeid(*token) == typeid(Turn_angle_token))
      step.writer = Writer::turn_angle;
    else if (typeid(*token) == typeid(Attribute_token))
      step.writer = Writer::field;
    m_steps.push_back(std::move(step));
  }
  return true;
}

void Main_steps::prepare_(const Text_generator::Context& context) const
{
  const auto pass = context.get_pass();
  // Prepared for no pass until the steps are laid out: a token that throws
  // on the way leaves the next run to prepare again.
  m_prepared_pass = 0;
  // A token silent on the data gives no result any text and sets nothing
  // on it: an option of it that allows empty text gives nothing and
  // succeeds, and the token alone fails (a junction's name on a route
  // whose junctions are all unnamed). The silence it would note for the
  // result is asked only by the texts it guards, which are silent for the
  // pass by the same answer.
  for (const Step& step : m_steps) {
    const bool silent = (step.kind == Kind::token || step.kind == Kind::option) && pass != 0 &&
                        step.token->silent_on_data(context);
    step.silent_on_pass = silent && step.kind == Kind::option && step.allow;
    step.fails_on_pass = silent && step.kind == Kind::token;
  }
  if (pass != 0)
    lay_out_pass_steps_();
  m_prepared_pass = pass;
}

void Main_steps::lay_out_pass_steps_() const
{
  m_pass_steps.clear();
  // The places of the open groups' marks among the pass's steps.
  std::size_t opens[s_depth];
  std::size_t depth = 0;
  for (std::size_t i = 0; i < m_steps.size(); ++i) {
    const Step& step = m_steps[i];
    if (step.kind == Kind::option && step.silent_on_pass)
      continue;
    if (step.kind == Kind::open && step.allow) {
      std::size_t first = i + 1;
      while (first < step.close && m_steps[first].kind == Kind::run)
        ++first;
      if (first < step.close && m_steps[first].kind == Kind::token &&
          m_steps[first].fails_on_pass) {
        i = step.close;
        continue;
      }
    }
    if (step.kind == Kind::run && !m_pass_steps.empty() && m_pass_steps.back().kind == Kind::run) {
      m_pass_steps.back().text += step.text;
      continue;
    }
    m_pass_steps.push_back(step);
    if (step.kind == Kind::open) {
      opens[depth++] = m_pass_steps.size() - 1;
    } else if (step.kind == Kind::close) {
      const std::size_t open = opens[--depth];
      m_pass_steps[open].close = m_pass_steps.size() - 1;
      option_(m_pass_steps, open, step.allow);
    }
  }
}

inline bool Main_steps::write_token_(const Step& step, const Text_generator::Context& context,
                                     Text_room& text)
{
  // Every token is a restricted one: it gave text where the room grew.
  const std::size_t start = text.size();
  if (step.writer == Writer::turn_angle) {
    static_cast<const Turn_angle_token&>(*step.token).append_to_room(context, text);
  } else if (step.writer == Writer::field) {
    static_cast<const Attribute_token&>(*step.token).append_to_room(context, text);
  } else {
    // No token reads the text before its own: in a string of its own it
    // words the same.
    std::string own;
    step.token->generate(context, own);
    text.append(own);
  }
  return text.size() > start;
}

bool Main_steps::run(const Text_generator::Context& context, std::string& text) const
{
  return word_(context, text);
}

bool Main_steps::write(const Text_generator::Context& context, Text_room& text) const
{
  return word_(context, text);
}

template <class Text>
bool Main_steps::word_(const Text_generator::Context& context, Text& text) const
{
  if (context.get_pass() != m_prepared_pass || context.get_pass() == 0)
    prepare_(context);
  if (!m_upper)
    return run_steps_(context, text);
  // The capital's rule: a group that fails or words nothing leaves the
  // token silent, which the template around it cuts; else the text's
  // first byte is upper-cased.
  const std::size_t start = text.size();
  if (run_steps_(context, text) && text.size() > start) {
    First_upper_token::capitalise(context, text[start]);
    return true;
  }
  cut_text(text, start);
  return m_outer_allow;
}

template <class Text>
bool Main_steps::run_steps_(const Text_generator::Context& context, Text& text) const
{
  // Each open group: where its text began, whether it allows empty text
  // and where it closes. The steps' group is the first. Every token is a
  // restricted one, which fails where it says nothing: no group is ever
  // silent with its tokens succeeding, so none keeps count of them.
  struct Group {
    std::size_t start;
    std::size_t close;
    bool allow;
  };
  Group groups[s_depth];
  std::size_t depth = 0;
  const std::vector<Step>& run = m_prepared_pass != 0 ? m_pass_steps : m_steps;
  groups[0] = {text.size(), run.size(), m_allow};
  const Step* const steps = run.data();
  const Step* const end = steps + run.size();
  for (const Step* step = steps; step != end; ++step) {
    if (step->kind == Kind::run) {
      append_text(text, step->text);
      continue;
    }
    // The token's text, as the text is laid out.
    const auto word = [&](Text& into) {
      if constexpr (std::is_same_v<Text, std::string>)
        return step->token->generate(context, into);
      else
        return write_token_(*step, context, into);
    };
    if (step->kind == Kind::token) {
      if (!step->fails_on_pass && word(text))
        continue;
    } else if (step->kind == Kind::option) {
      if (step->silent_on_pass)
        continue;
      // A failure or silence leaves nothing, which an allowing group
      // survives.
      if (word_guarded(text, step->lead, step->text, step->after, word) || step->allow)
        continue;
    } else if (step->kind == Kind::open) {
      groups[++depth] = {text.size(), step->close, step->allow};
      continue;
    } else {
      // A group is no token of its own: only a failure reaches the one
      // around it.
      const Group& group = groups[depth--];
      if (group.allow || text.size() > group.start)
        continue;
    }
    std::size_t close = 0;
    if (!fail_to_allowing_group(groups, depth, text, close))
      return groups[0].allow;
    step = steps + close;
  }
  const Group& whole = groups[0];
  return whole.allow || text.size() > whole.start;
}

} // namespace Trevan
} // namespace Wexo_ostrel
