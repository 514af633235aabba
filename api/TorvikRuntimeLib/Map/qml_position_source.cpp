// Reads the QML source's "position" object member by member, since QML's
// position type is not visible to C++ (it lives in the QtPositioning QML
// module): every value is fetched through the meta-object by name.
#include "qml_position_source.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <QDateTime>
#include <QGeoCoordinate>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>

namespace {

// A flag that is missing or cannot be read counts as false.
bool flag(const QObject* position, const char* name)
{
  const QVariant value = position->property(name);
  return value.isValid() && value.toBool();
}

} // namespace

QmlPositionSource::QmlPositionSource(QObject* declarativeSource, QObject* parent)
    : QGeoPositionInfoSource(parent), source_(declarativeSource)
{
  // A null source makes an adapter that stays connected to nothing, and the other methods then
  // answer with their neutral values.
  qCDebug(QML_UTILITY) << Q_FUNC_INFO << declarativeSource;
  if (!declarativeSource)
    return;
  // The signals are given as strings because the source's class is known only at run time; Qt
  // looks them up in its meta-object.
  position_connection_ = connect(declarativeSource, SIGNAL(positionChanged()), this, SLOT(onPositionChanged()));
  active_connection_ = connect(declarativeSource, SIGNAL(activeChanged()), this, SLOT(onActiveChanged()));
  // Probed first, because a string connect to a signal the class does not have fails with a
  // runtime warning.
  if (declarativeSource->metaObject()->indexOfSignal("sourceErrorChanged()") >= 0)
    error_connection_ = connect(declarativeSource, SIGNAL(sourceErrorChanged()), this, SLOT(onSourceErrorChanged()));
}

QmlPositionSource::~QmlPositionSource() { qCDebug(QML_UTILITY) << Q_FUNC_INFO; }

// The stored handles end just these three connections. A handle that was never set is harmless
// here: disconnect returns false for it.
void QmlPositionSource::disconnectSignals()
{
  disconnect(position_connection_);
  disconnect(active_connection_);
  disconnect(error_connection_);
}

// Holds the last update that passed isValid() in onPositionChanged; before the first one it is a
// default, invalid info.
QGeoPositionInfo QmlPositionSource::lastKnownPosition(bool) const { return last_; }

QGeoPositionInfoSource::PositioningMethods QmlPositionSource::supportedPositioningMethods() const
{
  if (!source_)
    return NoPositioningMethods;
  // The number is taken over bit for bit as flags; a source without this property reads as 0,
  // which is NoPositioningMethods.
  return PositioningMethods(source_->property("supportedPositioningMethods").toInt());
}

int QmlPositionSource::minimumUpdateInterval() const
{
  return source_ ? source_->property("updateInterval").toInt() : 0;
}

// The QML type's error values are matched by name, not by number: its
// enumeration adds kinds of its own (a socket error) beside ours.
QGeoPositionInfoSource::Error QmlPositionSource::error() const
{
  if (!source_)
    return NoError;
  const QMetaObject* meta = source_->metaObject();
  const int index = meta->indexOfProperty("sourceError");
  if (index < 0)
    return NoError;
  const QMetaProperty property = meta->property(index);
  const int value = property.read(source_).toInt();
  // Without a registered enumeration there are no key names to compare, so the value cannot be
  // judged and counts as no error.
  if (!property.isEnumType())
    return NoError;
  // valueToKey gives null for a number outside the enumeration. The key is then empty, matches
  // none of the names below and ends as UnknownSourceError, as a key such as "SocketError" does.
  const QByteArray key = property.enumerator().valueToKey(value);
  if (key == "NoError")
    return NoError;
  if (key == "AccessError")
    return AccessError;
  if (key == "ClosedError")
    return ClosedError;
  return UnknownSourceError;
}

void QmlPositionSource::onSourceErrorChanged()
{
  const Error e = error();
  // The change signal also comes when an error is cleared, which is not passed on. The class name
  // is needed because the error() getter declared in this class hides the base's signal of the
  // same name.
  if (e != NoError)
    emit QGeoPositionInfoSource::error(e);
}

void QmlPositionSource::invoke(const char* method) const
{
  if (source_)
    QMetaObject::invokeMethod(source_, method);
}

void QmlPositionSource::startUpdates() { invoke("start"); }

void QmlPositionSource::stopUpdates() { invoke("stop"); }

void QmlPositionSource::requestUpdate(int) { invoke("update"); }

void QmlPositionSource::onActiveChanged()
{
  const bool active = source_ && source_->property("active").toBool();
  emit activeChanged(active);
}

// Builds one QGeoPositionInfo from the source's current position object. A source or position
// object that is gone ends the call without a signal.
void QmlPositionSource::onPositionChanged()
{
  if (!source_)
    return;
  const QObject* position = source_->property("position").value<QObject*>();
  if (!position)
    return;
  const QVariant coordinate = position->property("coordinate");
  // A missing or foreign coordinate becomes a default QGeoCoordinate, which makes the whole info
  // invalid.
  QGeoPositionInfo info(coordinate.canConvert<QGeoCoordinate>() ? coordinate.value<QGeoCoordinate>() : QGeoCoordinate(),
                        position->property("timestamp").toDateTime());
  // Pairs each value with the flag that vouches for it. With directionValid true and direction 90
  // the info gets Direction 90; with the flag false the attribute stays unset, so hasAttribute can
  // tell "unknown" from 0.
  static const struct {
    const char* valid;
    const char* value;
    QGeoPositionInfo::Attribute attribute;
  } attributes[] = {
      {"directionValid", "direction", QGeoPositionInfo::Direction},
      {"speedValid", "speed", QGeoPositionInfo::GroundSpeed},
      {"verticalSpeedValid", "verticalSpeed", QGeoPositionInfo::VerticalSpeed},
      {"horizontalAccuracyValid", "horizontalAccuracy", QGeoPositionInfo::HorizontalAccuracy},
      {"verticalAccuracyValid", "verticalAccuracy", QGeoPositionInfo::VerticalAccuracy},
  };
  for (const auto& a : attributes)
    if (flag(position, a.valid))
      info.setAttribute(a.attribute, position->property(a.value).toReal());
  qCDebug(QML_UTILITY) << Q_FUNC_INFO << info;
  // Invalid positions are emitted too, but do not replace last_. A slot called directly by this
  // signal still reads the previous position from lastKnownPosition, as last_ is written
  // afterwards.
  emit positionUpdated(info);
  if (info.isValid())
    last_ = info;
}
