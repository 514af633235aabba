// The name generator over the town's street-name fields in a real
// geodatabase: the keys a style's attributes give, the names of every
// record (field sets per source, repeated alternates, languages), the
// plugin and the sort applied through an update, and adjacent and
// junction names asked through the road-name evaluators.
#include "directions_names_fixture.h"

#include "directions_name_generator.h"
#include "directions_plugins.h"

#include <array>
#include <stdexcept>

namespace {

using namespace names_test;
using Generator = trevan::Directions_name_generator;
using Name = Generator::Name;

TEST(Name_generator_keys, come_from_the_name_attributes_of_the_style)
{
  struct Case {
    std::vector<std::string> attributes;
    std::vector<std::string> keys;
    const char* error;
  };
  const char* no_primary = "Primary name is not defined at configuration file.";
  const char* bad_range = "Invalid index range of attribute names to access road names.";
  const Case cases[] = {
      {{"NAME", "ALT_NAME", "ALT_NAME2", "ALT_NAME3", "ALT_NAME4"},
       {"NAME", "ALT_NAME", "ALT_NAME2", "ALT_NAME3", "ALT_NAME4"},
       nullptr},
      {{"ALT_NAME2", "NAME"}, {"NAME", "ALT_NAME2"}, nullptr},
      {{"NAME", "ALT_NAME3", "ALT_NAME", "ALT_NAME2"},
       {"NAME", "ALT_NAME", "ALT_NAME2", "ALT_NAME3"},
       nullptr},
      // Numbers are checked, byte order places them.
      {{"NAME", "ALT_NAME9", "ALT_NAME10"}, {"NAME", "ALT_NAME10", "ALT_NAME9"}, nullptr},
      {{"NAME", "ALT_NAME7"}, {"NAME", "ALT_NAME7"}, nullptr},
      {{"LEVEL", "NAME", "alt_name", "NAME_X"}, {"NAME"}, nullptr},
      {{"ALT_NAME"}, {}, no_primary},
      {{"name", "ALT_NAME"}, {}, no_primary},
      {{}, {}, no_primary},
      {{"NAME", "ALT_NAME", "ALT_NAME1"}, {}, bad_range},
      {{"NAME", "ALT_NAME2", "ALT_NAME4"}, {}, bad_range},
      {{"NAME", "ALT_NAME", "ALT_NAME"}, {}, bad_range},
  };
  for (const Case& c : cases) {
    std::vector<Attribute> attributes;
    std::string listed;
    for (const std::string& name : c.attributes) {
      attributes.emplace_back(name, "");
      listed += name + " ";
    }
    try {
      const auto generator = Generator::create(attributes, town_source_directions(), nullptr);
      EXPECT_EQ(nullptr, c.error) << listed;
      EXPECT_EQ(c.keys, generator->get_names_keys()) << listed;
    } catch (const std::runtime_error& e) {
      ASSERT_NE(nullptr, c.error) << listed << e.what();
      EXPECT_STREQ(c.error, e.what()) << listed;
    }
  }
}

// The generator of the built-in styles' five names, with the road-name
// evaluators the evaluators manager registers.
class Name_generator_test : public Directions_names_test {
protected:
  void make(trevan::Fix_unnamed_plugin* plugin = nullptr, int name_count = 5)
  {
    keys_.clear();
    generator_ = Generator::create(name_attributes(name_count), town_source_directions(), plugin);
    for (std::size_t i = 0; i < generator_->get_names_keys().size(); ++i)
      keys_.push_back(std::make_unique<trevan::Road_name_evaluator>(
          generator_->get_names_keys()[i], *generator_, static_cast<std::int32_t>(i), sid_, eid_,
          Name::eCTFullName));
    base_name_ = std::make_unique<trevan::Road_name_evaluator>("BASE_NAME", *generator_, 0, sid_,
                                                               eid_, Name::eCTStreetName);
  }
  void update(const Settings& settings)
  {
    sid_.update(settings);
    eid_.update(settings);
    generator_->update(settings);
  }

  // The full names of every record: "-" a placeholder, "~" an empty name.
  std::string names_text() const
  {
    std::string text;
    for (const auto& names : generator_->get_road_names()) {
      if (!text.empty())
        text += "; ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string full(names[i].get_component(Name::eCTFullName));
        text += (i ? "," : "") + (!names[i].has_component(Name::eCTFullName) ? std::string("-")
                                  : full.empty()                             ? std::string("~")
                                                                             : full);
      }
    }
    return text;
  }

  std::string edge(std::size_t key, std::int32_t record) const
  {
    std::string value = "preset";
    keys_.at(key)->get_edge_info(record, value);
    return value;
  }
  std::string adjacent(std::size_t key, std::int32_t record, std::int32_t a) const
  {
    std::string value = "preset";
    keys_.at(key)->get_adjacent_info(record, a, value);
    return value;
  }
  std::string junction(std::size_t key, std::int32_t record) const
  {
    std::string value = "preset";
    keys_.at(key)->get_to_junction_info(record, value);
    return value;
  }

  Source_index_evaluator sid_;
  Element_id_evaluator eid_;
  std::unique_ptr<Generator> generator_;
  std::vector<std::unique_ptr<trevan::Road_name_evaluator>> keys_;
  std::unique_ptr<trevan::Road_name_evaluator> base_name_;
};

TEST_F(Name_generator_test, every_record_gets_a_name_per_key_from_its_sources_field_sets)
{
  make();
  set_name("Street_lines", 4, 0, "N| Main |St|en");
  set_name("Street_lines", 4, 1, "|Main|St");
  set_name("Street_lines", 4, 2, "|Oak||de");
  set_name("Street_lines", 4, 3, "|Elm");
  set_name("Street_lines", 4, 4, "|Pine");
  set_name("Avenue_lines", 4, 0, "|Fifth|Ave");
  set_name("Avenue_lines", 4, 1, "|Broadway");
  update(route({street(4), avenue(4), no_edge(), street(6)}));

  // Street 4's first alternate repeats its primary and stays a
  // placeholder; its fifth name is read whole from a full-name field that
  // only the junctions have, so its full name is empty. The avenues have
  // two field sets, so their third name is empty and the next ones repeat
  // it; no edge, no names; street 6 has no values.
  EXPECT_EQ("N Main St,-,Oak,Elm,~; Fifth Ave,Broadway,~,-,-; -,-,-,-,-; ~,-,-,-,-", names_text());
  EXPECT_EQ("Pine", generator_->get_road_names()[0][4].get_component(Name::eCTStreetName));
  EXPECT_EQ("N Main St", edge(0, 0));
  EXPECT_EQ("", edge(1, 0));
  EXPECT_EQ("Oak", edge(2, 0));
  EXPECT_EQ("Broadway", edge(1, 1));
  std::string street_name;
  base_name_->get_edge_info(0, street_name);
  EXPECT_EQ("Main", street_name);
  EXPECT_EQ("en", generator_->get_road_names()[0][0].get_component(Name::eCTLanguage));

  // A new route forgets the last one, even where it refills the storage
  // of longer names; an empty route has no names.
  update(route({street(6), street(4)}));
  EXPECT_EQ("~,-,-,-,-; N Main St,-,Oak,Elm,~", names_text());
  update(route({}));
  EXPECT_TRUE(generator_->get_road_names().empty());
}

TEST_F(Name_generator_test, records_of_one_feature_in_a_row_share_its_names_per_source)
{
  make();
  set_name("Street_lines", 4, 0, "N| Main |St|en");
  set_name("Street_lines", 4, 2, "|Oak||de");
  set_name("Avenue_lines", 4, 0, "|Fifth|Ave");
  set_name("Avenue_lines", 4, 1, "|Broadway");
  set_name("Street_lines", 6, 0, "|Elm");
  // Both directions of street 4, then the avenue numbered alike in the
  // other source, street 4 again and another street: each record answers
  // its own source's feature, whatever the record before it named.
  update(route({street(4), street(4, 50.0, false), avenue(4), street(4), street(6)}));
  const std::string street_4 = "N Main St,~,Oak,-,-";
  const std::string avenue_4 = "Fifth Ave,Broadway,~,-,-";
  EXPECT_EQ(street_4 + "; " + street_4 + "; " + avenue_4 + "; " + street_4 + "; Elm,~,-,-,-",
            names_text());
  // The next route's first record reads afresh, not from the last route's.
  update(route({street(6), street(6, 50.0, false)}));
  EXPECT_EQ("Elm,~,-,-,-; Elm,~,-,-,-", names_text());
}

TEST_F(Name_generator_test, a_feature_met_again_copies_its_names_as_read_not_as_sorted)
{
  // One name a record and no plugin: the sort aligns each record with
  // the one before.
  make(nullptr, 1);
  set_name("Street_lines", 5, 0, "|Main|St");
  set_name("Street_lines", 4, 0, "N|Main|St");
  set_name("Street_lines", 6, 0, "|Elm");
  const auto answers = [this](std::int32_t count) {
    std::string text;
    for (std::int32_t r = 0; r < count; ++r)
      text += (r ? "; " : "") + edge(0, r);
    return text;
  };
  // Street 4 first follows street 5, the same road written without its
  // direction, and takes that writing; after another road it is written
  // as read again, and street 5 then takes its writing.
  update(route({street(5), street(4), street(6), street(4), street(5), street(4)}));
  const std::string first = "Main St; Main St; Elm; N Main St; N Main St; N Main St";
  EXPECT_EQ(first, names_text());
  EXPECT_EQ(first, answers(6));
  // The next route keeps nothing of what the last one rewrote.
  update(route({street(6), street(4), street(5), street(4)}));
  const std::string second = "Elm; N Main St; N Main St; N Main St";
  EXPECT_EQ(second, names_text());
  EXPECT_EQ(second, answers(4));
}

TEST_F(Name_generator_test,
       the_evaluators_answer_the_names_the_table_holds_before_and_after_it_is_read)
{
  // Streets named with one road written two ways (level 1 between them)
  // and two other roads, as primary and first alternate, so that along a
  // route a feature comes back after other ones and neighbours share
  // names in every order; street 2 is driven both ways in a row.
  const char* roads[] = {"|Ash|St", "N|Ash|St", "|Birch|Rd", "|Cedar|Ln"};
  for (int k = 1; k <= 5; ++k) {
    set_name("Street_lines", k, 0, roads[(k - 1) % 4]);
    set_name("Street_lines", k, 1, roads[(k + 1) % 4]);
  }
  for (const int name_count : {1, 5}) {
    make(nullptr, name_count);
    const std::size_t keys = name_count == 1 ? 1 : 2;
    for (int a = 1; a <= 5; ++a)
      for (int c = 1; c <= 5; ++c)
        for (int d = 1; d <= 5; ++d) {
          if (a == 2 || c == 2 || c == d)
            continue;
          update(route(
              {street(a), street(2), street(2, 50.0, false), street(c), street(d), street(a)}));
          // Read before the table is, then against the table, then again.
          std::vector<std::string> before;
          for (std::int32_t r = 0; r < 6; ++r)
            for (std::size_t key = 0; key < keys; ++key)
              before.push_back(edge(key, r));
          const auto& table = generator_->get_road_names();
          std::size_t i = 0;
          for (std::int32_t r = 0; r < 6; ++r)
            for (std::size_t key = 0; key < keys; ++key, ++i) {
              const std::string held(
                  table[static_cast<std::size_t>(r)][key].get_component(Name::eCTFullName));
              ASSERT_EQ(held, before[i]) << name_count << " names, route " << a << "22" << c << d
                                         << a << ", record " << r << ", key " << key;
              ASSERT_EQ(held, edge(key, r)) << name_count << " names, after the table";
            }
        }
  }
}

TEST_F(Name_generator_test, names_in_the_preferred_language_come_first)
{
  make();
  set_name("Street_lines", 8, 0, "|Hauptstrasse||de");
  set_name("Street_lines", 8, 1, "|High|St|en-GB");
  set_name("Street_lines", 8, 2, "|Rua Alta||pt");
  struct Case {
    const char* language;
    const char* names;
  };
  const Case cases[] = {
      {"", "Hauptstrasse,High St,Rua Alta,~,-"},
      {"en", "High St,Hauptstrasse,Rua Alta,~,-"},
      {"en-GB", "High St,Hauptstrasse,Rua Alta,~,-"},
      // A language shorter than the preferred one does not match.
      {"pt-BR", "Hauptstrasse,High St,Rua Alta,~,-"},
      {"pt", "Rua Alta,Hauptstrasse,High St,~,-"},
  };
  for (const Case& c : cases) {
    generator_->set_language(c.language);
    update(route({street(8)}));
    EXPECT_EQ(c.names, names_text()) << c.language;
  }
}

TEST_F(Name_generator_test, the_plugin_and_the_sort_run_in_every_update)
{
  Record_length_evaluator length;
  trevan::Fix_unnamed_plugin plugin(0.5, length, Definition::Attribute_units::meters);
  make(&plugin);
  set_name("Street_lines", 10, 0, "|Main|St");
  set_name("Street_lines", 12, 0, "|Main|St");
  // Street 13 is Broadway, also called Main St.
  set_name("Street_lines", 13, 0, "|Broadway");
  set_name("Street_lines", 13, 1, "|Main|St");
  const Settings settings = route({street(10), street(11, 50.0), street(12), street(13)});
  plugin.update(settings);
  update(settings);
  // The 50 m gap takes the full names of its neighbours (an absent one
  // as an empty one); the last record keeps the name the route came
  // with. Unnamed values of a name set make an empty name; the first
  // repeat of it a placeholder.
  EXPECT_EQ("Main St,~,-,-,-; Main St,~,~,~,~; Main St,~,-,-,-; Main St,Broadway,~,-,-",
            names_text());
  // Only the full name was filled.
  std::string street_name = "preset";
  base_name_->get_edge_info(1, street_name);
  EXPECT_EQ("", street_name);
}

TEST_F(Name_generator_test, an_adjacent_edge_taken_next_answers_the_next_records_names)
{
  make();
  // Street 2 is B, also called A: the sort makes A its primary, since the
  // route came from A on street 1.
  set_name("Street_lines", 1, 0, "|A");
  set_name("Street_lines", 2, 0, "|B");
  set_name("Street_lines", 2, 1, "|A");
  set_name("Avenue_lines", 2, 0, "|Second|Ave");
  set_name("Avenue_lines", 2, 1, "|Old Road");
  update(route({street(1), street(2)}));
  ASSERT_EQ("A,~,-,-,-; A,B,~,-,-", names_text());

  std::int32_t next = -1;
  std::int32_t side = -1;
  for (std::int32_t a = 0; a < traversal_->get_adjacent_edge_count(0); ++a) {
    const auto element = traversal_->get_adjacent_edge_element_info(0, a);
    if (next < 0 && element.eid == street(2).edge.eid)
      next = a;
    if (side < 0 && traversal_->get_adjacent_edge_source_info(0, a).source_index == avenues)
      side = a;
  }
  ASSERT_GE(next, 0);
  ASSERT_GE(side, 0);
  EXPECT_EQ("A", adjacent(0, 0, next));
  EXPECT_EQ("B", adjacent(1, 0, next));
  EXPECT_EQ("Second Ave", adjacent(0, 0, side));
  EXPECT_EQ("Old Road", adjacent(1, 0, side));
  // Asked again after another entry, and after another record.
  EXPECT_EQ("A", adjacent(0, 0, next));
  std::string base = "preset";
  base_name_->get_adjacent_info(0, side, base);
  EXPECT_EQ("Second", base);
}

TEST_F(Name_generator_test, junction_names_are_built_once_per_record_and_retried_after_a_failure)
{
  make();
  set_row("Junction_points", 5, {{"NAME_0", "' Main & Oak '"}, {"FULL", "' Corner 5 '"}});
  set_row("Junction_points", 6, {{"NAME_0", "'Oak & Elm'"}});
  update(route({street(4), street(5), no_edge()}));

  EXPECT_EQ("Main & Oak", junction(0, 0));
  EXPECT_EQ("Main & Oak", junction(0, 0));
  EXPECT_EQ(1, sid_.junction_questions);
  EXPECT_EQ("Corner 5", junction(4, 0));
  // The junctions' second set names no field.
  EXPECT_EQ("", junction(1, 0));
  EXPECT_EQ(3, sid_.junction_questions);
  // No junction source: an empty placeholder.
  EXPECT_EQ("", junction(0, 2));

  // A failed read is not kept as the answer.
  sid_.fail_next_junction = true;
  EXPECT_THROW(junction(0, 1), std::runtime_error);
  EXPECT_EQ("Oak & Elm", junction(0, 1));
  // Each junction's names are its own, whichever junction was asked
  // before: this one has no full name, the first one's is asked again.
  EXPECT_EQ("", junction(4, 1));
  EXPECT_EQ("Main & Oak", junction(0, 0));
  EXPECT_EQ("Corner 5", junction(4, 0));
  EXPECT_EQ("", junction(4, 2));
}

// Junction names are known empty only where no junction of the route has
// a field the index reads and the default is empty; wherever the answer is
// false, every junction question answers the empty text.
TEST_F(Name_generator_test, junctions_are_known_unnamed_only_where_no_junction_field_is_read)
{
  set_row("Junction_points", 5, {{"NAME_0", "'Main & Oak'"}, {"FULL", "'Corner 5'"}});
  struct Case {
    const char* label;
    std::vector<Record> records;
    const char* default_name;
    // Per name index 0 to 4.
    std::array<bool, 5> named;
  };
  Record avenue_junction = street(6);
  avenue_junction.junction_source = {avenues, 4};
  // The junctions' first set and their full names have fields, the other
  // sets none; avenues and records of no edge have no junction source.
  const Case cases[] = {
      {"streets", {street(4), street(5)}, "", {true, false, false, false, true}},
      {"no junction", {avenue(4), no_edge()}, "", {false, false, false, false, false}},
      {"a junction after the first record",
       {avenue(4), no_edge(), street(7)},
       "",
       {true, false, false, false, true}},
      // The avenues' source has fields for the second set: a junction of
      // it after one of the junctions' source names the second index.
      {"a second junction source",
       {street(4), avenue_junction},
       "",
       {true, true, false, false, true}},
      {"no route", {}, "", {false, false, false, false, false}},
      {"a default name", {avenue(4)}, "Unnamed", {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    keys_.clear();
    std::vector<Attribute> attributes = name_attributes(5);
    for (Attribute& attribute : attributes)
      attribute.default_value = c.default_name;
    generator_ = Generator::create(attributes, town_source_directions(), nullptr);
    for (std::size_t i = 0; i < 5; ++i)
      keys_.push_back(std::make_unique<trevan::Road_name_evaluator>(
          generator_->get_names_keys()[i], *generator_, static_cast<std::int32_t>(i), sid_, eid_,
          Name::eCTFullName));
    // Asked before the route, answered for the one before it: the update
    // forgets the answers.
    update(route({street(4)}));
    EXPECT_TRUE(keys_[0]->may_name_junctions());
    update(route(c.records));
    const auto count = static_cast<std::int32_t>(c.records.size());
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(c.named[i], keys_[i]->may_name_junctions()) << "index " << i;
      if (!keys_[i]->may_name_junctions()) {
        for (std::int32_t record = 0; record < count; ++record)
          EXPECT_EQ("", junction(i, record)) << "index " << i << " record " << record;
      }
    }
  }
  // An evaluator that does not know keeps the default.
  EXPECT_TRUE(sid_.may_name_junctions());
}

// A text may ask for the road after a maneuver that ends the route (the
// record past the last) or, through a result's extras, any other record.
TEST_F(Name_generator_test, records_outside_the_route_have_no_names)
{
  make();
  set_name("Street_lines", 4, 0, "|Main|St");
  for (const Outside_record& c : records_outside_the_route()) {
    update(route(c.records));
    for (std::size_t key = 0; key < keys_.size(); ++key)
      EXPECT_EQ("", edge(key, c.record)) << "key " << key << " record " << c.record;
    std::string street_name = "preset";
    base_name_->get_edge_info(c.record, street_name);
    EXPECT_EQ("", street_name) << c.record;
  }
  // The last record itself keeps its name.
  update(route({street(4), street(4)}));
  EXPECT_EQ("Main St", edge(0, 1));
}

TEST_F(Name_generator_test, road_name_evaluators_answer_only_texts)
{
  make();
  update(route({street(4)}));
  std::int32_t number = 0;
  try {
    keys_[0]->get_edge_info(0, number);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("The evaluation method is not implemented.", e.what());
  }
  std::vector<std::string> texts;
  EXPECT_THROW(keys_[0]->get_to_junction_info(0, texts), std::runtime_error);
  EXPECT_NO_THROW(keys_[0]->update(route({street(4)})));
}

} // namespace
