// The state behind a message, reached by the message processor when it
// hands a message to the engine.
#pragma once

#include <QMultiMap>
#include <QString>
#include <QVariant>

namespace Gavlin {

class Message_impl {
public:
  // A key may be held more than once; the value in front is the current one.
  QMultiMap<QString, QVariant> properties;
};

} // namespace Gavlin
