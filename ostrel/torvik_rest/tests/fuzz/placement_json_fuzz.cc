// Fuzz target of placement documents, which come inside symbol documents
// that users and services hand us: any text either reads or fails with one
// of our exceptions, and what reads writes a text that reads again and
// writes back to the same text, so a document kept and written again never
// drifts. The reader is as lenient as the common parser (raw control
// characters in strings, comments), and unknown members keep their texts
// as read; but a strict document must come out strict, since peers read
// what we write with strict readers.
#include "torvik_rest/json_helper.h"
#include "torvik_rest/quorin_label_placement_properties.h"

#include "common/exception.h"
#include "common/json_parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Wexo_ostrel;
using Torvik_rest::CIM::Quorin_label_placement_properties;

namespace {

Quorin_label_placement_properties read(const std::string& text)
{
  Common::JSON_parser parser(text);
  return Torvik_rest::from_JSON<Quorin_label_placement_properties>(parser);
}

std::string write(const Quorin_label_placement_properties& object)
{
  Common::JSON_string_writer writer;
  Torvik_rest::to_JSON(object, writer);
  return writer.get_JSON_string();
}

bool is_strict_JSON(const std::string& text)
{
  try {
    Torvik_rest::detail::check_JSON_value(text);
    return true;
  } catch (const Common::Exception&) {
    return false;
  }
}

void fail(const char* what, const std::string& text)
{
  std::fprintf(stderr, "placement_json_fuzz: %s\n%s\n", what, text.c_str());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string written;
  try {
    written = write(read(text));
  } catch (const Common::Exception&) {
    return 0;
  }
  if (is_strict_JSON(text) && !is_strict_JSON(written))
    fail("a strict document is written as a text that is not strict JSON", text + "\n" + written);
  std::string again;
  try {
    again = write(read(written));
  } catch (const Common::Exception&) {
    fail("written text does not read back", written);
  }
  if (again != written)
    fail("written text changes when read and written again", written + "\n" + again);
  return 0;
}
