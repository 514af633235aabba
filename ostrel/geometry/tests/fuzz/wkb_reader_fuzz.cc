// Fuzz target: bytes read as WKB (as any type, then as the type the length
// picks); what was read is written back as WKB and read again.
#include "geometry/operators/operator_wkb.h"

#include "fuzz_support.h"

#include <exception>
#include <vector>

using namespace Wexo_ostrel::Geometry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // An exact copy, so that a read past the end reaches the address checker.
  std::vector<char> bytes(data, data + size);
  auto reader = Operator_import_from_WKB::local();
  auto writer = Operator_export_to_WKB::local();
  for (Geometry::Geometry_type type :
       {Geometry::enum_unknown, fuzz_support::requested_type(size)}) {
    try {
      Byte_buffer buffer(static_cast<int>(bytes.size()), bytes.data());
      std::shared_ptr<Geometry> g = reader->execute(0, type, buffer, nullptr);
      if (!g)
        continue;
      std::shared_ptr<Byte_buffer> again = writer->execute(0, *g, nullptr);
      reader->execute(0, Geometry::enum_unknown, *again, nullptr);
    } catch (const std::exception&) {
      // Refusing malformed bytes is the expected outcome.
    }
  }
  return 0;
}
