#pragma once

// The objective of one hex: points, type, whether it is the hidden variant of
// its type, and the nationality that holds it.
struct Objective
{
    enum Type
    {
        None = -1,
        Held = 0,        // "Objective" (variant "Hidden")
        Exit = 1,        // "Exit" ("Escape")
        Capture = 2,     // "Capture" ("Cache"); negative points once captured
        Collateral = 3,  // "Collateral" ("Hiding")
    };

    static constexpr bool IsTypeValue(int type) { return type >= None && type <= Collateral; }

    bool operator==(const Objective& other) const = default;

    int points = 0;
    int type = None;
    bool variant = false;
    int owner = -1;  // nationality, -1 none
};
