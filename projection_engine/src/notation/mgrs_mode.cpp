// Choice of the MGRS 100 km lettering: by mode, or (automatic mode) by the
// datum: datums of older surveys on a few spheroids use the older lettering.
#include "notation/notation_support.h"
#include "pe/pe_geodetic.h"

namespace {

// Decides whether the older lettering applies and whether zones 47 to 55 are exempt from it.
// pe_mgrs_mode_fix brings a caller's code to bit form; pe_mgrs_mode then obeys a lettering bit or,
// with none set, finds the spheroid in this table and searches the datum list of that group. The
// lists and the branches in pe_mgrs_mode both rely on positions in this table, so changing its
// order means changing them too.
const char *const spheroids[] = {
    "SPHEROID[\"Clarke_1866\",6378206.4,294.9786982]",
    "SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]",
    "SPHEROID[\"Bessel_Namibia\",6377483.865,299.1528128]",
    "SPHEROID[\"Clarke_1880_Arc\",6378249.145,293.466307656]",
    "SPHEROID[\"Clarke_1880_IGN\",6378249.2,293.46602]",
    "SPHEROID[\"Clarke_1880_RGS\",6378249.145,293.465]",
};

struct Old_datum {
  const char *name;
  int spheroid;  // index into spheroids
};

// Clarke 1866 datums; these also keep new lettering in zones 47 to 55.
const Old_datum clarke_1866[] = {
    {"D_Old_Hawaiian", 0}, {"D_Puerto_Rico", 0},    {"D_American_Samoa_1962", 0},
    {"D_Bermuda_1957", 0}, {"D_Luzon_1911", 0},     {"D_North_American_1927", 0},
    {"D_Guam_1963", 0},    {"D_Cape_Canaveral", 0}, {"D_LC5_1961", 0},
};

const Old_datum bessel[] = {
    {"D_Batavia", 1},       {"D_Bukit_Rimpah", 1}, {"D_Massawa", 1},       {"D_Tokyo", 1},
    {"D_Gunung_Segara", 1}, {"D_Estonia_1937", 1}, {"D_Hermannskogel", 1}, {"D_Schwarzeck", 2},
};

const Old_datum clarke_1880[] = {
    {"D_Arc_1950", 3},
    {"D_Cape", 3},
    {"D_Carthage", 4},
    {"D_Merchich", 4},
    {"D_Mporaloko", 4},
    {"D_Pointe_Noire", 4},
    {"D_Voirol_1875", 4},
    {"D_Voirol_1879", 4},
    {"D_Dabola_1981", 5},
    {"D_Adindan", 5},
    {"D_Arc_1960", 5},
    {"D_Leigon", 5},
    {"D_Liberia_1964", 5},
    {"D_Mahe_1971", 5},
    {"D_Minna", 5},
    {"D_Nahrwan_1967", 5},
    {"D_Voirol_Unifie_1960", 5},
    {"D_Nord_Sahara_1959", 5},
    {"D_Antigua_1943", 5},
    {"D_Montserrat_1958", 5},
    {"D_Point_58", 5},
    {"D_Ayabelle", 5},
    {"D_Viti_Levu_1916", 5},
    {"D_Deception_Island", 5},
    {"D_Sierra_Leone_1960", 5},
    {"D_Oman", 5},
    {"D_Fort_Thomas_1955", 5},
};

// Builds the listed datums one by one and stops at the first that pe_datum_eq finds equal. An
// entry that cannot be built counts as no match.
template <size_t N>
bool matches_any(const pe_datum_t *datum, const Old_datum (&list)[N]) {
  for (const Old_datum &d : list) {
    pe_spheroid_t *s = pe_spheroid_from_string(spheroids[d.spheroid]);
    pe_datum_t *candidate = s != nullptr ? pe_datum_new(d.name, s) : nullptr;
    // Deleting a datum is taken to release its spheroid, so s is deleted separately just when no
    // datum was made from it.
    if (candidate == nullptr) pe_spheroid_del(s);
    bool equal = candidate != nullptr && pe_datum_eq(candidate, datum) != 0;
    pe_datum_del(candidate);
    if (equal) return true;
  }
  return false;
}

}  // namespace

extern "C" {

// Codes 10 to 12 are 9, 1 and 2 with 0x1000 added. Values without a short code are masked, so
// 0x4100 becomes 0x100.
int pe_mgrs_mode_fix(int mode) {
  switch (mode) {
    case 1:
      return 0x100;
    case 2:
      return 0x200;
    case 9:
      return 0;
    case 10:
      return 0x1000;
    case 11:
      return 0x1100;
    case 12:
      return 0x1200;
    default:
      return mode & 0x1fff;
  }
}

void pe_mgrs_mode(const pe_datum_t *datum, const pe_spheroid_t *spheroid, int mode, int *old_lettering,
                  int *exempt_47_55) {
  int older = 0, exempt = 0;
  // This bit wins when both lettering bits are set.
  if (mode & 0x100) {
    older = 0;
  } else if (mode & 0x200) {
    // Forcing the older letters leaves exempt at 0, so zones 47 to 55 get them as well.
    older = 1;
  } else {
    int match = -1;
    // Matching the spheroid first limits the search to one datum list. The bound is the length of
    // spheroids and must follow it.
    for (int i = 0; i < 6 && match < 0; ++i) {
      pe_spheroid_t *s = pe_spheroid_from_string(spheroids[i]);
      if (s != nullptr && pe_spheroid_eq(s, spheroid) != 0) match = i;
      pe_spheroid_del(s);
    }
    if (match == 0) {
      older = matches_any(datum, clarke_1866) ? 1 : 0;
      exempt = older;
    } else if (match == 1 || match == 2) {
      older = matches_any(datum, bessel) ? 1 : 0;
    } else if (match >= 3) {
      older = matches_any(datum, clarke_1880) ? 1 : 0;
    }
  }
  if (old_lettering != nullptr) *old_lettering = older;
  if (exempt_47_55 != nullptr) *exempt_47_55 = exempt;
}

}  // extern "C"
