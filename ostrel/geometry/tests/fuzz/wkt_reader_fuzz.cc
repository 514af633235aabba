// Fuzz target: text read as WKT (as any type, then as the type the length
// picks); what was read is written back as WKT, read again and written as
// WKB.
#include "geometry/operators/operator_wkt.h"

#include "fuzz_support.h"

#include <exception>
#include <string>

using namespace Wexo_ostrel::Geometry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto reader = Operator_import_from_WKT::local();
  auto writer = Operator_export_to_WKT::local();
  for (Geometry::Geometry_type type :
       {Geometry::enum_unknown, fuzz_support::requested_type(size)}) {
    try {
      std::shared_ptr<Geometry> g = reader->execute(0, type, text, nullptr);
      if (!g)
        continue;
      fuzz_support::export_wkb(*g);
      std::string again = writer->execute(0, *g, nullptr);
      std::shared_ptr<Geometry> back = reader->execute(0, Geometry::enum_unknown, again, nullptr);
      if (back)
        fuzz_support::export_wkb(*back);
    } catch (const std::exception&) {
      // Refusing malformed text is the expected outcome.
    }
  }
  return 0;
}
