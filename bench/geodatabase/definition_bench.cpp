// Table definitions are read from and written to their catalog documents
// whenever a table is opened or changed. This measures both on a feature
// class of 200 fields beside libxml2 building and serialising a tree of
// the same document, and how building a definition field by field grows
// with its size (each add checks the table's rules; none may be quadratic).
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
  table.set_name("Parcels");
  table.add_field(Field_definition("OBJECTID", Value_type::OID, 0), Create_option::fail_existing);
  for (int i = 0; table.get_fields_().size() + 1 < static_cast<std::size_t>(field_count); ++i) {
    Field_definition field("Field_" + std::to_string(i), "Alias of field " + std::to_string(i),
                           i % 2 ? Value_type::text : Value_type::float64,
                           Field_definition::nullable, i % 2 ? 64 : 0);
    if (i % 2 == 0)
      field.set_default_value(Row_value(0.5 * i));
    field.set_domain(i % 5 ? "" : "Domain_" + std::to_string(i));
    table.add_field(std::move(field), Create_option::fail_existing);
  }
  table.add_field(Field_definition("Shape",
                                   Wexo_ostrel::Geometry::Geometry::Geometry_type::enum_polygon,
                                   4326),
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

#if defined(GAVLIN_BENCH_HAVE_LIBXML2)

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
