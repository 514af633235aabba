// The on-device locator: each operation as one call of the core geocoder,
// its candidates turned into result objects, its failures into signals.
#include "qt_api/local_locator.h"

#include "local_locator_impl.h"
#include "name_texts.h"

#include "qt_api/geometry/geometry.h"
#include "qt_api/geometry/geometry_engine.h"
#include "qt_api/torvik_runtime.h"
#include "qt_api/internal/utf8_text.h"

#include "common/exception.h"
#include "geocoding/geocode_exceptions.h"
#include "geometry/envelope.h"
#include "geometry/operators/operator_label_point.h"
#include "geometry/point.h"
#include "geometry/spatial_reference.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Gavlin {

namespace core = Wexo_ostrel::Geocoding;

namespace {

// Sent by the four geocoding operations while geocoder is null: after the constructor without a
// path, for a file that does not exist, or when the core could not open it.
const QString not_initialized = QStringLiteral("Locator not initialized.");
// An output reference asked by an id no reference has: answering in the
// locator's own reference instead would hand out coordinates the caller
// reads in another system.
const QString unknown_output = QStringLiteral("Invalid output spatial reference.");

std::string utf8(const QString& text)
{
  // The length is passed along, so a zero byte inside the text does not cut the string short.
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString field_type_name(core::Field_type type)
{
  // The cases are the numeric values of the core enum, so the two must be kept in step: a value
  // outside 0 to 7 gives a null string, not the unknown type's name.
  switch (static_cast<int>(type)) {
  case 0:
    return QStringLiteral("wexoFieldTypeUnknown");
  case 1:
    return QStringLiteral("wexoFieldTypeString");
  case 2:
    return QStringLiteral("wexoFieldTypeInteger");
  case 3:
    return QStringLiteral("wexoFieldTypeNumber");
  case 4:
    return QStringLiteral("wexoFieldTypeDate");
  case 5:
    return QStringLiteral("wexoFieldTypeOID");
  case 6:
    return QStringLiteral("wexoFieldTypeGlobalID");
  // The misspelling is the name services and stored descriptions use.
  case 7:
    return QStringLiteral("wexoFeildTypeGeometry");
  default:
    return QString();
  }
}

// The candidates of one call name the same output fields: each name's
// text is shared by every candidate's attributes.
QMap<QString, QString> attributes_of(const core::Address_candidate& candidate, Name_texts<>& names)
{
  // The map sorts by field name, so the core's order of the fields is not kept, and a name met
  // twice keeps its last value.
  QMap<QString, QString> attributes;
  for (const auto& entry : candidate.attributes)
    attributes.insert(names.text(entry.first), utf8_text(entry.second));
  return attributes;
}

// For a caller that reads a single candidate: the table of names lives for this call only, so
// there is nothing to share.
QMap<QString, QString> attributes_of(const core::Address_candidate& candidate)
{
  Name_texts<> names;
  return attributes_of(candidate, names);
}

// Callers read whole-number scores: the fraction is cut off (87.9 gives
// 87). A score outside the range of int (or not a number) is held to it.
int whole_score(double score)
{
  // Tested first because a NaN compares false with both limits below and would reach the cast,
  // which is undefined for it.
  if (std::isnan(score))
    return 0;
  // The limits are compared as doubles before the cast, since casting a double outside the range
  // of int is undefined: 1e12 gives 2147483647.
  if (score >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (score <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  // The cast cuts towards zero, so -3.7 gives -3.
  return static_cast<int>(score);
}

// A candidate's geometry is whatever the locator's records hold, often
// the street segment of the address; a result's location is a point, so
// another kind gives its label point (the middle of a house segment) and
// one without a label point an empty point, never a point-typed line.
Point location_of(const std::shared_ptr<Wexo_ostrel::Geometry::Geometry>& geometry, const SpatialReference& sr)
{
  using Core = Wexo_ostrel::Geometry::Geometry;
  // A second handle, so that the label point can take its place without touching the candidate.
  // The geometry must not be null: both callers test the candidate's location before they call.
  std::shared_ptr<Core> point = geometry;
  if (point->get_geometry_type() != Core::enum_point) {
    try {
      // An empty geometry is not given to the label operator; it becomes null and ends as the
      // empty point below.
      point =
          point->is_empty() ? nullptr : Wexo_ostrel::Geometry::Operator_label_point::local()->execute(point, nullptr);
    } catch (const std::exception&) {
      // A failed label costs this candidate its location only. Let through, the exception would
      // make geocode_ drop its whole list, and would leave reverse_geocode_ altogether, which
      // calls this outside its try block.
      point = nullptr;
    }
  }
  // Covers a null and a label that is no point alike. The empty point still carries the reference
  // it was asked in.
  if (!point || point->get_geometry_type() != Core::enum_point)
    return Point(sr);
  return Point(create_geometry_from_core(point, sr));
}

// The engine's exceptions keep a fixed text per kind of failure and put the
// particulars (the file and part that would not read, a parse cut short) in
// their message: a caller is told both.
QString failure_text(const std::exception& e)
{
  // Exceptions of other kinds, such as those of the standard library, give their what() text
  // alone. An engine exception with an empty message does too, without a trailing space.
  QString text = QString::fromUtf8(e.what());
  if (const auto* own = dynamic_cast<const Wexo_ostrel::Common::Exception*>(&e))
    if (own->message()[0] != '\0')
      text += QStringLiteral(" ") + QString::fromUtf8(own->message());
  return text;
}

// A missing reference on either side counts as no difference, so a geometry without one is taken
// to be in the target reference already and is not projected. The comparison is of the texts: two
// spellings of one system count as different and cost a projection.
bool references_differ(const SpatialReference& a, const SpatialReference& b)
{
  return !a.isEmpty() && !b.isEmpty() && a.text() != b.text();
}

} // namespace

core::Geocoder_settings Local_locator_impl::core_settings(const LocatorSettings& settings)
{
  core::Geocoder_settings out;
  // Empty settings mean that none were given, as from the constructor that takes only a path. The
  // fixed limit is 400 MB in bytes (400 * 1024 * 1024).
  if (settings.isEmpty()) {
    out.memory_limit = 419430400;
    out.preload_dictionaries = true;
    out.cache_relations = true;
    out.exclude_redundant_relations = false;
    return out;
  }
  out.preload_dictionaries = settings.preloadDictionaries();
  out.cache_relations = settings.cacheRelations();
  out.exclude_redundant_relations = settings.excludeRedundantRelations();
  const int megabytes = settings.memoryLimit();
  // Must come before the cast to unsigned below, which would turn -1 into a huge number and so ask
  // for the largest limit instead of the default one.
  if (megabytes < 0) {
    qWarning("Locator memory limit of %d MB is negative; the default limit is used.", megabytes);
    out.memory_limit = core::Geocoder_settings::default_memory_limit;
    return out;
  }
  // Widened before the shift, because megabytes to bytes can pass 32 bits: 4095 MB still fits,
  // while 4096 MB is 4294967296, one more than the largest 32-bit value, and would wrap to 0.
  const std::uint64_t bytes = static_cast<std::uint64_t>(megabytes) << 20;
  if (bytes > std::numeric_limits<std::uint32_t>::max())
    qWarning("Locator memory limit of %d MB exceeds the largest limit; the largest is used.", megabytes);
  // The value goes on in full width, uncut here, so holding it to the largest limit rests with
  // set_memory_limit.
  out.set_memory_limit(bytes);
  return out;
}

Local_locator_impl::Local_locator_impl(const QString& file_path, const LocatorSettings& given)
{
  // Runs before the file is looked at, so the runtime is started even when the path leads nowhere.
  // In that case path and settings are not stored either, and path() does not show what was asked
  // for.
  TorvikRuntime::initialize();
  if (!QFileInfo::exists(file_path))
    return;
  path = file_path;
  settings = given;
  // Standard exceptions do not leave the constructor. When create throws, geocoder is not assigned
  // and stays null; the object can still be used, and its geocoding operations answer with the
  // not-initialized error.
  try {
    geocoder = core::Geocoder::create(utf8(file_path), core_settings(settings));
    valid = geocoder != nullptr;
    read_own_reference_();
  } catch (const core::Geocode_exception& e) {
    // The fixed line first, then why: which file and which part of it.
    const QString why = failure_text(e);
    // The text goes in as an argument, not as the format, so a percent sign in a file name is
    // printed as it stands.
    qWarning("Geocode exception: %s", qUtf8Printable(why));
  } catch (const std::exception& e) {
    const QString why = failure_text(e);
    qWarning("Exception. %s", qUtf8Printable(why));
  }
}

// A null geocoder is allowed and gives a locator that is not valid. The flag reads the member,
// since given is empty once moved from; this needs geocoder to be declared before valid in the
// class, as members are initialised in the order of declaration.
Local_locator_impl::Local_locator_impl(std::shared_ptr<core::Geocoder> given)
    : geocoder(std::move(given)), valid(geocoder != nullptr)
{
  read_own_reference_();
}

// Read once and kept, as both the reference results carry and the one input is projected into when
// no output reference is asked. It is empty without a geocoder, or when the core names no
// reference.
void Local_locator_impl::read_own_reference_()
{
  const auto sr = geocoder ? geocoder->get_spatial_reference() : nullptr;
  own_reference_ = sr ? SpatialReference(utf8_text(sr->get_text())) : SpatialReference();
}

template <typename Own_error>
void Local_locator_impl::fail_(const QString& message, Own_error own_error)
{
  // Every failure told through here is sent twice: first the general signal with the bare text,
  // then the operation's own signal with code -1 and the same text. A receiver connected to both
  // hears of it twice.
  emit geocode_error(message, ServiceError());
  (this->*own_error)(ServiceError(-1, message, QString()));
}

LocatorServiceInfo Local_locator_impl::locator_service_info()
{
  LocatorServiceInfo info;
  if (!geocoder)
    return info;
  // One conversion serves the three field lists and the single-line field, which is passed as a
  // list of one.
  const auto convert = [](const std::vector<core::Field>& fields) {
    QList<LocatorFieldInfo> list;
    for (const auto& f : fields) {
      LocatorFieldInfo field;
      field.setAlias(utf8_text(f.alias));
      field.setName(utf8_text(f.name));
      field.setRequired(f.required);
      field.setType(field_type_name(f.type));
      list.append(field);
    }
    return list;
  };
  info.setCandidateFields(convert(geocoder->get_candidate_fields()));
  info.setAddressFields(convert(geocoder->get_address_fields()));
  info.setIntersectionCandidateFields(convert(geocoder->get_intersection_candidate_fields()));
  // Null when the locator takes no single-line address; the info then keeps its default field.
  if (const core::Field* single_line = geocoder->get_single_line_field())
    info.setSingleLineAddressField(convert({*single_line}).first());
  info.setSpatialReference(own_reference());
  info.setServiceDescription(utf8_text(geocoder->get_geocoder_description()));
  return info;
}

// The shared core call behind geocode, find and each address of a batch; mode decides which
// address fields are sent and which signals follow. The geocoder must not be null, and in find
// mode it must have a single-line field: the callers check both.
QList<LocatorGeocodeResult*> Local_locator_impl::geocode_(Mode mode, const QMap<QString, QString>& address,
                                                          const QStringList& out_fields, const Envelope* search_extent,
                                                          const SpatialReference& out_sr, int max_results)
{
  QList<LocatorGeocodeResult*> results;
  try {
    core::Geocoder::Address core_address;
    if (mode == Mode::find) {
      // Only the single-line entry is sent. It is looked up under the same converted name
      // find_and_wait stored it under; any other key would send an empty text.
      const std::string name = geocoder->get_single_line_field()->name;
      core_address.emplace(name, utf8(address.value(utf8_text(name))));
    } else {
      for (auto it = address.cbegin(); it != address.cend(); ++it)
        core_address[utf8(it.key())] = utf8(it.value());
    }
    std::shared_ptr<Wexo_ostrel::Geometry::Envelope> core_extent;
    // An empty extent is passed as null, which means no limit on the area. A caller whose extent
    // became empty on the way must therefore stop before this call.
    if (search_extent && !search_extent->isEmpty()) {
      core_extent = std::make_shared<Wexo_ostrel::Geometry::Envelope>();
      search_extent->core()->query_envelope(*core_extent);
    }
    std::vector<std::string> core_fields;
    // Without named fields the list holds "*" alone, as the loop after it then adds nothing.
    if (out_fields.isEmpty())
      core_fields.emplace_back("*");
    for (const QString& field : out_fields)
      core_fields.push_back(utf8(field));
    std::vector<core::Address_candidate> candidates;
    geocoder->geocode_address(core_address, true, false, &core_fields, core_extent, out_sr.core(), candidates);

    // The reference the results end up in: the one asked for, else the locator's own.
    const SpatialReference& result_sr = out_sr.isEmpty() ? own_reference_ : out_sr;
    // The smaller of the limit and what was found: a limit of 10 gives 3 results for 3 candidates
    // and 10 for 25. A limit of zero or less gives none, and the operation still completes, with
    // an empty list.
    const int count = max_results > 0 ? qMin(max_results, static_cast<int>(candidates.size())) : 0;
    results.reserve(count);
    // Made outside the loop, so that all candidates share the texts of their field names.
    Name_texts<> names;
    for (int i = 0; i < count; ++i) {
      const core::Address_candidate& candidate = candidates[static_cast<std::size_t>(i)];
      auto* result = new LocatorGeocodeResult(nullptr);
      // With no output reference asked, the point is made without one here and gets its tag from
      // setSpatialReference below.
      if (candidate.location)
        result->setLocation(location_of(candidate.location, out_sr));
      // Without a search extent the result keeps the empty one it has.
      if (search_extent)
        result->setExtent(*search_extent);
      result->setAttributes(attributes_of(candidate, names));
      // Must follow the location and the extent, since setSpatialReference works on what is
      // already set: it tags a geometry that has no reference and projects one that has another.
      // Set earlier, it would leave both as they came.
      if (!result_sr.isEmpty())
        result->setSpatialReference(result_sr);
      result->setScore(whole_score(candidate.score));
      result->setAddress(utf8_text(candidate.address));
      hand_over(result);
      results.append(result);
    }
  } catch (const std::exception& e) {
    // The answer is all or nothing: a failure at the fifth candidate also deletes the four results
    // already made.
    qDeleteAll(results);
    const QString message = failure_text(e);
    emit geocode_error(message, ServiceError());
    // A batch item sends the general signal only; batch_geocode_and_wait decides on the batch's
    // own error once all addresses are done.
    if (mode == Mode::geocode)
      emit geocode_error(ServiceError(-1, message, QString()));
    else if (mode == Mode::find)
      emit find_error(ServiceError(-1, message, QString()));
    return {};
  }
  // Sent outside the try block, so an exception thrown by a receiver is not reported as a
  // geocoding failure. Finding nothing is a completion with an empty list, not an error.
  if (mode == Mode::geocode)
    emit geocode_complete(results);
  else if (mode == Mode::find)
    emit find_complete(results);
  return results;
}

QList<LocatorGeocodeResult*> Local_locator_impl::geocode_and_wait(const QMap<QString, QString>& address_fields,
                                                                  const QStringList& out_fields,
                                                                  const SpatialReference& out_sr)
{
  using Error = void (Locator_impl::*)(const ServiceError&);
  // geocode_error has two overloads; the typed pointer picks the one that takes only a
  // ServiceError, which the name alone could not do in the call of fail_.
  const Error own = &Locator_impl::geocode_error;
  if (address_fields.isEmpty()) {
    fail_(QStringLiteral("Required address fields are missing."), own);
    return {};
  }
  if (!geocoder) {
    fail_(not_initialized, own);
    return {};
  }
  if (unknown_wkid_of(out_sr) != 0) {
    fail_(unknown_output, own);
    return {};
  }
  // There is no search extent, so the results carry an empty one, and at most 10 candidates are
  // kept.
  return geocode_(Mode::geocode, address_fields, out_fields, nullptr, out_sr, 10);
}

QList<LocatorGeocodeResult*> Local_locator_impl::find_and_wait(const LocatorFindParameters& parameters)
{
  if (parameters.text().isEmpty()) {
    fail_(QStringLiteral("Required search text string is missing."), &Locator_impl::find_error);
    return {};
  }
  if (!geocoder) {
    fail_(not_initialized, &Locator_impl::find_error);
    return {};
  }
  // Checked here because geocode_ reads the field's name in find mode without a test of its own.
  const core::Field* single_line = geocoder->get_single_line_field();
  if (!single_line) {
    fail_(QStringLiteral("The locator takes no single-line address."), &Locator_impl::find_error);
    return {};
  }
  const SpatialReference out_sr = parameters.outSR();
  if (unknown_wkid_of(out_sr) != 0) {
    fail_(unknown_output, &Locator_impl::find_error);
    return {};
  }
  // The core reads the extent in the output reference, or in its own when
  // none is asked (as it reads a reverse geocode's point): an extent in
  // another reference is projected into that one first.
  const SpatialReference& target = out_sr.isEmpty() ? own_reference_ : out_sr;
  Envelope extent = parameters.searchExtent();
  // An extent without a reference is left alone and read as if it were in the target reference.
  if (!extent.isEmpty() && references_differ(extent.spatialReference(), target)) {
    extent = GeometryEngine::project(extent, target).queryEnvelope();
    // An extent wholly outside what the target reference can hold projects
    // to nothing, and no address of the locator lies in it; handed on
    // empty it would be no extent at all, and the whole locator searched.
    if (extent.isEmpty()) {
      emit find_complete({});
      return {};
    }
  }
  // The text is stored under the locator's own name for the field, the key geocode_ looks for.
  const QMap<QString, QString> address{{utf8_text(single_line->name), parameters.text()}};
  return geocode_(Mode::find, address, parameters.outFields(), &extent, out_sr, parameters.maxLocations());
}

BatchGeocodeResult* Local_locator_impl::batch_geocode_and_wait(const QList<QMap<QString, QString>>& addresses,
                                                               const SpatialReference& out_sr)
{
  if (addresses.isEmpty()) {
    fail_(QStringLiteral("Required addresses are missing."), &Locator_impl::batch_geocode_error);
    return nullptr;
  }
  if (!geocoder) {
    fail_(not_initialized, &Locator_impl::batch_geocode_error);
    return nullptr;
  }
  if (unknown_wkid_of(out_sr) != 0) {
    fail_(unknown_output, &Locator_impl::batch_geocode_error);
    return nullptr;
  }
  // One flat list for the whole batch: two addresses with 3 and 12 candidates give 13 locations, 3
  // and then 10. An address that fails or finds nothing adds none and does not stop the rest, so a
  // position in the list does not tell which address it belongs to.
  QList<LocatorGeocodeResult*> locations;
  for (const auto& address : addresses)
    locations += geocode_(Mode::batch_item, address, QStringList(), nullptr, out_sr, 10);
  // The batch fails only when no address gave a location. The general signal is not sent for this;
  // addresses that threw have already sent it.
  if (locations.isEmpty()) {
    emit batch_geocode_error(ServiceError(-1, QStringLiteral("Unable to batch geocode."), QString()));
    return nullptr;
  }
  auto* result = new BatchGeocodeResult(nullptr);
  result->setLocations(locations);
  result->setSpatialReference(out_sr);
  // Hands over the batch object alone: its locations were handed over one by one in geocode_, and
  // its destructor does not delete them.
  hand_over(result);
  emit batch_geocode_complete(result);
  return result;
}

LocatorReverseGeocodeResult* Local_locator_impl::reverse_geocode_and_wait(const Point& point, double distance,
                                                                          const SpatialReference& out_sr)
{
  if (!geocoder) {
    fail_(not_initialized, &Locator_impl::reverse_geocode_error);
    return nullptr;
  }
  if (unknown_wkid_of(out_sr) != 0) {
    fail_(unknown_output, &Locator_impl::reverse_geocode_error);
    return nullptr;
  }
  // The core reads the point in the output reference, or in its own when
  // none is asked: a point in another reference is projected into that
  // one first.
  const SpatialReference& target = out_sr.isEmpty() ? own_reference_ : out_sr;
  // A copy, replaced only when both references are known and differ; a point without a reference
  // is read in the target one.
  Point at = point;
  if (references_differ(point.spatialReference(), target))
    at = Point(GeometryEngine::project(point, target));
  return reverse_geocode_(at, distance, out_sr);
}

LocatorReverseGeocodeResult* Local_locator_impl::reverse_geocode_(const Point& point, double distance,
                                                                  const SpatialReference& out_sr)
{
  std::vector<core::Address_candidate> candidates;
  try {
    const std::vector<std::string> fields{"*"};
    // Only the two coordinates reach the core, not the point's reference, so the caller must have
    // projected the point beforehand.
    geocoder->reverse_geocode(Wexo_ostrel::Geometry::Point(point.x(), point.y()), distance, false, &fields,
                              out_sr.core(), candidates);
  } catch (const std::exception& e) {
    const QString message = failure_text(e);
    emit geocode_error(message, ServiceError());
    emit reverse_geocode_error(ServiceError(-1, message, QString()));
    return nullptr;
  }
  // Unlike a geocode, finding nothing is an error here, since there is no empty list to answer
  // with. Only the operation's own signal tells of it.
  if (candidates.empty()) {
    emit reverse_geocode_error(ServiceError(-1, QStringLiteral("Unable to find the address."), QString()));
    return nullptr;
  }
  // The core's first candidate is the answer; the others are dropped.
  const core::Address_candidate& candidate = candidates.front();
  auto* result = new LocatorReverseGeocodeResult(nullptr);
  if (candidate.location)
    result->setLocation(location_of(candidate.location, out_sr));
  result->setAddressFields(attributes_of(candidate));
  result->setSpatialReference(out_sr.isEmpty() ? own_reference() : out_sr);
  hand_over(result);
  emit reverse_geocode_complete(result);
  return result;
}

// The null pointer picks the constructor that takes a geocoder, not the one that takes a path, and
// gives a locator that is never valid.
LocalLocator::LocalLocator(QObject* parent) : Locator(new Local_locator_impl(nullptr), parent) { initConnections(); }

// Delegates, so initConnections runs once, in the constructor it hands on to.
LocalLocator::LocalLocator(const QString& path, QObject* parent) : LocalLocator(path, LocatorSettings(), parent) {}

LocalLocator::LocalLocator(const QString& path, const LocatorSettings& settings, QObject* parent)
    : Locator(new Local_locator_impl(path, settings), parent)
{
  initConnections();
}

LocalLocator::LocalLocator(Local_locator_impl* impl, QObject* parent) : Locator(impl, parent) { initConnections(); }

LocalLocator::~LocalLocator() = default;

// The cast holds because each constructor here gives the base a Local_locator_impl.
Local_locator_impl* LocalLocator::local_impl() const { return static_cast<Local_locator_impl*>(impl()); }

QString LocalLocator::path() const { return local_impl()->path; }
LocatorSettings LocalLocator::settings() const { return local_impl()->settings; }
bool LocalLocator::isValid() const { return local_impl()->valid; }

LocatorServiceInfo LocalLocator::locatorServiceInfo() const { return impl()->locator_service_info(); }
// The call returns after the signals were sent, and the list holds the same objects the completion
// signal carried. It is empty both on failure and when nothing matched; only the signals tell the
// two apart.
QList<LocatorGeocodeResult*> LocalLocator::geocodeAndWait(const QMap<QString, QString>& addressFields,
                                                          const QStringList& outFields,
                                                          const SpatialReference& outSR) const
{
  return impl()->geocode_and_wait(addressFields, outFields, outSR);
}
BatchGeocodeResult* LocalLocator::batchGeocodeAndWait(const QList<QMap<QString, QString>>& addresses,
                                                      const SpatialReference& outSR) const
{
  return impl()->batch_geocode_and_wait(addresses, outSR);
}
QList<LocatorGeocodeResult*> LocalLocator::findAndWait(const LocatorFindParameters& parameters) const
{
  return impl()->find_and_wait(parameters);
}
// Null when the call failed or no address was found, so callers must test the pointer.
LocatorReverseGeocodeResult* LocalLocator::reverseGeocodeAndWait(const Point& point, const double& distance,
                                                                 const SpatialReference& outSR) const
{
  return impl()->reverse_geocode_and_wait(point, distance, outSR);
}

} // namespace Gavlin
