// The two geometry services the runtime singleton holds: the geometry
// engine and coordinate conversion. Their operations arrive with the QML
// geometry wrappers; here they are the objects QML reaches them through.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

class QmlGeometryEngine : public QmlObject {
  Q_OBJECT

public:
  explicit QmlGeometryEngine(QObject* parent = nullptr);
};

class QmlCoordinateConversion : public QmlObject {
  Q_OBJECT

public:
  explicit QmlCoordinateConversion(QObject* parent = nullptr);
  ~QmlCoordinateConversion() override;
};
