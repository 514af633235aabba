// Reading strings of mixed notations: each string is cleaned, its notation
// recognised from the pattern of its letters and digits, and handed to the
// reader of that notation.
#include <cctype>
#include <cstring>

#include "notation/notation_support.h"
#include "numerics/math_constants.h"
#include "pe/pe_geodetic.h"

using namespace pe_math;
using namespace pe_not;

namespace {

// Converts strings in mixed notations to coordinates with one shared context. A string is reduced
// to plain characters, classified by recognise from where its letters stand, and passed to one
// reader, whose status decides whether it counts. The call's mode sets the lettering and flags of
// the context, while modes[i] affects recognition alone. As the context is reused, zone constants
// made for one string can serve the next.
enum class Kind { none, mgrs, utm, georef, gars, dms, ddp };

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool is_hemisphere(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }

Kind degrees_kind(int mode) {
  // DMS wins when both degree notations are allowed.
  if (mode & PE_NOTATION_DMS) return Kind::dms;
  if (mode & PE_NOTATION_DDP) return Kind::ddp;
  return Kind::none;
}

Kind recognise(const char *cleaned, int mode) {
  char t[128];
  int n = 0;
  for (const char *p = cleaned; *p != '\0' && n < 127; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p)))
      t[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  t[n] = '\0';
  int first = -1, last = -1;
  bool dot = false;
  for (int i = 0; i < n; ++i) {
    if (t[i] == '.') dot = true;
    if (is_letter(t[i])) {
      if (first < 0) first = i;
      last = i;
    }
  }
  // Positions outside the text read as a null character, so the patterns below can look ahead
  // without length checks.
  auto at = [&](int i) { return i >= 0 && i < n ? t[i] : '\0'; };
  if (dot || first < 0) return degrees_kind(mode);
  // Three characters, two letters and a digit, as in 006AG39.
  if (is_letter(at(first + 1)) && is_digit(at(first + 2)))
    return first == 3 && (mode & PE_NOTATION_GARS) ? Kind::gars : Kind::none;
  if (first == 0 && is_letter(at(1)) && is_letter(at(2)) && is_letter(at(3)))
    return (mode & PE_NOTATION_GEOREF) ? Kind::georef : Kind::none;
  // In 31UDQ48251 the first letter is at 2, followed by two letters and a digit. A polar string
  // such as ZAH1234 fits as well; its digit at 3 keeps it out of the four-letter GEOREF test
  // above.
  if (is_letter(at(first + 1)) && is_letter(at(first + 2)) && is_digit(at(first + 3)))
    return (mode & (PE_NOTATION_MGRS | PE_NOTATION_USNG)) ? Kind::mgrs : Kind::none;
  // A single letter suits both a UTM zone and one angle with its hemisphere, so UTM is preferred
  // when allowed.
  if (first == last) {
    if (mode & PE_NOTATION_UTM) return Kind::utm;
    return is_hemisphere(t[first]) ? degrees_kind(mode) : Kind::none;
  }
  return is_hemisphere(t[last]) ? degrees_kind(mode) : Kind::none;
}

}  // namespace

extern "C" {

int pe_notation_convert(const pe_geogcs_t *gcs, int mode, int n, const char *const strings[],
                        const int *modes, double coord[][2], int *statuses) {
  if (coord == nullptr || strings == nullptr || n < 0) return 0;
  if (mode == 0) mode = 0x3D00;
  pe_not_info info;
  pe_not_info_init(&info);
  if (pe_geogcs_p(gcs)) {
    take_coordinate_system(&info, gcs);
    // With 0x100 set, a low pair of 2 forces the older letters and a low pair of 0 leaves the
    // choice to the datum. Other combinations keep the newer letters.
    if ((mode & 0x103) == 0x102) {
      info.old_lettering = 1;
    } else if ((mode & 0x103) == 0x100) {
      const pe_datum_t *datum = pe_geogcs_datum(gcs);
      int old_lettering = 0, exempt = 0;
      pe_mgrs_mode(datum, pe_datum_spheroid(datum), 0, &old_lettering, &exempt);
      info.old_lettering = old_lettering;
      info.exempt_47_55 = exempt;
    }
  }
  if (mode & PE_NOTATION_USNG) {
    info.usng = 1;
    // Overrides the choice above, so USNG is read with the newer letters on old datums too.
    info.old_lettering = 0;
  }
  if ((mode & 0x1008) == 0x1008) info.flag1 = 1;
  if ((mode & 0x404) == 0x404) info.flag2 = 1;

  int count = 0;
  for (int i = 0; i < n; ++i) {
    coord[i][0] = coord[i][1] = nan();
    int status = -1;
    // A zero entry falls back to the mode of the call.
    int string_mode = (modes != nullptr && modes[i] != 0) ? modes[i] : mode;
    const char *s = strings[i];
    if (s != nullptr && s[0] != '\0') {
      char cleaned[128];
      int k = 0;
      // Characters after the first 127 are dropped before recognition.
      for (; s[k] != '\0' && k < 127; ++k) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        if (c < 32)
          c = ' ';
        else if (c == 0xB0 || c == 0xBA)
          c = '~';
        else if (c > 127)
          c = '?';
        cleaned[k] = static_cast<char>(c);
      }
      cleaned[k] = '\0';
      switch (recognise(cleaned, string_mode)) {
        case Kind::mgrs:
          status = pe_not_mgrs_to_lat_lon(&info, cleaned, coord[i]);
          break;
        case Kind::utm:
          status = pe_not_utm_to_lat_lon(&info, cleaned, coord[i]);
          break;
        case Kind::georef:
          status = pe_not_georef_to_lat_lon(&info, cleaned, coord[i]);
          break;
        case Kind::gars:
          status = pe_not_gars_to_lat_lon(&info, cleaned, coord[i]);
          break;
        case Kind::dms:
          status = pe_not_dms_to_lat_lon(&info, cleaned, coord[i]);
          break;
        case Kind::ddp:
          status = pe_not_ddp_to_lat_lon(&info, cleaned, coord[i]);
          break;
        case Kind::none:
          break;
      }
      // Wipes whatever a reader stored before it failed.
      if (status != 0) coord[i][0] = coord[i][1] = nan();
    }
    if (statuses != nullptr) statuses[i] = status;
    if (status == 0) ++count;
  }
  pe_not_info_free(&info);
  return count;
}

}  // extern "C"
