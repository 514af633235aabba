// Two factories of one style and language, each building and running its
// own trees on its own thread: the threshold tokens keep their total in
// themselves, so trees are never shared between threads, while the style,
// the language and the recognition data are only read.
#include "text_generator_factory.h"

#include "text_generator_fixture.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace text_generator_test;

TEST(Text_generator_concurrency, two_factories_of_one_language_on_two_threads)
{
  const auto style = make_style();
  const auto language = make_english({{"Drive", "{Drive} ({ } #ItemLength) ({ ~ } #ItemTime)"},
                                      {"Summary", "{Total: } #TotalLength { } #TravelTime"}});
  Data_set set;
  set.add("RECORDS_COUNT").count = 4;
  Table_evaluator& length = set.add("LENGTH");
  Table_evaluator& time = set.add("TIME");
  for (int record = 0; record < 4; ++record) {
    length.doubles[record] = 0.05 * (record + 1);
    time.doubles[record] = 45.0 * (record + 1);
  }
  const Recognition_data& data = set.data();

  // Each thread words every record alone and the whole route, many times.
  const auto run = [&]() {
    Text_generator_factory factory(style, language);
    std::vector<std::string> texts;
    for (int round = 0; round < 300; ++round) {
      const auto drive = factory.create("Drive", data);
      const auto summary = factory.create("Summary", data);
      for (int record = 0; record < 4; ++record) {
        auto result = make_result(record, 0.0, record, 1.0);
        const std::string text = generate(*drive, result, data).text;
        if (round == 0)
          texts.push_back(text);
        else if (text != texts[static_cast<std::size_t>(record)])
          return std::vector<std::string>{"changed: " + text};
      }
      auto result = make_result(0, 0.0, 3, 1.0);
      if (round == 0)
        texts.push_back(generate(*summary, result, data).text);
    }
    return texts;
  };
  auto first = std::async(std::launch::async, run);
  auto second = std::async(std::launch::async, run);
  ASSERT_EQ(first.wait_for(gavlin_test::wait_limit), std::future_status::ready);
  ASSERT_EQ(second.wait_for(gavlin_test::wait_limit), std::future_status::ready);
  const std::vector<std::string> expected{"Drive < 0.1 mi ~ < 1 min", "Drive 0.1 mi ~ 2 min",
                                          "Drive 0.2 mi ~ 2 min", "Drive 0.2 mi ~ 3 min",
                                          "Total: 0.5 mi 0 d 8 min"};
  EXPECT_EQ(first.get(), expected);
  EXPECT_EQ(second.get(), expected);
}

} // namespace
