// Every public symbol kind, for callers that hand symbols of any kind on.
#pragma once

#include "qt_api/symbols/multi_layer_symbol.h"
#include "qt_api/symbols/picture_marker_symbol.h"
#include "qt_api/symbols/simple_symbols.h"
#include "qt_api/symbols/symbol.h"
#include "qt_api/symbols/text_symbol.h"
