#pragma once

#include <string>

// The "Options" settings of the main window, as read from and written to
// the settings store: every value an integer, booleans read as non-zero and
// written as 0 or 1. A key that is absent takes its default; a value that is
// not an integer takes its default and logs a WARNING; "initial" (0..3) and
// "weapons" (0..2) outside their range are held to it and log a WARNING.
struct FrameOptions
{
    bool intro = true;
    bool prompt = true;
    bool beep = true;
    bool blink = true;
    bool smooth = false;
    bool outlines = true;
    bool sound = true;
    bool background = true;
    bool song = true;
    bool save = true;
    bool last = false;
    int initial = 0;
    bool autoScroll = true;
    bool complete = false;
    bool highlight = false;
    bool encrypt = false;
    bool ask = false;
    bool unload = false;
    bool company = false;
    bool contours = false;
    bool nato = false;
    bool altlabels = true;
    bool single = true;
    bool leaders = false;
    bool altgraphics = false;
    bool fast = false;
    int weapons = 0;
    bool wheel = true;

    static constexpr const char* Section = "Options";
    static constexpr int KeyCount = 28;

    // Reads the 28 keys in their order.
    static FrameOptions Load();
    // Writes the 28 keys; false when the store refused a write.
    bool Save() const;

    // The optional-rule mask the engine starts with ("rules", default 0).
    static unsigned LoadRuleMask();

    // One integer setting of the section: the default when absent; the
    // default with a WARNING when not an integer; held to [low, high] with a
    // WARNING when outside.
    static int ReadInt(const std::string& key, int defaultValue, int low, int high);
};
