// A tiled map service on 127.0.0.1 at a port the system picks, so the
// viewer shows a map without the internet: it answers the service
// description and the grid tiles of tile_art.h over HTTP/1.1 on a thread of
// its own, so that drawing tiles never holds up the map's animation.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QThread;

namespace map_viewer {

class Tile_server : public QObject {
  Q_OBJECT

public:
  static constexpr const char* service_path = "/rest/services/Grid/MapServer";

  Tile_server();
  ~Tile_server() override;

  // Listens and starts the server's thread; false when no port is free.
  bool start();
  // The service's URL, "http://127.0.0.1:<port>/rest/services/Grid/MapServer".
  QString url() const;

  // The body of the service description.
  static QByteArray service_description();

private:
  void listen_();
  void accept_();
  void read_(QTcpSocket* socket);
  QByteArray answer_(const QByteArray& method, const QByteArray& target);
  QByteArray tile_(int level, int row, int col);

  std::unique_ptr<QThread> thread_;
  QTcpServer* server_ = nullptr; // lives on thread_
  quint16 port_ = 0;
  QHash<QTcpSocket*, QByteArray> pending_;
  QHash<quint64, QByteArray> tiles_;
};

} // namespace map_viewer
