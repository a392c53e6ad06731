#pragma once

#include "String.h"

// The start modes the command line can ask for: the play modes of the same
// numbers, and 6, a start mode that does nothing at start-up.
enum StartMode
{
    StartNormal = 0,
    StartHost = 1,
    StartCaller = 2,
    StartPbem = 3,
    StartHotSeat = 5,
    StartIdle = 6,
};

// What the command line asks the program to start with. The application
// reads them once; the main window takes them, in this order, when it is
// made.
struct StartValues
{
    // The file to open: the rest of the command line after the options.
    String scenarioName;
    int startMode = StartNormal;
    // The file is a saved battle rather than a scenario.
    bool openAsBattle = false;
    // A battle the campaign launcher started: the side of the campaign
    // character and its order-of-battle item id.
    bool campaign = false;
    int campaignSide = -1;
    int campaignCharacter = 0;
    // The side the player plays, set without asking (-1 for none).
    bool preset = false;
    int presetSide = -1;
};
