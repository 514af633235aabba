// Plain settings under the change rule, the renderer always set.
#include "qml_drawing_info.h"

#include "qml_labeling_info.h"

#include <TorvikRuntimeLib/Symbology/qml_renderer.h>
#include <TorvikRuntimeLib/Symbology/qml_renderer_factory.h>
#include <TorvikRuntimeUtilityLib/Utility/json_utility.h>

#include <algorithm>

// The settings live in the record behind info_, a QPointer that reads as null once the record is
// deleted, so each access tests it first. A record made here is a child of the wrapper and dies
// with it; one passed in keeps its own parent. Label classes reach QML through two static
// callbacks, both of which first bring labeling_cache_ in line with the record.
QmlDrawingInfo::QmlDrawingInfo(QObject* parent) : QmlObject(parent), info_(new Gavlin::DrawingInfo(this)) {}

QmlDrawingInfo::QmlDrawingInfo(Gavlin::DrawingInfo* info, QObject* parent) : QmlObject(parent), info_(info) {}

QString QmlDrawingInfo::toJsonString() const { return info_ ? info_->toJson() : QString(); }

void QmlDrawingInfo::setJson(const QVariantMap& json)
{
  // The signals below go out even when the record is gone, so bindings then fall back to the
  // neutral answers.
  if (info_)
    info_->fromJson(JsonUtility::toString(json));
  labeling_cache_.clear();
  // Directly connected handlers run inside these emits, so the record must already be parsed when
  // they read back.
  emit rendererChanged();
  emit scaleSymbolsChanged();
  emit showLabelsChanged();
  emit opacityChanged();
  emit labelingInfoChanged();
}

QmlRenderer* QmlDrawingInfo::renderer() const
{
  return info_ ? QmlRendererFactory::create(info_->renderer(), nullptr) : nullptr;
}

void QmlDrawingInfo::setRenderer(QmlRenderer* renderer)
{
  if (!renderer)
    setPropertyNullWarning(QStringLiteral("renderer"));
  // There is no comparison with the present renderer: assigning the same one again still writes
  // and signals.
  if (info_)
    info_->setRenderer(renderer ? renderer->rtRenderer() : nullptr);
  emit rendererChanged();
}

void QmlDrawingInfo::setScaleSymbols(bool scale)
{
  // The null test can't be left to the comparison: without a record scaleSymbols() answers false,
  // so setting true would go on to a null pointer.
  if (!info_ || scaleSymbols() == scale)
    return;
  info_->setScaleSymbols(scale);
  emit scaleSymbolsChanged();
}

void QmlDrawingInfo::setShowLabels(bool show)
{
  if (!info_ || showLabels() == show)
    return;
  info_->setShowLabels(show);
  emit showLabelsChanged();
}

void QmlDrawingInfo::setOpacity(double opacity)
{
  // Both sides are narrowed to float. After 0.1 is stored, the record holds about 0.1000000015;
  // compared with the double 0.1 it would look changed at every assignment, while the narrowed
  // values match.
  if (!info_ || static_cast<double>(info_->opacity()) == static_cast<double>(static_cast<float>(opacity)))
    return;
  info_->setOpacity(static_cast<float>(opacity));
  emit opacityChanged();
}

QQmlListProperty<QmlLabelingInfo> QmlDrawingInfo::labelingInfo()
{
  // The second argument is the data pointer that the callbacks cast back to the wrapper.
  return QQmlListProperty<QmlLabelingInfo>(this, this, &labelingInfoCount_, &labelingInfoAt_);
}

const QList<QPointer<Gavlin::LabelingInfo>>& QmlDrawingInfo::cachedLabelingInfo()
{
  // C++ may replace the record's classes (setLabelingInfo, fromJson) without
  // telling anyone: a cache that no longer names the record's classes, one
  // for one, is filled again.
  const QList<Gavlin::LabelingInfo*> current = info_ ? info_->labelingInfo() : QList<Gavlin::LabelingInfo*>();
  // The form with both ends also compares lengths: two cached classes against three in the record
  // give false without reading past either list. A deleted class reads as null in the cache and so
  // no longer matches its old address.
  const bool same = std::equal(labeling_cache_.cbegin(), labeling_cache_.cend(), current.cbegin(), current.cend(),
                               [](const QPointer<Gavlin::LabelingInfo>& cached,
                                  const Gavlin::LabelingInfo* label_class) { return cached.data() == label_class; });
  if (!same) {
    labeling_cache_.clear();
    for (Gavlin::LabelingInfo* label_class : current)
      labeling_cache_.append(label_class);
  }
  return labeling_cache_;
}

int QmlDrawingInfo::labelingInfoCount_(QQmlListProperty<QmlLabelingInfo>* list)
{
  return static_cast<QmlDrawingInfo*>(list->data)->cachedLabelingInfo().size();
}

QmlLabelingInfo* QmlDrawingInfo::labelingInfoAt_(QQmlListProperty<QmlLabelingInfo>* list, int index)
{
  const QList<QPointer<Gavlin::LabelingInfo>>& classes = static_cast<QmlDrawingInfo*>(list->data)->cachedLabelingInfo();
  // The list may have shrunk since QML asked for the count: after a count of 3 and a JSON write
  // that leaves 2, index 2 gives null.
  if (index < 0 || index >= classes.size() || !classes.at(index))
    return nullptr;
  return engineOwned(new QmlLabelingInfo(classes.at(index).data(), nullptr));
}
