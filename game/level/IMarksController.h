#pragma once
// IMarksController: what the hit test uses of the marks (the outlines of the zones).

class IMarksController {
public:
    virtual ~IMarksController() = default;
    // Zone `shapeIndex` was found: its outlines show.
    virtual void ShowMark(int shapeIndex) = 0;
};
