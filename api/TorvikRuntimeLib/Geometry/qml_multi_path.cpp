// Edits go to the held multipath and are announced. The public multipath
// lets the core's exceptions through for negative vertex indexes, for
// closing an empty geometry and for reading a vertex the core holds as an
// empty point (a script may write NaN coordinates); a QML call must never
// throw, so edits catch them and reads answer an empty point for a
// negative index, and for a vertex the core refuses, with a warning.
#include "qml_multi_path.h"

#include "qml_envelope.h"
#include "qml_line.h"
#include "qml_point.h"

#include <TorvikRuntimeLib/Core/qml_logging.h>

#include <exception>

// Puts vertex reads and edits of a multipath behind two helpers, with the multipath itself
// supplied by the subclass. Reads go through readVertex_, and those that answer a point wrap it in
// a new object. Edits turn away null wrappers first, then run as a lambda inside edit_, which
// emits geometryChanged once the lambda has returned.
QmlMultiPath::QmlMultiPath(QObject* parent) : QmlGeometry(parent) {}

void QmlMultiPath::edit_(const char* operation, const std::function<void(Gavlin::MultiPath&)>& edit)
{
  try {
    // The subclass returns its own value by reference, so the lambda changes the held polygon or
    // polyline in place.
    edit(rtMultiPath());
  } catch (const std::exception& e) {
    qCWarning(QML_GEOMETRY) << Q_FUNC_INFO << objectType(this) << operation << "refused:" << e.what();
    // Leaves before the signal: an edit that threw is logged but not announced.
    return;
  }
  // Stands outside the try, so an exception from a connected handler is not logged as a refused
  // edit. An edit that the core ignores without throwing is announced too.
  emit geometryChanged();
}

// Value cannot be deduced from the arguments, so callers name it, while Read comes from the
// lambda. The body is in this .cpp, so a use from another file would not link.
template <typename Value, typename Read>
Value QmlMultiPath::readVertex_(const char* operation, int index, Read read) const
{
  // point(-1) returns here without a log line, while a vertex the core throws on goes through the
  // catch below and leaves a warning.
  if (index < 0)
    return Value();
  try {
    // In a const method this picks the const overload, so a read cannot call the multipath's
    // editing methods.
    return read(rtMultiPath());
  } catch (const std::exception& e) {
    qCWarning(QML_GEOMETRY) << Q_FUNC_INFO << objectType(this) << operation << "of vertex" << index
                            << "refused:" << e.what();
    return Value();
  }
}

QmlPoint* QmlMultiPath::point(int index) const
{
  // Each call makes a new wrapper, so two reads of the same vertex give two different objects.
  return engineOwned(new QmlPoint(
      readVertex_<Gavlin::Point>("point", index, [index](const Gavlin::MultiPath& path) { return path.point(index); }),
      nullptr));
}

QmlPoint* QmlMultiPath::xy(int index) const
{
  return engineOwned(new QmlPoint(
      readVertex_<Gavlin::Point>("xy", index, [index](const Gavlin::MultiPath& path) { return path.getXY(index); }),
      nullptr));
}

QmlPoint* QmlMultiPath::xyz(int index) const
{
  return engineOwned(new QmlPoint(
      readVertex_<Gavlin::Point>("xyz", index, [index](const Gavlin::MultiPath& path) { return path.xyz(index); }),
      nullptr));
}

QPointF QmlMultiPath::qpoint(int index) const
{
  // The empty value here is QPointF(), which is (0, 0): qpoint(-1) looks the same as a vertex at
  // the origin.
  return readVertex_<QPointF>("qpoint", index, [index](const Gavlin::MultiPath& path) { return path.Qpoint(index); });
}

QPointF QmlMultiPath::qxy(int index) const
{
  return readVertex_<QPointF>("qxy", index, [index](const Gavlin::MultiPath& path) { return path.qxy(index); });
}

void QmlMultiPath::setPoint(int index, QmlPoint* point)
{
  // The test comes before the lambda dereferences point, and a null ends the call with no
  // geometryChanged.
  if (!isNullArgument_(point, "setPoint"))
    edit_("setPoint", [&](Gavlin::MultiPath& path) { path.setPoint(index, point->rtPoint()); });
}

void QmlMultiPath::setXYZ(int index, QmlPoint* point)
{
  if (!isNullArgument_(point, "setXYZ"))
    edit_("setXYZ", [&](Gavlin::MultiPath& path) { path.setXYZ(index, point->rtPoint()); });
}

void QmlMultiPath::add(QmlMultiPath* sourcePath, bool reversePaths)
{
  if (isNullArgument_(sourcePath, "add"))
    return;
  // Copies: a path added to itself must not read what it writes.
  const Gavlin::MultiPath source(sourcePath->rtMultiPath());
  edit_("add", [&](Gavlin::MultiPath& path) { path.add(source, reversePaths); });
}

void QmlMultiPath::addPath(QmlMultiPath* sourcePath, int sourcePathIndex, bool forward)
{
  if (isNullArgument_(sourcePath, "addPath"))
    return;
  // Copied for the same reason as in add: sourcePath may be this very object.
  const Gavlin::MultiPath source(sourcePath->rtMultiPath());
  edit_("addPath", [&](Gavlin::MultiPath& path) { path.addPath(source, sourcePathIndex, forward); });
}

void QmlMultiPath::addEnvelope(QmlEnvelope* envelope, bool reverse)
{
  // No copy is needed as in add, because an envelope wrapper cannot be the multipath being edited.
  if (!isNullArgument_(envelope, "addEnvelope"))
    edit_("addEnvelope", [&](Gavlin::MultiPath& path) { path.addEnvelope(envelope->rtEnvelope(), reverse); });
}

void QmlMultiPath::addSegment(QmlSegment* segment, bool startNewPath)
{
  // rtSegment() is virtual, so the segment passed on is the one the concrete wrapper holds, such
  // as the line of a QmlLine.
  if (!isNullArgument_(segment, "addSegment"))
    edit_("addSegment", [&](Gavlin::MultiPath& path) { path.addSegment(segment->rtSegment(), startNewPath); });
}

void QmlMultiPath::reversePath(int pathIndex)
{
  // Capturing by reference is sound because edit_ runs the lambda before it returns; an edit kept
  // for later would need copies.
  edit_("reversePath", [&](Gavlin::MultiPath& path) { path.reversePath(pathIndex); });
}

void QmlMultiPath::reverseAllPaths()
{
  edit_("reverseAllPaths", [](Gavlin::MultiPath& path) { path.reverseAllPaths(); });
}

void QmlMultiPath::removePath(int pathIndex)
{
  edit_("removePath", [&](Gavlin::MultiPath& path) { path.removePath(pathIndex); });
}

void QmlMultiPath::removePoint(int pathIndex, int pointIndex)
{
  edit_("removePoint", [&](Gavlin::MultiPath& path) { path.removePoint(pathIndex, pointIndex); });
}

void QmlMultiPath::startPath(double x, double y)
{
  edit_("startPath", [&](Gavlin::MultiPath& path) { path.startPath(x, y); });
}

void QmlMultiPath::startPath(QmlPoint* point)
{
  if (!isNullArgument_(point, "startPath"))
    edit_("startPath", [&](Gavlin::MultiPath& path) { path.startPath(point->rtPoint()); });
}

void QmlMultiPath::lineTo(double x, double y)
{
  edit_("lineTo", [&](Gavlin::MultiPath& path) { path.lineTo(x, y); });
}

void QmlMultiPath::lineTo(QmlPoint* point)
{
  if (!isNullArgument_(point, "lineTo"))
    edit_("lineTo", [&](Gavlin::MultiPath& path) { path.lineTo(point->rtPoint()); });
}

void QmlMultiPath::closeAllPaths()
{
  edit_("closeAllPaths", [](Gavlin::MultiPath& path) { path.closeAllPaths(); });
}

void QmlMultiPath::closePathWithLine()
{
  edit_("closePathWithLine", [](Gavlin::MultiPath& path) { path.closePathWithLine(); });
}

void QmlMultiPath::insertPath(int pathIndex, QmlMultiPath* sourcePath, int sourcePathIndex, bool forward)
{
  if (isNullArgument_(sourcePath, "insertPath"))
    return;
  // Inserting a multipath into itself would shift the paths still being read, so the source is
  // copied before the edit starts.
  const Gavlin::MultiPath source(sourcePath->rtMultiPath());
  edit_("insertPath", [&](Gavlin::MultiPath& path) { path.insertPath(pathIndex, source, sourcePathIndex, forward); });
}

void QmlMultiPath::insertPoints(int pathIndex, int beforePointIndex, QmlMultiPath* sourcePath, int sourcePathIndex,
                                int sourcePointIndexFrom, int sourcePointCount, bool forward)
{
  if (isNullArgument_(sourcePath, "insertPoints"))
    return;
  // The copy also keeps the source indexes meaningful: they refer to the source as it was before
  // this insertion.
  const Gavlin::MultiPath source(sourcePath->rtMultiPath());
  edit_("insertPoints", [&](Gavlin::MultiPath& path) {
    path.insertPoints(pathIndex, beforePointIndex, source, sourcePathIndex, sourcePointIndexFrom, sourcePointCount,
                      forward);
  });
}

void QmlMultiPath::insertPoint(int pathIndex, int beforePointIndex, QmlPoint* point)
{
  if (!isNullArgument_(point, "insertPoint"))
    edit_("insertPoint",
          [&](Gavlin::MultiPath& path) { path.insertPoint(pathIndex, beforePointIndex, point->rtPoint()); });
}
