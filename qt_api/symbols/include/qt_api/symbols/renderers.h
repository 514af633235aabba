// Every public renderer class, for callers that read renderers of any kind.
#pragma once

#include "qt_api/symbols/class_breaks_renderer.h"
#include "qt_api/symbols/dictionary_renderer.h"
#include "qt_api/symbols/renderer.h"
#include "qt_api/symbols/unique_value_renderer.h"
