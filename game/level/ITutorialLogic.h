#pragma once
// ITutorialLogic: what the hit test and the picture view use of the first-level tutorial.

class ITutorialLogic {
public:
    virtual ~ITutorialLogic() = default;
    virtual bool InTutorial() const = 0;  // the first-level tutorial is running
    virtual bool InZoom() const = 0;  // the zoom step is on screen
    virtual bool InTap() const = 0;   // the tap step is on screen
    // The player tapped or pinched: ends the zoom step, if one shows.
    virtual void RemoveZoom() = 0;
};
