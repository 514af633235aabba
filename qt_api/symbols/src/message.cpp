// The message value: a map that may hold a key twice after
// addProperties(), copied on copy so messages never share state.
#include "qt_api/symbols/message.h"

#include "message_impl.h"

#include <QStringList>

namespace Gavlin {

namespace {
// Keeps a message's properties in a multi-map behind a pointer, with the id as an ordinary
// property under this key. setProperty() leaves one value under a name, while addProperties()
// stacks new values in front of old ones; property() and messageId() read the front one. A
// moved-from message has a null pointer: reads then give empty results, and property writes do
// nothing until another message is assigned.
const QString id_key = QStringLiteral("_id");
}

Message::Message() : impl_(std::make_shared<Message_impl>()) {}

Message::Message(const QMap<QString, QVariant>& properties) : Message()
{
  for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
    // The id key becomes "_id" whatever its case, and its value becomes text. Given both "_ID" and
    // "_id", the map yields "_ID" first, as capitals sort lower, so the "_id" value goes in last
    // and is the one messageId() reads.
    if (it.key().compare(id_key, Qt::CaseInsensitive) == 0)
      impl_->properties.insert(id_key, it.value().toString());
    else
      impl_->properties.insert(it.key(), it.value());
  }
}

// A moved-from source gives a fresh empty state, so the copy can be written to.
Message::Message(const Message& other)
    : impl_(other.impl_ ? std::make_shared<Message_impl>(*other.impl_) : std::make_shared<Message_impl>())
{
}

Message::Message(Message&& other) noexcept = default;

Message& Message::operator=(const Message& other)
{
  if (this != &other)
    impl_ = other.impl_ ? std::make_shared<Message_impl>(*other.impl_) : std::make_shared<Message_impl>();
  return *this;
}

Message& Message::operator=(Message&& other) noexcept = default;

Message::~Message() = default;

bool Message::isEmpty() const { return !impl_ || impl_->properties.isEmpty(); }

void Message::clear()
{
  if (impl_)
    impl_->properties.clear();
}

QString Message::messageId() const { return property(id_key).toString(); }

void Message::setMessageId(const QString& id) { setProperty(id_key, id); }

QVariant Message::property(const QString& name) const { return impl_ ? impl_->properties.value(name) : QVariant(); }

void Message::setProperty(const QString& name, const QVariant& value)
{
  if (!impl_)
    return;
  // Replaces every value under the name, so the set one is the only one.
  impl_->properties.remove(name);
  impl_->properties.insert(name, value);
}

QMap<QString, QVariant> Message::properties() const
{
  return impl_ ? QMap<QString, QVariant>(impl_->properties) : QMap<QString, QVariant>();
}

void Message::setProperties(const QMap<QString, QVariant>& properties)
{
  clear();
  addProperties(properties);
}

void Message::addProperties(const QMap<QString, QVariant>& properties)
{
  if (!impl_)
    return;
  // A multi-map insert puts the new value in front of a present one.
  for (auto it = properties.cend(); it != properties.cbegin();) {
    // Walking backwards keeps the order of a key held twice: A in front of B goes in as B, then A,
    // which leaves A in front again.
    --it;
    impl_->properties.insert(it.key(), it.value());
  }
}

QString Message::toString() const
{
  QStringList pairs;
  if (impl_)
    for (auto it = impl_->properties.cbegin(); it != impl_->properties.cend(); ++it)
      pairs << QLatin1Char('{') + it.key() + QLatin1Char(',') + it.value().toString() + QLatin1Char('}');
  return QStringLiteral("Message [mID=") + messageId() + QStringLiteral(", m_properties=") +
         pairs.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace Gavlin
