// Road name records and the names sort on hand-made names: composing
// the full name from components read through evaluators, the four
// comparison levels, emptiness, and how the sort aligns primaries along a
// route (written per record as compact text).
#include "directions_name_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace trevan = Wexo_ostrel::Trevan;
using Name = trevan::Directions_name_generator::Name;
using Names = trevan::Directions_name_generator::Names;
using Road_names = trevan::Directions_name_generator::Road_names;

// Answers the same text for every record, edge, adjacent edge and junction.
class Text_evaluator : public trevan::Evaluator_observer {
public:
  explicit Text_evaluator(std::string text)
      : Evaluator_observer("TEXT", Wexo_ostrel::Geodatabase::Value_type::text),
        text_(std::move(text))
  {
  }
  // The text goes out bare here; the other two queries put a word in front, so a name shows which
  // query it was read through.
  void get_edge_info(std::int32_t, std::string& value) const override { value = text_; }
  void get_adjacent_info(std::int32_t, std::int32_t, std::string& value) const override
  {
    value = "adjacent " + text_;
  }
  void get_to_junction_info(std::int32_t, std::string& value) const override
  {
    value = "junction " + text_;
  }
  using Evaluator_observer::get_adjacent_info;
  using Evaluator_observer::get_edge_info;
  using Evaluator_observer::get_to_junction_info;

private:
  std::string text_;
};

// The map owns the evaluators. Where the result is passed straight to Name::from_edge they are
// destroyed at the end of that statement, so what the name gives back later has to be its own
// text.
Name::Evaluators evaluators(const std::vector<std::pair<Name::Component_type, std::string>>& values)
{
  Name::Evaluators map;
  for (const auto& value : values)
    map.emplace(value.first, std::make_unique<Text_evaluator>(value.second));
  return map;
}

TEST(Road_name, the_full_name_is_read_or_composed_of_trimmed_components)
{
  struct Case {
    const char* what;
    std::vector<std::pair<Name::Component_type, std::string>> values;
    std::string full_name;
  };
  // The first row lists its suffix before its prefix and street, so "N Main St" shows that the
  // order comes from the components and not from the list, and that empty parts leave no double
  // space.
  const Case cases[] = {
      {"composed in component order, empty values skipped",
       {{Name::eCTSuffixType, "St"},
        {Name::eCTPrefixDirection, "N"},
        {Name::eCTPrefixType, ""},
        {Name::eCTStreetName, "Main"},
        {Name::eCTSuffixDirection, ""},
        {Name::eCTHighwayDirection, ""}},
       "N Main St"},
      {"values are trimmed before composing",
       {{Name::eCTStreetName, " Main "}, {Name::eCTSuffixType, "\tSt "}},
       "Main St"},
      {"the language never joins",
       {{Name::eCTStreetName, "Main"}, {Name::eCTLanguage, "en"}, {Name::eCTHighwayDirection, "E"}},
       "Main E"},
      {"a full-name field wins, even when empty",
       {{Name::eCTStreetName, "Main"}, {Name::eCTFullName, ""}},
       ""},
      {"a full-name field is trimmed", {{Name::eCTFullName, "  Main Street "}}, "Main Street"},
      {"nothing to compose", {{Name::eCTStreetName, ""}}, ""},
  };
  for (const Case& c : cases) {
    const Name name = Name::from_edge(0, evaluators(c.values));
    EXPECT_TRUE(name.has_component(Name::eCTFullName)) << c.what;
    EXPECT_EQ(c.full_name, name.get_component(Name::eCTFullName)) << c.what;
  }
  const Name trimmed = Name::from_edge(0, evaluators({{Name::eCTStreetName, " Main "}}));
  EXPECT_EQ("Main", trimmed.get_component(Name::eCTStreetName));
  EXPECT_FALSE(trimmed.has_component(Name::eCTPrefixType));
  EXPECT_EQ("", trimmed.get_component(Name::eCTPrefixType));
}

TEST(Road_name, every_component_reads_back_as_read_and_setting_one_keeps_the_others)
{
  using Values = std::vector<std::pair<Name::Component_type, std::string>>;
  const Values cases[] = {
      {{Name::eCTPrefixDirection, "N"},
       {Name::eCTPrefixType, "Old"},
       {Name::eCTStreetName, "Mill Race"},
       {Name::eCTSuffixDirection, "W"},
       {Name::eCTSuffixType, "Rd"},
       {Name::eCTHighwayDirection, "E"},
       {Name::eCTLanguage, "en"}},
      // Empty parts around and between the ones that hold text.
      {{Name::eCTPrefixDirection, ""},
       {Name::eCTStreetName, " Main"},
       {Name::eCTSuffixDirection, ""},
       {Name::eCTSuffixType, "St "},
       {Name::eCTHighwayDirection, ""}},
      {{Name::eCTPrefixDirection, "S"}, {Name::eCTLanguage, "de"}},
      {{Name::eCTHighwayDirection, "N"}, {Name::eCTLanguage, ""}},
      {{Name::eCTStreetName, "Elm"}, {Name::eCTLanguage, "fr"}, {Name::eCTFullName, "Rue Elm"}},
  };
  // Only spaces are stripped, which is enough for the values above; a text without any other
  // character becomes empty. For " Main" first is 1 and the last letter is at 4, so 4 - 1 + 1 = 4
  // characters are kept.
  const auto trimmed = [](const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
  };
  for (const Values& values : cases) {
    const Name name = Name::from_edge(0, evaluators(values));
    const std::string full(name.get_component(Name::eCTFullName));
    for (const auto& value : values) {
      EXPECT_TRUE(name.has_component(value.first)) << full << " " << value.first;
      EXPECT_EQ(trimmed(value.second), name.get_component(value.first)) << full;
    }
    // The casts rely on the component values running from 0 to s_component_count - 1 without gaps.
    for (int type = 0; type < Name::s_component_count; ++type) {
      const auto component = static_cast<Name::Component_type>(type);
      // Each component set anew, every other one (the composed full
      // name too) as it was.
      Name changed = name;
      changed.set_component(component, "X Y");
      EXPECT_EQ("X Y", changed.get_component(component)) << full << " " << type;
      EXPECT_TRUE(changed.has_component(component));
      for (int other = 0; other < Name::s_component_count; ++other)
        if (other != type) {
          const auto kept = static_cast<Name::Component_type>(other);
          EXPECT_EQ(name.get_component(kept), changed.get_component(kept))
              << full << " set " << type << " read " << other;
          // Text alone would not do: an absent component and an empty one read back the same, so a
          // set that made an absent one present would pass unseen.
          EXPECT_EQ(name.has_component(kept), changed.has_component(kept));
        }
    }
    // A composed full name and the same text set by hand are one name.
    Name set = name;
    set.set_component(Name::eCTFullName, full);
    EXPECT_EQ(0, name.compare(set)) << full;
    EXPECT_EQ(0, set.compare(name)) << full;
  }
}

TEST(Road_name, names_of_any_length_read_back_alike_after_copies_moves_and_swaps)
{
  // Street names of every length, the longest well past what a name
  // keeps in itself, each with a prefix and a suffix around it.
  std::vector<std::string> streets;
  for (const std::size_t length : {0u, 1u, 30u, 33u, 34u, 35u, 36u, 40u, 41u, 90u, 300u}) {
    std::string street;
    for (std::size_t i = 0; i < length; ++i)
      street.push_back(static_cast<char>('a' + i % 26));
    streets.push_back(street);
  }
  const auto make = [](const std::string& street) {
    return Name::from_edge(0, evaluators({{Name::eCTPrefixDirection, "N"},
                                          {Name::eCTStreetName, street},
                                          {Name::eCTSuffixType, "St"}}));
  };
  // Reading the prefix and suffix as well shows whether the parts around the street kept their
  // places. An empty street leaves "N St" with a single space; one of 300 letters makes a full
  // name of 2 + 300 + 3 = 305.
  const auto expect_reads = [](const Name& name, const std::string& street, const char* how) {
    EXPECT_EQ(street, name.get_component(Name::eCTStreetName)) << how << " " << street.size();
    EXPECT_EQ("N", name.get_component(Name::eCTPrefixDirection)) << how;
    EXPECT_EQ("St", name.get_component(Name::eCTSuffixType)) << how;
    EXPECT_EQ(street.empty() ? "N St" : "N " + street + " St",
              name.get_component(Name::eCTFullName))
        << how << " " << street.size();
  };
  // The 11 lengths are paired in both orders, 121 pairs in all, so a short name is put over a long
  // one, a long one over a short one, and each length over itself.
  for (const std::string& first : streets)
    for (const std::string& second : streets) {
      const Name a = make(first);
      const Name b = make(second);
      Name copy = a;
      expect_reads(copy, first, "copied");
      copy = b;
      expect_reads(copy, second, "copied over another");
      EXPECT_EQ(0, copy.compare(b));
      // From here copy is moved from: nothing is read from it until the next assignment gives it a
      // value, which has to work whatever state the move left.
      Name moved = std::move(copy);
      expect_reads(moved, second, "moved");
      copy = a;
      expect_reads(copy, first, "copied into a moved-from name");
      Name assigned = a;
      assigned = std::move(moved);
      expect_reads(assigned, second, "moved over another");
      std::swap(assigned, copy);
      expect_reads(assigned, first, "swapped");
      expect_reads(copy, second, "swapped");
      // Through the reference, source and target are the same object; an assignment that let go of
      // its own storage before reading the source would lose the text.
      const Name& same = copy;
      copy = same;
      expect_reads(copy, second, "copied onto itself");
      // A component laid out anew in storage that held another name; the
      // composed full name keeps its value.
      Name refilled = b;
      // With an empty first and a 30-letter second street, the street part shrinks to nothing
      // while the full name still holds all 30 letters: set_component does not compose it again.
      refilled.set_component(Name::eCTStreetName, first);
      EXPECT_EQ(first, refilled.get_component(Name::eCTStreetName)) << second.size();
      EXPECT_EQ(b.get_component(Name::eCTFullName), refilled.get_component(Name::eCTFullName));
      EXPECT_EQ("St", refilled.get_component(Name::eCTSuffixType)) << second.size();
    }
}

TEST(Road_name, adjacent_and_junction_names_ask_their_own_queries)
{
  // With a street name as the only component, the composed full name is just what the evaluator
  // answered.
  const auto map = evaluators({{Name::eCTStreetName, "Oak"}});
  EXPECT_EQ("adjacent Oak", Name::from_adjacent_edge(2, 1, map).get_component(Name::eCTFullName));
  EXPECT_EQ("junction Oak", Name::from_junction(2, map).get_component(Name::eCTFullName));
}

// Main Street written N Main St in English.
Name main_street()
{
  // The empty components are set too, so a test that changes one of them alters its text and not
  // its presence, which compare also counts. The full name is plain text here: changing the street
  // to Oak later leaves it "N Main St".
  Name name;
  name.set_component(Name::eCTPrefixDirection, "N");
  name.set_component(Name::eCTPrefixType, "");
  name.set_component(Name::eCTStreetName, "Main");
  name.set_component(Name::eCTSuffixDirection, "");
  name.set_component(Name::eCTSuffixType, "St");
  name.set_component(Name::eCTHighwayDirection, "");
  name.set_component(Name::eCTLanguage, "en");
  name.set_component(Name::eCTFullName, "N Main St");
  return name;
}

TEST(Road_name, names_compare_at_the_weight_of_the_heaviest_difference)
{
  struct Case {
    Name::Component_type changed;
    const char* value;
    int level;
  };
  // Directions, the language and the full name weigh 1, the suffix type 2, the street name and
  // prefix type 3; 0 is equality. With the full name among the lightest, two writings of one road
  // differ at level 1 only.
  const Case cases[] = {
      {Name::eCTPrefixDirection, "S", 1},
      {Name::eCTSuffixDirection, "W", 1},
      {Name::eCTHighwayDirection, "E", 1},
      {Name::eCTLanguage, "de", 1},
      {Name::eCTFullName, "North Main Street", 1},
      {Name::eCTSuffixType, "Ave", 2},
      {Name::eCTStreetName, "Oak", 3},
      {Name::eCTPrefixType, "Old", 3},
      // Case and length count; no folding.
      {Name::eCTStreetName, "main", 3},
      {Name::eCTStreetName, "Main ", 3},
  };
  const Name base = main_street();
  EXPECT_EQ(0, base.compare(main_street()));
  for (const Case& c : cases) {
    Name other = main_street();
    other.set_component(c.changed, c.value);
    EXPECT_EQ(c.level, base.compare(other)) << c.changed << " " << c.value;
    EXPECT_EQ(c.level, other.compare(base)) << "symmetric " << c.changed;
  }
  // A level-1 and a level-2 difference together give 2: the largest counts, not their sum.
  Name two = main_street();
  two.set_component(Name::eCTSuffixDirection, "W");
  two.set_component(Name::eCTSuffixType, "Ave");
  EXPECT_EQ(2, base.compare(two));

  // Presence counts: an absent component differs from an empty one.
  Name bare;
  bare.set_component(Name::eCTStreetName, "Main");
  Name with_empty_type = bare;
  with_empty_type.set_component(Name::eCTSuffixType, "");
  EXPECT_EQ(2, bare.compare(with_empty_type));
  // A placeholder differs from a name at the heaviest of its components.
  EXPECT_EQ(3, Name().compare(base));
  // A prefix direction and a full name both weigh 1, so this name is 1 away from a placeholder,
  // where main_street, with its street name, is 3 away.
  Name directions_only;
  directions_only.set_component(Name::eCTPrefixDirection, "N");
  directions_only.set_component(Name::eCTFullName, "N");
  EXPECT_EQ(1, Name().compare(directions_only));
  EXPECT_EQ(0, Name().compare(Name()));
}

TEST(Road_name, emptiness)
{
  EXPECT_TRUE(Name().is_empty());
  // Blanks are trimmed to nothing and the prefix type is present but empty, so emptiness goes by
  // text and not by presence.
  EXPECT_TRUE(
      Name::from_edge(0, evaluators({{Name::eCTStreetName, "  "}, {Name::eCTPrefixType, ""}}))
          .is_empty());
  // The language does not join the full name, which is empty here, yet it is enough to make the
  // name count as not empty.
  EXPECT_FALSE(Name::from_edge(0, evaluators({{Name::eCTLanguage, "en"}})).is_empty());
  EXPECT_FALSE(main_street().is_empty());
}

// Compact text of names: "-" an empty placeholder, "~" a built name whose
// values are all empty, "Main" street name and full name Main, and
// "Main=Main Street" street name Main with full name Main Street.
Name parse_name(const std::string& text)
{
  if (text == "-")
    return Name();
  Name name;
  if (text == "~") {
    name.set_component(Name::eCTStreetName, "");
    name.set_component(Name::eCTFullName, "");
    return name;
  }
  // Without "=" equals is npos, substr(0, npos) is the whole text, and street and full name are
  // the same. "A=A1" and "A=A2" share the street A, so they differ at level 1, while "A" and "B"
  // differ at 3.
  const auto equals = text.find('=');
  name.set_component(Name::eCTStreetName, text.substr(0, equals));
  name.set_component(Name::eCTFullName,
                     equals == std::string::npos ? text : text.substr(equals + 1));
  return name;
}

// The inverse of parse_name, which lets a case be written and checked as text. The placeholder is
// told from "~" by its missing full name, since the text of both is empty.
std::string name_text(const Name& name)
{
  if (!name.has_component(Name::eCTFullName))
    return "-";
  const std::string street(name.get_component(Name::eCTStreetName));
  const std::string full(name.get_component(Name::eCTFullName));
  if (street.empty() && full.empty())
    return "~";
  return street == full ? street : street + "=" + full;
}

// Records separated by "; ", names of one record by ",".
Road_names parse_route(const std::string& text)
{
  Road_names route;
  std::size_t start = 0;
  // The test for an empty text makes "" a route of no records; without it the loop would run once
  // and add a record with one empty name. After the last record start is 2 past the size, which
  // ends the loop.
  while (start <= text.size() && !text.empty()) {
    const std::size_t end = std::min(text.find("; ", start), text.size());
    Names names;
    const std::string record = text.substr(start, end - start);
    std::size_t name_start = 0;
    while (true) {
      const std::size_t comma = std::min(record.find(',', name_start), record.size());
      names.push_back(parse_name(record.substr(name_start, comma - name_start)));
      if (comma == record.size())
        break;
      name_start = comma + 1;
    }
    route.push_back(names);
    start = end + 2;
  }
  return route;
}

std::string route_text(const Road_names& route)
{
  std::string text;
  for (const Names& names : route) {
    if (!text.empty())
      text += "; ";
    for (std::size_t i = 0; i < names.size(); ++i)
      text += (i ? "," : "") + name_text(names[i]);
  }
  return text;
}

TEST(Names_sort, primaries_are_aligned_along_the_route)
{
  struct Case {
    const char* what;
    const char* route;
    const char* sorted;
  };
  // In "A,-,-; B,A=A1,A=A2" both alternates of record 1 differ from A at level 1. The first is
  // chosen, B moves into its place and the primary takes the earlier writing, giving "A,B,A=A2"
  // with A1 gone. In "A=A1; B; A=A2; A=A2" the road B comes between, so the later writing is kept.
  const Case cases[] = {
      {"no record", "", ""},
      {"one record", "B,A", "B,A"},
      {"the last record takes the current name from its alternates", "A,-; B,A", "A,-; A,B"},
      {"B goes on and A stops: B stays", "A,-; B,A; B,-", "A,-; B,A; B,-"},
      {"A goes on as an alternate: both records take it", "A,-; B,A; D,A", "A,-; A,B; A,D"},
      {"a level-1 difference copies the earlier primary forward", "A=A Street; A=A St",
       "A=A Street; A=A Street"},
      {"the backward pass carries a later name back", "A,B; B,-", "B,A; B,-"},
      {"an empty alternate equal to the current name is never promoted", "~,-; B,~", "~,-; B,~"},
      {"of two equal alternates the lower position wins", "A,-,-; B,A=A1,A=A2", "A,-,-; A,B,A=A2"},
      {"different roads without alternates stay", "A,C; B,D", "A,C; B,D"},
      {"one name a record: a level-1 run takes its first writing, up to another road",
       "A=A Street; A=A St; A=A Str; B; A=A Rd", "A=A Street; A=A Street; A=A Street; B; A=A Rd"},
      {"one name a record: a road left and met again keeps each writing", "A=A1; B; A=A2; A=A2",
       "A=A1; B; A=A2; A=A2"},
      {"one name a record: records read alike follow the writing their first one takes",
       "A=A Street; A=A St; A=A St; A=A St; B; B",
       "A=A Street; A=A Street; A=A Street; A=A Street; B; B"},
      {"one name a record: a road's new writing after records read alike takes their writing",
       "A=A Street; A=A St; A=A St; A=A Str; B",
       "A=A Street; A=A Street; A=A Street; A=A Street; B"},
  };
  for (const Case& c : cases) {
    const Road_names read = parse_route(c.route);
    ASSERT_EQ(c.route, route_text(read)) << "the case reads back";
    Road_names route = read;
    trevan::Names_sort::sort(route);
    EXPECT_EQ(c.sorted, route_text(route)) << c.what;
    // sort_shared_primaries is checked on routes of one name a record, told by the first record
    // since no row mixes the two kinds. The empty route goes on as well, with empty lists, and has
    // no front() to ask.
    if (!read.empty() && read.front().size() != 1)
      continue;
    // Kept as one list per run of records read exactly as the one before
    // (the later lists of a run hold anything, here a placeholder), the
    // sort gives the same route read through each record's run.
    std::vector<std::uint8_t> repeats(read.size(), 0);
    for (std::size_t j = 1; j < read.size(); ++j)
      repeats[j] = route_text({read[j]}) == route_text({read[j - 1]}) ? 1 : 0;
    std::vector<std::int32_t> owners(read.size(), 0);
    Road_names shared = read;
    for (std::size_t j = 0; j < read.size(); ++j) {
      // An owner is the first record of a run. "A=A Street; A=A St; A=A St; A=A St; B; B" gives
      // repeats 0,0,1,1,0,1 and owners 0,1,1,1,4,4; copying owners[j - 1] carries the first index
      // through a run of any length.
      owners[j] = j > 0 && repeats[j] != 0 ? owners[j - 1] : static_cast<std::int32_t>(j);
      // The later lists of a run are blanked in shared, so a sort that used them as names would
      // meet placeholders where the route has a road.
      if (owners[j] != static_cast<std::int32_t>(j))
        shared[j].front() = trevan::Names_sort::Name();
    }
    trevan::Names_sort::sort_shared_primaries(shared, owners);
    // With the owners 0,1,1,1,4,4 records 1 to 3 all read list 1, so the writing given to the
    // owner stands for its whole run and the same expected text applies.
    Road_names through_runs;
    for (const std::int32_t owner : owners)
      through_runs.push_back(shared[static_cast<std::size_t>(owner)]);
    EXPECT_EQ(c.sorted, route_text(through_runs)) << c.what << " (one list a run)";
  }
}

} // namespace
