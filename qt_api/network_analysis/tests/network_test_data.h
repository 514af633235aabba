// The recorded answers and layer descriptions of tests/data.
#pragma once
#include "test_data_dir.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

inline QString network_test_data(const char* name)
{
  QFile file(QStringLiteral(NETWORK_ANALYSIS_TEST_DATA "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}
