// Multi_path_impl: debug text files. A multipath written as readable text,
// with its measures, for looking at a failing case by eye or in a plotting
// tool, and read back (x, y and the closed marks) to replay it.
#include "model/multi_path_impl.h"

#include "geometry/geometry_exception.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <string>

namespace Wexo_ostrel {
namespace Geometry {

namespace {

const char* attribute_header(Vertex_description::Semantics s)
{
  switch (s) {
  case Vertex_description::enum_z:
    return "*\tZ: ";
  case Vertex_description::enum_m:
    return "*\tM: ";
  case Vertex_description::enum_id:
    return "*\tID: ";
  default:
    throw_internal_error_exception("");
  }
}

bool stored_as_integer(Vertex_description::Semantics s)
{
  const auto p = Vertex_description::get_persistence(s);
  return p == Vertex_description::enum_int32 || p == Vertex_description::enum_int64 ||
         p == Vertex_description::enum_int8;
}

// Lines are parsed from their first 2048 characters; the rest of a longer
// line is dropped with it rather than read as further lines.
constexpr std::size_t max_parsed_line = 2048;

} // namespace

void Multi_path_impl::save_to_text_file_dbg(const char* file_name) const
{
  if (file_name == nullptr)
    throw_invalid_argument_exception("");
  std::ofstream out(file_name, std::ios::out | std::ios::trunc);
  out << std::fixed << std::setprecision(22);
  out << (m_b_polygon ? "*polygon" : "*POLYLINE") << '\n';
  out << "*Native Output" << '\n';
  out << "*area: " << calculate_area_2D() << '\n';
  out << "*length: " << calculate_length_2D() << '\n';
  out << "*Point count: " << m_point_count << '\n';
  out << "*Path count: " << get_path_count() << '\n';
  Envelope env;
  query_envelope(env);
  Envelope_2D xy;
  env.query_envelope(xy);
  out << "*query_envelope(Envelope): " << '\n';
  out << "*\t"
      << "Xminmax: " << xy.xmin << " " << xy.xmax << '\n';
  out << "*\t"
      << "Yminmax: " << xy.ymin << " " << xy.ymax << '\n';
  if (m_point_count == 0)
    return;
  for (int a = 1; a < m_description->get_attribute_count(); ++a) {
    const Semantics s = m_description->get_semantics(a);
    out << attribute_header(s) << '\n';
    for (int j = 0, c = Vertex_description::get_component_count(s); j < c; ++j) {
      const Envelope_1D range = env.query_interval(s, j);
      out << '\t' << range.vmin << "  " << range.vmax << '\n';
    }
    out << '\n';
  }
  out << "***DATA***" << '\n';
  for (int p = 0, c = get_path_count(); p < c; ++p) {
    const bool closed = is_closed_path(p);
    out << "*Path Index: " << p << "  Path Size: " << get_path_size(p)
        << (closed ? "  Closed" : "  Open");
    if (m_b_polygon && !closed)
      out << "#################### ERROR !!!!!";
    out << '\n';
    out << "*Path area: " << calculate_ring_area_2D(p) << '\n';
    out << "*Path length: " << calculate_path_length_2D(p) << '\n';
    for (int v = get_path_start(p), e = get_path_end(p); v < e; ++v) {
      bool first = true;
      for (int a = 0; a < m_description->get_attribute_count(); ++a) {
        const Semantics s = m_description->get_semantics(a);
        for (int j = 0, k = Vertex_description::get_component_count(s); j < k; ++j) {
          if (!first)
            out << "  ";
          first = false;
          if (a == 0)
            out << (j == 0 ? get_xy(v).x : get_xy(v).y);
          else if (stored_as_integer(s))
            out << get_attribute_as_int(s, v, j);
          else
            out << get_attribute_as_dbl(s, v, j);
        }
      }
      out << "\t\t#" << v << '\n';
    }
  }
}

void Multi_path_impl::load_from_text_file_dbg(const char* file_name)
{
  if (file_name == nullptr)
    throw_invalid_argument_exception("");
  set_empty();
  std::ifstream in(file_name);
  if (!in)
    return;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    if (line.size() > max_parsed_line)
      line.resize(max_parsed_line);
    if (line == "***DATA***") {
      data = true;
      break;
    }
  }
  if (!data)
    throw_invalid_argument_exception("");
  // The closed mark comes from the path's "*Path Index:" line; the measure
  // headers after it say nothing about closing.
  bool closed = false;
  int in_path = 0;        // vertices read since the last header
  bool start_next = true; // the next vertex starts a path
  auto finish_path = [&] {
    // A lone start vertex makes no path yet: closing would close the one
    // before it.
    if (in_path > 1 && closed)
      close_path_with_line();
    in_path = 0;
  };
  while (std::getline(in, line)) {
    if (line.size() > max_parsed_line)
      line.resize(max_parsed_line);
    if (!line.empty() && line[0] == '*') {
      finish_path();
      start_next = true;
      if (line.compare(0, 12, "*Path Index:") == 0)
        closed = line.find("Closed") != std::string::npos;
      continue;
    }
    double x, y;
    if (std::sscanf(line.c_str(), "%lf  %lf\t", &x, &y) != 2)
      continue;
    if (start_next) {
      start_path(x, y);
      start_next = false;
    } else {
      line_to(x, y);
    }
    ++in_path;
  }
  finish_path();
}

} // namespace Geometry
} // namespace Wexo_ostrel
