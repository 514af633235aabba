// Every API class with a meta-object, reachable by its qualified name, so
// the tests can compare the generated tables with the committed ones.
#pragma once

#include <QMetaObject>
#include <QString>

#include <map>

namespace Gavlin_test {

// Class name as moc records it -> the class's static meta-object.
const std::map<QString, const QMetaObject*>& api_meta_objects();

} // namespace Gavlin_test
