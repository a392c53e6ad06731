#pragma once

#include <vector>

// What makes this edition of the game itself: fixed when the program starts,
// never changed afterwards.
struct EditionIdentity
{
    // The main window's first caption and the session name of network play.
    const char* title;
    // The program version the start-up log names.
    const char* version;
    // The manual the Help buttons open.
    const char* manual;
    // The names of sides 0 and 1.
    const char* sideNames[2];
    // The nationalities that may make the special charge, and the charge's
    // word (menu items, messages and sound file names are built from it).
    std::vector<int> chargeNations;
    const char* chargeWord;
    // Whether the nationalities that can change sides are moved over.
    bool alternativeSides;
};

const EditionIdentity& Edition();
