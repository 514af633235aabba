// Connects every notify signal of the watched object to one slot that
// looks up the name of the signal that called it.
#include "signal_recorder.h"

#include <QMetaMethod>

namespace Quenfel_test {

Signal_recorder::Signal_recorder(QObject* watched)
{
  const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("hit()"));
  const QMetaObject* meta = watched->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    if (method.methodType() == QMetaMethod::Signal && method.name().endsWith("Changed"))
      QObject::connect(watched, method, this, record);
  }
}

void Signal_recorder::hit()
{
  names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name());
}

} // namespace Quenfel_test
