// The private objects behind the sub-layer definitions: plain records, each
// a Qt child of its public object. Objects read from JSON (sources, time
// options, drawing overrides) are Qt children of the record that read them;
// objects handed to setters are guarded, not owned.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/labeling_info.h"
#include "qt_api/symbols/renderers.h"
#include "qt_api/layer_source.h"
#include "qt_api/object.h"
#include "qt_api/time_info.h"

namespace Gavlin {

class Layer_info_impl : public Object_impl {
  Q_OBJECT
public:
  int layer_id = -1;
  QPointer<LayerSource> source;
  QString definition_expression;
};

class Drawing_info_impl : public Object_impl {
  Q_OBJECT
public:
  QPointer<Renderer> renderer;
  bool scale_symbols = false;
  bool show_labels = true;
  float opacity = 1.0f;
  QList<QPointer<LabelingInfo>> labeling_info;
};

class Dynamic_layer_info_impl : public Layer_info_impl {
  Q_OBJECT
public:
  bool visible = true;
  QPointer<DrawingInfo> drawing_info;
  QPointer<TimeOptions> time_options;
};

class Layer_time_options_impl : public Layer_info_impl {
  Q_OBJECT
public:
  QPointer<TimeOptions> time_options;
};

} // namespace Gavlin
