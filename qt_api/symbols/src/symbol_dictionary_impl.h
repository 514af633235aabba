// The state behind a symbol dictionary and behind one symbol of it: the
// dictionary's adapter over the process's open dictionary of its type, its
// core search, and the keywords and filters read once at opening.
#pragma once

#include "qt_api/object.h"
#include "qt_api/symbols/symbol_dictionary.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace Wexo_ostrel {
namespace Cim_rule_engine {
class Dictionary_search;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Symbol_properties_impl {
public:
  bool loaded = false;
  QString name;
  QStringList keywords;
  QHash<QString, QString> values;
  QString geometryType;
  QString geometryDescription;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Dictionary_adapter> adapter;
};

class Symbol_dictionary_impl : public Object_impl {
  Q_OBJECT
public:
  Symbol_dictionary_impl(SymbolDictionaryType type, const QString& path, QObject* parent);
  ~Symbol_dictionary_impl() override;

  // The folder a dictionary of the type has when none is given.
  static QString default_path(SymbolDictionaryType type);
  // "mil2525c" or "app6b"; empty for another type value.
  static QString type_name(SymbolDictionaryType type);
  // Registers the standard's rule engine under its type name, before a
  // dictionary of the type is opened; nothing for another type value.
  static void register_engine(SymbolDictionaryType type);
  // The same, unless an engine is registered under the name already.
  static void register_engine_unless_known(SymbolDictionaryType type);

  // Resolves the folder, makes the adapter and the search, and reads the
  // keywords and filters. Exceptions of the core while the adapter or the
  // search is made pass through.
  void open();

  SymbolProperties symbol(const QString& name) const;
  QList<SymbolProperties> find(const QStringList& keywords, const QMap<QString, QStringList>& filters) const;
  QImage image(const QString& name, int width, int height) const;

  SymbolDictionaryType type;
  QString path;
  QString typeName;
  QStringList keywords;
  QMap<QString, QStringList> filters;
  std::shared_ptr<Wexo_ostrel::Cim_rule_engine::Dictionary_search> search;
  QString folder;
  std::shared_ptr<Wexo_ostrel::Map_renderer::Dictionary_adapter> adapter;
};

} // namespace Gavlin
