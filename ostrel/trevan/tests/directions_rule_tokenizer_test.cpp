// The rule tokenizer's token streams and refusals, the call tokenizer's
// names and parameters, and a fuzz loop over random and mutated rules that
// must end in tokens or the one refusal, whatever follows the rule's end
// in memory (the libFuzzer target in fuzz/ runs the same under ASan).
#include "directions_rule_tokenizer.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Wexo_ostrel::Trevan::Directions_rule_tokenizer;
using Function_tokenizer = Directions_rule_tokenizer::Function_tokenizer;

const std::string refusal = "Unexpected rule error.";

// A token stream written as "type" or "type:text" items joined by blanks
// (text for calls and facts), or the refusal's message.
std::string rule_tokens(const std::string& rule)
{
  std::string out;
  try {
    Directions_rule_tokenizer tokenizer(rule.begin(), rule.end());
    while (tokenizer.go_next()) {
      const int type = tokenizer.get_token_type();
      if (!out.empty())
        out += ' ';
      out += std::to_string(type);
      if (type == Directions_rule_tokenizer::eDRTFunction ||
          type == Directions_rule_tokenizer::eDRTFact)
        out += ":" + tokenizer.get_token_data();
    }
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return out;
}

std::string call_tokens(const std::string& call)
{
  std::string out;
  try {
    Function_tokenizer tokenizer(call.begin(), call.end());
    while (tokenizer.go_next()) {
      if (!out.empty())
        out += ' ';
      out += std::to_string(tokenizer.get_token_type()) + ":" + tokenizer.get_token_data();
    }
    // Past the end it stays ended.
    if (tokenizer.go_next())
      out += " (read past the end)";
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return out;
}

struct Case {
  const char* rule;
  const char* expected;
};

TEST(Directions_rule_tokenizer, token_streams_and_refusals)
{
  const Case cases[] = {
      {"checkKey(keyDestination)", "6:checkKey(keyDestination)"},
      {"Not checkKey(keyDestination)", "5 6:checkKey(keyDestination)"},
      {"@NameChanged And Not checkValue(ROADGROUP, wexoRCHighway)",
       "9:NameChanged 4 5 6:checkValue(ROADGROUP, wexoRCHighway)"},
      {"@EnterFerry Or (checkValue(ROADGROUP, wexoRCFerry) And @NameChanged)",
       "9:EnterFerry 3 1 6:checkValue(ROADGROUP, wexoRCFerry) 4 9:NameChanged 2"},
      {"changedFrom(ROADGROUP, wexoRCElevator) And Not checkValue(CROSSADMINBORDER, eNull) ",
       "6:changedFrom(ROADGROUP, wexoRCElevator) 4 5 6:checkValue(CROSSADMINBORDER, eNull)"},
      {"   @A    Or   @B  ", "9:A 3 9:B"},
      {"Not (Not @A)", "5 1 5 9:A 2"},
      {"((@A)) And (@B Or Not (@C))", "1 1 9:A 2 2 4 1 9:B 3 5 1 9:C 2 2"},
      {"checkRange(TURNANGLE, 30, 330)", "6:checkRange(TURNANGLE, 30, 330)"},
      {"f()", "6:f()"},
      {"@Fact_2 Or f_1(a b)",
       "9:Fact_2 3 6:f_1(a b)"}, // a call's form is checked by its own tokenizer
      // Refusals.
      {"", refusal.c_str()},
      {"   ", refusal.c_str()},
      {"@A\tOr @B", refusal.c_str()},
      {"@A Or ", refusal.c_str()},
      {"@A Or", refusal.c_str()},
      {"@A or @B", refusal.c_str()},
      {"@A AND @B", refusal.c_str()},
      {"not @A", refusal.c_str()},
      {"Not Not @A", refusal.c_str()},
      {"Not ", refusal.c_str()},
      {"(@A", refusal.c_str()},
      {"@A)", refusal.c_str()},
      {"(@A))", refusal.c_str()},
      {"()", refusal.c_str()},
      {"(@A) (@B)", refusal.c_str()},
      {"(@A)(@B)", refusal.c_str()},
      {"@A @B", refusal.c_str()},
      {"Or @A", refusal.c_str()},
      {"@ A", refusal.c_str()},
      {"@", refusal.c_str()},
      {"@1A", refusal.c_str()},
      {"checkKey (keyDestination)", refusal.c_str()},
      {"checkRange(TURNANGLE, 30.5, 330)", refusal.c_str()},
      {"checkRange(TURNANGLE, -30, 330)", refusal.c_str()},
      {"checkValue(f(x))", refusal.c_str()},
      {"checkKey(keyDestination", refusal.c_str()},
      {"Not(@A)", refusal.c_str()},
      {"@A And\n@B", refusal.c_str()},
      {"@A And(@B)", refusal.c_str()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, rule_tokens(c.rule)) << "rule: '" << c.rule << "'";
}

TEST(Directions_rule_tokenizer, calls_split_into_name_and_parameters)
{
  const Case cases[] = {
      {"checkKey(keyDestination)", "7:checkKey 8:keyDestination"},
      {"checkRange(TURNANGLE, 30, 330)", "7:checkRange 8:TURNANGLE 8:30 8:330"},
      {"checkRange(  TURNANGLE ,30 ,  330  )", "7:checkRange 8:TURNANGLE 8:30 8:330"},
      {"changed()", "7:changed"},
      {"changed(  )", "7:changed"},
      // Built over a call directly, a decimal number is one parameter.
      {"checkRange(TURNANGLE, 30.5, 330)", "7:checkRange 8:TURNANGLE 8:30.5 8:330"},
      {"checkValue(a_b, 2c)", "7:checkValue 8:a_b 8:2c"},
      // Refusals.
      {"", refusal.c_str()},
      {"checkKey", refusal.c_str()},
      {"checkKey (a)", refusal.c_str()},
      {" checkKey(a)", refusal.c_str()},
      {"1check(a)", refusal.c_str()},
      {"checkRange(a,)", refusal.c_str()},
      {"checkRange(a, )", refusal.c_str()},
      {"checkRange(,a)", refusal.c_str()},
      {"checkRange(a b)", refusal.c_str()},
      {"checkRange(a,", refusal.c_str()},
      // The rule tokenizer hands over whole calls only; alone, the call
      // tokenizer ends quietly where the text ends after a parameter.
      {"checkRange(a", "7:checkRange 8:a"},
      {"checkRange(-1)", refusal.c_str()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, call_tokens(c.rule)) << "call: '" << c.rule << "'";
}

// The token stream of the first length characters of text, as
// rule_tokens writes it, with each call's tokens after it.
std::string tokens_of_range(const std::string& text, std::size_t length)
{
  std::string out;
  try {
    Directions_rule_tokenizer tokenizer(text.begin(), text.begin() + static_cast<long>(length));
    while (tokenizer.go_next()) {
      out += ' ' + std::to_string(tokenizer.get_token_type());
      if (tokenizer.get_token_type() != Directions_rule_tokenizer::eDRTFunction)
        continue;
      const std::string call = tokenizer.get_token_data();
      out += ':' + call;
      Function_tokenizer function(call.begin(), call.end());
      int tokens = 0;
      while (function.go_next() && ++tokens < 1000)
        out += '|' + function.get_token_data();
      EXPECT_LT(tokens, 1000) << call;
    }
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(refusal, error.what());
    out += " refused";
  }
  return out;
}

TEST(Directions_rule_tokenizer, random_and_mutated_rules_end_in_tokens_or_the_refusal)
{
  const std::vector<std::string> pieces = {"@",   "A",    "Fact",       "Not ",
                                           "Or ", "And ", "(",          ")",
                                           " ",   ",",    "checkRange", "(TURNANGLE, 30, 330)",
                                           "1",   ".",    "_",          "\t",
                                           "Not", "Or",   "x("};
  const std::vector<std::string> seeds = {
      "@EnterFerry Or (checkValue(ROADGROUP, wexoRCFerry) And @NameChanged)",
      "Not (changed(NAME) Or checkValue(NAME, eNull) Or changed(ROADGROUP) Or "
      "checkTurnAngle(90, 270)) And (checkValue(ROADGROUP, wexoRCHighway) Or "
      "checkValue(ROADGROUP, wexoRCMajorRoad))",
      "checkKey(keyStopInfo, Header) And checkKey(keyStopInfo, Depart)"};
  std::mt19937 random(193);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string rule;
    if (round % 2 == 0) {
      const int count = static_cast<int>(random() % 12);
      for (int i = 0; i < count; ++i)
        rule += pieces[random() % pieces.size()];
    } else {
      rule = seeds[random() % seeds.size()];
      const int edits = 1 + static_cast<int>(random() % 3);
      for (int i = 0; i < edits && !rule.empty(); ++i) {
        const std::size_t at = random() % rule.size();
        switch (random() % 3) {
        case 0:
          rule.erase(at, 1 + random() % 4);
          break;
        case 1:
          rule[at] = static_cast<char>(random() % 256);
          break;
        default:
          rule.resize(at);
          break;
        }
      }
    }
    // Text after the end must change nothing: a scan that looked past it
    // would read the padding as part of the rule.
    const std::string alone = tokens_of_range(rule, rule.size());
    for (const char* padding : {"(a)", " Or @B", ")", " ", "x"})
      ASSERT_EQ(alone, tokens_of_range(rule + padding, rule.size())) << "rule: '" << rule << "'";
    if (alone.find("refused") == std::string::npos)
      ++accepted;
  }
  // The loop reaches both outcomes, not only refusals.
  EXPECT_GT(accepted, 100);
}

} // namespace
