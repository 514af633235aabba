// The WMS capabilities walk and the code, axis and extent rules built on
// its result.
#include "wms_capabilities_reader.h"

#include <QHash>
#include <cmath>

#include "qt_api/geometry_engine.h"

namespace Gavlin {

namespace {

// Turns a WMS capabilities document into a tree of layers and works out codes, axis order and
// extents from it. The streaming walk keeps one element stack for the document and another in each
// open layer, so text goes to the innermost layer and nested elements can be told from direct
// children. After the walk the root's codes choose the document's box, and a second pass gives
// layers their extent and reference. Boxes picked for a code stay in the document's axis order
// until a caller swaps them, which depends on both version and code.
const QString version_130 = QStringLiteral("1.3.0");
const QString crs84 = QStringLiteral("CRS:84");
const QString epsg4326 = QStringLiteral("EPSG:4326");
const QString epsg102100 = QStringLiteral("EPSG:102100");
const QString epsg3857 = QStringLiteral("EPSG:3857");
const QString wms_namespace = QStringLiteral("http://www.opengis.net/wms");
const QString xlink_namespace = QStringLiteral("http://www.w3.org/1999/xlink");

// EPSG codes whose first axis is the latitude under WMS 1.3.0, as the
// services expect them.
const int latitude_first_ranges[][2] = {
    {4001, 4999},   {2044, 2045},   {2081, 2083},   {2085, 2086},   {2093, 2093},   {2096, 2098},   {2105, 2132},
    {2169, 2170},   {2176, 2180},   {2193, 2193},   {2200, 2200},   {2206, 2212},   {2319, 2319},   {2320, 2462},
    {2523, 2549},   {2551, 2735},   {2738, 2758},   {2935, 2941},   {2953, 2953},   {3006, 3030},   {3034, 3035},
    {3058, 3059},   {3068, 3068},   {3114, 3118},   {3126, 3138},   {3300, 3301},   {3328, 3335},   {3346, 3346},
    {3350, 3352},   {3366, 3366},   {3416, 3416},   {20004, 20032}, {20064, 20092}, {21413, 21423}, {21473, 21483},
    {21896, 21899}, {22171, 22177}, {22181, 22187}, {22191, 22197}, {25884, 25884}, {27205, 27232}, {27391, 27398},
    {27492, 27492}, {28402, 28432}, {28462, 28492}, {30161, 30179}, {30800, 30800}, {31251, 31259}, {31275, 31279},
    {31281, 31290}, {31466, 31700}, {3038, 3051},
};

// Made once: a spatial reference from its id is costly, and every layer
// of a large document would make its own.
const SpatialReference& wgs84()
{
  static const SpatialReference sr(4326);
  return sr;
}

const SpatialReference& web_mercator()
{
  static const SpatialReference sr(102100);
  return sr;
}

// A missing or empty attribute gives NaN, while one with text that is no number gives 0.0, so the
// two cases stay distinct.
double attribute_number(const QXmlStreamAttributes& attributes, const char* name)
{
  const QStringRef value = attributes.value(QLatin1String(name));
  if (value.isEmpty())
    return std::nan("");
  bool ok = false;
  const double d = value.trimmed().toDouble(&ok);
  return ok ? d : 0.0;
}

double text_number(const QString& text)
{
  bool ok = false;
  const double d = text.toDouble(&ok);
  return ok ? d : 0.0;
}

// Geographic boxes in Web Mercator by the sphere's formula; the projection
// engine for anything else.
Envelope project_geographic(const Envelope& box, const SpatialReference& target)
{
  if (box.isEmpty() || target.isEmpty())
    return Envelope();
  // The boxes given here are longitude and latitude on WGS84 already, so the numbers are kept and
  // just the target reference is attached.
  if (target.isWGS84())
    return Envelope(box.xMin(), box.yMin(), box.xMax(), box.yMax(), target);
  if (target.isAnyWebMercator()) {
    // The sphere's radius in metres. Longitude 180 gives pi times r, about 20037508.34.
    constexpr double r = 6378137.0;
    auto x = [](double lon) { return r * lon * M_PI / 180.0; };
    auto y = [](double lat) {
      // At latitude 90 the projection runs to infinity. The limit is the latitude whose y equals
      // the x of longitude 180, which makes the world a square, so 90 ends at about 20037508 as
      // well.
      const double clamped = std::max(-85.0511287798, std::min(85.0511287798, lat));
      return r * std::log(std::tan(M_PI / 4.0 + clamped * M_PI / 360.0));
    };
    return Envelope(x(box.xMin()), y(box.yMin()), x(box.xMax()), y(box.yMax()), target);
  }
  return Envelope(GeometryEngine::project(box, target));
}

// An absent box and an empty one count the same.
bool has_box(const std::optional<Wms_bounding_box>& box) { return box && !box->is_empty(); }

} // namespace

// NaN means "not read yet". Zero would not do, as it is a valid longitude and latitude;
// end_element_() builds the box once none of the four is NaN.
Wms_layer_info_internal_impl::Wms_layer_info_internal_impl()
    : west(std::nan("")), east(std::nan("")), south(std::nan("")), north(std::nan(""))
{
}

// The walk's own state counts too: a layer with an open child element or pending text is not
// empty. start_element_() relies on this test when it chooses the root.
bool Wms_layer_info_internal_impl::is_empty() const
{
  return name.isEmpty() && title.isEmpty() && legend_url.isEmpty() && extent.isEmpty() && spatial_reference.isEmpty() &&
         codes.isEmpty() && bounding_boxes.empty() && !has_box(geographic_box) && !has_box(lat_lon_box) &&
         sub_layers.isEmpty() && element_stack.empty() && text.isEmpty();
}

// The root is an empty layer from the start rather than null, so is_empty() tells whether one was
// read.
Wms_capabilities::Wms_capabilities() : root_layer(std::make_shared<Wms_layer_info_internal_impl>()) {}

// The root's codes are copied at the first call that finds some. Later changes to the root do not
// show in the kept list.
QStringList Wms_capabilities::supported_codes()
{
  if (supported_codes_.isEmpty() && root_layer && !root_layer->is_empty())
    supported_codes_ = root_layer->codes;
  return supported_codes_;
}

// --- The walk ---

enum class Wms_element : std::uint8_t {
  other,
  layer,
  name,
  title,
  crs,
  srs,
  west_bound,
  east_bound,
  south_bound,
  north_bound,
  geographic_bounding_box,
  lat_lon_bounding_box,
  bounding_box,
  online_resource,
  legend_url,
  wms_capabilities,
  wmt_ms_capabilities,
  format,
  get_map,
  map,
};

namespace {

Wms_element element_of(const QStringRef& name)
{
  // The comparison is case-sensitive: "Layer" is known, "layer" is not.
  static const struct {
    QLatin1String name;
    Wms_element element;
  } known[] = {
      {QLatin1String("Layer"), Wms_element::layer},
      {QLatin1String("Name"), Wms_element::name},
      {QLatin1String("Title"), Wms_element::title},
      {QLatin1String("CRS"), Wms_element::crs},
      {QLatin1String("SRS"), Wms_element::srs},
      {QLatin1String("westBoundLongitude"), Wms_element::west_bound},
      {QLatin1String("eastBoundLongitude"), Wms_element::east_bound},
      {QLatin1String("southBoundLatitude"), Wms_element::south_bound},
      {QLatin1String("northBoundLatitude"), Wms_element::north_bound},
      {QLatin1String("EX_GeographicBoundingBox"), Wms_element::geographic_bounding_box},
      {QLatin1String("LatLonBoundingBox"), Wms_element::lat_lon_bounding_box},
      {QLatin1String("BoundingBox"), Wms_element::bounding_box},
      {QLatin1String("OnlineResource"), Wms_element::online_resource},
      {QLatin1String("LegendURL"), Wms_element::legend_url},
      {QLatin1String("WMS_Capabilities"), Wms_element::wms_capabilities},
      {QLatin1String("WMT_MS_Capabilities"), Wms_element::wmt_ms_capabilities},
      {QLatin1String("Format"), Wms_element::format},
      {QLatin1String("GetMap"), Wms_element::get_map},
      {QLatin1String("Map"), Wms_element::map},
  };
  // The length first: most names are told apart without comparing text.
  for (const auto& k : known)
    if (name.size() == k.name.size() && name == k.name)
      return k.element;
  // Unknown elements still get a value, because the walk pushes it at the start tag and pops it at
  // the end tag; leaving them out would put the stacks out of step.
  return Wms_element::other;
}

// The elements whose text a layer keeps; abstracts, keywords and the like
// are not copied at all.
bool is_layer_text(Wms_element e)
{
  // Format is left out on purpose of the switch: its text counts outside layers, and a legend's
  // format inside a layer must not be collected.
  switch (e) {
  case Wms_element::name:
  case Wms_element::title:
  case Wms_element::crs:
  case Wms_element::srs:
  case Wms_element::west_bound:
  case Wms_element::east_bound:
  case Wms_element::south_bound:
  case Wms_element::north_bound:
    return true;
  default:
    return false;
  }
}

// Codes separated by white space, as version 1.1.1 lets one element list
// them; the usual single code is shared rather than copied.
void append_codes(QStringList& codes, const QString& text)
{
  const int n = text.size();
  int i = 0;
  while (i < n && !text.at(i).isSpace())
    ++i;
  if (i == n) {
    if (n > 0)
      codes.append(text);
    return;
  }
  // Runs of white space yield no empty codes: " EPSG:4326  CRS:84 " gives two entries. Duplicates
  // are kept.
  i = 0;
  while (i < n) {
    while (i < n && text.at(i).isSpace())
      ++i;
    const int first = i;
    while (i < n && !text.at(i).isSpace())
      ++i;
    if (i > first)
      codes.append(text.mid(first, i - first));
  }
}

} // namespace

void Wms_capabilities_reader::read_capabilities(const QString& text)
{
  // Empty text leaves the result of an earlier reading as it was.
  if (text.isEmpty())
    return;
  text_ = text;
  capabilities_ = Wms_capabilities();
  // Entities stay unresolved and the parser's expansion limit applies.
  QXmlStreamReader xml(text_);
  xml.setNamespaceProcessing(true);
  // The reader is also at its end after an XML error, so a malformed document stops the loop there
  // and the layers read up to that point are kept.
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::Characters) {
      if (skipped_depth_ == 0 && wants_text_())
        characters_(xml.text().trimmed());
      continue;
    }
    if (token != QXmlStreamReader::StartElement && token != QXmlStreamReader::EndElement)
      continue;
    const QStringRef ns = xml.namespaceUri();
    // Elements of other namespaces are passed over at both their start and end tags, which keeps
    // the stacks balanced. Their children are still looked at on their own.
    if (!(ns.isEmpty() || ns == wms_namespace || ns == xlink_namespace))
      continue;
    if (token == QXmlStreamReader::StartElement) {
      // With a namespace the prefix is dropped, so "wms:Layer" is matched as "Layer".
      const QStringRef name = ns.isEmpty() ? xml.qualifiedName() : xml.name();
      const Wms_element element = skipped_depth_ > 0 ? Wms_element::other : element_of(name);
      // A layer beyond the depth limit is skipped with all it contains by counting tags:
      // <Layer><Name/></Layer> takes the count through 1, 2, 1 and 0, after which reading resumes.
      // The limit also bounds the recursion of layer_extent() and extent_for_code() over the
      // finished tree.
      if (skipped_depth_ > 0 || (element == Wms_element::layer && layer_stack_.size() >= max_layer_depth)) {
        ++skipped_depth_;
        continue;
      }
      start_element_(element, xml, name);
    } else {
      if (skipped_depth_ > 0) {
        --skipped_depth_;
        continue;
      }
      end_element_();
    }
  }
  // Both steps need the whole tree: the root's codes may come after its sub layers, and the search
  // for a box may go down into them.
  capabilities_.extent = layer_extent(root_layer_->codes, root_layer_, true, capabilities_.version);
  set_layer_spatial_references(root_layer_, capabilities_.version);
}

bool Wms_capabilities_reader::in_get_map_() const
{
  // Looks at all open elements, not just the parent, so formats listed for other operations are
  // left out.
  for (const Wms_element e : element_stack_)
    if (e == Wms_element::get_map || e == Wms_element::map)
      return true;
  return false;
}

void Wms_capabilities_reader::start_element_(Wms_element element, const QXmlStreamReader& xml, const QStringRef& name)
{
  // Pushed before anything else, so the end tag finds its entry even when a case below returns
  // early.
  element_stack_.push_back(element);
  // A layer is not pushed on its parent's own element stack. That stack thus measures depth within
  // one layer, and end_element_() pops layer_stack_ for it instead.
  if (element == Wms_element::layer) {
    auto layer = std::make_shared<Wms_layer_info_internal_impl>();
    // Linking to the parent comes before the root tests: a root with no content but this child is
    // no longer empty and so keeps its place.
    if (!layer_stack_.isEmpty())
      layer_stack_.last()->sub_layers.append(layer);
    layer_stack_.append(layer);
    if (root_layer_->is_empty())
      root_layer_ = layer;
    if (capabilities_.root_layer->is_empty())
      capabilities_.root_layer = layer;
    return;
  }
  if (!layer_stack_.isEmpty()) {
    Wms_layer_info_internal_impl& layer = *layer_stack_.last();
    layer.element_stack.push_back(element);
    // Drops what the parent collected before this child, so the two texts do not mix.
    layer.text.clear();
    switch (element) {
    case Wms_element::geographic_bounding_box:
      layer.geographic_box.reset();
      break;
    case Wms_element::lat_lon_bounding_box: {
      const QXmlStreamAttributes attributes = xml.attributes();
      layer.lat_lon_box = Wms_bounding_box{
          Envelope(attribute_number(attributes, "minx"), attribute_number(attributes, "miny"),
                   attribute_number(attributes, "maxx"), attribute_number(attributes, "maxy"), wgs84()),
          QString()};
      break;
    }
    case Wms_element::bounding_box: {
      const QXmlStreamAttributes attributes = xml.attributes();
      QString code;
      // Both names are tried, and CRS wins if both are given. A code of nothing but white space
      // drops the box, while a box with neither attribute is kept with an empty code.
      for (const char* key : {"SRS", "CRS"}) {
        const QStringRef value = attributes.value(QLatin1String(key));
        if (value.isEmpty())
          continue;
        if (value.trimmed().isEmpty())
          return;
        code = value.toString();
      }
      // The box is stored without a reference and with its numbers in the order of the document;
      // its code later decides on the swap.
      static const SpatialReference none;
      layer.bounding_boxes.push_back(
          {Envelope(attribute_number(attributes, "minx"), attribute_number(attributes, "miny"),
                    attribute_number(attributes, "maxx"), attribute_number(attributes, "maxy"), none),
           code});
      break;
    }
    case Wms_element::online_resource:
      // Depth 3 with LegendURL in the middle matches Style, LegendURL, OnlineResource. Other
      // online resources of the layer are ignored, and with several styles the last legend wins.
      if (layer.element_stack.size() == 3 && layer.element_stack[1] == Wms_element::legend_url) {
        const QXmlStreamAttributes attributes = xml.attributes();
        for (const QXmlStreamAttribute& a : attributes)
          if (a.qualifiedName() == QLatin1String("xlink:href"))
            layer.legend_url = a.value().toString();
      }
      break;
    default:
      break;
    }
    return;
  }
  // Reached outside layers. A blank version keeps the default of Wms_capabilities.
  if (element == Wms_element::wms_capabilities || element == Wms_element::wmt_ms_capabilities) {
    capabilities_.is_capabilities = true;
    const QStringRef version = xml.attributes().value(QLatin1String("version"));
    if (!version.trimmed().isEmpty())
      capabilities_.version = version.toString();
  } else if (element == Wms_element::format) {
    // Serves the form that names formats by elements: <Format><PNG/><GIF/></Format> adds "PNG" and
    // "GIF". Formats given as text go through characters_() instead.
    in_format_ = true;
  } else if (in_format_ && !name.isEmpty() && in_get_map_()) {
    // Version 1.0.0 names each format by an empty element inside Format.
    capabilities_.formats.append(name.toString());
  }
}

void Wms_capabilities_reader::end_element_()
{
  if (element_stack_.empty())
    return;
  const Wms_element top = element_stack_.back();
  element_stack_.pop_back();
  if (top == Wms_element::layer) {
    if (!layer_stack_.isEmpty())
      layer_stack_.removeLast();
    return;
  }
  if (!layer_stack_.isEmpty()) {
    Wms_layer_info_internal_impl& layer = *layer_stack_.last();
    if (layer.element_stack.empty())
      return;
    const Wms_element t = layer.element_stack.back();
    layer.element_stack.pop_back();
    // Taken after the pop, so it is true for children of the layer itself. In
    // <Layer><Style><Name>default</Name></Style></Layer> Style is still open, and the style's name
    // does not replace the layer's.
    const bool direct = layer.element_stack.empty();
    switch (t) {
    case Wms_element::name:
      if (direct) {
        const QString name = layer.text.trimmed();
        if (!name.isEmpty())
          layer.name = name;
      }
      break;
    case Wms_element::title:
      if (direct && !layer.text.isEmpty())
        layer.title = layer.text;
      break;
    case Wms_element::west_bound:
    case Wms_element::east_bound:
    case Wms_element::south_bound:
    case Wms_element::north_bound:
      // No test for direct children here, as the bounds sit one level deeper, inside the
      // geographic box element.
      if (!layer.text.isEmpty()) {
        const double v = text_number(layer.text);
        if (t == Wms_element::west_bound)
          layer.west = v;
        else if (t == Wms_element::east_bound)
          layer.east = v;
        else if (t == Wms_element::south_bound)
          layer.south = v;
        else
          layer.north = v;
      }
      // The box appears with the last of the four bounds, in whatever order they come. West 5,
      // east 15, south 45 and north 55 give Envelope(5, 45, 15, 55).
      if (!std::isnan(layer.west) && !std::isnan(layer.east) && !std::isnan(layer.south) && !std::isnan(layer.north))
        layer.geographic_box =
            Wms_bounding_box{Envelope(layer.west, layer.south, layer.east, layer.north, wgs84()), QString()};
      break;
    case Wms_element::crs:
    case Wms_element::srs:
      if (direct)
        append_codes(layer.codes, layer.text);
      break;
    default:
      break;
    }
    layer.text.clear();
    return;
  }
  if (top == Wms_element::format)
    in_format_ = false;
}

bool Wms_capabilities_reader::wants_text_() const
{
  // Inside a layer the innermost open element decides, so white space between its children is not
  // collected. Outside layers just Format text is wanted.
  if (!layer_stack_.isEmpty()) {
    const std::vector<Wms_element>& open = layer_stack_.last()->element_stack;
    return !open.empty() && is_layer_text(open.back());
  }
  return !element_stack_.empty() && element_stack_.back() == Wms_element::format;
}

void Wms_capabilities_reader::characters_(const QStringRef& s)
{
  if (!layer_stack_.isEmpty()) {
    Wms_layer_info_internal_impl& layer = *layer_stack_.last();
    if (!layer.element_stack.empty())
      layer.text.append(s);
    // Returning here keeps text inside layers out of the list of map formats.
    return;
  }
  if (!element_stack_.empty() && element_stack_.back() == Wms_element::format && !s.isEmpty() && in_get_map_())
    capabilities_.formats.append(s.toString());
}

// --- Codes and axes ---

int parse_crs_code(const QString& code)
{
  if (code.isEmpty())
    return -1;
  const QString t = code.trimmed();
  const QString upper = t.toUpper();
  if (upper.startsWith(QLatin1String("EPSG:"))) {
    const int n = t.mid(5).toInt();
    // 900913 is an informal number for Web Mercator, so it is mapped to the registered 3857.
    return n == 900913 ? 3857 : n;
  }
  if (upper.startsWith(QLatin1String("CRS:"))) {
    // The CRS codes map to the EPSG ids of the same datums: WGS84, NAD83 and NAD27. CRS:84 and
    // EPSG:4326 give the same id although their axis order differs under 1.3.0, so
    // needs_axis_swap() has to be given the code's text, not this id.
    switch (t.mid(4).toInt()) {
    case 84:
      return 4326;
    case 83:
      return 4269;
    case 27:
      return 4267;
    default:
      return -1;
    }
  }
  return -1;
}

QString crs_code_for(const SpatialReference& sr, const QStringList& supported)
{
  if (sr.isEmpty())
    return QString();
  const QString plain = QStringLiteral("EPSG:") + QString::number(sr.wkid());
  if (supported.isEmpty())
    return plain;
  // Web Mercator goes by several codes, so the first of these that the service lists is used. The
  // comparison is exact, in the spelling of the document.
  if (sr.latestId() == 3857) {
    for (const char* code : {"EPSG:3857", "EPSG:3785", "EPSG:102100"})
      if (supported.contains(QLatin1String(code)))
        return QLatin1String(code);
    return QStringLiteral("EPSG:102113");
  }
  const struct {
    int wkid;
    const char* crs;
  } geographic[] = {{4326, "CRS:84"}, {4269, "CRS:83"}, {4267, "CRS:27"}};
  // The CRS form is preferred when listed, since its axes are longitude first and need no swap.
  // Otherwise 4326 goes out as "EPSG:4326".
  for (const auto& g : geographic) {
    if (sr.wkid() == g.wkid)
      return supported.contains(QLatin1String(g.crs)) ? QString::fromLatin1(g.crs) : plain;
  }
  return plain;
}

bool is_latitude_first(int epsg)
{
  // Both ends of a range belong to it: 4326 lies within 4001 to 4999, 3857 in none. The table is
  // not fully sorted, so the scan cannot stop early or be replaced by a binary search.
  for (const auto& range : latitude_first_ranges)
    if (epsg >= range[0] && epsg <= range[1])
      return true;
  return false;
}

int latitude_first_range_count()
{
  return static_cast<int>(sizeof(latitude_first_ranges) / sizeof(latitude_first_ranges[0]));
}

bool needs_axis_swap(const QString& version, const QString& code)
{
  // Applies to version 1.3.0 alone. There "EPSG:4326" needs the swap, "EPSG:3857" and "CRS:84" do
  // not; under 1.1.1 none does.
  if (version != version_130 || code.size() <= 4)
    return false;
  const QString t = code.trimmed().toUpper();
  if (t.startsWith(QLatin1String("CRS:")) || !t.startsWith(QLatin1String("EPSG:")))
    return false;
  bool ok = false;
  const int n = t.mid(5).toInt(&ok);
  return ok && is_latitude_first(n);
}

// Its own inverse: (40, 10, 50, 20), latitude first, becomes (10, 40, 20, 50), and a second call
// restores it. The reference is kept, except that an empty envelope comes back as a new empty one.
Envelope swap_axes(const Envelope& e)
{
  if (e.isEmpty())
    return Envelope();
  return Envelope(e.yMin(), e.xMin(), e.yMax(), e.xMax(), e.spatialReference());
}

// --- Extents ---

Wms_bounding_box layer_extent(const QStringList& codes, const Wms_layer_ptr& layer, bool descend,
                              const QString& version)
{
  if (codes.isEmpty() || !layer)
    return Wms_bounding_box();
  // Takes the first sub layer, depth first, that has a box; boxes are not united. The codes passed
  // down are those of the caller, not the sub layer's own.
  auto from_sub_layers = [&]() {
    if (descend) {
      for (const Wms_layer_ptr& sub : layer->sub_layers) {
        const Wms_bounding_box b = layer_extent(codes, sub, true, version);
        if (!b.is_empty())
          return b;
      }
    }
    return Wms_bounding_box();
  };
  // The geographic box is preferred over the older LatLonBoundingBox when both are present.
  const Wms_bounding_box* geographic = has_box(layer->geographic_box) ? &*layer->geographic_box
                                       : has_box(layer->lat_lon_box)  ? &*layer->lat_lon_box
                                                                      : nullptr;
  // Web Mercator is tried first when the codes list it. A box in the document under either code is
  // returned unprojected, before one is worked out from the geographic box.
  if (codes.contains(epsg102100) || codes.contains(epsg3857)) {
    if (!layer->bounding_boxes.empty()) {
      for (const Wms_bounding_box& b : layer->bounding_boxes)
        if (b.code == epsg102100 || b.code == epsg3857)
          return b;
      return layer->bounding_boxes.front();
    }
    if (geographic) {
      Wms_bounding_box b;
      b.code = codes.contains(epsg102100) ? epsg102100 : epsg3857;
      b.envelope = project_geographic(geographic->envelope, web_mercator());
      return b;
    }
    return from_sub_layers();
  }
  const Wms_bounding_box* box = !layer->bounding_boxes.empty() ? &layer->bounding_boxes.front() : geographic;
  if (!box)
    return from_sub_layers();
  if (!codes.contains(crs84) && !codes.contains(epsg4326))
    return Wms_bounding_box();
  Wms_bounding_box b;
  b.code = codes.contains(crs84) ? crs84 : epsg4326;
  b.envelope = b.code == epsg4326 && version == version_130 ? swap_axes(box->envelope) : box->envelope;
  return b;
}

void set_layer_spatial_references(const Wms_layer_ptr& root, const QString& version)
{
  // The root's codes serve the whole tree, so without them no layer gets a reference or an extent
  // here.
  if (!root || root->codes.isEmpty())
    return;
  // Most layers of a large document share a handful of codes: each is
  // parsed, and its reference made, once.
  struct Code {
    bool known;
    bool swap;
    SpatialReference sr;
  };
  QHash<QString, Code> codes;
  QVector<Wms_layer_ptr> stack{root};
  while (!stack.isEmpty()) {
    const Wms_layer_ptr layer = stack.takeLast();
    // With descend false a layer gets an extent from its own boxes or none; the sub layers are
    // visited by the loop itself.
    const Wms_bounding_box b = layer_extent(root->codes, layer, false, version);
    if (!b.is_empty()) {
      auto it = codes.find(b.code);
      // The key is the code's text and not its id, because two codes with the same id can differ
      // in the swap.
      if (it == codes.end()) {
        const int id = parse_crs_code(b.code);
        it = codes.insert(
            b.code, {id != -1, needs_axis_swap(version, b.code), id != -1 ? SpatialReference(id) : SpatialReference()});
      }
      // A code that gives no id still yields an extent, just no reference for the layer.
      if (it->known)
        layer->spatial_reference = it->sr;
      layer->extent = it->swap ? swap_axes(b.envelope) : b.envelope;
    }
    for (const Wms_layer_ptr& sub : layer->sub_layers)
      stack.append(sub);
  }
}

// Finds a layer's extent for one code, searching downwards. The code must match a box's code
// exactly; geographic boxes are projected to sr, so sr has to be the reference of that code.
Envelope extent_for_code(const Wms_layer_ptr& layer, const QString& code, const SpatialReference& sr,
                         const QString& version)
{
  if (code.isEmpty() || !layer || layer->is_empty())
    return Envelope();
  // A layer that has boxes but none for this code does not fall back to its geographic box; the
  // search goes on in its sub layers.
  if (!layer->bounding_boxes.empty()) {
    for (const Wms_bounding_box& b : layer->bounding_boxes)
      if (b.code == code)
        return needs_axis_swap(version, code) ? swap_axes(b.envelope) : b.envelope;
  } else if (has_box(layer->geographic_box)) {
    return project_geographic(layer->geographic_box->envelope, sr);
  } else if (has_box(layer->lat_lon_box)) {
    return project_geographic(layer->lat_lon_box->envelope, sr);
  }
  // The first sub layer with a result decides; the extents of its siblings are not added.
  for (const Wms_layer_ptr& sub : layer->sub_layers) {
    const Envelope e = extent_for_code(sub, code, sr, version);
    if (!e.isEmpty())
      return e;
  }
  return Envelope();
}

Envelope capabilities_extent(const Wms_capabilities& capabilities)
{
  if (capabilities.extent.is_empty())
    return Envelope();
  // The kept box is in the document's order, so EPSG:4326 under 1.3.0 is turned here to longitude
  // as x and latitude as y.
  return needs_axis_swap(capabilities.version, capabilities.extent.code) ? swap_axes(capabilities.extent.envelope)
                                                                         : capabilities.extent.envelope;
}

SpatialReference capabilities_spatial_reference(const Wms_capabilities& capabilities)
{
  if (capabilities.extent.is_empty())
    return SpatialReference();
  const int id = parse_crs_code(capabilities.extent.code);
  return id == -1 ? SpatialReference() : SpatialReference(id);
}

} // namespace Gavlin
