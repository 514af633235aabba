// Coordinate-system text. The engine writes at most 3072 bytes of text; the
// cache key is upper-cased so that texts differing only in letter case share
// one coordinate-system value.
#include "spatial_reference/projection_utils.h"

#include "geometry/geometry_exception.h"

#include "pe/pe_wrappers.h"

#include <new>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

namespace {
// Turns engine objects into text through one shared writer, which fills a stack buffer and copies
// it into a string. The caching variants use a fixed option and upper-case the result; the others
// map a verbosity to an option. A combined text needs a temporary object built from clones.
constexpr int text_buffer_size = 3072;
constexpr int option_stored_names = 128;

// Maps -1, 0 and 1 to the options 0, 1 and 2; anything else throws.
int options_of(int verbosity)
{
  if (verbosity < -1 || verbosity > 1)
    throw_invalid_argument_exception("verbosity");
  return verbosity + 1;
}

template <class T>
std::string write(const T* object, int options)
{
  char buf[text_buffer_size];
  buf[0] = '\0';
  // A null result becomes an empty string.
  const char* text = const_cast<T*>(object)->toString(options, buf);
  return text ? std::string(text) : std::string();
}

std::string upper_ascii(std::string s)
{
  // Only a to z change, whatever the locale; other bytes pass through.
  for (char& c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}
} // namespace

std::string Projection_utils::get_WKT_for_caching(const PeCoordsys* cs)
{
  return upper_ascii(write(cs, option_stored_names));
}

std::string Projection_utils::get_WKT_for_caching(const PeVertcs* vcs)
{
  return upper_ascii(write(vcs, option_stored_names));
}

std::string Projection_utils::get_WKT(const PeCoordsys* cs, int verbosity)
{
  return write(cs, options_of(verbosity));
}

std::string Projection_utils::get_WKT(const PeVertcs* vcs, int verbosity)
{
  return write(vcs, options_of(verbosity));
}

std::string Projection_utils::get_WKT(const char* name, const PeCoordsys* cs, const PeVertcs* vcs,
                                      int verbosity)
{
  // Checked before cloning, so a bad verbosity leaves nothing to free.
  const int options = options_of(verbosity);
  PeCoordsys* cs_clone = const_cast<PeCoordsys*>(cs)->clone();
  PeVertcs* vcs_clone = const_cast<PeVertcs*>(vcs)->clone();
  PeHVCoordsys* hv =
      (cs_clone && vcs_clone) ? PeHVCoordsys::fromArgs(name, cs_clone, vcs_clone) : nullptr;
  // Without a combined object the clones still belong here and are deleted.
  if (!hv) {
    if (cs_clone)
      cs_clone->Delete();
    if (vcs_clone)
      vcs_clone->Delete();
    throw std::bad_alloc();
  }
  std::string text = write(hv, options);
  // The combined object owns both clones, so this one call ends all three.
  hv->Delete();
  return text;
}

} // namespace Geometry
} // namespace Wexo_ostrel
