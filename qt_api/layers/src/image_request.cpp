// Image requests of the layers that draw one service image per view.
#include "image_request.h"

#include <cmath>

#include "qt_api/image_service_parameters.h"
#include "qt_api/world_wrap.h"

namespace Gavlin {

namespace {

// The quotes inside the WKT are escaped once: the text is the value of a
// JSON member as the services expect it.
const char* const geographic_template =
    "{\"wkt\":\"PROJCS[\\\"WGS_1984_Plate_Carree\\\",GEOGCS[\\\"GCS_WGS_1984\\\",DATUM[\\\"D_WGS_"
    "1984\\\","
    "SPHEROID[\\\"WGS_1984\\\",6378137.0,298.257223563]],PRIMEM[\\\"Greenwich\\\",0.0],"
    "UNIT[\\\"Degree\\\",0.0174532925199433]],PROJECTION[\\\"Plate_Carree\\\"],"
    "PARAMETER[\\\"False_Easting\\\",0.0],PARAMETER[\\\"False_Northing\\\",0.0],"
    "PARAMETER[\\\"Central_Meridian\\\",#CMTOKEN#],UNIT[\\\"Degrees\\\",111319.491]]\"}";
// The placeholder takes degrees although this projection's unit is the metre, so a centre in Web
// Mercator x has to be converted before it goes in here.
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

// Both ends count as inside, so an extent that reaches exactly to the world's edge is not taken
// for a crossing one.
bool within(double v, double a) { return v >= -a && v <= a; }

} // namespace

// Wraps the extent first and then decides whether it must also be re-centred. If a WGS 1984 extent
// comes back from wrapping as 170 to 190 and exceeds the pannable range, the centre is 180, the
// extent becomes -10 to 10 and the central meridian 180.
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
  // Must be tested on the requested extent, before wrapping changes the coordinates. An extent
  // that began inside the world is returned after wrapping and is never re-centred.
  const bool inside = within(requested.xMin(), a) && within(requested.xMax(), a);
  Envelope normalised = requested;
  wrap_envelope_into_world(normalised, -a, a, sr);
  if (inside) {
    result.extent = normalised;
    return result;
  }
  // Taken before the offset below, which moves the centre to 0.
  const double centre = normalised.centerX();
  result.recentred = extent_exceeds_pannable_x(normalised.xMin(), normalised.xMax(), sr);
  if (result.recentred) {
    // Only x moves; width and y range stay as they were. The new coordinates are valid only
    // together with the central meridian set next.
    normalised.offset(-centre, 0.0);
    // x divided by the radius gives radians, hence the factor 180/pi: 20037508.34 m comes out as
    // about 180 degrees. A WGS 1984 centre is in degrees already.
    result.central_meridian = project_centre ? centre / web_mercator_radius * 180.0 / M_PI : centre;
  }
  result.extent = normalised;
  return result;
}

// The empty result for other references matters to image_view_parameters, which then falls back to
// the plain wkid. The meridian is written with six significant digits, so 179.123456 becomes
// 179.123.
QString recentred_spatial_reference_text(const SpatialReference& sr, double central_meridian)
{
  const char* pattern = nullptr;
  if (sr.isWGS84())
    pattern = geographic_template;
  else if (sr.isAnyWebMercator())
    pattern = web_mercator_template;
  if (!pattern)
    return QString();
  return QString::fromLatin1(pattern).replace(QStringLiteral("#CMTOKEN#"), QString::number(central_meridian, 'g', 6));
}

// Fixed notation keeps large metre values out of exponent form: 20037508.5 is written
// 20037508.500000. Plain %n markers ignore the locale, so the decimal sign cannot turn into a
// comma and split a number.
QString bbox_text(double xmin, double ymin, double xmax, double ymax)
{
  return QStringLiteral("%1,%2,%3,%4")
      .arg(xmin, 0, 'f', 6)
      .arg(ymin, 0, 'f', 6)
      .arg(xmax, 0, 'f', 6)
      .arg(ymax, 0, 'f', 6);
}

// A hidden layer 2 with children 3 and 4 beside a visible layer 5 gives "hide:2,3,4". Children of
// a visible layer are not looked at; they are hidden only through an entry of their own.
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

QHash<QString, QString> image_view_parameters(const Image_view& view)
{
  QHash<QString, QString> p;
  const Envelope& e = view.request_extent;
  p.insert(QStringLiteral("bbox"), bbox_text(e.xMin(), e.yMin(), e.xMax(), e.yMax()));
  // The re-centred text wins over the wkid because a shifted bbox means nothing in the standard
  // reference. With neither, both reference parameters are left out.
  QString sr_value = view.recentred_sr_text;
  if (sr_value.isEmpty() && !view.sr.isEmpty())
    sr_value = QString::number(view.sr.wkid());
  if (!e.isEmpty() && !sr_value.isEmpty())
    p.insert(QStringLiteral("bboxSR"), sr_value);
  if (!sr_value.isEmpty())
    p.insert(QStringLiteral("imageSR"), sr_value);
  // Both sides must be positive, otherwise no size is sent at all.
  if (view.width > 0 && view.height > 0)
    p.insert(QStringLiteral("size"), QStringLiteral("%1,%2").arg(view.width).arg(view.height));
  // render_ppi decides whether a dpi is sent, and engine_ppi caps it: 192 against 96 sends 96.
  if (view.render_ppi > 0.0f)
    p.insert(QStringLiteral("dpi"), QString::number(std::min(view.render_ppi, view.engine_ppi), 'g', 6));
  p.insert(QStringLiteral("f"), QStringLiteral("image"));
  return p;
}

// Builds on the view's parameters, which the state carries as its base, and adds the map service's
// own.
QHash<QString, QString> export_parameters(const Export_request_state& state)
{
  QHash<QString, QString> p = image_view_parameters(state);
  p.insert(QStringLiteral("format"), state.image_format);
  p.insert(QStringLiteral("transparent"), QStringLiteral("true"));
  if (!state.dynamic_layers.isEmpty())
    p.insert(QStringLiteral("dynamicLayers"), state.dynamic_layers);
  if (!state.layer_time_options.isEmpty())
    p.insert(QStringLiteral("layerTimeOptions"), state.layer_time_options);
  if (!state.time.isEmpty())
    p.insert(QStringLiteral("time"), state.time);
  // No known sub-layers means no "layers" parameter, which differs from "hide:-1", sent when
  // sub-layers are known and none is hidden.
  if (!state.sub_layers.isEmpty())
    p.insert(QStringLiteral("layers"), hidden_layers_value(state.sub_layers));
  return p;
}

// The time is added before the options are checked, so a null options pointer still yields the
// view and the time.
QHash<QString, QString> export_image_parameters(const Image_view& view, const ImageServiceParameters* options,
                                                const QString& time)
{
  QHash<QString, QString> p = image_view_parameters(view);
  if (!time.isEmpty())
    p.insert(QStringLiteral("time"), time);
  if (!options)
    return p;
  if (options->formatSet())
    p.insert(QStringLiteral("format"), ImageServiceParameters::imageFormatToString(options->format()));
  if (options->pixelTypeSet())
    p.insert(QStringLiteral("pixelType"), ImageServiceParameters::pixelTypeToString(options->pixelType()));
  if (options->interpolationSet())
    p.insert(QStringLiteral("interpolation"), ImageServiceParameters::RSPToString(options->interpolation()));
  // No flag exists for this option; -1 stands for not set and therefore cannot be sent as a value.
  if (options->noData() != -1)
    p.insert(QStringLiteral("noData"), QString::number(options->noData()));
  // Zero and negative qualities count as not set.
  if (options->compressionQuality() > 0)
    p.insert(QStringLiteral("compressionQuality"), QString::number(options->compressionQuality()));
  if (!options->bandIds().isEmpty()) {
    QStringList ids;
    for (int id : options->bandIds())
      ids.append(QString::number(id));
    p.insert(QStringLiteral("bandIds"), ids.join(QLatin1Char(',')));
  }
  // The rule is turned into text here, so later changes to it do not reach parameters already
  // built.
  if (RasterFunction* rule = options->renderingRule())
    p.insert(QStringLiteral("renderingRule"), rule->toJson());
  if (MosaicRule* rule = options->mosaicRule())
    p.insert(QStringLiteral("mosaicRule"), rule->toJson());
  return p;
}

} // namespace Gavlin
