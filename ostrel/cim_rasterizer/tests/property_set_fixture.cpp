// Fixture reading and set dumps for the property-set tests.
#include "property_set_fixture.h"

#include "common/json_writer.h"
#include "test_data_dir.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cim_test {

using namespace Wexo_ostrel::Cim_rasterizer;

// Loads tab-separated fixture files into rows of fields, turns a table name from a row into a
// definition table with its count, and renders a property set as text. A test takes these in that
// order: rows first, then the table a row names, then the dump compared with the row's expected
// text. An unknown file or table name throws std::runtime_error, so a misspelt name fails the test
// instead of giving it nothing to check.
std::vector<std::vector<std::string>> read_rows(const std::string& name)
{
  std::ifstream in(std::string(GAVLIN_TEST_DATA_DIR) + "/" + name);
  if (!in)
    throw std::runtime_error("missing fixture " + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      // Empty fields are kept, because columns are addressed by position: "a", two tabs and "b"
      // give "a", "", "b", and a trailing tab gives a last empty field. A row therefore has one
      // field more than it has tabs.
      const std::size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos)
        break;
      start = tab + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

Table table_named(const std::string& name)
{
  if (name == "effects")
    return {s_CIM_geometric_effects, s_CIM_geometric_effect_count};
  if (name == "marker_placements")
    return {s_CIM_marker_placements, s_CIM_marker_placement_count};
  if (name == "text_placements")
    return {s_text_placements, s_text_placement_count};
  if (name == "alignments")
    return {s_alignments, s_alignment_count};
  throw std::runtime_error("no table " + name);
}

namespace {

void append_number(double v, std::string& out)
{
  char buffer[64];
  // Without a precision argument std::to_chars writes the shortest text that reads back as the
  // same double, and it ignores the locale. It adds no terminating null, hence the append up to
  // result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

} // namespace

std::string dump(const Property_set& set)
{
  std::string out;
  for (std::size_t i = 0; i < set.get_property_count(); ++i) {
    const auto pair = set.get_property(i);
    if (i)
      out += ' ';
    out += std::to_string(pair.first) + ':';
    const Property* p = pair.second;
    if (const auto* b = dynamic_cast<const Property_val<bool>*>(p)) {
      out += b->value() ? "true" : "false";
    } else if (const auto* n = dynamic_cast<const Property_val<int>*>(p)) {
      out += std::to_string(n->value());
    } else if (const auto* d = dynamic_cast<const Property_val<double>*>(p)) {
      append_number(d->value(), out);
    } else if (const auto* s = dynamic_cast<const Property_val<std::string>*>(p)) {
      Wexo_ostrel::Common::JSON_string_writer::append_quote(s->value(), out);
    } else if (const auto* l = dynamic_cast<const Property_val<std::vector<double>>*>(p)) {
      out += '[';
      for (std::size_t k = 0; k < l->value().size(); ++k) {
        if (k)
          out += ',';
        append_number(l->value()[k], out);
      }
      out += ']';
    } else {
      // A value of a class not tested above still shows its key, with ? for its value.
      out += '?';
    }
  }
  return out;
}

} // namespace cim_test
