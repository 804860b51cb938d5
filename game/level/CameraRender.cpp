/*
 * Creates two textures and makes each both a camera's target and a raw image's source, so the
 * image shows what the camera draws.
 */
#include "game/level/CameraRender.h"

namespace {
// A missing camera or image is skipped and the other still gets the texture.
void Attach(Corvel::Camera* cam, Corvel::RawImage* raw, const std::shared_ptr<Corvel::RenderTexture>& texture) {
    if (cam) cam->targetTexture = texture;
    if (raw) raw->texture = texture;
}
}  // namespace

void CameraRender::Start() {
    texture1 = std::make_shared<Corvel::RenderTexture>(TEXTURE_WIDTH, TEXTURE_HEIGHT, 0);
    texture2 = std::make_shared<Corvel::RenderTexture>(TEXTURE_WIDTH, TEXTURE_HEIGHT, 0);
    Attach(cam1.Get(), raw1.Get(), texture1);
    Attach(cam2.Get(), raw2.Get(), texture2);
}
