// The generators that fill a direction text for one recognition result: a
// tree built once from a template (by the text generator factory) and run
// for every result. This is the base of every generator and the generic
// ones that give templates their structure: constant text, sequences
// (templates, groups, referenced strings), the base of the text tokens and
// the lookup of a token's text in a table; and the room of bytes a text
// may be laid out in instead of a string (Text_room).
//
// Which optional parts of a template appear follows from two rules: a
// generator that fails wipes the sequence holding it, and a sequence whose
// tokens all gave empty text prints nothing, constants included. A
// generator under Restrict_empty fails on empty text, one under
// Allow_empty never fails.
//
// Generators are shared between trees (the factory caches them) and
// generate through const calls; the threshold tokens still keep the value
// they print in themselves while generating, so a tree runs on one thread
// at a time.
#pragma once

#include "recognition_result.h"

#include "trevan/route_settings.h"

#include "geodatabase/transportation_network_definition.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Wexo_ostrel {
namespace Trevan {

class Recognition_data;

struct Allow_empty {};
struct Restrict_empty {};

// The second rule above, kept while a sequence appends its items: each
// token tells whether it gave text; silent() when there was a token and
// every token gave none. Inline, for the sequences run for every text.
class Sequence_tokens {
public:
  void token_gave(bool text)
  {
    if (text)
      all_empty_ = false;
    else
      some_empty_ = true;
  }
  bool silent() const { return all_empty_ && some_empty_; }

private:
  bool all_empty_ = true;
  bool some_empty_ = false;
};

// Cuts text back to size, at most its length. A text is cut back at every
// failure and silence: erasing from a place is inline, where resize is a
// call into the library.
inline void cut_text(std::string& text, std::size_t size)
{
  text.erase(size);
}

// A text laid out in a room of the caller's bytes, for a caller that makes
// its string once the text is whole: the string is then made at its exact
// size, with no appends through the library on the way. Past the room the
// text goes on in the caller's string, used as a larger room.
class Text_room {
public:
  Text_room(char* room, std::size_t capacity, std::string& overflow)
      : m_data(room), m_capacity(capacity), m_overflow(overflow)
  {
  }
  Text_room(const Text_room&) = delete;
  Text_room& operator=(const Text_room&) = delete;

  std::size_t size() const { return m_size; }
  const char* data() const { return m_data; }
  char& operator[](std::size_t at) { return m_data[at]; }
  void append(const char* text, std::size_t count)
  {
    if (count > m_capacity - m_size)
      grow_(count);
    copy_(m_data + m_size, text, count);
    m_size += count;
  }
  void append(const std::string& text) { append(text.data(), text.size()); }
  void cut(std::size_t size)
  {
    if (size < m_size)
      m_size = size;
  }

private:
  // Most words and names are short: they are copied a word or two at a
  // time in place, where a call to the library's copy costs more than it.
  // The first and last words of a copy of one to two words (they overlap
  // in between), both read before either is written.
  template <class Word>
  static void copy_ends_(char* to, const char* from, std::size_t count)
  {
    Word head = 0;
    Word tail = 0;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
  }
  static void copy_(char* to, const char* from, std::size_t count)
  {
    if (count >= 8 && count <= 16) {
      copy_ends_<std::uint64_t>(to, from, count);
    } else if (count >= 4 && count < 8) {
      copy_ends_<std::uint32_t>(to, from, count);
    } else if (count < 4) {
      for (std::size_t k = 0; k < count; ++k)
        to[k] = from[k];
    } else {
      std::memcpy(to, from, count);
    }
  }
  // Out of line: no style's text comes near the room.
  [[gnu::noinline]] void grow_(std::size_t count)
  {
    const std::size_t capacity = std::max(2 * m_capacity, m_size + count);
    // The string keeps its own bytes as it grows; the room's are copied.
    const bool in_room = m_data != m_overflow.data();
    m_overflow.resize(capacity);
    if (in_room)
      std::memcpy(m_overflow.data(), m_data, m_size);
    m_data = m_overflow.data();
    m_capacity = capacity;
  }

  char* m_data;
  std::size_t m_capacity;
  std::string& m_overflow;
  std::size_t m_size = 0;
};

inline void cut_text(Text_room& text, std::size_t size)
{
  text.cut(size);
}

// Appending to either kind of text, for the steps that lay out both.
inline void append_text(std::string& text, const std::string& more)
{
  text += more;
}
inline void append_text(Text_room& text, const std::string& more)
{
  text.append(more);
}

// One token under its group's rule, with the constants around it: the text
// stands when the token gave some, a failure or silence leaves the text as
// it was. A leading token's constants go first (a token that seldom falls
// silent: a length, a time) and are cut again in its silence; any other
// words first and its constants join only when it gave text (most names,
// exits and branches are silent for most results). In a room the
// constants always go first: cutting them again costs nothing there, and
// moving the token's text up to make way for them would. No token reads
// the text before its own. True when the text stands.
template <class Text, class Word>
inline bool word_guarded(Text& text, bool lead, const std::string& before, const std::string& after,
                         Word&& word)
{
  const std::size_t start = text.size();
  if (lead || std::is_same_v<Text, Text_room>) {
    append_text(text, before);
    const std::size_t own = text.size();
    if (word(text) && text.size() != own) {
      if (!after.empty())
        append_text(text, after);
      return true;
    }
  } else if constexpr (std::is_same_v<Text, std::string>) {
    if (word(text) && text.size() != start) {
      if (!before.empty())
        text.insert(start, before);
      if (!after.empty())
        text += after;
      return true;
    }
  }
  if (text.size() != start)
    cut_text(text, start);
  return false;
}

// Where the last steps of a step list, from open on (open, a run maybe,
// one token, a run maybe, close), hold one token and its constants alone:
// the token's place, or 0 when they hold anything else.
template <class Steps, class Is_run, class Is_token>
inline std::size_t lone_token_of(const Steps& steps, std::size_t open, Is_run&& is_run,
                                 Is_token&& is_token)
{
  const std::size_t inner = steps.size() - open - 2;
  if (inner == 0 || inner > 3)
    return 0;
  std::size_t token = open + 1;
  if (is_run(steps[token]))
    ++token;
  const std::size_t after = token + 1;
  if (token >= steps.size() - 1 || !is_token(steps[token]))
    return 0;
  if (after != steps.size() - 1 && (!is_run(steps[after]) || after + 2 != steps.size()))
    return 0;
  return token;
}

// The lone token of those steps taken out as one step, the runs before and
// after it as its constants; the steps from open on are dropped.
template <class Steps>
inline typename Steps::value_type take_lone_token(Steps& steps, std::size_t open, std::size_t token)
{
  typename Steps::value_type taken = std::move(steps[token]);
  if (token != open + 1)
    taken.text = std::move(steps[open + 1].text);
  if (token + 1 != steps.size() - 1)
    taken.after = std::move(steps[token + 1].text);
  steps.resize(open);
  return taken;
}

// An item of the innermost open group of a step list failed: each group is
// cut back to where it began, from the innermost out. The first that allows
// empty text succeeds with nothing: depth is then the group around it and
// close its closing step, where the walk goes on. One that does not fails
// the group around it in turn; false when even the outermost failed.
template <class Group, class Text>
inline bool fail_to_allowing_group(const Group* groups, std::size_t& depth, Text& text,
                                   std::size_t& close)
{
  for (;;) {
    const Group& group = groups[depth];
    cut_text(text, group.start);
    if (depth == 0)
      return false;
    --depth;
    if (group.allow) {
      close = group.close;
      return true;
    }
  }
}

class Text_generator {
public:
  using Attribute_units = Geodatabase::Transportation_network_definition::Attribute_units;

  enum class Result_type : std::int32_t { eGRTConstant = 0, eGRTSequence = 1, eGRTToken = 2 };

  // What a generator reads while generating for one result, and the
  // values a token hands down to the generators it runs (a distance, a
  // number of seconds, names), read back by position.
  class Context {
    struct Result_memo;

  public:
    // Where a context keeps what it reads about its result (see
    // find_result_sum), for a caller that words one result after another:
    // a context made over the room starts it empty but keeps the storage
    // its texts and lists took for the results before.
    class Result_room {
    public:
      Result_room();
      ~Result_room();
      Result_room(const Result_room&) = delete;
      Result_room& operator=(const Result_room&) = delete;

    private:
      friend class Context;
      std::unique_ptr<Result_memo> m_memo;
    };

    Context(std::unique_ptr<Recognition_result>& result, const Recognition_data& data,
            Distance_units distance_units, Attribute_units time_units, Attribute_units length_units,
            bool first_flag, bool second_flag);
    // The same, keeping what it reads in room, which must outlive it and
    // serve one outermost context at a time, for a caller that words a
    // whole route's results one after another and looked once, before
    // them, whether the global locale is the classic one: it stays so
    // while they are worded.
    Context(std::unique_ptr<Recognition_result>& result, const Recognition_data& data,
            Distance_units distance_units, Attribute_units time_units, Attribute_units length_units,
            bool first_flag, bool second_flag, Result_room& room, bool global_locale_is_classic);
    // A context made over a room, turned to the next result of the same
    // route under the same units, flags and pass: it is then what a context
    // made anew over its room for that result would be, with no context
    // destroyed and made between the two. Only for a context no values
    // were added to (tokens add theirs to the contexts they hand down).
    void start_result(std::unique_ptr<Recognition_result>& result)
    {
      m_result = &result;
      m_memo->start_over();
    }
    // A context a token hands down: the outer one's result, data and
    // route, other units and flags, no additional data.
    Context(const Context& outer, Distance_units distance_units, Attribute_units time_units,
            Attribute_units length_units, bool first_flag, bool second_flag);

    // The tokens of a text set the maneuver type of the result they word.
    Recognition_result& get_result() const { return **m_result; }
    std::unique_ptr<Recognition_result>& get_result_pointer() const { return *m_result; }
    const Recognition_data& get_data() const { return m_data; }
    Distance_units get_distance_units() const { return m_distance_units; }
    Attribute_units get_time_units() const { return m_time_units; }
    Attribute_units get_length_units() const { return m_length_units; }
    bool get_first_flag() const { return m_first_flag; }
    bool get_second_flag() const { return m_second_flag; }
    // The module's locale, a copy of the global locale at load: clock
    // times format with it.
    const std::locale& get_locale() const { return *m_locale; }
    // Whether the global locale was the classic one when the outermost
    // context was made (or when its caller looked, above). Numbers and
    // capitals follow the global locale; under the classic one (the usual
    // case) they are written without asking it, and one result's texts,
    // worded together, ask once.
    bool global_locale_is_classic() const { return m_global_classic; }
    // One pass of a generator over a route: the data stays the same
    // through it, so tokens may keep the places of their keys for the
    // pass. 0, the default, is no pass: keys are looked up at every use.
    std::uint64_t get_pass() const { return m_pass; }
    void set_pass(std::uint64_t pass) { m_pass = pass; }
    // A number no pass had before, for a new pass.
    static std::uint64_t new_pass();

    // What the texts of one result read more than once: a key's sum over
    // the result's records and a road's edge text. A context a token hands
    // down shares its outer one's, since it words the same result; a
    // context of its own (another result, or the same one moved elsewhere)
    // starts empty. So a context words one result: its records and the
    // data stay as they are while it lives.
    //
    // The sum of the key's edge values from the result's from record up to
    // its end, kept under the key's place: false when not kept yet.
    // Inline: every length and time text asks, and finds it kept.
    bool find_result_sum(int key, double& sum) const
    {
      for (unsigned i = 0; i < m_memo->sum_count; ++i)
        if (m_memo->sums[i].key == key) {
          sum = m_memo->sums[i].value;
          return true;
        }
      return false;
    }
    // Inline: every maneuver keeps its length and time.
    void keep_result_sum(int key, double sum) const
    {
      Result_memo& memo = *m_memo;
      for (unsigned i = 0; i < memo.sum_count; ++i)
        if (memo.sums[i].key == key) {
          memo.sums[i].value = sum;
          return;
        }
      // A third key is rare: it is read again each time.
      if (memo.sum_count < Result_memo::s_sums)
        memo.sums[memo.sum_count++] = {key, sum};
    }
    // The key's edge text at a record, read from the data the first time.
    // The look-up is inline: the texts naming a road ask again for the
    // text the first one read.
    const std::string& get_edge_text(int key, int record) const
    {
      const Result_memo& memo = *m_memo;
      for (unsigned i = 0; i < memo.text_count; ++i)
        if (memo.texts[i].key == key && memo.texts[i].record == record)
          return memo.texts[i].value;
      return read_edge_text_(key, record);
    }
    // The text a token gave the result under this context's units and
    // flags, for tokens whose text depends on nothing else (a summary
    // states the length and time that the result's own texts state
    // again): appended to result, or false when not kept yet.
    bool append_kept_text(const Text_generator& token, std::string& result) const;
    // Keeps what the token appended to result from start. For a token
    // that append_kept_text found none kept for under these units and
    // flags just before: none is looked up again.
    void keep_text(const Text_generator& token, const std::string& result, std::size_t start) const;
    // The text kept for the token under these units and flags, null when
    // none is: for a caller that would only copy it on.
    const std::string* find_kept_text(const Text_generator& token) const;

    // Tokens whose text follows from the result and the data alone (a
    // road's field, a signpost) set their silence bit here when they give
    // none (see Text_generator::set_silence_bit): the result's later texts
    // that need such a token's text are then known to say nothing without
    // being run.
    void note_silent(std::uint32_t bit) const { m_memo->silent_bits |= bit; }
    // The bits noted for this result so far.
    std::uint32_t silent_bits() const { return m_memo->silent_bits; }

    // Storage for a list of a junction's ways, kept with the result's room
    // so that it serves junction after junction: taken out while in use
    // (a text run meanwhile may take it again and finds it empty) and
    // handed back after.
    std::vector<std::int32_t> take_ways_room() const { return std::move(m_memo->ways); }
    // The same storage left in place, for a caller that runs no text while
    // it uses it.
    std::vector<std::int32_t>& lend_ways_room() const { return m_memo->ways; }
    void give_back_ways_room(std::vector<std::int32_t>&& ways) const
    {
      m_memo->ways = std::move(ways);
    }

    void add_additional_data(const std::string& text) { m_additional_texts.push_back(text); }
    void add_additional_data(std::string&& text) { m_additional_texts.push_back(std::move(text)); }
    void add_additional_data(double number);
    // False, with value unchanged, past the last value added.
    bool get_additional_data(unsigned index, std::string& value) const;
    bool get_additional_data(unsigned index, double& value) const;
    // Appends the text added at index to result; false, appending nothing,
    // past the last text added.
    bool append_additional_data(unsigned index, std::string& result) const;

    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

  private:
    // A few entries each: a result's texts read LENGTH and TIME, and the
    // names of the roads arrived and left on.
    struct Result_memo {
      // Declared, so that the optional below sees it constructible while
      // this class is still being defined.
      Result_memo();
      // Empty again, keeping the entries' storage. The entries are written
      // whole before they are read.
      void start_over()
      {
        sum_count = 0;
        text_count = 0;
        next_text = 0;
        token_text_count = 0;
        silent_bits = 0;
      }

      static constexpr unsigned s_sums = 2;
      static constexpr unsigned s_texts = 4;
      static constexpr unsigned s_token_texts = 4;
      struct Sum {
        int key;
        double value;
      };
      struct Text {
        int key;
        int record;
        std::string value;
      };
      Sum sums[s_sums];
      unsigned sum_count = 0;
      Text texts[s_texts];
      unsigned text_count = 0;
      // The next text entry to reuse once all are taken.
      unsigned next_text = 0;
      struct Token_text {
        const Text_generator* token;
        Distance_units distance_units;
        Attribute_units time_units;
        Attribute_units length_units;
        bool first_flag;
        bool second_flag;
        std::string value;
      };
      Token_text token_texts[s_token_texts];
      unsigned token_text_count = 0;
      // A result's main text runs the exit, toward and name tokens that
      // its sign and name texts run again.
      std::uint32_t silent_bits = 0;
      // Not cleared by start_over: its user empties it.
      std::vector<std::int32_t> ways;
    };
    const Result_memo::Token_text* find_token_text_(const Text_generator& token) const;
    // The key's edge text at a record read into an entry of its own.
    const std::string& read_edge_text_(int key, int record) const;

    std::unique_ptr<Recognition_result>* m_result;
    const Recognition_data& m_data;
    // The memo is the outermost context's (nested ones make none);
    // mutable, as generators see their context as const while they read
    // through it.
    mutable std::optional<Result_memo> m_own_memo;
    Result_memo* m_memo = nullptr;
    std::vector<std::string> m_additional_texts;
    // A token hands down one number, rarely more: the first few stay in
    // the context, so a nested context costs no allocation.
    static constexpr unsigned s_inline_numbers = 4;
    double m_inline_numbers[s_inline_numbers] = {};
    unsigned m_number_count = 0;
    std::vector<double> m_more_numbers;
    Distance_units m_distance_units;
    bool m_first_flag;
    bool m_second_flag;
    Attribute_units m_time_units;
    Attribute_units m_length_units;
    const std::locale* m_locale;
    bool m_global_classic;
    std::uint64_t m_pass = 0;
  };

  Text_generator() = default;
  virtual ~Text_generator();

  // Appends its text to result; false when the text is unusable and the
  // enclosing sequence must drop its own. A generator that fails appends
  // nothing. Appending lets a sequence build its text in its caller's
  // buffer, with no string of its own per item.
  virtual bool generate(const Context& context, std::string& result) const = 0;
  virtual Result_type get_result_type() const = 0;
  // Whether the text is seldom empty (a measure is stated whenever it can
  // be): an optional group around the generator then lays out the
  // constants before it first and cuts them in the rare silence, rather
  // than putting them in front of the text it gave. Only how the text is
  // built follows from this, never the text.
  virtual bool seldom_silent() const { return false; }

  // The bit of the result's memo that this generator sets when it gives
  // the result no text, 0 (the default) for none. Only tokens whose text
  // follows from the result and the data alone, whatever the units, flags
  // and handed-down values, set it; the caller that runs a tree over many
  // results gives the bits to the tokens it asks about (one thread runs a
  // tree at a time).
  void set_silence_bit(std::uint32_t bit) const { m_silence_bit = bit; }
  std::uint32_t get_silence_bit() const { return m_silence_bit; }
  // Whether this generator gives no result of the context's data any
  // text, whatever the result: true only where that follows from what the
  // data lacks (a key it has no evaluator for) or from what its evaluators
  // say they never answer (names of adjacent edges), so that a caller may
  // leave the generator's texts out for a whole route. A generator run with
  // that context's pass and data sets nothing on the result either.
  virtual bool silent_on_data(const Context&) const { return false; }

protected:
  // For the tokens that note their silence.
  void note_silent(const Context& context) const
  {
    if (m_silence_bit != 0)
      context.note_silent(m_silence_bit);
  }

private:
  mutable std::uint32_t m_silence_bit = 0;
};

using Text_generator_ptr = std::shared_ptr<Text_generator>;

class Constant_generator : public Text_generator {
public:
  explicit Constant_generator(std::string text) : m_text(std::move(text)) {}

  bool generate(const Context& context, std::string& result) const override;
  Result_type get_result_type() const override { return Result_type::eGRTConstant; }
  const std::string& get_text() const { return m_text; }

private:
  std::string m_text;
};

// The base of the text tokens: its text, and success by the policy.
// Tokens word their text in append_text_ only, so that a sequence holding
// one runs it without a second virtual call (see Sequence_generator).
template <class Policy>
class Token_generator : public Text_generator {
public:
  // Inline, so that a caller holding the token as a Token_generator runs
  // its text with one virtual call.
  bool generate(const Context& context, std::string& result) const final
  {
    const std::size_t start = result.size();
    append_text_(context, result);
    // A restricted token that said nothing appended nothing: no cut needed.
    return std::is_same_v<Policy, Allow_empty> || result.size() > start;
  }
  Result_type get_result_type() const override { return Result_type::eGRTToken; }

protected:
  // Appends the token's text to result, nothing for no text. Tokens that
  // word their text from other generators or write numbers append in
  // place, with no string of their own; the default appends get_text_.
  virtual void append_text_(const Context& context, std::string& result) const;
  // The token's text, for tokens that make it whole; empty by default.
  virtual std::string get_text_(const Context& context) const;
};

// A template or group: its items in order. Built once, it keeps a flat
// form of its tree, which generate runs: nested groups (of exactly these
// two classes) become marks around their items, and constants next to one
// another, also those of groups that always give their text, become one
// run appended at once. Wording a text is then one loop over steps, with
// no call per group.
template <class Policy>
class Sequence_generator : public Text_generator {
public:
  explicit Sequence_generator(std::vector<Text_generator_ptr> items);

  bool generate(const Context& context, std::string& result) const override;
  Result_type get_result_type() const override { return Result_type::eGRTSequence; }
  const std::vector<Text_generator_ptr>& get_items() const { return m_items; }

private:
  // Groups nested deeper than this stay items of the flat form, run
  // through their own generate.
  static constexpr std::size_t s_depth = 8;
  // A guarded step is a whole group of one token between constants, the
  // usual optional part of a template ("({ toward } #CrossNames)"): its
  // text stands when the token gives text, else the group is cut.
  enum class Step_kind : unsigned char { run, item, open, close, guarded };
  struct Step {
    Step_kind kind;
    // Of an open, close or guarded step: whether the group allows empty
    // text.
    bool allow = false;
    // Of an item: whether it is a token, whose text counts for the
    // group's silence.
    bool token = false;
    // Of an open: the place of its close.
    std::size_t close = 0;
    // Of a run: the joined constants; of a guarded step, those before its
    // token.
    std::string text;
    // Of an item or guarded step: the generator, and it as a
    // Token_generator when it is one (run through its final generate,
    // which the compiler calls directly).
    const Text_generator* item = nullptr;
    const Token_generator<Restrict_empty>* restrict_token = nullptr;
    const Token_generator<Allow_empty>* allow_token = nullptr;
    // Of a guarded step: the constants after its token.
    std::string after;
    // Of a guarded step: the constants before its token are appended
    // first, as its token seldom falls silent.
    bool lead = false;
  };
  // The group from open to the last step as one guarded step, where it is
  // one token between constants.
  void guard_(std::size_t open, bool allow);
  void flatten_(const std::vector<Text_generator_ptr>& items, std::size_t depth,
                std::string& pending);
  void join_(std::string& pending);
  static Step item_step_(const Text_generator* generator);
  static bool run_item_(const Step& step, const Context& context, std::string& result);

  std::vector<Text_generator_ptr> m_items;
  std::vector<Step> m_steps;
};

// While one lives, sequences built on its thread keep their tree as it
// is: one step per item, a nested group run through its own generate, no
// constants joined. The reference their flat form is checked against.
class Sequence_tree_form {
public:
  Sequence_tree_form();
  ~Sequence_tree_form();
  Sequence_tree_form(const Sequence_tree_form&) = delete;
  Sequence_tree_form& operator=(const Sequence_tree_form&) = delete;

  static bool active() { return s_active; }

private:
  static thread_local bool s_active;
  bool m_was_active;
};

// The one item of a sequence of exactly the class that holds one, else
// null: such a sequence words what its item words, cut to nothing where
// the item fails (and, when restricted, failing on empty text).
template <class Policy>
const Text_generator* single_item_of(const Text_generator& generator)
{
  if (typeid(generator) != typeid(Sequence_generator<Policy>))
    return nullptr;
  const auto& items = static_cast<const Sequence_generator<Policy>&>(generator).get_items();
  return items.size() == 1 ? items.front().get() : nullptr;
}
// The same for either class.
const Text_generator* single_item_of(const Text_generator& generator);
// The items of a group of exactly one of the two classes, and in allow
// whether it allows empty text; null for any other generator.
const std::vector<Text_generator_ptr>* group_items_of(const Text_generator* generator, bool& allow);
// The text generator always gives, when it is a constant with text, alone
// or as the one item of sequences of one item (each gives that text and
// succeeds): appended as it is, with no call. Null for any other
// generator, an empty constant or a class derived from these.
const std::string* fixed_text_of(const Text_generator* generator);

// The source's text looked up in a table ("3" to the text "third"); a text
// without an entry is its own text.
class Lookup_generator : public Token_generator<Restrict_empty> {
public:
  // A key given twice takes the later generator.
  Lookup_generator(const std::vector<std::pair<std::string, Text_generator_ptr>>& entries,
                   Text_generator_ptr source);

protected:
  void append_text_(const Context& context, std::string& result) const override;

private:
  std::map<std::string, Text_generator_ptr> m_lookup;
  Text_generator_ptr m_source;
};

extern template class Token_generator<Allow_empty>;
extern template class Token_generator<Restrict_empty>;
extern template class Sequence_generator<Allow_empty>;
extern template class Sequence_generator<Restrict_empty>;

} // namespace Trevan
} // namespace Wexo_ostrel
