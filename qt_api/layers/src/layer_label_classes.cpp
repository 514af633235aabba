// Label classes given by the application, turned into the core layer's
// label classes; see layer_label_classes.h.
#include "layer_label_classes.h"

#include <cmath>
#include <exception>
#include <vector>

#include "common/exception.h"
#include "labeling/label_class.h"
#include "map_renderer/labelable.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

QList<LabelingInfo*> Layer_label_classes::list() const
{
  QList<LabelingInfo*> out;
  for (const QPointer<LabelingInfo>& copy : copies_)
    if (copy)
      out.append(copy.data());
  return out;
}

void Layer_label_classes::set(const QList<LabelingInfo*>& classes, QObject* owner)
{
  // Copies first: the list may hold the layer's own copies.
  QList<QPointer<LabelingInfo>> copies;
  for (const LabelingInfo* info : classes)
    if (info)
      copies.append(info->clone(owner));
  for (const QPointer<LabelingInfo>& old : copies_)
    delete old.data();
  copies_ = copies;
  set_ = true;
}

std::string Layer_label_classes::core_json(const LabelingInfo& info)
{
  QVariantMap map = info.toVariantMap();
  for (const char* scale : {"minScale", "maxScale"}) {
    const QString key = QLatin1String(scale);
    if (std::isnan(map.value(key).toDouble()))
      map.remove(key);
  }
  // A class without a symbol of its own labels in the default font, as
  // an application writing only the expression expects.
  if (map.value(QStringLiteral("symbol")).toMap().isEmpty())
    map.insert(QStringLiteral("symbol"), QVariantMap{{QStringLiteral("type"), QStringLiteral("wexoTS")}});
  return variant_map_to_json(map).toStdString();
}

QStringList Layer_label_classes::apply(Wexo_ostrel::Map_renderer::Labelable<2>& layer, const Maker& make) const
{
  QStringList errors;
  std::vector<std::shared_ptr<Wexo_ostrel::Labeling::Label_class>> made;
  int number = 0;
  for (const QPointer<LabelingInfo>& copy : copies_) {
    if (!copy)
      continue;
    ++number;
    try {
      if (auto cls = make(core_json(*copy)))
        made.push_back(cls);
    } catch (const Wexo_ostrel::Common::Exception& e) {
      errors.append(QStringLiteral("Label class %1: %2").arg(number).arg(QString::fromUtf8(e.message())));
    } catch (const std::exception& e) {
      errors.append(QStringLiteral("Label class %1: %2").arg(number).arg(QString::fromUtf8(e.what())));
    }
  }
  try {
    layer.set_label_classes(made);
  } catch (const Wexo_ostrel::Common::Exception& e) {
    errors.append(QString::fromUtf8(e.message()));
  }
  return errors;
}

} // namespace Gavlin
