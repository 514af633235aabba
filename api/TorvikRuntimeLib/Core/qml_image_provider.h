// Images that wrappers make at run time (thumbnails, legend swatches, symbol
// pictures), served to QML image elements through one provider per engine.
// A source registers under a fresh UUID on its first URL; the URL
// "image://TorvikRuntimeImageProvider/<id>/<name>" leads back to it.
//
// Threading: the engine calls requestImage on its image-loading thread while
// sources register and go on the GUI thread, so the registry has a lock, and
// a source is asked for its image under it. Providers are tracked while they
// live, so a source never reaches one its engine has destroyed.
#pragma once

#include <QImage>
#include <QObject>
#include <QMap>
#include <QQuickImageProvider>
#include <QSize>
#include <QUrl>
#include <QUuid>

#include <mutex>

class QmlImageSource;

class QmlImageProvider : public QQuickImageProvider {
public:
  static const char* const providerId; // "TorvikRuntimeImageProvider"
  // Requests beyond this are served at this size.
  static constexpr int max_requested_side = 4096;

  explicit QmlImageProvider(QQmlImageProviderBase::Flags flags = QQmlImageProviderBase::Flags());
  ~QmlImageProvider() override;

  QUuid registerSource(QmlImageSource* source);
  void unregisterSource(const QUuid& id);
  QUrl requestImageUrl(const QUuid& id, const QString& name) const;
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  static QString idToString(const QUuid& id);
  static QUuid stringToId(const QString& text);

  // The oldest provider still alive: the application-wide fallback.
  static QmlImageProvider* oldestLive();
  // Runs f(provider) under the lock that keeps a provider alive, when it is;
  // false when it has gone.
  template <typename F>
  static bool withLive(QmlImageProvider* provider, F&& f);

private:
  static std::mutex& live_mutex();
  static bool is_live_locked(const QmlImageProvider* provider);

  mutable std::mutex mutex_;
  QMap<QUuid, QmlImageSource*> sources_;
};

// Mixed into the wrappers that serve images; not a QObject itself. A source
// that reads its wrapper's state in requestImage calls
// unregisterImageSource at the start of its wrapper's destructor. Its
// requestImage runs under the provider's lock and must not call back into
// the provider.
class QmlImageSource {
public:
  explicit QmlImageSource(QObject* sourceObject);
  virtual ~QmlImageSource();

  virtual QImage requestImage(const QString& name, QSize* size, const QSize& requestedSize) = 0;
  virtual QImage defaultImage(const QString& name, QSize* size, const QSize& requestedSize);

  static QmlImageProvider* imageProvider(QObject* object);
  QmlImageProvider* imageProvider();
  // Seeding: code that hands out a source without a QML context of its own
  // gives it its provider.
  void setImageProvider(QmlImageProvider* provider) { provider_ = provider; }
  bool registerImageSource();
  void unregisterImageSource();
  QUrl requestImageUrl(const QString& name);

  QUuid registrationId() const { return id_; }
  QObject* sourceObject() const { return sourceObject_; }

private:
  QObject* sourceObject_;
  QUuid id_;
  QmlImageProvider* provider_ = nullptr;
};

// Wrappers that list it in Q_INTERFACES answer qt_metacast("QmlImageSource")
// with their image-source part.
Q_DECLARE_INTERFACE(QmlImageSource, "QmlImageSource")

template <typename F>
bool QmlImageProvider::withLive(QmlImageProvider* provider, F&& f)
{
  std::lock_guard<std::mutex> lock(live_mutex());
  if (!provider || !is_live_locked(provider))
    return false;
  f(provider);
  return true;
}
