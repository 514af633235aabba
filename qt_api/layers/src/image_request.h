// What every image-per-view layer computes before it asks its service for
// one image: the extent moved back into the world (and re-centred on the
// antimeridian when it straddles it), the spatial reference text that goes
// with a re-centred extent, and the map service export parameters built
// from a snapshot of the layer's state (pure, so a table can test them).
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "qt_api/envelope.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

struct Wrapped_extent {
  Envelope extent;
  bool recentred = false;
  double central_meridian = 0.0; // degrees, when recentred
};

// `wrapping`: the layer is in a map with wrap-around on. Only WGS 1984 and
// Web Mercator wrap; other references pass through.
Wrapped_extent adjust_for_wrap_around(const Envelope& requested, const SpatialReference& sr, bool wrapping);

// The JSON spatial reference of sr's kind centred on central_meridian;
// empty for a reference that cannot be re-centred.
QString recentred_spatial_reference_text(const SpatialReference& sr, double central_meridian);

// "xmin,ymin,xmax,ymax", six decimals each.
QString bbox_text(double xmin, double ymin, double xmax, double ymax);

// "hide:" and the hidden sub-layers with their children, or "hide:-1".
struct Sub_layer_state {
  int id = -1;
  bool visible = true;
  QList<int> children;
};
QString hidden_layers_value(const QList<Sub_layer_state>& sub_layers);

// The view an image is asked for, as every image-per-view kind sends it.
struct Image_view {
  Envelope request_extent;
  SpatialReference sr;
  // Set when the extent was re-centred in a wrapping map.
  QString recentred_sr_text;
  int width = 0;
  int height = 0;
  float render_ppi = 0.0f;
  float engine_ppi = 0.0f;
};

// "bbox", "bboxSR", "imageSR", "size", "dpi" and "f" of a view.
QHash<QString, QString> image_view_parameters(const Image_view& view);

// A snapshot of a map service layer taken on the layer's thread.
struct Export_request_state : Image_view {
  QString image_format = QStringLiteral("png32");
  // Already JSON texts; empty ones are left out.
  QString dynamic_layers;
  QString layer_time_options;
  QString time;
  QList<Sub_layer_state> sub_layers;
};

QHash<QString, QString> export_parameters(const Export_request_state& state);

class ImageServiceParameters;
// The image service's "/exportImage" parameters: the view, the options
// that are set, and the time when there is one.
QHash<QString, QString> export_image_parameters(const Image_view& view, const ImageServiceParameters* options,
                                                const QString& time);

} // namespace Gavlin
