// The symbol dictionary over the core dictionary adapter: opened once at
// construction, searched through one core search reset around every use,
// symbols handed out as values that read their attributes on first use.
#include "qt_api/symbols/symbol_dictionary.h"

#include "bitmap_image.h"
#include "symbol_dictionary_impl.h"

#include "qt_api/torvik_runtime.h"
#include "qt_api/internal/utf8_text.h"

#include "cim_rule_engine/dictionary_search.h"
#include "cim_rule_engine_plugin/standard_rule_engines.h"
#include "common/runtime_environment.h"
#include "hal/image_argb_32.h"
#include "map_renderer/graphics_pipeline/dictionary_adapter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;
namespace rule = Wexo_ostrel::Cim_rule_engine;

namespace {

// Core strings are UTF-8, so QString text is encoded here on its way in; utf8_text does the
// reverse for what comes back.
std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

} // namespace

// Symbol_dictionary_impl

Symbol_dictionary_impl::Symbol_dictionary_impl(SymbolDictionaryType type_value, const QString& path_value,
                                               QObject* parent)
    : Object_impl(parent), type(type_value), path(path_value), typeName(type_name(type_value))
{
}

Symbol_dictionary_impl::~Symbol_dictionary_impl() = default;

// The returned name serves as the registration name of the rule engine, as the name the adapter is
// created with, and as the last folder of the default path. The three must agree, so a new type
// needs a case here and in register_engine.
QString Symbol_dictionary_impl::type_name(SymbolDictionaryType type)
{
  switch (type) {
  case SymbolDictionaryType::Mil2525C:
    return QStringLiteral("mil2525c");
  case SymbolDictionaryType::App6B:
    return QStringLiteral("app6b");
  }
  return QString();
}

QString Symbol_dictionary_impl::default_path(SymbolDictionaryType type)
{
  const QChar separator = QDir::separator();
  // With an install directory of /opt/app, Mil2525C gives /opt/app/resources/symbols/mil2525c.
  // Whether that folder exists is not checked here; open() decides that.
  return TorvikRuntime::installDirectory() + separator + "resources" + separator + "symbols" + separator +
         type_name(type);
}

void Symbol_dictionary_impl::register_engine(SymbolDictionaryType type)
{
  namespace plugin = Wexo_ostrel::Cim_rule_engine_plugin;
  switch (type) {
  case SymbolDictionaryType::Mil2525C:
    mr::Dictionary_adapter::register_rule_engine("mil2525c", plugin::Mil2525c_rule_engine::create);
    return;
  case SymbolDictionaryType::App6B:
    mr::Dictionary_adapter::register_rule_engine("app6b", plugin::App6b_rule_engine::create);
    return;
  }
}

void Symbol_dictionary_impl::register_engine_unless_known(SymbolDictionaryType type)
{
  // Engines are listed under their registered names, so the check compares type_name() text. A
  // type value without a name reaches register_engine, whose switch has no case for it and does
  // nothing.
  const std::string name = utf8(type_name(type));
  const auto known = rule::Symbol_dictionary::get_available_rule_engines();
  if (std::find(known.begin(), known.end(), name) == known.end())
    register_engine(type);
}

void Symbol_dictionary_impl::open()
{
  // An unknown type value has no engine and no folder. Returning here leaves search null, which
  // isValid() reports as false.
  if (typeName.isEmpty())
    return;
  // The adapter is created below by type name, so the engine must be registered under that name
  // first.
  register_engine(type);
  // A given path counts only when it is an existing directory; a missing one, or a file, takes the
  // fallback. With App6B, a missing path and an engine folder of /data/symbols, folder becomes
  // /data/symbols/app6b, while path keeps what the caller gave.
  if (!path.isEmpty() && QFileInfo(path).isDir()) {
    folder = path;
  } else {
    // The engine's own folder of the type; without one there is nowhere to
    // look (a bare name would be relative to whatever the working folder is).
    const auto environment = Wexo_ostrel::Common::Runtime_environment::query_instance();
    const std::string symbols = environment ? environment->default_symbol_dictionary_path() : std::string();
    if (symbols.empty())
      return;
    folder = utf8_text(symbols) + "/" + typeName;
  }
  adapter = mr::Dictionary_adapter::create(utf8(typeName), utf8(folder));
  if (!adapter)
    return;
  // The search is the last thing validity depends on, so a non-null search implies a non-null
  // adapter.
  search = adapter->create_search();
  if (!search)
    return;
  // The keywords are assigned last. If a filter fails halfway, the filters read before it stay,
  // the keywords stay empty, and the dictionary is still valid.
  try {
    keywords.clear();
    filters.clear();
    for (const auto& filter : search->available_filters()) {
      std::vector<std::string> values;
      search->valid_values_for_filter(filter, values);
      filters.insert(utf8_text(filter), utf8_texts(values));
    }
    keywords = utf8_texts(search->all_available_keywords());
  } catch (...) {
    // A dictionary whose lists cannot be read can still be searched.
  }
}

// Nothing is looked up here, so any name yields a value, even one the dictionary does not hold.
// The value shares ownership of the adapter and can therefore read its attributes after the
// dictionary object is gone.
SymbolProperties Symbol_dictionary_impl::symbol(const QString& name) const
{
  auto properties = std::make_unique<Symbol_properties_impl>();
  properties->name = name;
  properties->adapter = adapter;
  return SymbolProperties(std::move(properties));
}

QList<SymbolProperties> Symbol_dictionary_impl::find(const QStringList& keyword_list,
                                                     const QMap<QString, QStringList>& filter_map) const
{
  QList<SymbolProperties> found;
  if (!search)
    return found;
  std::vector<std::string> names;
  try {
    // One search object serves every call. Clearing before and after keeps the keywords and
    // filters of one call out of the next, and the const method can do this because it changes
    // only what the shared pointer refers to.
    search->clear();
    for (const auto& keyword : keyword_list)
      search->add_keyword(utf8(keyword));
    // Each value of a filter is added as its own pair: a key with two values makes two add_filter
    // calls with the same key.
    for (auto filter = filter_map.cbegin(); filter != filter_map.cend(); ++filter)
      for (const auto& value : filter.value())
        search->add_filter(utf8(filter.key()), utf8(value));
    search->search(std::string(), names);
    search->clear();
  } catch (...) {
    // Qt and QML callers cannot take exceptions: a dictionary that cannot
    // be read finds nothing.
    search->clear();
    // The list is filled only after the try block, so a failure returns it empty, never partly
    // filled.
    return found;
  }
  found.reserve(static_cast<int>(names.size()));
  for (const auto& name : names)
    found << symbol(utf8_text(name));
  return found;
}

QImage Symbol_dictionary_impl::image(const QString& name, int width, int height) const
{
  // Both sides must lie between 1 and max_image_side, both ends included. Anything else, or a
  // dictionary that did not open, gives a null image.
  if (!adapter || width <= 0 || height <= 0 || width > max_image_side || height > max_image_side)
    return QImage();
  try {
    // A name the dictionary cannot answer for has no identifier to draw:
    // the dictionary reports that as absence, not as an exception.
    std::string key;
    if (!adapter->get_symbol_attribute(utf8(name), rule::Symbol_dictionary::Key, key))
      return QImage();
    // Drawing goes by identifier, not by name: the Key attribute read above is passed as the "sic"
    // attribute.
    const auto picture = adapter->get_symbol_image({{"sic", key}}, width, height);
    // The bitmap is reached through picture, which stays in scope until the pixels have been
    // copied below.
    const auto bitmap = picture ? picture->sk_bitmap() : nullptr;
    if (!bitmap || !bitmap->getPixels() || bitmap->width() <= 0 || bitmap->height() <= 0)
      return QImage();
    return image_from_bitmap(*bitmap);
  } catch (...) {
    return QImage();
  }
}

// SymbolDictionary

SymbolDictionary::SymbolDictionary(QObject* parent) : SymbolDictionary(SymbolDictionaryType::Mil2525C, parent) {}

// The default folder is only a first choice: if it is not a directory, open() falls back to the
// engine's own folder.
SymbolDictionary::SymbolDictionary(const SymbolDictionaryType& type, QObject* parent)
    : SymbolDictionary(type, Symbol_dictionary_impl::default_path(type), parent)
{
}

// The implementation is given this object as its parent at once and opened before the constructor
// returns, so callers see either a ready dictionary or an invalid one. An exception from open()
// leaves the constructor.
SymbolDictionary::SymbolDictionary(const SymbolDictionaryType& type, const QString& path, QObject* parent)
    : Object(parent), impl_(new Symbol_dictionary_impl(type, path, this))
{
  impl_->open();
}

// Takes over an implementation made elsewhere and makes itself its parent. It does not call
// open(), so whoever passes the implementation must have opened it.
SymbolDictionary::SymbolDictionary(Symbol_dictionary_impl* impl, QObject* parent) : Object(parent), impl_(impl)
{
  impl_->setParent(this);
}

SymbolDictionary::~SymbolDictionary() = default;

SymbolDictionaryType SymbolDictionary::symbolDictionaryType() const { return impl_->type; }
QString SymbolDictionary::path() const { return impl_->path; }
bool SymbolDictionary::isValid() const { return static_cast<bool>(impl_->search); }
QStringList SymbolDictionary::keywords() const { return impl_->keywords; }
QMap<QString, QStringList> SymbolDictionary::filters() const { return impl_->filters; }
SymbolProperties SymbolDictionary::findSymbol(const QString& name) const { return impl_->symbol(name); }

QList<SymbolProperties> SymbolDictionary::findSymbols(const QStringList& keywords,
                                                      const QMap<QString, QStringList>& filters) const
{
  return impl_->find(keywords, filters);
}

// The shorter overloads pass empty lists for what they leave out, so every search runs through
// Symbol_dictionary_impl::find.
QList<SymbolProperties> SymbolDictionary::findSymbols() const { return findSymbols(QStringList(), {}); }

QList<SymbolProperties> SymbolDictionary::findSymbols(const QStringList& keywords) const
{
  return findSymbols(keywords, {});
}

QList<SymbolProperties> SymbolDictionary::findSymbols(const QMap<QString, QStringList>& filters) const
{
  return findSymbols(QStringList(), filters);
}

QImage SymbolDictionary::symbolImage(const QString& name, const int& width, const int& height) const
{
  return impl_->image(name, width, height);
}

// SymbolProperties

SymbolProperties::SymbolProperties() : impl_(std::make_unique<Symbol_properties_impl>()) {}

SymbolProperties::SymbolProperties(std::unique_ptr<Symbol_properties_impl> impl) : impl_(std::move(impl)) {}

// Copies are deep except for the adapter, which is shared. Attributes loaded in one copy do not
// appear in the other, which loads its own on first use. A moved-from source gives another value
// without state.
SymbolProperties::SymbolProperties(const SymbolProperties& other)
    : impl_(other.impl_ ? std::make_unique<Symbol_properties_impl>(*other.impl_) : nullptr)
{
}

SymbolProperties::SymbolProperties(SymbolProperties&& other) noexcept = default;

SymbolProperties& SymbolProperties::operator=(const SymbolProperties& other)
{
  if (this != &other)
    impl_ = other.impl_ ? std::make_unique<Symbol_properties_impl>(*other.impl_) : nullptr;
  return *this;
}

SymbolProperties& SymbolProperties::operator=(SymbolProperties&& other) noexcept = default;

// The implementation type is complete only in the internal header, so the destructor and the
// moves, which may delete it, are defaulted here instead of in the public header.
SymbolProperties::~SymbolProperties() = default;

bool SymbolProperties::isEmpty() const
{
  // A moved-from value has no implementation and counts as empty; the other methods check for this
  // too.
  if (!impl_)
    return true;
  const auto& d = *impl_;
  return !d.loaded && d.name.isEmpty() && d.keywords.isEmpty() && d.values.isEmpty() && d.geometryType.isEmpty() &&
         d.geometryDescription.isEmpty() && !d.adapter;
}

// A fresh implementation replaces the old one, so clearing also makes a moved-from value usable
// again.
void SymbolProperties::clear() { impl_ = std::make_unique<Symbol_properties_impl>(); }

// The name is set when the value is made, so reading it does not trigger the load.
QString SymbolProperties::name() const { return impl_ ? impl_->name : QString(); }

// Runs at most once for each implementation, which also keeps the appended keywords from doubling.
// It can be const because it writes through the pointer, not to the handle itself.
void SymbolProperties::load_() const
{
  if (!impl_ || impl_->loaded)
    return;
  auto& d = *impl_;
  // Marked first: a symbol the dictionary does not hold is not asked for again.
  d.loaded = true;
  if (!d.adapter)
    return;
  const std::string name = utf8(d.name);
  // Each attribute has its own try block, so one that throws does not cost the others.
  const auto read = [&](rule::Symbol_dictionary::Database_field field) {
    std::string value;
    try {
      d.adapter->get_symbol_attribute(name, field, value);
    } catch (...) {
      value.clear(); // an unreadable attribute reads as none
    }
    return value;
  };
  for (const auto& keyword : rule::split_tags(read(rule::Symbol_dictionary::Tags)))
    d.keywords << utf8_text(keyword);
  d.values.insert(QStringLiteral("Category"), utf8_text(read(rule::Symbol_dictionary::Category)));
  d.values.insert(QStringLiteral("SymbolID"), utf8_text(read(rule::Symbol_dictionary::Key)));
  // The class text is shortened to the bare geometry name: "Line Symbol" becomes "Line". A text
  // that matches none of the three passes through unchanged.
  QString geometry = utf8_text(read(rule::Symbol_dictionary::Class));
  if (geometry == QLatin1String("Point Symbol"))
    geometry = QStringLiteral("Point");
  else if (geometry == QLatin1String("Line Symbol"))
    geometry = QStringLiteral("Line");
  else if (geometry == QLatin1String("Polygon Symbol"))
    geometry = QStringLiteral("Polygon");
  d.values.insert(QStringLiteral("GeometryType"), geometry);
  d.geometryType = geometry;
}

QStringList SymbolProperties::keywords() const
{
  // The load must come before the member is read, otherwise the first call would return an empty
  // list. The accessors below follow the same order.
  load_();
  return impl_ ? impl_->keywords : QStringList();
}

QHash<QString, QString> SymbolProperties::values() const
{
  load_();
  return impl_ ? impl_->values : QHash<QString, QString>();
}

QString SymbolProperties::geometryType() const
{
  load_();
  return impl_ ? impl_->geometryType : QString();
}

QString SymbolProperties::geometryDescription() const
{
  load_();
  return impl_ ? impl_->geometryDescription : QString();
}

} // namespace Gavlin
