// Definition documents are read and written for every item opened, created
// or changed. This measures both sides on a table document of about 1 MB
// with 200 fields, element by element, beside libxml2's text reader and
// text writer over the same bytes and the same elements, so that one run
// prints both figures.
#include "geodatabase/xml_serialization_utilities.h"

#include <benchmark/benchmark.h>

#if defined(GAVLIN_BENCH_HAVE_LIBXML2)
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>
#endif

#include <string>
#include <vector>

using namespace Wexo_ostrel::Geodatabase;

namespace {

// One leaf element of a field: name, optional xsi:type, text.
struct Leaf {
  std::string name;
  // Null means that the element gets no xsi:type attribute. Otherwise it points to a string
  // literal, so nothing is freed.
  const char* type;
  std::string text;
};

struct Field_part {
  std::vector<Leaf> leaves;
};

// 200 fields of 40 properties each: about 1 MB as markup.
std::vector<Field_part> table_fields()
{
  std::vector<Field_part> fields(200);
  for (std::size_t f = 0; f < fields.size(); ++f) {
    auto& leaves = fields[f].leaves;
    leaves.push_back({"Name", nullptr, "Field_" + std::to_string(f)});
    leaves.push_back({"FieldType", nullptr, "wexoFieldTypeString"});
    leaves.push_back({"IsNullable", nullptr, "true"});
    leaves.push_back({"DefaultValue", "xs:double", "0.10000000000000001"});
    // 36 properties join the four above to make 40. Those with p divisible by 3 carry a type, 12
    // of them. The text holds &, <, > and quotes, so that escaping and decoding are part of the
    // work: field 2, p 5 starts with "value 205 of a field &".
    for (int p = 0; p < 36; ++p)
      leaves.push_back({"Property" + std::to_string(p), p % 3 ? nullptr : "xs:string",
                        "value " + std::to_string(f * 100 + p) +
                            " of a field & its <alias> \"quoted\" with some more words"});
  }
  return fields;
}

// Both writers walk this one list, built on first use, so they emit the same elements in the same
// order.
const std::vector<Field_part>& fields()
{
  static const std::vector<Field_part> made = table_fields();
  return made;
}

// Each element follows one order: begin the start tag, add its attributes, end the start tag,
// write text or children, then close it by name. Attributes have to come before end_start_element,
// and the closing names run from the innermost element outwards.
void write_ours(Xml_writer& w)
{
  w.begin_start_element("DETableInfo");
  w.add_attribute("xsi:type", "typens:DETableInfo");
  // Namespace declarations are attributes too, so this call stands inside the root's start tag.
  add_namespaces(w);
  w.end_start_element();
  w.begin_start_element("GPFieldInfoExs");
  w.add_attribute("xsi:type", "typens:ArrayOfGPFieldInfoEx");
  w.end_start_element();
  for (const Field_part& field : fields()) {
    w.begin_start_element("GPFieldInfoEx");
    w.add_attribute("xsi:type", "typens:GPFieldInfoEx");
    w.end_start_element();
    for (const Leaf& leaf : field.leaves) {
      w.begin_start_element(leaf.name.c_str());
      if (leaf.type)
        w.add_attribute("xsi:type", leaf.type);
      w.end_start_element();
      w.add_content(leaf.text);
      w.add_end_element(leaf.name.c_str());
    }
    w.add_end_element("GPFieldInfoEx");
  }
  w.add_end_element("GPFieldInfoExs");
  w.add_end_element("DETableInfo");
}

// The text our writer makes is the input of both read benchmarks, and its size is the byte count
// of all of them. It is copied with its length, since the writer and its buffer end with the
// lambda.
const std::string& document()
{
  static const std::string text = [] {
    Xml_writer writer;
    write_ours(writer);
    return std::string(writer.get_bytes(), writer.get_byte_len());
  }();
  return text;
}

void BM_write_table_document_ours(benchmark::State& state)
{
  for (auto _ : state) {
    // A new writer for each iteration, so setting it up and growing its buffer are timed as well.
    Xml_writer writer;
    write_ours(writer);
    benchmark::DoNotOptimize(writer.get_bytes());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_write_table_document_ours);

// Every element visited, every leaf's text decoded and its xsi:type read.
std::size_t walk_ours(Xml_reader& reader)
{
  std::size_t sum = 0;
  do {
    // On entry the reader stands on the first element of a level. For a container, move_to_inner
    // steps to its first child, the recursion visits that level, and move_out_of_inner returns to
    // the container so that move_next finds its sibling. The calls nest four deep here: root,
    // field list, field, leaf.
    if (reader.move_to_inner()) {
      sum += walk_ours(reader);
      reader.move_out_of_inner();
    } else {
      // Adding up the sizes gives the decoded strings a use, so the work cannot be dropped.
      sum += reader.get_content_as_string().size() + reader.get_attribute_value("xsi:type").size();
    }
  } while (reader.move_next());
  return sum;
}

void BM_read_table_document_ours(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    Xml_reader reader;
    // walk_ours starts straight after load, without a move to the root. The length is passed as an
    // int, which a document of this size fits easily.
    reader.load(text.data(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(walk_ours(reader));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_read_table_document_ours);

#if defined(GAVLIN_BENCH_HAVE_LIBXML2)

void write_libxml2(xmlTextWriterPtr w)
{
  // xmlChar is an unsigned char, so this only changes the pointer's type and copies nothing.
  const auto x = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
  xmlTextWriterStartElement(w, x("DETableInfo"));
  xmlTextWriterWriteAttribute(w, x("xsi:type"), x("typens:DETableInfo"));
  xmlTextWriterWriteAttribute(w, x("xmlns:xsi"), x(Xml_namespaces::XSI));
  xmlTextWriterWriteAttribute(w, x("xmlns:xs"), x(Xml_namespaces::XS));
  xmlTextWriterWriteAttribute(w, x("xmlns:typens"), x(Xml_namespaces::TYPENS));
  xmlTextWriterStartElement(w, x("GPFieldInfoExs"));
  xmlTextWriterWriteAttribute(w, x("xsi:type"), x("typens:ArrayOfGPFieldInfoEx"));
  for (const Field_part& field : fields()) {
    xmlTextWriterStartElement(w, x("GPFieldInfoEx"));
    xmlTextWriterWriteAttribute(w, x("xsi:type"), x("typens:GPFieldInfoEx"));
    for (const Leaf& leaf : field.leaves) {
      xmlTextWriterStartElement(w, x(leaf.name.c_str()));
      if (leaf.type)
        xmlTextWriterWriteAttribute(w, x("xsi:type"), x(leaf.type));
      // The library escapes the markup characters itself, so the raw text is passed.
      xmlTextWriterWriteString(w, x(leaf.text.c_str()));
      // Takes no name: the writer keeps its own stack of open elements and closes the innermost.
      xmlTextWriterEndElement(w);
    }
    xmlTextWriterEndElement(w);
  }
  xmlTextWriterEndElement(w);
  xmlTextWriterEndElement(w);
}

void BM_write_table_document_libxml2(benchmark::State& state)
{
  for (auto _ : state) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    write_libxml2(writer);
    // The writer holds output back, so it must be flushed before the buffer's content is read. The
    // writer is then freed before the buffer it writes to.
    xmlTextWriterFlush(writer);
    benchmark::DoNotOptimize(xmlBufferContent(buffer));
    xmlFreeTextWriter(writer);
    xmlBufferFree(buffer);
  }
  // Counted with the size of our own document, so both writers' rates rest on the same number of
  // bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}
BENCHMARK(BM_write_table_document_libxml2);

void BM_read_table_document_libxml2(benchmark::State& state)
{
  const std::string& text = document();
  for (auto _ : state) {
    xmlTextReaderPtr reader =
        xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
    std::size_t sum = 0;
    // Read returns 1 for each node, 0 at the end and -1 on an error, so either of the last two
    // ends the loop. End tags arrive as nodes of their own and match neither branch.
    while (xmlTextReaderRead(reader) == 1) {
      const int type = xmlTextReaderNodeType(reader);
      if (type == XML_READER_TYPE_ELEMENT) {
        // Returns a copy that the caller must free, or null when the attribute is absent.
        if (xmlChar* value = xmlTextReaderGetAttribute(reader, BAD_CAST "xsi:type")) {
          sum += xmlStrlen(value);
          xmlFree(value);
        }
      } else if (type == XML_READER_TYPE_TEXT) {
        // This value belongs to the reader and lasts until the next read, so it is not freed.
        sum += xmlStrlen(xmlTextReaderConstValue(reader));
      }
    }
    xmlFreeTextReader(reader);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_read_table_document_libxml2);

#endif

} // namespace
