// Object-edit records: what each kind's reader refuses, and that every writer
// option prints text its reader takes back to the same element.
#include "objedit/objedit_records.h"
#include "db_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs single object-edit records through the reader and writer of their kind, without any files
// on disk. A kind ties a reader to its writer and to the object type both are called with. The
// read helper splits a record at its commas and fills a zeroed element, the write helper prints
// that element into memory, and the logical helper folds printed text back into one line that can
// be read again. The tests build on this path: refused records with their error numbers, exact
// printed text, and read, write and read again with a comparison of raw bytes. That comparison
// works only if both reads start from a fresh element.
struct Kind {
  // Handed to both functions. Code changes, deprecations and synonyms have no type of their own,
  // so for them it names the type whose codes or names they hold: with PE_TYPE_GEOGCS the record
  // "4000, 4326" is written with the keyword GEOGCS, and "4000, 32601" is refused with 101.
  int type;
  pe_db_objedit_reader read;
  pe_db_objedit_writer write;
};
const Kind kVdatum{PE_TYPE_VDATUM, pe_db_objedit_load_vdatum, pe_db_objedit_save_vdatum};
const Kind kDatum{PE_TYPE_DATUM, pe_db_objedit_load_datum, pe_db_objedit_save_datum};
const Kind kPrimem{PE_TYPE_PRIMEM, pe_db_objedit_load_primem, pe_db_objedit_save_primem};
const Kind kSpheroid{PE_TYPE_SPHEROID, pe_db_objedit_load_spheroid, pe_db_objedit_save_spheroid};
const Kind kGeogcs{PE_TYPE_GEOGCS, pe_db_objedit_load_geogcs, pe_db_objedit_save_geogcs};
const Kind kGeoxyzcs{PE_TYPE_GEOXYZCS, pe_db_objedit_load_geoxyzcs, pe_db_objedit_save_geoxyzcs};
const Kind kHvc{PE_TYPE_HVCOORDSYS, pe_db_objedit_load_hvcoordsys, pe_db_objedit_save_hvcoordsys};
const Kind kProjcs{PE_TYPE_PROJCS, pe_db_objedit_load_projcs, pe_db_objedit_save_projcs};
const Kind kVertcs{PE_TYPE_VERTCS, pe_db_objedit_load_vertcs, pe_db_objedit_save_vertcs};
const Kind kGeogtran{PE_TYPE_GEOGTRAN, pe_db_objedit_load_geogtran, pe_db_objedit_save_geogtran};
const Kind kVerttran{PE_TYPE_VERTTRAN, pe_db_objedit_load_verttran, pe_db_objedit_save_verttran};
const Kind kAngunit{PE_TYPE_ANGUNIT, pe_db_objedit_load_angunit, pe_db_objedit_save_angunit};
const Kind kLinunit{PE_TYPE_LINUNIT, pe_db_objedit_load_linunit, pe_db_objedit_save_linunit};
const Kind kAreaunit{PE_TYPE_AREAUNIT, pe_db_objedit_load_areaunit, pe_db_objedit_save_areaunit};
const Kind kMetadata{PE_TYPE_METADATA, pe_db_objedit_load_metadata, pe_db_objedit_save_metadata};
const Kind kAreainfo{PE_TYPE_AREAINFO, pe_db_objedit_load_areainfo, pe_db_objedit_save_areainfo};
// The last three kinds carry the same type as kGeogcs, so the type cannot tell them from a data
// kind; only their functions differ.
const Kind kChg{PE_TYPE_GEOGCS, pe_db_objedit_load_codechange, pe_db_objedit_save_codechange};
const Kind kDep{PE_TYPE_GEOGCS, pe_db_objedit_load_deprecated, pe_db_objedit_save_deprecated};
const Kind kSyn{PE_TYPE_GEOGCS, pe_db_objedit_load_synonym, pe_db_objedit_save_synonym};

// An element buffer as the loader gives it: zeroed and large enough.
struct Element {
  // The zeros matter for the round trip, which compares the whole array: bytes that a reader
  // leaves alone, such as the rest of a short name, must be equal in two elements. The alignment
  // lets get() view the bytes as a pe_db_ff_data_t.
  alignas(8) unsigned char bytes[PE_DB_FF_DATA_HEADER + PE_DB_REC_DATA_SIZE] = {};
  pe_db_ff_data_t *get() { return reinterpret_cast<pe_db_ff_data_t *>(bytes); }
};

// Decides by the reader function, because kChg, kDep and kSyn share their type with kGeogcs. A new
// kind whose writer does not take a whole element must be added here, or write() hands it the
// wrong pointer.
bool is_data(const Kind &k) { return k.read != kChg.read && k.read != kDep.read && k.read != kSyn.read; }

// Returns what the reader returns: 0 for a record taken, -1 for one refused. The label "gcs.txt:
// 7" stands for the file and line of the record and is the same for every kind, so a refusal can
// be checked to report its place.
int read(const Kind &k, const std::string &record, Element &e, pe_errext_t &err) {
  pe_token_list_t tokens;
  pe_str_tokenize(&tokens, record.c_str(), ",", 0);
  // Callers declare err without a value, so it must be cleared before the reader can report into
  // it. It also keeps an earlier record's error from showing up under this one.
  pe_err_clear(&err);
  return k.read(e.get(), k.type, &tokens, "gcs.txt: 7", &err);
}

// Returns the printed text exactly, line ends and continuation backslashes included, which the
// comparison in ExactWrittenForms relies on.
std::string write(const Kind &k, Element &e, int options) {
  char *text = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&text, &size);
  // Readers get the whole element for every kind, but writers do not: a data writer needs the
  // element with its header, while the other three take only the record in its data part.
  k.write(f, is_data(k) ? static_cast<const void *>(e.get()) : e.get()->data, k.type, options);
  // The stream sets text and size for good only when it is flushed or closed, so the close must
  // come before they are used. The buffer then belongs to the caller, who copies and frees it.
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out;
}

// The logical record of written text: continuation lines joined as the file
// reader joins them.
std::string logical(const std::string &text) {
  // Only the first record is returned. For example, "9102, \", then "   1", then an empty line
  // gives "9102,    1": the backslash goes, the indent stays, and the empty line is not reached.
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    // A last line without a line end still counts as a line; i then moves past the end of the text
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(i, end - i);
    i = end + 1;
    if (!line.empty() && line.back() == '\\') {
      line.pop_back();
      out += line;
      continue;
    }
    out += line;
    // Empty lines ahead of the record leave out empty, so the search goes on; the first line that
    // does not continue ends the record.
    if (!out.empty()) break;
  }
  return out;
}

class PeObjeditRecords : public CleanStack {};

// The same mistake can have different numbers in different kinds. A parameter given twice is 107
// in a projected or vertical system but 128 in a geographic transformation, and a parameter
// without its value is 116 in a projected system but 109 in either transformation. Some rules
// depend on another field: with a third field of 0, the vertical transformation method 129665 is
// refused with 123, while 129616 takes that 0 in the written forms below.
TEST_F(PeObjeditRecords, BadRecordsAreRefused) {
  const struct {
    const Kind &kind;
    const char *record;
    int number;
  } cases[] = {
      {kGeogcs, "GEOGCS, 4326, \"GCS\", 6326, 8901", 103},
      {kGeogcs, "4326, \"GCS\", 6326, 8901", 103},
      {kGeogcs, "4326, \"GCS\", 6326, 8901, 9001", 124},
      {kGeogcs, "4326, \"GCS\", 6326, 8901, PE_NO_SUCH_UNIT", 211},
      {kGeogcs, "32601, \"GCS\", 6326, 8901, 9102", 101},
      {kGeogcs, "4326, \"GCS\", 4326, 8901, 9102", 206},
      {kGeogcs, "4326, \"GCS\", 6326, 0, 9102", 213},
      {kSpheroid, "7030, \"S\", 6378137, 0.5", 112},
      {kSpheroid, "7030, \"S\", 6378137, 1", 112},
      {kSpheroid, "7030, \"S\", 6378137, nan", 112},
      {kSpheroid, "7030, \"S\", inf, 298.25", 111},
      {kSpheroid, "7030, \"S\", 0, 298.25", 111},
      {kSpheroid, "7030, \"S\", -nan, 298.25", 111},
      {kPrimem, "8901, \"P\", 180.5", 114},
      {kPrimem, "8901, \"P\", nan", 114},
      {kPrimem, "8901, \"P\", -inf", 114},
      {kDatum, "6326, \"D\", 6326", 214},
      {kVdatum, "6326, \"V\"", 101},
      {kGeoxyzcs, "4978, \"X\", 4326, 9001", 101},  // no code range holds geocentric systems
      {kHvc, "5500, \"H\", 0, 0", 122},
      {kChg, "4000, 32601", 101},
      {kChg, "4000", 103},
      {kDep, "4326, alive_or_not", 134},
      {kSyn, "\"S\", \"N\", T, \"context_is_16chr\"", 133},
      {kSyn, "\"S\", \"N\"", 103},
      {kProjcs, "32632, \"P\", 4326, 43006, 9001, 100001, 1, 9001", 130},
      {kProjcs, "32632, \"P\", 4326, 43006, 9001, 100006, 1", 110},
      {kProjcs, "32632, \"P\", 4326, 43006, 9102, 100001, 1", 124},
      {kProjcs, "32632, \"P\", 4326, 43006, 100001, 1", 121},
      {kProjcs, "32632, \"P\", 4326, 43499, 9001", 217},
      {kProjcs, "32632, \"P\", 4269999, 43006, 9001", 203},
      {kProjcs, "4326999, \"P\", 4326, 43006, 9001", 101},
      {kProjcs, "32632, \"P\", 4326, 43006, 9001, 100001, nan", 103},
      {kProjcs, "32632, \"P\", 4326, 43006, 9001, 100001, 1, 100001, 2", 107},
      {kProjcs, "32632, \"P\", 4326, 43006, 9001, 100001", 116},
      {kProjcs, "32632, \"P\", 4326, 43006, 9001, 100099, 1", 218},
      {kProjcs, "32632, \"P\", 4326, 43006", 103},
      {kVertcs, "5703, \"V\", 5103, 9001, 100006, 0", 119},
      {kVertcs, "5703, \"V\", 5103, 9001, 100007, 1", 120},
      {kVertcs, "5703, \"V\", 5103, 9001, 100006, 0, 100006, 1, 100007, 1", 107},
      {kVertcs, "5703, \"V\", 7030, 9001, 100006, 0, 100007, 1", 208},
      {kVertcs, "5703, \"V\", 5103, 100006, 0, 100007, 1", 121},
      {kVertcs, "5703, \"V\", 5103, 9001, 100001, 0, 100006, 0, 100007, 1", 110},
      {kVertcs, "5703, \"V\", 5103, 9001, 100006, inf, 100007, 1", 103},
      {kGeogtran, "1188, \"T\", 4269, 4326, 9603, 100040", 109},
      {kGeogtran, "1188, \"T\", 4269, 4326, 9699, 100040, 0", 215},
      {kGeogtran, "1188, \"T\", 4269, 7030, 9603, 100040, 0", 203},
      {kGeogtran, "1188, \"T\", 4269, 4326, 9603, 100006, 0", 110},
      {kGeogtran, "1188, \"T\", 4269, 4326, 9603, 100040, 0, 100040, 1", 128},
      {kGeogtran, "1188, \"T\", 4269, 4326, 9613, 100047, a, 100047, b", 128},
      {kGeogtran, "1188, \"T\", 4269, 4326, 9603, 100099, 0", 218},
      {kGeogtran, "1188, \"T\", 4269, 4326, 9603, 100040, -nan", 103},
      {kGeogtran, "4269999, \"T\", 4269, 4326, 9603", 101},
      {kVerttran, "110001, \"VT\", 0, 5703, 5702, 129616, 100060", 109},
      {kVerttran, "110001, \"VT\", 0, 5703, 5702, 129665", 123},
      {kVerttran, "110001, \"VT\", 32632, 5703, 5702, 129665", 115},
      {kVerttran, "110001, \"VT\", 0, 9001, 5702, 129616", 220},
      {kVerttran, "110001, \"VT\", 0, 5703, 9001, 129616", 221},
      {kVerttran, "110001, \"VT\", 0, 5703, 5702, 129999", 222},
      {kVerttran, "110001, \"VT\", 9001, 5703, 5702, 129616", 219},
      {kVerttran, "110001, \"VT\", 0, 5703, 5702, 129616, 100040, 0", 110},
      {kAngunit, "9102, \"Degree\", 0", 113},
      {kAngunit, "9102, \"Degree\", inf", 113},
      {kAngunit, "9102, \"Degree\", 1, \"d\"", 103},
      {kAngunit, "9001, \"Degree\", 1", 101},
      {kLinunit, "9001, \"Meter\", 1, \"m\", \"m\", \"m\", 9102", 124},
      {kLinunit, "9001, \"Meter\", 1, \"m\", \"m\", \"m\"", 103},
      {kLinunit, "9001, \"Meter\", -1", 113},
      {kAreaunit, "109401, \"Square_Meter\", 1, \"m2\", \"m2\", \"m2\", 109402", 124},
      {kAreaunit, "9001, \"Square_Meter\", 1", 101},
      {kAreainfo, "4326, datum, \"World\", \"/World\"", 115},
      {kAreainfo, "32632, geogcs, \"World\", \"/World\"", 101},
      {kAreainfo, "4326, geogcs, \"World\"", 103},
      {kMetadata, "4326, nothing, \"G\", -180, -90, 180, 90, 0, 0.0174532925199433, 2, 1262", 104},
      {kMetadata, "104001, projcs, \"G\", -180, -90, 180, 90, 0, 0.0174532925199433, 2, 1262", 101},
      {kMetadata, "4326, geogcs, \"G\", nan, -90, 180, 90, 0, 0.0174532925199433, 2, 1262", 103},
      {kMetadata, "4326, geogcs, \"G\", -180, -90, 180, 90, 0, 0.0174532925199433, 2", 103},
  };
  for (const auto &c : cases) {
    Element e;
    pe_errext_t err;
    EXPECT_EQ(read(c.kind, c.record, e, err), -1) << c.record;
    EXPECT_EQ(err.number, c.number) << c.record;
    // The reader must pass the place on unchanged, since it is what leads a user to the bad line.
    EXPECT_STREQ(err.function, "gcs.txt: 7") << c.record;
  }
}

TEST_F(PeObjeditRecords, CountArgumentCountsTheKeyword) {
  Element e;
  pe_errext_t err;
  // The return values are ignored here because BadRecordsAreRefused already checks that both
  // records are refused.
  read(kGeogcs, "GEOGCS, 4326, \"GCS\", 6326, 8901", e, err);
  // The record splits into five tokens: GEOGCS, 4326, the name, 6326 and 8901. The check accepts
  // the digit anywhere in the message.
  EXPECT_NE(std::string(err.message).find("5"), std::string::npos) << err.message;
  read(kGeogcs, "4326, \"GCS\", 6326, 8901", e, err);
  EXPECT_NE(std::string(err.message).find("3"), std::string::npos) << err.message;
}

// The text shows what reading normalises. The projected system gives 100021, 100001, the unit 9001
// and 100003 in that order, and is written with the unit first and the parameters by rising code.
// COORDSYS comes back as GEOGCS, t as TRUE, and 0 as 0.0. Fields left out are filled in: a linear
// unit with only its factor gets three empty texts and a 0.
TEST_F(PeObjeditRecords, ExactWrittenForms) {
  const struct {
    const Kind &kind;
    const char *record;
    int options;
    // Null for a record that only has to be read; its written form is then not compared.
    const char *text;
  } cases[] = {
      {kChg, "4000, 4326", 0, "GEOGCS,   4000, 4326\n"},
      {kChg, "4000, 4326", PE_OBJEDIT_OPT_NONAME | PE_OBJEDIT_OPT_ML, "  4000, 4326\n"},
      {kChg, "4000, PE_GCS_WGS_1984", PE_OBJEDIT_OPT_MACRO, "GEOGCS,   4000, PE_GCS_WGS_1984\n"},
      {kGeogcs, "COORDSYS, 4326, \"GCS_WGS_1984\", 6326, 8901, 9102", 0,
       "GEOGCS, 4326, \"GCS_WGS_1984\", 6326, 8901, 9102\n"},
      {kGeogcs, "4326, \"GCS_WGS_1984\", 6326, 8901, 9102", PE_OBJEDIT_OPT_ML,
       "GEOGCS, 4326, \\\n   \"GCS_WGS_1984\", \\\n   6326, \\\n   8901, \\\n   9102\n\n"},
      {kSpheroid, "7030, \"S\", 6378137, 0", PE_OBJEDIT_OPT_NONAME, "7030, \"S\", 6378137.0, 0.0\n"},
      {kSyn, "\"WGS84\", \"GCS_WGS_1984\", t", 0, "GEOGCS, \"WGS84\", \"GCS_WGS_1984\", TRUE, \"\"\n"},
      {kDep, "4326, discontinued", PE_OBJEDIT_OPT_NONAME, nullptr},
      {kProjcs,
       "32632, \"WGS_1984_UTM_Zone_32N\", 4326, 43006, 100021, 0, 100001, 500000, 9001, 100003, 0.9996", 0,
       "PROJCS, 32632, \"WGS_1984_UTM_Zone_32N\", 4326, 43006, 9001, 100001, 500000.0, 100003, 0.9996, "
       "100021, 0.0\n"},
      {kProjcs, "32632, \"P\", 4326, 43006, 9001, 100001, 1", PE_OBJEDIT_OPT_MACRO,
       "PROJCS, PE_PCS_WGS_1984_UTM_ZONE_32N, \"P\", PE_GCS_WGS_1984, PE_PRJ_TRANSVERSE_MERCATOR, "
       "PE_U_METER, PE_PAR_FALSE_EASTING, 1.0\n"},
      {kVertcs, "5703, \"NAVD88_height\", 5103, 100007, 1, 9001, 100006, 0", PE_OBJEDIT_OPT_ML,
       "VERTCS, 5703, \\\n   \"NAVD88_height\", \\\n   5103, \\\n   9001, \\\n   100006, 0.0, \\\n   100007, "
       "1.0\n\n"},
      {kGeogtran, "108001, \"NAD_1927_To_NAD_1983_NADCON\", 4267, 4269, 9613, 100047, conus", 0,
       "GEOGTRAN, 108001, \"NAD_1927_To_NAD_1983_NADCON\", 4267, 4269, 9613, 100047, conus\n"},
      {kVerttran, "110001, \"VT\", 0, 5703, 5702, 129616, 100060, 0.5", PE_OBJEDIT_OPT_NONAME,
       "110001, \"VT\", 0, 5703, 5702, 129616, 100060, 0.5\n"},
      {kAngunit, "9102, \"Degree\", 0.0174532925199433, \"degree\", \"degrees\", deg", 0,
       "ANGUNIT, 9102, \"Degree\", 0.0174532925199433, \"degree\", \"degrees\", deg\n"},
      {kAngunit, "9102, \"Degree\", 0.0174532925199433, \"degree\", \"degrees\", deg", PE_OBJEDIT_OPT_ML,
       "ANGUNIT, 9102, \\\n   \"Degree\", \\\n   0.0174532925199433, \\\n   \"degree\", \\\n   \"degrees\", "
       "\\\n   \"deg\"\n\n"},
      {kLinunit, "9001, \"Meter\", 1", 0, "LINUNIT, 9001, \"Meter\", 1.0, \"\", \"\", \"\", 0\n"},
      {kAreaunit, "109401, \"Square_Meter\", 1, \"square meter\", \"square meters\", \"m2\", 9001", 0,
       "AREAUNIT, 109401, \"Square_Meter\", 1.0, \"square meter\", \"square meters\", \"m2\", 9001\n"},
      {kAreainfo, "4326, geogcs, \"World\", \"/World/WGS 84\"", 0,
       "AREAINFO, 4326, \"geogcs\", \"World\", \"/World/WGS 84\"\n"},
      {kMetadata, "4326, geogcs, \"GCS_WGS_1984\", -180, -90, 180, 90, 0, 0.0174532925199433, 2, 1262", 0,
       "METADATA, 4326, geogcs, \"GCS_WGS_1984\", -180.0, -90.0, 180.0, 90.0, 0.0, 0.0174532925199433, 2.0, "
       "1262\n"},
      {kMetadata, "4326, geogcs, \"GCS_WGS_1984\", -180, -90, 180, 90, 0, 0.0174532925199433, 2, 1262",
       PE_OBJEDIT_OPT_ML,
       "METADATA, 4326, \\\n   geogcs, \\\n   \"GCS_WGS_1984\", \\\n   -180.0, -90.0, \\\n   180.0, 90.0, "
       "\\\n   0.0, "
       "\\\n   0.0174532925199433, \\\n   2.0, \\\n   1262\n\n"},
  };
  for (const auto &c : cases) {
    Element e;
    pe_errext_t err;
    // A failure here ends the whole test, not just this case, as an element that was refused has
    // nothing meaningful to write.
    ASSERT_EQ(read(c.kind, c.record, e, err), 0) << c.record << ": " << err.message;
    if (c.text) {
      EXPECT_EQ(write(c.kind, e, c.options), c.text) << c.record;
    }
  }
}

// Several records are chosen to be hard to print. The prime meridian -179.99999999999997 is the
// double next to -180, so printing it with 15 digits would read back as -180. Names with commas
// need their quotes, and the projected system mixes its unit in with unsorted parameters.
TEST_F(PeObjeditRecords, EveryWriterOptionReadsBack) {
  const struct {
    const Kind &kind;
    const char *record;
  } cases[] = {
      {kVdatum, "5103, \"North_American_Vertical_Datum_1988\""},
      {kDatum, "6326, \"D_WGS_1984, with a comma\", 7030"},
      {kPrimem, "8901, \"Greenwich\", -179.99999999999997"},
      {kSpheroid, "7030, \"WGS_1984\", 6378137, 298.257223563"},
      {kSpheroid, "7035, \"Sphere\", 6371000, 0"},
      {kSpheroid, "7036, \"Nearly_sphere\", 6371000, 1e20"},  // tiny flattening keeps its inverse
      {kGeogcs, "4326, \"GCS_WGS_1984\", 6326, 8901, 9102"},
      {kHvc, "5500, \"H\", 4326, 0"},
      {kChg, "4000, 4326"},
      {kDep, "4326, 4"},
      {kSyn, "\"WGS84\", \"GCS_WGS_1984\", FALSE, \"ctx\""},
      {kProjcs,
       "32632, \"UTM, 32N\", 4326, 43006, 100001, 500000, 9001, 100002, 0, 100010, 9, 100003, 0.9996"},
      {kVertcs, "5703, \"NAVD88_height\", 5103, 9001, 100006, 0.25, 100007, -1"},
      {kGeogtran,
       "1188, \"NAD_1983_To_WGS_1984_1\", 4269, 4326, 9603, 100040, 0.1, 100041, -0.2, 100042, 0.3"},
      {kGeogtran, "108001, \"NADCON\", 4267, 4269, 9613, 100047, conus"},
      {kVerttran, "110001, \"VT\", 4326, 5703, 5702, 129665, 100047, geoid12b"},
      {kAngunit, "9102, \"Degree\", 0.0174532925199433, \"degr\u00e9\", \"degrees\", deg"},
      {kAngunit, "9101, \"Radian\", 1"},
      {kLinunit, "9001, \"Meter\", 1, \"meter\", \"meters\", \"m\", 109401"},
      {kAreaunit, "109401, \"Square_Meter\", 1, \"square meter\", \"square meters\", \"m\u00b2\", 9001"},
      {kAreainfo, "32632, projcs, \"UTM 32N\", \"/Projected/UTM, WGS 84\""},
      {kMetadata, "4326, geogcs, \"GCS_WGS_1984\", -180, -90, 180, 90, 0, 0.0174532925199433, 2, 1262"},
  };
  // Each option runs alone and then all three together. Macro names test the reader as well, since
  // it must turn them back into the same codes.
  const int options[] = {0, PE_OBJEDIT_OPT_MACRO, PE_OBJEDIT_OPT_ML, PE_OBJEDIT_OPT_NONAME,
                         PE_OBJEDIT_OPT_MACRO | PE_OBJEDIT_OPT_ML | PE_OBJEDIT_OPT_NONAME};
  for (const auto &c : cases) {
    Element first;
    pe_errext_t err;
    ASSERT_EQ(read(c.kind, c.record, first, err), 0) << c.record << ": " << err.message;
    for (int opt : options) {
      const std::string text = write(c.kind, first, opt);
      // A new element for every option, so that nothing left from the previous read can hide a
      // field the text failed to carry.
      Element again;
      // The multi-line option spreads a record over several lines, but read() takes a single one,
      // so the lines are joined first.
      ASSERT_EQ(read(c.kind, logical(text), again, err), 0) << text << ": " << err.message;
      // Compares every byte, header and unused tail included, so numbers must come back bit for
      // bit and not merely close.
      EXPECT_EQ(std::memcmp(first.bytes, again.bytes, sizeof first.bytes), 0)
          << c.record << " / " << opt << "\n"
          << text;
    }
  }
}

}  // namespace
