// The template tokenizer over a table of templates: the token stream each
// gives (kind and text), the exact failure texts, and the token hash
// against an independent reimplementation (data/make_token_hashes.py).
#include "resource_tokenizer.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Wexo_ostrel::Trevan::Resource_tokenizer;

// The letters stand for token kinds in the expected strings below. A kind with no letter of its
// own, such as eRSTNone, becomes '?', which no expected string contains, so it shows up as a
// mismatch.
char kind_letter(Resource_tokenizer::Token_type type)
{
  switch (type) {
  case Resource_tokenizer::eRSTConstant:
    return 'C';
  case Resource_tokenizer::eRSTVariable:
    return 'V';
  case Resource_tokenizer::eRSTRestrictedVariable:
    return 'R';
  case Resource_tokenizer::eRSTFunction:
    return 'F';
  case Resource_tokenizer::eRSTIdentifier:
    return 'I';
  case Resource_tokenizer::eRSTSequence:
    return 'G';
  case Resource_tokenizer::eRSTDigit:
    return 'D';
  case Resource_tokenizer::eRSTComma:
    return ',';
  default:
    return '?';
  }
}

// The tokens as "C[text] G[text] ...", or "!" and the failure text.
std::string tokens_of(const std::string& text)
{
  // The tokenizer points into text instead of copying it, so the string must outlive it. Here the
  // caller's argument lives until the call returns.
  Resource_tokenizer tokenizer(text);
  std::string out;
  try {
    // A failure part way discards the tokens already gathered: "{a} @@ x" cuts C[a] first, yet
    // only the message comes back.
    while (tokenizer.move_next()) {
      if (!out.empty())
        out += ' ';
      out += kind_letter(tokenizer.get_token_type());
      out += '[' + tokenizer.get_token_text() + ']';
    }
  } catch (const std::runtime_error& error) {
    return std::string("!") + error.what();
  }
  return out;
}

struct Tokens_case {
  const char* text;
  const char* tokens;
};

TEST(Resource_tokenizer, cuts_templates_into_tokens)
{
  // A group comes out as one token without its outer parentheses, and its content is not cut
  // further; that takes a second tokenizer over the group's text, as the "{ at } #StopName" row
  // does for the group in the row above it. A comma has empty text, hence ",[]".
  const Tokens_case cases[] = {
      {"", ""},
      {"  \n \n", ""},
      {"{Start} ({ at } #StopName)", "C[Start] G[{ at } #StopName]"},
      {"{ at } #StopName", "C[ at ] F[StopName]"},
      {"NAME ({ (} ALT_NAME {)})", "I[NAME] G[{ (} ALT_NAME {)}]"},
      {"#Select(@AtIntersectionNames, ({ at } #CrossNames))",
       "F[Select] G[@AtIntersectionNames, ({ at } #CrossNames)]"},
      {"@AtIntersectionNames, ({ at } #CrossNames)",
       "V[AtIntersectionNames] ,[] G[{ at } #CrossNames]"},
      {"@@ExitNumberString(#ExitNumber)", "R[ExitNumberString] G[#ExitNumber]"},
      {"#1x", "F[1x]"},
      {", {a}", ",[] C[a]"},
      {"{a}\n", "C[a]"},
      {"{a}\n\n{b}", "C[a] C[b]"},
      {"12ab 7", "D[12] I[ab] D[7]"},
      {"#Distance(1)", "F[Distance] G[1]"},
      {"ALT_NAME2_x", "I[ALT_NAME2_x]"},
      // Braces take every byte literally, and do not nest.
      {"{a{b} {#@,()} {\xc3\xa9}", "C[a{b] C[#@,()] C[\xc3\xa9]"},
      {"({x}(y)) z", "G[{x}(y)] I[z]"},
      {"{}()", "C[] G[]"},
      {"@a@@b", "V[a] R[b]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

TEST(Resource_tokenizer, fails_on_malformed_templates)
{
  // Only spaces and newlines separate tokens, so a tab or a carriage return fails. The quoted
  // remainder starts at the offending comma or at the open brace, but after the open parenthesis
  // of a group, and a space follows it. "({x)" fails because the parenthesis inside the unclosed
  // brace is literal and cannot end the group.
  const Tokens_case cases[] = {
      {"@ ", "!Variable identifier is expected."},
      {"@@", "!Variable identifier is expected."},
      {"{a} @@ x", "!Variable identifier is expected."},
      {"a,,b", "!Comma symbol is unexpected at \",b \""},
      {"a, ,b", "!Comma symbol is unexpected at \",b \""},
      {"{a}\t{b}", "!Token identifier is expected"},
      {"{a}\r\n", "!Token identifier is expected"},
      {"# x", "!Token identifier is expected"},
      {"#", "!Token identifier is expected"},
      {"_x", "!Token identifier is expected"},
      {"\xc3\xa9", "!Token identifier is expected"},
      {"({x)", "!Unexpected end of expression at \"{x) \""},
      {"(a (b)", "!Unexpected end of expression at \"a (b) \""},
      {"{abc", "!Unexpected end of expression at \"{abc \""},
      {"x {abc", "!Unexpected end of expression at \"{abc \""},
      {")", "!Unexpected end of expression at"},
      {"{a} )", "!Unexpected end of expression at"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

TEST(Resource_tokenizer, stands_on_the_whole_text_as_one_group_until_moved)
{
  // A named string, because the positions compared below are addresses inside its buffer.
  const std::string text = " {a} ";
  Resource_tokenizer tokenizer(text);
  // Before the first move the current token is the whole text, outer blanks included, typed as a
  // group.
  EXPECT_EQ(tokenizer.get_token_type(), Resource_tokenizer::eRSTSequence);
  EXPECT_EQ(tokenizer.get_token_begin(), text.data());
  EXPECT_EQ(tokenizer.get_token_end(), text.data() + text.size());
  // Positions point into the caller's text: nothing is copied.
  ASSERT_TRUE(tokenizer.move_next());
  // Offset 2 skips the leading space and the brace, so a constant's range excludes its delimiters.
  EXPECT_EQ(tokenizer.get_token_begin(), text.data() + 2);
  // At the end the last token stays current.
  EXPECT_FALSE(tokenizer.move_next());
  // Since the last token stays readable, only the result of move_next tells a caller that the text
  // has ended.
  EXPECT_EQ(tokenizer.get_token_type(), Resource_tokenizer::eRSTConstant);
  EXPECT_EQ(tokenizer.get_token_text(), "a");
}

TEST(Resource_tokenizer, hashes_kind_and_text_as_the_reference_does)
{
  const std::string abc = "abc";
  EXPECT_EQ(Resource_tokenizer::calculate_hash(Resource_tokenizer::eRSTNone, abc),
            static_cast<std::int64_t>(0x2ed9327ed55d7d8fULL));
  // The kind takes part in the hash: the same text as a plain and as a restricted variable must
  // give different values.
  EXPECT_NE(
      Resource_tokenizer::calculate_hash(Resource_tokenizer::eRSTVariable, "Names"),
      Resource_tokenizer::calculate_hash(Resource_tokenizer::eRSTRestrictedVariable, "Names"));

  std::ifstream in(GAVLIN_TEST_DATA_DIR "/token_hashes.tsv");
  ASSERT_TRUE(in) << "token_hashes.tsv";
  std::string line;
  // The first line is read and dropped, so it is not counted as a row.
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int kind = 0;
    std::string hex;
    std::int64_t expected = 0;
    fields >> kind;
    // Skips the tab after the kind. Without this, the getline below would stop at that tab and
    // leave hex empty.
    fields.ignore(1);
    // Reading up to the tab keeps an empty text as an empty field, where >> would skip on and take
    // the expected hash instead.
    std::getline(fields, hex, '\t');
    fields >> expected;
    std::string bytes;
    // Two hex digits make one byte, so "c3a9" gives the two bytes c3 and a9. Writing the bound as
    // i + 1 avoids the unsigned wrap that size() - 1 would have on an empty field.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(Resource_tokenizer::calculate_hash(static_cast<Resource_tokenizer::Token_type>(kind),
                                                 bytes),
              expected)
        << line;
    ++rows;
  }
  // Without the count, a file cut short or holding no rows would pass unnoticed.
  EXPECT_EQ(rows, 1000);
}

} // namespace
