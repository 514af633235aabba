// Names, abbreviations and statuses of the object kinds.
#include "pe/pe_object.h"
#include "pe/pe_strings.h"

#include <cctype>
#include <cstdlib>

namespace {

// Translates object kinds and status values to and from text by scanning two fixed tables. Lookups
// compare whole values, not single bits, and answer an empty string or 0 when nothing matches. The
// returned texts are constants in the tables, so callers must not free them.
struct Kind {
  uint32_t type;
  const char *name;
  const char *abbr;
};

// Some rows are unions of others: 0x3 is 0x1 | 0x2, 0x60 is 0x20 | 0x40 and 0x300 is 0x100 |
// 0x200. Since the whole value is compared, 0x3 gives "coordsys" and not "geogcs".
const Kind kinds[] = {
    {0x1, "geogcs", "gcs"},           {0x2, "projcs", "pcs"},         {0x3, "coordsys", "crs"},
    {0x8, "vertcs", "vcs"},           {0x4, "geoxyzcs", "xyz"},       {0x10, "hvcoordsys", "hvc"},
    {0x20, "datum", "dat"},           {0x40, "vdatum", "vdt"},        {0x60, "hvdatum", "hvd"},
    {0x80, "geogtran", "gtf"},        {0x80000, "verttran", "vtf"},   {0x100, "linunit", "lin"},
    {0x200, "angunit", "ang"},        {0x4000000, "areaunit", "are"}, {0x300, "unit", "uni"},
    {0x400, "primem", "pri"},         {0x800, "spheroid", "sph"},     {0x1000, "method", "mth"},
    {0x2000, "htmethod", "htm"},      {0x100000, "vtmethod", "vtm"},  {0x4000, "projection", "prj"},
    {0x8000, "parameter", "par"},     {0x10000, "authority", "ath"},  {0x800000, "dispname", "dsp"},
    {0x20000, "adjhcs", "adj"},       {0x40000, "array", "arr"},      {0x200000, "areainfo", "inf"},
    {0x400000, "description", "dsc"}, {0x1000000, "metadata", "mda"}, {0x2000000, "defstring", "def"},
};

struct Status {
  int value;
  const char *macro;
  const char *word;
};

const Status statuses[] = {
    {0, "PE_STATUS_NONE", "none"},
    {1, "PE_STATUS_NEW", "new"},
    {2, "PE_STATUS_STRING", "string"},
    {4, "PE_STATUS_CODE", "code"},
    {8, "PE_STATUS_USER", "user"},
    {16, "PE_STATUS_CODECHANGE", "codechange"},
    {32, "PE_STATUS_DISCONTINUED", "discontinued"},
    {64, "PE_STATUS_DEAD", "dead"},
    {128, "PE_STATUS_DONOTUSE", "do_not_use"},
};

const char *status_text(int status, bool macro) {
  // Higher bits are dropped: 0x104 becomes 4 and gives "code". A low byte of 0 gives an empty
  // string rather than "none", so the first table row serves only pe_string_to_status.
  const int low8 = status & 0xFF;
  if (low8 == 0) return "";
  // The whole low byte is looked up, so that 128 gives "do_not_use" as the
  // status table says rather than "none".
  for (const Status &s : statuses)
    if (s.value == low8) return macro ? s.macro : s.word;
  // Combined statuses end here: 5, which is 1 | 4, has no row of its own.
  return "";
}

}  // namespace

extern "C" {

const char *pe_type_to_name(int type) {
  if (type == 0) return "";
  for (const Kind &k : kinds)
    if (k.type == static_cast<uint32_t>(type)) return k.name;
  return "";
}

const char *pe_type_to_abbr(int type) {
  if (type == 0) return "";
  for (const Kind &k : kinds)
    if (k.type == static_cast<uint32_t>(type)) return k.abbr;
  return "";
}

// Abbreviations are not accepted: "gcs" gives 0 here but 1 from pe_abbr_to_type, which takes both
// forms.
int pe_name_to_type(const char *text) {
  if (!text || !*text) return 0;
  for (const Kind &k : kinds)
    if (pe_strcmp_i(text, k.name) == 0) return static_cast<int>(k.type);
  return 0;
}

int pe_abbr_to_type(const char *text) {
  if (!text || !*text) return 0;
  for (const Kind &k : kinds)
    if (pe_strcmp_i(text, k.name) == 0 || pe_strcmp_i(text, k.abbr) == 0) return static_cast<int>(k.type);
  return 0;
}

const char *pe_status_to_string(int status) { return status_text(status, false); }
const char *pe_status_to_macro(int status) { return status_text(status, true); }

int pe_string_to_status(const char *text) {
  if (!text || !*text) return 0;
  // Numeric text is cut to its low byte without a table check: "260" gives 4, and "5" gives 5
  // although no row has it. The cast is needed because isdigit is undefined for negative char
  // values.
  if (std::isdigit(static_cast<unsigned char>(*text))) return std::atoi(text) & 0xFF;
  for (const Status &s : statuses)
    if (pe_strcmp_i(text, s.macro) == 0 || pe_strcmp_i(text, s.word) == 0) return s.value;
  // Unknown text gives 0, the same as "none", so a caller cannot tell the two apart.
  return 0;
}

}  // extern "C"
