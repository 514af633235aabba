// The input of a find: one line of search text and what narrows the
// search, with the request fields an online "/find" takes.
//
// On the device, results are also cut at the locator's own
// "MinimumMatchScore" (90 unless its files say otherwise): a candidate
// scoring below it, such as an address with one misspelled word that
// scores 80 to 89, is not returned whatever maxLocations allows. No
// parameter changes it; the locator's files do, for example a line
// "MinimumMatchScore = 70" in its description (.loc) file, whose entries
// override the configuration's properties.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/geometry/point.h"
#include "qt_api/spatial_reference.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Gavlin {

class Locator_find_parameters_impl;

class LocatorFindParameters {
public:
  LocatorFindParameters();
  explicit LocatorFindParameters(const QString& text);
  LocatorFindParameters(const LocatorFindParameters& other);
  LocatorFindParameters(LocatorFindParameters&& other) noexcept;
  LocatorFindParameters& operator=(const LocatorFindParameters& other);
  LocatorFindParameters& operator=(LocatorFindParameters&& other) noexcept;
  ~LocatorFindParameters();

  QString text() const;
  void setText(const QString& text);
  int maxLocations() const;
  void setMaxLocations(const int& count);
  QString sourceCountry() const;
  void setSourceCountry(const QString& country);
  Envelope searchExtent() const;
  void setSearchExtent(const Envelope& extent);
  double distance() const;
  void setDistance(const double& distance);
  Point location() const;
  void setLocation(const Point& location);
  SpatialReference outSR() const;
  void setOutSR(const SpatialReference& sr);
  QStringList outFields() const;
  void setOutFields(const QStringList& fields);

  // A moved-from set is empty; maxLocations plays no part.
  bool isEmpty() const;
  // Everything but maxLocations back to unset.
  void clear();
  // A location goes only with a distance: with just one of the two set the
  // map is empty, since the service would refuse the request.
  QMap<QString, QVariant> generateRequestParams() const;
  bool operator==(const LocatorFindParameters& other) const;
  bool operator!=(const LocatorFindParameters& other) const { return !(*this == other); }
  QString toString() const;

private:
  std::unique_ptr<Locator_find_parameters_impl> impl_;
};

} // namespace Gavlin
