// The utility library's own logging category, so that applications can
// switch its messages apart from the wrappers' categories.
#pragma once

#include <QLoggingCategory>

const QLoggingCategory& CATEGORY_UTILITY();
