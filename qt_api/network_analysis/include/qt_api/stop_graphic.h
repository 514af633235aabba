// A graphic that a route solve reads as a stop: its name, route name,
// sequence and time window are graphic attributes, so they travel with the
// graphic's JSON. Setting the empty form (an empty text, a sequence or a
// time of 0 or less) removes the attribute.
#pragma once

#include "qt_api/graphic.h"

namespace Gavlin {

class StopGraphic : public Graphic {
  Q_OBJECT
public:
  explicit StopGraphic(const Geometry& geometry, QObject* parent = nullptr);
  StopGraphic(const Geometry& geometry, const QVariantMap& attributes, QObject* parent = nullptr);
  // Adopts impl, a graphic record.
  StopGraphic(Feature_impl* impl, QObject* parent);
  ~StopGraphic() override;

  // A stop again: geometry, symbol and attributes copied.
  StopGraphic* clone(QObject* parent = nullptr) const;

  QString name() const;
  void setName(const QString& name);
  QString routeName() const;
  void setRouteName(const QString& routeName);
  // 0 when unset.
  int sequence() const;
  void setSequence(const int& sequence);
  // Milliseconds since the Unix epoch; 0 when unset.
  qint64 timeWindowStart() const;
  void setTimeWindowStart(const qint64& start);
  qint64 timeWindowEnd() const;
  void setTimeWindowEnd(const qint64& end);

private:
  void set_or_remove_(const QString& key, const QVariant& value, bool unset);
};

} // namespace Gavlin
