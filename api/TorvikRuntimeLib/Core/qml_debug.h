// The switch of the plug-in's own logging: every "Torvik.Runtime" category
// on or off at once, and the rules an application keeps in its
// QtProject/qtlogging.ini.
#pragma once

class QmlDebug {
public:
  QmlDebug() = delete;
  static void setAllEnabled(bool enabled);
  static void loadFilterRules();
};
