// The base of the event objects the map element hands to QML input
// handlers: the accepted flag and the keyboard modifiers of the Qt event.
// An event object lives for one signal emission only.
#pragma once

#include <QInputEvent>
#include <QObject>

class QmlInputEvent : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool accepted READ accepted WRITE setAccepted)
  Q_PROPERTY(int modifiers READ modifiers CONSTANT)

public:
  explicit QmlInputEvent(QObject* parent = nullptr) : QObject(parent) {}

  virtual const QInputEvent& inputEvent() const = 0;
  virtual QInputEvent& inputEvent() = 0;

  // A handler that accepts the event keeps the map from its own reaction.
  bool accepted() const { return inputEvent().isAccepted(); }
  void setAccepted(bool accepted) { inputEvent().setAccepted(accepted); }
  int modifiers() const { return static_cast<int>(inputEvent().modifiers()); }
};
