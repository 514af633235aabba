// A key event for QML: the key code, its text and repetition.
#pragma once

#include "qml_input_event.h"

#include <QKeyEvent>

// Reads every value straight from the Qt event it refers to and copies nothing. Accepting it in a
// handler therefore accepts the Qt event itself, and the object must not be used once that event
// is gone.
class QmlKeyEvent : public QmlInputEvent {
  Q_OBJECT
  Q_PROPERTY(int key READ key CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(bool isAutoRepeat READ isAutoRepeat CONSTANT)
  Q_PROPERTY(int count READ count CONSTANT)

public:
  explicit QmlKeyEvent(QKeyEvent& event, QObject* parent = nullptr) : QmlInputEvent(parent), event_(event) {}

  const QInputEvent& inputEvent() const override { return event_; }
  QInputEvent& inputEvent() override { return event_; }

  int key() const { return event_.key(); }
  QString text() const { return event_.text(); }
  bool isAutoRepeat() const { return event_.isAutoRepeat(); }
  int count() const { return event_.count(); }

private:
  QKeyEvent& event_;
};
