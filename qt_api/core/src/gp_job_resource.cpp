// The geoprocessing job values a result map layer reads.
#include "qt_api/gp_job_resource.h"

#include "qt_api/geometry_engine.h"
#include "qt_api/json_conversion.h"

namespace Gavlin {

QList<GPJobParameter*> GPJobResource::outputParameters() const
{
  QList<GPJobParameter*> list;
  for (const QPointer<GPJobParameter>& p : output_parameters_)
    if (p)
      list.append(p);
  return list;
}

void GPJobResource::setOutputParameters(const QList<GPJobParameter*>& parameters)
{
  output_parameters_.clear();
  for (GPJobParameter* p : parameters)
    output_parameters_.append(p);
}

void GPMapImage::fromJson(const QString& json)
{
  QVariantMap map;
  json_to_variant_map(map, json);
  const QVariantMap extent = map.value(QStringLiteral("extent")).toMap();
  extent_ = extent.isEmpty() ? Envelope()
                             : GeometryEngine::fromJsonToEnvelope(variant_map_to_json(extent));
}

} // namespace Gavlin
