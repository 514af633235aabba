// Test support for the GPS layers: the GPS library's recorded logs, the
// five signals of a layer recorded with their values, and a shown map in
// the spatial reference a case asks for.
#pragma once

#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "gps_layer_impl.h"
#include "map_window.h"
#include "qt_api/file_gps_layer.h"
#include "qt_wait_until.h"
#include "test_data_dir.h"

namespace gps_test {

inline QString nmea_log(const char* name) { return QStringLiteral(NMEA_LOGS_DIR "/") + QString::fromLatin1(name); }

// A sentence with its checksum: "$" body "*" hex, CR LF.
inline QByteArray sentence(const QByteArray& body)
{
  unsigned sum = 0;
  for (const char c : body)
    sum ^= static_cast<unsigned char>(c);
  return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// Writes the sentences of the bodies to a log in dir; returns its path.
inline QString write_log(const QTemporaryDir& dir, const QList<QByteArray>& bodies)
{
  const QString path = dir.filePath(QStringLiteral("written.nmea"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  for (const QByteArray& body : bodies)
    file.write(sentence(body));
  return path;
}

inline Gavlin::Gps_layer_impl* impl_of(Gavlin::GPSLayer& layer)
{
  return static_cast<Gavlin::Gps_layer_impl*>(layer.getImpl());
}

struct Gps_spies {
  explicit Gps_spies(Gavlin::GPSLayer& layer)
      : statuses(&layer, &Gavlin::GPSLayer::gpsStatusChanged), positions(&layer, &Gavlin::GPSLayer::gpsPositionChanged),
        satellites(&layer, &Gavlin::GPSLayer::gpsSatellitesInViewChanged),
        sentences(&layer, &Gavlin::GPSLayer::gpsNMEASentenceReceived), errors(&layer, &Gavlin::GPSLayer::gpsLayerError)
  {
  }
  QStringList error_texts() const
  {
    QStringList texts;
    for (const QList<QVariant>& arguments : errors)
      texts << arguments.at(0).toString();
    return texts;
  }
  QList<Gavlin::GpsStatus> status_values() const
  {
    QList<Gavlin::GpsStatus> values;
    for (const QList<QVariant>& arguments : statuses)
      values << arguments.at(0).value<Gavlin::GpsStatus>();
    return values;
  }
  bool has_status(Gavlin::GpsStatus status) const { return status_values().contains(status); }
  Gavlin::GeoPosition position(int index) const { return positions.at(index).at(0).value<Gavlin::GeoPosition>(); }
  Gavlin::GeoPosition last_position() const { return position(positions.count() - 1); }
  QMap<int, Gavlin::Satellite> last_satellites() const
  {
    return satellites.last().at(0).value<QMap<int, Gavlin::Satellite>>();
  }
  void clear_all()
  {
    statuses.clear();
    positions.clear();
    satellites.clear();
    sentences.clear();
    errors.clear();
  }

  QSignalSpy statuses;
  QSignalSpy positions;
  QSignalSpy satellites;
  QSignalSpy sentences;
  QSignalSpy errors;
};

// A shown, ready map whose first core layer is in the given spatial
// reference (so is the map), starting over the recorded drive's area.
class Gps_map : public map_test::Map_window {
protected:
  void show_map(int wkid)
  {
    auto layer = std::make_shared<map_test::Fill_layer>(wkid);
    if (wkid == 4326)
      layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(11.50, 48.105, 11.53, 48.13));
    else
      layer->set_initial_extent(Wexo_ostrel::Geometry::Envelope_2D(1281000, 6125500, 1283400, 6127300));
    impl->core_map()->add_layer(layer);
    ASSERT_TRUE(wait_ready());
  }
};

} // namespace gps_test
