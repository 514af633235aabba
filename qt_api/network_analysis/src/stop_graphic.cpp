// Stop properties as graphic attributes under the names the solvers read.
#include "qt_api/stop_graphic.h"

#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {

// Stores a stop's name, route, sequence and time window as attributes of the underlying graphic,
// so they travel with its attribute map. Getters convert the attribute on each call, and setters
// go through set_or_remove_(), which drops the attribute when the value means unset. The keys are
// shared by each getter and its setter and must stay the same for both.
const QString name_key = QStringLiteral("Name");
const QString route_name_key = QStringLiteral("RouteName");
const QString sequence_key = QStringLiteral("Sequence");
const QString window_start_key = QStringLiteral("TimeWindowStart");
const QString window_end_key = QStringLiteral("TimeWindowEnd");

} // namespace

StopGraphic::StopGraphic(const Geometry& geometry, QObject* parent) : Graphic(geometry, Symbol(), parent) {}

StopGraphic::StopGraphic(const Geometry& geometry, const QVariantMap& attributes, QObject* parent)
    : Graphic(geometry, Symbol(), attributes, parent)
{
}

StopGraphic::StopGraphic(Feature_impl* impl, QObject* parent) : Graphic(impl, parent) {}

StopGraphic::~StopGraphic() = default;

// The attribute map carries all the stop properties across. The constructor used here sets an
// empty symbol, so the symbol has to be copied afterwards. The copy belongs to the given parent,
// or to the caller when that is null.
StopGraphic* StopGraphic::clone(QObject* parent) const
{
  auto* copy = new StopGraphic(geometry(), attributes(), parent);
  copy->setSymbol(symbol());
  return copy;
}

QString StopGraphic::name() const { return attributeValue(name_key).toString(); }
void StopGraphic::setName(const QString& name) { set_or_remove_(name_key, name, name.isEmpty()); }
QString StopGraphic::routeName() const { return attributeValue(route_name_key).toString(); }
void StopGraphic::setRouteName(const QString& routeName)
{
  set_or_remove_(route_name_key, routeName, routeName.isEmpty());
}
// An attribute read from an answer may hold any number: one no int holds
// reads as none (0), as an unset one does.
int StopGraphic::sequence() const { return variant_to_int(attributeValue(sequence_key)); }
// Zero and negative numbers mean unset: after setSequence(-3) the attribute is gone and sequence()
// returns 0.
void StopGraphic::setSequence(const int& sequence) { set_or_remove_(sequence_key, sequence, sequence <= 0); }
// A missing attribute converts to 0, the same value that the setter treats as unset.
qint64 StopGraphic::timeWindowStart() const { return attributeValue(window_start_key).toLongLong(); }
void StopGraphic::setTimeWindowStart(const qint64& start) { set_or_remove_(window_start_key, start, start <= 0); }
qint64 StopGraphic::timeWindowEnd() const { return attributeValue(window_end_key).toLongLong(); }
// The end is stored without comparing it with the start.
void StopGraphic::setTimeWindowEnd(const qint64& end) { set_or_remove_(window_end_key, end, end <= 0); }

// Removing the key keeps an unset property out of the attributes altogether, instead of leaving an
// empty text or a 0 there.
void StopGraphic::set_or_remove_(const QString& key, const QVariant& value, bool unset)
{
  if (unset)
    removeAttribute(key);
  else
    setAttributeValue(key, value);
}

} // namespace Gavlin
