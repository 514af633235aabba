// Making a value object by its data type name, for the response reader and
// for task descriptions, which name their parameters' types the same way.
#pragma once

#include <QString>

class QObject;

namespace Gavlin {

class GPParameter;

// Exact, case-sensitive names; null for any other.
GPParameter* create_gp_value(const QString& data_type, const QString& param_name, QObject* parent);

} // namespace Gavlin
