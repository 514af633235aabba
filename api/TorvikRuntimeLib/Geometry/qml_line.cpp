// A straight segment: the segment's properties over a Line value.
#include "qml_line.h"

QmlLine::QmlLine(QObject* parent) : QmlSegment(parent) {}

QmlLine::QmlLine(const Gavlin::Line& line, QObject* parent) : QmlSegment(parent), line_(line) {}
