// The library's signal pairs, connected by the signatures the classes
// publish. A pair whose signature names nothing would otherwise give an
// invalid connection and a signal path that is silently missing.
#include "meta_object_registry.h"

#include <QAbstractSocket>
#include <QCompass>
#include <QEventLoop>
#include <QGeoPositionInfoSource>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOpenGLContext>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What QObject::connect checks for a string-based connection: the sender
// has the signal, the receiver the signal or slot, and the arguments fit.
// Signatures carry Qt's prefixes: 2 for a signal, 1 for a slot.
QString connect_failure(const QMetaObject& sender, const char* signal, const QMetaObject& receiver, const char* method)
{
  if (signal[0] != '2')
    return QStringLiteral("sender signature lacks the signal prefix");
  const QByteArray signal_signature = QMetaObject::normalizedSignature(signal + 1);
  if (sender.indexOfSignal(signal_signature.constData()) < 0)
    return QStringLiteral("%1 has no signal %2")
        .arg(QLatin1String(sender.className()), QLatin1String(signal_signature));
  const QByteArray method_signature = QMetaObject::normalizedSignature(method + 1);
  const int index = method[0] == '2'   ? receiver.indexOfSignal(method_signature.constData())
                    : method[0] == '1' ? receiver.indexOfSlot(method_signature.constData())
                                       : -1;
  if (index < 0)
    return QStringLiteral("%1 has no %2 %3")
        .arg(QLatin1String(receiver.className()), method[0] == '2' ? QStringLiteral("signal") : QStringLiteral("slot"),
             QLatin1String(method_signature));
  if (!QMetaObject::checkConnectArgs(signal_signature.constData(), method_signature.constData()))
    return QStringLiteral("arguments of %1 do not fit %2")
        .arg(QLatin1String(signal_signature), QLatin1String(method_signature));
  return {};
}

struct Pair {
  const char* sender;
  const char* signal;
  const char* receiver;
  const char* method;
};

// Sender and receiver by moc class name; Qt's own classes by theirs.
const Pair pairs[] = {
    // private object -> public object
    {"Gavlin::Layer_impl", "2layer_progress(int)", "Gavlin::Layer", "2layerProgress(int)"},
    {"Gavlin::Layer_impl", "2layer_create_complete()", "Gavlin::Layer", "2layerCreateComplete()"},
    {"Gavlin::Layer_impl", "2layer_create_error(QString)", "Gavlin::Layer", "2layerCreateError(QString)"},
    {"Gavlin::Graphics_layer_impl", "2graphic_ids_complete(QList<qint64>)", "Gavlin::GraphicsLayer",
     "2graphicIdsComplete(QList<qint64>)"},
    {"Gavlin::Map_impl", "2extent_changed()", "Gavlin::Map", "2extentChanged()"},
    {"Gavlin::Map_impl", "2map_ready()", "Gavlin::Map", "2mapReady()"},
    {"Gavlin::Map_impl", "2layer_progress(int)", "Gavlin::Map", "2layerProgress(int)"},
    {"Gavlin::Map_impl", "2layer_add_error(Gavlin::Layer*,QString)", "Gavlin::Map",
     "2layerAddError(Gavlin::Layer*,QString)"},
    {"Gavlin::Map_impl", "2rect_changed(QRectF)", "Gavlin::Map", "2rectChanged(QRectF)"},
    {"Gavlin::Map_impl", "2mouse_press(QMouseEvent&)", "Gavlin::Map", "2mousePress(QMouseEvent&)"},
    {"Gavlin::Map_impl", "2mouse_move(QMouseEvent&)", "Gavlin::Map", "2mouseMove(QMouseEvent&)"},
    {"Gavlin::Map_impl", "2mouse_release(QMouseEvent&)", "Gavlin::Map", "2mouseRelease(QMouseEvent&)"},
    {"Gavlin::Map_impl", "2mouse_press_release(QMouseEvent&)", "Gavlin::Map", "2mousePressRelease(QMouseEvent&)"},
    {"Gavlin::Map_impl", "2mouse_press_and_hold(QMouseEvent&)", "Gavlin::Map", "2mousePressAndHold(QMouseEvent&)"},
    {"Gavlin::Map_impl", "2mouse_double_click(QMouseEvent&)", "Gavlin::Map", "2mouseDoubleClick(QMouseEvent&)"},
    {"Gavlin::Map_impl", "2mouse_wheel(QWheelEvent&)", "Gavlin::Map", "2mouseWheel(QWheelEvent&)"},
    {"Gavlin::Map_impl", "2key_press(QKeyEvent&)", "Gavlin::Map", "2keyPress(QKeyEvent&)"},
    {"Gavlin::Map_impl", "2key_release(QKeyEvent&)", "Gavlin::Map", "2keyRelease(QKeyEvent&)"},
    {"Gavlin::Map_impl", "2touch(QTouchEvent&)", "Gavlin::Map", "2touch(QTouchEvent&)"},
    {"Gavlin::Map_service_layer_info_impl", "2property_changed(QString,QVariant,QVariant)",
     "Gavlin::MapServiceLayerInfo", "2propertyChanged(QString,QVariant,QVariant)"},
    {"Gavlin::Position_display_impl", "2position_source_changed()", "Gavlin::PositionDisplay",
     "2positionSourceChanged()"},
    {"Gavlin::Position_display_impl", "2compass_sensor_changed()", "Gavlin::PositionDisplay",
     "2compassSensorChanged()"},
    {"Gavlin::Position_display_impl", "2position_display_error(QString)", "Gavlin::PositionDisplay",
     "2positionDisplayError(QString)"},
    {"Gavlin::Position_display_impl", "2mode_changed()", "Gavlin::PositionDisplay", "2modeChanged()"},
    {"Gavlin::Position_layer_impl", "2position_source_changed()", "Gavlin::PositionLayer", "2positionSourceChanged()"},
    {"Gavlin::Tiled_map_service_layer_impl", "2request_tile_async(int,int,int)", "Gavlin::TiledMapServiceLayer",
     "2requestTile(int,int,int)"},
    {"Gavlin::Tiled_map_service_layer_impl", "2cancel_tile_async(int,int,int)", "Gavlin::TiledMapServiceLayer",
     "2cancelTile(int,int,int)"},
    // the tile handler chain
    {"Gavlin::Tiled_map_service_layer_impl", "2request_tile_async(int,int,int)", "Gavlin::TileHandler",
     "2requestTile(int,int,int)"},
    {"Gavlin::Tile_handler_impl", "2request_tile(int,int,int)", "Gavlin::TileHandler", "2requestTile(int,int,int)"},
    {"Gavlin::TileHandler", "2requestTile(int,int,int)", "Gavlin::TileHandler", "1onRequestTile(int,int,int)"},
    {"Gavlin::TileHandler", "2setTile(int,int,int,QByteArray)", "Gavlin::Tile_handler_impl",
     "2set_tile(int,int,int,QByteArray)"},
    {"Gavlin::Tile_handler_impl", "2set_tile(int,int,int,QByteArray)", "Gavlin::Tiled_map_service_layer_impl",
     "1on_set_tile(int,int,int,QByteArray)"},
    // group layers watch their sub-layers
    {"Gavlin::Layer", "2layerCreateComplete()", "Gavlin::Group_layer_base_impl",
     "1on_layer_create_complete_internal()"},
    {"Gavlin::Layer", "2layerCreateError(QString)", "Gavlin::Group_layer_base_impl",
     "1on_layer_create_error_internal(QString)"},
    // the path of a service request
    {"Gavlin::Layer_impl", "2signal_connect_message(Connect_message)", "Gavlin::Dispatcher_thread",
     "1receive_connect_request(Connect_message)"},
    {"Gavlin::Layer_impl", "2signal_tile_request(Tile_request_message)", "Gavlin::Dispatcher_thread",
     "1receive_tile_request(Tile_request_message)"},
    {"Gavlin::Network_manager", "2signal_connect_response(Connect_message)", "Gavlin::Dispatcher_thread",
     "1receive_connect_response(Connect_message)"},
    {"Gavlin::Network_manager", "2signal_tile_response(Tile_request_message)", "Gavlin::Dispatcher_thread",
     "1receive_tile_response(Tile_request_message)"},
    {"Gavlin::Dispatcher_thread", "2signal_connect_response(Connect_message)", "Gavlin::Layer_impl",
     "1on_receive_connect_response(Connect_message)"},
    {"Gavlin::Dispatcher_thread", "2signal_tile_response(Tile_request_message)", "Gavlin::Layer_impl",
     "1on_receive_tile_response(Tile_request_message)"},
    {"Gavlin::Connect_message_sm", "2signal_state_machine_finished(Connect_message_sm*)", "Gavlin::Network_manager",
     "1state_machine_finished_execution(Connect_message_sm*)"},
    {"Gavlin::Connect_message_sm", "2signal_state_machine_finished(Connect_message_sm*)", "QEventLoop", "1quit()"},
    {"Gavlin::Connect_message_sm", "2upload_status(Upload_response)", "Gavlin::Network_manager",
     "2upload_status(Upload_response)"},
    {"Gavlin::Identity_manager_impl", "2oauth_code_complete(QString,QString)", "Gavlin::Connect_message_sm",
     "1on_auth_code_complete(QString,QString)"},
    {"Gavlin::User_credentials_impl", "2credentials_changed()", "Gavlin::Connect_message_sm",
     "1on_credentials_changed()"},
    {"QTimer", "2timeout()", "Gavlin::Connect_message_sm", "1on_timeout()"},
    {"QNetworkAccessManager", "2finished(QNetworkReply*)", "Gavlin::Network_manager",
     "1response_from_server(QNetworkReply*)"},
    {"QNetworkAccessManager", "2proxyAuthenticationRequired(QNetworkProxy,QAuthenticator*)", "Gavlin::Network_manager",
     "1on_proxy_authentication_required(QNetworkProxy,QAuthenticator*)"},
    {"QNetworkAccessManager", "2authenticationRequired(QNetworkReply*,QAuthenticator*)", "Gavlin::Network_manager",
     "1on_authentication_required(QNetworkReply*,QAuthenticator*)"},
    {"QNetworkAccessManager", "2sslErrors(QNetworkReply*,QList<QSslError>)", "Gavlin::IdentityManager",
     "2sslErrors(QNetworkReply*,QList<QSslError>)"},
    {"QNetworkReply", "2finished()", "Gavlin::Network_reply", "1finished_reply()"},
    {"QNetworkReply", "2readyRead()", "Gavlin::Network_reply", "1on_ready_read()"},
    {"QNetworkReply", "2readyRead()", "Gavlin::Network_reply", "1on_redirected_ready_read()"},
    {"Gavlin::Network_reply", "2download_complete()", "QEventLoop", "1quit()"},
    {"Gavlin::Network_reply", "2abort()", "QEventLoop", "1quit()"},
    // core-engine callbacks -> private objects
    {"Gavlin::Tile_request_callback", "2process_request_tile(int,int,int)", "Gavlin::Tiled_map_service_layer_impl",
     "1on_request_tile(int,int,int)"},
    {"Gavlin::Tile_request_callback", "2process_cancel_request(int,int,int)", "Gavlin::Tiled_map_service_layer_impl",
     "1on_cancel_request(int,int,int)"},
    {"Gavlin::Callback_image_request", "2process_request_image(int,int,double,double,double,double)",
     "Gavlin::Dynamic_layer_impl", "1on_request_image(int,int,double,double,double,double)"},
    {"Gavlin::Layer_spatial_reference_status_callback",
     "2spatial_reference_status(Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status)", "Gavlin::Layer_impl",
     "1on_spatial_reference_status(Wexo_ostrel::Map_renderer::Layer::Spatial_reference_status)"},
    {"Gavlin::Draw_request_callback", "2draw_requested()", "Gavlin::Map_impl", "1on_draw_requested()"},
    {"Gavlin::Callback_spatial_reference_initialized", "2spatial_reference_initialized()", "Gavlin::Map_impl",
     "1on_spatial_reference_initialized()"},
    {"Gavlin::Resource_download_callback", "2get_resource(QString)", "Gavlin::Map_impl", "1on_get_resource(QString)"},
    // the map and its item
    {"Gavlin::Layer_impl", "2layer_create_complete()", "Gavlin::Map_impl", "1on_layer_initialize_complete()"},
    {"Gavlin::Layer_impl", "2layer_progress(int)", "Gavlin::Map_impl", "1on_layer_stream_progress()"},
    {"QTimer", "2timeout()", "Gavlin::Map_impl", "1on_press_and_hold_timer()"},
    {"QTimer", "2timeout()", "Gavlin::Map_impl", "1on_double_click_timer()"},
    {"Gavlin::Map_quick_item_impl", "2start_timer()", "QTimer", "1start()"},
    {"QTimer", "2timeout()", "Gavlin::Map_quick_item_impl", "1run_()"},
    {"QOpenGLContext", "2aboutToBeDestroyed()", "Gavlin::Map_quick_item_impl", "1cleanup_()"},
    {"QObject", "2destroyed()", "Gavlin::Map_quick_item_impl", "1on_map_destroyed_()"},
    {"QGeoPositionInfoSource", "2positionUpdated(QGeoPositionInfo)", "Gavlin::Position_display_impl",
     "1on_position_changed(QGeoPositionInfo)"},
    {"QCompass", "2readingChanged()", "Gavlin::Position_display_impl", "1on_compass_reading_changed()"},
    {"QGeoPositionInfoSource", "2positionUpdated(QGeoPositionInfo)", "Gavlin::Position_layer_impl",
     "1on_position_changed(QGeoPositionInfo)"},
    // tiled layer kinds
    {"Gavlin::Tiled_map_service_layer_impl", "2no_data_tile_etag_ready()",
     "Gavlin::Torvik_tiled_map_service_layer_impl", "1on_no_data_tile_etag_ready()"},
    {"Gavlin::Tiled_map_service_layer_impl", "2request_tile_async(int,int,int)",
     "Gavlin::Torvik_tiled_map_service_layer_impl", "1on_request_tile_async(int,int,int)"},
    {"Gavlin::Tiled_map_service_layer_impl", "2cancel_tile_async(int,int,int)",
     "Gavlin::Torvik_tiled_map_service_layer_impl", "1on_cancel_tile_async(int,int,int)"},
    {"Gavlin::Tiled_map_service_layer_impl", "2request_tile_async(int,int,int)", "Gavlin::Open_street_map_layer_impl",
     "1on_request_tile_async(int,int,int)"},
    {"Gavlin::Tiled_map_service_layer_impl", "2cancel_tile_async(int,int,int)", "Gavlin::Open_street_map_layer_impl",
     "1on_cancel_tile_async(int,int,int)"},
};

const QMetaObject* meta_object(const QString& name)
{
  static const std::map<QString, const QMetaObject*> qt_classes = {
      {QStringLiteral("QObject"), &QObject::staticMetaObject},
      {QStringLiteral("QEventLoop"), &QEventLoop::staticMetaObject},
      {QStringLiteral("QTimer"), &QTimer::staticMetaObject},
      {QStringLiteral("QNetworkAccessManager"), &QNetworkAccessManager::staticMetaObject},
      {QStringLiteral("QNetworkReply"), &QNetworkReply::staticMetaObject},
      {QStringLiteral("QOpenGLContext"), &QOpenGLContext::staticMetaObject},
      {QStringLiteral("QGeoPositionInfoSource"), &QGeoPositionInfoSource::staticMetaObject},
      {QStringLiteral("QCompass"), &QCompass::staticMetaObject},
  };
  const auto& api = Gavlin_test::api_meta_objects();
  if (const auto found = api.find(name); found != api.end())
    return found->second;
  if (const auto found = qt_classes.find(name); found != qt_classes.end())
    return found->second;
  return nullptr;
}

TEST(Meta_object_forwarding, every_library_pair_connects)
{
  QStringList failures;
  for (const Pair& pair : pairs) {
    const QMetaObject* sender = meta_object(QLatin1String(pair.sender));
    const QMetaObject* receiver = meta_object(QLatin1String(pair.receiver));
    if (!sender || !receiver) {
      failures
          << QStringLiteral("unknown class in %1 -> %2").arg(QLatin1String(pair.sender), QLatin1String(pair.receiver));
      continue;
    }
    const QString failure = connect_failure(*sender, pair.signal, *receiver, pair.method);
    if (!failure.isEmpty())
      failures << QStringLiteral("%1 -> %2: %3").arg(QLatin1String(pair.signal), QLatin1String(pair.method), failure);
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// The check itself must refuse what QObject::connect refuses, or the pair
// table above proves nothing.
TEST(Meta_object_forwarding, the_check_refuses_what_connect_refuses)
{
  const QMetaObject& map = *meta_object(QStringLiteral("Gavlin::Map"));
  const QMetaObject& map_impl = *meta_object(QStringLiteral("Gavlin::Map_impl"));
  const struct {
    const char* signal;
    const char* method;
  } refused[] = {
      {"2extent_changd()", "2extentChanged()"},                                       // misspelt signal
      {"2extent_changed()", "1extentChanged()"},                                      // a signal named as a slot
      {"2layer_add_error(Layer*,QString)", "2layerAddError(Gavlin::Layer*,QString)"}, // unqualified type
      {"2layer_progress(int)", "2rectChanged(QRectF)"},                               // arguments do not fit
      {"extent_changed()", "2extentChanged()"},                                       // no prefix
  };
  for (const auto& c : refused)
    EXPECT_FALSE(connect_failure(map_impl, c.signal, map, c.method).isEmpty()) << c.signal << " " << c.method;
  EXPECT_TRUE(connect_failure(map_impl, "2layer_progress(int)", map, "2layerProgress(int)").isEmpty());
  // A slot may take fewer arguments than the signal carries.
  EXPECT_TRUE(connect_failure(map_impl, "2layer_progress(int)", map, "2extentChanged()").isEmpty());
}

} // namespace

namespace {

// The signals the connection state machine raises by name, with the
// argument types it passes; a mismatch finds no method at run time.
TEST(Meta_object_forwarding, signals_raised_by_name_exist_with_the_passed_argument_types)
{
  const char* raised[] = {
      "userCredentialsRequired(QString,Gavlin::UserCredentials*)",
      "oAuthCodeRequired(QString)",
  };
  const QMetaObject& identity = *meta_object(QStringLiteral("Gavlin::IdentityManager"));
  for (const char* signature : raised) {
    const int index = identity.indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
    ASSERT_GE(index, 0) << signature;
    EXPECT_EQ(identity.method(index).methodType(), QMetaMethod::Signal) << signature;
  }
}

} // namespace
