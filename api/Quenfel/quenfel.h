// The QML extension plug-in of the module "Torvik.Runtime": registers the
// module's types once per process and prepares each engine that imports it.
#pragma once

#include <QQmlExtensionPlugin>

class Quenfel : public QQmlExtensionPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid FILE "quenfel.json")

public:
  void registerTypes(const char* uri) override;
  void initializeEngine(QQmlEngine* engine, const char* uri) override;
};
