// Progress of a chunked upload as the services report it, with the byte
// counts of the local file; carried by the upload_status signals.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace Gavlin {

class Upload_response {
public:
  void from_json(const QString& json);

  bool is_success() const { return success_; }
  QString item_id() const { return item_id_; }
  QString item_name() const { return item_name_; }
  QString description() const { return description_; }
  QDateTime date() const { return date_; }
  bool is_committed() const { return committed_; }
  QString service_name() const { return service_name_; }
  qint64 total_bytes() const { return total_bytes_; }
  qint64 uploaded_bytes() const { return uploaded_bytes_; }
  void set_total_bytes(qint64 bytes) { total_bytes_ = bytes; }
  void set_uploaded_bytes(qint64 bytes) { uploaded_bytes_ = bytes; }

  // The byte counts do not count.
  bool is_empty() const;

private:
  bool success_ = false;
  QString item_id_;
  QString item_name_;
  QString description_;
  QDateTime date_;
  bool committed_ = false;
  QString service_name_;
  qint64 total_bytes_ = 0;
  qint64 uploaded_bytes_ = 0;
};

} // namespace Gavlin

Q_DECLARE_METATYPE(Gavlin::Upload_response)
