// The class-breaks renderer and its break values. The break list is
// replaced as a whole on every change; the overlap test takes one
// process-wide lock per break it counts, so tests on several threads take
// turns.
#include "qt_api/symbols/class_breaks_renderer.h"

#include "class_breaks_renderer_impl.h"
#include "qt_api/internal/symbol_impl.h"

#include "qt_api/service_error.h"
#include "qt_api/json_conversion.h"
#include "qt_api/internal/utf8_text.h"

#include "map_renderer/symbol.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace Gavlin {

namespace mr = Wexo_ostrel::Map_renderer;

namespace {

// Shared by all renderers of the process and not recursive: nothing run while it is held may call
// hasOverlaps() again.
std::mutex overlap_mutex;

// Stands for "no number" in the getters. It compares unequal even to itself, so callers have to
// test with std::isnan.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Equal within twelve significant digits; a zero nearly equals only zero
// and NaN nothing.
bool nearly_equal(double a, double b)
{
  if (std::isnan(a) || std::isnan(b))
    return false;
  // The difference is measured against the smaller magnitude. For 1000 and 1000.0000000001 it is
  // about 1e-10, scaled to 100, which is within 1000: equal. For 1000 and 1000.00000001 it scales
  // to 10000: not equal. With a zero the right side is 0, so only a difference of 0 passes.
  return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

std::string symbol_json(const std::shared_ptr<mr::Symbol>& symbol)
{
  return symbol ? symbol->to_JSON() : std::string();
}

// Null when the renderer's core is missing or of another kind. The public methods below then
// return a default value or do nothing.
std::shared_ptr<mr::Class_breaks_renderer> breaks_core(const Renderer& renderer)
{
  return std::dynamic_pointer_cast<mr::Class_breaks_renderer>(core_renderer_of(&renderer));
}

// The list is the caller's own: adding or removing entries reaches the core only when it is handed
// back through set_class_break_infos.
std::list<mr::Class_break_info> core_breaks_of(const mr::Class_breaks_renderer& core)
{
  std::list<mr::Class_break_info> infos;
  core.query_class_break_infos(infos);
  return infos;
}

} // namespace

// ---- breaks

ClassBreakInfo::ClassBreakInfo() : impl_(std::make_shared<Class_break_info_impl>()) {}

// The delegated constructor runs first, so impl_ exists before the body writes to it.
ClassBreakInfo::ClassBreakInfo(const double& minimum, const double& maximum, const Symbol& symbol) : ClassBreakInfo()
{
  // Without this flag toJson() would leave out the minimum.
  impl_->minimum_given = true;
  impl_->info.min_value = minimum;
  impl_->info.max_value = maximum;
  if (!symbol.isNull())
    impl_->info.symbol = core_symbol_of(symbol);
}

// Adopts the record without copying it; classBreaks() uses this for records it has just filled.
ClassBreakInfo::ClassBreakInfo(std::shared_ptr<Class_break_info_impl> impl) : impl_(std::move(impl)) {}

// impl_ is a shared pointer, so a defaulted copy would let a setter on one info change the other.
// Each copy gets a record of its own; a moved-from source gives another empty handle.
ClassBreakInfo::ClassBreakInfo(const ClassBreakInfo& other)
    : impl_(other.impl_ ? std::make_shared<Class_break_info_impl>(*other.impl_) : nullptr)
{
}

// Leaves the source with a null impl_, which is why every member tests impl_ before using it.
ClassBreakInfo::ClassBreakInfo(ClassBreakInfo&& other) noexcept = default;

ClassBreakInfo& ClassBreakInfo::operator=(const ClassBreakInfo& other)
{
  if (&other != this)
    impl_ = other.impl_ ? std::make_shared<Class_break_info_impl>(*other.impl_) : nullptr;
  return *this;
}

ClassBreakInfo& ClassBreakInfo::operator=(ClassBreakInfo&& other) noexcept = default;
ClassBreakInfo::~ClassBreakInfo() = default;

double ClassBreakInfo::minimum() const { return impl_ ? impl_->info.min_value : nan; }
void ClassBreakInfo::setMinimum(const double& minimum)
{
  if (!impl_)
    return;
  impl_->info.min_value = minimum;
  impl_->minimum_given = true;
}
double ClassBreakInfo::maximum() const { return impl_ ? impl_->info.max_value : nan; }
void ClassBreakInfo::setMaximum(const double& maximum)
{
  if (impl_)
    impl_->info.max_value = maximum;
}
Symbol ClassBreakInfo::symbol() const { return impl_ ? create_symbol_from_core(impl_->info.symbol) : Symbol(); }
void ClassBreakInfo::setSymbol(const Symbol& symbol)
{
  if (impl_)
    impl_->info.symbol = core_symbol_of(symbol);
}
QString ClassBreakInfo::label() const { return impl_ ? utf8_text(impl_->info.label) : QString(); }
void ClassBreakInfo::setLabel(const QString& label)
{
  // toStdString() writes UTF-8, and label() reads it back as UTF-8, so text beyond ASCII survives
  // the round trip.
  if (impl_)
    impl_->info.label = label.toStdString();
}
QString ClassBreakInfo::description() const { return impl_ ? utf8_text(impl_->info.description) : QString(); }
void ClassBreakInfo::setDescription(const QString& description)
{
  if (impl_)
    impl_->info.description = description.toStdString();
}

// One limit that is a number is enough to make the info non-empty, even without symbol or texts.
bool ClassBreakInfo::isEmpty() const
{
  if (!impl_)
    return true;
  const auto& i = impl_->info;
  return std::isnan(i.min_value) && std::isnan(i.max_value) && !i.symbol && i.label.empty() && i.description.empty();
}

// Overwrites the record but keeps it allocated, so the setters still work afterwards, unlike on a
// moved-from info, where they do nothing.
void ClassBreakInfo::clear()
{
  if (impl_)
    *impl_ = Class_break_info_impl();
}

QString ClassBreakInfo::toJson() const
{
  if (!impl_)
    return QString();
  const auto& i = impl_->info;
  QVariantMap map;
  // The flag is raised by the constructor with limits and by setMinimum(); fromJson() leaves it as
  // it was. NaN is held back because JSON has no number for it.
  if (impl_->minimum_given && !std::isnan(i.min_value))
    map.insert(QStringLiteral("classMinValue"), i.min_value);
  map.insert(QStringLiteral("classMaxValue"), i.max_value);
  map.insert(QStringLiteral("label"), utf8_text(i.label));
  map.insert(QStringLiteral("description"), utf8_text(i.description));
  if (i.symbol) {
    QVariantMap symbol;
    // Parsed into a map first, so that the symbol is nested as an object and not written as one
    // quoted string.
    json_to_variant_map(symbol, QString::fromStdString(i.symbol->to_JSON()));
    map.insert(QStringLiteral("symbol"), symbol);
  }
  return variant_map_to_json(map);
}

void ClassBreakInfo::fromJson(const QString& json, const double& defaultMinimum)
{
  if (!impl_)
    return;
  QVariantMap map;
  json_to_variant_map(map, json);
  auto& i = impl_->info;
  // Lets a caller supply the lower limit for a break that states only its upper one: text with
  // just classMaxValue 20 and a defaultMinimum of 10 gives the range 10 to 20.
  i.min_value = map.contains(QStringLiteral("classMinValue")) ? map.value(QStringLiteral("classMinValue")).toDouble()
                                                              : defaultMinimum;
  // A missing key reads as 0 here, and as empty text for the label and description below.
  i.max_value = map.value(QStringLiteral("classMaxValue")).toDouble();
  i.label = map.value(QStringLiteral("label")).toString().toStdString();
  i.description = map.value(QStringLiteral("description")).toString().toStdString();
  // Without a symbol in the text, the info keeps the symbol it had.
  const QVariantMap symbol = map.value(QStringLiteral("symbol")).toMap();
  if (!symbol.isEmpty()) {
    // symbolFromJson takes text, so the nested map is written out again. An unsupported kind comes
    // back as a null symbol.
    const Symbol read = Symbol::symbolFromJson(variant_map_to_json(symbol));
    i.symbol = core_symbol_of(read);
  }
}

bool ClassBreakInfo::operator==(const ClassBreakInfo& other) const
{
  // Two moved-from infos are equal; a moved-from info never equals one that has a record.
  if (!impl_ || !other.impl_)
    return !impl_ && !other.impl_;
  const auto& a = impl_->info;
  const auto& b = other.impl_->info;
  // Exact comparison, without the tolerance of nearly_equal. An info with a NaN limit equals
  // nothing, not even itself.
  if (!(a.min_value == b.min_value) || !(a.max_value == b.max_value))
    return false;
  // A missing symbol equals only a missing symbol.
  if (!a.symbol || !b.symbol) {
    // Only one of the two has a symbol.
    if (a.symbol || b.symbol)
      return false;
  } else if (symbol_json(a.symbol) != symbol_json(b.symbol)) {
    return false;
  }
  // minimum_given is not compared, so equal infos can still differ in whether their JSON carries
  // the minimum.
  return a.label == b.label && a.description == b.description;
}

// ---- the implementation

Class_breaks_renderer_impl::~Class_breaks_renderer_impl() = default;

std::shared_ptr<mr::Class_breaks_renderer> Class_breaks_renderer_impl::core_breaks() const
{
  return std::dynamic_pointer_cast<mr::Class_breaks_renderer>(core());
}

Symbol Class_breaks_renderer_impl::symbol(Feature* feature) const
{
  const auto core = core_breaks();
  if (!core)
    return Symbol();
  // A null feature, or one for which the core chooses no symbol, falls through to the default
  // symbol.
  if (feature)
    if (const auto chosen = core->get_symbol(core_graphic_of(feature)))
      return create_symbol_from_core(chosen);
  return create_symbol_from_core(core->default_symbol());
}

QString Class_breaks_renderer_impl::toJson() const { return Renderer_impl::toJson(); }
void Class_breaks_renderer_impl::fromJson(const QString& json) { Renderer_impl::fromJson(json); }

// The caller takes ownership of the returned implementation.
Renderer_impl* Class_breaks_renderer_impl::clone() const
{
  auto* copy = new Class_breaks_renderer_impl(cloned_core_());
  // When this renderer has no background fill, the copy's is cleared explicitly, so that the clone
  // matches its source whatever the cloned core starts with.
  const auto mine = core_breaks();
  if (const auto theirs = copy->core_breaks())
    if (mine && !mine->background_fill_symbol())
      theirs->set_background_fill_symbol(nullptr);
  return copy;
}

// ---- the renderer

ClassBreaksRenderer::ClassBreaksRenderer(QObject* parent)
    : Renderer(new Class_breaks_renderer_impl(mr::Class_breaks_renderer::create()), parent)
{
}

// A null defaultSymbol is ignored by the setter, which leaves the core's own default in place.
ClassBreaksRenderer::ClassBreaksRenderer(const QString& attributeName, const Symbol& defaultSymbol, QObject* parent)
    : ClassBreaksRenderer(parent)
{
  setDefaultSymbol(defaultSymbol);
  setAttributeName(attributeName);
}

ClassBreaksRenderer::ClassBreaksRenderer(Renderer_impl* impl, QObject* parent) : Renderer(impl, parent) {}
ClassBreaksRenderer::~ClassBreaksRenderer() = default;

QString ClassBreaksRenderer::attributeName() const
{
  const auto core = breaks_core(*this);
  return core ? utf8_text(core->attribute_field()) : QString();
}
void ClassBreaksRenderer::setAttributeName(const QString& name)
{
  if (const auto core = breaks_core(*this))
    core->set_attribute_field(name.toStdString());
}
QString ClassBreaksRenderer::defaultLabel() const
{
  const auto core = breaks_core(*this);
  return core ? utf8_text(core->default_label()) : QString();
}
void ClassBreaksRenderer::setDefaultLabel(const QString& label)
{
  if (const auto core = breaks_core(*this))
    core->set_default_label(label.toStdString());
}
Symbol ClassBreaksRenderer::defaultSymbol() const
{
  const auto core = breaks_core(*this);
  return core ? create_symbol_from_core(core->default_symbol()) : Symbol();
}
void ClassBreaksRenderer::setDefaultSymbol(const Symbol& symbol)
{
  const auto core = breaks_core(*this);
  // A null symbol changes nothing, so the default symbol cannot be removed through this method.
  if (core && !symbol.isNull())
    core->set_default_symbol(core_symbol_of(symbol));
}
double ClassBreaksRenderer::minimumValue() const
{
  const auto core = breaks_core(*this);
  return core ? core->min_value() : nan;
}
void ClassBreaksRenderer::setMinimumValue(const double& value)
{
  // Set once through this class; afterwards only JSON replaces it.
  const auto core = breaks_core(*this);
  // NaN marks a minimum not yet set: after setMinimumValue(0), a call with 5 leaves 0.
  if (core && std::isnan(core->min_value()))
    core->set_min_value(value);
}
NormalizationType ClassBreaksRenderer::normalizationType() const
{
  const auto core = breaks_core(*this);
  // Converted by number alone, here and in setNormalizeType: both enumerations must keep the same
  // values in step.
  return core ? static_cast<NormalizationType>(static_cast<int>(core->normalization_type()))
              : NormalizationType::NoType;
}
void ClassBreaksRenderer::setNormalizeType(const NormalizationType& type)
{
  if (const auto core = breaks_core(*this))
    core->set_normalization_type(static_cast<mr::Class_breaks_renderer::Normalization_type>(static_cast<int>(type)));
}
QString ClassBreaksRenderer::normalizationField() const
{
  const auto core = breaks_core(*this);
  return core ? utf8_text(core->normalization_field()) : QString();
}
void ClassBreaksRenderer::setNormalizeField(const QString& field)
{
  if (const auto core = breaks_core(*this))
    core->set_normalization_field(field.toStdString());
}
double ClassBreaksRenderer::normalizationTotal() const
{
  const auto core = breaks_core(*this);
  return core ? core->normalization_total() : nan;
}
void ClassBreaksRenderer::setNormalizeTotal(const double& total)
{
  if (const auto core = breaks_core(*this))
    core->set_normalization_total(total);
}

void ClassBreaksRenderer::addBreak(const double& minimum, const double& maximum, const Symbol& symbol)
{
  addBreak(ClassBreakInfo(minimum, maximum, symbol));
}

// The range is checked before the core is looked up, so a bad one throws on any renderer. Equal
// limits such as 5 to 5 and a moved-from info, whose limits read as NaN, throw as well. Overlap is
// not refused: 0 to 10 followed by 5 to 15 are both added, and hasOverlaps() reports it.
void ClassBreaksRenderer::addBreak(const ClassBreakInfo& info)
{
  const double minimum = info.minimum();
  const double maximum = info.maximum();
  // NaN fails the test too.
  if (!(minimum < maximum))
    throw Exception(QStringLiteral("Invalid range"));
  const auto core = breaks_core(*this);
  if (!core)
    return;
  // The minimum is compared exactly in the loop below, so minima that differ only by rounding are
  // both kept.
  auto infos = core_breaks_of(*core);
  // One break per minimum: the one held stays.
  for (const auto& held : infos)
    if (held.min_value == minimum)
      return;
  // The whole record: its label and description are drawn in legends.
  ClassBreakInfo added(minimum, maximum, info.symbol());
  added.setLabel(info.label());
  added.setDescription(info.description());
  infos.push_back(added.impl_->info);
  core->set_class_break_infos(infos);
}

// Matches both limits exactly and ignores symbol, label and description: an info of 0 to 10 does
// not remove a break of 0 to 20.
void ClassBreaksRenderer::removeBreak(const ClassBreakInfo& info)
{
  const auto core = breaks_core(*this);
  if (!core)
    return;
  auto infos = core_breaks_of(*core);
  infos.remove_if([&](const mr::Class_break_info& held) {
    return held.min_value == info.minimum() && held.max_value == info.maximum();
  });
  core->set_class_break_infos(infos);
}

void ClassBreaksRenderer::removeAll()
{
  if (const auto core = breaks_core(*this))
    core->set_class_break_infos({});
}

// Each info has its own record, so new limits or labels set on it do not reach the renderer. To
// replace a break, remove the old one first: addBreak() drops an info whose minimum is still held.
QList<ClassBreakInfo> ClassBreaksRenderer::classBreaks() const
{
  QList<ClassBreakInfo> out;
  const auto core = breaks_core(*this);
  if (!core)
    return out;
  for (const auto& info : core_breaks_of(*core)) {
    auto impl = std::make_shared<Class_break_info_impl>();
    impl->info = info;
    out.append(ClassBreakInfo(std::move(impl)));
  }
  return out;
}

// Testing the minima is enough, because of two overlapping ranges the one with the larger minimum
// starts inside the other. The upper limit is exclusive: for 0 to 10 and 10 to 20, the minimum 10
// lies only in the second, so there is no overlap. For 0 to 10 and 5 to 15, the minimum 5 lies in
// both.
bool ClassBreaksRenderer::hasOverlaps() const
{
  const auto core = breaks_core(*this);
  if (!core)
    return false;
  for (const auto& a : core_breaks_of(*core)) {
    // Held for one pass of the outer loop, during which the breaks are read from the core afresh.
    std::lock_guard<std::mutex> lock(overlap_mutex);
    int count = 0;
    for (const auto& b : core_breaks_of(*core))
      if ((b.min_value <= a.min_value && a.min_value < b.max_value) || nearly_equal(a.min_value, b.min_value))
        ++count;
    // A break normally counts itself, so only a second hit means an overlap.
    if (count > 1)
      return true;
  }
  return false;
}

Renderer* ClassBreaksRenderer::clone(QObject* parent) const
{
  // The new renderer adopts the cloned implementation. With a null parent the caller has to delete
  // it.
  return new ClassBreaksRenderer(getImpl()->clone(), parent);
}
RendererType ClassBreaksRenderer::type() const { return rendererType(); }
RendererType ClassBreaksRenderer::rendererType() const { return RendererType::ClassBreak; }
Symbol ClassBreaksRenderer::symbol(Feature* feature) const { return getImpl()->symbol(feature); }
QString ClassBreaksRenderer::toJson() const { return getImpl()->toJson(); }
void ClassBreaksRenderer::fromJson(const QString& json) { getImpl()->fromJson(json); }

} // namespace Gavlin
