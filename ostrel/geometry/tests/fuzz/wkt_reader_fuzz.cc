// Fuzz target: text read as WKT (as any type, then as the type the length
// picks); what was read is written back as WKT, read again and written as
// WKB.
#include "geometry/operators/operator_wkt.h"

#include "fuzz_support.h"

using namespace Wexo_ostrel::Geometry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  auto writer = Operator_export_to_WKT::local();
  fuzz_support::read_write_read(data, size, *Operator_import_from_WKT::local(),
                                [&](const auto& g) { return writer->execute(0, *g, nullptr); });
  return 0;
}
