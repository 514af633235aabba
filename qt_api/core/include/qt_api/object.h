// Roots of the public API's class tree: every public QObject class derives
// from Object and every private implementation class from Object_impl, so
// the two families share a type for ownership and casting. Neither declares
// Q_OBJECT: their subclasses' meta-objects name QObject as superclass.
#pragma once

#include <QObject>

namespace Gavlin {

class Object : public QObject {
public:
  explicit Object(QObject* parent = nullptr) : QObject(parent) {}
  ~Object() override = default;

  // Subclasses connect their private object's signals in their own
  // initConnections(); this one has nothing to connect.
  void initConnections() {}
};

class Object_impl : public QObject {
public:
  explicit Object_impl(QObject* parent = nullptr) : QObject(parent) {}
  ~Object_impl() override = default;
};

} // namespace Gavlin
