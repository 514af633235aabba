// The registry of live providers replaces a bare pointer on the application
// object as the way sources find a provider outside a QML context: that
// pointer dangled once the first engine was gone. The application property
// is still kept, naming the oldest live provider, for code that reads it.
#include "qml_image_provider.h"

#include "qml_logging.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>

#include <algorithm>
#include <vector>

const char* const QmlImageProvider::providerId = "TorvikRuntimeImageProvider";

namespace {

std::vector<QmlImageProvider*>& live_providers()
{
  static std::vector<QmlImageProvider*> providers;
  return providers;
}

void publish_on_application(QmlImageProvider* provider)
{
  if (QCoreApplication* app = QCoreApplication::instance())
    app->setProperty(QmlImageProvider::providerId,
                     provider ? QVariant::fromValue(static_cast<void*>(provider)) : QVariant());
}

} // namespace

std::mutex& QmlImageProvider::live_mutex()
{
  static std::mutex mutex;
  return mutex;
}

bool QmlImageProvider::is_live_locked(const QmlImageProvider* provider)
{
  const auto& live = live_providers();
  return std::find(live.begin(), live.end(), provider) != live.end();
}

QmlImageProvider::QmlImageProvider(QQmlImageProviderBase::Flags flags)
    : QQuickImageProvider(QQmlImageProviderBase::Image, flags)
{
  std::lock_guard<std::mutex> lock(live_mutex());
  live_providers().push_back(this);
}

QmlImageProvider::~QmlImageProvider()
{
  std::lock_guard<std::mutex> lock(live_mutex());
  auto& live = live_providers();
  const bool was_oldest = !live.empty() && live.front() == this;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // Hand the application-wide role on to the next oldest, or withdraw it.
  if (was_oldest)
    publish_on_application(live.empty() ? nullptr : live.front());
}

QmlImageProvider* QmlImageProvider::oldestLive()
{
  std::lock_guard<std::mutex> lock(live_mutex());
  return live_providers().empty() ? nullptr : live_providers().front();
}

QUuid QmlImageProvider::registerSource(QmlImageSource* source)
{
  const QUuid id = QUuid::createUuid();
  std::lock_guard<std::mutex> lock(mutex_);
  sources_.insert(id, source);
  return id;
}

void QmlImageProvider::unregisterSource(const QUuid& id)
{
  std::lock_guard<std::mutex> lock(mutex_);
  sources_.remove(id);
}

QUrl QmlImageProvider::requestImageUrl(const QUuid& id, const QString& name) const
{
  return QUrl(QStringLiteral("image://%1/%2/%3").arg(QLatin1String(providerId), idToString(id), name));
}

QImage QmlImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
  const QStringList parts = id.split(QLatin1Char('/'));
  if (parts.size() != 2) {
    qCCritical(QML_CORE) << Q_FUNC_INFO << "Invalid image request:" << id << parts;
    return QImage();
  }
  const QUuid uuid = stringToId(parts.at(0));
  const QSize capped(std::min(requestedSize.width(), max_requested_side),
                     std::min(requestedSize.height(), max_requested_side));
  // The source answers under the registry's lock, so it cannot unregister
  // (and go) halfway through; the image returned is the caller's own copy.
  std::lock_guard<std::mutex> lock(mutex_);
  QmlImageSource* source = sources_.value(uuid, nullptr);
  if (!source) {
    qCCritical(QML_CORE) << Q_FUNC_INFO << "Invalid source id:" << uuid << id << parts;
    return QImage();
  }
  QImage image = source->requestImage(parts.at(1), size, capped);
  qCDebug(QML_CORE) << Q_FUNC_INFO << source->sourceObject() << parts.at(1) << capped << "->"
                    << (size ? *size : QSize()) << image;
  return image;
}

QString QmlImageProvider::idToString(const QUuid& id)
{
  QString text = id.toString();
  return text.mid(1, text.size() - 2);
}

QUuid QmlImageProvider::stringToId(const QString& text)
{
  return text.startsWith(QLatin1Char('{')) ? QUuid(text) : QUuid(QLatin1Char('{') + text + QLatin1Char('}'));
}

QmlImageSource::QmlImageSource(QObject* sourceObject) : sourceObject_(sourceObject) {}

QmlImageSource::~QmlImageSource() { unregisterImageSource(); }

QImage QmlImageSource::defaultImage(const QString& name, QSize* size, const QSize& requestedSize)
{
  Q_UNUSED(size);
  qCCritical(QML_CORE) << Q_FUNC_INFO
                       << "Unhandled image request:" << (sourceObject_ ? sourceObject_->metaObject()->className() : "")
                       << name << requestedSize;
  return QImage();
}

QmlImageProvider* QmlImageSource::imageProvider(QObject* object)
{
  QQmlContext* context = QQmlEngine::contextForObject(object);
  if (!context) {
    qCCritical(QML_CORE) << Q_FUNC_INFO << "No context for:" << (object ? object->metaObject()->className() : "");
    return nullptr;
  }
  auto* provider =
      static_cast<QmlImageProvider*>(context->engine()->imageProvider(QLatin1String(QmlImageProvider::providerId)));
  if (!provider)
    qCCritical(QML_CORE) << Q_FUNC_INFO << context << "Image provider not availble:" << QmlImageProvider::providerId;
  return provider;
}

QmlImageProvider* QmlImageSource::imageProvider()
{
  if (provider_)
    return provider_;
  provider_ = imageProvider(sourceObject_);
  if (!provider_) {
    provider_ = QmlImageProvider::oldestLive();
    if (provider_)
      qCDebug(QML_CORE) << Q_FUNC_INFO << "Using global image provider" << static_cast<void*>(provider_);
    else
      qCCritical(QML_CORE) << Q_FUNC_INFO << "No global image provider regsitered";
  }
  return provider_;
}

bool QmlImageSource::registerImageSource()
{
  if (!id_.isNull())
    return true;
  QmlImageProvider* provider = imageProvider();
  bool registered =
      provider && QmlImageProvider::withLive(provider, [this](QmlImageProvider* p) { id_ = p->registerSource(this); });
  if (!registered) {
    provider_ = nullptr;
    qCCritical(QML_CORE) << Q_FUNC_INFO << "Image provider not available:"
                         << (sourceObject_ ? sourceObject_->metaObject()->className() : "");
    return false;
  }
  qCDebug(QML_CORE) << Q_FUNC_INFO << id_;
  return true;
}

void QmlImageSource::unregisterImageSource()
{
  if (id_.isNull() || !provider_)
    return;
  const QUuid id = id_;
  QmlImageProvider::withLive(provider_, [id](QmlImageProvider* p) { p->unregisterSource(id); });
}

QUrl QmlImageSource::requestImageUrl(const QString& name)
{
  if (!registerImageSource()) {
    qCCritical(QML_CORE) << Q_FUNC_INFO << "Not registered" << sourceObject_;
    return QUrl();
  }
  QUrl url;
  if (!QmlImageProvider::withLive(provider_, [&](QmlImageProvider* p) { url = p->requestImageUrl(id_, name); }))
    qCCritical(QML_CORE) << Q_FUNC_INFO << "Not registered" << sourceObject_;
  return url;
}
