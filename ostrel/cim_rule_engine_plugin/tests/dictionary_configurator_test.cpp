// The chain of sub-engines each standard's engine is given with its reader:
// eleven in a fixed order for the two standards' file names only, sharing
// the reader, appended again by a second configuration without changing
// any answer; and the two standards answering alike over one file.
#include "cim_rule_engine_plugin/dictionary_configurator.h"

#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine_test;

// The order is part of what is tested: appendix C stands before B, and the fallback comes last.
// Other tests pick engines by position, so a change here must be carried over to them.
const std::vector<std::string> chain_names = {
    "Appendix APointRule Engine", "Appendix EPointRule Engine", "Appendix GPointRule Engine",
    "Appendix DPointRule Engine", "Appendix CPointRule Engine", "Appendix CLineRule Engine",
    "Appendix CAreaRule Engine",  "Appendix BPointRule Engine", "Appendix BLineRule Engine",
    "Appendix BAreaRule Engine",  "FallbackRule Engine"};

std::vector<std::string> names_of(plugin::Military_rule_engine& engine)
{
  std::vector<std::string> names;
  for (const auto& sub : engine.rule_engines())
    names.push_back(sub->name());
  return names;
}

// Runs once for each file name that the configurator knows.
TEST(Dictionary_configurator, eleven_engines_in_order_sharing_the_reader)
{
  for (const char* file : {"mil2525c", "app6b"}) {
    Engine_over_file over(file);
    EXPECT_EQ(names_of(over.military()), chain_names) << file;
    for (const auto& sub : over.military().rule_engines()) {
      // Compares the pointers, so each sub-engine must hold the very same reader and not an equal
      // copy.
      EXPECT_EQ(sub->data_provider(), over.provider()) << sub->name();
      EXPECT_EQ(sub->gct_ordinals().size(), 26u);
      // The file name decides the size of the line table: 75 entries for app6b, 64 for mil2525c.
      // The name is wrapped in a string because comparing two char pointers would compare
      // addresses.
      EXPECT_EQ(sub->line_gct_table().size(), std::string(file) == "app6b" ? 75u : 64u);
      // The chain is one level deep; a sub-engine has none of its own.
      EXPECT_TRUE(sub->rule_engines().empty());
    }
    // The dispatcher has no tables of its own.
    EXPECT_TRUE(over.military().gct_ordinals().empty());
  }
}

TEST(Dictionary_configurator, other_file_names_configure_nothing_and_succeed)
{
  // The match is case-sensitive, so "MIL2525C" counts as another name.
  for (const char* file : {"MIL2525C", "App6b", "symbols"}) {
    Engine_over_file over(file);
    EXPECT_TRUE(over.military().rule_engines().empty()) << file;
    // True means that there was a reader to look at, not that engines were added; a missing reader
    // or a null engine gives false, as checked at the end.
    EXPECT_TRUE(plugin::Dictionary_configurator::configure_dictionary_from_settings(
        dynamic_cast<plugin::Standard_rule_engine&>(over.engine()).military_engine()));
    // With no sub-engine to claim it, even a well-formed identifier gets the unknown key.
    EXPECT_EQ(over.engine().get_symbol_names(sic("SFGPUCI--------")),
              std::vector<std::string>{"SUGPU-----"});
  }
  EXPECT_FALSE(plugin::Dictionary_configurator::configure_dictionary_from_settings(
      std::make_shared<plugin::Military_rule_engine>()));
  EXPECT_FALSE(plugin::Dictionary_configurator::configure_dictionary_from_settings(nullptr));
}

TEST(Dictionary_configurator, a_second_reader_appends_a_second_chain_with_the_same_answers)
{
  Engine_over_file over("mil2525c");
  // Taken while there is one chain, to compare with the answer from two.
  const auto before = over.engine().get_symbol_names(sic("SHGPUCI---AF---"));
  dictionary_test::Scratch_dictionaries other_folder;
  auto second = std::make_shared<rule::Dictionary_data_provider>();
  // The copy must bear a standard's file name, or a second chain would not be expected.
  second->set_database_source(other_folder.copy("symbols", "mil2525c.dat"));
  over.engine().set_data_provider(second);
  auto expected = chain_names;
  expected.insert(expected.end(), chain_names.begin(), chain_names.end());
  // Twenty-two names, the eleven twice over: configuring appends and does not replace.
  EXPECT_EQ(names_of(over.military()), expected);
  // The first reader stays, for the dispatcher and for the new chain.
  EXPECT_EQ(over.military().data_provider(), over.provider());
  // back() now belongs to the second chain, which still got the first reader, because the
  // configurator passes on the one the engine holds.
  EXPECT_EQ(over.military().rule_engines().back()->data_provider(), over.provider());
  EXPECT_EQ(over.engine().get_symbol_names(sic("SHGPUCI---AF---")), before);
}

// The chain follows the file's name and not the engine's class, so both classes get the mil2525c
// chain here.
TEST(Dictionary_configurator, both_standards_answer_alike_over_one_file)
{
  Engine_over_file mil("mil2525c", plugin::Mil2525c_rule_engine::create);
  Engine_over_file app("mil2525c", plugin::App6b_rule_engine::create);
  // "EX_F" is a modifier key and not a symbol identifier, so that path is compared too.
  for (const char* identifier : {"SHGPUCI---AF---", "GHGPOLKA---F---", "WOS-HDS---LA---", "EX_F"}) {
    EXPECT_EQ(mil.engine().get_symbol_names(sic(identifier)),
              app.engine().get_symbol_names(sic(identifier)));
    EXPECT_EQ(mil.engine().get_geometry_type(sic(identifier)),
              app.engine().get_geometry_type(sic(identifier)));
    EXPECT_EQ(mil.engine().symbol_attributes_to_label_ids(sic(identifier)),
              app.engine().symbol_attributes_to_label_ids(sic(identifier)));
  }
}

} // namespace
