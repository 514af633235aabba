// Converts coordinates read from standard input between two coordinate
// systems, the way command-line converters do:
//   convert <from> <to> [--inverse] [--notation mgrs|usng|utm|dms] [--precision N]
// <from> and <to> are codes (4326, 32633) or well-known text. Each input line
// holds "x y" (longitude and latitude for a geographic system); each output
// line holds the converted pair, or a notation string of the point in <to>'s
// geographic system. When the two systems stand on different datums the
// engine's preferred datum transformation is used and named on standard
// error. Lines that do not convert print "* *"; malformed lines are reported
// and skipped, and make the exit status non-zero.
#include "pe/notation.h"
#include "pe/pe_factory.h"
#include "pe/pe_geogcs.h"
#include "pe/pe_gtlist.h"
#include "pe/pe_methods.h"
#include "pe/pe_object.h"
#include "pe/pe_projcs.h"
#include "pe/pe_text.h"
#include "pe/pe_transform.h"
#include "pe/pe_units.h"
#include "pe/projection_drivers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

enum class Notation { none, mgrs, usng, utm, dms };

struct Options {
  std::string from, to;
  bool inverse = false;
  Notation notation = Notation::none;
  int precision = -1; // digits after the point, or the notation's precision
};

void usage(const char* program)
{
  std::fprintf(
      stderr,
      "usage: %s <from> <to> [--inverse] [--notation mgrs|usng|utm|dms] [--precision N]\n"
      "  <from>, <to>: a coordinate system code (4326, 32633) or its well-known text\n"
      "  reads \"x y\" lines (longitude latitude for geographic systems) from standard input\n",
      program);
}

bool parse_options(int argc, char** argv, Options* o)
{
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--inverse" || a == "-I") {
      o->inverse = true;
    } else if (a == "--notation" && i + 1 < argc) {
      std::string n = argv[++i];
      if (n == "mgrs")
        o->notation = Notation::mgrs;
      else if (n == "usng")
        o->notation = Notation::usng;
      else if (n == "utm")
        o->notation = Notation::utm;
      else if (n == "dms")
        o->notation = Notation::dms;
      else {
        std::fprintf(stderr, "unknown notation %s (mgrs, usng, utm or dms)\n", n.c_str());
        return false;
      }
    } else if (a == "--precision" && i + 1 < argc) {
      char* end = nullptr;
      long p = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || p < 0 || p > 12) {
        std::fprintf(stderr, "bad precision %s (0 to 12)\n", argv[i]);
        return false;
      }
      o->precision = static_cast<int>(p);
    } else if (!a.empty() && a[0] == '-' && a.size() > 1 &&
               !std::isdigit(static_cast<unsigned char>(a[1]))) {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return false;
    } else if (positional == 0) {
      o->from = a;
      ++positional;
    } else if (positional == 1) {
      o->to = a;
      ++positional;
    } else {
      std::fprintf(stderr, "too many arguments: %s\n", a.c_str());
      return false;
    }
  }
  if (positional != 2)
    return false;
  if (o->inverse)
    std::swap(o->from, o->to);
  return true;
}

struct Object_deleter {
  void operator()(void* p) const { pe_object_del(p); }
};
using Object = std::unique_ptr<void, Object_deleter>;

// A geographic or projected system from a code or well-known text; null with
// a message on standard error otherwise.
Object coordinate_system(const std::string& text)
{
  char* end = nullptr;
  errno = 0;
  long code = std::strtol(text.c_str(), &end, 10);
  pe_errext_t err;
  std::memset(&err, 0, sizeof err);
  void* cs = nullptr;
  bool is_code = !text.empty() && *end == '\0' && errno == 0;
  if (is_code) {
    if (code > 0 && code <= 0x7fffffff)
      cs = pe_factory_coordsys_errext(static_cast<int>(code), &err);
    if (cs == nullptr) {
      std::fprintf(stderr, "unknown code %s\n", text.c_str());
      return nullptr;
    }
  } else {
    cs = pe_coordsys_from_string_errext(text.c_str(), &err);
    if (cs == nullptr) {
      std::fprintf(stderr, "not a coordinate system: %s%s%s\n", text.c_str(),
                   err.message[0] ? ": " : "", err.message);
      return nullptr;
    }
  }
  if (!pe_geogcs_p(cs) && !pe_projcs_p(cs)) {
    std::fprintf(stderr, "%s is neither a geographic nor a projected coordinate system\n",
                 text.c_str());
    pe_object_del(cs);
    return nullptr;
  }
  return Object(cs);
}

pe_geogcs_t* geographic_of(void* cs)
{
  return pe_projcs_p(cs) ? pe_projcs_geogcs(static_cast<pe_projcs_t*>(cs))
                         : static_cast<pe_geogcs_t*>(cs);
}

std::string describe(void* cs)
{
  char name[PE_NAME_LEN] = "";
  pe_object_name(cs, name);
  int code = pe_object_code(cs);
  return code > 0 ? std::string(name) + " (" + std::to_string(code) + ")" : std::string(name);
}

// A step can run when its method has its functions and its constants load
// (a grid method whose grid file is not on this machine cannot).
bool runnable(pe_geogtran_t* step)
{
  pe_method_t* method = pe_geogtran_method(step);
  return method != nullptr && pe_methlist_get_forward(method) != nullptr &&
         pe_geogtran_usable(step) && pe_geogtran_load_constants(step) > 0;
}

// The engine's preferred path between the two systems among those whose steps
// can all run here, or null.
pe_gtlist_extended_t* first_runnable_path(pe_geogcs_t* from, pe_geogcs_t* to)
{
  int count = 0;
  pe_gtlist_extended_t* list = pe_factory_gtlist_extended(from, to, 2, 0, nullptr, nullptr, &count);
  pe_gtlist_extended_t* chosen = nullptr;
  for (int i = 0; list != nullptr && i < count && chosen == nullptr; ++i) {
    bool ok = list[i].steps > 0;
    for (int j = 0; ok && j < list[i].steps; ++j)
      ok = runnable(list[i].entries[j].geogtran);
    if (ok)
      chosen = pe_factory_gtlist_ext_clone(&list[i]);
  }
  pe_factory_gtlist_ext_del(list);
  return chosen;
}

// Reads exactly two numbers from a line; false for anything else.
bool two_numbers(const std::string& line, double* x, double* y)
{
  std::istringstream in(line);
  in.imbue(std::locale::classic());
  std::string a, b, rest;
  if (!(in >> a >> b) || (in >> rest))
    return false;
  for (const std::string* s : {&a, &b}) {
    char* end = nullptr;
    double v = std::strtod(s->c_str(), &end);
    if (end == s->c_str() || *end != '\0')
      return false;
    (s == &a ? *x : *y) = v;
  }
  return true;
}

// A value as printed with that many decimals, without a "-0.000".
double shown(double v, int decimals)
{
  return std::fabs(v) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : v;
}

bool blank(const std::string& line)
{
  return line.find_first_not_of(" \t\r") == std::string::npos ||
         line[line.find_first_not_of(" \t\r")] == '#';
}

} // namespace

int main(int argc, char** argv)
{
  Options o;
  if (!parse_options(argc, argv, &o)) {
    usage(argv[0]);
    return 2;
  }
  Object from = coordinate_system(o.from);
  Object to = coordinate_system(o.to);
  if (!from || !to)
    return 2;

  pe_geogcs_t* gcs_from = geographic_of(from.get());
  pe_geogcs_t* gcs_to = geographic_of(to.get());
  std::unique_ptr<pe_gtlist_extended_t, void (*)(pe_gtlist_extended_t*)> path(
      nullptr, pe_factory_gtlist_ext_entry_del);
  if (!pe_datum_eq(pe_geogcs_datum(gcs_from), pe_geogcs_datum(gcs_to))) {
    path.reset(first_runnable_path(gcs_from, gcs_to));
    if (!path) {
      std::fprintf(stderr, "no datum transformation from %s to %s that can run here\n",
                   describe(gcs_from).c_str(), describe(gcs_to).c_str());
      return 2;
    }
    for (int i = 0; i < path->steps; ++i) {
      const auto& step = path->entries[i];
      std::fprintf(stderr, "datum transformation: %s%s\n", describe(step.geogtran).c_str(),
                   step.direction ? " (inverse)" : "");
    }
  }
  const bool projected_from = pe_projcs_p(from.get());
  const bool projected_to = pe_projcs_p(to.get());
  const bool notation = o.notation != Notation::none;
  const int decimals = o.precision >= 0 ? o.precision : (projected_to && !notation ? 3 : 9);

  const double latitude_factor = pe_angunit_factor(pe_geogcs_unit(gcs_from));
  const double pi_2 = 1.5707963267948966;
  int status = 0;
  std::string line;
  for (long number = 1; std::getline(std::cin, line); ++number) {
    if (blank(line))
      continue;
    double xy[1][2];
    if (!two_numbers(line, &xy[0][0], &xy[0][1])) {
      std::fprintf(stderr, "line %ld: not two numbers\n", number);
      status = 1;
      continue;
    }
    // The engine's projections clamp latitudes beyond the poles; a converter
    // must not hand back a point for a position that does not exist.
    bool ok = std::isfinite(xy[0][0]) && std::isfinite(xy[0][1]) &&
              (projected_from || std::fabs(xy[0][1] * latitude_factor) <= pi_2 * (1 + 1e-15));
    if (projected_from)
      ok = pe_proj_to_geog(static_cast<pe_projcs_t*>(from.get()), 1, xy) == 1;
    if (ok && path)
      ok = pe_factory_gtlist_geog_to_geog(path.get(), 1, xy, nullptr, 0) == 1;
    if (ok && projected_to && !notation)
      ok = pe_geog_to_proj(static_cast<pe_projcs_t*>(to.get()), 1, xy) == 1;
    ok = ok && std::isfinite(xy[0][0]) && std::isfinite(xy[0][1]);
    if (!ok) {
      std::printf("* *\n");
      continue;
    }
    if (!notation) {
      std::printf("%.*f %.*f\n", decimals, shown(xy[0][0], decimals), decimals,
                  shown(xy[0][1], decimals));
      continue;
    }
    char buffer[PE_DMS_MAX + PE_MGRS_MAX] = "";
    char* strings[1] = {buffer};
    int written = 0;
    switch (o.notation) {
    case Notation::mgrs:
      written = pe_geog_to_mgrs(gcs_to, 1, xy, o.precision >= 0 ? o.precision : 5, 0, strings);
      break;
    case Notation::usng:
      written = pe_geog_to_usng(gcs_to, 1, xy, o.precision >= 0 ? o.precision : 5, 0, 1, strings);
      break;
    case Notation::utm:
      written = pe_geog_to_utm(gcs_to, 1, xy, 1, strings);
      break;
    case Notation::dms:
      written = pe_geog_to_dms(gcs_to, 1, xy, o.precision >= 0 ? o.precision : 2, strings);
      break;
    case Notation::none:
      break;
    }
    std::printf("%s\n", written == 1 && buffer[0] ? buffer : "*");
  }
  pe_factory_uninit();
  return status;
}
