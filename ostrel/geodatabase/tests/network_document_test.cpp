// The network definition's catalog document: written as the hand-written
// fixture network_streets.xml (compared without its indentation), read back
// equal, generated definitions round-tripped, malformed and hostile
// documents refused with Bad_xml_exception alone, and the definitions the
// document cannot carry refused before anything is written.
//
// With GAVLIN_NETWORK_DOCUMENT_DIR set, every document the round trips
// write is also saved there; the CTest geodatabase_network_documents_xmllint
// checks them with xmllint.
#include "catalog_fixture.h"
#include "definition_document_fixture.h"

#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/transportation_network_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;
using document_test::fixture;
using document_test::stored_document;
using Definition = Transportation_network_definition;
using Element_type = Definition::Element_type;
using Value = Definition::Attribute_value;
using Directions = Definition::Directions;

namespace {

// Takes the parameters by value and moves them in, so a caller can pass a braced list or leave it
// out for an attribute without parameters.
Definition::Attribute attribute(const char* name, Definition::Attribute_type type,
                                Definition::Attribute_value_type value_type,
                                Definition::Attribute_units units, bool use_by_default,
                                std::vector<Definition::Attribute::Parameter> parameters = {})
{
  Definition::Attribute made;
  made.name = name;
  made.type = type;
  made.value_type = value_type;
  made.units = units;
  made.use_by_default = use_by_default;
  made.parameters = std::move(parameters);
  return made;
}

// An empty source makes a default assignment for the element type. With a source named, the reader
// takes the element type from that source, so the type passed here has to match it or the round
// trip will not compare equal.
Definition::Assignment assignment(const char* attribute_name, Element_type type, const char* source,
                                  Definition::Edge_direction direction, const char* clsid,
                                  std::vector<Definition::Evaluator_property> properties)
{
  Definition::Assignment made;
  made.attribute_name = attribute_name;
  made.element_type = type;
  made.source_name = source;
  made.edge_direction = direction;
  made.evaluator_clsid = clsid;
  made.evaluator_properties = std::move(properties);
  return made;
}

// The definition of network_streets.xml, with its sources and directions
// entries in the order a read gives them.
Definition streets_network()
{
  using Type = Definition::Attribute_type;
  using Value_type = Definition::Attribute_value_type;
  using Units = Definition::Attribute_units;
  Definition network;
  network.set_name("Streets");
  network.set_dataset_id_(5);
  network.set_spatial_reference_code(4326);
  network.add_source({"Streets", Element_type::edge, true});
  network.add_source({"Signs", Element_type::junction, false});
  // Named as the network with _Junctions added, which puts it among the system junction sources of
  // the document and not with Signs. Renaming the network alone would turn it into an ordinary
  // junction source.
  network.add_source({"Streets_Junctions", Element_type::junction, true});
  network.add_source({"RestrictedTurns", Element_type::turn, true});
  network.add_attribute(
      attribute("Minutes", Type::cost, Value_type::float64, Units::minutes, true));
  // Between them the parameters of Oneway and Hier hold a double, a bool, a 32-bit integer and a
  // float, so each kind of typed value is compared with the fixture.
  network.add_attribute(attribute(
      "Oneway", Type::restriction, Value_type::boolean, Units::unknown, true,
      {{"Restriction Usage", 1, Value::of_double(-1.0)}, {"Trucks", 0, Value::of_bool(true)}}));
  // Stands at index 2, where later tests look for it: parameter 0 is Levels with 3, parameter 1 is
  // Scale with 0.5, which a float holds exactly. An attribute inserted before it would make those
  // tests read the wrong one.
  network.add_attribute(
      attribute("Hier", Type::hierarchy, Value_type::integer, Units::unknown, false,
                {{"Levels", 0, Value::of_int32(3)}, {"Scale", 0, Value::of_float(0.5f)}}));
  network.add_attribute(attribute("Meters", Type::cost, Value_type::float64, Units::meters, false));
  network.add_assignment(
      assignment("Minutes", Element_type::turn, "", Definition::Edge_direction::along,
                 "{3A2E0B11-0000-4C36-A0A5-000000000001}", {{"Value", "double", "0"}}));
  // Assignment 1, the only one here that runs against the edge direction. Its expression holds a
  // less-than sign and ampersands, which must be escaped in the document and come back as they
  // were.
  network.add_assignment(
      assignment("Minutes", Element_type::edge, "Streets", Definition::Edge_direction::against,
                 "{3A2E0B11-0000-4C36-A0A5-000000000002}",
                 {{"Expression", "string", "[TF_Minutes] < 0 && \"x\""}, {"Slot", "short", "2"}}));
  // Has no evaluator properties and stands last; the test of assignments without settings relies
  // on both.
  network.add_assignment(assignment("Oneway", Element_type::junction, "Signs",
                                    Definition::Edge_direction::along,
                                    "{3A2E0B11-0000-4C36-A0A5-000000000003}", {}));
  Directions directions;
  // 2 is the number for miles and is written as the literal wexoTNUMiles.
  directions.default_output_length_units = 2;
  // This name decides whether directions are written at all: with it empty, the document holds
  // neither the network's directions nor those of its sources.
  directions.length_attribute_name = "Meters";
  directions.time_attribute_name = "Minutes";
  directions.road_class_attribute_name = "RoadClass";
  directions.signpost_feature_class_name = "Signposts";
  directions.signpost_streets_table_name = "Signposts_Streets";
  // Toll maps to an empty attribute name. The pair must come back as it is and not be dropped for
  // having no value.
  directions.attribute_mappings = {{"Length", "Meters"}, {"Toll", ""}};
  Directions::Source_directions streets;
  streets.source_name = "Streets";
  streets.admin_area_field_name = "Borough";
  streets.street_name_fields.push_back({"PreDir", "PreType", "StName", "SufDir", "SufType", 1,
                                        "HwyDir", "Lang", "Full Name & Alias"});
  // Only the key and the against field are set. The two empty names are left out of the document
  // and read back as empty strings.
  streets.field_mappings.push_back({"ExitName", "", "", "ExitTo"});
  streets.landmark_event_sources.push_back({"Bridges", "Label", "", 25.5, true});
  streets.landmark_maneuver_sources.push_back({"Churches", "Name", "Floor", 100.0, false});
  directions.source_directions.push_back(streets);
  // A read gives a directions entry to each source, even one the document says nothing about. The
  // three sources besides Streets therefore need bare entries, in source order, or the definition
  // read back would not compare equal.
  for (const char* name : {"Signs", "Streets_Junctions", "RestrictedTurns"})
    directions.source_directions.push_back({name, "", {}, {}, {}, {}});
  network.set_directions(directions);
  // The start of 510 minutes is 8 * 60 + 30, so the fixture holds it as 08::30.
  network.set_traffic_data(
      {"DailyProfiles", 15, 510, "SpeedFactor_0000", "SpeedFactor_2345", "FreeFlowMinutes"});
  network.set_time_zone_attribute_name("TimeZoneID");
  network.set_time_zone_table_name("TimeZones");
  return network;
}

// The fixture without the whitespace between its tags (the writer writes
// none; the fixture is indented to be read by people).
std::string compact(const std::string& document)
{
  std::string out;
  std::size_t i = 0;
  while (i < document.size()) {
    if (document[i] == '>') {
      out.push_back('>');
      std::size_t j = i + 1;
      // Looks ahead over the blanks and line ends behind a closing bracket. Tabs and carriage
      // returns are not skipped, so the fixture has to be indented with spaces and plain line
      // feeds to match what the writer gives.
      while (j < document.size() && (document[j] == ' ' || document[j] == '\n'))
        ++j;
      // The run is dropped only when another tag follows it, so a text that begins with a blank
      // keeps it. An element whose whole text is blanks would lose that text too, which the
      // fixture must not contain.
      if (j < document.size() && document[j] == '<')
        i = j;
      else
        ++i;
      continue;
    }
    out.push_back(document[i++]);
  }
  // Blanks after the last tag have no tag behind them and so survive the loop; they are taken off
  // here, because the written document ends with its root's end tag.
  while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}

const std::string& streets_document()
{
  // Loaded and compacted on first use, then shared by the tests. They get a const reference and
  // make their variants through edited and cut, which return new strings.
  static const std::string document = compact(fixture("network_streets.xml"));
  return document;
}

Definition read(const std::string& document)
{
  return document_test::read_document<Definition>(document);
}

// The document with the first occurrence of from replaced; the case fails
// when the document does not hold it.
std::string edited(const std::string& document, const std::string& from, const std::string& to)
{
  // Only the first match counts, so a text that occurs more than once has to be given with enough
  // of its surroundings. The root's name, for example, is picked out from the source of the same
  // name by adding the start of Children, which follows it.
  const std::size_t at = document.find(from);
  EXPECT_NE(std::string::npos, at) << from;
  // EXPECT_NE records the failure but does not stop, and replace would throw std::out_of_range for
  // the position npos.
  if (at == std::string::npos)
    return document;
  std::string out = document;
  out.replace(at, from.size(), to);
  return out;
}

// The document's text from the first from up to (not including) the first
// until after it, taken out.
std::string cut(const std::string& document, const std::string& from, const std::string& until)
{
  const std::size_t begin = document.find(from);
  // The search starts at the beginning of from, so until must not match there itself, or nothing
  // would be cut. If from was not found, begin is npos and this search finds nothing either.
  const std::size_t end = document.find(until, begin);
  EXPECT_NE(std::string::npos, begin) << from;
  EXPECT_NE(std::string::npos, end) << until;
  if (begin == std::string::npos || end == std::string::npos)
    return document;
  return document.substr(0, begin) + document.substr(end);
}

// Reading must fail with Bad_xml_exception, code 3003, component 6 and an
// empty message, and with nothing else.
void expect_bad_xml(const std::string& document, const std::string& label)
{
  // Handlers are tried in order, so the expected exception has to stand before std::exception; the
  // general handler then reports whatever else was thrown under the case's label.
  try {
    read(document);
    // Reading without an exception is the failure here. ADD_FAILURE does not end the test, so the
    // remaining rows of a table still run.
    ADD_FAILURE() << label << ": read";
  } catch (const Bad_xml_exception& e) {
    EXPECT_EQ(3003, e.code()) << label;
    EXPECT_EQ(6u, e.component()) << label;
    EXPECT_STREQ("", e.message()) << label;
  } catch (const std::exception& e) {
    ADD_FAILURE() << label << ": " << e.what();
  }
}

// For documents that are well formed but contradict themselves, such as an assignment naming an
// attribute the network does not list. The code and what() are the same each time, while message()
// names the function of the reader that refused, so a test can tell which check fired.
void expect_corrupt(const std::string& document, const char* message)
{
  try {
    read(document);
    ADD_FAILURE() << message << ": read";
  } catch (const Transportation_network_corrupt_exception& e) {
    EXPECT_EQ(3068, e.code());
    EXPECT_STREQ("The transportation network data is corrupt.", e.what());
    EXPECT_STREQ(message, e.message());
  } catch (const std::exception& e) {
    ADD_FAILURE() << message << ": " << e.what();
  }
}

void save_for_xmllint(const std::string& name, const std::string& document)
{
  // Without the variable nothing is written. The directory has to exist, as the stream does not
  // create it, and binary mode keeps the bytes as the writer made them.
  if (const char* dir = std::getenv("GAVLIN_NETWORK_DOCUMENT_DIR"))
    std::ofstream(std::string(dir) + "/" + name + ".xml", std::ios::binary) << document;
}

// ---------------------------------------------------------------- generated

// Definitions of every shape the document carries: sources of each kind in
// the order a read gives them (edges, junctions, the system junctions,
// turns), attributes of every usage and value type, parameters of every
// type, assignments per element type and per source, and, some of the
// time, directions and traffic data. Names hold markup characters but no
// dots, which the reader would take as qualifiers.
class Generator {
public:
  // One seed gives one definition, so a failing seed can be run again by itself. The engine's
  // sequence is fixed by the standard but the distributions are not, so another standard library
  // may build a different definition from the same seed.
  explicit Generator(unsigned seed) : random_(seed) {}

  Definition make()
  {
    Definition network;
    const std::string name = text("Net");
    network.set_name(name);
    // Multiplied as 64-bit numbers: the largest draw gives 3221225472, above the 32-bit signed
    // limit of 2147483647, and the smallest gives -3, so wide and negative ids both go through the
    // document.
    network.set_dataset_id_(pick(-1, 1 << 30) * 3LL);
    const int codes[] = {0, 4326, 3857};
    network.set_spatial_reference_code(codes[pick(0, 2)]);

    std::vector<Definition::Source> sources;
    // Numbers the sources across all kinds so that no two share a name. Assignments refer to a
    // source by name and take the first match, so a repeated name could give an assignment the
    // element type of the wrong source.
    int serial = 0;
    for (Element_type type : {Element_type::edge, Element_type::junction}) {
      for (int i = pick(0, 3); i > 0; --i)
        sources.push_back({text("Src") + std::to_string(++serial), type, pick(0, 3) != 0});
    }
    // Reuses the network's name exactly, extras included, because only that spelling makes a
    // system junction source. It is added after the ordinary junctions, where a read puts it.
    if (pick(0, 1))
      sources.push_back({name + "_Junctions", Element_type::junction, pick(0, 1) == 1});
    for (int i = pick(0, 2); i > 0; --i)
      sources.push_back(
          {text("Turn") + std::to_string(++serial), Element_type::turn, pick(0, 1) == 1});
    for (const auto& source : sources)
      network.add_source(source);

    // float32 and none are left out because the writer refuses an attribute of either type.
    const Definition::Attribute_value_type value_types[] = {
        Definition::Attribute_value_type::boolean, Definition::Attribute_value_type::integer,
        Definition::Attribute_value_type::float64};
    const int attribute_count = pick(0, 6);
    for (int a = 0; a < attribute_count; ++a) {
      Definition::Attribute made;
      made.name = text("Attr") + std::to_string(a);
      made.type = static_cast<Definition::Attribute_type>(pick(0, 3));
      made.value_type = value_types[pick(0, 2)];
      made.units = static_cast<Definition::Attribute_units>(pick(0, 8));
      made.use_by_default = pick(0, 1) == 1;
      // Parameters are a plain list and their names carry no number, so two of one attribute may
      // be called the same; both have to come back, in order.
      for (int p = pick(0, 4); p > 0; --p)
        made.parameters.push_back({text("Param"), pick(0, 1), value()});
      network.add_attribute(made);
    }

    const char* const property_types[] = {"boolean", "short", "int", "float", "double", "string"};
    const auto properties = [&] {
      std::vector<Definition::Evaluator_property> made;
      // The value is text such as v& even when the type says int or double. It must come back
      // unchanged, so type and text are carried side by side and the text is not converted to the
      // type.
      for (int p = pick(0, 3); p > 0; --p)
        made.push_back({text("Key"), property_types[pick(0, 5)], text("v")});
      return made;
    };
    for (int a = 0; a < attribute_count; ++a) {
      const std::string attribute_name = network.get_attributes()[a].name;
      // Default assignments get the direction along, because the reader ignores the direction of
      // an assignment without a source; any other value would be lost and break the comparison.
      for (int t = 0; t < 3; ++t)
        if (pick(0, 1))
          network.add_assignment(assignment(attribute_name.c_str(), static_cast<Element_type>(t),
                                            "", Definition::Edge_direction::along,
                                            text("{clsid}").c_str(), properties()));
      for (const auto& source : sources) {
        // Leaves out two sources in three on average, so some attributes have several source
        // assignments and others have none.
        if (pick(0, 2) != 0)
          continue;
        // Against is drawn for edge sources alone. Junction and turn sources stay with along,
        // which is also what the reader gives for any literal other than wexoNEDAgainstDigitized.
        const auto direction = source.element_type == Element_type::edge && pick(0, 1)
                                   ? Definition::Edge_direction::against
                                   : Definition::Edge_direction::along;
        network.add_assignment(assignment(attribute_name.c_str(), source.element_type,
                                          source.name.c_str(), direction, "{clsid}", properties()));
      }
    }

    Directions directions;
    // One flag controls both the network's directions and the details of each source below. Source
    // details filled in without a length attribute name would not be written, and the definition
    // read back would then differ.
    const bool with_directions = pick(0, 2) != 0;
    if (with_directions) {
      // Stops at 6 because 7 is written as wexoTNUUnknown and would come back as 0.
      directions.default_output_length_units = pick(0, 6);
      directions.length_attribute_name = text("Len");
      directions.time_attribute_name = text("Time");
      directions.road_class_attribute_name = text("Class");
      directions.signpost_feature_class_name = text("Signs");
      directions.signpost_streets_table_name = text("SignStreets");
      for (int m = pick(0, 3); m > 0; --m)
        directions.attribute_mappings.emplace_back(text("Key"), pick(0, 1) ? text("A") : "");
    }
    // Runs with or without directions, since a read makes one entry for each source in any case.
    // Without directions the entry holds the source name and nothing else.
    for (const auto& source : sources) {
      Directions::Source_directions entry;
      entry.source_name = source.name;
      if (with_directions && pick(0, 1)) {
        entry.admin_area_field_name = text("Admin");
        // At least one street name is drawn, because a source whose entry has none is written
        // without its other details, and the admin area, mappings and landmarks would be lost.
        for (int s = pick(1, 2); s > 0; --s)
          entry.street_name_fields.push_back({text("a"), text("b"), text("c"), text("d"), text("e"),
                                              pick(-5, 5), text("f"), text("g"), text("h")});
        for (int m = pick(0, 2); m > 0; --m)
          entry.field_mappings.push_back({text("K"), maybe_text(), maybe_text(), maybe_text()});
        // Both lists hold the same type, so one loop fills them through pointers. The tolerances
        // are arbitrary doubles that must compare equal after reading, so the writer has to print
        // enough digits to restore them.
        for (auto* landmarks : {&entry.landmark_event_sources, &entry.landmark_maneuver_sources})
          for (int l = pick(0, 2); l > 0; --l)
            landmarks->push_back({text("Marks"), text("Label"), maybe_text(),
                                  std::uniform_real_distribution<double>(0, 500)(random_),
                                  pick(0, 1) == 1});
      }
      directions.source_directions.push_back(entry);
    }
    network.set_directions(directions);

    // Starts run from 0 to 1439, the minutes of one day; the writer refuses -1 and 1440. The table
    // name is never empty here, as an empty one would mean that there are no traffic data to
    // write.
    if (pick(0, 1))
      network.set_traffic_data({text("Profiles"), pick(1, 60), pick(0, 1439), text("First"),
                                text("Last"), text("Base")});
    if (pick(0, 1))
      network.set_time_zone_attribute_name(text("TZ"));
    if (pick(0, 1))
      network.set_time_zone_table_name(text("Zones"));
    return network;
  }

private:
  // Both ends are included, so pick(0, 1) is a coin toss and pick(0, 3) != 0 holds three times in
  // four.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string text(const char* stem)
  {
    static const char* const extras[] = {"", "&", "<b>", "\"q\"", "'", " x", "ü"};
    // The 6 is the last index of extras and has to change with the list. An extra with a dot would
    // break the round trip, since the reader cuts names at the first dot.
    return stem + std::string(extras[pick(0, 6)]);
  }

  // Empty half of the time, so that optional field names are tried both present and absent.
  std::string maybe_text() { return pick(0, 1) ? text("F") : std::string(); }

  Value value()
  {
    // Never draws the type none, which the writer refuses for a parameter. The default label takes
    // the draw of 4, so each path returns a value.
    switch (pick(1, 4)) {
    case 1:
      return Value::of_bool(pick(0, 1) == 1);
    case 2:
      // Stays within the 32-bit range, whose limit is 2147483647.
      return Value::of_int32(pick(-2000000000, 2000000000));
    case 3:
      return Value::of_float(std::uniform_real_distribution<float>(-1e6f, 1e6f)(random_));
    default:
      return Value::of_double(std::uniform_real_distribution<double>(-1e12, 1e12)(random_));
    }
  }

  // Each draw advances this one engine, so adding or moving a draw changes what a seed produces
  // from that point on.
  std::mt19937 random_;
};

} // namespace

// ---------------------------------------------------------------- document

TEST(Network_document, is_written_as_the_hand_written_fixture_and_read_back_equal)
{
  const Definition network = streets_network();
  const std::string document = stored_document(network);
  save_for_xmllint("network_streets_written", document);
  EXPECT_EQ(streets_document(), document);
  EXPECT_EQ(document_test::xmllint_order("network_streets.xml"),
            document_test::reader_order(document));
  EXPECT_EQ(network, read(document));

  // Without namespaces only the root's start tag differs.
  const std::string bare = stored_document(network, false);
  // Position 0 means that nothing comes before the root, not even an XML declaration.
  EXPECT_EQ(0u, bare.find("<DENetworkDataset xsi:type=\"typens:DENetworkDataset\"><CatalogPath>"));
  // The prefixes xsi and typens are still used here but declared nowhere, and the reader accepts
  // that, so it does not depend on the declarations.
  EXPECT_EQ(network, read(bare));
}

TEST(Network_document, generated_definitions_read_back_equal)
{
  // The seeds are fixed and printed with each failure; Generator(seed).make() builds the failing
  // definition again on its own.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const Definition network = Generator(seed).make();
    std::string document;
    // An ASSERT, because a write that threw leaves the document empty and the checks after it
    // would only repeat the same failure in other words.
    ASSERT_NO_THROW(document = stored_document(network)) << seed;
    save_for_xmllint("network_generated_" + std::to_string(seed), document);
    Definition back;
    ASSERT_NO_THROW(back = read(document)) << seed << "\n" << document;
    EXPECT_EQ(network, back) << seed << "\n" << document;
    // A second write gives the same bytes: nothing drifts between stores.
    EXPECT_EQ(document, stored_document(back)) << seed;
  }
}

// What a geodatabase stores is what it gives back: the definition goes
// through the catalog's item row and is read from it again.
class Network_catalog : public catalog_test::Catalog_test {};

TEST_F(Network_catalog, a_stored_definition_reads_back_from_the_catalog_equal)
{
  std::vector<Definition> networks{streets_network()};
  // Five generated networks join the fixed one, so rows of different sizes and contents sit in the
  // catalog together.
  for (unsigned seed = 1; seed <= 5; ++seed)
    networks.push_back(Generator(seed).make());
  for (std::size_t i = 0; i < networks.size(); ++i) {
    const std::string name = "Network_" + std::to_string(i);
    // The new name also turns a system junction source into an ordinary one: Streets_Junctions is
    // no longer the network's name with _Junctions added once the network is called Network_0. The
    // source order still holds, because that source already stood after the other junctions and
    // before the turns.
    networks[i].set_name(name);
    catalog().create_item({Item_type::network_dataset_item_type, name}, networks[i], nullptr);
  }
  // A separate loop, so that all rows exist before the first is read; a lookup that returned the
  // wrong row would then show as an unequal definition.
  for (std::size_t i = 0; i < networks.size(); ++i) {
    const std::string name = "Network_" + std::to_string(i);
    Item_record record =
        catalog().get_item_definition({Item_type::network_dataset_item_type, name});
    Definition back;
    record.get_item_definition(back);
    // The catalog's row names the item's dataset.
    Definition want = networks[i];
    want.set_dataset_id_(record.get_dataset_id());
    EXPECT_EQ(want, back) << name;
  }
  // Six items: the fixed network and the five generated ones. The catalog must hold no other item
  // of this type and must not have stored one twice.
  EXPECT_EQ(networks.size(), catalog().list(Item_type::network_dataset_item_type).size());
}

TEST(Network_document, empty_definitions_write_every_array_empty)
{
  Definition empty;
  empty.set_name("Empty");
  const std::string document = stored_document(empty, false);
  // An empty list is still written, as an array element with a start and an end tag, and the
  // reader does refuse a document that lacks, for example, the system junction array. The unset
  // extent takes another form, a single element marked nil.
  for (const char* array :
       {"<EdgeFeatureSources xsi:type=\"typens:ArrayOfEdgeFeatureSource\"></EdgeFeatureSources>",
        "<JunctionFeatureSources xsi:type=\"typens:ArrayOfJunctionFeatureSource\">"
        "</JunctionFeatureSources>",
        "<SystemJunctionSources xsi:type=\"typens:ArrayOfSystemJunctionSource\">"
        "</SystemJunctionSources>",
        "<TurnFeatureSources xsi:type=\"typens:ArrayOfTurnFeatureSource\"></TurnFeatureSources>",
        "<EvaluatedNetworkAttributes xsi:type=\"typens:ArrayOfEvaluatedNetworkAttribute\">"
        "</EvaluatedNetworkAttributes>",
        "<NetworkAssignments xsi:type=\"typens:ArrayOfNetworkAssignment\"></NetworkAssignments>",
        "<HierarchyAttributeName></HierarchyAttributeName>", "<Extent xsi:nil=\"true\" />"})
    EXPECT_NE(std::string::npos, document.find(array)) << array;
  // Searched without angle brackets, so neither a start nor an end tag may hold these names. These
  // parts are optional and are left out when the name they hang on is empty.
  for (const char* absent :
       {"NetworkDirections", "TrafficData", "TimeZoneAttributeName", "TimeZoneTableName"})
    EXPECT_EQ(std::string::npos, document.find(absent)) << absent;
  EXPECT_EQ(empty, read(document));
}

TEST(Network_document, system_junctions_are_told_by_their_exact_name)
{
  Definition network;
  network.set_name("Streets");
  network.add_source({"Roads", Element_type::edge, true});
  network.add_source({"Signs", Element_type::junction, true});
  // Matches the network's name in all but case. It has to stay with the ordinary junctions, so the
  // comparison must not fold case.
  network.add_source({"streets_junctions", Element_type::junction, true});
  network.add_source({"Streets_Junctions", Element_type::junction, true});
  // Not a type the document knows: left out.
  network.add_source({"Odd", static_cast<Element_type>(5), true});
  const std::string document = stored_document(network, false);
  // IDs count the sources from 1 in the order they were added: Signs is the second source and gets
  // 2. The numbering runs on across the arrays, so the system junction source below has 4.
  EXPECT_NE(std::string::npos,
            document.find("<JunctionFeatureSource xsi:type=\"typens:JunctionFeatureSource\">"
                          "<ID>2</ID><ClassID>-1</ClassID><Name>Signs</Name>"));
  EXPECT_NE(std::string::npos,
            document.find("<JunctionFeatureSource xsi:type=\"typens:JunctionFeatureSource\">"
                          "<ID>3</ID><ClassID>-1</ClassID><Name>streets_junctions</Name>"));
  EXPECT_NE(std::string::npos,
            document.find("<SystemJunctionSources xsi:type=\"typens:ArrayOfSystemJunctionSource\">"
                          "<SystemJunctionSource xsi:type=\"typens:SystemJunctionSource\">"
                          "<ID>4</ID><ClassID>-1</ClassID><Name>Streets_Junctions</Name>"));
  EXPECT_EQ(std::string::npos, document.find("Odd"));
  const Definition back = read(document);
  // Five sources were added and the one of unknown type did not reach the document. An ASSERT,
  // because the next check indexes element 3.
  ASSERT_EQ(4, back.get_source_count());
  EXPECT_EQ("Streets_Junctions", back.get_sources()[3].name);
  // The network was given no directions, yet the read adds an entry for each of its four sources.
  EXPECT_EQ(4u, back.get_directions().source_directions.size());
}

TEST(Network_document, source_fields_read_as_the_document_says)
{
  const std::string& base = streets_document();
  // Returns the source by value. The definition is a temporary that dies at the end of the return
  // statement, so a reference into it would dangle.
  const auto first_source = [](const std::string& document) {
    return read(document).get_sources()[0];
  };
  // The element type comes from the literal, not from the array.
  EXPECT_EQ(Element_type::turn,
            first_source(edited(base, "<ElementType>wexoNETEdge", "<ElementType>wexoNETTurn"))
                .element_type);
  // A literal the reader does not know, here Edge without its prefix, is no error and reads as a
  // junction.
  EXPECT_EQ(
      Element_type::junction,
      first_source(edited(base, "<ElementType>wexoNETEdge", "<ElementType>Edge")).element_type);
  // Assignments name the source unqualified: the definition still reads.
  EXPECT_EQ("Streets", first_source(edited(base, "<Name>Streets</Name><ElementType>",
                                           "<Name>owner.Streets</Name><ElementType>"))
                           .name);

  struct Case {
    // A source without the entry DefaultLocatable, whether its properties are nil, empty or hold
    // an empty array, keeps the default of true. The text is compared with its case, so TRUE reads
    // as false. Other keys and elements after the array are stepped over.
    const char* properties;
    bool locatable;
  } cases[] = {
      {"<Properties xsi:nil=\"true\" />", true},
      {"<Properties xsi:type=\"typens:PropertySet\"></Properties>", true},
      {"<Properties xsi:type=\"typens:PropertySet\"><PropertyArray "
       "xsi:type=\"typens:ArrayOfPropertySetProperty\"></PropertyArray></Properties>",
       true},
      {"<Properties xsi:type=\"typens:PropertySet\"><PropertyArray><PropertySetProperty><Key>"
       "DefaultLocatable</Key><Value xsi:type=\"xs:boolean\">TRUE</Value></PropertySetProperty>"
       "</PropertyArray></Properties>",
       false},
      {"<Properties xsi:type=\"typens:PropertySet\"><PropertyArray><PropertySetProperty><Key>"
       "Other</Key><Value xsi:type=\"xs:string\">false</Value></PropertySetProperty>"
       "<PropertySetProperty><Key>DefaultLocatable</Key><Value xsi:type=\"xs:string\">true"
       "</Value></PropertySetProperty></PropertyArray><Extra /></Properties>",
       true},
  };
  // The root has nil Properties as well, followed by UserData. Including the start of
  // NetworkSourceDirections makes the edit hit a source, and the first one in the document is
  // Streets.
  for (const Case& c : cases)
    EXPECT_EQ(c.locatable,
              first_source(edited(base, "<Properties xsi:nil=\"true\" /><NetworkSourceDirections",
                                  std::string(c.properties) + "<NetworkSourceDirections"))
                  .default_locatable)
        << c.properties;
}

TEST(Network_document, names_and_optional_root_elements)
{
  const std::string& base = streets_document();
  // The name loses its qualifier and the quotes around it. Cutting at the first dot alone would
  // leave the quotes in place, so the network's name goes through a further step.
  EXPECT_EQ("Net work", read(edited(base, "<Name>Streets</Name><Children",
                                    "<Name>main.&quot;Net work&quot;</Name><Children"))
                            .get_name());
  EXPECT_EQ("Zones",
            read(edited(base, "<TimeZoneTableName>TimeZones", "<TimeZoneTableName>owner.Zones"))
                .get_time_zone_table_name());
  EXPECT_EQ("Profiles", read(edited(base, "<ProfilesTableName>DailyProfiles",
                                    "<ProfilesTableName>owner.Profiles"))
                            .get_traffic_data()
                            .profiles_table_name);

  // What the reader accepts beside what the writer writes, and what it
  // steps over; each reads the fixture's definition.
  struct Case {
    const char* label;
    // The variants also show what the definition does not take from the document: the hierarchy
    // name, the dataset type and the network type can change, and the name can even be missing,
    // without a trace in what is read.
    std::string document;
  } cases[] = {
      {"client version",
       edited(base, "<ConfigurationKeyword></ConfigurationKeyword>",
              "<ConfigurationKeyword></ConfigurationKeyword><RequiredGeodatabaseClientVersion>"
              "10.1</RequiredGeodatabaseClientVersion>")},
      {"qualified root", edited(edited(base, "<DENetworkDataset ", "<typens:DENetworkDataset "),
                                "</DENetworkDataset>", "</typens:DENetworkDataset>")},
      {"no hierarchy name", cut(base, "<HierarchyAttributeName>", "<HierarchyMaxValues>")},
      {"empty hierarchy name",
       edited(base, "<HierarchyAttributeName>Hier<", "<HierarchyAttributeName><")},
      {"shorter traffic data", cut(base, "<TrafficLengthAttributeName>", "</TrafficData>")},
      {"after build time",
       edited(base, "<BuildTime>-1</BuildTime>", "<BuildTime>-1</BuildTime><Extra>1</Extra>")},
      {"properties with content",
       edited(base, "<Properties xsi:nil=\"true\" /><UserData",
              "<Properties><Anything><Deep /></Anything></Properties><UserData")},
      {"other texts ignored",
       edited(edited(base, "<DatasetType>wexoDTNetworkDataset", "<DatasetType>Other"),
              "<NetworkType>1", "<NetworkType>7")},
  };
  for (const Case& c : cases) {
    Definition back;
    // Each variant starts from the fixture and must give the same definition, so text from a
    // skipped element that reached some field would show up in the comparison. The ASSERT keeps a
    // failed read from being compared as an empty definition.
    ASSERT_NO_THROW(back = read(c.document)) << c.label;
    EXPECT_EQ(streets_network(), back) << c.label;
  }
}

TEST(Network_document, parameter_values_and_evaluator_properties_keep_their_types)
{
  const std::string& base = streets_document();
  // The document holds two numbers for this parameter, Value and DefaultValue. Setting them to 4
  // and 7 shows which is kept: the result is 7 as a 32-bit integer, so the default value wins and
  // a short is widened.
  const std::string shorts =
      edited(edited(base, "<Value xsi:type=\"xs:int\">3</Value>",
                    "<Value xsi:type=\"xs:short\">4</Value>"),
             "<DefaultValue xsi:type=\"xs:int\">3", "<DefaultValue xsi:type=\"xs:short\">7");
  const Definition::Attribute::Parameter levels = read(shorts).get_attributes()[2].parameters[0];
  EXPECT_EQ(Value::of_int32(7), levels.value);

  EXPECT_EQ(Value::of_float(0.5f), read(base).get_attributes()[2].parameters[1].value);
  const Definition fixture_network = read(base);
  const auto& properties = fixture_network.get_assignments()[1].evaluator_properties;
  // Must hold before the elements are indexed below, hence an ASSERT.
  ASSERT_EQ(2u, properties.size());
  // The outer parentheses are needed: braces do not protect commas from the preprocessor, which
  // would otherwise split the initializer into extra macro arguments.
  EXPECT_EQ((Definition::Evaluator_property{"Expression", "string", "[TF_Minutes] < 0 && \"x\""}),
            properties[0]);
  EXPECT_EQ((Definition::Evaluator_property{"Slot", "short", "2"}), properties[1]);

  // Unknown literals take the tables' defaults.
  const std::string unknown =
      edited(edited(edited(edited(edited(base, "<Units>Minutes", "<Units>Fortnights"),
                                  "<DataType>wexoTNDTDouble", "<DataType>wexoTNDTFloat"),
                           "<UsageType>wexoTNUTRestriction", "<UsageType>Restriction"),
                    "<ParameterUsageType>wexoTNPUTRestriction", "<ParameterUsageType>Restriction"),
             "<DefaultOutputLengthUnits>wexoTNUMiles", "<DefaultOutputLengthUnits>Miles");
  // None of the five unknown literals makes the read fail. Minutes, a float64 attribute in the
  // fixture, comes back as boolean because wexoTNDTFloat is not recognised, and Oneway becomes a
  // cost attribute.
  const Definition back = read(unknown);
  EXPECT_EQ(Definition::Attribute_units::unknown, back.get_attributes()[0].units);
  EXPECT_EQ(Definition::Attribute_value_type::boolean, back.get_attributes()[0].value_type);
  EXPECT_EQ(Definition::Attribute_type::cost, back.get_attributes()[1].type);
  EXPECT_EQ(0, back.get_attributes()[1].parameters[0].usage_type);
  EXPECT_EQ(0, back.get_directions().default_output_length_units);
}

TEST(Network_document, assignments_take_their_literals_and_sources)
{
  const std::string& base = streets_document();
  const std::string document = stored_document(streets_network(), false);
  // A default assignment for turns, a source assignment for a junction
  // source.
  EXPECT_NE(std::string::npos,
            document.find("<NetworkElementType>wexoNETTurn</NetworkElementType>"
                          "<NetworkEvaluatorCLSID>{3A2E0B11-0000-4C36-A0A5-000000000001}"
                          "</NetworkEvaluatorCLSID><NetworkEdgeDirection>wexoNEDNone"));
  EXPECT_NE(std::string::npos,
            document.find("<NetworkSourceName>Signs</NetworkSourceName><NetworkEvaluatorCLSID>"
                          "{3A2E0B11-0000-4C36-A0A5-000000000003}</NetworkEvaluatorCLSID>"
                          "<NetworkEdgeDirection>wexoNEDNone"));

  struct Case {
    const char* from;
    const char* to;
    // The type and direction expected of assignment 1, which in the fixture belongs to Streets, an
    // edge source, and runs against it.
    Element_type type;
    Definition::Edge_direction direction;
  } cases[] = {
      // Source branch: the direction literal, anything else is along.
      {"wexoNEDAgainstDigitized", "wexoNEDNone", Element_type::edge,
       Definition::Edge_direction::along},
      {"wexoNEDAgainstDigitized", "Against", Element_type::edge, Definition::Edge_direction::along},
      // The element type follows the named source, qualified or not.
      {"<NetworkSourceName>Streets<", "<NetworkSourceName>owner.Signs<", Element_type::junction,
       Definition::Edge_direction::against},
  };
  // The first occurrence of each replaced text lies in assignment 1. In the last row only the
  // source name changes, to owner.Signs: the type follows it to junction, while the direction
  // stays as the document has it.
  for (const Case& c : cases) {
    const Definition back = read(edited(base, c.from, c.to));
    EXPECT_EQ(c.type, back.get_assignments()[1].element_type) << c.to;
    EXPECT_EQ(c.direction, back.get_assignments()[1].edge_direction) << c.to;
  }
  // The default branch ignores the direction it is given.
  const Definition directed = read(edited(base, "wexoNEDNone", "wexoNEDAgainstDigitized"));
  // The edit changed the first direction in the document, that of assignment 0, which names no
  // source.
  EXPECT_EQ(Definition::Edge_direction::along, directed.get_assignments()[0].edge_direction);
  EXPECT_EQ("", directed.get_assignments()[0].source_name);
}

TEST(Network_document, assignments_naming_missing_attributes_or_sources_are_corrupt)
{
  const std::string& base = streets_document();
  const char* const attribute_message = "Transportation_network_definition::read_assignment";
  // Names are matched with their case, so minutes does not find the attribute Minutes.
  expect_corrupt(edited(base, "<NetworkAttributeName>Minutes<", "<NetworkAttributeName>minutes<"),
                 attribute_message);
  // The check comes before the branch: a branch that would not read does
  // not matter.
  expect_corrupt(
      edited(edited(base, "<NetworkAttributeName>Minutes<", "<NetworkAttributeName>Seconds<"),
             "<NetworkElementType>wexoNETTurn</NetworkElementType>", ""),
      attribute_message);
  // Reports a different function than the attribute check, which shows that the attribute was
  // found and the source was what failed.
  expect_corrupt(edited(base, "<NetworkSourceName>Streets<", "<NetworkSourceName>streets<"),
                 "Transportation_network_definition::read_network_assignments_");
  // Cutting at the first dot turns Signs.x into x, which is no source of this network. The part
  // before the dot does not count, even when it is a source name itself.
  expect_corrupt(edited(base, "<NetworkSourceName>Signs<", "<NetworkSourceName>Signs.x<"),
                 "Transportation_network_definition::read_network_assignments_");
}

TEST(Network_document, first_time_slice_start_is_hours_and_minutes_in_a_fixed_text)
{
  struct Case {
    // Minutes since midnight. 61 is one hour and one minute and gives 01::01, with zeros filled
    // in; 1439 = 23 * 60 + 59 is the last minute of the day.
    int minutes;
    const char* text;
  } cases[] = {{0, "1899-12-30T00::00::00"},
               {510, "1899-12-30T08::30::00"},
               {1439, "1899-12-30T23::59::00"},
               {61, "1899-12-30T01::01::00"}};
  for (const Case& c : cases) {
    Definition network = streets_network();
    Definition::Traffic_data traffic = network.get_traffic_data();
    traffic.first_time_slice_start_minutes = c.minutes;
    network.set_traffic_data(traffic);
    const std::string document = stored_document(network);
    EXPECT_NE(std::string::npos,
              document.find(std::string("<FirstTimeSliceStartTime>") + c.text + "<"))
        << c.minutes;
    // The reader goes by position: counted from 0, characters 11 and 12 are the hours and 15 and
    // 16 the minutes. The text below has 23 and 59 there and nothing after them, which gives 1439
    // whatever stands between.
    EXPECT_EQ(c.minutes, read(document).get_traffic_data().first_time_slice_start_minutes);
  }
  // Only the four digits count.
  EXPECT_EQ(1439, read(edited(streets_document(), "1899-12-30T08::30::00", "2024-01-01X23__59"))
                      .get_traffic_data()
                      .first_time_slice_start_minutes);
}

// One case per structural rule of the reader; every one is Bad_xml_exception
// with an empty message and nothing else.
TEST(Network_document, malformed_documents_are_bad_xml)
{
  const std::string& base = streets_document();
  // cut stops before its end text and keeps it, so a document cut up to this tag still closes its
  // root and is refused for the missing element, not for a missing end tag.
  const std::string root_end = "</DENetworkDataset>";
  struct Case {
    // The exception carries an empty message, so the label is what identifies a failing row.
    const char* label;
    // Each document departs from the readable fixture in the one way its label names. The rows for
    // another root, a misnamed item and no extent rename the end tag together with the start tag;
    // otherwise the mismatch of the two would be refused before the name mattered.
    std::string document;
  } cases[] = {
      // Required elements missing, misnamed or out of order.
      {"missing DSID", cut(base, "<DSID>", "<Versioned>")},
      {"misnamed", edited(base, "<LogicalNetworkName>", "<LogicalName>")},
      {"out of order",
       edited(base, "<Buildable>false</Buildable><SupportsTurns>true</SupportsTurns>",
              "<SupportsTurns>true</SupportsTurns><Buildable>false</Buildable>")},
      {"missing source array", cut(base, "<SystemJunctionSources", "<TurnFeatureSources")},
      {"missing attribute element",
       cut(base, "<UseByDefault>true</UseByDefault>", "<AttributeParameters")},
      {"missing parameter usage",
       cut(base, "<ParameterUsageType>wexoTNPUTRestriction", "</NetworkAttributeParameter>")},
      {"missing evaluator data", cut(base, "<NetworkEvaluatorData", "</NetworkAssignment>")},
      {"missing traffic field", cut(base, "<JoinTableName>", "<JoinTableBaseTravelTimeFieldName>")},
      {"missing edge connectivity", cut(base, "<Connectivity", "</EdgeFeatureSource>")},
      {"missing system junction elevation",
       cut(base, "<ElevationFieldName></ElevationFieldName></SystemJunctionSource>",
           "</SystemJunctionSource>")},
      {"missing build time", cut(base, "<BuildTime>", root_end)},
      {"extra before properties", edited(base, "<SupportsTurns>true</SupportsTurns>",
                                         "<SupportsTurns>true</SupportsTurns><Extra></Extra>")},
      {"shields missing", cut(base, "<Shields", "<StreetNameFields")},
      {"street name fields missing",
       cut(base, "<StreetNameFields xsi:type=\"typens:ArrayOfStreetNameFields\">",
           "<FieldMappings")},
      {"landmark field missing", cut(base, "<SearchToleranceUnits>", "<UseSpatialSearch>")},
      {"directions element missing", cut(base, "<RoadClassAttributeName>", "<Signpost")},
      // Required elements standing last where a sibling must follow.
      {"root ends early", cut(base, "<NetworkElevationModel>", root_end)},
      {"item ends early", cut(base, "<UseByDefault>false", "</EvaluatedNetworkAttribute>")},
      {"turn item ends at its name", cut(base, "<ElementType>wexoNETTurn", "</TurnFeatureSource>")},
      {"traffic ends early", cut(base, "<JoinTableBaseTravelTimeUnits>", "</TrafficData>")},
      {"traffic tail ends early", cut(base, "<DynamicTrafficTableName>", "</TrafficData>")},
      // Items and containers that must have children.
      {"empty attribute item",
       cut(base, "<ID>4</ID><Name>Meters", "</EvaluatedNetworkAttribute></Evaluated")},
      {"empty source item",
       cut(base, "<ID>4</ID><ClassID>-1</ClassID><Name>RestrictedTurns", "</TurnFeatureSource>")},
      {"empty assignment",
       cut(base, "<IsDefault>false</IsDefault><ID>-1</ID><NetworkAttributeName>Oneway",
           "</NetworkAssignment>")},
      {"empty evaluator data",
       edited(base,
              "<NetworkEvaluatorData xsi:type=\"typens:PropertySet\"><PropertyArray xsi:type=\""
              "typens:ArrayOfPropertySetProperty\"></PropertyArray></NetworkEvaluatorData>",
              "<NetworkEvaluatorData xsi:type=\"typens:PropertySet\"></NetworkEvaluatorData>")},
      {"empty property item", cut(base, "<Key>Slot", "</PropertySetProperty>")},
      {"empty traffic data", cut(base, "<ProfilesTableName>", "</TrafficData>")},
      {"empty directions", cut(base, "<DefaultOutputLengthUnits>", "</NetworkDirections>")},
      {"empty source directions", cut(base, "<AdminAreaFieldName>", "</NetworkSourceDirections>")},
      {"empty attribute mappings",
       cut(base, "<DirectionsAttributeMapping xsi:type", "</AttributeMappings>")},
      {"empty landmark item",
       cut(base, "<FeatureClassName>Bridges", "</DirectionsLandmarkSource>")},
      {"misnamed item", edited(edited(base, "<TurnFeatureSource xsi:type", "<TurnSource xsi:type"),
                               "</TurnFeatureSource>", "</TurnSource>")},
      {"properties without an array",
       edited(base, "<Properties xsi:type=\"typens:PropertySet\"><PropertyArray",
              "<Properties xsi:type=\"typens:PropertySet\"><Other /><PropertyArray")},
      // The root.
      {"other root",
       edited(edited(base, "<DENetworkDataset ", "<DENetwork "), root_end, "</DENetwork>")},
      {"root without children",
       "<DENetworkDataset xsi:type=\"typens:DENetworkDataset\">text</DENetworkDataset>"},
      // Typed values and evaluator properties.
      {"parameter of type string",
       edited(base, "<Value xsi:type=\"xs:int\">3", "<Value xsi:type=\"xs:string\">3")},
      {"default value without type",
       edited(base, "<DefaultValue xsi:type=\"xs:int\">", "<DefaultValue>")},
      {"property of type date",
       edited(base, "<Value xsi:type=\"xs:short\">", "<Value xsi:type=\"xs:dateTime\">")},
      {"property without type", edited(base, "<Value xsi:type=\"xs:double\">0", "<Value>0")},
      {"property typed without prefix",
       edited(base, "<Value xsi:type=\"xs:double\">0", "<Value xsi:type=\"double\">0")},
      {"locatable typed wrongly",
       edited(base, "<Value xsi:type=\"xs:boolean\">false", "<Value xsi:type=\"xs:bool\">false")},
      // The pull reader's own errors and the spatial reference's.
      {"truncated", base.substr(0, base.size() / 2)},
      {"mismatched end tag", edited(base, "</EvaluatedNetworkAttributes>", "</Evaluated>")},
      {"document type", "<!DOCTYPE DENetworkDataset>" + base},
      {"cdata", edited(base, "<Name>Signs</Name>", "<Name><![CDATA[Signs]]></Name>")},
      {"no extent",
       edited(edited(base, "<Extent xsi:type", "<Extents xsi:type"), "</Extent>", "</Extents>")},
      {"unknown reference kind",
       edited(base, "</Extent><SpatialReference xsi:type=\"typens:GeographicCoordinateSystem\">",
              "</Extent><SpatialReference xsi:type=\"typens:Sphere\">")},
      // Times the reader could not take its four digits from.
      {"short time", edited(base, "1899-12-30T08::30::00", "1899-12-30T08::3")},
      {"empty time", edited(base, "1899-12-30T08::30::00", "")},
      {"letters in the time", edited(base, "1899-12-30T08::30::00", "1899-12-30T08::3x::00")},
      {"signs in the time", edited(base, "1899-12-30T08::30::00", "1899-12-30T-8::30::00")},
      {"blanks in the time", edited(base, "1899-12-30T08::30::00", "1899-12-30T 8::30::00")},
  };
  for (const Case& c : cases)
    expect_bad_xml(c.document, c.label);
}

// Entities are never defined, nesting is never recursed and texts are
// capped, so a hostile catalog row costs one scan of its bytes.
TEST(Network_document, hostile_documents_are_refused_or_scanned_once)
{
  const std::string& base = streets_document();
  // Declares lol2 as eight references to lol, so a reader that expanded entities would multiply
  // the text. A document type declaration is already refused by itself, as the table of malformed
  // documents shows.
  const std::string expansion =
      "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY lol \"lol\"><!ENTITY lol2 "
      "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>";
  expect_bad_xml(expansion + edited(base, "<Name>RestrictedTurns<", "<Name>&lol2;<"),
                 "entity expansion");
  // The declaration is what makes this document unreadable. The same edit without it reads in the
  // next check, with the reference kept as plain text in the source's name.
  expect_bad_xml("<!DOCTYPE x SYSTEM \"file:///etc/passwd\">" +
                     edited(base, "<Name>RestrictedTurns<", "<Name>&xxe;<"),
                 "external entity");
  // An undefined entity stays text.
  EXPECT_EQ("&xxe;",
            read(edited(base, "<Name>RestrictedTurns<", "<Name>&xxe;<")).get_sources()[3].name);

  // Deep nesting where the reader skips: read; where it must enter: refused.
  std::string deep;
  // A reader that called itself once per level would need a hundred thousand stack frames here.
  for (int i = 0; i < 100000; ++i)
    deep += "<a>";
  for (int i = 0; i < 100000; ++i)
    deep += "</a>";
  // The root's Properties are skipped whatever they contain, so the definition read is that of the
  // untouched fixture.
  EXPECT_EQ(streets_network(), read(edited(base, "<Properties xsi:nil=\"true\" /><UserData",
                                           "<Properties>" + deep + "</Properties><UserData")));
  // The same nesting now stands where the reader expects the first element of an assignment, so it
  // has to be refused for its name.
  expect_bad_xml(edited(base, "<NetworkAssignment xsi:type=\"typens:NetworkAssignment\">",
                        "<NetworkAssignment xsi:type=\"typens:NetworkAssignment\">" + deep),
                 "deep assignment");
  // The inserted elements are balanced; they take the place of the root's end tag, so it is the
  // root that never closes.
  expect_bad_xml(edited(base, "</DENetworkDataset>", deep), "unclosed nesting");

  // Has to stay above the reader's cap on a single text. Raising that cap beyond 70000 would make
  // the two checks below fail.
  const std::string long_name(70000, 'n');
  expect_bad_xml(edited(base, "<Name>Signs<", "<Name>" + long_name + "<"), "long name");
  expect_bad_xml(edited(base, "<Key>Slot<", "<Key>" + long_name + "<"), "long key");
}

// A short fuzz loop over truncations and byte changes: the reader fails
// with its own exceptions only.
TEST(Network_document, mutated_documents_fail_cleanly)
{
  const std::string& base = streets_document();
  // A fixed seed, so the rounds are the same on each run with the same standard library.
  std::mt19937 random(7);
  // Mostly characters that carry meaning in markup, plus a zero byte, which would end the text
  // early for code that treats it as a C string. The index drawn below runs to 8 and must follow
  // the length of this list.
  const char bytes[] = {'<', '>', '/', '"', '=', ' ', 'x', '\0', '&'};
  for (int round = 0; round < 3000; ++round) {
    std::string document = base;
    if (round % 3 == 0) {
      // Any length from 0 to the full size, so the empty document and the unchanged one are both
      // possible.
      document.resize(std::uniform_int_distribution<std::size_t>(0, base.size())(random));
    } else {
      // Changes one to four bytes: round 4 changes 1, round 1 changes 2 and round 7 changes 4. The
      // same position may be drawn twice.
      for (int k = 0; k < 1 + round % 4; ++k)
        document[std::uniform_int_distribution<std::size_t>(0, base.size() - 1)(random)] =
            bytes[std::uniform_int_distribution<int>(0, 8)(random)];
    }
    try {
      // A change inside a text can leave a readable document, so returning normally is a pass as
      // well. Anything else derived from std::exception, such as an std::out_of_range from a
      // string operation, is reported with its round.
      read(document);
    } catch (const Geodatabase_exception&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << round << ": " << e.what();
    }
  }
}

// ---------------------------------------------------------------- refused definitions

TEST(Network_document, definitions_the_document_cannot_carry_are_refused_before_writing)
{
  using Value_type = Definition::Attribute_value_type;
  // These helpers add their fault to the complete streets network, and an added attribute or
  // assignment goes behind the valid ones. A writer that checked as it went would have written
  // most of the document before reaching it, which the byte count below would show.
  const auto with_parameter = [](Value value) {
    Definition network = streets_network();
    Definition::Attribute extra =
        attribute("Extra", Definition::Attribute_type::cost, Value_type::float64,
                  Definition::Attribute_units::unknown, false);
    extra.parameters.push_back({"P", 0, value});
    network.add_attribute(extra);
    return network;
  };
  // An attribute of type float32 is refused although a parameter may hold a float, as Scale in the
  // fixture does.
  const auto with_value_type = [](Value_type type) {
    Definition network = streets_network();
    network.add_attribute(attribute("Extra", Definition::Attribute_type::cost, type,
                                    Definition::Attribute_units::unknown, false));
    return network;
  };
  const auto with_start = [](int minutes) {
    Definition network = streets_network();
    Definition::Traffic_data traffic = network.get_traffic_data();
    // -1 is also what a definition has before traffic data are set, so naming a profiles table
    // without setting the start leads to the refusal tested here.
    traffic.first_time_slice_start_minutes = minutes;
    network.set_traffic_data(traffic);
    return network;
  };
  const auto with_property_type = [](const char* type) {
    Definition network = streets_network();
    network.add_assignment(
        assignment("Minutes", Element_type::edge, "", {}, "{x}", {{"Key", type, "1"}}));
    return network;
  };
  Value odd;
  // A number outside the types the tests use by name. The check has to refuse it like none instead
  // of writing a value without a type.
  odd.type = static_cast<Value_type>(9);
  struct Case {
    const char* label;
    Definition network;
  } cases[] = {
      {"parameter of type none", with_parameter(Value())},
      {"parameter of type 9", with_parameter(odd)},
      {"float attribute", with_value_type(Value_type::float32)},
      {"attribute of type none", with_value_type(Value_type::none)},
      {"start -1", with_start(-1)},
      {"start 1440", with_start(1440)},
      {"property type xs:dateTime", with_property_type("dateTime")},
      {"property type empty", with_property_type("")},
  };
  for (const Case& c : cases) {
    // Calls write_ on its own writer instead of going through stored_document, because the writer
    // has to be at hand after the exception. A length of 0 shows that the whole definition was
    // checked before the first byte.
    Xml_writer writer;
    EXPECT_THROW(c.network.write_(writer, true), Common::Invalid_argument_exception) << c.label;
    EXPECT_EQ(0u, writer.get_byte_len()) << c.label;
  }
  // A spatial reference code the library does not know: nothing written.
  Definition unknown_code = streets_network();
  unknown_code.set_spatial_reference_code(999999);
  Xml_writer unknown_writer;
  // The exception differs from the cases above: an unknown code gives Bad_xml_exception, not
  // Invalid_argument_exception, but still leaves the writer empty.
  EXPECT_THROW(unknown_code.write_(unknown_writer, true), Bad_xml_exception);
  EXPECT_EQ(0u, unknown_writer.get_byte_len());
  // Without traffic data the start is not written, so not checked.
  Definition no_traffic = with_start(-1);
  Definition::Traffic_data traffic = no_traffic.get_traffic_data();
  // An empty profiles table name is what marks the traffic data as absent, whatever the other
  // fields hold.
  traffic.profiles_table_name.clear();
  no_traffic.set_traffic_data(traffic);
  EXPECT_NO_THROW(stored_document(no_traffic));
}

TEST(Network_document, assignments_without_settings_read_back)
{
  const std::string document = stored_document(streets_network(), false);
  // An assignment without properties still gets an empty PropertyArray, and the reader refuses
  // evaluator data that have no child at all. The end tag of NetworkAssignments ties the searched
  // text to the last assignment, Oneway.
  EXPECT_NE(std::string::npos,
            document.find("<NetworkEdgeDirection>wexoNEDNone</NetworkEdgeDirection>"
                          "<NetworkEvaluatorData xsi:type=\"typens:PropertySet\"><PropertyArray "
                          "xsi:type=\"typens:ArrayOfPropertySetProperty\"></PropertyArray>"
                          "</NetworkEvaluatorData></NetworkAssignment></NetworkAssignments>"));
  EXPECT_TRUE(read(document).get_assignments()[2].evaluator_properties.empty());
}

// ---------------------------------------------------------------- directions

TEST(Network_directions, are_written_only_with_a_length_attribute)
{
  Definition network = streets_network();
  Directions directions = network.get_directions();
  // The street names, mappings and landmarks of Streets stay in place, so what follows is caused
  // by the missing length attribute alone.
  directions.length_attribute_name.clear();
  network.set_directions(directions);
  const std::string document = stored_document(network);
  EXPECT_EQ(std::string::npos, document.find("NetworkDirections"));
  // Needs a check of its own, since NetworkSourceDirections does not contain the word
  // NetworkDirections searched for above.
  EXPECT_EQ(std::string::npos, document.find("NetworkSourceDirections"));
  const Definition back = read(document);
  ASSERT_EQ(4u, back.get_directions().source_directions.size());
  // One bare entry per source comes back. The borough and street names of Streets never reached
  // the document, so this definition does not equal the one that was written.
  for (const auto& entry : back.get_directions().source_directions) {
    EXPECT_TRUE(entry.street_name_fields.empty());
    EXPECT_TRUE(entry.admin_area_field_name.empty());
  }
}

TEST(Network_directions, each_source_is_written_with_its_first_entry_with_street_names)
{
  Definition network;
  network.set_name("N");
  network.add_source({"Streets", Element_type::edge, true});
  network.add_source({"Ferries", Element_type::edge, true});
  // A second source with the same name but another element type. Directions entries are matched by
  // name, so it gets the same entry as the edge source.
  network.add_source({"Streets", Element_type::junction, true});
  Directions directions;
  directions.length_attribute_name = "Meters";
  Directions::Source_directions first{"Streets", "First", {}, {}, {}, {}};
  // One street name is enough for the entry to be written.
  first.street_name_fields.push_back({"", "", "Name", "", "", 0, "", "", "Full"});
  Directions::Source_directions second = first;
  // The two entries for Streets differ in this field alone, so the name found in the document
  // tells which of them was used.
  second.admin_area_field_name = "Second";
  // Landmarks and mappings without street names: not written.
  Directions::Source_directions ferries{
      "Ferries", "Port", {}, {{"K", "U", "", ""}}, {{"Piers", "L", "", 5.0, true}}, {}};
  // The entries stand in another order than the sources, and the last names no source at all, so
  // neither position nor mere presence may decide what is written.
  directions.source_directions = {
      ferries, first, second, {"Nowhere", "X", first.street_name_fields, {}, {}, {}}};
  network.set_directions(directions);
  const std::string document = stored_document(network, false);
  std::size_t count = 0;
  for (std::size_t at = document.find("<AdminAreaFieldName>First<"); at != std::string::npos;
       at = document.find("<AdminAreaFieldName>First<", at + 1))
    ++count;
  // First appears once for each of the two sources called Streets. The search above moves on by
  // one character after a match, without which it would find the same place forever.
  EXPECT_EQ(2u, count);
  for (const char* absent : {"Second", "Port", "Nowhere", "Piers"})
    EXPECT_EQ(std::string::npos, document.find(absent)) << absent;

  const Definition back = read(document);
  const auto& read_entries = back.get_directions().source_directions;
  // The entries read back follow the sources, Streets, Ferries, Streets, and not the order in
  // which they were set. Ferries had no street names, so its entry holds only its name.
  ASSERT_EQ(3u, read_entries.size());
  EXPECT_EQ("First", read_entries[0].admin_area_field_name);
  EXPECT_EQ("Ferries", read_entries[1].source_name);
  EXPECT_TRUE(read_entries[1].field_mappings.empty());
  EXPECT_EQ("First", read_entries[2].admin_area_field_name);
}

TEST(Network_directions, optional_parts_and_field_orders_read)
{
  const std::string& base = streets_document();
  // Returns a copy, since the definition read is a temporary and its directions would not outlive
  // the call.
  const auto directions_of = [](const std::string& document) {
    return read(document).get_directions();
  };
  // The whole element may be missing, yet an AttributeMappings element without entries is refused,
  // as the malformed documents show.
  EXPECT_TRUE(directions_of(cut(base, "<AttributeMappings", "</NetworkDirections>"))
                  .attribute_mappings.empty());
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"Length", "Meters"}, {"Toll", ""}}),
            directions_of(base).attribute_mappings);
  EXPECT_EQ("Signposts", directions_of(edited(base, "<SignpostFeatureClassName>Signposts",
                                              "<SignpostFeatureClassName>owner.Signposts"))
                             .signpost_feature_class_name);
  // Signpost and landmark class names lose their qualifier just as source names do.
  EXPECT_EQ("Bridges",
            directions_of(edited(base, "<FeatureClassName>Bridges", "<FeatureClassName>db.Bridges"))
                .source_directions[0]
                .landmark_event_sources[0]
                .feature_class_name);

  struct Case {
    const char* label;
    // Replaces the content of the only field mapping of Streets. KeyName stands first in each row;
    // the names after it are matched by element name, so their order is free, Other is stepped
    // over, and of the two along names B and D the later one stays.
    std::string mapping;
    // The members are the key, then the undirected, along and against names, in that order; the
    // row with A, B and C shows it.
    Directions::Field_mapping expected;
  } cases[] = {
      {"as written",
       "<KeyName>ExitName</KeyName><AgainstFieldName>ExitTo</AgainstFieldName>",
       {"ExitName", "", "", "ExitTo"}},
      {"any order",
       "<KeyName>K</KeyName><AgainstFieldName>C</AgainstFieldName><Other>x</Other>"
       "<UndirectedFieldName>A</UndirectedFieldName><AlongFieldName>B</AlongFieldName>",
       {"K", "A", "B", "C"}},
      {"later wins",
       "<KeyName>K</KeyName><AlongFieldName>B</AlongFieldName><AlongFieldName>D</AlongFieldName>",
       {"K", "", "D", ""}},
      {"key only", "<KeyName>K</KeyName>", {"K", "", "", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, directions_of(edited(base,
                                               "<KeyName>ExitName</KeyName><AgainstFieldName>ExitTo"
                                               "</AgainstFieldName>",
                                               c.mapping))
                              .source_directions[0]
                              .field_mappings[0])
        << c.label;

  // Each optional array may be left out; the others still read.
  const Directions no_field_mappings =
      directions_of(cut(base, "<FieldMappings", "<LandmarkEventSources"));
  EXPECT_TRUE(no_field_mappings.source_directions[0].field_mappings.empty());
  // The maneuver sources come after the missing array, so finding them shows that the reader went
  // on in the right place.
  EXPECT_EQ(1u, no_field_mappings.source_directions[0].landmark_maneuver_sources.size());
  // The cut runs up to the maneuver sources and takes the event sources along with the mappings,
  // so the last array has to read with both of the optional ones before it gone.
  const Directions only_maneuvers =
      directions_of(cut(base, "<FieldMappings", "<LandmarkManeuverSources"));
  EXPECT_TRUE(only_maneuvers.source_directions[0].landmark_event_sources.empty());
  EXPECT_EQ("Churches",
            only_maneuvers.source_directions[0].landmark_maneuver_sources[0].feature_class_name);
  // An empty street-name array is allowed.
  EXPECT_TRUE(directions_of(cut(base, "<StreetNameFields xsi:type=\"typens:StreetNameFields\">",
                                "</StreetNameFields><FieldMappings"))
                  .source_directions[0]
                  .street_name_fields.empty());
}

TEST(Network_directions, tolerances_are_kept_and_labelled_meters)
{
  const std::string feet = edited(streets_document(),
                                  "<SearchTolerance>25.5</SearchTolerance><SearchToleranceUnits>"
                                  "wexoMeters",
                                  "<SearchTolerance>25.5</SearchTolerance><SearchToleranceUnits>"
                                  "Feet");
  const Definition back = read(feet);
  // The number is not converted, so 25.5 labelled Feet is still 25.5.
  EXPECT_EQ(25.5,
            back.get_directions().source_directions[0].landmark_event_sources[0].search_tolerance);
  // The label is not kept in the definition. Writing it again gives wexoMeters, so the result is
  // byte for byte the unedited fixture.
  EXPECT_EQ(streets_document(), stored_document(back));

  Definition network = streets_network();
  Directions directions = network.get_directions();
  // 7 has no length factor in the unit table. It is neither refused nor kept: it is written as
  // unknown, and the read below gives 0.
  directions.default_output_length_units = 7;
  network.set_directions(directions);
  const std::string document = stored_document(network);
  EXPECT_NE(std::string::npos,
            document.find("<DefaultOutputLengthUnits>wexoTNUUnknown</DefaultOutputLengthUnits>"));
  EXPECT_EQ(0, read(document).get_directions().default_output_length_units);
}
