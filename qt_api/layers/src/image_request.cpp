// Image requests of the layers that draw one service image per view.
#include "image_request.h"

#include <cmath>

#include "qt_api/world_wrap.h"

namespace Gavlin {

namespace {

// The quotes inside the WKT are escaped once: the text is the value of a
// JSON member as the services expect it.
const char* const geographic_template =
    "{\"wkt\":\"PROJCS[\\\"WGS_1984_Plate_Carree\\\",GEOGCS[\\\"GCS_WGS_1984\\\",DATUM[\\\"D_WGS_1984\\\","
    "SPHEROID[\\\"WGS_1984\\\",6378137.0,298.257223563]],PRIMEM[\\\"Greenwich\\\",0.0],"
    "UNIT[\\\"Degree\\\",0.0174532925199433]],PROJECTION[\\\"Plate_Carree\\\"],"
    "PARAMETER[\\\"False_Easting\\\",0.0],PARAMETER[\\\"False_Northing\\\",0.0],"
    "PARAMETER[\\\"Central_Meridian\\\",#CMTOKEN#],UNIT[\\\"Degrees\\\",111319.491]]\"}";
const char* const web_mercator_template =
    "{\"wkt\":\"PROJCS[\\\"WGS_1984_Web_Mercator_Auxiliary_Sphere\\\",GEOGCS[\\\"GCS_WGS_1984\\\","
    "DATUM[\\\"D_WGS_1984\\\",SPHEROID[\\\"WGS_1984\\\",6378137.0,298.257223563]],"
    "PRIMEM[\\\"Greenwich\\\",0.0],UNIT[\\\"Degree\\\",0.0174532925199433]],"
    "PROJECTION[\\\"Mercator_Auxiliary_Sphere\\\"],PARAMETER[\\\"False_Easting\\\",0.0],"
    "PARAMETER[\\\"False_Northing\\\",0.0],PARAMETER[\\\"Central_Meridian\\\",#CMTOKEN#],"
    "PARAMETER[\\\"Standard_Parallel_1\\\",0.0],PARAMETER[\\\"Auxiliary_Sphere_Type\\\",0.0],"
    "UNIT[\\\"Meter\\\",1.0]]\"}";

// Web Mercator x is the longitude scaled by the sphere's radius, so the
// longitude of a centre needs no datum work.
constexpr double web_mercator_radius = 6378137.0;

bool within(double v, double a) { return v >= -a && v <= a; }

}  // namespace

Wrapped_extent adjust_for_wrap_around(const Envelope& requested, const SpatialReference& sr, bool wrapping)
{
  Wrapped_extent result;
  result.extent = requested;
  if (!wrapping || requested.isEmpty())
    return result;
  double a = 0.0;
  bool project_centre = false;
  if (sr.isWGS84()) {
    a = wgs84_half_world;
  } else if (sr.isAnyWebMercator()) {
    a = web_mercator_half_world;
    project_centre = true;
  } else {
    return result;
  }
  const bool inside = within(requested.xMin(), a) && within(requested.xMax(), a);
  Envelope normalised = requested;
  wrap_envelope_into_world(normalised, -a, a, sr);
  if (inside) {
    result.extent = normalised;
    return result;
  }
  const double centre = normalised.centerX();
  result.recentred = extent_exceeds_pannable_x(normalised.xMin(), normalised.xMax(), sr);
  if (result.recentred) {
    normalised.offset(-centre, 0.0);
    result.central_meridian = project_centre ? centre / web_mercator_radius * 180.0 / M_PI : centre;
  }
  result.extent = normalised;
  return result;
}

QString recentred_spatial_reference_text(const SpatialReference& sr, double central_meridian)
{
  const char* pattern = nullptr;
  if (sr.isWGS84())
    pattern = geographic_template;
  else if (sr.isAnyWebMercator())
    pattern = web_mercator_template;
  if (!pattern)
    return QString();
  return QString::fromLatin1(pattern).replace(QStringLiteral("#CMTOKEN#"),
                                               QString::number(central_meridian, 'g', 6));
}

QString bbox_text(double xmin, double ymin, double xmax, double ymax)
{
  return QStringLiteral("%1,%2,%3,%4")
      .arg(xmin, 0, 'f', 6)
      .arg(ymin, 0, 'f', 6)
      .arg(xmax, 0, 'f', 6)
      .arg(ymax, 0, 'f', 6);
}

QString hidden_layers_value(const QList<Sub_layer_state>& sub_layers)
{
  QString list;
  for (const Sub_layer_state& layer : sub_layers) {
    if (layer.visible)
      continue;
    if (!list.isEmpty())
      list += QLatin1Char(',');
    list += QString::number(layer.id);
    for (int child : layer.children)
      list += QLatin1Char(',') + QString::number(child);
  }
  list = list.trimmed();
  return QStringLiteral("hide:") + (list.isEmpty() ? QStringLiteral("-1") : list);
}

QHash<QString, QString> export_parameters(const Export_request_state& state)
{
  QHash<QString, QString> p;
  const Envelope& e = state.request_extent;
  p.insert(QStringLiteral("bbox"), bbox_text(e.xMin(), e.yMin(), e.xMax(), e.yMax()));
  QString sr_value = state.recentred_sr_text;
  if (sr_value.isEmpty() && !state.sr.isEmpty())
    sr_value = QString::number(state.sr.wkid());
  if (!e.isEmpty() && !sr_value.isEmpty())
    p.insert(QStringLiteral("bboxSR"), sr_value);
  if (state.width > 0 && state.height > 0)
    p.insert(QStringLiteral("size"), QStringLiteral("%1,%2").arg(state.width).arg(state.height));
  p.insert(QStringLiteral("format"), state.image_format);
  p.insert(QStringLiteral("transparent"), QStringLiteral("true"));
  if (state.render_ppi > 0.0f)
    p.insert(QStringLiteral("dpi"), QString::number(std::min(state.render_ppi, state.engine_ppi), 'g', 6));
  p.insert(QStringLiteral("f"), QStringLiteral("image"));
  if (!sr_value.isEmpty())
    p.insert(QStringLiteral("imageSR"), sr_value);
  if (!state.dynamic_layers.isEmpty())
    p.insert(QStringLiteral("dynamicLayers"), state.dynamic_layers);
  if (!state.layer_time_options.isEmpty())
    p.insert(QStringLiteral("layerTimeOptions"), state.layer_time_options);
  if (!state.time.isEmpty())
    p.insert(QStringLiteral("time"), state.time);
  if (!state.sub_layers.isEmpty())
    p.insert(QStringLiteral("layers"), hidden_layers_value(state.sub_layers));
  return p;
}

}  // namespace Gavlin
