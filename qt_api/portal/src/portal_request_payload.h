// The streamed body of a multipart/form-data request: a read-only device
// that presents its parts (small buffers of delimiters and headers, the
// caller's devices, files opened by path, byte arrays) as one stream, so
// that attached files are never loaded into memory.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>

namespace Gavlin {

class Portal_request_payload : public QIODevice {
  Q_OBJECT

public:
  Portal_request_payload();
  ~Portal_request_payload() override;

  bool append_bytes(const QByteArray& bytes);
  // The caller's device, neither opened nor closed here.
  bool append_device(QIODevice* device);
  // False, with nothing added, when the file cannot be opened.
  bool append_file(const QString& path);
  void clear_parts();

  bool isSequential() const override { return false; }
  qint64 pos() const override { return delivered_; }
  qint64 size() const override;
  bool atEnd() const override { return delivered_ >= size(); }
  // Only back to the start (the network layer rewinds a body it sends
  // again); every part is rewound with it.
  bool seek(qint64 position) override;

signals:
  void on_read_data();

protected:
  qint64 readData(char* data, qint64 max) override;
  qint64 writeData(const char* /*data*/, qint64 /*length*/) override { return 0; }

private:
  QList<QIODevice*> parts_;
  // Per part: made here (a buffer or a file, whose size cannot change).
  QList<bool> owned_;
  // The owned parts' sizes; only the caller's devices are asked each time.
  qint64 owned_size_ = 0;
  QList<QBuffer*> buffers_;
  QList<QFile*> files_;
  QList<QByteArray*> byte_arrays_;
  qint64 current_ = 0;
  qint64 delivered_ = 0;
};

} // namespace Gavlin
