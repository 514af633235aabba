// Relates two geometries and overlays them, the way a first look at the
// geometry engine from the command line wants it:
//   geometry_ops [--svg FILE] [GEOMETRY1 GEOMETRY2]
// Each geometry is well-known text or a GeoJSON geometry object, given as an
// argument or, without arguments, as one non-blank line each on standard
// input. Prints the DE-9IM matrix of the pair, their intersection (and its
// area), union and difference (first minus second) and the buffer of the
// first as well-known text, and the geodesic area of each on WGS 84 with
// its coordinates read as longitude and latitude in degrees; draws inputs
// and results side by side into an SVG file. Apart from the geodesic
// areas, coordinates are taken as planar.
#include "geometry/geometry.h"
#include "geometry/geometry_exception.h"
#include "geometry/map_geometry.h"
#include "geometry/multi_path.h"
#include "geometry/multi_vertex_geometry.h"
#include "geometry/operator.h"
#include "geometry/operators/operator_buffer.h"
#include "geometry/operators/operator_difference.h"
#include "geometry/operators/operator_geodetic_area.h"
#include "geometry/operators/operator_geojson.h"
#include "geometry/operators/operator_intersection.h"
#include "geometry/operators/operator_union.h"
#include "geometry/operators/operator_wkt.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

// The engine answers relations only for a given pattern; no operator hands
// out the matrix itself, so it is read off cell by cell.
#include "relate/relational_operations_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Wexo_ostrel;
using namespace Wexo_ostrel::Geometry;
using Geom = Wexo_ostrel::Geometry::Geometry;
using G = std::shared_ptr<Geom>;

namespace {

// Called for --help and for a command line main cannot use. Everything goes to standard error, so
// standard output carries results only.
void usage(const char* program)
{
  std::fprintf(stderr,
               "usage: %s [--svg FILE] [--buffer DISTANCE] [GEOMETRY1 GEOMETRY2]\n"
               "  each geometry is well-known text or a GeoJSON geometry object, given as two\n"
               "  arguments or, without them, as two non-blank lines on standard input\n"
               "  prints the DE-9IM relation, intersection (with its area), union,\n"
               "  difference (1 minus 2) and the buffer of 1 by DISTANCE (default 0.5) as\n"
               "  well-known text, and the geodesic area of each on WGS 84 (coordinates read\n"
               "  as longitude and latitude in degrees); draws inputs and results into FILE\n"
               "  (default geometry_ops.svg); otherwise coordinates are planar\n",
               program);
}

// Fetches an operator by its type id and casts it to the class the caller names. The two must
// agree: a dynamic cast to the wrong class gives null just as an unregistered id does, and both
// end in the same exception, so callers can use the result without a null check.
template <class Op>
std::shared_ptr<Op> get(Operator::Operator_type type)
{
  auto op =
      std::dynamic_pointer_cast<Op>(Operator_factory_local::get_instance()->get_operator(type));
  if (!op)
    throw std::runtime_error("operator " + std::to_string(type) + " is not in the local factory");
  return op;
}

std::string trimmed(const std::string& s)
{
  const auto first = s.find_first_not_of(" \t\r\n");
  // Text of only blanks must leave here, because the length below would otherwise be computed from
  // npos. For "  ab " the first kept index is 2 and the last 3, giving a length of 3 - 2 + 1 = 2.
  if (first == std::string::npos)
    return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string exception_text(const std::exception& e)
{
  // The library's own exceptions carry a second text besides what(). It is appended only when
  // there is one, so no message ends in a bare colon.
  if (auto c = dynamic_cast<const Common::Exception*>(&e); c != nullptr && c->message()[0] != '\0')
    return std::string(e.what()) + ": " + c->message();
  return e.what();
}

// GeoJSON when it opens an object, well-known text otherwise; the error
// names the reader that was tried.
G parse(const std::string& raw, int number)
{
  // Trimming comes first because the choice of reader looks at the very first character.
  const std::string text = trimmed(raw);
  G g;
  try {
    if (!text.empty() && text[0] == '{') {
      auto map = get<Operator_import_from_GeoJSON>(Operator::Type_import_from_GeoJSON)
                     ->execute(0, Geom::enum_unknown, text, nullptr);
      // A null map leaves g null, and the check after the try block turns that into an error.
      if (map)
        g = map->get_geometry();
    } else {
      g = get<Operator_import_from_WKT>(Operator::Type_import_from_WKT)
              ->execute(0, Geom::enum_unknown, text, nullptr);
    }
  } catch (const std::exception& e) {
    // Rethrown as a runtime_error whose text already holds the library's message and the
    // geometry's number, so main prints it as it stands.
    throw std::runtime_error("geometry " + std::to_string(number) +
                             ": not WKT or GeoJSON: " + exception_text(e));
  }
  // The readers can also return without throwing and without a geometry. Stopping here means the
  // callers, which dereference the result straight away, never hold a null pointer.
  if (!g)
    throw std::runtime_error("geometry " + std::to_string(number) +
                             ": not WKT or GeoJSON: a geometry collection or nothing");
  return g;
}

// Each cell is the one of F, 0, 1, 2 whose one-cell pattern holds.
std::string relation_matrix(const Geom& a, const Geom& b)
{
  // The string is row by row: interior, boundary and exterior of a against those of b. Each cell
  // is probed with a pattern of wildcards around one fixed value, so cell 4 with value 0 asks for
  // "****0****". That takes at most 4 relate calls a cell, 36 in all.
  std::string matrix;
  for (int cell = 0; cell < 9; ++cell) {
    // Stays in the matrix if none of the four patterns holds, which keeps the string nine
    // characters long.
    char found = '?';
    for (char value : {'F', '0', '1', '2'}) {
      std::string pattern(9, '*');
      pattern[cell] = value;
      if (Relational_operations_matrix::relate(a, b, nullptr, pattern, nullptr)) {
        found = value;
        break;
      }
    }
    matrix += found;
  }
  return matrix;
}

// SVG drawing: one panel per picture, each scaled to the inputs' extent,
// y up.
class Svg_panels {
public:
  // Every panel shares one frame around all the geometries given.
  explicit Svg_panels(const std::vector<const Geom*>& framed)
  {
    for (const Geom* g : framed) {
      Envelope_2D e;
      g->query_envelope(e);
      // An empty geometry has no position and must not pull the frame anywhere.
      if (e.is_empty())
        continue;
      // The first real envelope is taken whole, since there are no earlier bounds to merge it
      // with.
      if (extent_.is_empty()) {
        extent_ = e;
        continue;
      }
      extent_.xmin = std::min(extent_.xmin, e.xmin);
      extent_.ymin = std::min(extent_.ymin, e.ymin);
      extent_.xmax = std::max(extent_.xmax, e.xmax);
      extent_.ymax = std::max(extent_.ymax, e.ymax);
    }
    // With nothing but empty geometries the frame falls back to the unit square, so the scaling
    // below still has bounds to work from.
    if (extent_.is_empty())
      extent_ = Envelope_2D(0, 0, 1, 1);
    // The longer side scales both axes, which keeps shapes undistorted. The 1e-9 floor keeps sx
    // and sy from dividing by zero when the frame is a single point.
    size_ = std::max({extent_.xmax - extent_.xmin, extent_.ymax - extent_.ymin, 1e-9});
  }

  // Shapes are drawn in the order given, later ones on top. The pointers are used only during the
  // call, as the drawing is turned into text at once.
  void panel(const std::string& title,
             const std::vector<std::pair<const Geom*, const char*>>& shapes)
  {
    // Panels stand side by side, each moved right by one side and one gap: the first starts at 24,
    // the second at 1 * 264 + 24 = 288.
    const double x0 = count_ * (side + gap) + gap;
    body_ << "<g transform=\"translate(" << x0 << " " << gap << ")\">\n"
          << "<rect width=\"" << side << "\" height=\"" << side
          << "\" fill=\"none\" stroke=\"#ccc\"/>\n"
          << "<text x=\"4\" y=\"-6\" font-family=\"sans-serif\" font-size=\"14\">" << title
          << "</text>\n";
    for (const auto& [g, colour] : shapes)
      draw(*g, colour);
    body_ << "</g>\n";
    // Advances the position of the next panel and also sets the total width in write, so it must
    // go up exactly once per panel.
    ++count_;
  }

  // Call it after the last panel, since the width comes from the panels drawn so far: five give 5
  // * 264 + 24 = 1344, with a height of 240 + 48 = 288.
  bool write(const std::string& path) const
  {
    std::ofstream out(path);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << count_ * (side + gap) + gap
        << "\" height=\"" << side + 2 * gap << "\">\n"
        << body_.str() << "</svg>\n";
    // Closing flushes the buffered text, so a failure at that late point still shows in the stream
    // state returned below.
    out.close();
    return static_cast<bool>(out);
  }

private:
  static constexpr double side = 240, gap = 24, margin = 12;

  // Maps the frame to the 216 units left between the margins. With x running from 0 to 10, x = 5
  // lands at 12 + 0.5 * 216 = 120.
  double sx(double x) const { return margin + (x - extent_.xmin) / size_ * (side - 2 * margin); }
  double sy(double y) const
  {
    // SVG's y axis points down, so the height is subtracted from the bottom: the lowest y lands at
    // 228, and a y one full size_ above it at 12.
    return side - margin - (y - extent_.ymin) / size_ * (side - 2 * margin);
  }

  void dot(const Point_2D& p, const char* colour)
  {
    body_ << "<circle cx=\"" << sx(p.x) << "\" cy=\"" << sy(p.y) << "\" r=\"3\" fill=\"" << colour
          << "\"/>\n";
  }

  void draw(const Geom& g, const char* colour)
  {
    if (g.is_empty())
      return;
    // Points are tried first, then paths, then other vertex collections, which become one dot per
    // vertex. A geometry that fits none of these draws nothing.
    if (auto p = dynamic_cast<const Point*>(&g))
      return dot(p->get_xy(), colour);
    auto path = dynamic_cast<const Multi_path*>(&g);
    if (path == nullptr) {
      if (auto mv = dynamic_cast<const Multi_vertex_geometry*>(&g))
        for (int i = 0; i < mv->get_point_count(); ++i)
          dot(mv->get_xy(i), colour);
      return;
    }
    const bool area = g.get_dimension() == 2;
    // All parts go into a single path element. The even-odd rule then leaves holes unfilled
    // whichever way their rings run, which separate elements could not do.
    body_ << "<path fill-rule=\"evenodd\" d=\"";
    for (int k = 0; k < path->get_path_count(); ++k) {
      // The path end is exclusive, and indices run on through the whole geometry rather than
      // restarting at each path.
      for (int i = path->get_path_start(k); i < path->get_path_end(k); ++i) {
        const Point_2D p = path->get_xy(i);
        body_ << (i == path->get_path_start(k) ? "M" : " L") << sx(p.x) << " " << sy(p.y);
      }
      // Rings of an area are closed here whatever is_closed_path says; a line gets its closing
      // segment only when its path is marked closed.
      body_ << (area || path->is_closed_path(k) ? " Z " : " ");
    }
    body_ << "\" stroke=\"" << colour << "\" stroke-width=\"2\" fill=\"" << (area ? colour : "none")
          << "\" fill-opacity=\"0.35\"/>\n";
  }

  Envelope_2D extent_;
  double size_ = 1;
  int count_ = 0;
  std::ostringstream body_;
};

} // namespace

// Exit status is 0 for success or --help, 2 for an unusable command line, and 1 when reading,
// computing or writing fails.
int main(int argc, char** argv)
{
  std::string svg_path = "geometry_ops.svg";
  double buffer_distance = 0.5;
  std::vector<std::string> texts;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(argv[0]);
      return 0;
    }
    if (a == "--svg" && i + 1 < argc) {
      // The value is consumed together with its option. An option given last without its value
      // fails this test and is reported as unknown further down.
      svg_path = argv[++i];
    } else if (a == "--buffer" && i + 1 < argc) {
      char* end = nullptr;
      // Because the value is taken here, a negative distance such as -1 never reaches the check
      // for unknown options.
      buffer_distance = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !std::isfinite(buffer_distance)) {
        std::fprintf(stderr, "--buffer needs a finite number, got %s\n", argv[i]);
        return 2;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      usage(argv[0]);
      return 2;
    } else {
      texts.push_back(a);
    }
  }
  // Standard input is read only when no geometry came as an argument; a single argument is an
  // error, not a cue to read the second one.
  if (texts.empty()) {
    for (std::string line; std::getline(std::cin, line);)
      if (!trimmed(line).empty())
        texts.push_back(line);
  }
  if (texts.size() != 2) {
    std::fprintf(stderr, "need two geometries, got %zu\n", texts.size());
    usage(argv[0]);
    return 2;
  }

  try {
    const G a = parse(texts[0], 1);
    const G b = parse(texts[1], 2);
    auto wkt = get<Operator_export_to_WKT>(Operator::Type_export_to_WKT);
    // The overlays and the buffer are all computed before the first line is printed, so an
    // exception from one of them leaves standard output empty.
    const G intersection =
        get<Operator_intersection>(Operator::Type_intersection)->execute(a, b, nullptr, nullptr);
    const G united = get<Operator_union>(Operator::Type_union)->execute(a, b, nullptr, nullptr);
    const G difference =
        get<Operator_difference>(Operator::Type_difference)->execute(a, b, nullptr, nullptr);
    const G buffered =
        get<Operator_buffer>(Operator::Type_buffer)->execute(a, nullptr, buffer_distance, nullptr);
    // Used for the geodesic areas alone; the overlay and buffer calls above get a null spatial
    // reference.
    const auto wgs84 = Spatial_reference::create(4326);
    auto geodetic_area = get<Operator_geodetic_area>(Operator::Type_geodetic_area);

    std::printf("relation: %s\n", relation_matrix(*a, *b).c_str());
    std::printf("intersection: %s\n", wkt->execute(0, *intersection, nullptr).c_str());
    std::printf("intersection area: %.15g\n", intersection->calculate_area_2D());
    std::printf("union: %s\n", wkt->execute(0, *united, nullptr).c_str());
    std::printf("difference: %s\n", wkt->execute(0, *difference, nullptr).c_str());
    std::printf("buffer 1 by %g: %s\n", buffer_distance,
                wkt->execute(0, *buffered, nullptr).c_str());
    std::printf("buffer 1 area: %.6f\n", buffered->calculate_area_2D());
    std::printf("geodesic area 1: %.1f m2\n",
                geodetic_area->execute(*a, wgs84, Geodetic_curve::geodesic, nullptr));
    std::printf("geodesic area 2: %.1f m2\n",
                geodetic_area->execute(*b, wgs84, Geodetic_curve::geodesic, nullptr));

    // The buffer joins the frame because it can reach beyond the inputs. Intersection, union and
    // difference lie within the inputs and need no room of their own.
    Svg_panels svg({a.get(), b.get(), buffered.get()});
    svg.panel("inputs", {{a.get(), "#1f77b4"}, {b.get(), "#d62728"}});
    svg.panel("intersection", {{intersection.get(), "#2ca02c"}});
    svg.panel("union", {{united.get(), "#9467bd"}});
    svg.panel("difference", {{difference.get(), "#ff7f0e"}});
    // The buffer goes first so that the original shape stays visible on top of it.
    svg.panel("buffer of 1", {{buffered.get(), "#17becf"}, {a.get(), "#1f77b4"}});
    if (!svg.write(svg_path)) {
      std::fprintf(stderr, "cannot write %s\n", svg_path.c_str());
      return 1;
    }
    std::printf("svg: %s\n", svg_path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", exception_text(e).c_str());
    return 1;
  }
  return 0;
}
