// The rules every symbol wrapper shares: the change rule of plain
// properties, the outline rule, JSON writes that keep the wrapper's kind,
// and the sample shapes symbol images are drawn on.
#include "qml_symbol.h"

#include "qml_simple_line_symbol.h"
#include "qml_symbol_factory.h"
#include "qml_symbol_image.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>
#include <TorvikRuntimeLib/Geometry/qml_geometry.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>
#include <TorvikRuntimeUtilityLib/Utility/utility.h>

#include <qt_api/geometry/point.h>
#include <qt_api/geometry/polygon.h>
#include <qt_api/geometry/polyline.h>
#include <qt_api/symbols/simple_symbols.h>

#include <QJSValue>

// ---- QmlSymbol

QmlSymbol::QmlSymbol(QObject* parent) : QmlObject(parent) {}

// The virtual rtSymbol() reaches the symbol held by the concrete wrapper, so this one body serves
// every kind.
QString QmlSymbol::toJsonString() const { return rtSymbol().toJson(); }

void QmlSymbol::setJson(const QVariantMap& json)
{
  const Gavlin::Symbol symbol = Gavlin::Symbol::symbolFromJson(JsonUtility::toString(json));
  const auto current = static_cast<QmlEnums::SymbolType>(rtSymbol().symbolType());
  const auto given = static_cast<QmlEnums::SymbolType>(symbol.symbolType());
  // A wrapper's class fits one kind, so a simple marker wrapper refuses the JSON of a simple line
  // and keeps its old symbol. Only a held symbol of the plain SymbolTypeSymbol kind accepts
  // whatever is given.
  if (current != QmlEnums::SymbolTypeSymbol && given != current) {
    qCWarning(QML_SYMBOLOGY) << Q_FUNC_INFO << "Incompatible symbol for" << objectTypeName() << "type"
                             << enumValueName(&QmlEnums::staticMetaObject, "SymbolType", current) << "from type"
                             << enumValueName(&QmlEnums::staticMetaObject, "SymbolType", given) << json;
    return;
  }
  // Assigns through the reference into the concrete wrapper's own member. Any property may differ
  // afterwards, so all of them are signalled without comparing.
  rtSymbol() = symbol;
  emitAllChanged();
}

QmlEnums::SymbolType QmlSymbol::symbolType() const
{
  return static_cast<QmlEnums::SymbolType>(rtSymbol().symbolType());
}

QString QmlSymbol::symbolTypeString() const
{
  return enumValueName(&QmlEnums::staticMetaObject, "SymbolType", symbolType());
}

QmlSymbolImage* QmlSymbol::symbolImage(QmlGeometry* geometry, const QColor& backgroundColor)
{
  // Null geometry is allowed and selects the sample shape of the symbol's family. A composite or
  // unknown kind has no such shape: it gets an empty geometry and a logged warning.
  const Gavlin::Geometry shape = geometry ? geometry->rtGeometry() : defaultGeometry(geometryType());
  // Owned by the QML engine alone: a Qt parent would keep every image asked
  // for until the symbol goes.
  auto* image = new QmlSymbolImage(rtSymbol(), shape, backgroundColor, nullptr);
  // The provider found for this symbol comes first; oldestLive() is asked only when there is none.
  image->setImageProvider(QmlImageSource::imageProvider(this) ? QmlImageSource::imageProvider(this)
                                                              : QmlImageProvider::oldestLive());
  return engineOwned(image);
}

QmlSymbolImage* QmlSymbol::symbolImage(const QColor& backgroundColor) { return symbolImage(nullptr, backgroundColor); }

// Alpha 0 makes the background fully transparent.
QmlSymbolImage* QmlSymbol::symbolImage() { return symbolImage(nullptr, QColor(0, 0, 0, 0)); }

// Works on the raw type number, and callers cast the runtime's symbol type straight into it. For
// example, 11 gives the line family and 13 the fill family, while 0, 4 and 5 reach the default and
// give SymbolTypeSymbol. A new kind must be listed here, or ownCopy, geometryType and the factory
// will treat it as having no family.
QmlEnums::SymbolType QmlSymbol::category(QmlEnums::SymbolType type)
{
  switch (static_cast<int>(type)) {
  case 1:
  case 7:
  case 8:
  case 9:
  case 10:
    return QmlEnums::SymbolTypeMarkerSymbol;
  case 2:
  case 11:
    return QmlEnums::SymbolTypeLineSymbol;
  case 3:
  case 12:
  case 13:
    return QmlEnums::SymbolTypeFillSymbol;
  case 6:
    return QmlEnums::SymbolTypeCompositeSymbol;
  default:
    return QmlEnums::SymbolTypeSymbol;
  }
}

QmlEnums::GeometryType QmlSymbol::geometryType() const { return geometryType(rtSymbol()); }

// A composite has a category of its own but no single shape, so it ends in the default together
// with unknown kinds.
QmlEnums::GeometryType QmlSymbol::geometryType(const Gavlin::Symbol& symbol)
{
  switch (category(static_cast<QmlEnums::SymbolType>(symbol.symbolType()))) {
  case QmlEnums::SymbolTypeMarkerSymbol:
    return QmlEnums::GeometryTypePoint;
  case QmlEnums::SymbolTypeLineSymbol:
    return QmlEnums::GeometryTypePolyline;
  case QmlEnums::SymbolTypeFillSymbol:
    return QmlEnums::GeometryTypePolygon;
  default:
    return QmlEnums::GeometryTypeGeometry;
  }
}

Gavlin::Geometry QmlSymbol::defaultGeometry(QmlEnums::GeometryType type)
{
  switch (type) {
  case QmlEnums::GeometryTypePoint:
    return Gavlin::Point(0, 0, Gavlin::SpatialReference());
  case QmlEnums::GeometryTypePolyline: {
    Gavlin::Polyline zigzag;
    zigzag.startPath(0, 0);
    zigzag.lineTo(1, -2);
    zigzag.lineTo(2, 0);
    zigzag.lineTo(3, -2);
    zigzag.closeAllPaths();
    // The return type is the base Geometry, not the type of the local, so the local can't be built
    // in place; std::move hands it to the conversion as an rvalue.
    return std::move(zigzag);
  }
  case QmlEnums::GeometryTypePolygon: {
    Gavlin::Polygon ring;
    ring.startPath(0, 0);
    ring.lineTo(0, -3);
    ring.lineTo(3, -3);
    ring.lineTo(2, -1);
    ring.lineTo(2, 0);
    // Adds the last edge, from (2, 0) back to (0, 0), to the four drawn above.
    ring.closePathWithLine();
    return std::move(ring);
  }
  default:
    qCWarning(QML_SYMBOLOGY) << Q_FUNC_INFO << "Default geometry" << type;
    return Gavlin::Geometry();
  }
}

QVariantMap QmlSymbol::toVariantMap(const Gavlin::Symbol& symbol)
{
  const QString text = symbol.toJson();
  // An empty text gives an empty map without going through the JSON parser.
  return text.isEmpty() ? QVariantMap() : JsonUtility::toVariantMap(text);
}

Gavlin::Symbol QmlSymbol::ownCopy(const Gavlin::Symbol& symbol)
{
  // The copy shares with `symbol`, which lives through the call: the first
  // change detaches it onto a deep clone. The change writes back what the
  // symbol holds.
  switch (category(static_cast<QmlEnums::SymbolType>(symbol.symbolType()))) {
  case QmlEnums::SymbolTypeMarkerSymbol: {
    Gavlin::MarkerSymbol copy(symbol);
    // Looks idle but must stay: this write is what separates the copy. Without it, a later change
    // through a wrapper would also reach the marker's holder.
    copy.setAngle(copy.angle());
    return std::move(copy);
  }
  case QmlEnums::SymbolTypeLineSymbol: {
    Gavlin::LineSymbol copy(symbol);
    copy.setWidth(copy.width());
    return std::move(copy);
  }
  case QmlEnums::SymbolTypeFillSymbol: {
    Gavlin::FillSymbol copy(symbol);
    copy.setColor(copy.color());
    return std::move(copy);
  }
  default:
    // No setter is called for other kinds, so this handle is not detached. The factory makes no
    // wrapper for them.
    return symbol;
  }
}

namespace {

// Changes the map in place, and only if the key is there, so a symbol without a colour doesn't
// gain one.
void jsonColor(QVariantMap& map)
{
  if (map.contains(QStringLiteral("color")))
    map.insert(QStringLiteral("color"), Utility::toJsonColor(Utility::toColor(map.value(QStringLiteral("color")))));
}

} // namespace

// Accepts a bare symbol map or a map that carries one under "symbol". For {"symbol": {"color":
// "red", "outline": {"color": "blue"}}} both colours are converted in the inner map, which then
// replaces the old one; other keys of the outer map stay as they were.
QVariantMap QmlSymbol::jsonSymbolHelper(const QVariantMap& json)
{
  const bool nested = json.contains(QStringLiteral("symbol"));
  QVariantMap working = nested ? json.value(QStringLiteral("symbol")).toMap() : json;
  jsonColor(working);
  // toMap() yields a copy, so the converted outline has to be inserted again below. A missing
  // outline, or one that isn't a map, comes out empty and is left alone.
  QVariantMap outline = working.value(QStringLiteral("outline")).toMap();
  if (!outline.isEmpty()) {
    jsonColor(outline);
    working.insert(QStringLiteral("outline"), outline);
  }
  if (!nested)
    return working;
  QVariantMap whole = json;
  whole.insert(QStringLiteral("symbol"), working);
  return whole;
}

Gavlin::Symbol QmlSymbol::rtSymbol(const QVariantMap& json)
{
  return Gavlin::Symbol::symbolFromJson(JsonUtility::toString(jsonSymbolHelper(json)));
}

Gavlin::Symbol QmlSymbol::rtSymbol(const QVariant& value)
{
  // A value without an object gives a null pointer, which qobject_cast passes on as null, so maps
  // and script values fall through to the tests below.
  if (auto* wrapper = qobject_cast<QmlSymbol*>(value.value<QObject*>()))
    return wrapper->rtSymbol();
  // A script object arrives wrapped in a QJSValue and is turned into a variant map first.
  if (value.userType() == qMetaTypeId<QJSValue>())
    return rtSymbol(value.value<QJSValue>().toVariant().toMap());
  if (value.canConvert<QVariantMap>())
    return rtSymbol(value.toMap());
  return Gavlin::Symbol();
}

// ---- QmlMarkerSymbol

QmlMarkerSymbol::QmlMarkerSymbol(QObject* parent) : QmlSymbol(parent) {}

// QmlSimpleMarkerSymbol calls this before sending its own signals; a property added to this class
// needs its signal here too, or bindings stay stale after a JSON write.
void QmlMarkerSymbol::emitAllChanged()
{
  emit angleChanged();
  emit widthChanged();
  emit heightChanged();
  emit xOffsetChanged();
  emit yOffsetChanged();
  emit xAnchorChanged();
  emit yAnchorChanged();
  emit alignmentChanged();
}

// The one change rule behind all the float setters; the member pointers choose getter, setter and
// signal. With an angle of 45, setting 45 returns before the write, and no signal is sent. The
// comparison is exact, so 45.5 counts as a change, and so does NaN each time, because it never
// equals itself.
void QmlMarkerSymbol::setFloat_(float (Gavlin::MarkerSymbol::*get)() const,
                                void (Gavlin::MarkerSymbol::*set)(const float&), float value,
                                void (QmlMarkerSymbol::*changed)())
{
  if ((rtMarkerSymbol().*get)() == value)
    return;
  (rtMarkerSymbol().*set)(value);
  // emit expands to nothing, so this is a plain call of the chosen signal on this object.
  emit(this->*changed)();
}

void QmlMarkerSymbol::setAngle(float value)
{
  setFloat_(&Gavlin::MarkerSymbol::angle, &Gavlin::MarkerSymbol::setAngle, value, &QmlMarkerSymbol::angleChanged);
}

void QmlMarkerSymbol::setWidth(float value)
{
  setFloat_(&Gavlin::MarkerSymbol::width, &Gavlin::MarkerSymbol::setWidth, value, &QmlMarkerSymbol::widthChanged);
}

void QmlMarkerSymbol::setHeight(float value)
{
  setFloat_(&Gavlin::MarkerSymbol::height, &Gavlin::MarkerSymbol::setHeight, value, &QmlMarkerSymbol::heightChanged);
}

void QmlMarkerSymbol::setXOffset(float value)
{
  setFloat_(&Gavlin::MarkerSymbol::xOffset, &Gavlin::MarkerSymbol::setXOffset, value, &QmlMarkerSymbol::xOffsetChanged);
}

void QmlMarkerSymbol::setYOffset(float value)
{
  setFloat_(&Gavlin::MarkerSymbol::yOffset, &Gavlin::MarkerSymbol::setYOffset, value, &QmlMarkerSymbol::yOffsetChanged);
}

void QmlMarkerSymbol::setXAnchor(float value)
{
  setFloat_(&Gavlin::MarkerSymbol::xAnchor, &Gavlin::MarkerSymbol::setXAnchor, value, &QmlMarkerSymbol::xAnchorChanged);
}

void QmlMarkerSymbol::setYAnchor(float value)
{
  setFloat_(&Gavlin::MarkerSymbol::yAnchor, &Gavlin::MarkerSymbol::setYAnchor, value, &QmlMarkerSymbol::yAnchorChanged);
}

QmlEnums::MarkerAngleAlignment QmlMarkerSymbol::alignment() const
{
  return static_cast<QmlEnums::MarkerAngleAlignment>(rtMarkerSymbol().alignment());
}

void QmlMarkerSymbol::setAlignment(QmlEnums::MarkerAngleAlignment value)
{
  // Compares in the QML enum, then casts back for the write; setFloat_ can't serve here because
  // the value isn't a float.
  if (alignment() == value)
    return;
  rtMarkerSymbol().setAlignment(static_cast<Gavlin::MarkerAngleAlignment>(value));
  emit alignmentChanged();
}

// ---- QmlLineSymbol

QmlLineSymbol::QmlLineSymbol(QObject* parent) : QmlSymbol(parent) {}

void QmlLineSymbol::emitAllChanged()
{
  emit widthChanged();
  emit colorChanged();
}

void QmlLineSymbol::setWidth(float value)
{
  if (width() == value)
    return;
  rtLineSymbol().setWidth(value);
  emit widthChanged();
}

void QmlLineSymbol::setColor(const QColor& value)
{
  // QColor equality covers the colour model as well, so a red given as HSV differs from an RGB red
  // and is written and signalled. color() is virtual, so a subclass's own reading is what gets
  // compared.
  if (color() == value)
    return;
  rtLineSymbol().setColor(value);
  emit colorChanged();
}

// ---- QmlFillSymbol

QmlFillSymbol::QmlFillSymbol(QObject* parent) : QmlSymbol(parent) {}

void QmlFillSymbol::emitAllChanged()
{
  emit colorChanged();
  emit outlineChanged();
}

void QmlFillSymbol::setColor(const QColor& value)
{
  if (color() == value)
    return;
  rtFillSymbol().setColor(value);
  emit colorChanged();
}

// Each read makes another object, so two reads never compare equal in QML, and edits to the result
// return to the fill only through setOutline.
QmlLineSymbol* QmlFillSymbol::outline() const { return QmlSymbolFactory::create(rtFillSymbol().outline(), nullptr); }

void QmlFillSymbol::setOutline(QmlLineSymbol* outline)
{
  if (outline) {
    rtFillSymbol().setOutline(outline->rtLineSymbol());
  } else {
    setPropertyNullWarning(QStringLiteral("outline"));
    // Null resets the outline instead of leaving the previous one in place.
    rtFillSymbol().setOutline(Gavlin::LineSymbol());
  }
  emit outlineChanged();
}
