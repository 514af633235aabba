// Reads the committed meta-object table. Signatures hold commas, so such
// fields are quoted; nothing else in the table needs quoting.
#include "meta_object_table.h"

#include <QFile>
#include <QMetaMethod>
#include <QTextStream>

#include <stdexcept>

namespace Gavlin_test {

namespace {

// A comma splits only outside quotes, and the quotes themselves are dropped:
// A,B,signal,"f(int,int)" gives the four fields A, B, signal and f(int,int).
QStringList split_csv_line(const QString& line)
{
  QStringList fields;
  QString field;
  bool quoted = false;
  for (const QChar ch : line) {
    if (ch == QLatin1Char('"'))
      quoted = !quoted;
    else if (ch == QLatin1Char(',') && !quoted) {
      fields << field;
      field.clear();
    } else
      field += ch;
  }
  // An odd number of quotes would have swallowed the commas after the last one.
  if (quoted)
    throw std::runtime_error("unterminated quote in: " + line.toStdString());
  // No comma follows the last field, so it is added here; an empty line gives one empty field.
  fields << field;
  return fields;
}

} // namespace

std::map<QString, Meta_class_row> read_meta_object_table(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw std::runtime_error("cannot open " + path.toStdString());
  QTextStream in(&file);
  std::map<QString, Meta_class_row> table;
  bool header = true;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // The first line is skipped whatever it holds, even when blank.
    if (header || line.trimmed().isEmpty()) {
      header = false;
      continue;
    }
    const QStringList fields = split_csv_line(line);
    if (fields.size() != 4)
      throw std::runtime_error("expected 4 fields in: " + line.toStdString());
    // The first line for a class creates its row; later ones append to it, keeping the file's
    // method order.
    Meta_class_row& row = table[fields[0]];
    // An empty superclass marks a row just created.
    if (!row.superclass.isEmpty() && row.superclass != fields[1])
      throw std::runtime_error("two superclasses for " + fields[0].toStdString());
    row.superclass = fields[1];
    // A class without methods has one line of kind "none", which creates its row but adds no
    // method.
    if (fields[2] != QLatin1String("none"))
      row.methods.push_back({fields[2], fields[3]});
  }
  return table;
}

QString meta_method_kind(const QMetaMethod& method)
{
  switch (method.methodType()) {
  case QMetaMethod::Signal:
    return QStringLiteral("signal");
  case QMetaMethod::Slot:
    switch (method.access()) {
    case QMetaMethod::Public:
      return QStringLiteral("public slot");
    case QMetaMethod::Protected:
      return QStringLiteral("protected slot");
    case QMetaMethod::Private:
      return QStringLiteral("private slot");
    }
    break;
  case QMetaMethod::Method:
    return QStringLiteral("invokable");
  case QMetaMethod::Constructor:
    return QStringLiteral("constructor");
  }
  // Reached for a method type or access value not handled above.
  return QStringLiteral("unknown");
}

} // namespace Gavlin_test
