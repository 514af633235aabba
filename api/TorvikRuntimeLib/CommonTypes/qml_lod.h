// One level of detail of a tiling scheme, held by value.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/tile_info.h>

// Shows a tiling level as three properties over one value member. The setters signal only when the
// value differs, but a JSON write signals nothing, so bindings keep their old results until
// something else makes them read again.
class QmlLOD : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
  Q_PROPERTY(double resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
  Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)

public:
  explicit QmlLOD(QObject* parent = nullptr);
  QmlLOD(const Gavlin::LOD& value, QObject* parent);

  // Refers to the member itself: later writes show through it, and it ends with this wrapper.
  const Gavlin::LOD& rtLOD() const { return value_; }
  QString toText() const override { return value_.toString(); }
  void setJson(const QVariantMap& json) override;

  int level() const { return value_.level(); }
  void setLevel(int level);
  double resolution() const { return value_.resolution(); }
  void setResolution(double resolution);
  double scale() const { return value_.scale(); }
  void setScale(double scale);

signals:
  void levelChanged();
  void resolutionChanged();
  void scaleChanged();

private:
  Gavlin::LOD value_;
};
