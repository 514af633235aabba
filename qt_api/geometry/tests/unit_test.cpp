// Units of measure: the class a well-known id makes, conversions and their
// failures, equality by id, factors against PROJ's unit table
// (tests/data/proj_linear_units.txt, `proj -lu`) and the services' names.
#include "qt_api/geometry/unit.h"
#include "qt_api/spatial_reference.h"
#include "test_data_dir.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Gavlin;

TEST(PublicUnit, CreateDecidesTheClassByWkid)
{
  // The last rows are ids for which create makes no unit and returns null; some lie right beside
  // ids that do make one.
  struct Case {
    int wkid;
    const char* class_name; // nullptr: no unit
    UnitType type;
  };
  const Case cases[] = {
      {9001, "Gavlin::LinearUnit", UnitTypeLinear},
      {9036, "Gavlin::LinearUnit", UnitTypeLinear},
      {9002, "Gavlin::LinearUnit", UnitTypeLinear},
      {109008, "Gavlin::LinearUnit", UnitTypeLinear},
      {9102, "Gavlin::AngularUnit", UnitTypeAngular},
      {9101, "Gavlin::AngularUnit", UnitTypeAngular},
      {109404, "Gavlin::AreaUnit", UnitTypeArea},
      {109405, "Gavlin::AreaUnit", UnitTypeArea},
      {9004, nullptr, UnitTypeNoType},
      {9100, nullptr, UnitTypeNoType},
      {0, nullptr, UnitTypeNoType},
      {109400, nullptr, UnitTypeNoType},
      {9107, nullptr, UnitTypeNoType},
      {109001, nullptr, UnitTypeNoType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wkid);
    // Without a parent the new unit belongs to the caller.
    std::unique_ptr<Unit> u(Unit::create(c.wkid));
    if (!c.class_name) {
      EXPECT_EQ(u, nullptr);
      // There is no object to ask for its class, so the checks below must be skipped.
      continue;
    }
    ASSERT_NE(u, nullptr);
    // The Qt meta object gives the class actually created, although the pointer is to the base.
    EXPECT_STREQ(u->metaObject()->className(), c.class_name);
    EXPECT_EQ(u->unitType(), c.type);
    EXPECT_EQ(u->wkid(), c.wkid);
  }
  QObject owner;
  // With a parent given, the unit is a child of owner and is deleted with it, so it must not be
  // held by a unique_ptr as well.
  EXPECT_EQ(Unit::create(9001, &owner)->parent(), &owner);
}

TEST(PublicUnit, ConversionsAndTheirFailures)
{
  LinearUnit meter(9001), kilometer(9036);
  AngularUnit degree(9102);
  EXPECT_DOUBLE_EQ(Unit::convertUnits(1.0, &meter, &kilometer), 0.001);
  // A failed conversion answers 0.0 for a single value and an empty list for a list, be it for
  // units of different types or for a missing unit. A result of 0.0 alone therefore does not tell
  // failure from a converted zero.
  EXPECT_EQ(Unit::convertUnits(1.0, &meter, &degree), 0.0);
  EXPECT_EQ(Unit::convertUnits(1.0, nullptr, &kilometer), 0.0);
  EXPECT_EQ(Unit::convertUnits(1.0, &meter, nullptr), 0.0);
  EXPECT_TRUE(Unit::convertUnits(QList<double>{1, 2}, nullptr, &meter).isEmpty());
  // Values are converted one by one in order, and the sign is kept: -500 m becomes -0.5 km.
  const QList<double> km = Unit::convertUnits(QList<double>{1000, 2500, -500}, &meter, &kilometer);
  ASSERT_EQ(km.size(), 3);
  EXPECT_DOUBLE_EQ(km[0], 1.0);
  EXPECT_DOUBLE_EQ(km[1], 2.5);
  EXPECT_DOUBLE_EQ(km[2], -0.5);
  EXPECT_EQ(kilometer.conversionFactor(&kilometer), 1.0);
  EXPECT_EQ(kilometer.conversionFactor(nullptr), 0.0);
  EXPECT_EQ(kilometer.conversionFactor(&degree), 0.0);
  EXPECT_DOUBLE_EQ(degree.convertToRadians(180), M_PI);
  EXPECT_DOUBLE_EQ(degree.convertFromRadians(M_PI), 180.0);
  AreaUnit square_km(109414);
  EXPECT_DOUBLE_EQ(square_km.convertToSquareMeters(1), 1e6);

  LinearUnit foot(9002);
  EXPECT_DOUBLE_EQ(foot.convertToMeters(1.0), 0.3048);
  EXPECT_DOUBLE_EQ(foot.convertFromMeters(foot.convertToMeters(1.0)), 1.0);
  EXPECT_EQ(foot.abbreviation(), QStringLiteral("ft"));
  EXPECT_EQ(foot.pluralDisplayName(), QStringLiteral("Feet"));
  EXPECT_EQ(foot.name(), QStringLiteral("Foot"));
}

TEST(PublicUnit, EqualExactlyWhenWkidsAreEqual)
{
  EXPECT_TRUE(LinearUnit(9001) == LinearUnit(9001));
  // The constructor accepts an id of another type, which lets two classes share one id here.
  EXPECT_TRUE(LinearUnit(9102) == AngularUnit(9102)) << "the class does not matter";
  EXPECT_FALSE(LinearUnit(9001) == LinearUnit(9002));
  // Cloning through the base pointer keeps the derived class, and the caller owns the copy.
  std::unique_ptr<Unit> copy(AngularUnit(9102).clone());
  EXPECT_STREQ(copy->metaObject()->className(), "Gavlin::AngularUnit");
  EXPECT_EQ(copy->wkid(), 9102);
}

TEST(PublicUnit, LinearFactorsAgreeWithProj)
{
  // PROJ abbreviation -> unit id; PROJ's Indian units are of another year
  // and its decimetre line is not a factor of 0.1, so they are left out.
  const QMap<QString, int> wkid_of{{"mm", 109007},  {"cm", 109006}, {"m", 9001},       {"ft", 9002},
                                   {"us-ft", 9003}, {"fath", 9014}, {"kmi", 9030},     {"us-ch", 9033},
                                   {"km", 9036},    {"mi", 9093},   {"yd", 9096},      {"ch", 9097},
                                   {"link", 9098},  {"in", 109008}, {"us-in", 109009}, {"us-yd", 109002}};
  QFile file(QStringLiteral(GAVLIN_GEOMETRY_TEST_DATA "/proj_linear_units.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  int checked = 0;
  while (!file.atEnd()) {
    // The first field is the abbreviation and the second the factor to metres. Trimming comes
    // before the split, or a leading blank would give an empty first field.
    const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(QRegularExpression("\\s+"));
    if (f.size() < 2 || !wkid_of.contains(f[0]))
      continue;
    SCOPED_TRACE(f[0].toStdString());
    LinearUnit u(wkid_of[f[0]]);
    const double expected = f[1].toDouble();
    // The tolerance grows with the factor, so small and large units are held to the same relative
    // precision; for the foot it is about 3e-13.
    EXPECT_NEAR(u.unitToBaseFactor(), expected, expected * 1e-12);
    ++checked;
  }
  // Lines without a known abbreviation are skipped silently, so this count is what fails when the
  // table lacks one of the mapped units.
  EXPECT_EQ(checked, wkid_of.size());
}

TEST(PublicUnit, ServiceUnitNames)
{
  // A name's place in the array is its enum value, so the order must follow the enum, and the loop
  // bound of 13 must follow the array.
  const char* names[] = {"wexoUnknownUnits", "wexoInches",         "wexoPoints",      "wexoFeet",        "wexoYards",
                         "wexoMiles",        "wexoNauticalMiles",  "wexoMillimeters", "wexoCentimeters", "wexoMeters",
                         "wexoKilometers",   "wexoDecimalDegrees", "wexoDecimeters"};
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(Unit::WexoUnitToString(static_cast<WexoUnit>(i)), QString::fromLatin1(names[i]));
    EXPECT_EQ(Unit::StringToWexoUnit(QString::fromLatin1(names[i])), static_cast<WexoUnit>(i));
  }
  EXPECT_EQ(Unit::StringToWexoUnit("wexoMeters"), WexoUnitMeters);
  // Names are matched with their case; an unmatched or empty string gives the unknown unit.
  EXPECT_EQ(Unit::StringToWexoUnit("WexoMeters"), WexoUnitUnknown);
  EXPECT_EQ(Unit::StringToWexoUnit(""), WexoUnitUnknown);
  EXPECT_EQ(Unit::WexoUnitToString(WexoUnitDecimeters), QStringLiteral("wexoDecimeters"));
  // Values just outside the enum, 13 and -1, give a null string and not the name of the unknown
  // unit.
  EXPECT_TRUE(Unit::WexoUnitToString(static_cast<WexoUnit>(13)).isNull());
  EXPECT_TRUE(Unit::WexoUnitToString(static_cast<WexoUnit>(-1)).isNull());
}

TEST(PublicUnit, UnitOfASpatialReference)
{
  EXPECT_EQ(LinearUnit(SpatialReference(3857)).wkid(), 9001);
  const AngularUnit degree{SpatialReference(4326)};
  EXPECT_EQ(degree.wkid(), 9102);
  EXPECT_EQ(degree.unitType(), UnitTypeAngular);
  // Braces are needed: with parentheses this line would declare a function. A unit made from an
  // empty spatial reference still exists, but with id -1, no type and a factor of 0.
  const LinearUnit none{SpatialReference()};
  EXPECT_EQ(none.wkid(), -1);
  EXPECT_EQ(none.unitType(), UnitTypeNoType);
  EXPECT_EQ(none.unitToBaseFactor(), 0.0);
}
