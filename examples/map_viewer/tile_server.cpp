// The viewer's loopback tile service. Only what the tiled layer asks for
// is answered: GET of the description (any query) and of
// <service>/tile/<level>/<row>/<col>; other paths and tiles off the grid
// get a 404, requests that are not plain HTTP/1.x GETs without a body a
// 400. Requests are read with a bound on their size, since anything on
// the machine may connect.
#include "tile_server.h"

#include "tile_art.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace map_viewer {

namespace {

// Serves a generated tile grid and its JSON description over loopback HTTP from a dedicated
// thread. start() moves the object to that thread and has it listen there; each connection then
// gathers bytes in its own buffer until a request head is complete. The head is checked and
// answered from the description or from a cache of encoded PNGs. The socket handlers use this
// object as their context, so the buffers and the cache are touched on the server's thread and
// need no lock.
constexpr int max_request_bytes = 16 * 1024;
// Enough for several screens of tiles at every level the tour visits.
constexpr int max_cached_tiles = 4096;

// Builds the whole message as one byte array. Content-Length tells the client where the body ends,
// which a connection kept open for further requests depends on. A status other than 200 or 404
// gets the reason "Bad Request".
QByteArray response(int status, const QByteArray& type, const QByteArray& body,
                    const QByteArray& etag = {})
{
  const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
  QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
  out += "Content-Type: " + type + "\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  if (!etag.isEmpty())
    out += "ETag: \"" + etag + "\"\r\n";
  out += "Cache-Control: no-store\r\n\r\n";
  return out + body;
}

QByteArray not_found()
{
  return response(404, "application/json",
                  R"({"error":{"code":404,"message":"Not found","details":[]}})");
}

QJsonObject web_mercator()
{
  return QJsonObject{{"wkid", 102100}, {"latestWkid", 3857}};
}

QJsonObject world_extent()
{
  return QJsonObject{{"xmin", origin_x},
                     {"ymin", -origin_y},
                     {"xmax", -origin_x},
                     {"ymax", origin_y},
                     {"spatialReference", web_mercator()}};
}

// A whole decimal number of at most nine digits; -1 otherwise.
int whole_number(const QByteArray& text)
{
  // Nine digits reach at most 999999999, which fits an int, so toInt() below cannot overflow. A
  // minus sign is no digit, so "-1" comes back as -1 too, and tile_exists() turns that down.
  if (text.isEmpty() || text.size() > 9)
    return -1;
  for (char c : text) {
    if (c < '0' || c > '9')
      return -1;
  }
  return text.toInt();
}

} // namespace

Tile_server::Tile_server() = default;

Tile_server::~Tile_server()
{
  // Without a thread start() was never called, and a blocking call to this object's own thread
  // would deadlock.
  if (!thread_)
    return;
  // The sockets are the server's children: they go with it, on its thread.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Deleting an open socket can emit disconnected, whose handler changes pending_ and
        // schedules another delete. Cutting the connections first keeps that handler from running
        // during the teardown.
        for (QTcpSocket* socket : pending_.keys())
          socket->disconnect(this);
        delete server_;
        server_ = nullptr;
        pending_.clear();
      },
      Qt::BlockingQueuedConnection);
  // The event loop has to be running for the blocking call above, so it is stopped after the
  // sockets are gone. wait() then makes sure the thread has ended before its QThread is destroyed.
  thread_->quit();
  thread_->wait();
}

bool Tile_server::start()
{
  // A repeated call starts nothing new and reports how the first one went.
  if (thread_)
    return port_ != 0;
  thread_ = std::make_unique<QThread>();
  thread_->setObjectName(QStringLiteral("tile server"));
  // Done before listening, so that the handlers connected with this object as context run on the
  // new thread.
  moveToThread(thread_.get());
  thread_->start();
  // Blocks until listen_() has returned, so port_ is settled when it is read here and later by
  // url().
  QMetaObject::invokeMethod(
      this, [this] { listen_(); }, Qt::BlockingQueuedConnection);
  return port_ != 0;
}

QString Tile_server::url() const
{
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QLatin1String(service_path));
}

void Tile_server::listen_()
{
  // Created here rather than in the constructor so that it belongs to the server's thread. It has
  // no parent; the destructor deletes it.
  server_ = new QTcpServer();
  connect(server_, &QTcpServer::newConnection, this, [this] { accept_(); });
  if (server_->listen(QHostAddress::LocalHost, 0))
    port_ = server_->serverPort();
}

void Tile_server::accept_()
{
  // One signal may stand for several waiting connections, so the queue is emptied each time.
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    pending_.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read_(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // The socket is still emitting its signal at this point, so it is deleted later, from the
      // event loop.
      pending_.remove(socket);
      socket->deleteLater();
    });
  }
}

void Tile_server::read_(QTcpSocket* socket)
{
  // Looked up without inserting, so a socket already dropped from the table does not get a new
  // entry.
  auto it = pending_.find(socket);
  if (it == pending_.end())
    return;
  QByteArray& buffer = it.value();
  // TCP keeps no message boundaries: a read may bring half a head or several requests. An
  // unfinished head stays in the buffer until the next readyRead.
  buffer += socket->readAll();
  // Keep-alive: one connection carries request after request.
  for (int end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
    const QByteArray head = buffer.left(end);
    // The request is taken out together with its four-byte blank-line ending, so the next search
    // starts at the following request.
    buffer.remove(0, end + 4);
    const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
    const bool has_body = head.toLower().contains("\r\ncontent-length:") &&
                          !head.toLower().contains("\r\ncontent-length: 0");
    // The request line must split into method, target and version. A body is refused because the
    // loop would read its bytes as the next request's head.
    if (line.size() != 3 || !line[2].startsWith("HTTP/1.") || has_body) {
      socket->write(response(400, "text/plain", "bad request\n"));
      socket->disconnectFromHost();
      return;
    }
    socket->write(answer_(line[0], line[1]));
  }
  // Checked after the complete requests are taken out, so the bound applies to the unfinished head
  // left over, not to a batch of short requests that arrived together.
  if (buffer.size() > max_request_bytes) {
    socket->write(response(400, "text/plain", "request too large\n"));
    socket->disconnectFromHost();
  }
}

QByteArray Tile_server::answer_(const QByteArray& method, const QByteArray& target)
{
  if (method != "GET")
    return not_found();
  const int query = target.indexOf('?');
  const QByteArray path = query < 0 ? target : target.left(query);
  const QByteArray service = service_path;
  if (path == service)
    return response(200, "application/json", service_description());
  const QByteArray tiles = service + "/tile/";
  if (!path.startsWith(tiles))
    return not_found();
  // "/tile/3/2/5" leaves "3/2/5", read as level 3, row 2, column 5. A trailing slash would make a
  // fourth, empty part and so a 404.
  const QList<QByteArray> parts = path.mid(tiles.size()).split('/');
  if (parts.size() != 3)
    return not_found();
  const int level = whole_number(parts[0]);
  const int row = whole_number(parts[1]);
  const int col = whole_number(parts[2]);
  // The layer asks for level -1 to learn what "no data" looks like; a
  // tile off the grid is such an answer.
  if (!tile_exists(level, row, col))
    return response(404, "image/png", QByteArray());
  // The picture depends on nothing but its position, so the position serves as the tag: level 3,
  // row 2, column 5 gives 3-2-5.
  const QByteArray etag =
      QByteArray::number(level) + '-' + QByteArray::number(row) + '-' + QByteArray::number(col);
  return response(200, "image/png", tile_(level, row, col), etag);
}

QByteArray Tile_server::tile_(int level, int row, int col)
{
  // Packs the position into one number. answer_() has checked the tile against the grid, where
  // rows and columns stay below 512, so the 24-bit fields cannot run into each other.
  const quint64 key = (quint64(level) << 48) | (quint64(row) << 24) | quint64(col);
  auto it = tiles_.constFind(key);
  if (it != tiles_.constEnd())
    return it.value();
  // A full cache is emptied as a whole instead of tracking which tiles are old; a dropped tile is
  // simply drawn again when asked for.
  if (tiles_.size() >= max_cached_tiles)
    tiles_.clear();
  const QByteArray png = tile_png(level, row, col);
  tiles_.insert(key, png);
  return png;
}

QByteArray Tile_server::service_description()
{
  QJsonArray lods;
  for (int level = 0; level < level_count; ++level) {
    // Map units per pixel, halved at each level: about 156543.03 at level 0 and 78271.52 at level
    // 1. With 0.0254 metres to the inch, level 0 comes out at a scale of roughly 1:591658711.
    const double resolution = resolution_of(level);
    // Scale at 96 dots per inch.
    lods.append(QJsonObject{
        {"level", level}, {"resolution", resolution}, {"scale", resolution * 96 / 0.0254}});
  }
  const QJsonObject tile_info{{"rows", tile_size},
                              {"cols", tile_size},
                              {"dpi", 96},
                              {"format", "PNG32"},
                              {"compressionQuality", 0},
                              {"origin", QJsonObject{{"x", origin_x}, {"y", origin_y}}},
                              {"spatialReference", web_mercator()},
                              {"lods", lods}};
  // minScale and maxScale come from the first and last entries of lods, so they rely on the loop
  // above adding levels from coarse to fine.
  const QJsonObject description{{"serviceDescription", "Generated grid tiles"},
                                {"mapName", "Grid"},
                                {"description", "A labelled tile per level, row and column"},
                                {"copyrightText", "Gavlin map viewer"},
                                {"layers", QJsonArray{QJsonObject{{"id", 0},
                                                                  {"name", "Grid"},
                                                                  {"parentLayerId", -1},
                                                                  {"defaultVisibility", true},
                                                                  {"subLayerIds", QJsonValue()},
                                                                  {"minScale", 0},
                                                                  {"maxScale", 0}}}},
                                {"spatialReference", web_mercator()},
                                {"singleFusedMapCache", true},
                                {"tileInfo", tile_info},
                                {"initialExtent", world_extent()},
                                {"fullExtent", world_extent()},
                                {"minScale", lods.first().toObject().value("scale")},
                                {"maxScale", lods.last().toObject().value("scale")},
                                {"units", "wexoMeters"},
                                {"capabilities", "Map"}};
  return QJsonDocument(description).toJson(QJsonDocument::Compact);
}

} // namespace map_viewer
