// Which edits a layer or table allows. QML's own object allows all three.
#pragma once

#include <TorvikRuntimeLib/Core/qml_object.h>

// Three flags are fixed at construction and read back unchanged, which is why the properties can
// be CONSTANT.
class QmlEditCapabilities : public QmlObject {
  Q_OBJECT
  Q_PROPERTY(bool isCreate READ isCreate CONSTANT)
  Q_PROPERTY(bool isDelete READ isDelete CONSTANT)
  Q_PROPERTY(bool isUpdate READ isUpdate CONSTANT)

public:
  explicit QmlEditCapabilities(QObject* parent = nullptr) : QmlObject(parent) {}
  // The order is create, delete, update; as all three are bool, swapped arguments compile without
  // complaint.
  QmlEditCapabilities(bool create, bool remove, bool update, QObject* parent)
      : QmlObject(parent), create_(create), delete_(remove), update_(update)
  {
  }

  bool isCreate() const { return create_; }
  bool isDelete() const { return delete_; }
  bool isUpdate() const { return update_; }

private:
  // These initial values hold for the constructor that takes just a parent.
  bool create_ = true;
  bool delete_ = true;
  bool update_ = true;
};
