// A layer kind for the tests of the layer base: its core layer fills the
// frame (Web Mercator, with an initial extent) and it initialises without
// a service, or, with needs_service, waits for a scripted connect answer.
#pragma once

#include "qt_api/internal/layer_impl.h"
#include "map_window.h"
#include "qt_api/layer.h"

namespace layers_test {

class Test_layer_impl : public Gavlin::Layer_impl {
  Q_OBJECT
public:
  explicit Test_layer_impl(bool make_core_now = false, int type = Gavlin::LayerTypeGraphics)
  {
    layer_type_ = type;
    if (make_core_now)
      create_core_layer();
  }

  std::shared_ptr<map_test::Fill_layer> fill_layer() const
  {
    return std::dynamic_pointer_cast<map_test::Fill_layer>(core_layer_);
  }
  void add_resolution(double r) { resolutions_.append(r); }

  bool needs_service = false;
  int connect_messages = 0;

protected:
  void create_core_layer() override
  {
    core_layer_ = std::make_shared<map_test::Fill_layer>();
    Layer_impl::create_core_layer();
  }
  void internal_init() override
  {
    if (!needs_service) {
      complete_without_service();
      return;
    }
    if (status() != Gavlin::LayerStatusUninitialized) {
      emit layer_create_error(QStringLiteral("Layer already initialized"));
      return;
    }
    if (!core_layer_)
      create_core_layer();
    set_status(Gavlin::LayerStatusInitializing);
    ++connect_messages;
  }
  void initialize_native_layer() override {}
};

class Test_layer : public Gavlin::Layer {
  Q_OBJECT
public:
  explicit Test_layer(Test_layer_impl* impl, QObject* parent = nullptr) : Layer(impl, parent) {}
  explicit Test_layer(QObject* parent = nullptr) : Test_layer(new Test_layer_impl(), parent) {}
  Test_layer_impl* test_impl() const { return static_cast<Test_layer_impl*>(impl_); }
};

} // namespace layers_test
