// The public image-per-view layer base forwards to its private object.
#include "qt_api/dynamic_layer.h"

#include "dynamic_layer_impl.h"

namespace Gavlin {

DynamicLayer::DynamicLayer(Dynamic_layer_impl* impl, QObject* parent) : Layer(impl, parent) {}

// The map hears of the removal while this class's slots still exist.
DynamicLayer::~DynamicLayer() { leave_map_(); }

Dynamic_layer_impl* DynamicLayer::dynamic_impl() const { return static_cast<Dynamic_layer_impl*>(impl_); }

SpatialReference DynamicLayer::defaultSpatialReference() const { return impl_->default_spatial_reference(); }
double DynamicLayer::resolution() const { return impl_->resolution(); }
void DynamicLayer::refresh() { dynamic_impl()->refresh(); }
float DynamicLayer::brightness() const { return dynamic_impl()->brightness(); }
void DynamicLayer::setBrightness(const float& value) { dynamic_impl()->set_brightness(value); }
float DynamicLayer::contrast() const { return dynamic_impl()->contrast(); }
void DynamicLayer::setContrast(const float& value) { dynamic_impl()->set_contrast(value); }
float DynamicLayer::gamma() const { return dynamic_impl()->gamma(); }
void DynamicLayer::setGamma(const float& value) { dynamic_impl()->set_gamma(value); }

} // namespace Gavlin
