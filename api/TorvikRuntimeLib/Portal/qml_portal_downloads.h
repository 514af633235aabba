// QML's downloads of descriptions (the portal's, a group's, an item's and a
// user's), of item data and thumbnails, and of a user's content listing.
// Downloaded bytes are read through responseText and responseContentType or
// go to the response file. The thumbnail and content downloads leave the
// request state as it was until their answer arrives.
#pragma once

#include "qml_portal_task.h"
#include "qml_portal_values.h"

#include <qt_api/portal_download_operations.h>

#include <QQmlListProperty>

// Holds no copy of the group info: reads and writes go straight to the operation, so the two can't
// drift apart. The same pattern is repeated by the other classes below.
class QmlPortalDownloadGroupInfo : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QmlPortalGroupInfo* groupInfo READ groupInfo WRITE setGroupInfo NOTIFY groupInfoChanged)

public:
  explicit QmlPortalDownloadGroupInfo(QObject* parent = nullptr);
  ~QmlPortalDownloadGroupInfo() override;

  // These overrides let base class code reach the operation without knowing its concrete type. The
  // conversion to the base pointer needs the complete Gavlin class, so a forward declaration would
  // not do in place of the operations include.
  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  // Gives C++ callers the concrete type. The pointer stays owned by this wrapper, so it must not
  // be kept beyond the wrapper's lifetime.
  Gavlin::PortalDownloadGroupInfo* rtPortalDownloadGroupInfo() const { return operation_; }
  // An override has to call the base version too, or the properties declared in the base would go
  // unannounced.
  void emitAllChanged() override;

  // QML chooses between the overloads by the number of arguments.
  Q_INVOKABLE void downloadGroupInfo(const QString& id);
  Q_INVOKABLE void downloadGroupInfo();

  // Builds a new wrapper on each read. Two reads give two objects, so QML code should keep one in
  // a variable instead of comparing reads by identity.
  QmlPortalGroupInfo* groupInfo() const;
  void setGroupInfo(QmlPortalGroupInfo* value);

signals:
  void groupInfoChanged();

private:
  // Set in the constructor with this object as parent and not reassigned, so it is never null
  // during the wrapper's life. Qt's object tree deletes it, and no delete belongs in the
  // destructor.
  Gavlin::PortalDownloadGroupInfo* operation_;
};

// The info property is served by the operation's portalInfo on reading and by its setInfo on
// writing.
class QmlPortalDownloadInfo : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QmlPortalInfo* info READ info WRITE setInfo NOTIFY infoChanged)

public:
  explicit QmlPortalDownloadInfo(QObject* parent = nullptr);
  ~QmlPortalDownloadInfo() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadInfo* rtPortalDownloadInfo() const { return operation_; }
  void emitAllChanged() override;

  // Culture and region can be left off only from the right: to give a region, QML must pass a
  // culture too, even an empty one.
  Q_INVOKABLE void downloadInfo(const QString& id, const QString& culture, const QString& region);
  Q_INVOKABLE void downloadInfo(const QString& id, const QString& culture);
  Q_INVOKABLE void downloadInfo(const QString& id);
  Q_INVOKABLE void downloadInfo();

  QmlPortalInfo* info() const;
  void setInfo(QmlPortalInfo* value);

signals:
  void infoChanged();

private:
  // Still valid in the destructor body, because children are deleted later, by the QObject base;
  // the disconnect there depends on it.
  Gavlin::PortalDownloadInfo* operation_;
};

// Has no result property of its own, so it adds neither a change signal nor an emitAllChanged
// override.
class QmlPortalDownloadItemData : public QmlPortalTask {
  Q_OBJECT

public:
  explicit QmlPortalDownloadItemData(QObject* parent = nullptr);
  ~QmlPortalDownloadItemData() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadItemData* rtPortalDownloadItemData() const { return operation_; }

  // Takes the item's wrapper, not an id. The wrapped value is read during the call, and null sends
  // nothing.
  Q_INVOKABLE void downloadItemData(QmlPortalItemInfo* itemInfo);

signals:

private:
  Gavlin::PortalDownloadItemData* operation_;
};

// The item info can be written as well as read, so QML can give the operation a value without a
// download.
class QmlPortalDownloadItemInfo : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QmlPortalItemInfo* itemInfo READ itemInfo WRITE setItemInfo NOTIFY itemInfoChanged)

public:
  explicit QmlPortalDownloadItemInfo(QObject* parent = nullptr);
  ~QmlPortalDownloadItemInfo() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadItemInfo* rtPortalDownloadItemInfo() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void downloadItemInfo(const QString& itemId);

  QmlPortalItemInfo* itemInfo() const;
  // Null is ignored here, so QML can't use it to clear the item info.
  void setItemInfo(QmlPortalItemInfo* value);

signals:
  void itemInfoChanged();

private:
  Gavlin::PortalDownloadItemInfo* operation_;
};

class QmlPortalDownloadItemThumbnail : public QmlPortalTask {
  Q_OBJECT

public:
  explicit QmlPortalDownloadItemThumbnail(QObject* parent = nullptr);
  ~QmlPortalDownloadItemThumbnail() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadItemThumbnail* rtPortalDownloadItemThumbnail() const { return operation_; }

  // The request state is not touched by this call, yet the inherited change signals are still sent
  // once the operation has been called.
  Q_INVOKABLE void downloadItemThumbnail(QmlPortalItemInfo* itemInfo);

signals:
  void itemThumbnailChanged();

private:
  Gavlin::PortalDownloadItemThumbnail* operation_;
};

// Three of the properties have no WRITE, so QML can assign only username; the current folder and
// the two lists come from the operation.
class QmlPortalDownloadUserContent : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QmlPortalFolderInfo* currentFolder READ currentFolder NOTIFY currentFolderChanged)
  Q_PROPERTY(QQmlListProperty<QmlPortalFolderInfo> folders READ folders NOTIFY foldersChanged)
  Q_PROPERTY(QQmlListProperty<QmlPortalItemInfo> items READ items NOTIFY itemsChanged)
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)

public:
  explicit QmlPortalDownloadUserContent(QObject* parent = nullptr);
  ~QmlPortalDownloadUserContent() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadUserContent* rtPortalDownloadUserContent() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void downloadUserContent(const QString& folder);
  // Same as passing an empty folder name.
  Q_INVOKABLE void downloadUserContent();

  QmlPortalFolderInfo* currentFolder() const;
  // Not const, unlike currentFolder, because the list property is built on a non-const pointer to
  // this object.
  QQmlListProperty<QmlPortalFolderInfo> folders();
  QQmlListProperty<QmlPortalItemInfo> items();
  // Read from the operation on each call, so a username changed there directly is seen here too,
  // though without usernameChanged being sent by this getter.
  QString username() const { return operation_->username(); }
  void setUsername(const QString& value);

signals:
  void currentFolderChanged();
  void foldersChanged();
  void itemsChanged();
  void usernameChanged();

private:
  Gavlin::PortalDownloadUserContent* operation_;
};

// The username for this download is a call argument, not a property as in the user content class.
class QmlPortalDownloadUserInfo : public QmlPortalTask {
  Q_OBJECT
  Q_PROPERTY(QmlPortalUserInfo* userInfo READ userInfo WRITE setUserInfo NOTIFY userInfoChanged)

public:
  explicit QmlPortalDownloadUserInfo(QObject* parent = nullptr);
  ~QmlPortalDownloadUserInfo() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadUserInfo* rtPortalDownloadUserInfo() const { return operation_; }
  void emitAllChanged() override;

  Q_INVOKABLE void downloadUserInfo(const QString& username);
  Q_INVOKABLE void downloadUserInfo();

  QmlPortalUserInfo* userInfo() const;
  // A null value is ignored and leaves the operation's user info in place.
  void setUserInfo(QmlPortalUserInfo* value);

signals:
  void userInfoChanged();

private:
  Gavlin::PortalDownloadUserInfo* operation_;
};

// Like the item data class, it relies wholly on the base for its properties and notifications.
class QmlPortalDownloadUserThumbnail : public QmlPortalTask {
  Q_OBJECT

public:
  explicit QmlPortalDownloadUserThumbnail(QObject* parent = nullptr);
  ~QmlPortalDownloadUserThumbnail() override;

  const Gavlin::PortalTask* rtPortalTask() const override { return operation_; }
  Gavlin::PortalTask* rtPortalTask() override { return operation_; }
  const QObject* rtObject() const override { return operation_; }
  QObject* rtObject() override { return operation_; }
  Gavlin::PortalDownloadUserThumbnail* rtPortalDownloadUserThumbnail() const { return operation_; }

  // Needs a user info wrapper, such as the one userInfo of the user info download returns; null is
  // logged and nothing is sent.
  Q_INVOKABLE void downloadUserThumbnail(QmlPortalUserInfo* userInfo);

signals:

private:
  // Owned through the QObject parent link, like the operations of the other classes.
  Gavlin::PortalDownloadUserThumbnail* operation_;
};
