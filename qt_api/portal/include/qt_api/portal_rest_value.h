// The one value type of the portal client: a JSON object, with views of
// its members that read from and write through to the value they were
// taken from, typed readers and writers, and a second map of upload
// contents (bytes, a file path or a device) for members sent as files.
// Every portal information and parameter class is a set of named
// accessors over one of these; none of them throws.
//
// A view holds its owner by a plain pointer: it is valid only while the
// owner lives at the same address, so accessors use views within one call.
#pragma once

#include "qt_api/geometry/envelope.h"
#include "qt_api/json_conversion.h"
#include "qt_api/portal_constants.h"
#include "qt_api/spatial_reference.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class QIODevice;

namespace Gavlin {

class Portal;
struct Portal_record_blocks;

// One member of a PortalRestValue root (its inside, not for other use).
using Portal_rest_member = Json_member;

class PortalRestValue {
public:
  PortalRestValue() = default;
  // A root holding the variant's object (empty for anything else).
  explicit PortalRestValue(const QVariant& value);
  explicit PortalRestValue(const QVariantMap& map);
  // A view of the member key of owner.
  PortalRestValue(PortalRestValue* owner, const QString& key);
  // A copy of a view is another view of the same member.
  PortalRestValue(const PortalRestValue& other) = default;
  // Takes the maps and the key; the owner pointer is copied.
  PortalRestValue(PortalRestValue&& other) noexcept;
  // fromRestValue: writes through when this value is a view.
  PortalRestValue& operator=(const PortalRestValue& other);
  // Exchanges the maps and the key and takes the other's owner; nothing is
  // written through.
  PortalRestValue& operator=(PortalRestValue&& other) noexcept;
  PortalRestValue& operator=(const QVariant& value);
  virtual ~PortalRestValue() = default;

  // Derived classes with URL members work them out from the portal.
  virtual void setPortal(Portal* portal);

  // Views; the const forms hand out writable views too.
  PortalRestValue item(const QString& key);
  PortalRestValue item(const QString& key) const;
  PortalRestValue operator[](const QString& key) { return item(key); }
  PortalRestValue operator[](const QString& key) const { return item(key); }

  bool isRoot() const { return owner_ == nullptr; }
  QString key() const { return key_; }

  // Reading.
  QVariant toVariant() const;
  bool isEmpty() const;
  bool contains(const QString& key) const;
  QVariantMap toVariantMap() const;
  QString toJson() const;
  QString toString() const;
  bool toBool(bool defaultValue = false) const;
  int toInt(int defaultValue = 0) const;
  double toDouble(double defaultValue = 0.0) const;
  qint64 toLongLong(qint64 defaultValue = 0) const;
  QDateTime toDateTime() const;
  QUrl toUrl() const;
  QStringList toStringList() const;
  Envelope toEnvelope() const;
  PortalAccess toAccess(PortalAccess defaultValue = PortalAccess::Public) const;
  PortalFileType toFileType() const;
  PortalItemType toItemType() const;
  PortalMode toMode() const;
  PortalStatus toStatus() const;
  template <typename Info>
  QList<Info> toList() const;

  // Writing; each ends in fromVariant, so each writes through a view.
  void fromVariant(const QVariant& value);
  void fromString(const QString& value) { fromVariant(QVariant(value)); }
  void fromBool(bool value) { fromVariant(QVariant(value)); }
  void fromInt(int value) { fromVariant(QVariant(value)); }
  void fromLongLong(qint64 value) { fromVariant(QVariant(static_cast<qlonglong>(value))); }
  void fromDouble(double value) { fromVariant(QVariant(value)); }
  void fromUrl(const QUrl& value) { fromVariant(QVariant(value)); }
  void fromVariantMap(const QVariantMap& value) { fromVariant(QVariant(value)); }
  void fromStringList(const QStringList& value);
  void fromDateTime(const QDateTime& value);
  void fromEnvelope(const Envelope& value) { fromVariant(envelopeToVariant(value)); }
  void fromAccess(PortalAccess value) { fromEnumerationText(accessToString(value)); }
  void fromFileType(PortalFileType value) { fromEnumerationText(fileTypeToString(value)); }
  void fromItemType(PortalItemType value) { fromEnumerationText(itemTypeToString(value)); }
  void fromMode(PortalMode value) { fromEnumerationText(modeToString(value)); }
  void fromStatus(PortalStatus value) { fromEnumerationText(statusToString(value)); }
  // An enumeration's text; a value without one is stored as JSON null.
  void fromEnumerationText(const QString& text) { fromVariant(text.isNull() ? QVariant() : QVariant(text)); }
  void fromJson(const QString& json);
  void fromRestValue(const PortalRestValue& other);
  template <typename Info>
  void fromList(const QList<Info>& list);
  // A root loses every member; a view sets its member to JSON null.
  void clear() { fromVariant(QVariant()); }
  void remove(const QString& key);

  // Upload contents of this view's member, kept in its owner's content
  // map; on a root the setters do nothing and the getters give nothing.
  void setContentBytes(const QByteArray& bytes);
  QByteArray contentBytes() const;
  void setContentText(const QString& text) { setContentBytes(text.toUtf8()); }
  QString contentText() const { return QString::fromUtf8(contentBytes()); }
  void setContentPath(const QString& path);
  QString contentPath() const;
  void setContentDevice(QIODevice* device);
  QIODevice* contentDevice() const;
  // This value's own content map.
  QVariantMap contentMap() const { return contents_; }
  void setContentMap(const QVariantMap& contents) { contents_ = contents; }

  // Conversions.
  static QString variantToString(const QVariant& value);
  static PortalAccess stringToAccess(const QString& text, PortalAccess defaultValue = PortalAccess::Public);
  static QString accessToString(PortalAccess value);
  static PortalFileType stringToFileType(const QString& text);
  static QString fileTypeToString(PortalFileType value);
  static PortalItemType stringToItemType(const QString& text);
  static QString itemTypeToString(PortalItemType value);
  static PortalMode stringToMode(const QString& text);
  static QString modeToString(PortalMode value);
  static PortalStatus stringToStatus(const QString& text);
  static QString statusToString(PortalStatus value);
  static QVariant envelopeToVariant(const Envelope& envelope);
  static Envelope variantToEnvelope(const QVariant& value);
  static QVariant spatialReferenceToVariant(const SpatialReference& spatialReference);
  static SpatialReference variantToSpatialReference(const QVariant& value);

private:
  // Rebuilds an answer's records in place on their maps.
  friend class Portal_map_held_record;
  // Reads a root's members in order without a map of them.
  friend class Portal_rest_members;
  // Registers the conversion of blocks to the list they stand for.
  friend int record_blocks_type();

  // A root's members sorted by key, as a QVariantMap orders them: one
  // block per object instead of a node per member, read by a binary search.
  // The keys a root is given are shared with every other root given the
  // same key text, so that a page of records holds each key once.
  using Member = Portal_rest_member;
  using Members = QVector<Member>;

  static Members members_of(const QVariantMap& map);
  static QVariantMap map_of(const Members& members);
  // The index of the first member not ordered before key; found when its
  // key is key.
  int place_of_(const QString& key, bool& found) const;
  // The member's index in the block, or -1.
  int find_(const QString& key) const;
  // A record rebuilt within an answer, or handed out of a list, keeps the
  // list element's map instead of a block: it is read and written a few
  // times (or read once, as a page of results mostly is), and a block would
  // be made for that alone. The map is then the block's one member, under a
  // key string of its own that no answer's key is (the same text is another
  // string), so that every value stays as small as it was; a write detaches
  // the map from the list it came from.
  static const QString& held_map_key_();
  bool holds_map_() const { return object_.size() == 1 && object_.at(0).key.isSharedWith(held_map_key_()); }
  // Makes this root hold element's map (an element of another kind leaves
  // it empty), shared with element until either is written.
  void hold_listed_(const QVariant& element);
  const QVariantMap& held_map_() const;
  QVariantMap& held_map_();
  // A root's member, or null.
  const QVariant* member_(const QString& key) const;
  // The records of this view's member when they are kept as blocks (an
  // answer's list read so), or null.
  const QVector<Json_block>* listed_blocks_() const;
  // A member's value as callers see it: a list kept as blocks reads as
  // the list of maps it stands for.
  static QVariant public_value_(const QVariant& value);
  static QVariantList blocks_list_(const Portal_record_blocks& records);
  // A member's text as toString reads it (found: the member, or null).
  static QString text_of_(const QVariant* found);
  // Sets a root's member, inserted in its place when it is new.
  void set_member_(const QString& key, const QVariant& value);

  // The entry of this view's member in its owner's content map, or null.
  const QVariant* content_entry_() const;
  void set_content_entry_(const QVariant& entry, bool remove);

  Members object_;
  QVariantMap contents_;
  PortalRestValue* owner_ = nullptr;
  QString key_;
};

template <typename Info>
QList<Info> PortalRestValue::toList() const
{
  QList<Info> list;
  if (const QVector<Json_block>* blocks = listed_blocks_()) {
    // Records read as blocks: each record shares its block until written.
    list.reserve(blocks->size());
    for (const Json_block& block : *blocks) {
      list.append(Info());
      static_cast<PortalRestValue&>(list.last()).object_ = block;
    }
    return list;
  }
  const QVariant value = toVariant();
  if (value.type() != QVariant::List)
    return list;
  const QVariantList elements = value.toList();
  list.reserve(elements.size());
  for (const QVariant& element : elements) {
    // Made in its place: a record is not copied into the list, and holds
    // the element's map instead of a block of its members.
    list.append(Info());
    static_cast<PortalRestValue&>(list.last()).hold_listed_(element);
  }
  return list;
}

template <typename Info>
void PortalRestValue::fromList(const QList<Info>& list)
{
  QVariantList elements;
  elements.reserve(list.size());
  for (const Info& info : list)
    elements.append(info.toVariant());
  fromVariant(QVariant(elements));
}

} // namespace Gavlin
