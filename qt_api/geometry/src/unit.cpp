// Public units over the core unit database: an id the database does not
// know leaves the unit without a core, answering -1 and an empty name.
#include "qt_api/geometry/unit.h"

#include "geometry/unit.h"

namespace Gavlin {

Unit::Unit(int wkid, QObject* parent) : Object(parent)
{
  try {
    core_ = Wexo_ostrel::Geometry::Unit::create(wkid);
  } catch (...) {
    core_.reset();
  }
}

Unit::~Unit() = default;

int Unit::wkid() const
{
  return core_ ? core_->get_ID() : -1;
}

QString Unit::displayName() const
{
  return core_ ? QString::fromStdString(core_->get_display_name()) : QString();
}

Unit* Unit::clone(QObject* parent) const
{
  return new Unit(wkid(), parent);
}

}  // namespace Gavlin
