// The module's registration table: every QML type of "Torvik.Runtime" 10.26
// in registration order, with its kind and, for the types whose wrapper
// class is built, the call that registers it.
#pragma once

#include <cstddef>

namespace Qml_registration {

enum class Kind { creatable, uncreatable, singleton };

struct Row {
  const char* qml_name;
  Kind kind;
  // Null while the wrapper class of the row is still to come.
  void (*register_type)(const char* uri, const char* qml_name);
};

const Row* rows(std::size_t* count);

// Registers every row that has a class, then the enumeration meta-types.
void register_all(const char* uri);

} // namespace Qml_registration
