// What the generated members do for the API classes: casts to the core
// interfaces of the callback adapters, the argument types registered on
// request, the names the queued records go by, and the forwarding
// connections made once however often they are made.
#include "meta_object_registry.h"

#include "qt_api/graphics_layer.h"
#include "qt_api/map.h"
#include "qt_api/map_service_layer_info.h"
#include "qt_api/position_display.h"
#include "qt_api/request_records.h"
#include "qt_api/tile_handler.h"

#include "dynamic_layer_impl.h"
#include "graphics_layer_impl.h"
#include "qt_api/internal/layer_impl.h"
#include "map_callbacks.h"
#include "map_impl.h"
#include "map_service_layer_info_impl.h"
#include "position_display_impl.h"
#include "tile_handler_impl.h"
#include "tiled_map_service_layer_impl.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Gavlin;

namespace {

namespace mr = Wexo_ostrel::Map_renderer;

struct Adapter_case {
  const char* interface_name;
  std::function<std::unique_ptr<QObject>()> make;
  std::function<void*(QObject*)> interface_of;
};

template <typename Adapter, typename Interface>
Adapter_case adapter(const char* interface_name)
{
  return {interface_name, [] { return std::make_unique<Adapter>(); },
          [](QObject* object) -> void* { return static_cast<Interface*>(static_cast<Adapter*>(object)); }};
}

TEST(Meta_object_behaviour, callback_adapters_cast_to_their_core_interface)
{
  const Adapter_case cases[] = {
      adapter<Tile_request_callback, mr::Service_tile_layer::Tile_request_callback>(
          "Wexo_ostrel::Map_renderer::Service_tile_layer::Tile_request_callback"),
      adapter<Callback_image_request, mr::Service_image_layer::Image_request_callback>(
          "Wexo_ostrel::Map_renderer::Service_image_layer::Image_request_callback"),
      adapter<Layer_spatial_reference_status_callback, mr::Layer::Spatial_reference_status_callback>(
          "Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status_callback"),
      adapter<Draw_request_callback, mr::Map::Draw_request_callback>(
          "Wexo_ostrel::Map_renderer::Map::Draw_request_callback"),
      adapter<Callback_spatial_reference_initialized, mr::Map::Spatial_reference_initialized_callback>(
          "Wexo_ostrel::Map_renderer::Map::Spatial_reference_initialized_callback"),
      adapter<Resource_download_callback, mr::Resource_request_callback>(
          "Wexo_ostrel::Map_renderer::Resource_request_callback"),
  };
  for (const Adapter_case& c : cases) {
    const std::unique_ptr<QObject> object = c.make();
    SCOPED_TRACE(object->metaObject()->className());
    void* const interface = object->qt_metacast(c.interface_name);
    EXPECT_EQ(interface, c.interface_of(object.get()));
    // The interface is the second base: its subobject is not the QObject.
    EXPECT_NE(interface, static_cast<void*>(object.get()));
    EXPECT_EQ(object->qt_metacast(object->metaObject()->className()), static_cast<void*>(object.get()));
    EXPECT_EQ(object->qt_metacast("QObject"), static_cast<void*>(object.get()));
    EXPECT_EQ(object->qt_metacast(nullptr), nullptr);
    EXPECT_EQ(object->qt_metacast("Gavlin::Object_impl"), nullptr);
  }
}

// Queued delivery asks the static metacall for the type of each argument;
// these are the types the classes built so far register that way.
TEST(Meta_object_behaviour, static_metacalls_register_their_argument_types)
{
  const struct {
    const char* class_name;
    const char* type_name;
  } cases[] = {
      {"Gavlin::Map", "Gavlin::Layer*"},
      {"Gavlin::Map_impl", "Gavlin::Layer*"},
      {"Gavlin::IdentityManager", "Gavlin::UserCredentials*"},
      {"Gavlin::IdentityManager", "QList<QSslError>"},
      {"Gavlin::IdentityManager", "QNetworkReply*"},
      {"Gavlin::Network_manager", "QNetworkReply*"},
      {"Gavlin::Network_manager", "QNetworkProxy"},
      {"Gavlin::Network_reply", "QNetworkReply*"},
      {"Gavlin::Connect_message_sm", "Gavlin::Connect_message_sm*"},
  };
  const auto& objects = Gavlin_test::api_meta_objects();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.class_name) + " " + c.type_name);
    const QMetaObject* meta = objects.at(QLatin1String(c.class_name));
    int registered = 0;
    for (int local = 0; local < meta->methodCount() - meta->methodOffset(); ++local) {
      const QMetaMethod method = meta->method(meta->methodOffset() + local);
      for (int argument = 0; argument < method.parameterCount(); ++argument) {
        const QByteArray declared = method.parameterTypes().at(argument);
        if (declared != c.type_name && QByteArray("Gavlin::") + declared != c.type_name)
          continue;
        int type = 0;
        int index = argument;
        void* args[] = {&type, &index};
        meta->static_metacall(QMetaObject::RegisterMethodArgumentMetaType, local, args);
        EXPECT_NE(type, QMetaType::UnknownType) << method.methodSignature().constData();
        EXPECT_EQ(type, QMetaType::type(c.type_name)) << method.methodSignature().constData();
        ++registered;
      }
    }
    EXPECT_GT(registered, 0) << "no method takes the type";
  }
}

TEST(Meta_object_behaviour, methods_without_registrable_arguments_answer_minus_one)
{
  const QMetaObject& meta = Map::staticMetaObject;
  const int local = meta.indexOfSignal("layerProgress(int)") - meta.methodOffset();
  ASSERT_GE(local, 0);
  int type = 0;
  int index = 0;
  void* args[] = {&type, &index};
  meta.static_metacall(QMetaObject::RegisterMethodArgumentMetaType, local, args);
  EXPECT_EQ(type, -1);
}

// The internal connections name the records unqualified, the public
// headers qualified: both names must be one registered type.
TEST(Meta_object_behaviour, request_records_go_by_the_qualified_and_the_bare_name)
{
  register_request_records();
  EXPECT_EQ(QMetaType::type("Gavlin::Connect_message"), qMetaTypeId<Connect_message>());
  EXPECT_EQ(QMetaType::type("Connect_message"), qMetaTypeId<Connect_message>());
  EXPECT_EQ(QMetaType::type("Gavlin::Tile_request_message"), qMetaTypeId<Tile_request_message>());
  EXPECT_EQ(QMetaType::type("Tile_request_message"), qMetaTypeId<Tile_request_message>());
  const QMetaType::TypeFlags flags = QMetaType::typeFlags(qMetaTypeId<Connect_message>());
  EXPECT_TRUE(flags & QMetaType::NeedsConstruction);
  EXPECT_TRUE(flags & QMetaType::NeedsDestruction);
}

// One forwarding pair per public class: the private signal, the public
// one, and how many times the public one fires after initConnections()
// ran a second time (the constructor ran it first).
struct Forwarding_case {
  const char* name;
  std::function<QObject*()> make; // owned by the returned object's tree
  const char* public_signal;
  std::function<void(QObject*)> init_again;
  std::function<void(QObject*)> emit_private;
  int expected;
};

TEST(Meta_object_behaviour, a_second_init_connections_doubles_only_where_the_class_only_connects)
{
  const Forwarding_case cases[] = {
      {"Layer", [] { return new GraphicsLayer(); }, SIGNAL(layerProgress(int)),
       [](QObject* o) { static_cast<GraphicsLayer*>(o)->Layer::initConnections(); },
       [](QObject* o) { emit static_cast<GraphicsLayer*>(o)->getImpl()->layer_progress(40); }, 1},
      {"GraphicsLayer", [] { return new GraphicsLayer(); }, SIGNAL(graphicIdsComplete(QList<qint64>)),
       [](QObject* o) { static_cast<GraphicsLayer*>(o)->initConnections(); },
       [](QObject* o) {
         emit static_cast<Graphics_layer_impl*>(static_cast<GraphicsLayer*>(o)->getImpl())->graphic_ids_complete({7});
       },
       1},
      {"TileHandler", [] { return new TileHandler(); }, SIGNAL(requestTile(int, int, int)),
       [](QObject* o) { static_cast<TileHandler*>(o)->initConnections(); },
       [](QObject* o) {
         emit static_cast<Tile_handler_impl*>(static_cast<TileHandler*>(o)->getImpl())->request_tile(1, 2, 3);
       },
       1},
      {"Map", [] { return new Map(); }, SIGNAL(extentChanged()),
       [](QObject* o) { static_cast<Map*>(o)->initConnections(); },
       [](QObject* o) { emit static_cast<Map*>(o)->impl()->extent_changed(); }, 1},
      {"MapServiceLayerInfo", [] { return new MapServiceLayerInfo(new Map_service_layer_info_impl()); },
       SIGNAL(propertyChanged(QString, QVariant, QVariant)),
       [](QObject* o) { static_cast<MapServiceLayerInfo*>(o)->initConnections(); },
       [](QObject* o) {
         emit static_cast<MapServiceLayerInfo*>(o)->getImpl()->property_changed(QStringLiteral("visible"), false, true);
       },
       2},
      {"PositionDisplay", [] { return new PositionDisplay(); }, SIGNAL(modeChanged()),
       [](QObject* o) { static_cast<PositionDisplay*>(o)->initConnections(); },
       [](QObject* o) { emit static_cast<PositionDisplay*>(o)->impl()->mode_changed(); }, 2},
  };
  for (const Forwarding_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QObject> object(c.make());
    QSignalSpy once(object.get(), c.public_signal);
    ASSERT_TRUE(once.isValid());
    c.emit_private(object.get());
    EXPECT_EQ(once.count(), 1) << "the constructor's connections";
    c.init_again(object.get());
    QSignalSpy again(object.get(), c.public_signal);
    c.emit_private(object.get());
    EXPECT_EQ(again.count(), c.expected);
  }
}

// Input events travel by reference so that a receiver can accept them;
// that only works with direct delivery on the map's own thread.
TEST(Meta_object_behaviour, an_input_signal_reaches_the_receiver_before_the_emitter_goes_on)
{
  Map map;
  bool received = false;
  QObject::connect(&map, &Map::mousePress, [&](QMouseEvent& event) {
    received = true;
    event.accept();
  });
  QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  event.ignore();
  emit map.impl()->mouse_press(event);
  EXPECT_TRUE(received);
  EXPECT_TRUE(event.isAccepted());
}

} // namespace
