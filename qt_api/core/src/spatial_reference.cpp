// The public spatial reference over the geometry engine's references. The
// core factories throw on unknown ids and unreadable texts; the public class
// turns every such failure into an empty reference with neutral answers.
#include "qt_api/spatial_reference.h"

#include "qt_api/envelope.h"
#include "qt_api/json_conversion.h"
#include "qt_api/point.h"
#include "qt_api/spatial_reference_impl.h"
#include "qt_api/unit.h"

#include "geometry/spatial_reference.h"
#include "geometry/unit.h"
#include "geometry/vertex_description.h"
#include "pe/notation.h"
#include "pe/pe_geodesy_wrappers.h"
#include "pe/pe_object.h"
#include "pe/pe_wrappers.h"

#include <QThread>
#include <QVariantMap>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Gavlin {

namespace core = Wexo_ostrel::Geometry;
using WEXO_Torvik_PE::PeCoordsys;
using WEXO_Torvik_PE::PeCSTransformations;
using WEXO_Torvik_PE::PeGeogcs;
using WEXO_Torvik_PE::PeNotationMgrs;
using WEXO_Torvik_PE::PeProjcs;

namespace {

template <typename Make>
std::shared_ptr<core::Spatial_reference> make_or_null(Make make)
{
  try {
    return make();
  } catch (...) {
    return nullptr;
  }
}

// Owns an engine coordinate system copy for the length of one conversion.
struct Coordsys_copy {
  explicit Coordsys_copy(void* cs) : cs(static_cast<PeCoordsys*>(cs)) {}
  ~Coordsys_copy()
  {
    if (cs)
      cs->Delete();
  }
  Coordsys_copy(const Coordsys_copy&) = delete;
  Coordsys_copy& operator=(const Coordsys_copy&) = delete;

  // The geographic system the grid strings are read against; null for a
  // local system.
  PeGeogcs* geogcs() const
  {
    if (!cs)
      return nullptr;
    if (cs->getType() == PE_TYPE_PROJCS)
      return static_cast<PeProjcs*>(cs)->getGeogcs();
    if (cs->getType() == PE_TYPE_GEOGCS)
      return static_cast<PeGeogcs*>(cs);
    return nullptr;
  }
  PeProjcs* projcs() const { return cs && cs->getType() == PE_TYPE_PROJCS ? static_cast<PeProjcs*>(cs) : nullptr; }

  PeCoordsys* cs;
};

} // namespace

// Empty without a private object: every feature and graphic holds one, and
// the private object is a QObject. Every member takes a missing one for
// empty, as a moved-from reference has none either.
SpatialReference::SpatialReference() = default;

SpatialReference::SpatialReference(int wkid)
    : impl_(std::make_shared<Spatial_reference_impl>(
          make_or_null([wkid] { return core::Spatial_reference::create(wkid); })))
{
  if (!impl_->core)
    impl_->unknown_wkid = wkid;
}

SpatialReference::SpatialReference(const QString& text)
    : impl_(std::make_shared<Spatial_reference_impl>(
          make_or_null([&text] { return core::Spatial_reference::create(text.toUtf8().toStdString()); })))
{
}

SpatialReference::SpatialReference(Unit* unit) : impl_(std::make_shared<Spatial_reference_impl>())
{
  if (!unit)
    return;
  impl_->core =
      make_or_null([unit] { return core::Spatial_reference::create_local(core::Unit::create(unit->wkid())); });
  impl_->unit = unit;
}

SpatialReference::SpatialReference(std::shared_ptr<Spatial_reference_impl> impl) : impl_(std::move(impl)) {}

namespace {

// A copy shares the implementation until either side changes it: every
// feature read, and every geometry taken from one, carries a copy, and a
// new implementation is a Qt object. One holding a unit is copied deep at
// once, with a clone of the unit, as the unit is the caller's or is handed
// out by pointer.
//
// The deep copy stays out of line: the shared case is the one every feature
// takes, and with the deep copy inlined it pays for the registers the deep
// copy needs.
[[gnu::noinline]] std::shared_ptr<Spatial_reference_impl> deep_copy_of(const Spatial_reference_impl& other)
{
  auto fresh = std::make_shared<Spatial_reference_impl>();
  fresh->core = other.core;
  fresh->unit = other.unit->clone(fresh.get());
  return fresh;
}

std::shared_ptr<Spatial_reference_impl> copy_of(const std::shared_ptr<Spatial_reference_impl>& other)
{
  if (!other || (!other->core && !other->unit && other->unknown_wkid == 0))
    return nullptr;
  if (!other->unit)
    return other;
  return deep_copy_of(*other);
}

} // namespace

SpatialReference::SpatialReference(const SpatialReference& other) : impl_(copy_of(other.impl_)) {}

SpatialReference::SpatialReference(SpatialReference&& other) noexcept : impl_(std::move(other.impl_)) {}

SpatialReference& SpatialReference::operator=(const SpatialReference& other)
{
  if (this != &other)
    impl_ = copy_of(other.impl_);
  return *this;
}

SpatialReference& SpatialReference::operator=(SpatialReference&& other) noexcept
{
  if (this != &other)
    impl_ = std::move(other.impl_);
  return *this;
}

SpatialReference::~SpatialReference() = default;

std::shared_ptr<core::Spatial_reference> SpatialReference::core() const { return impl_ ? impl_->core : nullptr; }

SpatialReference SpatialReference::fromCore(std::shared_ptr<core::Spatial_reference> core)
{
  return SpatialReference(std::make_shared<Spatial_reference_impl>(std::move(core)));
}

bool SpatialReference::isEmpty() const { return !impl_ || !impl_->core; }

void SpatialReference::clear()
{
  // Dropped, not emptied: a copy may share it.
  impl_.reset();
}

const std::shared_ptr<core::Spatial_reference>& core_reference_of(const SpatialReference& sr)
{
  static const std::shared_ptr<core::Spatial_reference> none;
  return sr.impl_ ? sr.impl_->core : none;
}

int unknown_wkid_of(const SpatialReference& sr) { return sr.impl_ ? sr.impl_->unknown_wkid : 0; }

bool SpatialReference::operator==(const SpatialReference& other) const
{
  // Raw pointers: comparing must not touch the shared counts.
  const core::Spatial_reference* a = impl_ ? impl_->core.get() : nullptr;
  const core::Spatial_reference* b = other.impl_ ? other.impl_->core.get() : nullptr;
  if (a == b)
    return true;
  if (!a && !b)
    return true;
  if (!a || !b)
    return false;
  return a->equals(*b);
}

int SpatialReference::wkid() const
{
  auto c = core();
  return c ? c->get_ID() : -1;
}

int SpatialReference::latestId() const
{
  auto c = core();
  return c ? c->get_latest_ID() : -1;
}

int SpatialReference::oldId() const
{
  auto c = core();
  return c ? c->get_old_ID() : -1;
}

QString SpatialReference::text() const
{
  auto c = core();
  return c ? QString::fromStdString(c->get_text()) : QString();
}

QString SpatialReference::extendedText(int mode) const
{
  auto c = core();
  if (!c)
    return QString();
  try {
    return QString::fromStdString(c->get_text_extended(mode));
  } catch (...) {
    return QString();
  }
}

SpatialReferenceType SpatialReference::coordinateSystemType() const
{
  auto c = core();
  if (!c)
    return SpatialReferenceTypeLocal;
  switch (c->get_coordinate_system_type()) {
  case core::Spatial_reference::geographic:
    return SpatialReferenceTypeGeographic;
  case core::Spatial_reference::projected:
    return SpatialReferenceTypeProjected;
  default:
    return SpatialReferenceTypeLocal;
  }
}

SpatialReference SpatialReference::gcs() const
{
  auto c = core();
  if (!c)
    return SpatialReference();
  std::shared_ptr<core::Spatial_reference> g;
  try {
    g = c->get_GCS();
  } catch (...) {
    return SpatialReference();
  }
  return g ? SpatialReference(g->get_ID()) : SpatialReference();
}

bool SpatialReference::isPannable() const
{
  auto c = core();
  return c && c->is_pannable();
}

Envelope SpatialReference::pannableExtent() const
{
  auto c = core();
  if (!c)
    return Envelope();
  try {
    const core::Envelope_2D e = c->get_pannable_extent();
    if (e.is_empty())
      return Envelope();
    return Envelope(e.xmin, e.ymin, e.xmax, e.ymax, *this);
  } catch (...) {
    return Envelope();
  }
}

bool SpatialReference::isWGS84() const { return wkid() == 4326; }

bool SpatialReference::isAnyWebMercator() const
{
  const int id = latestId();
  return id == 3857 || id == 3785;
}

double SpatialReference::tolerance() const
{
  auto c = core();
  return c ? c->get_tolerance(core::Vertex_description::enum_xy) : std::numeric_limits<double>::quiet_NaN();
}

Unit* SpatialReference::unit() const
{
  if (!impl_ || !impl_->core)
    return nullptr;
  if (impl_->unit)
    return impl_->unit;
  auto u = impl_->core->get_unit();
  if (!u || u->get_ID() == -1)
    return nullptr;
  // The unit is this reference's own, a child of its implementation: one
  // shared with copies, or living on another thread, is left to them.
  if (impl_.use_count() > 1 || impl_->thread() != QThread::currentThread())
    impl_ = std::make_shared<Spatial_reference_impl>(impl_->core);
  switch (u->get_unit_type()) {
  case core::Unit::angular:
    impl_->unit = new AngularUnit(u->get_ID(), impl_.get());
    break;
  case core::Unit::area:
    impl_->unit = new AreaUnit(u->get_ID(), impl_.get());
    break;
  case core::Unit::linear:
    impl_->unit = new LinearUnit(u->get_ID(), impl_.get());
    break;
  default:
    return nullptr;
  }
  return impl_->unit;
}

QString SpatialReference::toJson() const
{
  auto c = core();
  if (!c)
    return QString();
  QVariantMap map;
  map.insert(QStringLiteral("wkid"), c->get_ID());
  map.insert(QStringLiteral("wkt"), QString::fromStdString(c->get_text()));
  return variant_map_to_json(map);
}

void SpatialReference::fromJson(const QString& json)
{
  // A fresh implementation: a copy may share the old one.
  impl_ = std::make_shared<Spatial_reference_impl>();
  QVariantMap map;
  json_to_variant_map(map, json);
  const int id = variant_to_int(map.value(QStringLiteral("wkid")));
  impl_->core = make_or_null([id] { return core::Spatial_reference::create(id); });
  impl_->unit = nullptr;
  if (!impl_->core)
    impl_->unknown_wkid = id;
}

int SpatialReference::mgrsConversionModeToInt(MgrsConversionMode mode)
{
  switch (mode) {
  case MgrsConversionMode::Automatic:
    return 0;
  case MgrsConversionMode::NewStyle:
    return PE_MGRS_STYLE_NEW;
  case MgrsConversionMode::OldStyle:
    return PE_MGRS_STYLE_OLD;
  case MgrsConversionMode::NewWith180InZone01:
    return PE_MGRS_STYLE_NEW | PE_MGRS_180_ZONE_1;
  case MgrsConversionMode::OldWith180InZone01:
    return PE_MGRS_STYLE_OLD | PE_MGRS_180_ZONE_1;
  }
  return -1;
}

MgrsConversionMode SpatialReference::intToMgrsConversionMode(int code)
{
  for (int m = 0; m <= 4; ++m) {
    const auto mode = static_cast<MgrsConversionMode>(m);
    if (mgrsConversionModeToInt(mode) == code)
      return mode;
  }
  return MgrsConversionMode::Automatic;
}

QStringList SpatialReference::toMilitaryGrid(MgrsConversionMode mode, int precision, bool addSpaces,
                                             bool /*padZone: the engine always writes two zone digits*/,
                                             const QList<Point>& points) const
{
  auto c = core();
  if (points.isEmpty() || !c)
    return {};
  Coordsys_copy cs(c->get_pe_coordsys_copy());
  PeGeogcs* geog = cs.geogcs();
  if (!geog)
    return {};
  std::vector<std::array<double, 2>> coords;
  coords.reserve(points.size());
  for (const Point& p : points)
    coords.push_back({p.x(), p.y()});
  auto* xy = reinterpret_cast<double(*)[2]>(coords.data());
  const int n = static_cast<int>(coords.size());
  if (PeProjcs* pcs = cs.projcs())
    PeCSTransformations::projToGeog(pcs, n, xy);
  int code = mgrsConversionModeToInt(mode);
  if (code < 0)
    code = 0;
  if (addSpaces)
    code |= PE_MGRS_ADD_SPACES;
  std::vector<std::array<char, PE_MGRS_MAX>> buffers(coords.size());
  std::vector<char*> strings;
  for (auto& b : buffers) {
    b[0] = '\0';
    strings.push_back(b.data());
  }
  PeNotationMgrs::geog_to_mgrs_extended(geog, n, xy, precision, true, code, strings.data());
  QStringList result;
  for (const auto& b : buffers)
    result.append(QString::fromUtf8(b.data()));
  return result;
}

QList<Point> SpatialReference::fromMilitaryGrid(const QStringList& strings, MgrsConversionMode mode) const
{
  auto c = core();
  if (strings.isEmpty() || !c)
    return {};
  Coordsys_copy cs(c->get_pe_coordsys_copy());
  PeGeogcs* geog = cs.geogcs();
  if (!geog)
    return {};
  std::vector<QByteArray> utf8;
  std::vector<char*> pointers;
  utf8.reserve(static_cast<std::size_t>(strings.size()));
  pointers.reserve(static_cast<std::size_t>(strings.size()));
  for (const QString& s : strings)
    utf8.push_back(s.toUtf8());
  for (QByteArray& s : utf8)
    pointers.push_back(s.data());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<std::array<double, 2>> coords(strings.size(), {nan, nan});
  auto* xy = reinterpret_cast<double(*)[2]>(coords.data());
  int code = mgrsConversionModeToInt(mode);
  if (code < 0)
    code = 0;
  const int n =
      PeNotationMgrs::mgrs_to_geog_extended(geog, static_cast<int>(pointers.size()), pointers.data(), code, xy);
  if (n <= 0)
    return {};
  if (PeProjcs* pcs = cs.projcs())
    PeCSTransformations::geogToProj(pcs, static_cast<int>(coords.size()), xy);
  QList<Point> result;
  for (const auto& xy_pair : coords)
    if (!std::isnan(xy_pair[0]))
      result.append(Point(xy_pair[0], xy_pair[1], *this));
  return result;
}

} // namespace Gavlin
