// A military message: the key-value set that creates, moves, removes or
// highlights one symbol. Copies are independent; a moved-from message only
// supports destruction, assignment and isEmpty().
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

namespace Gavlin {

class Message_impl;

class Message {
public:
  Message();
  // A key "_id" in any case is stored as "_id", its value as text.
  explicit Message(const QMap<QString, QVariant>& properties);
  Message(const Message& other);
  Message(Message&& other) noexcept;
  Message& operator=(const Message& other);
  Message& operator=(Message&& other) noexcept;
  ~Message();

  bool isEmpty() const;
  void clear();

  QString messageId() const;
  void setMessageId(const QString& id);

  // The value under the name; when addProperties() left the key twice, the
  // value added last. Invalid when absent.
  QVariant property(const QString& name) const;
  void setProperty(const QString& name, const QVariant& value);

  QMap<QString, QVariant> properties() const;
  void setProperties(const QMap<QString, QVariant>& properties);
  // Every pair is added; a key already present is then held twice, the
  // added value in front (the one property() reports and processing sends).
  void addProperties(const QMap<QString, QVariant>& properties);

  QString toString() const;

private:
  // The processor reads the properties in place when it hands a message
  // to the engine.
  friend class MessageProcessor;
  std::shared_ptr<Message_impl> impl_;
};

} // namespace Gavlin
