// The private side shared by the layers that draw one service image per
// view: the core image layer and its request callback, the extent of the
// newest request (answers for any other extent are dropped), the
// antimeridian re-centring, and the hand-over of image bytes to the core
// on a pool worker.
#pragma once

#include <QMutex>
#include <atomic>
#include <memory>

#include "image_request.h"
#include "qt_api/internal/layer_impl.h"
#include "map_renderer/service_image_layer.h"

namespace Gavlin {

// Turns the core's image requests (from its task threads) into a signal.
class Callback_image_request : public QObject,
                               public Wexo_ostrel::Map_renderer::Service_image_layer::Image_request_callback {
  Q_OBJECT
public:
  void request_image(int width, int height, double xmin, double ymin, double xmax, double ymax,
                     const Wexo_ostrel::Map_renderer::Time_extent&) override
  {
    emit process_request_image(width, height, xmin, ymin, xmax, ymax);
  }
signals:
  void process_request_image(int width, int height, double minx, double miny, double maxx, double maxy);
};

class Dynamic_layer_impl : public Layer_impl {
  Q_OBJECT
public:
  Dynamic_layer_impl(int layer_type, QObject* parent = nullptr);
  // Marks itself destroyed, then waits for the hand-overs before the core
  // layer and the callbacks go.
  ~Dynamic_layer_impl() override;

  std::shared_ptr<Wexo_ostrel::Map_renderer::Service_image_layer> image_layer() const;

  SpatialReference default_spatial_reference() const override;
  double resolution() const override;

  // Only while uninitialised.
  virtual void set_url(const QString& url);
  // Asks the core for a new image of the current view.
  virtual void refresh();
  float brightness() const;
  void set_brightness(float value);
  float contrast() const;
  void set_contrast(float value);
  float gamma() const;
  void set_gamma(float value);

  // Read and written under the layer lock: pool workers compare answers
  // against it while the layer's thread replaces it.
  Envelope request_extent() const;
  bool recentred() const { return recentred_; }
  double central_meridian() const { return central_meridian_; }

protected slots:
  virtual void on_request_image(int width, int height, double minx, double miny, double maxx, double maxy);
  void on_receive_tile_response(const Tile_request_message& message) override;

protected:
  void create_core_layer() override;
  void initialize_native_layer() override;

  // The request extent of a view in the layer's spatial reference, moved
  // into the world and stored as the newest request.
  Envelope adjust_and_store_request(const Envelope& requested);
  // For kinds that send the extent in another axis order.
  void store_request_extent(const Envelope& extent);
  // The re-centred reference text when the newest request was re-centred
  // in a wrapping map, else empty.
  QString recentred_text() const;
  // The initialisation every kind starts with: the core layer, the
  // dispatcher thread, the refusal of a second start, then the one
  // description request for `url`.
  void request_description(const QUrl& url, bool add_f_json);
  void fail_initialization(const QString& error);
  // An answer's text up to its first zero byte.
  static QString answer_text(const QByteArray& bytes);

  // The core image layer over the full extent in the default spatial
  // reference; false without a core layer.
  bool initialize_core_image_layer(bool wrap_support);

  // The newest request's view as the image parameters need it.
  Image_view current_view(int width, int height) const;
  // Fills the record every image request of these kinds shares.
  Tile_request_message image_message(qint16 request_type, const QString& suffix, const Envelope& adjusted,
                                     const Envelope& requested) const;

  std::atomic<bool> destroyed_{false};
  std::shared_ptr<Callback_image_request> image_request_callback_;
  std::shared_ptr<Layer_spatial_reference_status_callback> sr_callback_;

private:
  void hand_over_(const Tile_request_message& message);

  mutable QMutex request_mutex_;
  Envelope request_extent_;
  double central_meridian_ = 0.0;
  bool recentred_ = false;
};

} // namespace Gavlin
