// A graphics layer that shows a GPS receiver's positions and reports them:
// a location symbol at the latest position, a trail between positions,
// track points at the earlier ones and a text for the receiver's status,
// while the core map's location display follows the position as the mode
// asks. The receiver is a serial port (SerialPortGPSLayer) or a recorded
// NMEA log (FileGPSLayer); only those two are made.
//
// Threads: every operation belongs to the application's thread, which
// also receives every signal (queued from the layer's own worker thread).
// Failures arrive as gpsLayerError with fixed texts beginning "Error: ".
#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

#include "qt_api/geo_position.h"
#include "qt_api/graphics_layer.h"
#include "qt_api/satellite.h"
#include "qt_api/symbols/symbols.h"
#include "qt_api/symbols/text_symbol.h"

namespace Gavlin {

class Gps_layer_impl;

// The status text a layer shows is the name; any other value shows
// "Invalid". Scoped: its enumerators share names with the local server's
// status.
enum class GpsStatus : int {
  Invalid = 0,
  Critical_Failure = 1,
  Parse_Failure = 2,
  Not_Connected = 3,
  Timeout = 4,
  Running = 5,
  Stopped = 6
};

// How the map follows the position: not at all, keeping it in view, or
// turned in the direction of travel.
enum GpsMode { GpsModeManual = 0, GpsModeAutoFocus = 1, GpsModeNavigation = 2 };

class GPSLayer : public GraphicsLayer {
  Q_OBJECT
public:
  // Ends the worker and closes the receiver before the layer leaves its map.
  ~GPSLayer() override;

  // Connects to the receiver on first use, then starts reading.
  virtual void start();
  virtual void stop();
  // Ends the worker and closes the receiver.
  void disconnectGPS();

  GpsStatus GPSStatus() const;
  // Milliseconds of silence after which the receiver counts as timed out;
  // -1 until the driver has been read or set.
  int timeout();
  // A value the driver refuses leaves the previous one.
  void setTimeout(const int& milliseconds);

  // Plain switches and symbols, read at the next status or position.
  bool showStatus() const;
  void setShowStatus(const bool& show);
  bool showTrackPoints() const;
  void setShowTrackPoints(const bool& show);
  bool showTrail() const;
  void setShowTrail(const bool& show);
  bool showLocationSymbol() const;
  void setShowLocationSymbol(const bool& show);
  // At most this many track points and as many trail segments stay on the
  // map, the oldest going first; 1000 by default, negative values count as 0.
  int maximumTrackPoints() const;
  void setMaximumTrackPoints(const int& count);

  // The location display's wander extent factor (held to 0 to 1 once the
  // layer is in a map), auto-pan mode and navigation point height factor.
  float autoFocusBoundary();
  void setAutoFocusBoundary(const float& boundary);
  GpsMode mode();
  void setMode(const GpsMode& mode);
  float navigationPointHeightFactor();
  void setNavigationPointHeightFactor(const float& factor);

  MarkerSymbol locationSymbol() const;
  void setLocationSymbol(const MarkerSymbol& symbol);
  TextSymbol statusSymbol() const;
  void setStatusSymbol(const TextSymbol& symbol);
  MarkerSymbol trackPointSymbol() const;
  void setTrackPointSymbol(const MarkerSymbol& symbol);
  LineSymbol trailSymbol() const;
  void setTrailSymbol(const LineSymbol& symbol);

  // Manual mode, nothing drawn, no ping.
  void setManualControl();

signals:
  void gpsStatusChanged(const Gavlin::GpsStatus& newStatus);
  void gpsPositionChanged(const Gavlin::GeoPosition& newGeoPosition);
  void gpsSatellitesInViewChanged(const QMap<int, Gavlin::Satellite>& newSatellitesInView);
  void gpsNMEASentenceReceived(const QString& newSentence);
  void gpsLayerError(const QString& errorMessage);

protected:
  GPSLayer(Gps_layer_impl* impl, QObject* parent);
  // The concrete layers call it at the end of their constructors.
  void initConnections();
  Gps_layer_impl* gps_impl() const;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::GpsStatus)
