// The core map's host callbacks as QObjects: each core call only emits a
// signal, so a call from a core thread reaches the map on the GUI thread
// through the queued delivery of the automatic connection.
#pragma once

#include "map_renderer/map.h"
#include "map_renderer/resource_request_manager.h"

#include <QObject>
#include <QString>

#include <string>

namespace Gavlin {

class Draw_request_callback : public QObject, public Wexo_ostrel::Map_renderer::Map::Draw_request_callback {
  Q_OBJECT
public:
  void request_draw() override { emit draw_requested(); }
signals:
  void draw_requested();
};

class Callback_spatial_reference_initialized
    : public QObject,
      public Wexo_ostrel::Map_renderer::Map::Spatial_reference_initialized_callback {
  Q_OBJECT
public:
  void notify_spatial_reference_initialized() override { emit spatial_reference_initialized(); }
signals:
  void spatial_reference_initialized();
};

class Resource_download_callback : public QObject, public Wexo_ostrel::Map_renderer::Resource_request_callback {
  Q_OBJECT
public:
  void request_resource(const std::string& key) override { emit get_resource(QString::fromStdString(key)); }
signals:
  void get_resource(QString url);
};

} // namespace Gavlin
