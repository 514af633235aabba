// The private side of the image service layer: its options, the image
// service description and the time extent it draws for.
#pragma once

#include <QPointer>

#include "dynamic_layer_impl.h"
#include "qt_api/image_service_info.h"
#include "qt_api/image_service_parameters.h"
#include "qt_api/time_info.h"

namespace Gavlin {

// Keeps the state that the image layer needs between its description and its requests. The
// description slot fills the service info, and the image slot reads it together with the options
// and the time extent, both held by pointers that clear themselves. Time support counts once the
// layer is initialized.
class Torvik_image_service_layer_impl : public Dynamic_layer_impl {
  Q_OBJECT
public:
  Torvik_image_service_layer_impl(ImageServiceParameters* options, QObject* parent = nullptr)
      : Dynamic_layer_impl(LayerTypeTorvikImageService, parent),
        options_(options ? options : new ImageServiceParameters(this))
  {
  }
  ~Torvik_image_service_layer_impl() override
  {
    // The flag is up before the wait begins, and waiting here keeps this class's members alive
    // until the wait is over.
    destroyed_ = true;
    wait_for_background_tasks();
  }

  void init(bool, const QList<int>&, const QString&, double) override {}
  LayerLegendInfoCollection legend() override { return LayerLegendInfoCollection(); }

  ImageServiceParameters* options() const { return options_; }
  const ImageServiceInfo& info() const { return service_info_image_; }
  TimeExtent* current_time_extent() const { return current_time_extent_; }
  void set_current_time_extent(TimeExtent* extent)
  {
    // The extent is pointed to, not copied. Null, or an extent destroyed later, makes requests go
    // without a time.
    current_time_extent_ = extent;
    refresh();
  }

  bool time_aware() const
  {
    // Version 10.0 passes and 9.3 does not, even if the description names a time.
    return status() == LayerStatusInitialized && !service_info_image_.isEmpty() &&
           service_info_image_.currentVersion() >= 10.0 && service_info_.timeInfo() != nullptr;
  }
  TimeInfo* time_info() const { return time_aware() ? service_info_.timeInfo() : nullptr; }

signals:
  // Declared for the description's arrival; nothing emits it yet.
  void image_service_info_ready();

public slots:
  void on_receive_connect_response(Connect_message message) override;

protected slots:
  void on_request_image(int width, int height, double minx, double miny, double maxx, double maxy) override;

protected:
  void internal_init() override;

private:
  QPointer<ImageServiceParameters> options_;
  ImageServiceInfo service_info_image_;
  QPointer<TimeExtent> current_time_extent_;
};

} // namespace Gavlin
