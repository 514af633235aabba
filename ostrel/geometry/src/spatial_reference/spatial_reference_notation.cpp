// Coordinate notations of a spatial reference: positions to and from MGRS,
// USNG, UTM, GEOREF, GARS and degree texts, through the projection engine's
// notation functions on the geographic system. Each text goes into a fixed
// buffer per point sized for the longest text of its notation; digit counts
// are clamped where the engine's buffers need it.
#include "spatial_reference/spatial_reference_impl.h"

#include "geometry/geometry_exception.h"
#include "geometry/operators/operator_project.h"
#include "model/internal_utils.h"

#include "pe/convergence.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_wrappers.h"

#include <algorithm>
#include <limits>
#include <cstring>
#include <new>

namespace Wexo_ostrel {
namespace Geometry {

using namespace WEXO_Torvik_PE;

// The body of the base-class notation methods below: a spatial reference class that does not
// override one of them refuses the call. The methods with a result have no return statement after
// it, so the throwing function must never come back.
#define REFUSE_NOTATION_ throw_invalid_call_exception("")

std::vector<std::string> Spatial_reference::to_military_grid(Mgrs_conversion_mode, int, bool, bool,
                                                             const std::vector<Point_2D>&) const
{
  REFUSE_NOTATION_;
}
std::vector<std::string>
Spatial_reference::to_united_states_national_grid(int, bool, bool,
                                                  const std::vector<Point_2D>&) const
{
  REFUSE_NOTATION_;
}
std::vector<std::string>
Spatial_reference::to_universal_transverse_mercator(Utm_conversion_mode_flags, bool,
                                                    const std::vector<Point_2D>&) const
{
  REFUSE_NOTATION_;
}
std::vector<std::string>
Spatial_reference::to_world_geographic_reference(const std::vector<Point_2D>&, int, bool) const
{
  REFUSE_NOTATION_;
}
std::vector<std::string> Spatial_reference::to_global_area(const std::vector<Point_2D>&) const
{
  REFUSE_NOTATION_;
}
std::vector<std::string> Spatial_reference::to_degree_minute_second(const std::vector<Point_2D>&,
                                                                    int) const
{
  REFUSE_NOTATION_;
}
std::vector<std::string> Spatial_reference::to_degree_decimal_minute(const std::vector<Point_2D>&,
                                                                     int) const
{
  REFUSE_NOTATION_;
}
std::vector<std::string> Spatial_reference::to_decimal_degree(const std::vector<Point_2D>&,
                                                              int) const
{
  REFUSE_NOTATION_;
}
std::vector<Point_2D> Spatial_reference::from_military_grid(const std::vector<std::string>&,
                                                            Mgrs_conversion_mode) const
{
  REFUSE_NOTATION_;
}
std::vector<Point_2D>
Spatial_reference::from_united_states_national_grid(const std::vector<std::string>&) const
{
  REFUSE_NOTATION_;
}
std::vector<Point_2D>
Spatial_reference::from_universal_transverse_mercator(Utm_conversion_mode_flags,
                                                      const std::vector<std::string>&) const
{
  REFUSE_NOTATION_;
}
std::vector<Point_2D>
Spatial_reference::from_world_geographic_reference(const std::vector<std::string>&) const
{
  REFUSE_NOTATION_;
}
std::vector<Point_2D> Spatial_reference::from_global_area(const std::vector<std::string>&,
                                                          Global_area_conversion_mode_flags) const
{
  REFUSE_NOTATION_;
}
std::vector<Point_2D>
Spatial_reference::from_degree_minute_second(const std::vector<std::string>&) const
{
  REFUSE_NOTATION_;
}
std::vector<Point_2D>
Spatial_reference::from_degree_decimal_minute(const std::vector<std::string>&) const
{
  REFUSE_NOTATION_;
}
std::vector<Point_2D> Spatial_reference::from_decimal_degree(const std::vector<std::string>&) const
{
  REFUSE_NOTATION_;
}
double Spatial_reference::convergence_angle(const Point_2D&) const
{
  REFUSE_NOTATION_;
}
void Spatial_reference::query_spheroid_data(Spheroid_data&) const
{
  REFUSE_NOTATION_;
}

namespace {

// The sizes count bytes and include the closing zero, since the buffers are read back as C
// strings. An MGRS text such as 18SUJ with 2 x 8 digits has 21 characters, 22 bytes with the zero,
// which leaves 4 of the 26 for spaces.
constexpr int grid_text_size = 26; // MGRS, UTM, GEOREF
constexpr int usng_text_size = 38;
// A GARS text has 7 characters: three digits, two letters, a quadrant digit and a keypad digit.
// With the closing zero that is 8 bytes.
constexpr int gars_text_size = 10;
constexpr int degree_text_size = 66;
constexpr int max_mgrs_digits = 8;

using Xy = double[2];

// Passes the listed modes through and turns any other number into 4608, so an unknown mode is not
// an error: 1 becomes 4608. Each result is below 0x8000, which lets to_military_grid() add that
// flag without disturbing the mode.
int mgrs_engine_mode(int mode)
{
  switch (mode) {
  case 0:
  case 256:
  case 512:
  case 4352:
    return mode;
  default:
    return 4608;
  }
}

// One empty buffer per point, and the pointer array the engine fills.
class Text_buffers {
public:
  // One zero-filled block cut into equal slots: 3 points of 26 bytes give 78 bytes, with pointers
  // to offsets 0, 26 and 52.
  Text_buffers(size_t count, int size)
      : text_(count * static_cast<size_t>(size), '\0'), pointers_(count)
  {
    // The pointers go into text_, which already has its full size here and must not be resized
    // afterwards. A copy of this object would still point into the original's block.
    for (size_t i = 0; i < count; i++)
      pointers_[i] = &text_[i * static_cast<size_t>(size)];
  }
  // Valid only while this object lives.
  char** get() { return pointers_.data(); }
  // Reads each slot up to its first zero byte. A slot that the engine left untouched gives an
  // empty string, because the block starts out zeroed.
  std::vector<std::string> strings() const
  {
    std::vector<std::string> out;
    out.reserve(pointers_.size());
    for (char* p : pointers_)
      out.emplace_back(p);
    return out;
  }

private:
  std::vector<char> text_;
  std::vector<char*> pointers_;
};

} // namespace

namespace {

// The common frame of the formatting operations: checks, geographic
// points, buffers, the engine call and its count.
template <class Call>
std::vector<std::string> format(const Spatial_reference_impl& sr,
                                const std::vector<Point_2D>& points, int size, Call call)
{
  // Kept in a local variable for the whole call: the raw engine pointer taken from it next owns
  // nothing.
  std::shared_ptr<Spatial_reference> gcs = sr.get_GCS();
  // Neither cast is checked. They hold because Spatial_reference_impl is the one implementation
  // and the engine object of a geographic system is a PeGeogcs.
  auto* pe_gcs = static_cast<PeGeogcs*>(
      static_cast<const Spatial_reference_impl&>(*gcs).get_value()->get_coord_sys());
  std::vector<Point_2D> geographic;
  // Points at the caller's list, so geographic input needs no converted copy.
  const std::vector<Point_2D>* source = &points;
  // Only projected points need converting. Geographic ones are used as they are, and local systems
  // have been turned away by the callers.
  if (sr.get_coordinate_system_type() == Spatial_reference::projected) {
    // to_GCS() throws if the target is shorter than the source, so the room is made first.
    geographic.resize(points.size());
    // All or nothing: if 3 points go in and 2 are converted, the batch is refused, as the count
    // does not say which one failed.
    if (sr.to_GCS(points, geographic) < static_cast<int>(points.size()))
      throw_invalid_argument_exception("c_error_coordinates_out_of_range");
    source = &geographic;
  }
  // Flattens the points into the pairs the engine takes: (10, 20) and (30, 40) become 10, 20, 30,
  // 40. The engine gets this writable copy, so the caller's points stay as they were.
  std::vector<double> xy(2 * source->size());
  for (size_t i = 0; i < source->size(); i++) {
    xy[2 * i] = (*source)[i].x;
    xy[2 * i + 1] = (*source)[i].y;
  }
  Text_buffers buffers(points.size(), size);
  const int n = static_cast<int>(points.size());
  // The 2n doubles are passed as n pairs. Any count other than n means that some text was not
  // written, and no text is returned then.
  if (call(pe_gcs, n, reinterpret_cast<Xy*>(xy.data()), buffers.get()) != n)
    throw_Notation_conversion_exception("");
  // Copies the texts out before the buffers go away.
  return buffers.strings();
}

// The reverse of format(): the engine reads the texts into geographic pairs, and these are then
// brought into the system of sr. The callers have already dealt with local systems and empty
// lists.
template <class Call>
std::vector<Point_2D> parse(const Spatial_reference_impl& sr,
                            const std::vector<std::string>& strings, Call call)
{
  std::shared_ptr<Spatial_reference> gcs = sr.get_GCS();
  auto* pe_gcs = static_cast<PeGeogcs*>(
      static_cast<const Spatial_reference_impl&>(*gcs).get_value()->get_coord_sys());
  std::vector<double> xy(2 * strings.size(), 0.0);
  // Owns the character arrays handed to the engine, so it has to live past the call.
  PE_string_array packed(strings);
  const int n = static_cast<int>(strings.size());
  // One text that the engine cannot read lowers the count and fails the whole batch.
  if (call(pe_gcs, n, packed.get(), reinterpret_cast<Xy*>(xy.data())) != n)
    throw_Notation_conversion_exception("");
  std::vector<Point_2D> points(strings.size());
  for (size_t i = 0; i < strings.size(); i++)
    points[i] = Point_2D(xy[2 * i], xy[2 * i + 1]);
  // Source and target are the same vector: a geographic system leaves the points as they are, a
  // projected one overwrites them in place. Fewer than n converted means that a position was read
  // but has no place in this system.
  if (sr.from_GCS(points, points) < n)
    throw_invalid_argument_exception("c_error_coordinates_out_of_range");
  return points;
}

// A local system has no geographic system to go through. The notation methods call this before
// they test for an empty list, so a local system throws even when there is nothing to convert.
void refuse_local(const Spatial_reference_impl& sr)
{
  if (sr.get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_call_exception("");
}

} // namespace

std::vector<std::string>
Spatial_reference_impl::to_military_grid(Mgrs_conversion_mode mode, int numOfDigits, bool rounding,
                                         bool add_spaces, const std::vector<Point_2D>& points) const
{
  refuse_local(*this);
  // Returns before any engine work, so format() always has at least one point.
  if (points.empty())
    return {};
  // Tested after the empty list, so a negative count goes unnoticed when there are no points.
  if (numOfDigits < 0)
    throw_invalid_argument_exception("to_military_grid: numOfDigits");
  // The engine's 26-byte text holds at most 8 digits per axis.
  const int digits = numOfDigits > max_mgrs_digits ? max_mgrs_digits : numOfDigits;
  // The wish for spaces travels inside the mode number: mode 256 with spaces becomes 256 + 32768 =
  // 33024.
  const int engine_mode = mgrs_engine_mode(mode) + (add_spaces ? 0x8000 : 0);
  // Capturing by reference is fine, as format() runs the lambda before it returns and does not
  // keep it.
  return format(*this, points, grid_text_size, [&](PeGeogcs* g, int n, Xy* xy, char** out) {
    return PeNotationMgrs::geog_to_mgrs_extended(g, n, xy, digits, rounding, engine_mode, out);
  });
}

std::vector<std::string> Spatial_reference_impl::to_united_states_national_grid(
    int numOfDigits, bool rounding, bool add_spaces, const std::vector<Point_2D>& points) const
{
  refuse_local(*this);
  if (points.empty())
    return {};
  // Unlike MGRS, rounding and spaces are both separate engine arguments here, and the text has its
  // own, longer buffer.
  return format(*this, points, usng_text_size, [&](PeGeogcs* g, int n, Xy* xy, char** out) {
    return PeNotationUsng::geog_to_usng(g, n, xy, numOfDigits, rounding, add_spaces, out);
  });
}

std::vector<std::string> Spatial_reference_impl::to_universal_transverse_mercator(
    Utm_conversion_mode_flags mode, bool add_spaces, const std::vector<Point_2D>& points) const
{
  refuse_local(*this);
  if (points.empty())
    return {};
  // Bit 2 for any nonzero mode and bit 1 for spaces: a nonzero mode with spaces gives 3, mode 0
  // without them gives 0.
  const int flags = (mode != 0 ? 2 : 0) + (add_spaces ? 1 : 0);
  return format(*this, points, grid_text_size, [&](PeGeogcs* g, int n, Xy* xy, char** out) {
    return PeNotationUtm::geog_to_utm(g, n, xy, flags, out);
  });
}

std::vector<std::string>
Spatial_reference_impl::to_world_geographic_reference(const std::vector<Point_2D>& points,
                                                      int numOfDigits, bool rounding) const
{
  refuse_local(*this);
  if (points.empty())
    return {};
  return format(*this, points, grid_text_size, [&](PeGeogcs* g, int n, Xy* xy, char** out) {
    return PeNotationGeoref::geog_to_georef(g, n, xy, numOfDigits, rounding, out);
  });
}

std::vector<std::string>
Spatial_reference_impl::to_global_area(const std::vector<Point_2D>& points) const
{
  refuse_local(*this);
  if (points.empty())
    return {};
  // There is no digit count to pass, because the length of a GARS text is fixed.
  return format(*this, points, gars_text_size, [&](PeGeogcs* g, int n, Xy* xy, char** out) {
    return PeNotationGars::geog_to_gars(g, n, xy, out);
  });
}

std::vector<std::string>
Spatial_reference_impl::to_degree_minute_second(const std::vector<Point_2D>& points,
                                                int numOfDigits) const
{
  refuse_local(*this);
  if (points.empty())
    return {};
  // The three degree notations share one buffer size and the same geographic input; only the
  // engine function differs between them.
  return format(*this, points, degree_text_size, [&](PeGeogcs* g, int n, Xy* xy, char** out) {
    return PeNotationDms::geog_to_dms(g, n, xy, numOfDigits, out);
  });
}

std::vector<std::string>
Spatial_reference_impl::to_degree_decimal_minute(const std::vector<Point_2D>& points,
                                                 int numOfDigits) const
{
  refuse_local(*this);
  if (points.empty())
    return {};
  return format(*this, points, degree_text_size, [&](PeGeogcs* g, int n, Xy* xy, char** out) {
    return PeNotationDms::geog_to_ddm(g, n, xy, numOfDigits, out);
  });
}

std::vector<std::string>
Spatial_reference_impl::to_decimal_degree(const std::vector<Point_2D>& points,
                                          int numOfDigits) const
{
  refuse_local(*this);
  if (points.empty())
    return {};
  return format(*this, points, degree_text_size, [&](PeGeogcs* g, int n, Xy* xy, char** out) {
    return PeNotationDms::geog_to_dd(g, n, xy, numOfDigits, out);
  });
}

std::vector<Point_2D>
Spatial_reference_impl::from_military_grid(const std::vector<std::string>& strings,
                                           Mgrs_conversion_mode mode) const
{
  refuse_local(*this);
  if (strings.empty())
    return {};
  // The same mapping as when writing, so one mode value means the same to the engine both ways.
  // The flag for spaces is left out, since it only shapes output.
  const int engine_mode = mgrs_engine_mode(mode);
  return parse(*this, strings, [&](PeGeogcs* g, int n, char** in, Xy* xy) {
    return PeNotationMgrs::mgrs_to_geog_extended(g, n, in, engine_mode, xy);
  });
}

std::vector<Point_2D> Spatial_reference_impl::from_united_states_national_grid(
    const std::vector<std::string>& strings) const
{
  refuse_local(*this);
  if (strings.empty())
    return {};
  return parse(*this, strings, [&](PeGeogcs* g, int n, char** in, Xy* xy) {
    return PeNotationUsng::usng_to_geog(g, n, in, xy);
  });
}

std::vector<Point_2D> Spatial_reference_impl::from_universal_transverse_mercator(
    Utm_conversion_mode_flags mode, const std::vector<std::string>& strings) const
{
  refuse_local(*this);
  if (strings.empty())
    return {};
  // The mode bit has to match the one in to_universal_transverse_mercator(), or texts written in
  // one mode would be read in another. The bit for spaces is not needed for reading.
  const int flags = mode != 0 ? 2 : 0;
  return parse(*this, strings, [&](PeGeogcs* g, int n, char** in, Xy* xy) {
    return PeNotationUtm::utm_to_geog(g, n, in, flags, xy);
  });
}

std::vector<Point_2D> Spatial_reference_impl::from_world_geographic_reference(
    const std::vector<std::string>& strings) const
{
  refuse_local(*this);
  if (strings.empty())
    return {};
  return parse(*this, strings, [&](PeGeogcs* g, int n, char** in, Xy* xy) {
    return PeNotationGeoref::georef_to_geog(g, n, in, xy);
  });
}

std::vector<Point_2D>
Spatial_reference_impl::from_global_area(const std::vector<std::string>& strings,
                                         Global_area_conversion_mode_flags mode) const
{
  refuse_local(*this);
  if (strings.empty())
    return {};
  // Any nonzero mode becomes 1, so the engine sees just 0 or 1.
  const int engine_mode = mode != 0 ? 1 : 0;
  return parse(*this, strings, [&](PeGeogcs* g, int n, char** in, Xy* xy) {
    return PeNotationGars::gars_to_geog(g, n, in, engine_mode, xy);
  });
}

// Hands the texts to the engine as they are. Non-ASCII marks must have been replaced by now.
std::vector<Point_2D> Spatial_reference_impl::from_degree_minute_second_impl_(
    const std::vector<std::string>& strings) const
{
  return parse(*this, strings, [&](PeGeogcs* g, int n, char** in, Xy* xy) {
    return PeNotationDms::dms_to_geog(g, n, in, xy);
  });
}

namespace {

// Degree, minute and second marks people type or paste, as the engine's
// plain ASCII marks; everything else as it was written.
std::string transliterate_degree_marks(const std::string& text)
{
  // These are Unicode code points, not bytes, as they are compared with decoded characters. The
  // degree sign U+00B0 takes two bytes in UTF-8 and comes out as the single byte '*'.
  static const std::uint32_t degree_marks[] = {0x2A, 0x5E, 0x7E, 0xB0, 0xBA, 0x2DA, 0x2070};
  static const std::uint32_t minute_marks[] = {0x27, 0xB4, 0x2019, 0x2032};
  static const std::uint32_t second_marks[] = {0x22, 0x2DD, 0x201D, 0x2033};
  // Generic over the set, because the arrays differ in length and therefore in type.
  auto among = [](const auto& set, std::uint32_t c) {
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
  };
  std::string out;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end) {
    std::uint32_t c = 0;
    // Gives the start of the following character and puts the code point into c; null means that
    // the bytes are not valid UTF-8.
    const char* next = Internal_utils::next_utf8(p, c);
    // One bad character refuses the whole call, before any text has reached the engine.
    if (!next)
      throw_invalid_argument_exception("from_degree_minute_second: bad utf8 char");
    // No code point is in two of the sets, so the order of the tests does not matter. Characters
    // outside them are copied byte for byte, whatever their length, so digits, signs and
    // hemisphere letters keep their form.
    if (among(degree_marks, c))
      out += '*';
    else if (among(minute_marks, c))
      out += '\'';
    else if (among(second_marks, c))
      out += '"';
    else
      out.append(p, next);
    // Moves on only now, because the append above still needs p as the start of the character.
    p = next;
  }
  return out;
}

} // namespace

std::vector<Point_2D>
Spatial_reference_impl::from_degree_minute_second(const std::vector<std::string>& strings) const
{
  refuse_local(*this);
  if (strings.empty())
    return {};
  // One answer for the whole list: a single text with a non-ASCII character sends all of them
  // through the mark replacement.
  bool ascii = true;
  for (const std::string& s : strings)
    ascii = ascii && Internal_utils::UTF8_is_ASCII(s.data(), s.size());
  // The usual plain input goes straight to the engine without being copied.
  if (ascii)
    return from_degree_minute_second_impl_(strings);
  // The caller's texts are const, so the replaced marks go into copies, in the same order as the
  // input.
  std::vector<std::string> copies;
  copies.reserve(strings.size());
  for (const std::string& s : strings)
    copies.push_back(transliterate_degree_marks(s));
  return from_degree_minute_second_impl_(copies);
}

std::vector<Point_2D>
Spatial_reference_impl::from_degree_decimal_minute(const std::vector<std::string>& strings) const
{
  refuse_local(*this);
  if (strings.empty())
    return {};
  return parse(*this, strings, [&](PeGeogcs* g, int n, char** in, Xy* xy) {
    return PeNotationDms::ddm_to_geog(g, n, in, xy);
  });
}

std::vector<Point_2D>
Spatial_reference_impl::from_decimal_degree(const std::vector<std::string>& strings) const
{
  refuse_local(*this);
  if (strings.empty())
    return {};
  return parse(*this, strings, [&](PeGeogcs* g, int n, char** in, Xy* xy) {
    return PeNotationDms::dd_to_geog(g, n, in, xy);
  });
}

namespace {

// Common body of to_GCS() and from_GCS(); returns how many points were converted, which format()
// and parse() compare with the number they sent.
int convert(const Spatial_reference_impl& sr, const std::vector<Point_2D>& source,
            std::vector<Point_2D>& target, bool to_gcs)
{
  // Comes before the other tests, so an empty list gives 0 even for a local system.
  if (source.empty())
    return 0;
  if (target.size() < source.size())
    throw_invalid_argument_exception("coordsSrc.size() > coordsDst.size()");
  if (sr.get_coordinate_system_type() == Spatial_reference::local)
    throw_invalid_call_exception("");
  // The system is its own geographic system, so both directions are a plain copy.
  if (sr.get_coordinate_system_type() == Spatial_reference::geographic) {
    // Skipped when both names refer to one vector. Otherwise the assignment also sets the target
    // to the size of the source, so a longer target is cut down here, while the projected path
    // leaves its extra elements alone.
    if (&target != &source)
      target = source;
    return static_cast<int>(source.size());
  }
  auto t = to_gcs ? sr.get_SR_to_GCS_transform() : sr.get_GCS_to_SR_transform();
  // Writes through the target's data pointer, which is the source itself when parse() projects in
  // place.
  return Operator_project::local()->transform(t, source.data(),
                                              static_cast<unsigned>(source.size()), target.data());
}

} // namespace

int Spatial_reference_impl::to_GCS(const std::vector<Point_2D>& source,
                                   std::vector<Point_2D>& target) const
{
  return convert(*this, source, target, true);
}

int Spatial_reference_impl::from_GCS(const std::vector<Point_2D>& source,
                                     std::vector<Point_2D>& target) const
{
  return convert(*this, source, target, false);
}

double Spatial_reference_impl::convergence_angle(const Point_2D& point) const
{
  const int type = get_coordinate_system_type();
  // In geographic coordinates the meridians are the vertical grid lines, so grid north and true
  // north agree everywhere.
  if (type == Spatial_reference::geographic)
    return 0.0;
  // Raises an invalid argument here, not the invalid call that refuse_local() raises, so a handler
  // for one does not cover the other.
  if (type == Spatial_reference::local)
    throw_invalid_argument_exception("convergence_angle for local CS");
  Point_2D geographic;
  // A point that cannot be unprojected gives NaN and no exception. Callers have to test with
  // std::isnan, since NaN does not even equal itself.
  if (Operator_project::local()->transform(get_SR_to_GCS_transform(), &point, 1, &geographic) == 0)
    return std::numeric_limits<double>::quiet_NaN();
  // Direction -1: the engine's angle as measured, true north clockwise from
  // grid north; no horizon test, the point has just been unprojected. A
  // wrapper pointer and its engine object are one address.
  auto* pcs = reinterpret_cast<pe_projcs_t*>(get_value()->get_coord_sys());
  // The engine wants the position in geographic coordinates, which is why the point was
  // unprojected first, together with the projected system itself.
  return pe_convergence_angle(pcs, 1, geographic.x, geographic.y, -1, 0, nullptr);
}

void Spatial_reference_impl::query_spheroid_data(Spheroid_data& out) const
{
  // A projected system has its spheroid through its geographic system. The shared pointer keeps
  // that system alive while the engine pointers below are in use.
  std::shared_ptr<Spatial_reference> gcs = get_GCS();
  auto* pe_gcs = static_cast<PeGeogcs*>(
      static_cast<const Spatial_reference_impl&>(*gcs).get_value()->get_coord_sys());
  // Borrowed from the engine object and not to be deleted; only numbers are copied out of it.
  PeSpheroid* s = pe_gcs->getDatum()->getSpheroid();
  // The four numbers describe one ellipse: with axis a and flattening f, the minor axis is a(1 -
  // f) and the squared eccentricity f(2 - f). For WGS 84, a = 6378137 and f = 1/298.257223563 give
  // a minor axis of about 6356752.314.
  out.semi_major_axis = s->getAxis();
  out.eccentricity_squared = s->getESquared();
  out.semi_minor_axis = s->getSemiminorAxis();
  out.flattening = s->getFlattening();
}

} // namespace Geometry
} // namespace Wexo_ostrel
