// Fuzz target: bytes read as a shape record (as any type with no flags, then
// as the type and with the flags the length picks); what was read is written
// back as a shape record, read again and written as WKB.
#include "geometry/operators/operator_wexo_shape.h"

#include "fuzz_support.h"

#include <exception>
#include <vector>

using namespace Wexo_ostrel::Geometry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // An exact copy, so that a read past the end reaches the address checker.
  std::vector<char> bytes(data, data + size);
  auto reader = Operator_import_from_wexo_shape::local();
  auto writer = Operator_export_to_wexo_shape::local();
  // Either byte order, with or without the simple mark.
  const int flags = static_cast<int>(size / 7 % 4);
  for (int pass = 0; pass < 2; ++pass) {
    try {
      Byte_buffer buffer(static_cast<int>(bytes.size()), bytes.data());
      std::shared_ptr<Geometry> g =
          pass == 0 ? reader->execute(0, Geometry::enum_unknown, buffer, nullptr)
                    : reader->execute(flags, fuzz_support::requested_type(size), buffer, nullptr);
      if (!g)
        continue;
      fuzz_support::export_wkb(*g);
      std::shared_ptr<Byte_buffer> again = writer->execute(0, g.get(), nullptr);
      std::shared_ptr<Geometry> back = reader->execute(0, Geometry::enum_unknown, *again, nullptr);
      if (back)
        fuzz_support::export_wkb(*back);
    } catch (const std::exception&) {
      // Refusing malformed bytes is the expected outcome.
    }
  }
  return 0;
}
