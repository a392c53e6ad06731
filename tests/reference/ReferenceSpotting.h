#pragma once

class Spotted;

// The rebuild of both spotted grids written out plainly as the rules state
// it: every hex, every hex of each visibility square, every sight test asked
// when the rules reach it. It writes the engine's own grids (the rules read
// them while they are rebuilt) and asks the engine's sight test.
void ReferenceRecomputeSpotting(Spotted& engine);
