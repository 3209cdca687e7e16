#pragma once
// ZMISSIONGOAL: one goal of the level's mission, declared by the map script and kept by the scene manager in
// its success list or its failure list. ZMISSIONGOALTYPE values are bits, so that a combiner mask can name
// the kinds that must be fulfilled. As a success goal / as a failure goal, a kind means:
//   1 no enemy unit alive                        / an enemy unit alive, longer than the duration
//   2 every able unit of the human player inside  / a living unit of the human player outside, longer than
//     the region (at once)                           the duration
//   4 every unit of the human player inside,      / every living unit of the human player inside, longer than
//     longer than the duration                       the duration
//   8 every able unit inside and no living enemy  / some unit of the human player outside or some enemy unit
//     inside, longer than the duration               inside, longer than the duration
//  16 the target dead (at once)                   / the target dead (at once)
//  32 the target alive, longer than the duration  / the target alive, longer than the duration
// "Able" is alive, not disabled and able to move. Kinds 16 and 32 without a target never become done.
#include "core/ZRect.h"

#include <cstdint>

class ZEntity;

enum ZMISSIONGOALTYPE : uint32_t
{
    ZMGT_ELIMINATE = 1,
    ZMGT_REACHREGION = 2,
    ZMGT_OCCUPYREGION = 4,
    ZMGT_HOLDREGION = 8,
    ZMGT_DESTROYTARGET = 16,
    ZMGT_PROTECTTARGET = 32,
};

struct ZMISSIONGOAL
{
    ZMISSIONGOALTYPE Type;
    float Duration;   // seconds a timed condition must hold
    float TimerStart; // game time at which the condition began to hold; 0 = not running
    ZRect Region;     // ground area of kinds 2, 4 and 8 (y is world z); all zero when none was given
    uint32_t Points;  // added when a success goal is fulfilled, subtracted when a failure goal fires
    bool Done;        // fulfilled or fired; never evaluated again
    ZEntity* Target;  // the entity the map script placed last before the goal; one reference held
};
