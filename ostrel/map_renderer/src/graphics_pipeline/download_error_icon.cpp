// The picture the pipeline shows in place of a symbol whose picture could
// not be downloaded: a 32 x 32 PNG (a red disc with a white cross), kept as
// Base64 text so that it decodes through the same path as pictures that
// arrive from services.
#include "graphics_pipeline/download_error_icon.h"

namespace Wexo_ostrel {
namespace Map_renderer {

const char* const c_image_download_error_icon =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAnElEQVR42tWXyxGAIAxEqYT+"
    "S7ErPXnxg7shcZfMeIu8NxMC"
    "obWVYut9Rz4JtERmFj4lkQUPSWTDKYkqOCRRDR9KjH44AwUg+bDANVD4V35YYLQok0vVHlmYgd8kmLo+"
    "ASJwWuANFIWHBBCJ"
    "UDuyfZwBX1dAWgLpJpS2YflBJD+KrS+j365j+UBiMZJZDKUWY7nFw8TiaWbxOK2OA1eY1WvTW5KBAAAAAElFTkSuQmCC";

} // namespace Map_renderer
} // namespace Wexo_ostrel
