// Fuzz target: text read as the JSON of a spatial reference, of a projection
// transformation (two spatial references and a chain of steps) and of a
// chain of geographic transformation steps; what was read is written back as
// JSON and read again.
#include "common/json_parser.h"
#include "geometry/geographic_transformation.h"
#include "geometry/operators/operator_export_to_json.h"
#include "geometry/operators/operator_import_from_json.h"
#include "geometry/projection_transformation.h"
#include "geometry/spatial_reference.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;

namespace {

// A parser over text, standing on its first token, as the readers expect.
struct Parsed {
  explicit Parsed(const std::string& text)
      : parser(std::shared_ptr<const std::string>(&text, [](const std::string*) {}))
  {
    parser.next_token();
  }
  Common::JSON_parser parser;
};

// Reads text with import, writes what was read with export and reads that
// again.
template <class Import, class Export>
void read_write_read(const std::string& text, Import import, Export write)
{
  try {
    Parsed p(text);
    if (auto read = import(p.parser)) {
      const std::string again = write(*read);
      Parsed back(again);
      import(back.parser);
    }
  } catch (const std::exception&) {
    // Refusing malformed text is the expected outcome.
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto reader = Operator_import_from_JSON::local();
  auto writer = Operator_export_to_JSON::local();
  read_write_read(
      text,
      [&](Common::JSON_parser& parser) {
        return reader->import_spatial_reference(parser, nullptr);
      },
      [&](const auto& sr) { return writer->export_spatial_reference(0, sr, nullptr); });
  read_write_read(
      text,
      [&](Common::JSON_parser& parser) {
        return reader->import_projection_transformation(parser, nullptr);
      },
      [&](const auto& pt) { return writer->export_projection_transformation(0, pt, nullptr); });
  read_write_read(
      text,
      [&](Common::JSON_parser& parser) {
        return reader->import_composite_geographic_transformation(parser, nullptr);
      },
      [&](const auto& chain) {
        return writer->export_composite_geographic_transformation(0, chain, nullptr);
      });
  return 0;
}
