// Fuzz target: text read as GeoJSON with its coordinate system (as any type,
// then as the type the length picks); what was read is written back as
// GeoJSON, read again and written as WKB.
#include "geometry/operators/operator_geojson.h"

#include "fuzz_support.h"

#include <exception>
#include <string>

using namespace Wexo_ostrel::Geometry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto reader = Operator_import_from_GeoJSON::local();
  auto writer = Operator_export_to_GeoJSON::local();
  for (Geometry::Geometry_type type :
       {Geometry::enum_unknown, fuzz_support::requested_type(size)}) {
    try {
      std::shared_ptr<Map_geometry> mg = reader->execute(0, type, text, nullptr);
      if (!mg || !mg->get_geometry())
        continue;
      fuzz_support::export_wkb(*mg->get_geometry());
      std::string again =
          writer->execute(0, *mg->get_geometry(), mg->get_spatial_reference().get(), nullptr);
      std::shared_ptr<Map_geometry> back =
          reader->execute(0, Geometry::enum_unknown, again, nullptr);
      if (back && back->get_geometry())
        fuzz_support::export_wkb(*back->get_geometry());
    } catch (const std::exception&) {
      // Refusing malformed text is the expected outcome.
    }
  }
  return 0;
}
