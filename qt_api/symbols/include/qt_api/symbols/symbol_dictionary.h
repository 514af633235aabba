// A military symbol dictionary of one standard, opened once at
// construction: its search keywords and filters with their values, the
// symbols found by keywords and filter values, one symbol by name, and a
// symbol's picture. Dictionaries of one type share the process's open
// dictionary of that type: the first one opened decides the folder while
// any dictionary, renderer or message processor of the type holds it.
// Used from the thread that owns it.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

#include "qt_api/object.h"
#include "qt_api/symbols/symbol_dictionary_type.h"

namespace Wexo_ostrel {
namespace Map_renderer {
class Dictionary_adapter;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Symbol_dictionary_impl;
class Symbol_properties_impl;

// One symbol of a dictionary. Its attributes are read from the dictionary
// at the first call of keywords(), values(), geometryType() or
// geometryDescription() and kept; name() never reads. A copy is a deep
// copy; a moved-from value is empty.
class SymbolProperties {
public:
  SymbolProperties();
  SymbolProperties(const SymbolProperties& other);
  SymbolProperties(SymbolProperties&& other) noexcept;
  SymbolProperties& operator=(const SymbolProperties& other);
  SymbolProperties& operator=(SymbolProperties&& other) noexcept;
  ~SymbolProperties();

  // Nothing read and nothing to read from.
  bool isEmpty() const;
  // Back to a fresh value: later accesses read nothing.
  void clear();

  QString name() const;
  // The symbol's tags, split on ";" and trimmed, empty parts kept.
  QStringList keywords() const;
  // "Category", "SymbolID" and "GeometryType" ("Point", "Line", "Polygon"
  // or the dictionary's class name as it is).
  QHash<QString, QString> values() const;
  QString geometryType() const;
  // The dictionaries hold no description: always empty.
  QString geometryDescription() const;

private:
  friend class Symbol_dictionary_impl;
  explicit SymbolProperties(std::unique_ptr<Symbol_properties_impl> impl);
  void load_() const;

  std::unique_ptr<Symbol_properties_impl> impl_;
};

class SymbolDictionary : public Object {
  Q_OBJECT
public:
  // A MIL-STD-2525C dictionary from the default folder.
  explicit SymbolDictionary(QObject* parent = nullptr);
  // The default folder is the install directory's resources/symbols/<type name>.
  explicit SymbolDictionary(const SymbolDictionaryType& type, QObject* parent = nullptr);
  // A path that names no existing directory (or none at all) opens the
  // engine's folder of the type instead; path() still returns it.
  SymbolDictionary(const SymbolDictionaryType& type, const QString& path, QObject* parent = nullptr);
  ~SymbolDictionary() override;

  SymbolDictionaryType symbolDictionaryType() const;
  SymbolDictionaryType type() const { return symbolDictionaryType(); }
  QString path() const;
  // Whether the dictionary opened.
  bool isValid() const;

  QStringList keywords() const;
  // Each filter's name with the values it can take.
  QMap<QString, QStringList> filters() const;

  // The symbol of that name; the dictionary is not asked whether it holds it.
  SymbolProperties findSymbol(const QString& name) const;
  // Symbols with an identifier whose tags contain every keyword (ASCII
  // case ignored) and that take, for each filter, one of its values.
  // Keywords and values are literal text. Empty when the dictionary is not
  // open or cannot be read.
  QList<SymbolProperties> findSymbols(const QStringList& keywords, const QMap<QString, QStringList>& filters) const;
  QList<SymbolProperties> findSymbols() const;
  QList<SymbolProperties> findSymbols(const QStringList& keywords) const;
  QList<SymbolProperties> findSymbols(const QMap<QString, QStringList>& filters) const;

  // The named symbol, drawn by its identifier at that size; a null image
  // for a size not above 0 or above 8192 a side (refused before anything
  // is drawn), a closed dictionary, or a symbol the dictionary draws no
  // picture of.
  QImage symbolImage(const QString& name, const int& width, const int& height) const;

protected:
  // Adopts the impl (it becomes this object's child); opens nothing.
  SymbolDictionary(Symbol_dictionary_impl* impl, QObject* parent);

private:
  Symbol_dictionary_impl* impl_;
};

} // namespace Gavlin
