// Table and relationship class definitions are read from and written to
// their catalog documents whenever one is opened or changed. This measures
// both on a feature class of 200 fields and an attributed relationship
// class of 50 beside libxml2 building and serialising a tree of the same
// documents, and how building a table definition field by field grows with
// its size (each add checks the table's rules).
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "geometry/geometry.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_LIBXML2)
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

Table_definition feature_class(int field_count)
{
  Table_definition table;
  // Read through a const view: the fields handed out for change make the
  // next add read every name again.
  const Table_definition& built = table;
  table.set_name("Parcels");
  table.add_field(Field_definition("OBJECTID", Value_type::OID, 0), Create_option::fail_existing);
  for (int i = 0; built.get_fields_().size() + 1 < static_cast<std::size_t>(field_count); ++i) {
    Field_definition field("Field_" + std::to_string(i), "Alias of field " + std::to_string(i),
                           i % 2 ? Value_type::text : Value_type::float64,
                           Field_definition::nullable, i % 2 ? 64 : 0);
    if (i % 2 == 0)
      field.set_default_value(Row_value(0.5 * i));
    field.set_domain(i % 5 ? "" : "Domain_" + std::to_string(i));
    table.add_field(std::move(field), Create_option::fail_existing);
  }
  table.add_field(
      Field_definition("Shape", Wexo_ostrel::Geometry::Geometry::Geometry_type::enum_polygon, 4326),
      Create_option::fail_existing);
  return table;
}

const Table_definition& table_of_200()
{
  static const Table_definition table = feature_class(200);
  return table;
}

const std::string& document()
{
  static const std::string text = [] {
    Xml_writer writer;
    table_of_200().write_(writer, true);
    return std::string(writer.get_bytes(), writer.get_byte_len());
  }();
  return text;
}

void BM_table_definition_write_ours(benchmark::State& state)
{
  for (auto _ : state) {
    Xml_writer writer;
    table_of_200().write_(writer, true);
    benchmark::DoNotOptimize(writer.get_bytes());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_table_definition_write_ours);

void BM_table_definition_read_ours(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    Xml_reader reader;
    reader.load(text.data(), static_cast<int>(text.size()));
    Table_definition table;
    table.read_(reader);
    benchmark::DoNotOptimize(table.get_fields_().size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_table_definition_read_ours);

void BM_table_definition_add_fields(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(feature_class(static_cast<int>(state.range(0))).get_fields_().size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_table_definition_add_fields)->Arg(100)->Arg(1000);

const Relationship_class_definition& relationship_of_50()
{
  static const Relationship_class_definition made = [] {
    Relationship_class_definition definition;
    definition.set_name("Parcels_Owners");
    definition.set_origin_table("Parcels");
    definition.set_origin_primary_key("GlobalID");
    definition.set_origin_foreign_key("ParcelGUID");
    definition.set_destination_table("Owners");
    definition.set_destination_primary_key("GlobalID");
    definition.set_destination_foreign_key("OwnerGUID");
    definition.set_cardinality(Relationship_class_definition::Cardinality::many_to_many);
    definition.add_field(Field_definition("RID", Value_type::OID, 0), Create_option::fail_existing);
    for (int i = 0; i < 49; ++i)
      definition.add_field(Field_definition("Attribute_" + std::to_string(i),
                                            "Alias of attribute " + std::to_string(i),
                                            Value_type::text, Field_definition::nullable, 32),
                           Create_option::fail_existing);
    return definition;
  }();
  return made;
}

const std::string& relationship_document()
{
  static const std::string text = [] {
    Xml_writer writer;
    relationship_of_50().write_(writer, true);
    return std::string(writer.get_bytes(), writer.get_byte_len());
  }();
  return text;
}

void BM_relationship_definition_write_ours(benchmark::State& state)
{
  for (auto _ : state) {
    Xml_writer writer;
    relationship_of_50().write_(writer, true);
    benchmark::DoNotOptimize(writer.get_bytes());
  }
}
BENCHMARK(BM_relationship_definition_write_ours);

void BM_relationship_definition_read_ours(benchmark::State& state)
{
  const std::string& text = relationship_document();
  for (auto _ : state) {
    Xml_reader reader;
    reader.load(text.data(), static_cast<int>(text.size()));
    Relationship_class_definition definition;
    definition.read_(reader);
    benchmark::DoNotOptimize(definition.get_fields_().size());
  }
}
BENCHMARK(BM_relationship_definition_read_ours);

#if defined(GAVLIN_BENCH_HAVE_LIBXML2)

void BM_relationship_definition_parse_libxml2_tree(benchmark::State& state)
{
  const std::string& text = relationship_document();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}
BENCHMARK(BM_relationship_definition_parse_libxml2_tree);

void BM_relationship_definition_dump_libxml2_tree(benchmark::State& state)
{
  const std::string& text = relationship_document();
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
  for (auto _ : state) {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &out, &size);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
  }
  xmlFreeDoc(doc);
}
BENCHMARK(BM_relationship_definition_dump_libxml2_tree);

void BM_table_definition_parse_libxml2_tree(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_table_definition_parse_libxml2_tree);

void BM_table_definition_dump_libxml2_tree(benchmark::State& state)
{
  const std::string& text = document();
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
  for (auto _ : state) {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &out, &size);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
  }
  xmlFreeDoc(doc);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_table_definition_dump_libxml2_tree);

#endif

} // namespace
