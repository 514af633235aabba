// The data manager over whole indexes written by the index writer: a table
// of compositions (what loads, the envelope, the exact failure), the
// wiring of words dictionaries, search modes, redundant relations, the
// getters, standardised spellings matched through their own relationship,
// and a full read of the town under a small memory budget.
#include "engine/exact_search_strategy.h"
#include "engine/index/data_manager.h"
#include "engine/index/memory_manager_impl.h"

#include "geocoding/geocode_exceptions.h"
#include "index_test_support.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <random>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geocoding;

namespace {

// Opens whole index files through Data_manager_impl::initialize and checks what was loaded, how
// the parts were linked and which error came out. Tests take the common setup from parameters()
// and alter it before opening, because a manager can be opened only once. The memory manager stays
// reachable through those parameters, so a test can see which parts registered with it.
// counts_of() reduces an opened manager to numbers that can be compared and printed.
Data_manager_impl::Parameters parameters(const std::string& file)
{
  Data_manager_impl::Parameters p;
  // A new memory manager for each setup, so that its consumer count starts without leftovers from
  // another case.
  p.memory_manager = std::make_shared<Memory_manager_impl>();
  p.path = index_test::data_path(file);
  p.field_positions = {{"Street", 0}, {"Zip", 1}, {"Shape", 2}, {"City", 3}};
  p.word_separators = {L""};
  // One entry covers only the first field; the town test checks that Zip, the second, keeps the
  // default mode.
  p.search_modes = {Data_manager_impl::Parameters::digits_only};
  return p;
}

// The tables below fill this by position, so the order of the members must not change.
struct Counts {
  std::uint32_t dictionaries, relationships, l2, storages, reverse, internal;
};

Counts counts_of(Data_manager_impl& dm)
{
  // Braces forbid narrowing, hence the explicit cast of the vector's size.
  return {dm.num_dictionaries(),
          dm.num_relationships(),
          dm.num_dictionaries_l2(),
          dm.num_geometry_storages(),
          dm.num_relationships_reverse(),
          static_cast<std::uint32_t>(dm.internal_dictionaries().size())};
}

bool operator==(const Counts& a, const Counts& b)
{
  return a.dictionaries == b.dictionaries && a.relationships == b.relationships && a.l2 == b.l2 &&
         a.storages == b.storages && a.reverse == b.reverse && a.internal == b.internal;
}

// Lets a failed comparison print the six numbers instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Counts& c)
{
  return out << c.dictionaries << ' ' << c.relationships << ' ' << c.l2 << ' ' << c.storages << ' '
             << c.reverse << ' ' << c.internal;
}

enum class Failure { none, unsupported, not_found, runtime };

} // namespace

TEST(Data_manager, CompositionsLoadOrFailExactly)
{
  // With exclusion on, the superset index loses its relationship: the counts are 0 0 1 0 0 0
  // against 0 1 1 0 0 0 with it off. The equal and crossing indexes keep theirs even with
  // exclusion on.
  const struct {
    const char* file;
    bool exclude_redundant;
    Failure failure;
    const char* message; // for the standard errors
    Counts counts;       // when it opens
    double xmin;         // NaN: no envelope
  } cases[] = {
      {"dm_fields_only.lox", false, Failure::none, "", {0, 0, 0, 0, 0, 0}, NAN},
      {"dm_no_fields.lox", false, Failure::unsupported, "", {0, 0, 0, 0, 0, 0}, NAN},
      {"dm_empty_fields.lox", false, Failure::unsupported, "", {0, 0, 0, 0, 0, 0}, NAN},
      {"dm_town.lox", false, Failure::none, "", {2, 1, 1, 3, 1, 1}, 500000.0 - 100 * 0.125},
      {"dm_two_bounds.lox", false, Failure::none, "", {0, 0, 0, 0, 0, 0}, -10.0},
      {"dm_missing_wdr.lox",
       false,
       Failure::runtime,
       "Internal relationships number does not match number of internal dictionaries",
       {},
       NAN},
      {"dm_words_without_main.lox",
       false,
       Failure::runtime,
       "Internal dictionary/relationship does not match any L1 dictionary",
       {},
       NAN},
      {"dm_wdr_other_field.lox",
       false,
       Failure::runtime,
       "Internal dictionary does not have matching internal relationship",
       {},
       NAN},
      {"dm_standardised.lox", false, Failure::none, "", {1, 0, 0, 0, 0, 2}, NAN},
      {"dm_stan_with_word_relationship.lox",
       false,
       Failure::runtime,
       "Internal dictionary does not have matching internal relationship",
       {},
       NAN},
      {"dm_dictionary_field_9.lox", false, Failure::unsupported, "", {}, NAN},
      {"dm_redundant_superset.lox", true, Failure::none, "", {0, 0, 1, 0, 0, 0}, NAN},
      {"dm_redundant_superset.lox", false, Failure::none, "", {0, 1, 1, 0, 0, 0}, NAN},
      {"dm_redundant_equal.lox", true, Failure::none, "", {0, 2, 0, 0, 0, 0}, NAN},
      {"dm_redundant_crossing.lox", true, Failure::none, "", {0, 1, 1, 0, 0, 0}, NAN},
      {"no_such_index.lox", false, Failure::not_found, "", {}, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) +
                 (c.exclude_redundant ? " excluding redundant relations" : ""));
    auto p = parameters(c.file);
    p.exclude_redundant_relations = c.exclude_redundant;
    // A new manager for each case, since one that is already open refuses to open again.
    Data_manager_impl dm;
    const std::function<void()> open = [&] { dm.initialize(p); };
    // Each continue goes on to the next case of the loop, so only files expected to open reach the
    // checks after the switch.
    switch (c.failure) {
    case Failure::unsupported:
      EXPECT_THROW(open(), Unsupported_file_format_exception);
      // Nothing after the field table was loaded when the table is missing.
      EXPECT_EQ(counts_of(dm), (Counts{0, 0, 0, 0, 0, 0}));
      continue;
    case Failure::not_found:
      EXPECT_THROW(open(), Common::File_not_found_exception);
      continue;
    case Failure::runtime:
      // The message is compared as well as the type, because several different faults arrive as a
      // runtime_error.
      try {
        open();
        ADD_FAILURE() << "opened";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
      continue;
    case Failure::none:
      break;
    }
    ASSERT_NO_THROW(open());
    EXPECT_EQ(counts_of(dm), c.counts);
    // Valid because parameters() always creates this concrete type.
    auto* manager = static_cast<Memory_manager_impl*>(p.memory_manager.get());
    // Everything loaded but the field table and extent items joins the budget.
    EXPECT_EQ(manager->consumer_count(), c.counts.dictionaries + c.counts.relationships +
                                             c.counts.l2 + c.counts.storages + c.counts.reverse +
                                             2 * c.counts.internal);
    // NaN equals nothing, not even itself, so the marker for no envelope has to be tested this
    // way.
    if (std::isnan(c.xmin)) {
      EXPECT_EQ(dm.get_envelope(), nullptr);
    } else {
      ASSERT_NE(dm.get_envelope(), nullptr);
      // For the town the value is 500000 - 12.5 = 499987.5, which a double holds exactly, so no
      // tolerance is needed.
      EXPECT_EQ(dm.get_envelope()->get_xmin(), c.xmin);
    }
  }
}

TEST(Data_manager, TownIndexIsWiredAndAnswersItsGetters)
{
  auto p = parameters("dm_town.lox");
  Data_manager_impl dm;
  dm.initialize(p);
  auto* manager = static_cast<Memory_manager_impl*>(p.memory_manager.get());
  // Listing order is loading order; every object is registered by its item name.
  const char* names[] = {"STREET.GGD", "STREET.GGW", "STREET.WDR",  "ZIP.ggd",       "CITY.REL",
                         "CITY.rev",   "CITY.L2D",   "STREETS.SHS", "ADDRESSES.SHS", "AREAS.shs"};
  // Stops the test on a mismatch, so that the loop below does not ask for a consumer that is not
  // there.
  ASSERT_EQ(manager->consumer_count(), std::size(names));
  for (std::size_t k = 0; k < std::size(names); ++k)
    EXPECT_EQ(manager->consumer_info(k).name, names[k]);

  // The cast gives access to members that belong to the implementation; a wrong type yields null
  // and stops the test two lines down.
  auto street = std::dynamic_pointer_cast<Dictionary_impl>(dm.get_dictionary(0));
  auto zip = std::dynamic_pointer_cast<Dictionary_impl>(dm.get_dictionary(1));
  ASSERT_TRUE(street && zip);
  EXPECT_EQ(street->get_field_id(), 0u);
  EXPECT_EQ(zip->get_field_id(), 1u);
  // Compares the objects themselves: Street must use the very dictionary that the manager holds,
  // not an equal one.
  EXPECT_EQ(street->words_dictionary(), dm.internal_dictionaries()[0].dictionary);
  EXPECT_EQ(street->word_splitters(), L" "); // the field's separators are empty
  EXPECT_TRUE(street->digits_only);
  EXPECT_FALSE(zip->digits_only); // beyond the search-mode list
  EXPECT_FALSE(zip->skip_leading_zeros);
  EXPECT_EQ(street->num_keys(), 5u);

  EXPECT_EQ(dm.get_field_type(0), Value_type::string);
  EXPECT_EQ(dm.get_field_type(1), Value_type::integer);
  EXPECT_EQ(dm.get_field_type(2), Value_type::geometry);
  // An unknown field id gives the type unknown, whereas an index past the end of a list throws, as
  // shown below.
  EXPECT_EQ(dm.get_field_type(77), Value_type::unknown);
  EXPECT_EQ(dm.get_geometry_storage(0)->count(), 5000u);
  EXPECT_EQ(dm.get_geometry_storage(1)->count(), 2000u);
  EXPECT_EQ(dm.get_geometry_storage(2)->count(), 50u);
  // The manager hands out the first storage's envelope itself, not one computed over all three.
  EXPECT_EQ(dm.get_envelope(), dm.get_geometry_storage(0)->get_envelope());
  EXPECT_EQ(dm.get_relationship(0)->num_fields(), 2u);
  EXPECT_EQ(dm.get_dictionary_l2(0)->num_keys(), 4u);
  EXPECT_NO_THROW(dm.preload_dictionaries());

  try {
    // The town has a single reverse relationship, so 1 is the first index out of range.
    dm.get_relationship_reverse(1);
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Relationship index is out of range");
  }
  ASSERT_NE(dm.get_relationship_reverse(0), nullptr);

  // A second opening is refused and changes nothing.
  try {
    dm.initialize(p);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Data manager is already initialized");
  }
  EXPECT_EQ(counts_of(dm), (Counts{2, 1, 1, 3, 1, 1}));
  // Still ten consumers: the refused opening must not register anything a second time.
  EXPECT_EQ(manager->consumer_count(), std::size(names));
}

namespace {

// The keys that match text over its whole length, in browser order.
std::vector<std::wstring> whole_text_keys(Dictionary& d, const std::wstring& text)
{
  Exact_search_strategy exact;
  std::shared_ptr<Match_results> result;
  std::vector<std::wstring> keys;
  // No match at all is an ordinary outcome and gives an empty list.
  if (!d.match(text.c_str(), static_cast<std::uint32_t>(text.size()), nullptr, false, &exact, false,
               &result))
    return keys;
  Match_result_item m;
  while (result->next(&m)) {
    // The search also reports matches that end earlier. For MAIN STREET only those ending at 11
    // count, so a match on MAIN, ending at 4, is passed over.
    if (m.end_position != text.size())
      continue;
    Search_result_item item;
    while (m.records->next(&item)) {
      const wchar_t* key = nullptr;
      EXPECT_TRUE(d.get_key_by_id(item.id, &key));
      // The key is copied at once, so the list does not depend on how long the returned pointer
      // stays valid.
      keys.emplace_back(key);
    }
  }
  return keys;
}

} // namespace

TEST(Data_manager, StandardisedSpellingsReachTheMainKeysThroughTheirOwnRelationship)
{
  auto p = parameters("dm_standardised.lox");
  p.search_modes.clear(); // Street would match digits only
  Data_manager_impl dm;
  dm.initialize(p);
  ASSERT_EQ(dm.num_dictionaries(), 1u);
  ASSERT_EQ(dm.internal_dictionaries().size(), 2u);
  EXPECT_EQ(dm.internal_dictionaries()[0].type, Data_manager_impl::stan);
  EXPECT_EQ(dm.internal_dictionaries()[1].type, Data_manager_impl::words);
  auto street = std::dynamic_pointer_cast<Dictionary_impl>(dm.get_dictionary(0));
  ASSERT_TRUE(street);
  // With two internal dictionaries present, the link must go to the second, of type words, and not
  // to the standardised spellings in front of it.
  EXPECT_EQ(street->words_dictionary(), dm.internal_dictionaries()[1].dictionary);
  // Each spelling leads to the key its relationship names (the word
  // relationship, listed first, would name others).
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> keys;
  } cases[] = {
      {L"MAIN STREET", {L"MAIN ST"}}, {L"PARK AVENUE", {L"PARK AVE"}}, {L"SAINT ELM", {L"ELM"}}};
  for (const auto& c : cases)
    EXPECT_EQ(whole_text_keys(*street, c.text), c.keys)
        << std::string(c.text, c.text + wcslen(c.text));

  // Without standardisation items the same spelling finds nothing whole.
  auto q = parameters("dm_town.lox");
  // Cleared here as well: otherwise digits-only matching could explain the empty result, and the
  // comparison would prove nothing.
  q.search_modes.clear();
  Data_manager_impl town;
  town.initialize(q);
  EXPECT_TRUE(whole_text_keys(*town.get_dictionary(0), L"MAIN STREET").empty());
}

// The check happens in initialize, not in the constructor, so an object without a memory manager
// can exist but cannot be opened.
TEST(Data_manager, RefusesParametersWithoutAMemoryManager)
{
  auto p = parameters("dm_town.lox");
  p.memory_manager.reset();
  Data_manager_impl dm;
  try {
    dm.initialize(p);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Memory manager is not set");
  }
}

TEST(Data_manager, ReadsTheWholeTownWithinASmallBudget)
{
  auto p = parameters("dm_town.lox");
  auto manager = std::make_shared<Memory_manager_impl>();
  // 20 shifted by 20 bits is 20 * 1048576 = 20971520 bytes. It is set before opening, so that
  // loading is already held to it.
  manager->set_memory_size(20u << 20);
  p.memory_manager = manager;
  Data_manager_impl dm;
  dm.initialize(p);
  // One pass reads 5000 + 2000 + 50 = 7050 shapes. The second pass asks for all of them again,
  // including any that were dropped from memory to stay within the budget.
  for (int pass = 0; pass < 2; ++pass)
    for (std::uint32_t s = 0; s < dm.num_geometry_storages(); ++s) {
      auto storage = dm.get_geometry_storage(s);
      for (std::uint32_t i = 0; i < storage->count(); ++i)
        ASSERT_NE(storage->get_geometry(i), nullptr);
    }
  std::uint32_t allowed = 0, allocated = 0, size = 0, unadjustable = 0;
  manager->get_memory_info(&allowed, &allocated, &size, &unadjustable);
  // Together these three checks pin one order: the unadjustable part fits in what is allocated,
  // that fits in what is allowed, and that fits in the configured size.
  EXPECT_LE(allocated, allowed);
  EXPECT_LE(unadjustable, allocated);
  EXPECT_LE(allowed, manager->memory_size());
}

TEST(Data_manager, ItemKindsComeFromTheExtensionInAnyCase)
{
  // The extension runs from the last dot to the end and comes back in capitals, so A.B.ggd gives
  // .GGD. A dot before a slash belongs to a folder and does not count, and a lone dot is returned
  // as it is.
  const struct {
    const char* name;
    const char* extension;
  } cases[] = {{"CITY.fld", ".FLD"}, {"A.B.ggd", ".GGD"}, {"NOEXT", ""},
               {"DIR.GGD/PART", ""}, {".", "."},          {"x.Bounds", ".BOUNDS"}};
  for (const auto& c : cases)
    EXPECT_EQ(item_extension(c.name), c.extension) << c.name;
}

TEST(Data_manager, MutatedIndexesOpenOrFailWithoutHarm)
{
  const auto original = index_test::read_file(index_test::data_path("dm_town.lox"));
  // The fixed seed makes the same 300 damaged files on every run.
  std::mt19937 random(121);
  for (int mutant = 0; mutant < 300; ++mutant) {
    auto bytes = original;
    // Flips one to eight single bits, each at a random place in the file.
    for (int flips = 1 + static_cast<int>(random() % 8); flips > 0; --flips)
      bytes[random() % bytes.size()] ^= static_cast<unsigned char>(1u << (random() % 8));
    // Declared outside the try block, so the file outlives the manager that reads it.
    index_test::Scratch_file file(bytes);
    auto p = parameters("dm_town.lox");
    p.path = file.path();
    try {
      Data_manager_impl dm;
      dm.initialize(p);
      for (std::uint32_t s = 0; s < dm.num_geometry_storages(); ++s)
        for (std::uint32_t i = 0; i < dm.get_geometry_storage(s)->count() && i < 50; ++i)
          dm.get_geometry_storage(s)->get_geometry(i);
    } catch (const std::exception&) {
    }
  }
}
