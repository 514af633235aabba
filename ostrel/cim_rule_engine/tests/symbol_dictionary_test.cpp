// Dictionaries by name: the rule engines registered for names, the files
// they open (named folder or the name's folder in the runtime's symbol
// folder), dictionaries
// kept open while held, and names refused because they could be paths.
#include "cim_rule_engine/symbol_dictionary.h"

#include "common/runtime_environment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace rule = Wexo_ostrel::Cim_rule_engine;
namespace fs = std::filesystem;

struct Counting_engine : rule::Rule_engine {
  static inline int opened = 0;
  static inline std::string last_path;
  bool open(const std::string& path) override
  {
    ++opened;
    last_path = path;
    return path.find("broken") == std::string::npos;
  }
  std::string version() const override { return "v1"; }
  Wexo_ostrel::Geometry::Geometry::Geometry_type
  geometry_type(const rule::Symbol_attributes&) const override
  {
    return Wexo_ostrel::Geometry::Geometry::enum_polyline;
  }
  rule::Symbol_pieces construct_cim_symbol(const rule::Symbol_attributes&) const override
  {
    return {{"piece", std::make_shared<rule::Cim_rule_symbol>(
                          "{}", std::vector<rule::Cim_rule_symbol::Label>{})}};
  }
};

class Symbol_dictionary_files : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder_ = fs::temp_directory_path() / ("gavlin_rule_engine_" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "symbols");
    for (const char* name : {"Alpha", "broken", "beta"})
      std::ofstream(folder_ / (std::string(name) + ".dat")) << "";
    fs::create_directories(folder_ / "symbols" / "beta");
    std::ofstream(folder_ / "symbols" / "beta" / "beta.dat") << "";
    for (const char* engine : {"alpha", "broken", "beta", "../escape"})
      rule::Symbol_dictionary::register_rule_engine(
          engine, [] { return std::make_shared<Counting_engine>(); });
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string folder() const { return folder_.string(); }

  fs::path folder_;
};

TEST_F(Symbol_dictionary_files, opens_name_dat_in_the_folder_with_the_engine_of_the_lower_case_name)
{
  const auto alpha = rule::Symbol_dictionary::get_instance_by_name("Alpha", folder());
  ASSERT_TRUE(alpha);
  EXPECT_EQ(alpha->name(), "Alpha");
  EXPECT_EQ(alpha->version(), "v1");
  EXPECT_EQ(alpha->dictionary_database_path(), folder() + "/Alpha.dat");
  EXPECT_EQ(Counting_engine::last_path, folder() + "/Alpha.dat");
  EXPECT_EQ(alpha->symbol_attributes_to_geometry_type({}),
            Wexo_ostrel::Geometry::Geometry::enum_polyline);
  EXPECT_EQ(alpha->construct_cim_symbol({}).size(), 1u);

  // Held: found again by its exact name, whatever the path.
  const int opened = Counting_engine::opened;
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("Alpha", "/elsewhere"), alpha);
  EXPECT_EQ(Counting_engine::opened, opened);
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("alpha", folder()),
            nullptr); // no alpha.dat

  const auto names = rule::Symbol_dictionary::get_available_rule_engines();
  EXPECT_NE(std::find(names.begin(), names.end(), "beta"), names.end());
}

TEST_F(Symbol_dictionary_files, a_dictionary_no_one_holds_is_opened_afresh)
{
  auto first = rule::Symbol_dictionary::get_instance_by_name("beta", folder());
  ASSERT_TRUE(first);
  const int opened = Counting_engine::opened;
  first.reset();
  const auto again = rule::Symbol_dictionary::get_instance_by_name("beta", folder());
  ASSERT_TRUE(again);
  EXPECT_EQ(Counting_engine::opened, opened + 1);
}

TEST_F(Symbol_dictionary_files, an_empty_path_means_the_names_folder_in_the_runtimes_symbol_folder)
{
  Wexo_ostrel::Common::Runtime_environment::query_instance()->set_resource_path(folder());
  const auto beta = rule::Symbol_dictionary::get_instance_by_name("beta", "");
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->dictionary_database_path(), folder() + "/symbols/beta/beta.dat");
}

TEST_F(Symbol_dictionary_files, failures_give_no_dictionary)
{
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("broken", folder()),
            nullptr); // the engine refuses
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("gamma", folder()),
            nullptr); // no engine, no file
  std::ofstream(folder_ / "gamma.dat") << "";
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("gamma", folder()), nullptr); // no engine
}

TEST_F(Symbol_dictionary_files, names_that_could_be_paths_are_refused_before_anything_opens)
{
  // The file the name would reach exists, and an engine answers to it.
  std::ofstream(folder_ / "symbols" / ".." / "escape.dat") << "";
  const int opened = Counting_engine::opened;
  for (const std::string& name :
       {std::string("../escape"), std::string("symbols/../beta"), std::string("a\\b"),
        std::string(".."), std::string("be\0ta", 5), std::string()}) {
    EXPECT_FALSE(rule::Symbol_dictionary::is_acceptable_name(name)) << name;
    EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name(name, folder() + "/symbols"), nullptr)
        << name;
  }
  EXPECT_EQ(rule::Symbol_dictionary::get_instance_by_name("beta", std::string("/tmp\0", 5)),
            nullptr);
  EXPECT_EQ(Counting_engine::opened, opened);
  for (const char* name : {"mil2525c", "app6b", "a.b", "x-1"})
    EXPECT_TRUE(rule::Symbol_dictionary::is_acceptable_name(name)) << name;
  EXPECT_EQ(rule::Symbol_dictionary::rule_engine_name("Mil2525C"), "mil2525c");
}

} // namespace
