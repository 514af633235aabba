// The built-in styles and languages read on several threads at once, the
// first reads of the process among them: the carried documents' table and
// the enumeration name tables are built on first use, and every call reads
// its own copy, so each thread gets what one thread alone gets.
#include "directions_configuration.h"
#include "directions_resources.h"
#include "embedded_resources.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace Wexo_ostrel::Trevan;

// What a thread read: each style's size and each language's strings.
std::string read_everything()
{
  std::string summary;
  for (const std::string& id : Directions_configuration::get_styles()) {
    const auto style = Directions_configuration::create_by_id(id);
    summary += id + ':' + std::to_string(style ? style->recognizers.size() : 0) + ' ';
  }
  for (const char* path : {":/routing/res/tn/desktop/ar.json", ":/routing/res/tn/campus/ja.json",
                           ":/routing/res/tn/navigation/nl.json"}) {
    const auto language =
        Directions_resources::load_from_string(std::string(*find_embedded_resource(path)));
    summary += language->id + ':' + language->find_string("StopLength") + ' ';
  }
  return summary;
}

TEST(Directions_resources_concurrency, threads_read_styles_and_languages_at_once)
{
  std::vector<std::future<std::string>> readers;
  for (int t = 0; t < 4; ++t)
    readers.push_back(std::async(std::launch::async, read_everything));
  std::vector<std::string> summaries;
  for (auto& reader : readers) {
    ASSERT_EQ(std::future_status::ready, reader.wait_for(gavlin_test::wait_limit));
    summaries.push_back(reader.get());
  }
  const std::string alone = read_everything();
  for (const std::string& summary : summaries)
    EXPECT_EQ(alone, summary);
}

} // namespace
