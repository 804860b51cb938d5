#pragma once
// LevelViewMarks: the window's stand-in for the marks until the marks component joins the scene:
// a ring over each picture around a hinted zone (gold) and a found zone (green), shown while the
// view is at 100 % (the rings sit on the picture images, not in the filmed world), and the close
// of a found zone's hint that the marks owe the level controller.

#include "game/level/IMarksController.h"
#include "game/level/LevelController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/RawImage.h"

#include <array>
#include <vector>

class LevelViewMarks : public Corvel::Component, public IMarksController {
public:
    Corvel::Ref<LevelController> levelController;
    std::array<Corvel::Ref<Corvel::RawImage>, 2> pictures;
    Corvel::Ref<Corvel::Camera> cam1;

    void ShowMark(int shapeIndex) override;
    void ShowHint(int zoneIndex) override;
    // The rings of the running level (two per marked zone).
    std::size_t RingCount() const { return rings_.size(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Ring(int zone, Corvel::Color color);
    void Clear();
    void HandleOnLevelEnded(bool) { Clear(); }
    void HandleOnLevelChanged() { Clear(); }
    struct Entry {
        int zone;
        Corvel::Ref<Corvel::GameObject> ring;
    };
    std::vector<Entry> rings_;
};
