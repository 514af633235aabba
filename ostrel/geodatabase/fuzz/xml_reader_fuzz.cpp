// libFuzzer target for the definition document reader: documents come from
// files and services, so any bytes must load and walk or fail with
// Bad_xml_exception (or std::runtime_error for a GUID), never read outside
// the buffer. Every element is visited and every content, attribute and
// conversion read, and the table, workspace, domain and network readers
// run on the same bytes. A workspace document that reads is written, read
// and written again: the two writes must be equal, since the file's catalog
// keeps what was written and a sync compares it with the next write.
#include "geodatabase/coded_value_domain.h"
#include "geodatabase/geodatabase_exception.h"
#include "geodatabase/historical_marker.h"
#include "geodatabase/range_domain.h"
#include "geodatabase/table_definition.h"
#include "geodatabase/transportation_network_definition.h"
#include "geodatabase/workspace_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include "common/exception.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geodatabase;

namespace {

void walk(Xml_reader& reader, int depth)
{
  do {
    reader.get_current_element_name();
    reader.get_content_as_string();
    reader.get_content_as_int64();
    reader.get_content_as_double();
    reader.get_content_as_bool();
    reader.get_attribute_value("xsi:type");
    try {
      reader.get_content_as_guid();
    } catch (const std::runtime_error&) {
      // A refused input is a right answer; the fuzzer looks for crashes and leaks.
    }
    try {
      read_value_with_type(reader);
    } catch (const Common::Exception&) {
      // A refused input is a right answer; the fuzzer looks for crashes and leaks.
    }
    if (depth < 64 && reader.move_to_inner()) {
      walk(reader, depth + 1);
      reader.move_out_of_inner();
    }
  } while (depth > 0 && reader.move_next());
}

template <typename Definition>
void read_as(const char* bytes, int size)
{
  try {
    Xml_reader reader;
    reader.load(bytes, size);
    Definition definition;
    definition.read_(reader);
  } catch (const Common::Exception&) {
    // A refused input is a right answer; the fuzzer looks for crashes and leaks.
  } catch (const std::runtime_error&) {
    // As above.
  }
}

// Reads the document into the definition; false when it is refused.
bool read_into(Workspace_definition& definition, const char* bytes, int size)
{
  try {
    Xml_reader reader;
    reader.load(bytes, size);
    definition.read_(reader);
    return true;
  } catch (const Common::Exception&) {
    return false;
  } catch (const std::runtime_error&) {
    return false;
  }
}

std::string written(const Workspace_definition& definition)
{
  Xml_writer writer;
  definition.write_(writer, true);
  return std::string(writer.get_bytes(), writer.get_byte_len());
}

// What the reader took, the writer writes so that it reads back as the
// same document.
void workspace_settles(const char* bytes, int size)
{
  Workspace_definition first;
  if (!read_into(first, bytes, size))
    return;
  const std::string once = written(first);
  Workspace_definition second;
  if (!read_into(second, once.data(), static_cast<int>(once.size()))) {
    std::fprintf(stderr, "a written workspace document is refused:\n%s\n", once.c_str());
    std::abort();
  }
  if (written(second) != once) {
    std::fprintf(stderr, "a workspace document is written another way the second time:\n%s\n",
                 once.c_str());
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > INT_MAX)
    return 0;
  // A copy of exactly the input's size: no terminator to lean on.
  const std::unique_ptr<char[]> bytes(new char[size + (size == 0 ? 1 : 0)]);
  std::copy(data, data + size, bytes.get());
  const int length = static_cast<int>(size);
  try {
    Xml_reader reader;
    reader.load(bytes.get(), length);
    walk(reader, 0);
  } catch (const Bad_xml_exception&) {
    // A refused input is a right answer; the fuzzer looks for crashes and leaks.
  }
  read_as<Table_definition>(bytes.get(), length);
  read_as<Workspace_definition>(bytes.get(), length);
  workspace_settles(bytes.get(), length);
  read_as<Historical_marker>(bytes.get(), length);
  read_as<Coded_value_domain>(bytes.get(), length);
  read_as<Range_domain>(bytes.get(), length);
  read_as<Transportation_network_definition>(bytes.get(), length);
  return 0;
}
