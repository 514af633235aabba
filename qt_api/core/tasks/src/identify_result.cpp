// Reading one identify result.
#include "qt_api/identify_result.h"

#include "qt_api/feature.h"
#include "qt_api/json_conversion.h"

#include "task_request.h"

namespace Gavlin {

// Holds one identify result and fills it from the JSON text of that result; the getters return
// what the last read stored. The implementation is created with the public object as parent, and
// the feature is built from the same map as the other fields.
class Identify_result_impl : public Object_impl {
public:
  explicit Identify_result_impl(QObject* parent) : Object_impl(parent) {}
  int layer_id = -1;
  QString layer_name;
  QVariant value;
  QString display_field_name;
  Feature* feature = nullptr;
};

IdentifyResult::IdentifyResult(QObject* parent) : Object(parent), impl_(new Identify_result_impl(this)) {}

IdentifyResult::~IdentifyResult() = default;

void IdentifyResult::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  // A missing or unreadable id becomes 0, so -1 is seen only before the first read.
  if (!try_variant_to_int(map.value(QStringLiteral("layerId")), impl_->layer_id))
    impl_->layer_id = 0;
  impl_->layer_name = map.value(QStringLiteral("layerName")).toString();
  impl_->display_field_name = map.value(QStringLiteral("displayFieldName")).toString();
  QVariant value = map.value(QStringLiteral("value"));
  // A QVariant can itself hold a QVariant; one such layer is removed so that callers get the plain
  // value.
  if (value.userType() == qMetaTypeId<QVariant>())
    value = value.value<QVariant>();
  impl_->value = value;
  impl_->feature = make_result_feature(map, impl_);
}

int IdentifyResult::layerId() const { return impl_->layer_id; }
QString IdentifyResult::layerName() const { return impl_->layer_name; }
QVariant IdentifyResult::value() const { return impl_->value; }
QString IdentifyResult::displayFieldName() const { return impl_->display_field_name; }
Feature* IdentifyResult::feature() const { return impl_->feature; }

} // namespace Gavlin
