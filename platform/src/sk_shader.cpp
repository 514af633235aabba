// Bitmap shaders keep a share of the bitmap's pixels, so the bitmap may be
// dropped by its owner while a paint still fills with it.
#include "platform/sk_shader.h"

std::shared_ptr<SkShader> SkShader::CreateBitmapShader(const SkBitmap& bitmap, TileMode x,
                                                       TileMode y)
{
  if (bitmap.isNull() || bitmap.empty() || bitmap.config() != SkBitmap::kARGB_8888_Config)
    return nullptr;
  return std::shared_ptr<SkShader>(new SkShader(bitmap, x, y));
}
