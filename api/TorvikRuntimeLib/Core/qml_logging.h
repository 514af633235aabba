// The plug-in's logging categories, one per area, all under the prefix
// "Torvik.Runtime" that the filter rules switch as a whole.
#pragma once

#include <QLoggingCategory>

const QLoggingCategory& QML_PLUGIN();
const QLoggingCategory& QML_CORE();
const QLoggingCategory& QML_GEOMETRY();
const QLoggingCategory& QML_FEATURE();
const QLoggingCategory& QML_GEODATABASE();
const QLoggingCategory& QML_MAP();
const QLoggingCategory& QML_LAYER();
const QLoggingCategory& QML_PORTAL();
const QLoggingCategory& QML_TN();
const QLoggingCategory& QML_GEOCODE();
const QLoggingCategory& QML_UTILITY();
const QLoggingCategory& QML_TASK();
const QLoggingCategory& QML_SYMBOLOGY();
const QLoggingCategory& QML_MODEL();
