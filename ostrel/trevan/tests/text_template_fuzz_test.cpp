// Random and mutated templates, from a fixed seed, through the tokenizer
// and the factory under the sanitizers: every template ends in tokens or a
// std::runtime_error, every token lies inside its text, the tokenizer
// always moves forward, and what builds also generates.
#include "resource_tokenizer.h"
#include "text_generator_factory.h"

#include "text_generator_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace text_generator_test;

// Pieces templates are made of, well-formed or not.
const char* const pieces[] = {"{",
                              "}",
                              "(",
                              ")",
                              "@",
                              "@@",
                              "#",
                              ",",
                              " ",
                              "\n",
                              "\t",
                              "{ on }",
                              "NAME",
                              "ALT_NAME",
                              "12",
                              "#Select",
                              "#Distance",
                              "(1)",
                              "#FirstUpper",
                              "#StopArrival",
                              "@Names",
                              "@@Names",
                              "@@ExitNumberString",
                              "(#ExitNumber)",
                              "#TurnAction",
                              "#FirstTurn",
                              "#To",
                              "#ItemLength",
                              "#CrossNames",
                              "#DistanceUnits",
                              "#Days(0)",
                              "@T",
                              "\xc3\xa9",
                              "\xff",
                              "#1x",
                              "{a}",
                              "({b})"};

// Joins 0 to 12 pieces with nothing between them, so neighbours can fuse into new tokens: "@"
// followed by "NAME" reads "@NAME". A count of 0 gives the empty template.
std::string random_template(std::mt19937& random)
{
  std::string text;
  const int count = std::uniform_int_distribution<int>(0, 12)(random);
  for (int i = 0; i < count; ++i)
    text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
  return text;
}

// Makes one edit to its own copy of the text: cut it short, overwrite a byte, drop a byte or
// insert a syntax character.
std::string mutated(std::string text, std::mt19937& random)
{
  // With no bytes, size() - 1 below would wrap around to the largest size_t and place would pick
  // positions far outside the text.
  if (text.empty())
    return text;
  std::uniform_int_distribution<std::size_t> place(0, text.size() - 1);
  switch (std::uniform_int_distribution<int>(0, 3)(random)) {
  case 0:
    // The new length is at most size() - 1, so at least one byte goes, and possibly all of them.
    text.resize(place(random));
    break;
  case 1:
    text[place(random)] = static_cast<char>(random() & 0xff);
    break;
  case 2:
    text.erase(place(random), 1);
    break;
  default:
    // The literal holds seven characters, so % 7 never picks its terminating zero.
    text.insert(place(random), 1, "{}()@#,"[random() % 7]);
  }
  return text;
}

// Reads every token, checking that each lies inside the text and that the
// tokenizer moves on.
void tokenize(const std::string& text)
{
  Resource_tokenizer tokenizer(text);
  // The checks compare addresses, so they hold only while the tokenizer points into this very
  // string and not into a copy.
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // Bounds the loop: a tokenizer stuck in a three-byte text fails at its fourth token instead of
  // spinning forever.
  std::size_t tokens = 0;
  try {
    while (tokenizer.move_next()) {
      ASSERT_LE(begin, tokenizer.get_token_begin());
      ASSERT_LE(tokenizer.get_token_begin(), tokenizer.get_token_end());
      ASSERT_LE(tokenizer.get_token_end(), end);
      // Every token but a comma takes at least one byte.
      ASSERT_LE(++tokens, text.size()) << text;
      if (tokenizer.get_token_type() == Resource_tokenizer::eRSTSequence) {
        // The nested call measures against the sequence's own text and catches its own errors, so
        // a malformed sequence does not stop the outer loop.
        tokenize(tokenizer.get_token_text());
      }
    }
  } catch (const std::runtime_error&) {
  }
}

TEST(Text_template_fuzz, random_and_mutated_templates_end_in_tokens_or_an_error)
{
  // The standard fixes the engine's numbers but not the distributions' algorithms, so the
  // templates repeat only under the same standard library.
  std::mt19937 random(20261230);
  std::vector<std::string> corpus;
  for (const auto& entry : english_strings())
    corpus.push_back(entry.second);
  const auto style = make_style();
  Data_set set;
  set.add("RECORDS_COUNT").count = 3;
  set.add("NAME").texts = {{0, "Main St"}};
  set.add_adjacencies();
  const Recognition_data& data = set.data();
  int built = 0;
  for (int round = 0; round < 8000; ++round) {
    std::string text = round % 2 == 0 ? random_template(random)
                                      : mutated(corpus[random() % corpus.size()], random);
    // Round 2 keeps its random template as built, round 0 mutates one, round 1 mutates a corpus
    // entry once and round 3 does so twice.
    if (round % 3 == 0)
      text = mutated(text, random);
    tokenize(text);
    // The template is stored under "T", so the piece "@T" lets it refer to itself.
    const auto language = make_english({{"T", text}});
    Text_generator_factory factory(style, language);
    // Only std::runtime_error is accepted: a std::logic_error such as std::invalid_argument
    // escapes and fails the test.
    try {
      const Text_generator_ptr generator = factory.create("T", data);
      auto result = make_result(0, 0.0, 0, 1.0);
      result->turn_angle = 20.0;
      result->set_extra(Recognition_result::Extra_data_type::road_record, 0);
      generate(*generator, result, data);
      // Reached only when both create and generate return without throwing; a silent text counts
      // too.
      ++built;
    } catch (const std::runtime_error&) {
    }
  }
  // The corpus is not all errors.
  EXPECT_GT(built, 800);
}

} // namespace
