// WMS layers of a capabilities document as public objects.
#include "qt_api/wms_layer_info.h"

#include "wms_layer_info_impl.h"

namespace Gavlin {

Wms_layer_info_impl* Wms_layer_info_impl::copy() const
{
  auto* c = new Wms_layer_info_impl();
  c->layer_id = layer_id;
  c->name = name;
  c->max_scale = max_scale;
  c->min_scale = min_scale;
  c->visible = visible;
  c->url = url;
  c->geometry_type = geometry_type;
  c->title = title;
  c->legend_url = legend_url;
  c->sub_layers = sub_layers;
  c->extent = extent;
  c->spatial_reference = spatial_reference;
  return c;
}

WmsLayerInfo::WmsLayerInfo(QObject* parent) : WmsLayerInfo(new Wms_layer_info_impl(), parent) {}
WmsLayerInfo::WmsLayerInfo(Map_service_layer_info_impl* impl, QObject* parent) : MapServiceLayerInfo(impl, parent) {}
WmsLayerInfo::~WmsLayerInfo() = default;

Wms_layer_info_impl* WmsLayerInfo::getImpl() const
{
  return static_cast<Wms_layer_info_impl*>(MapServiceLayerInfo::getImpl());
}

QString WmsLayerInfo::name() const { return getImpl()->name; }
QString WmsLayerInfo::title() const { return getImpl()->title; }
QString WmsLayerInfo::legendURL() const { return getImpl()->legend_url; }
Envelope WmsLayerInfo::extent() const { return getImpl()->extent; }
SpatialReference WmsLayerInfo::spatialReference() const { return getImpl()->spatial_reference; }

QList<WmsLayerInfo*> WmsLayerInfo::subLayers() const
{
  QList<WmsLayerInfo*> list;
  for (const QPointer<WmsLayerInfo>& sub : getImpl()->sub_layers)
    list.append(sub);
  return list;
}

WmsLayerInfo* WmsLayerInfo::subLayer(const QString& name) const
{
  for (WmsLayerInfo* sub : subLayers())
    if (sub && sub->name() == name)
      return sub;
  return nullptr;
}

WmsLayerInfo* WmsLayerInfo::clone(QObject* parent) const { return new WmsLayerInfo(getImpl()->copy(), parent); }

} // namespace Gavlin
