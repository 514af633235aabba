// The fate of single edits: a rejected feature or attachment edit of a
// replica sync or of a service table's apply, and the outcome of a local
// attachment add, update or delete. Values with deep copies: a copy owns
// its own record, a move hands it over.
#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

#include "qt_api/feature_edit_result.h"

namespace Gavlin {

class Geodatabase_edit_error_impl;

enum class EditOperation { NoType = 0, Add = 1, Update = 2, Delete = 3 };

class GeodatabaseEditError {
public:
  GeodatabaseEditError();
  GeodatabaseEditError(const GeodatabaseEditError& other);
  GeodatabaseEditError(GeodatabaseEditError&& other) noexcept;
  GeodatabaseEditError& operator=(const GeodatabaseEditError& other);
  GeodatabaseEditError& operator=(GeodatabaseEditError&& other) noexcept;
  virtual ~GeodatabaseEditError();

  int layerId() const;
  qint64 objectId() const;
  QString globalId() const;
  qint64 attachmentObjectId() const;
  QString attachmentGlobalId() const;
  FeatureEditError error() const;
  EditOperation editOperation() const;
  bool isAttachment() const;

  // True while every field holds its unset value.
  virtual bool isEmpty() const;
  virtual void clear();
  QString toString() const;

  // "NoType" for values outside the enumeration.
  static QString editOperationToString(const EditOperation& operation);

protected:
  explicit GeodatabaseEditError(std::shared_ptr<Geodatabase_edit_error_impl> impl);
  // The record, made anew when a move took it.
  Geodatabase_edit_error_impl& getImpl();
  const Geodatabase_edit_error_impl* readImpl() const { return impl_.get(); }

private:
  friend class Geodatabase_edit_error_access;
  std::shared_ptr<Geodatabase_edit_error_impl> impl_;
};

class AttachmentEditResult : public GeodatabaseEditError {
public:
  AttachmentEditResult();
  AttachmentEditResult(const AttachmentEditResult& other) = default;
  AttachmentEditResult(AttachmentEditResult&& other) noexcept = default;
  AttachmentEditResult& operator=(const AttachmentEditResult& other) = default;
  AttachmentEditResult& operator=(AttachmentEditResult&& other) noexcept = default;
  ~AttachmentEditResult() override;

  bool isSuccess() const;
  // Never empty once successful.
  bool isEmpty() const override;
  void clear() override;
};

} // namespace Gavlin

// Carried by queued signals and QVariant.
Q_DECLARE_METATYPE(Gavlin::GeodatabaseEditError)
Q_DECLARE_METATYPE(Gavlin::AttachmentEditResult)
