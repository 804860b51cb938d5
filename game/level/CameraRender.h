#pragma once
// CameraRender: gives the picture view's two cameras their render textures (800 x 500, no depth
// buffer) at start, and shows each on its raw image: camera 1 on raw image 1, camera 2 on 2.

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"
#include "platform/ui/RawImage.h"

#include <memory>

class CameraRender : public Corvel::Component {
public:
    static constexpr int TEXTURE_WIDTH = 800, TEXTURE_HEIGHT = 500;

    Corvel::Ref<Corvel::Camera> cam1, cam2;
    Corvel::Ref<Corvel::RawImage> raw1, raw2;
    std::shared_ptr<Corvel::RenderTexture> texture1, texture2;

protected:
    void Start() override;
};
