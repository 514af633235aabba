// Between the application's attribute values (QVariant) and the engine's
// (Variant), wherever graphics and features meet the core.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "qt_api/internal/container_graphic.h"
#include "map_renderer/variant.h"

namespace Gavlin {

Wexo_ostrel::Map_renderer::Variant to_core_value(const QVariant& value);
// An invalid QVariant for unknown, empty and null values.
QVariant from_core_value(const Wexo_ostrel::Map_renderer::Variant& value);

Container_graphic::Attributes to_core_attributes(const QVariantMap& attributes);
QVariantMap from_core_attributes(const Container_graphic::Attributes& attributes);

} // namespace Gavlin
