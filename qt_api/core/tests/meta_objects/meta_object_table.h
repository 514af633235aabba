// The committed meta-object table (data/meta_objects.csv): for each API
// class its moc class name, its meta-object superclass and its own methods
// in the order moc lists them.
#pragma once

#include <QMetaMethod>
#include <QString>

#include <map>
#include <vector>

namespace Gavlin_test {

struct Meta_method_row {
  QString kind;      // "signal", "public slot", "protected slot", "private slot"
  QString signature; // Qt's normalized signature, without parameter names
};

struct Meta_class_row {
  QString superclass;
  std::vector<Meta_method_row> methods; // empty for a class without methods
};

// Class name -> its rows. Throws std::runtime_error on a malformed line.
std::map<QString, Meta_class_row> read_meta_object_table(const QString& path);

// The method kinds as the table spells them.
QString meta_method_kind(const QMetaMethod& method);

} // namespace Gavlin_test
