// The records behind the edit error values, and the filling of an error
// from a row that a synchronisation rejected.
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "geodatabase/delta_database.h"

#include "qt_api/geodatabase_edit_error.h"
#include "qt_api/geodatabase_feature_table_edit_errors.h"
#include "qt_api/object.h"

namespace Gavlin {

class Geodatabase_edit_error_impl {
public:
  virtual ~Geodatabase_edit_error_impl() = default;
  virtual bool is_empty() const;
  virtual void clear() { *this = Geodatabase_edit_error_impl(); }
  virtual std::shared_ptr<Geodatabase_edit_error_impl> clone() const
  {
    return std::make_shared<Geodatabase_edit_error_impl>(*this);
  }

  void set_layer_id(int id) { layer_id = id; }
  void set_object_id(qint64 id) { object_id = id; }
  void set_global_id(const QString& id) { global_id = id; }
  void set_attachment_object_id(qint64 id) { attachment_object_id = id; }
  void set_attachment_global_id(const QString& id) { attachment_global_id = id; }
  void set_error(const FeatureEditError& value) { error = value; }
  void set_edit_operation(EditOperation operation) { edit_operation = operation; }
  void set_attachment(bool value) { is_attachment = value; }
  // Every field but the layer id, which the caller knows from the table.
  void fill_from_sync_error(const Wexo_ostrel::Geodatabase::Sync_error& record);

  qint64 object_id = -1;
  QString global_id;
  qint64 attachment_object_id = -1;
  QString attachment_global_id;
  FeatureEditError error;
  EditOperation edit_operation = EditOperation::NoType;
  bool is_attachment = false;
  int layer_id = -1;
};

class Attachment_edit_result_impl : public Geodatabase_edit_error_impl {
public:
  bool is_empty() const override { return !success && Geodatabase_edit_error_impl::is_empty(); }
  void clear() override
  {
    Geodatabase_edit_error_impl::clear();
    success = false;
  }
  std::shared_ptr<Geodatabase_edit_error_impl> clone() const override
  {
    return std::make_shared<Attachment_edit_result_impl>(*this);
  }

  bool success = false;
};

// The library's way to the records of the values.
class Geodatabase_edit_error_access {
public:
  static Geodatabase_edit_error_impl& impl(GeodatabaseEditError& error) { return error.getImpl(); }
  // A moved-from result gets a new record of its own kind.
  static Attachment_edit_result_impl& impl(AttachmentEditResult& result);
  static GeodatabaseEditError from_sync_error(const Wexo_ostrel::Geodatabase::Sync_error& record);
};

class Geodatabase_feature_table_edit_errors_impl : public Object_impl {
  Q_OBJECT
public:
  using Object_impl::Object_impl;

  QList<GeodatabaseEditError> feature_edit_errors;
  QList<GeodatabaseEditError> attachment_edit_errors;
};

class Geodatabase_feature_table_edit_errors_access {
public:
  static void append_feature_edit_error(GeodatabaseFeatureTableEditErrors& errors, const GeodatabaseEditError& error)
  {
    errors.appendFeatureEditError(error);
  }
  static void append_attachment_edit_error(GeodatabaseFeatureTableEditErrors& errors, const GeodatabaseEditError& error)
  {
    errors.appendAttachmentEditError(error);
  }
};

} // namespace Gavlin
