// Raising a signal or calling a slot by its name: a misspelt name or
// argument type finds nothing, and Qt only warns. Debug builds stop there,
// so a missing signal path cannot pass unnoticed.
#pragma once

#include <QMetaObject>
#include <QObject>

namespace Gavlin {

template <typename... Arguments>
bool invoke_by_name(QObject* target, const char* member, Qt::ConnectionType type, Arguments... arguments)
{
  const bool found = QMetaObject::invokeMethod(target, member, type, arguments...);
  Q_ASSERT_X(found, member, "no method of this name takes these argument types");
  return found;
}

} // namespace Gavlin
