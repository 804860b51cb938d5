#pragma once
// IMarksController: what the hit test uses of the marks (the outlines of the zones).

class IMarksController {
public:
    virtual ~IMarksController() = default;
    // Zone `shapeIndex` was found: its outlines show.
    virtual void ShowMark(int shapeIndex) = 0;
    // The hint for zone `zoneIndex` (its position in the level's zones): the hint particle flies
    // from the hint button to the zone's outline in both pictures.
    virtual void ShowHint(int zoneIndex) = 0;
};
