// The stored coordinates are what single writes compare with and push; the
// envelope is what reads answer (see the header for why both exist).
#include "qml_envelope.h"

#include "qml_point.h"
#include "qml_polygon.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <cmath>
#include <limits>

namespace {

// Keeps a core envelope and four stored coordinates in step. A single write changes one stored
// coordinate and pushes all four; an operation on the whole envelope works on the core value and
// then copies its coordinates back through changedAsAWhole_. NaN marks a coordinate not yet given,
// so same counts two NaNs as equal, where a plain == would see a change each time.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

// The other three copy xMin_, which works because xMin_ is declared before them in the class.
QmlEnvelope::QmlEnvelope(QObject* parent)
    : QmlGeometry(parent), xMin_(std::numeric_limits<double>::quiet_NaN()), yMin_(xMin_), xMax_(xMin_), yMax_(xMin_)
{
}

QmlEnvelope::QmlEnvelope(const Gavlin::Envelope& envelope, QObject* parent) : QmlEnvelope(parent)
{
  setEnvelope(envelope);
}

void QmlEnvelope::setEnvelope(const Gavlin::Envelope& envelope)
{
  // Sends no signals: a caller that replaces the envelope of an object already in use must
  // announce it.
  envelope_ = envelope;
  updateCoords();
}

QString QmlEnvelope::toText() const
{
  // Fifteen significant digits keep a value such as 0.1 printed as 0.1; seventeen would show its
  // binary rounding.
  return QStringLiteral("Envelope(%1, %2, %3, %4) WKID:%5")
      .arg(xMin(), 0, 'g', 15)
      .arg(yMin(), 0, 'g', 15)
      .arg(xMax(), 0, 'g', 15)
      .arg(yMax(), 0, 'g', 15)
      .arg(envelope_.spatialReference().wkid());
}

void QmlEnvelope::setStored_(double& stored, double value, void (QmlEnvelope::*changed)())
{
  // An unchanged value ends here without signals, which also stops two-way bindings from echoing
  // each other.
  if (same(stored, value))
    return;
  stored = value;
  emit(this->*changed)();
  updateEnvelope();
  emit geometryChanged();
}

void QmlEnvelope::setXMin(double value) { setStored_(xMin_, value, &QmlEnvelope::xMinChanged); }

void QmlEnvelope::setXMax(double value) { setStored_(xMax_, value, &QmlEnvelope::xMaxChanged); }

void QmlEnvelope::setYMin(double value) { setStored_(yMin_, value, &QmlEnvelope::yMinChanged); }

void QmlEnvelope::setYMax(double value) { setStored_(yMax_, value, &QmlEnvelope::yMaxChanged); }

void QmlEnvelope::updateEnvelope() { envelope_.setCoords(xMin_, yMin_, xMax_, yMax_); }

void QmlEnvelope::updateCoords()
{
  // Without this copy, the next single write would push the coordinates from before the operation
  // and undo it.
  xMin_ = envelope_.xMin();
  yMin_ = envelope_.yMin();
  xMax_ = envelope_.xMax();
  yMax_ = envelope_.yMax();
}

QmlEnvelope* QmlEnvelope::changedAsAWhole_()
{
  updateCoords();
  emit xMinChanged();
  emit xMaxChanged();
  emit yMinChanged();
  emit yMaxChanged();
  emit geometryChanged();
  return this;
}

// Each read makes a new wrapper, so two reads of center are never the same object in QML.
QmlPoint* QmlEnvelope::center() const { return engineOwned(new QmlPoint(envelope_.center(), nullptr)); }

QmlPoint* QmlEnvelope::lowerLeft() const { return engineOwned(new QmlPoint(envelope_.lowerLeft(), nullptr)); }

QmlPoint* QmlEnvelope::upperLeft() const { return engineOwned(new QmlPoint(envelope_.upperLeft(), nullptr)); }

QmlPoint* QmlEnvelope::lowerRight() const { return engineOwned(new QmlPoint(envelope_.lowerRight(), nullptr)); }

QmlPoint* QmlEnvelope::upperRight() const { return engineOwned(new QmlPoint(envelope_.upperRight(), nullptr)); }

// Envelope (0, 0, 10, 5) gives x 0, y 5, width 10, height 5. QRectF counts y downwards, so its
// bottom() would be 10 here and not yMin.
QRectF QmlEnvelope::rect() const { return QRectF(xMin(), yMax(), width(), height()); }

void QmlEnvelope::setRect(const QRectF& rect)
{
  const QRectF current = this->rect();
  // The comparison is relative, so even a tiny value differs from 0, and NaN matches nothing.
  if (qFuzzyCompare(rect.x(), current.x()) && qFuzzyCompare(rect.y(), current.y()) &&
      qFuzzyCompare(rect.width(), current.width()) && qFuzzyCompare(rect.height(), current.height()))
    return;
  // y is the top, as the read side gives it: the height reaches down.
  setCoords(rect.x(), rect.y() - rect.height(), rect.x() + rect.width(), rect.y());
}

QmlEnvelope* QmlEnvelope::setCoords(double xMin, double yMin, double xMax, double yMax)
{
  xMin_ = xMin;
  yMin_ = yMin;
  xMax_ = xMax;
  yMax_ = yMax;
  // Pushed before the first signal, so handlers read the new envelope. Unlike the single setters,
  // this notifies even when nothing changed.
  updateEnvelope();
  emit xMinChanged();
  emit xMaxChanged();
  emit yMinChanged();
  emit yMaxChanged();
  emit geometryChanged();
  return this;
}

QmlEnvelope* QmlEnvelope::normalize()
{
  envelope_.normalize();
  return changedAsAWhole_();
}

QmlEnvelope* QmlEnvelope::inflate(double dx, double dy)
{
  envelope_.inflate(dx, dy);
  return changedAsAWhole_();
}

QmlEnvelope* QmlEnvelope::offset(double dx, double dy)
{
  envelope_.offset(dx, dy);
  return changedAsAWhole_();
}

bool QmlEnvelope::isIntersecting(QmlEnvelope* envelope) const
{
  return envelope && envelope_.isIntersecting(envelope->rtEnvelope());
}

bool QmlEnvelope::intersect(QmlEnvelope* envelope)
{
  if (!envelope)
    return false;
  // The result is kept first, since coordinates and signals follow whether or not the two
  // envelopes met.
  const bool result = envelope_.intersect(envelope->rtEnvelope());
  changedAsAWhole_();
  return result;
}

QmlEnvelope* QmlEnvelope::mergeEnvelope(QmlEnvelope* envelope)
{
  // A null argument leaves the envelope alone and sends no signals; returning this keeps chained
  // calls working.
  if (!envelope)
    return this;
  envelope_.merge(envelope->rtEnvelope());
  return changedAsAWhole_();
}

QmlEnvelope* QmlEnvelope::mergePoint(QmlPoint* point)
{
  if (!point)
    return this;
  envelope_.merge(point->rtPoint());
  return changedAsAWhole_();
}

QmlEnvelope* QmlEnvelope::centerAt(QmlPoint* center)
{
  if (!center)
    return this;
  envelope_.centerAt(center->rtPoint());
  return changedAsAWhole_();
}

QmlEnvelope* QmlEnvelope::centerAt(QmlPoint* center, double width, double height)
{
  if (!center)
    return this;
  envelope_.centerAt(center->rtPoint(), width, height);
  return changedAsAWhole_();
}

QmlPoint* QmlEnvelope::queryCornerByVal(int index) const
{
  // The core throws for other indexes and for the corner of an empty
  // envelope (it has no z to read), and nothing may be thrown into QML.
  if (index < 0 || index > 3) {
    qCWarning(QML_GEOMETRY) << Q_FUNC_INFO << "Corner index out of range [0, 3]:" << index;
    // An empty point instead of null, so QML can read its properties without a null test.
    return engineOwned(new QmlPoint(nullptr));
  }
  if (envelope_.isEmpty()) {
    qCWarning(QML_GEOMETRY) << Q_FUNC_INFO << "The envelope is empty";
    return engineOwned(new QmlPoint(nullptr));
  }
  return engineOwned(new QmlPoint(envelope_.queryCornerByVal(index), nullptr));
}

QmlEnvelope* QmlEnvelope::scale(double factor)
{
  // The size is read before the core changes anything, and the center stays put. With factor 2,
  // (0, 0, 10, 4) has center (5, 2) and new size 20 by 8, giving (-5, -2, 15, 6).
  envelope_.centerAt(envelope_.center(), width() * factor, height() * factor);
  return changedAsAWhole_();
}

QmlPolygon* QmlEnvelope::toPolygon(bool reverse) const
{
  Gavlin::Polygon polygon;
  // The polygon is built apart from the envelope, which stays unchanged.
  polygon.addEnvelope(envelope_, reverse);
  return engineOwned(new QmlPolygon(polygon, nullptr));
}
