// Fuzz target: the catalog documents of relationship classes, replicas and
// replicated datasets, as files other programs wrote store them. Any bytes
// must read or be refused with an exception, never read outside the
// buffer; a document that reads is written and read again, and must read
// the second time.
#include "geodatabase/relationship_class_definition.h"
#include "geodatabase/sync_replica_definition.h"
#include "geodatabase/xml_serialization_utilities.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

using namespace Wexo_ostrel::Geodatabase;

namespace {

template <typename Definition>
void read_write_read(const char* bytes, int size)
{
  Definition definition;
  try {
    Xml_reader reader;
    reader.load(bytes, size);
    definition.read_(reader);
  } catch (const std::exception&) {
    // A refused document is a right answer; the fuzzer looks for crashes and leaks.
    return;
  }
  std::string written;
  try {
    Xml_writer writer;
    definition.write_(writer, true);
    written.assign(writer.get_bytes(), writer.get_byte_len());
  } catch (const std::exception&) {
    // A definition without a name is not written.
    return;
  }
  Xml_reader reader;
  reader.load(written.data(), static_cast<int>(written.size()));
  Definition again;
  again.read_(reader);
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
  read_write_read<Relationship_class_definition>(bytes.get(), length);
  read_write_read<Sync_replica_definition>(bytes.get(), length);
  read_write_read<Sync_dataset_definition>(bytes.get(), length);
  return 0;
}
