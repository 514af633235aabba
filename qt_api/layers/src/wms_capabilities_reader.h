// Reads a WMS capabilities document (versions 1.0.0 to 1.3.0) in one pass
// of Qt's pull parser into the service's formats, version and codes and a
// tree of its Layer elements, then works out the service extent and each
// layer's spatial reference and extent. Also the small functions the WMS
// layer shares: codes to well-known ids and back, and the latitude-first
// axis order of version 1.3.0.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "qt_api/envelope.h"
#include "qt_api/spatial_reference.h"

namespace Gavlin {

// The elements the walk tells apart; every other name is "other". Kept as
// small codes on the open-element stacks so that no name is copied.
enum class Wms_element : std::uint8_t;

struct Wms_bounding_box {
  Envelope envelope;
  QString code;
  bool is_empty() const { return envelope.isEmpty() && code.isEmpty(); }
};

struct Wms_layer_info_internal_impl {
  QString name;
  QString title;
  QString legend_url;
  Envelope extent;
  SpatialReference spatial_reference;
  double west;
  double east;
  double south;
  double north;
  QStringList codes;
  std::vector<Wms_bounding_box> bounding_boxes;
  // Absent until the layer gives one: a large document makes no empty
  // envelopes for the layers without.
  std::optional<Wms_bounding_box> geographic_box;
  std::optional<Wms_bounding_box> lat_lon_box;
  QList<std::shared_ptr<Wms_layer_info_internal_impl>> sub_layers;
  // While reading: the elements open inside this layer (its own Layer
  // element not counted) and the text gathered for the innermost one.
  std::vector<Wms_element> element_stack;
  QString text;

  Wms_layer_info_internal_impl();
  bool is_empty() const;
};

using Wms_layer_ptr = std::shared_ptr<Wms_layer_info_internal_impl>;

class Wms_capabilities {
public:
  Wms_capabilities();

  Wms_layer_ptr root_layer;
  Wms_bounding_box extent;
  QStringList formats;
  QString version;
  // Whether the document's root element was a capabilities element.
  bool is_capabilities = false;

  // The root layer's codes when none were set.
  QStringList supported_codes();
  void set_supported_codes(const QStringList& codes) { supported_codes_ = codes; }

private:
  QStringList supported_codes_;
};

class Wms_capabilities_reader {
public:
  // Layer elements nested deeper are ignored with their content: a hostile
  // document cannot make the later walks over the tree recurse without
  // bound.
  static constexpr int max_layer_depth = 64;

  void read_capabilities(const QString& text);
  const Wms_capabilities& capabilities() const { return capabilities_; }

private:
  // The reader stands on the start element; name is its name as compared.
  void start_element_(Wms_element element, const QXmlStreamReader& xml, const QStringRef& name);
  void end_element_();
  void characters_(const QStringRef& text);
  bool wants_text_() const;
  bool in_get_map_() const;

  QString text_;
  Wms_layer_ptr root_layer_ = std::make_shared<Wms_layer_info_internal_impl>();
  Wms_capabilities capabilities_;
  std::vector<Wms_element> element_stack_;
  QVector<Wms_layer_ptr> layer_stack_;
  bool in_format_ = false;
  // Open elements of an ignored too-deep layer, the layer included.
  int skipped_depth_ = 0;
};

int parse_crs_code(const QString& code);
QString crs_code_for(const SpatialReference& sr, const QStringList& supported);
bool needs_axis_swap(const QString& version, const QString& code);
// Whether an EPSG number comes latitude first in version 1.3.0.
bool is_latitude_first(int epsg);
// How many ranges the latitude-first table holds.
int latitude_first_range_count();
Envelope swap_axes(const Envelope& envelope);
Wms_bounding_box layer_extent(const QStringList& codes, const Wms_layer_ptr& layer, bool descend,
                              const QString& version);
void set_layer_spatial_references(const Wms_layer_ptr& root, const QString& version);
Envelope extent_for_code(const Wms_layer_ptr& layer, const QString& code, const SpatialReference& sr,
                         const QString& version);
Envelope capabilities_extent(const Wms_capabilities& capabilities);
SpatialReference capabilities_spatial_reference(const Wms_capabilities& capabilities);

} // namespace Gavlin
