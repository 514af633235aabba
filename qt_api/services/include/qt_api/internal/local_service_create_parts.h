// What the geoprocessing and geocode services' create exchange shares: the
// file path they send, made absolute but left as written, and the service
// URL taken from the create answer's end points of their own type.
#pragma once

#include "qt_api/internal/local_service_impl.h"

#include <QString>

namespace Gavlin {

// Relative paths are put after the process's current directory; ".." and
// symbolic links stay for the local server to resolve.
QString absolute_file_path(const QString& path);

// The local server's base URL followed by the URL part of the last end
// point whose type equals the given type (case-sensitive); empty when there
// is none.
QString end_point_url(const Create_service_response& response, const QString& type, const QString& base_url);

} // namespace Gavlin
