// QML's text symbol: a text drawn at a point with its font, colours and
// alignments.
#pragma once

#include "qml_symbol.h"

#include <qt_api/symbols/text_symbol.h>

// Gives QML property access to one Gavlin::TextSymbol that the wrapper holds by value. Getters
// read that symbol directly, with no second copy of the state to keep in step. Setters go through
// change_, which compares, writes and then signals. Code that knows only the marker symbol base
// reaches the same object through rtMarkerSymbol, and emitAllChanged makes bindings read again
// after edits made that way.
class QmlTextSymbol : public QmlMarkerSymbol {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(float size READ size WRITE setSize NOTIFY sizeChanged)
  Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
  Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
  Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY boldChanged)
  Q_PROPERTY(bool italic READ italic WRITE setItalic NOTIFY italicChanged)
  Q_PROPERTY(bool underline READ underline WRITE setUnderline NOTIFY underlineChanged)
  Q_PROPERTY(bool strikeThrough READ strikeThrough WRITE setStrikeThrough NOTIFY strikeThroughChanged)
  Q_PROPERTY(bool antiAliased READ antiAliased WRITE setAntiAliased NOTIFY antiAliasedChanged)
  Q_PROPERTY(float textOutlineWidth READ textOutlineWidth WRITE setTextOutlineWidth NOTIFY textOutlineWidthChanged)
  Q_PROPERTY(QColor textOutlineColor READ textOutlineColor WRITE setTextOutlineColor NOTIFY textOutlineColorChanged)
  Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)
  Q_PROPERTY(QmlEnums::HorizontalAlignment horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment
                 NOTIFY horizontalAlignmentChanged)
  Q_PROPERTY(QmlEnums::VerticalAlignment verticalAlignment READ verticalAlignment WRITE setVerticalAlignment NOTIFY
                 verticalAlignmentChanged)

public:
  explicit QmlTextSymbol(QObject* parent = nullptr);
  // Works on its own copy of the given symbol, so later property changes do not reach the caller's
  // object.
  QmlTextSymbol(const Gavlin::TextSymbol& symbol, QObject* parent);

  // Refers to the member itself, so the reference is valid only as long as this wrapper lives.
  const Gavlin::MarkerSymbol& rtMarkerSymbol() const override { return symbol_; }
  // Writes through this reference bypass change_ and emit nothing; call emitAllChanged afterwards
  // so that QML sees them.
  Gavlin::MarkerSymbol& rtMarkerSymbol() override { return symbol_; }
  void emitAllChanged() override;

  QString text() const { return symbol_.text(); }
  void setText(const QString& value)
  {
    // Qt compares a null and an empty string as equal, so clearing a text that is already empty
    // emits nothing.
    change_(&Gavlin::TextSymbol::text, &Gavlin::TextSymbol::setText, value, &QmlTextSymbol::textChanged);
  }
  float size() const { return symbol_.size(); }
  void setSize(float value)
  {
    // The comparison is exact: with a stored size of 12, setting 12 does nothing, while 12.5 is
    // written and announced.
    change_(&Gavlin::TextSymbol::size, &Gavlin::TextSymbol::setSize, value, &QmlTextSymbol::sizeChanged);
  }
  QColor textColor() const { return symbol_.textColor(); }
  void setTextColor(const QColor& value)
  {
    // QColor equality also looks at the colour model, so the same visible colour given as HSV
    // instead of RGB counts as a new value.
    change_(&Gavlin::TextSymbol::textColor, &Gavlin::TextSymbol::setTextColor, value, &QmlTextSymbol::textColorChanged);
  }
  QString fontFamily() const { return symbol_.fontFamily(); }
  void setFontFamily(const QString& value)
  {
    change_(&Gavlin::TextSymbol::fontFamily, &Gavlin::TextSymbol::setFontFamily, value,
            &QmlTextSymbol::fontFamilyChanged);
  }
  bool bold() const { return symbol_.bold(); }
  void setBold(bool value)
  {
    change_(&Gavlin::TextSymbol::bold, &Gavlin::TextSymbol::setBold, value, &QmlTextSymbol::boldChanged);
  }
  bool italic() const { return symbol_.italic(); }
  void setItalic(bool value)
  {
    change_(&Gavlin::TextSymbol::italic, &Gavlin::TextSymbol::setItalic, value, &QmlTextSymbol::italicChanged);
  }
  bool underline() const { return symbol_.underline(); }
  void setUnderline(bool value)
  {
    change_(&Gavlin::TextSymbol::underline, &Gavlin::TextSymbol::setUnderline, value, &QmlTextSymbol::underlineChanged);
  }
  bool strikeThrough() const { return symbol_.strikeThrough(); }
  void setStrikeThrough(bool value)
  {
    change_(&Gavlin::TextSymbol::strikeThrough, &Gavlin::TextSymbol::setStrikeThrough, value,
            &QmlTextSymbol::strikeThroughChanged);
  }
  bool antiAliased() const { return symbol_.antiAliased(); }
  void setAntiAliased(bool value)
  {
    change_(&Gavlin::TextSymbol::antiAliased, &Gavlin::TextSymbol::setAntiAliased, value,
            &QmlTextSymbol::antiAliasedChanged);
  }
  float textOutlineWidth() const { return symbol_.textOutlineWidth(); }
  void setTextOutlineWidth(float value)
  {
    change_(&Gavlin::TextSymbol::textOutlineWidth, &Gavlin::TextSymbol::setTextOutlineWidth, value,
            &QmlTextSymbol::textOutlineWidthChanged);
  }
  QColor textOutlineColor() const { return symbol_.textOutlineColor(); }
  void setTextOutlineColor(const QColor& value)
  {
    change_(&Gavlin::TextSymbol::textOutlineColor, &Gavlin::TextSymbol::setTextOutlineColor, value,
            &QmlTextSymbol::textOutlineColorChanged);
  }
  QColor backgroundColor() const { return symbol_.backgroundColor(); }
  void setBackgroundColor(const QColor& value)
  {
    change_(&Gavlin::TextSymbol::backgroundColor, &Gavlin::TextSymbol::setBackgroundColor, value,
            &QmlTextSymbol::backgroundColorChanged);
  }
  bool rightToLeft() const { return symbol_.rightToLeft(); }
  void setRightToLeft(bool value)
  {
    change_(&Gavlin::TextSymbol::rightToLeft, &Gavlin::TextSymbol::setRightToLeft, value,
            &QmlTextSymbol::rightToLeftChanged);
  }
  QmlEnums::HorizontalAlignment horizontalAlignment() const;
  // Defined in the source file with the other alignment accessors, where the QML value is cast to
  // Gavlin's enumeration before it meets the change rule.
  void setHorizontalAlignment(QmlEnums::HorizontalAlignment value);
  QmlEnums::VerticalAlignment verticalAlignment() const;
  void setVerticalAlignment(QmlEnums::VerticalAlignment value);

signals:
  // The signals carry no value; a handler reads the property again. Each comes from its setter
  // after a real change, or from emitAllChanged regardless of change.
  void textChanged();
  void sizeChanged();
  void textColorChanged();
  void fontFamilyChanged();
  void boldChanged();
  void italicChanged();
  void underlineChanged();
  void strikeThroughChanged();
  void antiAliasedChanged();
  void textOutlineWidthChanged();
  void textOutlineColorChanged();
  void backgroundColorChanged();
  void rightToLeftChanged();
  void horizontalAlignmentChanged();
  void verticalAlignmentChanged();

private:
  // The change rule: the setter and the signal only for a new value.
  template <typename T>
  void change_(T (Gavlin::TextSymbol::*get)() const, void (Gavlin::TextSymbol::*set)(const T&), const T& value,
               void (QmlTextSymbol::*changed)())
  {
    // Compares with what the symbol holds now. Leaving early also ends two-way bindings: when the
    // second side writes the same value back, no further signal follows.
    if ((symbol_.*get)() == value)
      return;
    (symbol_.*set)(value);
    // The signal comes after the write, so a handler that reads the property gets the new value.
    // The parentheses are needed because the call binds tighter than the member pointer operator.
    emit(this->*changed)();
  }

  // The only state of the class; without a symbol passed in, it starts with the defaults of
  // Gavlin::TextSymbol.
  Gavlin::TextSymbol symbol_;
};
