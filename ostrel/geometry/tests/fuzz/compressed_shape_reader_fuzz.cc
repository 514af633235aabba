// Fuzz target: bytes read as a compressed shape blob of a geodatabase, on
// two grids (a coarse one and a fine one with false origins); what was read
// is written back on the same grid, read again and written as WKB.
#include "geometry/operators/operator_vm_shape.h"
#include "geometry/spatial_reference_precision_descriptor.h"

#include "fuzz_support.h"

#include <exception>
#include <vector>

using namespace Wexo_ostrel::Geometry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // An exact copy, so that a read past the end reaches the address checker.
  std::vector<char> bytes(data, data + size);
  auto reader = Operator_import_from_vm_shape::local();
  auto writer = Operator_export_to_vm_shape::local();
  Spatial_reference_precision_descriptor grids[2];
  grids[0].set_grid_params(0.0, 0.0, 1000.0);
  grids[0].set_z_params(0.0, 1000.0);
  grids[0].set_m_params(0.0, 1000.0);
  grids[1].set_grid_params(-400.0, -400.0, 1e9);
  grids[1].set_z_params(-100000.0, 10000.0);
  grids[1].set_m_params(-100000.0, 10000.0);
  for (const auto& grid : grids) {
    try {
      Byte_buffer buffer(static_cast<int>(bytes.size()), bytes.data());
      Point_2D xy;
      reader->read_point_xy(grid, buffer, xy);
      std::shared_ptr<Geometry> g = reader->execute(grid, buffer, nullptr);
      if (!g)
        continue;
      fuzz_support::export_wkb(*g);
      std::shared_ptr<Byte_buffer> again =
          writer->execute(g.get(), 0, grid, nullptr, nullptr, nullptr);
      if (!again)
        continue;
      std::shared_ptr<Geometry> back = reader->execute(grid, *again, nullptr);
      if (back)
        fuzz_support::export_wkb(*back);
    } catch (const std::exception&) {
      // Refusing a damaged blob is the expected outcome.
    }
  }
  return 0;
}
