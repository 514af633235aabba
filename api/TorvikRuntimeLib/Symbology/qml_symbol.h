// The symbol wrappers' common ground: the abstract symbol and the three
// families (marker, line, fill). Each concrete wrapper holds its public
// symbol by value, so a QML symbol is a self-contained description that
// renderers, records and graphics copy when they take it; a copy does not
// follow later changes of the wrapper. Symbol wrappers are never cached:
// every wrapper made for a symbol is a new object.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/geometry/geometry.h>
#include <qt_api/symbols/symbol.h>

#include <QColor>
#include <QVariantMap>

class QmlGeometry;
class QmlSymbolImage;

class QmlSymbol : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(QmlEnums::SymbolType symbolType READ symbolType CONSTANT)
  Q_PROPERTY(QString symbolTypeString READ symbolTypeString CONSTANT)

public:
  explicit QmlSymbol(QObject* parent = nullptr);

  virtual const Gavlin::Symbol& rtSymbol() const = 0;
  virtual Gavlin::Symbol& rtSymbol() = 0;
  // Every notify signal of the class, base classes first: after the whole
  // symbol was replaced.
  virtual void emitAllChanged() {}

  QString toJsonString() const override;
  // JSON of another kind than the held symbol is refused with a warning.
  void setJson(const QVariantMap& json) override;

  QmlEnums::SymbolType symbolType() const;
  QString symbolTypeString() const;

  Q_INVOKABLE QmlSymbolImage* symbolImage(QmlGeometry* geometry, const QColor& backgroundColor);
  Q_INVOKABLE QmlSymbolImage* symbolImage(const QColor& backgroundColor);
  Q_INVOKABLE QmlSymbolImage* symbolImage();

  // The family of a type: marker 1, line 2, fill 3, composite 6, else 0.
  static QmlEnums::SymbolType category(QmlEnums::SymbolType type);
  // What the symbol draws on: point, polyline, polygon, else plain geometry.
  QmlEnums::GeometryType geometryType() const;
  static QmlEnums::GeometryType geometryType(const Gavlin::Symbol& symbol);
  // A small sample shape of the type, for images drawn without geometry.
  static Gavlin::Geometry defaultGeometry(QmlEnums::GeometryType type);
  static QVariantMap toVariantMap(const Gavlin::Symbol& symbol);
  // A handle with a core symbol of its own. Symbols read from renderers,
  // records and outlines share their holder's core symbol, so a wrapper
  // that changed such a handle in place would change what layers draw.
  static Gavlin::Symbol ownCopy(const Gavlin::Symbol& symbol);
  // Brings the colours QML code writes (names, "#rrggbb", colour values)
  // into the JSON colour form, also in an outline and under "symbol".
  static QVariantMap jsonSymbolHelper(const QVariantMap& json);
  // The symbol the map describes, after jsonSymbolHelper.
  static Gavlin::Symbol rtSymbol(const QVariantMap& json);
  // The symbol a QML value holds: a symbol wrapper or a JSON map; null
  // otherwise.
  static Gavlin::Symbol rtSymbol(const QVariant& value);
};

class QmlMarkerSymbol : public QmlSymbol {
  Q_OBJECT
  Q_PROPERTY(float angle READ angle WRITE setAngle NOTIFY angleChanged)
  Q_PROPERTY(float width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(float height READ height WRITE setHeight NOTIFY heightChanged)
  Q_PROPERTY(float xOffset READ xOffset WRITE setXOffset NOTIFY xOffsetChanged)
  Q_PROPERTY(float yOffset READ yOffset WRITE setYOffset NOTIFY yOffsetChanged)
  Q_PROPERTY(float xAnchor READ xAnchor WRITE setXAnchor NOTIFY xAnchorChanged)
  Q_PROPERTY(float yAnchor READ yAnchor WRITE setYAnchor NOTIFY yAnchorChanged)
  Q_PROPERTY(QmlEnums::MarkerAngleAlignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)

public:
  explicit QmlMarkerSymbol(QObject* parent = nullptr);

  const Gavlin::Symbol& rtSymbol() const override { return rtMarkerSymbol(); }
  Gavlin::Symbol& rtSymbol() override { return rtMarkerSymbol(); }
  virtual const Gavlin::MarkerSymbol& rtMarkerSymbol() const = 0;
  virtual Gavlin::MarkerSymbol& rtMarkerSymbol() = 0;
  void emitAllChanged() override;

  float angle() const { return rtMarkerSymbol().angle(); }
  void setAngle(float value);
  float width() const { return rtMarkerSymbol().width(); }
  void setWidth(float value);
  float height() const { return rtMarkerSymbol().height(); }
  void setHeight(float value);
  float xOffset() const { return rtMarkerSymbol().xOffset(); }
  void setXOffset(float value);
  float yOffset() const { return rtMarkerSymbol().yOffset(); }
  void setYOffset(float value);
  float xAnchor() const { return rtMarkerSymbol().xAnchor(); }
  void setXAnchor(float value);
  float yAnchor() const { return rtMarkerSymbol().yAnchor(); }
  void setYAnchor(float value);
  QmlEnums::MarkerAngleAlignment alignment() const;
  void setAlignment(QmlEnums::MarkerAngleAlignment value);

signals:
  void angleChanged();
  void widthChanged();
  void heightChanged();
  void xOffsetChanged();
  void yOffsetChanged();
  void xAnchorChanged();
  void yAnchorChanged();
  void alignmentChanged();

private:
  void setFloat_(float (Gavlin::MarkerSymbol::*get)() const, void (Gavlin::MarkerSymbol::*set)(const float&),
                 float value, void (QmlMarkerSymbol::*changed)());
};

class QmlLineSymbol : public QmlSymbol {
  Q_OBJECT
  Q_PROPERTY(float width READ width WRITE setWidth NOTIFY widthChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
  explicit QmlLineSymbol(QObject* parent = nullptr);

  const Gavlin::Symbol& rtSymbol() const override { return rtLineSymbol(); }
  Gavlin::Symbol& rtSymbol() override { return rtLineSymbol(); }
  virtual const Gavlin::LineSymbol& rtLineSymbol() const = 0;
  virtual Gavlin::LineSymbol& rtLineSymbol() = 0;
  void emitAllChanged() override;

  float width() const { return rtLineSymbol().width(); }
  void setWidth(float value);
  virtual QColor color() const { return rtLineSymbol().color(); }
  virtual void setColor(const QColor& value);

signals:
  void widthChanged();
  void colorChanged();
};

class QmlFillSymbol : public QmlSymbol {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(QmlLineSymbol* outline READ outline WRITE setOutline NOTIFY outlineChanged)
  Q_CLASSINFO("DefaultProperty", "outline")

public:
  explicit QmlFillSymbol(QObject* parent = nullptr);

  const Gavlin::Symbol& rtSymbol() const override { return rtFillSymbol(); }
  Gavlin::Symbol& rtSymbol() override { return rtFillSymbol(); }
  virtual const Gavlin::FillSymbol& rtFillSymbol() const = 0;
  virtual Gavlin::FillSymbol& rtFillSymbol() = 0;
  void emitAllChanged() override;

  QColor color() const { return rtFillSymbol().color(); }
  void setColor(const QColor& value);
  // A new wrapper owned by the QML engine; null unless a simple line.
  QmlLineSymbol* outline() const;
  // Null: the warning and a default line.
  void setOutline(QmlLineSymbol* outline);

signals:
  void colorChanged();
  void outlineChanged();
};
