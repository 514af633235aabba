// Reading an execute response and pairing job results.
#include "gp_result_resource.h"

#include "qt_api/gp_job_results.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

namespace {

// Deletes just the results that still have owner as parent. One that was given another parent
// belongs to its new holder and is left alone, and null entries are skipped. The list ends empty
// either way.
void delete_own(QList<GPParameter*>& results, QObject* owner)
{
  for (GPParameter* result : results)
    if (result && result->parent() == owner)
      delete result;
  results.clear();
}

} // namespace

GP_result_resource::~GP_result_resource() { delete_own(results, this); }

void GP_result_resource::from_json(const QString& json)
{
  // Both lists are replaced, not added to. A response without "results" or "messages" leaves that
  // list empty, since a missing key reads as an empty list.
  QVariantMap map;
  json_to_variant_map(map, json);
  delete_own(results, this);
  for (const QVariant& element : map.value(QStringLiteral("results")).toList())
    results.append(GPParameter::createFromJson(variant_map_to_json(element.toMap()), this));
  messages.clear();
  for (const QVariant& element : map.value(QStringLiteral("messages")).toList()) {
    GPMessage message;
    message.fromJson(variant_map_to_json(element.toMap()));
    messages.append(message);
  }
}

GPJobResults::GPJobResults(QObject* parent) : Object(parent), impl_(new GP_job_results_impl(this)) {}

// Stores the pointers as given and sets no parent, so ownership of the parameters stays where it
// was.
GPJobResults::GPJobResults(const GPJobResource& jobResource, const QList<GPParameter*>& outParameters, QObject* parent)
    : GPJobResults(parent)
{
  impl_->job_resource = jobResource;
  impl_->out_parameters = outParameters;
}

GPJobResults::~GPJobResults() = default;
GPJobResource GPJobResults::jobResource() const { return impl_->job_resource; }
QList<GPParameter*> GPJobResults::outParameters() const { return impl_->out_parameters; }

} // namespace Gavlin
