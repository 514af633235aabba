// Names from outside (ids, keys, user, group and folder names, and the
// thumbnail and resource names a portal answers with) as parts of a URL
// path. Each is percent-encoded on its own, so a "/", "?", "#" or "%" in
// it stays part of the name instead of changing which path is asked for.
// The operations and the records' thumbnail URLs build their paths with
// these, so both ask for the same thing.
#pragma once

#include <QString>

namespace Gavlin {

// "/" and name as one path segment.
QString path_segment(const QString& name);

// A relative name the portal gives in pieces (a thumbnail such as
// "thumbnail/roads.png") as "/" and its segments, each encoded on its own.
QString path_segments(const QString& name);

// True when path holds a "." or ".." segment: servers and proxies resolve
// those before they look the path up, so such a path points elsewhere.
bool has_dot_segment(const QString& path);

} // namespace Gavlin
