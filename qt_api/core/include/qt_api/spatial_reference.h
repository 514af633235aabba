// The public name of a coordinate system: made from a well-known id, a
// well-known text or a unit (an unknown system), it answers ids, texts,
// unit, tolerance and pannable extent, writes and reads the services' JSON
// form and converts points to and from military grid strings. Copies share
// their implementation until one of them changes (clearing, reading JSON,
// making its unit), so clearing one never empties another.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Envelope;
class Point;
class Spatial_reference_impl;
class Unit;

enum SpatialReferenceType {
  SpatialReferenceTypeGeographic = 0,
  SpatialReferenceTypeLocal = 1,
  SpatialReferenceTypeProjected = 2
};

enum class MgrsConversionMode {
  Automatic = 0,
  NewStyle = 1,
  OldStyle = 2,
  NewWith180InZone01 = 3,
  OldWith180InZone01 = 4
};

class SpatialReference {
public:
  SpatialReference();
  explicit SpatialReference(int wkid);
  explicit SpatialReference(const QString& text);
  explicit SpatialReference(Unit* unit);
  explicit SpatialReference(std::shared_ptr<Spatial_reference_impl> impl);
  SpatialReference(const SpatialReference& other);
  SpatialReference(SpatialReference&& other) noexcept;
  SpatialReference& operator=(const SpatialReference& other);
  SpatialReference& operator=(SpatialReference&& other) noexcept;
  ~SpatialReference();

  bool isEmpty() const;
  void clear();
  bool operator==(const SpatialReference& other) const;
  bool operator!=(const SpatialReference& other) const { return !(*this == other); }

  int wkid() const;
  int latestId() const;
  int oldId() const;
  QString text() const;
  QString extendedText(int mode) const;
  SpatialReferenceType coordinateSystemType() const;
  SpatialReference gcs() const;
  bool isPannable() const;
  Envelope pannableExtent() const;
  bool isWGS84() const;
  bool isAnyWebMercator() const;
  double tolerance() const;
  // Owned by this reference's implementation.
  Unit* unit() const;

  QString toJson() const;
  void fromJson(const QString& json);

  QStringList toMilitaryGrid(MgrsConversionMode mode, int precision, bool addSpaces, bool padZone,
                             const QList<Point>& points) const;
  QList<Point> fromMilitaryGrid(const QStringList& strings, MgrsConversionMode mode) const;

  // The core's mode code; -1 for a mode outside the five.
  static int mgrsConversionModeToInt(MgrsConversionMode mode);
  // Any number that is not a core code gives Automatic.
  static MgrsConversionMode intToMgrsConversionMode(int code);

  // The core reference (null when empty), for the map and the geometry
  // classes.
  std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> core() const;
  static SpatialReference fromCore(std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> core);

private:
  // Mutable: unit() takes an implementation of its own before it makes one.
  mutable std::shared_ptr<Spatial_reference_impl> impl_;

  // The core reference without a copy of its shared pointer, for the
  // library's own hot paths (the geometry engine's checks); null when empty.
  friend const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>& core_reference_of(const SpatialReference& sr);
  friend int unknown_wkid_of(const SpatialReference& sr);
};

const std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference>& core_reference_of(const SpatialReference& sr);
// The well-known id a reference was made from when no reference has it; 0
// for every other reference, empty or not.
int unknown_wkid_of(const SpatialReference& sr);

} // namespace Gavlin
