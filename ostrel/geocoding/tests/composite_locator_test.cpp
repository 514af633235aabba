// The composite locator: over scripted participants (what each is asked,
// the order and names of the merged candidates, failures, reverse
// geocoding) and opened from description files written by the test
// (participants found through their workspace texts, left out, refused,
// nested).
#include "locator_test_support.h"

#include "common/exception.h"
#include "engine/composite_locator.h"
#include "engine/index/memory_manager.h"
#include "geocoding/geocode_exceptions.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Wexo_ostrel {
namespace Geocoding {
namespace {

// Runs a composite locator over scripted participants and then over ones opened from description
// files. The scripted ones record what the composite asks and return prepared candidates or throw,
// and the tests compare the recorded requests and the merged candidates with what they expect.
// Participants are shared between test and composite, so a test can change answers, fields and
// failures after construction. Recorded requests add up over the calls within one test, so the
// expected counts are running totals.
Field field(const std::string& name, bool required = false)
{
  Field f;
  f.name = name;
  f.alias = name + " alias";
  f.required = required;
  f.type = Field_type::string;
  return f;
}

// Stands in for a real locator: the public members are its script and its log. Many tests fill
// address_fields and single_line after the composite has been built, so they pass only if the
// composite consults the getters when it geocodes instead of keeping what it saw at construction.
class Scripted_locator final : public Geocoder {
public:
  std::vector<Field> address_fields;
  std::vector<Field> candidate_fields;
  std::vector<Field> intersection_fields;
  std::shared_ptr<Field> single_line;
  std::string description;
  std::vector<Address_candidate> answer;
  std::vector<Address_candidate> reverse_answer;
  // Zero means no failure. Only 4005 and 4008 are turned into exceptions by fail_(); another value
  // has no effect.
  std::int32_t fail_code = 0;
  std::vector<Address> requests;
  // Filled by both address and reverse requests, so back() is the reference of the latest call of
  // either kind.
  std::vector<std::shared_ptr<Geometry::Spatial_reference>> references;
  int reverse_calls = 0;

  const std::vector<Field>& get_address_fields() const override { return address_fields; }
  const std::vector<Field>& get_candidate_fields() const override { return candidate_fields; }
  const std::vector<Field>& get_intersection_candidate_fields() const override
  {
    return intersection_fields;
  }
  const Field* get_single_line_field() const override { return single_line.get(); }
  const std::string& get_geocoder_description() const override { return description; }
  std::shared_ptr<Geometry::Spatial_reference> get_spatial_reference() const override
  {
    return nullptr;
  }

  void geocode_address(const Address& address, bool, bool, const std::vector<std::string>*,
                       const std::shared_ptr<Geometry::Envelope>&,
                       const std::shared_ptr<Geometry::Spatial_reference>& sr,
                       std::vector<Address_candidate>& out) override
  {
    out.clear();
    // Logged before fail_() can throw, so a request that fails still counts as asked.
    requests.push_back(address);
    references.push_back(sr);
    fail_();
    out = answer;
  }
  void reverse_geocode(const Geometry::Point&, double, bool, const std::vector<std::string>*,
                       const std::shared_ptr<Geometry::Spatial_reference>& sr,
                       std::vector<Address_candidate>& out) override
  {
    out.clear();
    // Counted ahead of the possible failure, as in geocode_address, so the counter tells whether
    // the composite reached this participant, not whether it succeeded.
    ++reverse_calls;
    references.push_back(sr);
    fail_();
    out = reverse_answer;
  }

private:
  void fail_() const
  {
    if (fail_code == 4005)
      throw Intersections_not_supported_exception("", Common::component_geocoding);
    if (fail_code == 4008)
      throw Required_field_missing_exception("", Common::component_geocoding);
  }
};

Address_candidate answer(double score, const std::string& id)
{
  Address_candidate c;
  c.score = score;
  c.address = id;
  c.attributes["id"] = id;
  // A value the composite has to overwrite with the participant's name; if it merely added a
  // missing attribute, ids() would show "stale".
  c.attributes["Loc_name"] = "stale";
  return c;
}

// Builds a composite of count scripted participants named A, B, C and so on, and keeps its own
// pointers to them so that tests can script and inspect them. Input lists go to participants by
// position; when fewer lists than participants are given, the rest have no inputs.
struct Composite {
  std::vector<std::shared_ptr<Scripted_locator>> locators;
  std::unique_ptr<Composite_locator> composite;

  Composite(Description_entries entries, std::size_t count,
            std::vector<std::vector<std::string>> inputs = {})
  {
    std::vector<Composite_locator::Participant> participants;
    for (std::size_t i = 0; i < count; ++i) {
      locators.push_back(std::make_shared<Scripted_locator>());
      Composite_locator::Participant p;
      p.locator = locators.back();
      p.name = std::string(1, static_cast<char>('A' + i));
      if (i < inputs.size())
        p.inputs = inputs[i];
      participants.push_back(std::move(p));
    }
    composite = std::make_unique<Composite_locator>(entries, std::move(participants));
  }
  std::vector<Address_candidate> geocode(const Address& address)
  {
    // The output vector starts with a leftover candidate, so each test through this helper also
    // notices if the composite appends to old results instead of clearing them.
    std::vector<Address_candidate> out{answer(1, "left over")};
    composite->geocode_address(address, false, false, nullptr, nullptr, nullptr, out);
    return out;
  }
};

// Reduces candidates to "name:id" in result order, for example "A:a". The lookups use at(), so a
// candidate lacking either attribute throws instead of passing unnoticed.
std::vector<std::string> ids(const std::vector<Address_candidate>& out)
{
  std::vector<std::string> list;
  for (const auto& c : out)
    list.push_back(c.attributes.at("Loc_name") + ":" + c.attributes.at("id"));
  return list;
}

TEST(Composite_locator, sorted_candidates_follow_a_stable_sort_by_score)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/composite_order_cases.txt");
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    SCOPED_TRACE(line);
    // A line holds three lists of scores parted by bars, then the arrow and the expected order, in
    // which a candidate is written as the participant's digit followed by its position.
    const std::size_t arrow = line.find(" => ");
    ASSERT_NE(arrow, std::string::npos);
    // Each case also runs with sorting off, where the expected result is simply the candidates in
    // participant order, then in the order each participant gave them.
    for (const bool sort : {true, false}) {
      Composite c({{"SortCandidates", sort ? "TRUE" : "false"}}, 3);
      std::vector<std::string> unsorted;
      std::stringstream lists(line.substr(0, arrow));
      std::string list;
      for (std::size_t p = 0; p < 3 && std::getline(lists, list, '|'); ++p) {
        std::istringstream scores(list);
        double score;
        for (int i = 0; scores >> score; ++i) {
          const std::string id =
              std::string(1, static_cast<char>('A' + p)) + ":" + std::to_string(i);
          // The id loses its "A:" prefix here because ids() puts the participant's name back from
          // Loc_name, which makes both sides comparable.
          c.locators[p]->answer.push_back(answer(score, id.substr(2)));
          unsorted.push_back(id);
        }
      }
      std::vector<std::string> expected = unsorted;
      if (sort) {
        expected.clear();
        // Skips the four characters of the arrow with its spaces. A token such as "1:0" then
        // becomes "B:0", the first candidate of the second participant.
        std::istringstream order(line.substr(arrow + 4));
        std::string token;
        while (order >> token)
          expected.push_back(std::string(1, static_cast<char>('A' + (token[0] - '0'))) +
                             token.substr(1));
      }
      EXPECT_EQ(ids(c.geocode({{"Street", "x"}})), expected);
    }
    ++cases;
  }
  // The exact count keeps the test from passing when the data file cannot be opened or is cut
  // short, since the loop would then compare nothing or too little.
  EXPECT_EQ(cases, 300);
}

TEST(Composite_locator, builds_each_participants_address)
{
  // Inputs name request entries and pair up by position with the participant's address fields:
  // "Address" feeds Street and "Town" feeds City. The blanks around " Town " are there to be
  // trimmed.
  Composite c({}, 3, {{"Address", " Town "}, {}, {}});
  c.locators[0]->address_fields = {field("Street", true), field("City")};
  c.locators[1]->address_fields = {field("Street", true)};
  c.locators[2]->address_fields = {field("Line"), field("Zone")};
  c.geocode({{"Address", "  1 Main St "}, {"Town", "Springfield"}, {"Street", "ignored"}});
  ASSERT_EQ(c.locators[0]->requests.size(), 1u);
  // The request's own "Street" entry is not used although the participant has a field of that
  // name, because the inputs decide. The value also arrives without its outer blanks.
  EXPECT_EQ(c.locators[0]->requests[0],
            (Address{{"Street", "1 Main St"}, {"City", "Springfield"}}));
  // No inputs: a required field stays empty and the participant is skipped.
  EXPECT_TRUE(c.locators[1]->requests.empty());
  // Without inputs, fields that are not required are sent as empty strings, and the participant is
  // still asked.
  EXPECT_EQ(c.locators[2]->requests.at(0), (Address{{"Line", ""}, {"Zone", ""}}));

  // A blank required value skips that participant only.
  c.geocode({{"Address", "   "}, {"Town", "X"}});
  // The first participant stays at one request while the third rises to two: a value of blanks
  // counts as missing once trimmed, but the other participants carry on.
  EXPECT_EQ(c.locators[0]->requests.size(), 1u);
  EXPECT_EQ(c.locators[2]->requests.size(), 2u);
}

TEST(Composite_locator, single_line_requests)
{
  Composite with({{"SingleLineField", " SingleLine "}, {"SingleLineFieldAlias", "Full Address"}}, 2,
                 {{"SingleLine"}, {"SingleLine"}});
  with.locators[0]->single_line = std::make_shared<Field>(field("Whole"));
  with.locators[0]->address_fields = {field("Street", true)};
  with.locators[1]->address_fields = {field("Street")};
  ASSERT_NE(with.composite->get_single_line_field(), nullptr);
  EXPECT_EQ(with.composite->get_single_line_field()->alias, "Full Address");
  // The request entry may carry either the field's name, trimmed from " SingleLine ", or its
  // alias.
  for (const char* key : {"SingleLine", "Full Address"}) {
    with.geocode({{key, "  1 Main St, Springfield "}});
    // A single-line value goes to the participant's own single-line field with its outer blanks
    // intact, unlike values mapped field by field, which are trimmed. The required Street is not
    // consulted on this path.
    EXPECT_EQ(with.locators[0]->requests.back(), (Address{{"Whole", "  1 Main St, Springfield "}}));
  }
  // Participants without a single-line field are not asked.
  EXPECT_TRUE(with.locators[1]->requests.empty());
  // Two entries are no single-line request.
  with.geocode({{"SingleLine", "1 Main"}, {"Other", "x"}});
  // The second participant, passed over until now, is asked this time: with two entries the
  // request is mapped through inputs, and its input "SingleLine" feeds Street.
  EXPECT_EQ(with.locators[1]->requests.back(), (Address{{"Street", "1 Main"}}));

  // Without a single-line field of its own the composite maps fields.
  Composite without({}, 1, {{"SingleLine"}});
  without.locators[0]->single_line = std::make_shared<Field>(field("Whole"));
  without.locators[0]->address_fields = {field("Street", true)};
  EXPECT_EQ(without.composite->get_single_line_field(), nullptr);
  without.geocode({{"SingleLine", "1 Main"}});
  // The value lands in Street, not in Whole, even though the participant has a single-line field:
  // the composite's own field is what opens that path.
  EXPECT_EQ(without.locators[0]->requests.at(0), (Address{{"Street", "1 Main"}}));
}

TEST(Composite_locator, participant_failures)
{
  Composite c({}, 3);
  c.locators[0]->answer = {answer(90, "a")};
  // Code 4005 drops just this participant; the candidates found before and after it are kept.
  c.locators[1]->fail_code = 4005;
  c.locators[2]->answer = {answer(80, "c")};
  EXPECT_EQ(ids(c.geocode({{"Street", "x"}})), (std::vector<std::string>{"A:a", "C:c"}));

  // Code 4008, in contrast, ends the whole request at the failing participant.
  c.locators[1]->fail_code = 4008;
  std::vector<Address_candidate> out;
  try {
    c.composite->geocode_address({{"Street", "x"}}, true, false, nullptr, nullptr, nullptr, out);
    ADD_FAILURE();
  } catch (const Required_field_missing_exception&) {
    // This handler must come before the one for the base class, or it would never be reached. It
    // catches the participant's own exception type getting through; the composite is expected to
    // throw a plain Geocode_exception with the same code.
    ADD_FAILURE() << "rethrown as the base class";
  } catch (const Geocode_exception& e) {
    EXPECT_EQ(e.code(), 4008);
  }
  // Candidates gathered before the failure remain in the output. The third participant's single
  // request dates from the first call, so it was not asked again.
  EXPECT_EQ(ids(out), (std::vector<std::string>{"A:a"}));
  EXPECT_EQ(c.locators[2]->requests.size(), 1u);
}

TEST(Composite_locator, reverse_geocoding_answers_with_the_first_participant_that_finds_any)
{
  // The reference text is split over three entries with the same key. They must be joined in their
  // given order to form the definition that is recognised as 4326.
  Composite c({{"CL.SR.Descr", "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","},
               {"CL.SR.Descr",
                "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"},
               {"CL.SR.Descr", "UNIT[\"Degree\",0.0174532925199433]]"}},
              4);
  ASSERT_NE(c.composite->get_spatial_reference(), nullptr);
  EXPECT_EQ(c.composite->get_spatial_reference()->get_ID(), 4326);
  c.locators[0]->fail_code = 4005;
  c.locators[2]->reverse_answer = {answer(100, "c1"), answer(100, "c2")};
  c.locators[3]->reverse_answer = {answer(100, "d")};
  std::vector<Address_candidate> out;
  c.composite->reverse_geocode(Geometry::Point(1, 2), 50, false, nullptr, nullptr, out);
  // The first participant fails with 4005 and the second finds nothing, so the search moves on to
  // the third. Both of its candidates are returned, and the fourth is never asked.
  EXPECT_EQ(ids(out), (std::vector<std::string>{"C:c1", "C:c2"}));
  EXPECT_EQ(c.locators[1]->reverse_calls, 1);
  EXPECT_EQ(c.locators[3]->reverse_calls, 0);
  // The composite's reference unless the caller names one.
  EXPECT_EQ(c.locators[2]->references.back(), c.composite->get_spatial_reference());
  const auto mercator = Geometry::Spatial_reference::create(3857);
  c.composite->reverse_geocode(Geometry::Point(1, 2), 50, false, nullptr, mercator, out);
  EXPECT_EQ(c.locators[2]->references.back(), mercator);

  // The third participant would still have an answer, but code 4008 from the second ends the
  // search before it is reached.
  c.locators[1]->fail_code = 4008;
  EXPECT_THROW(
      c.composite->reverse_geocode(Geometry::Point(1, 2), 50, false, nullptr, nullptr, out),
      Geocode_exception);
}

TEST(Composite_locator, fields_and_their_unions)
{
  // Entries with the same key form a list, and the lists pair up by position: Address has alias
  // Addr and is required, City has alias Town and is not. A size that is no number, such as "x",
  // does not refuse the locator.
  Description_entries entries{
      {"Fields", "Address"},    {"Fields", "City"},         {"FieldAliases", "Addr"},
      {"FieldAliases", "Town"}, {"FieldsRequired", "TRUE"}, {"FieldsRequired", "no"},
      {"FieldSizes", "100"},    {"FieldSizes", "x"},        {"Description", " Both "}};
  std::vector<Composite_locator::Participant> participants(2);
  auto a = std::make_shared<Scripted_locator>();
  auto b = std::make_shared<Scripted_locator>();
  a->candidate_fields = {field("Side"), field("Loc_name"), field("City")};
  b->candidate_fields = {field("CITY"), field("Zone")};
  b->intersection_fields = {field("Street1")};
  participants[0].locator = a;
  participants[1].locator = b;
  Composite_locator c(entries, participants);
  ASSERT_EQ(c.get_address_fields().size(), 2u);
  EXPECT_EQ(c.get_address_fields()[0].alias, "Addr");
  EXPECT_TRUE(c.get_address_fields()[0].required);
  EXPECT_FALSE(c.get_address_fields()[1].required);
  EXPECT_EQ(c.get_geocoder_description(), "Both");
  std::vector<std::string> names;
  for (const Field& f : c.get_candidate_fields())
    names.push_back(f.name);
  // The union keeps the first occurrence and compares names without regard to case, so CITY is
  // dropped in favour of City. The composite's own Loc_name is appended at the end even though a
  // participant already has a field of that name.
  EXPECT_EQ(names, (std::vector<std::string>{"Side", "Loc_name", "City", "Zone", "Loc_name"}));
  EXPECT_EQ(c.get_candidate_fields().back().length, 14);
  ASSERT_EQ(c.get_intersection_candidate_fields().size(), 2u);
  EXPECT_EQ(c.get_intersection_candidate_fields().back().name, "Loc_name");
  EXPECT_EQ(c.get_spatial_reference(), nullptr);

  try {
    // An empty path must be reported as a missing file that carries the geocoding component.
    Composite_locator unnamed("", entries, Geocoder_settings(), nullptr);
    ADD_FAILURE();
  } catch (const Common::File_not_found_exception& e) {
    EXPECT_EQ(e.component(), Common::component_geocoding);
  }

  // A third size against two fields makes the lists unequal in length, which is refused with code
  // 4007 instead of being cut or padded.
  entries.emplace("FieldSizes", "3");
  try {
    Composite_locator unequal(entries, {});
    ADD_FAILURE();
  } catch (const Invalid_locator_properties_exception& e) {
    EXPECT_EQ(e.code(), 4007);
  }
}

TEST(Composite_locator, workspace_texts_and_native_paths)
{
  // The first path wins, except that a wks group is entered and decides alone:
  // "wks=(nothing=here);path=after" gives an empty path instead of falling back to the later one.
  // Parentheses protect a semicolon inside a value, and an unmatched closing one makes the result
  // empty.
  const struct {
    const char* text;
    const char* path;
  } workspaces[] = {
      {"path=data", "data"},
      {"  PATH = \"my data\" ", "my data"},
      {"type=x;path=a;path=b", "a"},
      {"wks=(type=dir;path=\"../shared\");path=other", "../shared"},
      {"wks = ( wks=(path=deep) )", "deep"},
      {"wks=(nothing=here);path=after", ""},
      {"path=\"", "\""},
      {"path", ""},
      {"path=(a;b)", "(a;b)"},
      {"path=a)", ""},
      {"", ""},
  };
  for (const auto& w : workspaces)
    EXPECT_EQ(find_workspace_path(w.text), w.path) << w.text;
  // Backslashes become slashes, repeated separators collapse and a trailing one is dropped. The
  // two leading backslashes of a server share are kept, while a single leading one becomes a
  // slash.
  const struct {
    const char* path;
    const char* native;
  } paths[] = {
      {"a\\b/c", "a/b/c"},        {"\\\\server\\share", "\\\\server/share"},
      {"/x//y/", "/x/y"},         {"\\x", "/x"},
      {" C:\\data ", "C://data"}, {"", ""},
  };
  for (const auto& p : paths)
    EXPECT_EQ(native_path(p.path), p.native) << p.path;
}

// Description files of composites and their participants on disk.
struct Files {
  locator_test::Temp_folder folder;

  std::string composite(const std::string& name, const std::string& body) const
  {
    return folder.write(name + ".loc", body);
  }
};

// Expects a composite: the cast is to a reference, so another kind of geocoder throws
// std::bad_cast here.
std::vector<std::string> participant_names(const Geocoder& g)
{
  std::vector<std::string> out;
  for (const auto& p : dynamic_cast<const Composite_locator&>(g).participants())
    out.push_back(p.name);
  return out;
}

TEST(Composite_locator_files, finds_enables_and_skips_participants)
{
  Files f;
  f.folder.locator("streets/Streets", "Description = streets\n");
  f.folder.locator("my places/Places", "Description = places\n");
  const std::string path =
      f.composite("top/All", "CL.Locator = Streets\nCL.Locator = Places\nCL.Locator = Gone\n"
                             "CL.Streets.Name = Streets\n"
                             "CL.Streets.LocWks = path=..\\streets\n"
                             "CL.Places.Name = Places\n"
                             "CL.Places.LocWks = type=x;wks=(path=\"../my places\")\n"
                             "CL.Gone.Name = Gone\nCL.Gone.LocWks = path=nowhere\n"
                             "CL.SkipBadLocators = true\n");
  const auto all = Geocoder::create(path);
  // Workspace paths are relative to the composite's own folder, so "..\streets" written in top
  // leads to the sibling folder. Gone cannot be found and is left out because of the skip key; the
  // others keep their listed order.
  EXPECT_EQ(participant_names(*all), (std::vector<std::string>{"Streets", "Places"}));
  const auto& composite = dynamic_cast<const Composite_locator&>(*all);
  EXPECT_EQ(composite.participants()[1].locator->get_geocoder_description(), "places");
  EXPECT_TRUE(composite.participants()[0].inputs.empty());
  ASSERT_NE(composite.memory_manager(), nullptr);

  // Disabled participants are not opened at all; a missing one without
  // the skip key refuses the composite.
  const std::string strict =
      f.composite("top/Strict", "CL.Locator = Streets\nCL.Locator = Gone\n"
                                "CL.Streets.Name = Streets\nCL.Streets.LocWks = path=../streets\n"
                                "CL.Gone.Name = Gone\nCL.Gone.LocWks = path=nowhere\n");
  EXPECT_THROW(Geocoder::create(strict), Invalid_locator_properties_exception);
  // Rewrites the file refused above, so the path in strict now opens the new content. There is
  // still no skip key: it is Enabled = 0 that keeps the missing participant from being looked for.
  f.composite("top/Strict", "CL.Locator = Streets\nCL.Locator = Gone\nCL.Gone.Enabled = 0\n"
                            "CL.Streets.Name = Streets\nCL.Streets.LocWks = path=../streets\n"
                            "CL.Streets.Input = Address\nCL.Streets.Input = \" City \"\n");
  const auto enabled = Geocoder::create(strict);
  EXPECT_EQ(participant_names(*enabled), (std::vector<std::string>{"Streets"}));
  // Repeated Input entries keep their order, and both the quotes and the blanks inside them are
  // removed from " City ".
  EXPECT_EQ(dynamic_cast<const Composite_locator&>(*enabled).participants()[0].inputs,
            (std::vector<std::string>{"Address", "City"}));

  // A participant without a workspace path.
  const std::string no_path = f.composite("top/NoPath", "CL.Locator = X\nCL.X.Name = Streets\n");
  EXPECT_THROW(Geocoder::create(no_path), Invalid_locator_properties_exception);
}

TEST(Composite_locator_files, refuses_itself_and_endless_nesting)
{
  Files f;
  // A composite naming itself, directly or through another.
  const std::string self =
      f.composite("Self", "CL.Locator = Me\nCL.Me.Name = Self\nCL.Me.LocWks = path=.\n");
  EXPECT_THROW(Geocoder::create(self), Invalid_locator_properties_exception);
  f.composite("Ping", "CL.Locator = P\nCL.P.Name = Pong\nCL.P.LocWks = path=.\n");
  const std::string pong =
      f.composite("Pong", "CL.Locator = P\nCL.P.Name = Ping\nCL.P.LocWks = path=.\n");
  EXPECT_THROW(Geocoder::create(pong), Invalid_locator_properties_exception);

  // Composites nested 8 deep open; 9 deep do not.
  f.folder.locator("Leaf", "Description = leaf\n");
  for (int depth : {8, 9}) {
    std::string child = "Leaf";
    // Builds the chain from the bottom up: the deepest level names Leaf, and each one above names
    // the composite just written. After the loop, child is the outermost, N8_1 for depth 8.
    for (int level = depth; level >= 1; --level) {
      const std::string name = "N" + std::to_string(depth) + "_" + std::to_string(level);
      f.composite(name, "CL.Locator = C\nCL.C.Name = " + child + "\nCL.C.LocWks = path=.\n");
      child = name;
    }
    const std::string top = f.folder.path() + "/" + child + ".loc";
    if (depth == 8) {
      std::shared_ptr<Geocoder> g = Geocoder::create(top);
      // One budget for the whole tree.
      const auto& outer = dynamic_cast<const Composite_locator&>(*g);
      const auto& inner = dynamic_cast<const Composite_locator&>(*outer.participants()[0].locator);
      EXPECT_EQ(outer.memory_manager(), inner.memory_manager());
      int levels = 0;
      // Follows the first participant down the chain. The cast yields null at Leaf, which is no
      // composite, and that ends the loop, so levels counts the composites alone.
      for (const Geocoder* at = g.get(); const auto* c = dynamic_cast<const Composite_locator*>(at);
           at = c->participants()[0].locator.get())
        ++levels;
      EXPECT_EQ(levels, 8);
    } else {
      EXPECT_THROW(Geocoder::create(top), Invalid_locator_properties_exception);
    }
  }
}

} // namespace
} // namespace Geocoding
} // namespace Wexo_ostrel
