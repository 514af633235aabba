// The label classes a QML layer is given ("labelingInfo: [LabelingInfo
// { ... }, ...]"), kept as the wrappers QML made and handed to the public
// layer as one list. QML sets a declared class's bindings after it joins
// the list, and a class may change later: every change of a class or of
// the list hands the whole list over again, once, from the event loop.
// Nothing reaches the layer until the list was assigned, so that a layer
// keeps the classes its table describes until QML gives others.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>

#include <functional>

class QmlLabelingInfo;

namespace Gavlin {
class LabelingInfo;
}

class QmlLayerLabelClasses : public QObject {
  Q_OBJECT
public:
  using Apply = std::function<void(const QList<Gavlin::LabelingInfo*>&)>;

  QmlLayerLabelClasses(Apply apply, QObject* parent);

  // The list property of the owning wrapper.
  QQmlListProperty<QmlLabelingInfo> property(QObject* owner);
  // A new public layer takes the list too, from the event loop like every
  // change (its bindings may not be set yet); nothing before the list was
  // assigned.
  void applyAgain();

signals:
  void changed();

private slots:
  // Hands the list over once the event loop runs.
  void schedule();

private:
  void applyNow();
  static void append(QQmlListProperty<QmlLabelingInfo>* list, QmlLabelingInfo* item);
  static int count(QQmlListProperty<QmlLabelingInfo>* list);
  static QmlLabelingInfo* at(QQmlListProperty<QmlLabelingInfo>* list, int index);
  static void clear(QQmlListProperty<QmlLabelingInfo>* list);

  Apply apply_;
  QList<QPointer<QmlLabelingInfo>> items_;
  bool assigned_ = false;
  bool scheduled_ = false;
};
