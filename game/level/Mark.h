#pragma once
// Mark: the outline of one difference zone on one picture. Its line (points in picture units with
// the origin at the picture's centre) stays at width 0 until the zone is found; a hint that
// reaches it plays the sparkle (the particle system on the object's first child), which runs
// around the outline until the zone is found or the outline is destroyed.
//
// Made by MarksController from its outline template: a LineRenderer on the object and a first
// child carrying a ParticleSystem. The points are set right after the object is made; the mark
// takes its parts and its start point (the leftmost point) at its first frame. Main thread only.

#include "game/level/ILevelController.h"
#include "game/level/SceneLink.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Vector2.h"

#include <vector>

class Mark : public Corvel::Component {
public:
    static constexpr float SPARKLE_SECONDS_PER_UNIT = 0.003f;  // the sparkle's speed, scaled time
    static constexpr float SHOWN_Z = -1;  // a hinted or found outline comes in front
    // An outline with more points than this was closed on itself (its last point repeats point 0).
    static constexpr int CLOSED_OUTLINE_MIN_POINTS = 5;

    int index = 0;  // the zone's index
    // Width of a found outline, in the outline's own units: the template sets it for its scale
    // (1 stays a hairline at picture units).
    float shownWidth = 1;
    // Hears that the zone is found (its HintUsed): set by MarksController when it makes the
    // outline, else found at the first frame.
    SceneLink<ILevelController> levelController;
    Corvel::Ref<Corvel::GameObject> child;            // the first child: the sparkle's place
    std::vector<Corvel::Vector2> initialPositions;   // the outline's points at its first frame

    bool IsClicked() const { return isClicked_; }
    bool IsHintClicked() const { return isHintClicked_; }
    bool IsHintActivated() const { return isHintActivated_; }
    Corvel::Vector3 StartPoint() const { return startPoint_; }
    int StartPointIndex() const { return startPointIndex_; }

    // The zone was found: the outline shows and the sparkle stops.
    void ShowMark();
    // A hint arrived: the sparkle plays and starts running around the outline.
    void ShowHint();
    // Found and hint closed, without showing the line.
    void Init();
    void SetStartPoint();
    // The point with the smallest x (the first of equals) and its position; (0, 0, 0) and 0 for a
    // line without points.
    static void FindStartPoint(const Corvel::LineRenderer& line, Corvel::Vector3& point, int& pointIndex);
    // The sparkle's run around the outline.
    Corvel::Routine HintRoutine();

protected:
    void Start() override;

private:
    // Takes the line, the first child and its sparkle (once).
    void TakeParts();
    void SetLocalZ(float z);

    bool isClicked_ = false, isHintClicked_ = false, isHintActivated_ = false;
    bool partsTaken_ = false;
    Corvel::Ref<Corvel::LineRenderer> lineRenderer_;
    Corvel::Ref<Corvel::ParticleSystem> hintEffect_;
    Corvel::Vector3 startPoint_;
    int startPointIndex_ = 0;
};
