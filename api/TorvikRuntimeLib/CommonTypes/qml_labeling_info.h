// One label class of a sub-layer's drawing override. A wrapper QML makes
// owns its record; one handed out by a drawing info edits that drawing
// info's own class in place and answers neutrally once it is gone.
#pragma once

#include <TorvikRuntimeLib/Core/qml_enums.h>
#include <TorvikRuntimeLib/Core/qml_object.h>

#include <qt_api/labeling_info.h>

#include <QPointer>

class QmlSymbol;

class QmlLabelingInfo : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap json READ json WRITE setJson)
  Q_PROPERTY(
      QmlEnums::LabelPlacement labelPlacement READ labelPlacement WRITE setLabelPlacement NOTIFY labelPlacementChanged)
  Q_PROPERTY(QString labelPlacementString READ labelPlacementString NOTIFY labelPlacementChanged)
  Q_PROPERTY(QString labelExpression READ labelExpression WRITE setLabelExpression NOTIFY labelExpressionChanged)
  Q_PROPERTY(bool useCodedValues READ useCodedValues WRITE setUseCodedValues NOTIFY useCodedValuesChanged)
  Q_PROPERTY(QmlSymbol* symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
  Q_PROPERTY(double minScale READ minScale WRITE setMinScale NOTIFY minScaleChanged)
  Q_PROPERTY(double maxScale READ maxScale WRITE setMaxScale NOTIFY maxScaleChanged)
  Q_PROPERTY(QString where READ where WRITE setWhere NOTIFY whereChanged)

public:
  explicit QmlLabelingInfo(QObject* parent = nullptr);
  QmlLabelingInfo(Gavlin::LabelingInfo* info, QObject* parent);

  Gavlin::LabelingInfo* rtLabelingInfo() const { return info_.data(); }
  const QObject* rtObject() const override { return info_.data(); }
  QObject* rtObject() override { return info_.data(); }
  QString toJsonString() const override;
  // Emits the seven signals once each, in declaration order.
  void setJson(const QVariantMap& json) override;

  QmlEnums::LabelPlacement labelPlacement() const;
  void setLabelPlacement(QmlEnums::LabelPlacement placement);
  // The placement's keyword in the service JSON.
  QString labelPlacementString() const;
  QString labelExpression() const { return info_ ? info_->labelExpression() : QString(); }
  void setLabelExpression(const QString& expression);
  bool useCodedValues() const { return info_ && info_->isUseCodedValues(); }
  void setUseCodedValues(bool use);
  // A new wrapper owned by the QML engine, over a copy of the symbol.
  QmlSymbol* symbol() const;
  // Null: the warning and an empty symbol.
  void setSymbol(QmlSymbol* symbol);
  double minScale() const;
  void setMinScale(double scale);
  double maxScale() const;
  void setMaxScale(double scale);
  QString where() const { return info_ ? info_->where() : QString(); }
  void setWhere(const QString& where);

signals:
  void labelPlacementChanged();
  void labelExpressionChanged();
  void useCodedValuesChanged();
  void symbolChanged();
  void minScaleChanged();
  void maxScaleChanged();
  void whereChanged();

private:
  QPointer<Gavlin::LabelingInfo> info_;
};
