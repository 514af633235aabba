// Fuzz target: text read as GeoJSON with its coordinate system (as any type,
// then as the type the length picks); what was read is written back as
// GeoJSON, read again and written as WKB.
#include "geometry/operators/operator_geojson.h"

#include "fuzz_support.h"

using namespace Wexo_ostrel::Geometry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  auto writer = Operator_export_to_GeoJSON::local();
  fuzz_support::read_write_read(
      data, size, *Operator_import_from_GeoJSON::local(), [&](const auto& mg) {
        return writer->execute(0, *mg->get_geometry(), mg->get_spatial_reference().get(), nullptr);
      });
  return 0;
}
