// The identify task: its request URL and its workers.
#include "qt_api/identify_task.h"

#include "identify_task_impl.h"

#include "identify_texts.h"
#include "task_request.h"

#include "qt_api/dynamic_layer_info.h"
#include "qt_api/future_synchronizer.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/json_conversion.h"
#include "qt_api/layer_time_options.h"
#include "qt_api/time_info.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/url_query_item.h"
#include "qt_api/user_credentials.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QScreen>

namespace Gavlin {

namespace {

// The primary screen's physical resolution times its pixel ratio; 96
// without a screen (or without a GUI application).
int screen_resolution()
{
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    return 96;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return 96;
  // The cast cuts off the fraction: 96 dots at a ratio of 1.5 give 144, and 110.5 at a ratio of 1
  // gives 110.
  return static_cast<int>(static_cast<float>(screen->physicalDotsPerInch()) *
                          static_cast<float>(screen->devicePixelRatio()));
}

} // namespace

// Collects the query items as name and value pairs and adds them to the URL in one call at the
// end. Optional parameters are left out while unset, but geometry, tolerance, extent, display,
// layers and the three return flags are sent every time.
QUrl Identify_task_impl::build_identify_url(const IdentifyParameters& p) const
{
  QString text = url;
  // Avoids a doubled slash or a doubled operation name: "a/b", "a/b/" and "a/b/identify" all end
  // up as "a/b/identify".
  if (!text.endsWith(QLatin1String("/identify")))
    text += text.endsWith(QLatin1Char('/')) ? QStringLiteral("identify") : QStringLiteral("/identify");
  QUrl request(text, QUrl::TolerantMode);
  QList<QPair<QString, QString>> items;
  const auto add = [&items](const QString& name, const QString& value) { items.append(qMakePair(name, value)); };
  const Geometry geometry = p.geometry();
  add(QStringLiteral("geometryType"), GeometryEngine::toStringfromGeometryType(geometry.type()));
  add(QStringLiteral("geometry"), GeometryEngine::geometryToJson(geometry));
  add(QStringLiteral("tolerance"), QString::number(p.tolerance()));
  const Envelope extent = p.mapExtent();
  add(QStringLiteral("mapExtent"), map_extent_text(extent));
  // The third part is measured from the screen here; the DPI stored in the parameters appears only
  // in their JSON form.
  add(QStringLiteral("imageDisplay"),
      QStringLiteral("%1,%2,%3").arg(p.mapWidth()).arg(p.mapHeight()).arg(screen_resolution()));
  // Mode values outside the three are sent as "all".
  QString layers = layer_mode_keyword(p.layerMode());
  if (layers.isEmpty())
    layers = QStringLiteral("all");
  // Ids 3 and 5 with the top mode give "top:3,5". Unlike toJson(), this adds the ids even when
  // there are dynamic layers.
  if (!p.layers().isEmpty())
    layers += QLatin1Char(':') + join_layer_ids(p.layers());
  add(QStringLiteral("layers"), layers);
  const SpatialReference reference = extent.spatialReference();
  if (reference.wkid() > 0)
    add(QStringLiteral("sr"), QString::number(reference.wkid()));
  add(QStringLiteral("returnGeometry"), request_boolean(p.isReturnGeometry()));
  add(QStringLiteral("returnZ"), request_boolean(p.isReturnZ()));
  add(QStringLiteral("returnM"), request_boolean(p.isReturnM()));
  if (!p.layerDefs().isEmpty())
    add(QStringLiteral("layerDefs"), layer_defs_json(p.layerDefs()));
  if (p.time())
    add(QStringLiteral("time"), p.time()->toString());
  const QList<LayerTimeOptions*> options = p.layerTimeOptions();
  if (!options.isEmpty()) {
    QString joined;
    for (int i = 0; i < options.size(); ++i) {
      if (i > 0)
        joined += QLatin1Char(',');
      if (options[i])
        joined += options[i]->toJson();
    }
    add(QStringLiteral("layerTimeOptions"), joined);
  }
  if (!p.dynamicLayers().isEmpty())
    add(QStringLiteral("dynamicLayers"), variant_list_to_json(dynamic_layers_list(p.dynamicLayers())));
  // -1 is the unset default and is not sent.
  if (p.geometryPrecision() != -1)
    add(QStringLiteral("geometryPrecision"), QString::number(p.geometryPrecision()));
  if (!p.geodatabaseVersion().isEmpty())
    add(QStringLiteral("gdbVersion"), p.geodatabaseVersion());
  add_url_query_items(request, items);
  return request;
}

// Fetches, parses and announces the results on the thread it is called from: a pool worker for
// execute(), the caller's own for executeAndWait(). The same list is both emitted and returned.
QList<IdentifyResult*> Identify_task_impl::run_identify(const IdentifyParameters& p, bool move_to_thread)
{
  const QString text = fetch_service_text(build_identify_url(p), credentials);
  ServiceError error;
  // The answer is read as an error first. If it is one, only the error signal is emitted and the
  // list returned is empty.
  error.fromJson(text);
  if (!error.isEmpty()) {
    emit identify_task_error(error);
    return {};
  }
  QVariantMap map;
  json_to_variant_map(map, text);
  // In a worker the signal is the only way out for the results, so none are created once nobody is
  // connected. A waiting caller gets them as the return value, so there the connection does not
  // matter.
  const bool delivered =
      !move_to_thread || isSignalConnected(QMetaMethod::fromSignal(&Identify_task_impl::identify_task_complete));
  QList<IdentifyResult*> results;
  if (!delivered)
    return results;
  for (const QVariant& element : map.value(QStringLiteral("results")).toList()) {
    // Created without a parent because Qt refuses to move an object that has one to another
    // thread.
    auto* result = new IdentifyResult(nullptr);
    result->fromJson(variant_map_to_json(element.toMap()));
    if (move_to_thread)
      result->moveToThread(thread());
    results.append(result);
  }
  emit identify_task_complete(results);
  return results;
}

IdentifyTask::IdentifyTask(QObject* parent) : Object(parent), impl_(new Identify_task_impl(QString(), nullptr, this))
{
  connectSignals();
}

IdentifyTask::IdentifyTask(const QString& url, QObject* parent) : IdentifyTask(url, nullptr, parent) {}

// Null credentials are allowed; the implementation then makes its own.
IdentifyTask::IdentifyTask(const QString& url, UserCredentials* credentials, QObject* parent) : Object(parent)
{
  TorvikRuntime::initialize();
  impl_ = new Identify_task_impl(url, credentials, this);
  connectSignals();
}

IdentifyTask::~IdentifyTask()
{
  // Workers still running deliver nothing (their results are not made).
  disconnect(impl_, nullptr, this, nullptr);
  // Must follow the disconnect, since workers may still finish while the implementation is being
  // destroyed and must find no receiver by then.
  delete impl_;
}

QString IdentifyTask::url() const { return impl_->url; }
void IdentifyTask::setUrl(const QString& url) { impl_->url = url; }
UserCredentials* IdentifyTask::credentials() const { return impl_->credentials; }
void IdentifyTask::setCredentials(UserCredentials* credentials) { impl_->credentials = credentials; }

void IdentifyTask::execute(const IdentifyParameters& parameters) { impl_->execute(parameters); }

// Blocks until the answer has been handled. The returned results have no parent, and the
// completion signal passes the same pointers to its receivers, so just one side may delete them.
QList<IdentifyResult*> IdentifyTask::executeAndWait(const IdentifyParameters& parameters)
{
  return impl_->run_identify(parameters, false);
}

void IdentifyTask::connectSignals()
{
  // Signals emitted in a worker reach this object through a queued call, which needs registered
  // argument types; the names are spelled as in the signal declarations.
  qRegisterMetaType<QList<IdentifyResult*>>("QList<Gavlin::IdentifyResult*>");
  qRegisterMetaType<ServiceError>("Gavlin::ServiceError");
  // Drops earlier connections first, so that a repeated call does not deliver each signal twice.
  disconnect(impl_, nullptr, this, nullptr);
  connect(impl_, &Identify_task_impl::identify_task_complete, this, &IdentifyTask::identifyTaskComplete);
  connect(impl_, &Identify_task_impl::identify_task_error, this, &IdentifyTask::identifyTaskError);
}

} // namespace Gavlin
