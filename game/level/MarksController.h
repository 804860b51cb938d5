#pragma once
// MarksController: the outlines (marks) of the running level's zones, two per zone (entry 2i is
// zone i on picture 1, entry 2i + 1 on picture 2), and the hint's flight: a particle per picture
// flies from the hint button to the zone's outline along a path bowed sideways, then the
// outline's sparkle runs until the zone is found.
//
// Scene set-up: set the fields marked scene-set on an inactive object, then activate it; at
// creation (Awake) it finds the level controller and the level sequencer through their
// interfaces and subscribes to the controller's OnLevelEnded, OnLevelReloaded and OnLevelExit,
// which remove the marks. OnLevelLoaded is bound to the "OnLevelLoaded" game event. Main thread
// only.

#include "game/level/ILevelController.h"
#include "game/level/ILevelLoader.h"
#include "game/level/IMarksController.h"
#include "game/level/Level.h"
#include "game/level/Mark.h"
#include "game/level/SceneLink.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"

#include <memory>
#include <vector>

class MarksController : public Corvel::Component, public IMarksController {
public:
    static constexpr float PICTURE_CENTER_X = 400, PICTURE_CENTER_Y = 250;
    static constexpr float SIMPLIFY_TOLERANCE = 1;  // picture units
    // An outline keeping more points than this after simplification is closed on itself.
    static constexpr int CLOSE_OUTLINE_MIN_POINTS = Mark::CLOSED_OUTLINE_MIN_POINTS;
    // The flight: bowed 200 units towards smaller x at its middle, at 2500 units per second of
    // scaled time, in legs of 0.1 of the way while t < 1.1 (eleven legs with float steps).
    static constexpr float FLIGHT_HEIGHT = -200;
    static constexpr float FLIGHT_SECONDS_PER_UNIT = 0.0004f;
    static constexpr float FLIGHT_STEP = 0.1f;
    static constexpr float FLIGHT_END = 1.1f;
    static constexpr float FLIGHT_Z = -10;  // the flight particles stay in front
    static constexpr double PARTICLE_LINGER_SECONDS = 2;  // after arrival, scaled time

    // ---- scene-set
    Corvel::ObjectTemplate markTemplate;     // a LineRenderer whose first child has the sparkle
    Corvel::Ref<Corvel::GameObject> pic1, pic2;  // marks go here: picture units, origin at the centre
    Corvel::Ref<Corvel::GameObject> raw1, raw2;  // the on-screen pictures: a flight's destination
    Corvel::ObjectTemplate particle;         // the flying hint particle
    Corvel::Ref<Corvel::GameObject> rootView;    // both flight particles move under it
    Corvel::Ref<Corvel::GameObject> buttonPos;   // at the hint button, where a flight starts

    // ---- state
    std::shared_ptr<Level> levelData;
    std::vector<Corvel::Ref<Mark>> marks;
    int shapeCount = 0;

    // The neighbours, as found at creation (tests and scenes may link them by hand).
    SceneLink<ILevelController> levelController;
    SceneLink<ILevelLoader> levelLoader;
    // Subscribes to the controller's end events (done at creation for the one found then).
    void Subscribe();

    // Bound to the "OnLevelLoaded" game event: builds the marks of the sequencer's current level.
    void OnLevelLoaded();
    void ShowMark(int shapeIndex) override;
    void ShowHint(int ind) override;

    void InitMark(const std::vector<PointModel>& path, Corvel::GameObject* target, int index);
    void StartParticles(int index, Corvel::GameObject* raw);
    // Entry `index`'s start point, 10 units in front.
    Corvel::Vector3 GetFirstPointPos(int index) const;
    Corvel::Routine HintRoutine(Corvel::Ref<Corvel::GameObject> part1, Corvel::Ref<Corvel::GameObject> part2, int index);
    // The flight's leg ends from `from` to `to`, in order.
    static std::vector<Corvel::Vector3> FlightLegs(Corvel::Vector3 from, Corvel::Vector3 to);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void HandleOnLevelEnded(bool startNextLevel);
    void HandleOnLevelReloaded();
    void RemoveMarks();
    void Unsubscribe();
    Mark* Entry(int index) const;
    SceneLink<ILevelController> subscribed_;
};
