// The subtypes of a feature-service layer and the templates it offers for
// new features, as the layer's "types" and "templates" give them: a type's
// id, name, per-field domains and templates; a template's name,
// description, drawing tool and the attribute values a new feature starts
// with.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>

#include "qt_api/field.h"
#include "qt_api/value_record.h"

namespace Gavlin {

enum class DrawingTool {
  AutoCompletePolygon = 0,
  Circle = 1,
  DownArrow = 2,
  Ellipse = 3,
  Freehand = 4,
  LeftArrow = 5,
  Line = 6,
  NoTool = 7,
  Point = 8,
  Polygon = 9,
  Rectangle = 10,
  RightArrow = 11,
  Text = 12,
  Triangle = 13,
  UpArrow = 14
};

// "wexoFeatureEditToolFreehand" and so on: case-sensitive, NoTool for any
// other text; NoTool and values outside the enumeration are written
// "wexoFeatureEditToolNone".
DrawingTool drawing_tool_from_name(const QString& name);
QString drawing_tool_name(DrawingTool tool);

struct Feature_template_impl;

class FeatureTemplate {
public:
  FeatureTemplate();
  FeatureTemplate(const QString& name, const QString& description, const QMap<QString, QVariant>& prototype,
                  const DrawingTool& drawingTool);
  FeatureTemplate(const FeatureTemplate& other);
  FeatureTemplate(FeatureTemplate&& other) noexcept;
  FeatureTemplate& operator=(const FeatureTemplate& other);
  FeatureTemplate& operator=(FeatureTemplate&& other) noexcept;
  ~FeatureTemplate();

  // The prototype is a feature object; its attributes become the
  // prototype, read as a feature's are.
  void fromJson(const QString& json);
  // "prototype" is a JSON string holding the attributes' object text.
  QString toJson() const;

  QString name() const;
  QString description() const;
  QMap<QString, QVariant> prototype() const;
  DrawingTool drawingTool() const;
  bool isEmpty() const;
  void clear();

private:
  Value_record<Feature_template_impl> impl_;
};

class Feature_type_impl;

class FeatureType {
public:
  FeatureType();
  // Both keep the domain pointers as given: no clone, no new parent.
  FeatureType(const QString& id, const QString& name, const QMap<QString, Domain*>& domains);
  FeatureType(const QString& id, const QString& name, const QList<FeatureTemplate>& templates);
  // Copies hold clones of the domains, parented to the copy; fields without
  // a domain are left out.
  FeatureType(const FeatureType& other);
  FeatureType(FeatureType&& other) noexcept;
  FeatureType& operator=(const FeatureType& other);
  FeatureType& operator=(FeatureType&& other) noexcept;
  ~FeatureType();

  void fromJson(const QString& json);
  // "domains" (field name to {"name": domain name}) and "templates" are
  // JSON strings holding their text.
  QString toJson() const;
  QString toString() const;

  // The service's numeric or text id, as text.
  QString featureTypeId() const;
  QString name() const;
  // A field whose domain object was empty maps to null.
  QMap<QString, Domain*> domains() const;
  QList<FeatureTemplate> templates() const;
  bool isEmpty() const;
  void clear();

private:
  std::shared_ptr<Feature_type_impl> impl_;
};

} // namespace Gavlin
