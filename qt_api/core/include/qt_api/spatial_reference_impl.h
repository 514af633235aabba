// The implementation behind a public spatial reference: the shared core
// reference and its unit, either the one the reference was made with (the
// caller's, watched so that its deletion leaves no dangling pointer) or the
// one made on first request (a Qt child of this object).
#pragma once

#include "qt_api/object.h"
#include "qt_api/unit.h"

#include <QPointer>

#include <memory>

namespace Wexo_ostrel {
namespace Geometry {
class Spatial_reference;
}
} // namespace Wexo_ostrel

namespace Gavlin {

class Spatial_reference_impl : public Object_impl {
  Q_OBJECT
public:
  Spatial_reference_impl() = default;
  explicit Spatial_reference_impl(std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> core)
      : core(std::move(core))
  {
  }

  std::shared_ptr<Wexo_ostrel::Geometry::Spatial_reference> core;
  QPointer<Unit> unit;
  // The well-known id asked for when no reference has it (0 otherwise):
  // such a reference is empty, yet an operation given it can tell the
  // caller's mistake from no reference at all.
  int unknown_wkid = 0;
};

} // namespace Gavlin
