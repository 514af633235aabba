// The wrapper classes: a wrapper pointer is the engine object, the members
// forward to the engine, and the factory, code-change, list, extent,
// transformation and geodesy classes give the engine's answers.
#include "../database/db_test_support.h"
#include "internal/ellipsoid.h"
#include "pe/geodesy.h"
#include "pe/pe_factory_wrappers.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_geogcs.h"

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

using namespace WEXO_Torvik_PE;

// Checks that a wrapper class adds nothing to the engine object it stands for: same address, same
// answers, and one Delete that ends both. The static assertions guard the layout that makes the
// pointer casts possible, and the fixture initializes the factory before each of its tests. The
// tests then build objects through PeFactory or fromArgs, compare results with known codes and
// numbers or with direct engine calls, and release what they still own. Components handed to a
// successful constructor are released through the object that took them, so the order of
// construction decides which Delete calls are due.
static_assert(std::is_empty<PeGeogcs>::value && std::is_empty<PeObject>::value &&
                  std::is_empty<PeLinunit>::value,
              "wrappers carry no data");
// A virtual function would make the class expect a hidden pointer at the start of the object,
// which an engine structure does not have.
static_assert(!std::is_polymorphic<PeProjcs>::value, "wrappers have no virtual functions");

class Wrappers : public CleanStack {
 protected:
  // The base SetUp is overridden here, so it has to be called by hand; the factory is initialized
  // after it.
  void SetUp() override {
    CleanStack::SetUp();
    PeFactory::initialize(nullptr);
  }
};

TEST_F(Wrappers, APointerIsTheEngineObject) {
  pe_geogcs_t *g = pe_factory_geogcs(4326);
  ASSERT_NE(g, nullptr);
  auto *p = reinterpret_cast<struct_t *>(g);
  PeGeogcs *w = PeGeogcs::fromObjptr(p);
  // Both sides are cast to void pointers to compare bare addresses: fromObjptr must not allocate
  // or wrap anything.
  EXPECT_EQ(static_cast<void *>(w), static_cast<void *>(g));
  EXPECT_EQ(static_cast<PeObject *>(w)->getObj(), p);
  // The conversion to a base class must not move the pointer either, since the base would then
  // look at the wrong place in the engine object.
  PeCoordsys *cs = w;
  EXPECT_EQ(static_cast<void *>(cs), static_cast<void *>(g));
  char buf[PE_BUFFER_MAX];
  EXPECT_STREQ(w->getName(buf), "GCS_WGS_1984");
  EXPECT_EQ(w->getCode(), 4326);
  EXPECT_EQ(w->getType(), 1);
  EXPECT_EQ(w->getStatus(), 4);
  // With start position 0, rfind can match at the very beginning only, so this is a prefix test.
  EXPECT_EQ(std::string(w->toString(buf)).rfind("GEOGCS[\"GCS_WGS_1984\"", 0), 0u);
  EXPECT_EQ(w->getDatum()->getSpheroid()->getAxis(), 6378137.0);
  EXPECT_EQ(w->getUnit()->getUnitFactor(), 0.017453292519943295);
  EXPECT_STREQ(w->getAuth()->getName(buf), "EPSG");
  PeGeogcs *copy = w->clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(w->isEqual(copy));
  // The casts choose between the overloads of isEqual; each of the three must find the copy equal.
  EXPECT_TRUE(w->isEqual(static_cast<PeObject *>(copy)));
  EXPECT_TRUE(w->isEqual(static_cast<PeCoordsys *>(copy)));
  copy->Delete();
  // This frees g as well, because w and g are one object. The clone is separate and needs its own
  // Delete.
  w->Delete();
}

TEST_F(Wrappers, NullArgumentsAndFixedAnswers) {
  PeGeogcs *g = PeFactory::geogcs(4326);
  PeLinunit *m = PeFactory::linunit(9001);
  PeAngunit *d = PeFactory::angunit(9102);
  ASSERT_TRUE(g && m && d);
  // A bare nullptr would fit several overloads, so the cast names the one under test.
  EXPECT_FALSE(g->isEqual(static_cast<PeGeogcs *>(nullptr)));
  EXPECT_FALSE(g->isEqual(static_cast<PeObject *>(nullptr)));
  EXPECT_FALSE(m->isEqual(static_cast<PeUnit *>(nullptr)));
  EXPECT_FALSE(static_cast<PeObject *>(g)->isEqual(nullptr));
  // NaN is the answer for a missing unit. It compares unequal even to itself, so the check needs
  // isnan.
  EXPECT_TRUE(std::isnan(PeLinunit::getLinunitConversionFactor(nullptr, m)));
  EXPECT_TRUE(std::isnan(PeLinunit::getLinunitConversionFactor(m, nullptr)));
  EXPECT_TRUE(std::isnan(PeAreaunit::getAreaunitConversionFactor(nullptr, nullptr)));
  EXPECT_TRUE(std::isnan(PeAngunit::getAngunitConversionFactor(d, nullptr)));
  // The unit converted from comes first: one unit of code 9002 is 0.3048 units of code 9001.
  EXPECT_DOUBLE_EQ(PeLinunit::getLinunitConversionFactorFromCodes(9002, 9001), 0.3048);
  // The same code that linunitToAreaunit gives for this unit in FactoryAndCodeChanges.
  EXPECT_EQ(m->getRefcode(), 109404);
  PeAuthority *a = PeAuthority::fromArgs("EPSG", 4326, "8.2.6");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getAuth(), nullptr);
  // Passing the authority to itself must leave it usable: the version is still read afterwards and
  // a single Delete follows.
  a->setAuth(a);
  char buf[80];
  EXPECT_STREQ(a->getVersion(buf), "8.2.6");
  a->Delete();
  EXPECT_EQ(PeFactory::getType(nullptr), 0);
  EXPECT_EQ(PeFactory::getCode(nullptr), 0);
  EXPECT_EQ(PeFactory::getAuthority(nullptr), nullptr);
  d->Delete();
  m->Delete();
  g->Delete();
}

// Ownership moves upward in this chain: the datum takes the spheroid, the geographic system takes
// datum, prime meridian and unit, and the projected system takes that system with projection,
// parameters and unit. Hence p->Delete() is the one release for all of them.
TEST_F(Wrappers, ConstructorsTakeTheirComponents) {
  PeSpheroid *s = PeSpheroid::fromArgs("My_Spheroid", 6378137.0, 1 / 298.257223563);
  ASSERT_NE(s, nullptr);
  // The squared eccentricity follows from the flattening f as f * (2 - f): with f = 1 /
  // 298.257223563 that is about 0.00670562 - 0.00001124 = 0.00669438.
  EXPECT_NEAR(s->getESquared(), PeDefs::PE_WGS84_E2, 1e-15);
  PeDatum *dat = PeDatum::fromArgs("D_My_Datum", s);
  PePrimem *pm = PePrimem::fromArgs("Greenwich", 0.0);
  PeAngunit *unit = PeAngunit::fromArgs("Degree", 0.0174532925199433);
  ASSERT_TRUE(dat && pm && unit);
  // A failed construction leaves the components with the caller.
  EXPECT_EQ(PeGeogcs::fromArgs("Broken", nullptr, pm, unit), nullptr);
  PeGeogcs *g = PeGeogcs::fromArgs("My_GCS", dat, pm, unit);
  ASSERT_NE(g, nullptr);
  // The same address shows that the datum was taken over, not copied, so dat must not be deleted
  // separately from here on.
  EXPECT_EQ(static_cast<void *>(g->getDatum()), static_cast<void *>(dat));
  EXPECT_EQ(PeFactory::validateCodes(g), 3);  // the system, its datum and its spheroid have no code

  PeProjection *prj = PeProjection::fromArgs("Transverse_Mercator");
  ASSERT_NE(prj, nullptr);
  EXPECT_EQ(prj->getCode(), 43006);
  // The position in this array is the parameter's own index, as getIndex() confirms for
  // Scale_Factor at 5. Positions not set below stay null, and construction accepts that.
  PeParameter *parms[16] = {};
  parms[0] = PeParameter::fromArgs("False_Easting", 500000.0);
  parms[2] = PeParameter::fromArgs("Central_Meridian", -93.0);
  parms[5] = PeParameter::fromArgs("Scale_Factor", 0.9996);
  EXPECT_EQ(parms[5]->getIndex(), 5);
  PeLinunit *meter = PeLinunit::fromArgs("Meter", 1.0);
  PeProjcs *p = PeProjcs::fromArgs("My_UTM", g, prj, parms, meter);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getParameters()[2]->getValue(), -93.0);
  EXPECT_EQ(static_cast<void *>(p->getGeogcs()), static_cast<void *>(g));
  EXPECT_TRUE(p->loadConstants());
  EXPECT_EQ(p->getConstStatus(), 1);
  PeProjcs *utm = PeFactory::projcs(32615);
  ASSERT_NE(utm, nullptr);
  PeProjcs *utm2 = PeFactory::projcs(32615);
  EXPECT_FALSE(p->isEqual(utm));
  EXPECT_FALSE(p->isEqualNoName(utm));  // on another geographic system
  // Two factory calls give two separate objects, which compare equal by content and each need a
  // Delete.
  EXPECT_TRUE(utm->isEqualNoName(utm2));
  EXPECT_FALSE(utm->isEqualNoName(nullptr));
  utm2->Delete();
  utm->Delete();
  p->Delete();

  PeMethod *ntv2 = PeMethod::fromArgs("ntv2");
  ASSERT_NE(ntv2, nullptr);
  EXPECT_EQ(ntv2->getCode(), 9615);
  ntv2->Delete();
  EXPECT_EQ(PeMethod::fromArgs("No_Such_Method"), nullptr);

  // The corners are given as left longitude, lower latitude, right longitude, upper latitude, so
  // getRLon below answers the third value, 10. The box lives on the stack, so the metadata must
  // not try to free it.
  PeGCSExtent box(-10, -5, 10, 5);
  PeMetadata *md = PeMetadata::fromArgs("Box", &box, 2.5, 0);
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->getAccuracy(), 2.5);
  EXPECT_EQ(md->getGCSExtent()->getRLon(), 10.0);
  md->Delete();
}

TEST_F(Wrappers, FactoryAndCodeChanges) {
  PeGeogcs *g = PeFactory::geogcs(4326);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(PeFactory::getCode(g), 4326);
  EXPECT_EQ(PeFactory::getType(g), 1);
  g->Delete();
  // 0x4000 is the type that KindNamesAreTheEngines pairs with PE_NAME_PROJECTION. The 76 has to
  // follow when the number of projections the factory counts changes.
  EXPECT_EQ(PeFactory::count(0x4000), 76);
  // The lookup name carries a PE_ prefix that the object's own name, GCS_WGS_1984, does not have.
  PeObject *o = PeFactory::fromName(0x1, "PE_GCS_WGS_1984");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->getCode(), 4326);
  o->Delete();
  PeProjcs *wm = PeFactory::projcs(102100);
  ASSERT_NE(wm, nullptr);
  // Asking with the replaced code 102100 gives an object that carries the newer code 3857, in line
  // with the code change queried below.
  EXPECT_EQ(wm->getCode(), 3857);
  wm->Delete();

  PeFactoryCodechange fresh;
  EXPECT_EQ(fresh.getType(), 0);
  EXPECT_EQ(fresh.getCode(), 0);
  EXPECT_STREQ(fresh.getAuthName(), "");
  EXPECT_STREQ(fresh.getAuthVer(), "");
  PeFactoryCodechange older, newer;
  // Type 2 is the projected system. Both records are filled by reference, and 0 means that a
  // change was found.
  ASSERT_EQ(PeFactoryCodechange::queryChange(2, 102100, older, newer), 0);
  EXPECT_EQ(older.getCode(), 102100);
  EXPECT_EQ(newer.getCode(), 3857);
  EXPECT_STREQ(newer.getAuthName(), "EPSG");
  EXPECT_EQ(PeFactoryCodechange::queryChangeForNew(2, 102100, older, newer), 0);
  // 102100 is the older side of its change, so looking for something that was replaced by it finds
  // nothing and gives -1.
  EXPECT_EQ(PeFactoryCodechange::queryChangeForOld(2, 102100, older, newer), -1);

  PeLinunit *m = PeFactory::linunit(9001);
  PeAreaunit *sq = PeFactory::linunitToAreaunit(m);
  ASSERT_NE(sq, nullptr);
  EXPECT_EQ(sq->getCode(), 109404);
  // The area unit is a new object; the linear unit it was made from stays with the caller.
  sq->Delete();
  m->Delete();
}

TEST_F(Wrappers, TransformationLists) {
  PeGeogcs *a = PeFactory::geogcs(4267), *b = PeFactory::geogcs(4326);
  ASSERT_TRUE(a && b);
  PeGCSExtent box(-100, 30, -90, 40);
  // The count goes in and comes out through the same variable, so it must be set before the call.
  PeInteger count = 3;
  PeGTlistExtendedEntry *list = PeGTlistExtended::getGTlist(a, b, 2, 0x2, &box, &count);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(count, 3);
  // An entry with 0 steps closes the list. Three results therefore occupy list[0] to list[2], with
  // the end mark at list[3].
  EXPECT_EQ(list[3].getSteps(), 0);
  EXPECT_EQ(list[0].getEntries()[0].getGeogtran()->getGeogcs1()->getCode(), 4267);
  // A list is released as a whole by the static Delete; the single entries from find and construct
  // use the member Delete instead.
  PeGTlistExtendedEntry::Delete(list);
  PeGTlistExtendedEntry *one = PeGTlistExtended::find(a, b, 1, 0x2, &box);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->getSteps(), 1);
  // The transformation is borrowed from the entry in one, so one is kept until built has been
  // deleted.
  PeGeogtran *steps[] = {one->getEntries()[0].getGeogtran()};
  PeGTlistExtendedEntry *built = PeGTlistExtended::construct(a, b, steps, 1);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->getIntersectMode(), 4);
  EXPECT_EQ(built->getPercent(), 100.0);
  double pts[1][2] = {{-95, 35}};
  EXPECT_EQ(PeGTlistExtended::geogToGeog(built, 0, pts, nullptr, 0), 0);
  built->Delete();
  one->Delete();
  a->Delete();
  b->Delete();
}

TEST_F(Wrappers, ExtentsFactsAndProjection) {
  PeGCSExtent world(-180, -90, 180, 90);
  EXPECT_EQ(world.getFactor(), PeDefs::PE_PI180);
  EXPECT_EQ(world.getPrimem(), 0.0);
  EXPECT_TRUE(world.isWorld());
  EXPECT_FALSE(world.isEmpty());
  PeGCSExtent box(-10, -5, 10, 5);
  // Answer 4 stands for a point within the box and 3 for one on its border, here the corner (10,
  // 5). The inside test on the next lines counts the border as inside.
  EXPECT_EQ(box.gcs_extent_relation(0, 0, 0.0, PeDefs::PE_PI180), 4);
  EXPECT_EQ(box.gcs_extent_relation(10, 5, 0.0, PeDefs::PE_PI180), 3);
  EXPECT_TRUE(box.gcs_extent_inside(-10, 0, 0.0, PeDefs::PE_PI180));
  PeGCSExtent out[2];
  EXPECT_EQ(PeGCSExtent::gcs_extent_intersect(&box, &world, out), 4);
  // The box lies wholly in the world extent, so the intersection is the box itself.
  EXPECT_TRUE(out[0].isEqual(&box));
  EXPECT_NEAR(world.extentAreaWGS84(), world.extentArea(PeDefs::PE_WGS84_A, PeDefs::PE_WGS84_E2), 1.0);
  box.clear();
  EXPECT_TRUE(box.isEmpty());

  PeGeogcs *g = PeFactory::geogcs(4326);
  // The cast compiles for any wrapper, so generate has to look at the object's real type and
  // refuse a geographic system.
  EXPECT_EQ(PePCSInfo::generate(reinterpret_cast<PeProjcs *>(g)), nullptr);
  PeProjcs *utm = PeFactory::projcs(32615);
  ASSERT_NE(utm, nullptr);
  PePCSInfo *info = PePCSInfo::generate(utm);
  if (info) {
    EXPECT_NEAR(info->getCentralMeridian(), -93.0, 1e-9);
    info->Delete();
  }
  // Transformations overwrite their input, so each route gets its own copy of the point. With 1 as
  // its last argument projGeog must match geogToProj to the last bit.
  double a[1][2] = {{-93.5, 40.0}}, b[1][2] = {{-93.5, 40.0}};
  EXPECT_EQ(PeCSTransformations::geogToProj(utm, 1, a), 1);
  EXPECT_EQ(PeCSTransformations::projGeog(utm, 1, b, 1), 1);
  EXPECT_EQ(a[0][0], b[0][0]);
  EXPECT_EQ(a[0][1], b[0][1]);
  EXPECT_EQ(PeCSTransformations::projToGeog(utm, 1, a), 1);
  EXPECT_NEAR(a[0][0], -93.5, 1e-9);
  EXPECT_NEAR(a[0][1], 40.0, 1e-9);
  utm->Delete();

  char text[2][64];
  char *strings[2] = {text[0], text[1]};
  // These values are whole minutes, for example 40.25 is 40 degrees 15 minutes and -33.75 is 33
  // degrees 45 minutes south, so writing them as text loses nothing to rounding.
  double p[2][2] = {{-93.5, 40.25}, {12.5, -33.75}};
  ASSERT_EQ(PeNotationDms::geog_to_dms(g, 2, p, 2, strings), 2);
  double q[2][2];
  ASSERT_EQ(PeNotationDms::dms_to_geog(g, 2, strings, q), 2);
  // The two coordinates checked are negative ones, so a lost hemisphere would show.
  EXPECT_NEAR(q[0][0], -93.5, 1e-6);
  EXPECT_NEAR(q[1][1], -33.75, 1e-6);
  g->Delete();
}

// Some types are unions of others: 0x3 is 0x1 | 0x2, 0x60 is 0x20 | 0x40 and 0x300 is 0x100 |
// 0x200. Such a union has a name and abbreviation of its own.
TEST(PeDefs, KindNamesAreTheEngines) {
  struct {
    int type;
    const char *name, *abbr;
  } kinds[] = {{0x1, PeDefs::PE_NAME_GEOGCS, PeDefs::PE_ABBR_GEOGCS},
               {0x2, PeDefs::PE_NAME_PROJCS, PeDefs::PE_ABBR_PROJCS},
               {0x3, PeDefs::PE_NAME_COORDSYS, PeDefs::PE_ABBR_COORDSYS},
               {0x8, PeDefs::PE_NAME_VERTCS, PeDefs::PE_ABBR_VERTCS},
               {0x4, PeDefs::PE_NAME_GEOXYZCS, PeDefs::PE_ABBR_GEOXYZCS},
               {0x10, PeDefs::PE_NAME_HVCOORDSYS, PeDefs::PE_ABBR_HVCOORDSYS},
               {0x20, PeDefs::PE_NAME_DATUM, PeDefs::PE_ABBR_DATUM},
               {0x40, PeDefs::PE_NAME_VDATUM, PeDefs::PE_ABBR_VDATUM},
               {0x60, PeDefs::PE_NAME_HVDATUM, PeDefs::PE_ABBR_HVDATUM},
               {0x80, PeDefs::PE_NAME_GEOGTRAN, PeDefs::PE_ABBR_GEOGTRAN},
               {0x80000, PeDefs::PE_NAME_VERTTRAN, PeDefs::PE_ABBR_VERTTRAN},
               {0x100, PeDefs::PE_NAME_LINUNIT, PeDefs::PE_ABBR_LINUNIT},
               {0x200, PeDefs::PE_NAME_ANGUNIT, PeDefs::PE_ABBR_ANGUNIT},
               {0x300, PeDefs::PE_NAME_UNIT, PeDefs::PE_ABBR_UNIT},
               {0x4000000, PeDefs::PE_NAME_AREAUNIT, PeDefs::PE_ABBR_AREAUNIT},
               {0x400, PeDefs::PE_NAME_PRIMEM, PeDefs::PE_ABBR_PRIMEM},
               {0x800, PeDefs::PE_NAME_SPHEROID, PeDefs::PE_ABBR_SPHEROID},
               {0x1000, PeDefs::PE_NAME_METHOD, PeDefs::PE_ABBR_METHOD},
               {0x2000, PeDefs::PE_NAME_HTMETHOD, PeDefs::PE_ABBR_HTMETHOD},
               {0x100000, PeDefs::PE_NAME_VTMETHOD, PeDefs::PE_ABBR_VTMETHOD},
               {0x4000, PeDefs::PE_NAME_PROJECTION, PeDefs::PE_ABBR_PROJECTION},
               {0x8000, PeDefs::PE_NAME_PARAMETER, PeDefs::PE_ABBR_PARAMETER},
               {0x10000, PeDefs::PE_NAME_AUTHORITY, PeDefs::PE_ABBR_AUTHORITY},
               {0x20000, PeDefs::PE_NAME_ADJHCS, PeDefs::PE_ABBR_ADJHCS},
               {0x40000, PeDefs::PE_NAME_ARRAY, PeDefs::PE_ABBR_ARRAY},
               {0x1000000, PeDefs::PE_NAME_METADATA, PeDefs::PE_ABBR_METADATA},
               {0x200000, PeDefs::PE_NAME_AREAINFO, PeDefs::PE_ABBR_AREAINFO},
               {0x800000, "dispname", PeDefs::PE_ABBR_DISPNAME}};
  for (const auto &k : kinds) {
    EXPECT_STREQ(pe_type_to_name(k.type), k.name);
    EXPECT_STREQ(pe_type_to_abbr(k.type), k.abbr);
  }
  EXPECT_EQ(PeDefs::PE_WGS84_E2, 0.0066943799901413165);
  // The engine's tolerance macro and the wrapper constant live side by side
  // in one translation unit.
  EXPECT_EQ(PeDefs::PE_EPS, 3.552713678800501e-15);
  EXPECT_EQ(PeDefs::PE_EPS, PE_EPS_DOUBLE);
}

TEST(PeGeodesyWrappers, ForwardUnchanged) {
  const double a = PeDefs::PE_WGS84_A, e2 = PeDefs::PE_WGS84_E2;
  const double l1 = 0.1, p1 = 0.5, l2 = 0.7, p2 = -0.2;
  double d1, z1, y1, d2, z2, y2;
  PeLineType::geodesic_distance(a, e2, l1, p1, l2, p2, &d1, &z1, &y1);
  pe_geodesic_distance(a, e2, l1, p1, l2, p2, &d2, &z2, &y2);
  // Exact comparison is right here, because both calls must run the same engine code on the same
  // numbers.
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(z1, z2);
  // The last argument selects the kind of line; 1 must give the loxodrome distance. This call
  // overwrites d2, so the geodesic value has to be compared before it.
  PeLineType::geodetic_distance(a, e2, l1, p1, l2, p2, &d2, &z2, &y2, 1);
  double d3, z3, y3;
  PeLineType::loxodrome_distance(a, e2, l1, p1, l2, p2, &d3, &z3, &y3);
  EXPECT_EQ(d2, d3);
  double pts[16][2];
  // Kind 0 selects the geodesic. The 16 matches the room in pts, which both calls fill in turn;
  // the point counts are what is compared.
  const int n = PeLineType::geodetic_densify_segment(a, e2, l1, p1, l2, p2, pts, 0.0, 16, 0, 0);
  EXPECT_EQ(n, PeLineType::geodesic_densify_segment(a, e2, l1, p1, l2, p2, pts, 0.0, 16));
  // The angle is brought back into the range around zero: 3 pi / 2 - 2 pi = -pi / 2.
  EXPECT_DOUBLE_EQ(PeMath::delta(3 * PeDefs::PE_PI / 2), -PeDefs::PE_PI / 2);
  EXPECT_EQ(PeMath::q90(a, e2), pe_q90(a, e2));
  double x, y, z, phi, lam, h;
  // Latitude comes before longitude here, the reverse of the distance calls above.
  PeMath::curv_to_cart(a, e2, p1, l1, 100.0, &x, &y, &z);
  PeMath::cart_to_curv(a, e2, x, y, z, &phi, &lam, &h);
  EXPECT_NEAR(phi, p1, 1e-12);
  // The height tolerance is wider than the angle's, since a height comes out of coordinates
  // millions of metres long.
  EXPECT_NEAR(h, 100.0, 1e-6);
}

}  // namespace
