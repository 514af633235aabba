// QML's straight segment.
#pragma once

#include "qml_segment.h"

// Holds a line by value and hands it out as a segment by reference, so code that knows only the
// base works on this line.
class QmlLine : public QmlSegment {
  Q_OBJECT
  Q_PROPERTY(bool isCurve READ isCurve CONSTANT)

public:
  explicit QmlLine(QObject* parent = nullptr);
  QmlLine(const Gavlin::Line& line, QObject* parent);

  const Gavlin::Segment& rtSegment() const override { return line_; }
  Gavlin::Segment& rtSegment() override { return line_; }
  bool isCurve() const { return line_.isCurve(); }

private:
  Gavlin::Line line_;
};
