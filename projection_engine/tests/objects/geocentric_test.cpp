// Geocentric (X, Y, Z) systems as complete objects: construction failures,
// identity and companions, the writer's options and fit rule, and the reader's
// refusals.
#include "../support/pe_owner.h"
#include "pe/pe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char *kGcs =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
const char *kPcs =
    "PROJCS[\"WGS_1984_Web_Mercator\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    "PROJECTION[\"Mercator\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",0.0],UNIT[\"Meter\",1.0]]";
// Spelled exactly as the writer prints it, since WriterOptionsAndFit compares the output with this
// text character by character.
const std::string kXyz = std::string("GEOXYZCS[\"WGS_1984_Geocentric\",") + kGcs + ",UNIT[\"Meter\",1.0]]";

// Expects a zero-terminated string and copies it unit by unit, so that gtest can compare it with
// u"" literals.
std::u16string u16(const pe_uchar *s) {
  std::u16string r;
  while (*s) r += static_cast<char16_t>(*s++);
  return r;
}

TEST(PeGeocentric, ConstructorRefusesWrongParts) {
  pe_test::Owner own;
  pe_errext_t err;
  pe_projcs_t *pcs = own(pe_projcs_from_string(kPcs));
  ASSERT_NE(pcs, nullptr);
  pe_unit_t *m = own(pe_linunit_new("Meter", 1.0));
  // The cast gets a projected system past the compiler, so the constructor has to recognise the
  // wrong kind at run time. It answers with 331, the same number as for a null pointer.
  EXPECT_EQ(pe_geoxyzcs_new_errext("X", reinterpret_cast<pe_geogcs_t *>(pcs), m, &err), nullptr);
  EXPECT_EQ(err.number, 331);
  EXPECT_EQ(pe_geoxyzcs_new_errext("X", nullptr, m, &err), nullptr);
  EXPECT_EQ(err.number, 331);
  pe_geogcs_t *gcs = own(pe_geogcs_from_string(kGcs));
  pe_unit_t *deg = own(pe_angunit_new("Degree", 0.0174532925199433));
  // An angular unit has the same C type as a linear one, so this too is found only at run time.
  // Reading 323 after 331 also shows that the call starts the record afresh: a record keeps the
  // first of two equally severe reports.
  EXPECT_EQ(pe_geoxyzcs_new_errext("X", gcs, deg, &err), nullptr);
  EXPECT_EQ(err.number, 323);
}

TEST(PeGeocentric, NewObjectIdentityAndCompanions) {
  pe_test::Owner own;
  pe_errext_t err;
  const std::string long_name(85, 'n');
  // The two parts are not wrapped in own, because on success they belong to the new object. In the
  // refused calls above they stay with the caller, which is why m can be passed again.
  pe_geoxyzcs_t *x = own(pe_geoxyzcs_new_errext(long_name.c_str(), pe_geogcs_from_string(kGcs),
                                                pe_linunit_new("Meter", 1.0), &err));
  ASSERT_NE(x, nullptr);
  // An overlong name does not stop construction: 85 characters are cut to 79, and the record
  // carries 354 beside a valid object.
  EXPECT_EQ(err.number, 354);
  char name[PE_NAME_LEN];
  EXPECT_EQ(std::strlen(pe_geoxyzcs_name(x, name)), 79u);
  EXPECT_STREQ(pe_geoxyzcs_orig_name(x, name), "");
  EXPECT_EQ(pe_geoxyzcs_type(x), 4);
  // Until a code is set it reads as -1, and no authority exists.
  EXPECT_EQ(pe_geoxyzcs_code(x), -1);
  EXPECT_EQ(pe_geoxyzcs_dbid(x), 0);
  EXPECT_EQ(pe_geoxyzcs_status(x), 1);
  EXPECT_EQ(pe_geoxyzcs_authority(x), nullptr);

  pe_geoxyzcs_code_set(x, 4978, 0, "EPSG", "8.2.6");
  // The object keeps this pointer and hands out the same one on the next call, so it is not given
  // to own.
  pe_authority_t *a = pe_geoxyzcs_authority(x);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(pe_geoxyzcs_authority(x), a);  // kept, not made again
  EXPECT_EQ(pe_authority_authcode(a), 4978);
  EXPECT_STREQ(pe_authority_name(a, name), "EPSG");

  // Codes do not take part in equality; the clone keeps them.
  pe_geoxyzcs_t *c = own(pe_geoxyzcs_clone(x));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pe_geoxyzcs_code(c), 4978);
  // Gives the clone a different code from x, so the equality below holds only if codes are
  // ignored.
  pe_geoxyzcs_code_set(c, 1234, 0, "EPSG", "");
  EXPECT_EQ(pe_geoxyzcs_eq(x, c), 1);

  const pe_uchar shown[] = {'E', 'C', 'E', 'F', 0};
  // The display name passes to x here and must not be freed by the test.
  pe_geoxyzcs_dispname_set(x, pe_dispname_new_u(shown));
  // The extended form joins both names: "ECEF", " (", 79 characters and ")" make 86, more than a
  // single name may hold.
  pe_uchar out[PE_NAME_LEN * 3];
  EXPECT_EQ(u16(pe_geoxyzcs_uname(x, out)), u"ECEF");
  pe_geoxyzcs_name(x, name);
  EXPECT_EQ(u16(pe_geoxyzcs_uname_ext(x, 2, out)), u"ECEF (" + std::u16string(name, name + 79) + u")");
  // Null removes the display name, after which pe_geoxyzcs_uname falls back to the 79-character
  // name.
  pe_geoxyzcs_uname_set(x, nullptr);
  EXPECT_EQ(pe_geoxyzcs_dispname(x), nullptr);
  EXPECT_EQ(u16(pe_geoxyzcs_uname(x, out)).size(), 79u);
}

TEST(PeGeocentric, WriterOptionsAndFit) {
  pe_test::Owner own;
  pe_geoxyzcs_t *x = own(pe_geoxyzcs_from_string(kXyz.c_str()));
  ASSERT_NE(x, nullptr);
  // A system read from text has status 2, whereas one built from parts has 1.
  EXPECT_EQ(pe_geoxyzcs_status(x), 2);
  char buf[PE_BUFFER_MAX];
  EXPECT_STREQ(pe_geoxyzcs_to_string(x, buf), kXyz.c_str());

  pe_geoxyzcs_code_set(x, 4978, 0, "EPSG", "");
  const pe_gcs_extent_t world = {-180.0, -90.0, 180.0, 90.0, 0.0, 0.0174532925199433};
  pe_geoxyzcs_metadata_set(x, pe_metadata_new("World", &world, 1.0, 1262));
  // Flag 0x1 adds the authority. The metadata is written without a flag and is left out only when
  // 0x4000 is set, as the 0x4001 call shows.
  const std::string with_auth = pe_geoxyzcs_to_string_ext(x, 0x1, buf);
  const std::string last = "],AUTHORITY[\"EPSG\",4978]]";  // after every other part
  // Guards the subtraction below: on a shorter text the unsigned difference would wrap around and
  // substr would throw.
  ASSERT_GE(with_auth.size(), last.size());
  EXPECT_EQ(with_auth.substr(with_auth.size() - last.size()), last);
  EXPECT_NE(with_auth.find("METADATA["), std::string::npos);
  EXPECT_EQ(std::string(pe_geoxyzcs_to_string_ext(x, 0x4001, buf)).find("METADATA["), std::string::npos);

  // Too small a buffer: empty text and the full length, also when the text
  // would fill the buffer without room for its terminator.
  ASSERT_EQ(pe_geoxyzcs_to_string_len(x, 0, -1, buf), 0);
  const int full = static_cast<int>(std::strlen(buf));
  char small[PE_BUFFER_MAX];
  for (int size : {10, full}) {
    // Old content is put in first, so an empty string afterwards proves that the writer cleared
    // the buffer.
    std::strcpy(small, "junk");
    EXPECT_EQ(pe_geoxyzcs_to_string_len(x, 0, size, small), full) << size;
    EXPECT_STREQ(small, "") << size;
  }
  // One byte more than the text, for the terminator, is the smallest size that fits.
  EXPECT_EQ(pe_geoxyzcs_to_string_len(x, 0, full + 1, small), 0);
  // A null buffer or an object of another kind gives -1, which keeps misuse apart from a text that
  // is merely too long.
  EXPECT_EQ(pe_geoxyzcs_to_string_len(x, 0, 10, nullptr), -1);
  pe_unit_t *not_xyz = own(pe_linunit_new("Meter", 1.0));
  EXPECT_EQ(pe_geoxyzcs_to_string_len(reinterpret_cast<pe_geoxyzcs_t *>(not_xyz), 0, 10, small), -1);

  // The XML form reads back to an equal object with its code.
  pe_geoxyzcs_t *r = own(pe_geoxyzcs_from_string(pe_geoxyzcs_to_string_ext(x, 0x2000 | 0x1, buf)));
  ASSERT_NE(r, nullptr) << buf;
  EXPECT_EQ(pe_geoxyzcs_eq(x, r), 1);
}

TEST(PeGeocentric, ReaderRefusals) {
  const std::string head = "GEOXYZCS[\"G\",";
  // Blanks alone count as empty text. The numbers tell a missing part from a repeated one: 438 and
  // 409 for the unit, 433 and 406 for the geographic system. A wrong outer keyword gives 466,
  // while an unknown inner element such as FOO is skipped.
  const struct {
    std::string text;
    int number;  // 0: accepted
  } cases[] = {
      {"", 456},
      {"   ", 456},
      {head + kGcs + "]", 438},
      {head + "UNIT[\"Meter\",1.0]]", 433},
      {head + kGcs + "," + kGcs + ",UNIT[\"Meter\",1.0]]", 406},
      {head + kGcs + ",UNIT[\"Meter\",1.0],UNIT[\"Meter\",1.0]]", 409},
      {"GEOGXYZ[\"G\"," + std::string(kGcs) + ",UNIT[\"Meter\",1.0]]", 466},
      {head + kGcs + ",FOO[\"bar\",1],UNIT[\"Meter\",1.0]]", 0},
  };
  for (const auto &c : cases) {
    pe_errext_t err;
    pe_geoxyzcs_t *x = pe_geoxyzcs_from_string_errext(c.text.c_str(), &err);
    if (c.number == 0) {
      EXPECT_NE(x, nullptr) << c.text << ": " << err.message;
    } else {
      EXPECT_EQ(x, nullptr) << c.text;
      EXPECT_EQ(err.number, c.number) << c.text;
    }
    // Runs for refused texts as well, where x is null.
    pe_geoxyzcs_del(x);
  }
}

}  // namespace
