// The fixture of the wrapper tests: an engine with the plug-in loaded and
// its logging on, objects declared from QML text and expressions evaluated
// with an object in scope.
#pragma once

#include "quenfel_test_support.h"

#include <TorvikRuntimeLib/Core/qml_debug.h>

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace Quenfel_test {

class Declaring_test : public ::testing::Test {
protected:
  void SetUp() override { load_plugin_with_logging(*engine_); }
  void TearDown() override { QmlDebug::setAllEnabled(false); }

  // The object `body` declares under `imports_`, as T (null, with a failure,
  // when it cannot be made).
  template <typename T>
  std::unique_ptr<T> declare(const QString& body)
  {
    QString errors;
    QObject* object = create(*engine_, imports_ + body, &errors);
    EXPECT_TRUE(object) << errors.toStdString();
    return std::unique_ptr<T>(qobject_cast<T*>(object));
  }
  QVariant eval(QObject* scope, const char* script)
  {
    QString error;
    const QVariant value = evaluate(*engine_, scope, QString::fromLatin1(script), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return value;
  }

  std::unique_ptr<QQmlEngine> engine_ = make_engine();
  QString imports_ = QStringLiteral("import QtQuick 2.15\nimport Torvik.Runtime 10.26\n");
};

} // namespace Quenfel_test
