// A network dataset's definition is read from its catalog document every
// time the network is opened, and written when it is created or changed.
// This measures both on a definition of 20 sources and 200 attributes
// (with parameters, assignments, directions and traffic data) beside
// libxml2 parsing the same document into a tree and walking every node of
// it, the least a reader built on libxml2 would do.
#include "geodatabase/transportation_network_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_LIBXML2)
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include <cstring>
#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

using Definition = Transportation_network_definition;

Definition network_of(int source_count, int attribute_count)
{
  Definition network;
  network.set_name("Metro");
  network.set_dataset_id_(17);
  network.set_spatial_reference_code(4326);
  Definition::Directions directions;
  directions.length_attribute_name = "Attribute_0";
  directions.time_attribute_name = "Attribute_1";
  directions.attribute_mappings = {{"Length", "Attribute_0"}, {"Time", "Attribute_1"}};
  const Definition::Element_type types[] = {Definition::Element_type::edge,
                                            Definition::Element_type::junction,
                                            Definition::Element_type::turn};
  for (int s = 0; s < source_count; ++s) {
    const std::string name = "Source_" + std::to_string(s);
    network.add_source({name, types[s * 3 / source_count], s % 4 != 0});
    Definition::Directions::Source_directions entry;
    entry.source_name = name;
    if (s < source_count / 3) {
      entry.admin_area_field_name = "Borough";
      entry.street_name_fields.push_back(
          {"PreDir", "PreType", "Name", "SufDir", "SufType", 1, "HwyDir", "Lang", "FullName"});
      entry.field_mappings.push_back({"Exit", "", "ExitAlong", "ExitAgainst"});
      entry.landmark_event_sources.push_back({"Landmarks", "Label", "", 50.0, true});
    }
    directions.source_directions.push_back(entry);
  }
  network.set_directions(directions);
  for (int a = 0; a < attribute_count; ++a) {
    Definition::Attribute attribute;
    attribute.name = "Attribute_" + std::to_string(a);
    attribute.type = static_cast<Definition::Attribute_type>(a % 3);
    attribute.value_type = a % 2 ? Definition::Attribute_value_type::float64
                                 : Definition::Attribute_value_type::boolean;
    attribute.units = static_cast<Definition::Attribute_units>(a % 9);
    attribute.use_by_default = a % 5 == 0;
    attribute.parameters.push_back(
        {"Restriction Usage", 1, Definition::Attribute_value::of_double(-1.0)});
    attribute.parameters.push_back({"Scale", 0, Definition::Attribute_value::of_float(1.5f)});
    network.add_attribute(attribute);
    Definition::Assignment by_default;
    by_default.attribute_name = attribute.name;
    by_default.element_type = Definition::Element_type::edge;
    by_default.evaluator_clsid =
        "{00000000-0000-0000-0000-00000000000" + std::to_string(a % 10) + "}";
    by_default.evaluator_properties.push_back({"Value", "double", "0"});
    network.add_assignment(by_default);
    Definition::Assignment by_source = by_default;
    by_source.source_name = "Source_" + std::to_string(a % (source_count / 3));
    by_source.evaluator_properties = {{"Expression", "string", "[Shape_Length] * 0.001 & x"},
                                      {"Slot", "int", "4"}};
    network.add_assignment(by_source);
  }
  network.set_traffic_data(
      {"DailyProfiles", 15, 0, "SpeedFactor_0000", "SpeedFactor_2345", "FreeFlowMinutes"});
  network.set_time_zone_attribute_name("TimeZoneID");
  network.set_time_zone_table_name("TimeZones");
  return network;
}

const Definition& network()
{
  static const Definition made = network_of(20, 200);
  return made;
}

const std::string& document()
{
  static const std::string text = [] {
    Xml_writer writer;
    network().write_(writer, true);
    return std::string(writer.get_bytes(), writer.get_byte_len());
  }();
  return text;
}

void BM_network_definition_read_ours(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    Xml_reader reader;
    reader.load(text.data(), static_cast<int>(text.size()));
    Definition read;
    read.read_(reader);
    benchmark::DoNotOptimize(read.get_attribute_count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_network_definition_read_ours);

void BM_network_definition_write_ours(benchmark::State& state)
{
  const Definition& definition = network();
  for (auto _ : state) {
    Xml_writer writer;
    definition.write_(writer, true);
    benchmark::DoNotOptimize(writer.get_bytes());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_network_definition_write_ours);

#if defined(GAVLIN_BENCH_HAVE_LIBXML2)

// Every element's name and attributes and every text's length, without
// recursion.
std::size_t walk(xmlNodePtr node)
{
  std::size_t seen = 0;
  while (node) {
    if (node->type == XML_ELEMENT_NODE) {
      seen += std::strlen(reinterpret_cast<const char*>(node->name));
      for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
        if (attribute->children && attribute->children->content)
          seen += std::strlen(reinterpret_cast<const char*>(attribute->children->content));
    } else if (node->content) {
      seen += std::strlen(reinterpret_cast<const char*>(node->content));
    }
    if (node->children) {
      node = node->children;
      continue;
    }
    while (node && !node->next)
      node = node->parent;
    if (node)
      node = node->next;
  }
  return seen;
}

void BM_network_definition_parse_and_walk_libxml2(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET);
    benchmark::DoNotOptimize(walk(xmlDocGetRootElement(doc)));
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_network_definition_parse_and_walk_libxml2);

#endif

} // namespace
