// The embedded picture shown for a symbol picture that failed to download.
#pragma once

namespace Wexo_ostrel {
namespace Map_renderer {

// Base64 text of a 32 x 32 PNG.
extern const char* const c_image_download_error_icon;

} // namespace Map_renderer
} // namespace Wexo_ostrel
