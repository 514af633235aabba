// A maneuver's main text ("Turn right on Elm St toward Bay Rd") worded as
// a flat list of steps: the same steps a template's sequence keeps (runs of
// constants, tokens, optional parts of one token, marks around groups),
// with what the sequence cannot know. The template's capital goes on the
// text where it was worded, with no token around it; and the optional
// parts whose token cannot speak on the route's data at all (signposts on
// a route without them, a field the data lacks) are left out of the list
// for the whole pass, rather than asked at every maneuver.
//
// Only a template of the common form is made steps: constants, restricted
// tokens and groups of them, optionally all under one capital
// ("#FirstUpper(...)"). Any other template gives no steps, and its caller
// runs the tree. The steps keep what they found for the pass: they run on
// one thread at a time, as the tree they stand for does.
//
// The steps append to a string, or lay the text out in a room of the
// caller's (Text_room), from which the maneuver's string is made at its
// exact size: the turn's words and the road's name, which most main texts
// hold, are written there by their tokens with no append through the
// library.
#pragma once

#include "text_generator.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Main_steps {
public:
  // The steps of the template, null where it holds anything they do not
  // cover.
  static std::unique_ptr<Main_steps> of(const Text_generator& main);

  // Appends what the template words for the context's result to text,
  // and sets on the result what its tokens set; false where the template
  // fails, text then as it was. The steps left out are found again at the
  // first run of each pass.
  bool run(const Text_generator::Context& context, std::string& text) const;
  // The same text laid out in a room, and the same set on the result; false
  // where the template fails, the room then as it was.
  bool write(const Text_generator::Context& context, Text_room& text) const;

private:
  // As the sequence's steps (see Sequence_generator): an option is a whole
  // group of one token between constants.
  enum class Kind : unsigned char { run, token, option, open, close };
  // How a token's text is laid out in a room: the turn's word and a road's
  // field (what most main texts hold) are written there by the token
  // itself; any other token words its text in a string first.
  enum class Writer : unsigned char { string, turn_angle, field };
  struct Step {
    Kind kind = Kind::run;
    // Of a token or option.
    Writer writer = Writer::string;
    // Of an open, close or option: whether the group allows empty text.
    bool allow = false;
    // Of an option: its constants before the token are appended first, as
    // the token seldom falls silent.
    bool lead = false;
    // Of an option that allows empty text: whether its token gives no
    // result of the pass's data any text, so that the option gives none
    // and succeeds.
    mutable bool silent_on_pass = false;
    // Of a token: whether it gives no result of the pass's data any text,
    // so that it fails, with no run.
    mutable bool fails_on_pass = false;
    // Of an open: the place of its close.
    std::size_t close = 0;
    // Of a run: the joined constants; of an option, those before its token.
    std::string text;
    // Of an option: the constants after its token.
    std::string after;
    // Of a token or option.
    const Token_generator<Restrict_empty>* token = nullptr;
  };
  Main_steps() = default;

  // The items of the innermost of groups each holding only the next, or
  // items themselves.
  static const std::vector<Text_generator_ptr>*
  sole_group_items_(const std::vector<Text_generator_ptr>& items);
  // Appends the items as steps; false for an item the steps do not cover.
  bool flatten_(const std::vector<Text_generator_ptr>& items, std::size_t depth,
                std::string& pending);
  void join_(std::string& pending);
  // The group of steps from open to the last one as one option, where it
  // is one token between constants that the steps run (a token known to
  // fail on the pass stays as it is, unrun).
  static void option_(std::vector<Step>& steps, std::size_t open, bool allow);
  // Finds, once a pass, which options say nothing on its data, and lays
  // out the steps the pass runs.
  void prepare_(const Text_generator::Context& context) const;
  // The steps of a pass without those that give nothing and succeed on
  // its data: options silent on it, and groups that allow empty text and
  // whose first token, with only constants before it, fails on it (its
  // failure cuts the group before any token ran). Runs the left-out steps
  // stood between are joined. Their text and success are the steps' own:
  // a step left out appends nothing, fails nothing and sets nothing. A
  // group left one token between constants becomes an option, as the
  // template's own groups of that form are.
  void lay_out_pass_steps_() const;
  // A token's text laid out in a room, as the token appends it; true where
  // it gave some.
  static bool write_token_(const Step& step, const Text_generator::Context& context,
                           Text_room& text);
  // The template's text, as run and write word it.
  template <class Text>
  bool word_(const Text_generator::Context& context, Text& text) const;
  // The group's steps, as its sequence generates.
  template <class Text>
  bool run_steps_(const Text_generator::Context& context, Text& text) const;

  // Groups nested deeper than this are left to the tree.
  static constexpr std::size_t s_depth = 8;

  std::vector<Step> m_steps;
  // Whether the steps' group allows empty text.
  bool m_allow = true;
  // Whether the template capitalises the group's text, and then whether
  // the template itself allows empty text.
  bool m_upper = false;
  bool m_outer_allow = true;
  mutable std::uint64_t m_prepared_pass = 0;
  // The steps the prepared pass runs (see lay_out_pass_steps_), when it is
  // a pass (m_prepared_pass not 0); outside a pass the steps run as they
  // are.
  mutable std::vector<Step> m_pass_steps;
};

} // namespace Trevan
} // namespace Wexo_ostrel
