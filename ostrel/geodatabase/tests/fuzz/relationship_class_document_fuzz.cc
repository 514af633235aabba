// Fuzz target: relationship class documents as a file's catalog stores
// them, which other programs write. Any bytes must read or be refused with
// an exception, never read outside the buffer; a document that reads is
// written and read again, and must read the second time.
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

using namespace Wexo_ostrel::Geodatabase;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > INT_MAX)
    return 0;
  // A copy of exactly the input's size: no terminator to lean on.
  const std::unique_ptr<char[]> bytes(new char[size + (size == 0 ? 1 : 0)]);
  std::copy(data, data + size, bytes.get());
  Relationship_class_definition definition;
  try {
    Xml_reader reader;
    reader.load(bytes.get(), static_cast<int>(size));
    definition.read_(reader);
  } catch (const std::exception&) {
    // A refused document is a right answer; the fuzzer looks for crashes and leaks.
    return 0;
  }
  std::string written;
  try {
    Xml_writer writer;
    definition.write_(writer, true);
    written.assign(writer.get_bytes(), writer.get_byte_len());
  } catch (const std::exception&) {
    // A definition without a name is not written.
    return 0;
  }
  Xml_reader reader;
  reader.load(written.data(), static_cast<int>(written.size()));
  Relationship_class_definition again;
  again.read_(reader);
  return 0;
}
