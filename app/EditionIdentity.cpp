#include "EditionIdentity.h"

const EditionIdentity& Edition()
{
    // Nationality 41, "Republican", fights on side 0 and is the one that may
    // charge; its enemy is 40, "Nationalist", on side 1.
    static const EditionIdentity edition{
        "Torvale", "4.0", "torvale.pdf", {"Republican", "Nationalist"}, {41}, "Berserk", false,
    };
    return edition;
}
