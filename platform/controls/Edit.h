#pragma once

#include "controls/Control.h"

#include <string>

namespace platform
{

// An edit field, one line or several: its text, a limit on its length in
// characters (0: none), read-only, and password echo (one-line fields; the
// text is never shown). setText is silent; a one-line field keeps at most
// its limit of any text. type() is the player's typing: the text replaces
// what is there, cut to the limit, refused when read-only or disabled, and
// the dialog is told (TextChanged).
class Edit : public Control
{
public:
    using Control::Control;
    void setText(const std::string& text);
    std::string text() const;
    void limitText(int characters);
    int limit() const;
    void setReadOnly(bool readOnly = true);
    bool isReadOnly() const;
    void setPasswordEcho(bool password = true);
    bool isPasswordEcho() const;
    // One tab stop every so many horizontal dialog units in a multi-line
    // field (tabs then line up columns of a report); the distance in pixels
    // is 0 for a one-line field, which keeps no tab stops.
    void setTabStops(int dialogUnits);
    int tabStopPixels() const;
    // The width in pixels of a text of one line in the font the field draws
    // its text in (0 while the dialog has no such field).
    int textWidth(const std::string& text) const;
    // Where a line that begins with this text has it end, in pixels from
    // the origin its tab stops are counted from: the field's margin before
    // the first letter counts towards the first stop.
    int lineStartEnd(const std::string& text) const;
    // In a field of several lines, where the field draws the place before
    // the character at column (counted in characters; the line's length for
    // its end) of a line of its text, in pixels on the same scale as
    // lineStartEnd (from the start of the drawn line that holds it, where
    // the field wraps long lines); -1 for a line or column it does not have.
    int characterX(int line, int column) const;
    // Types the text as the player would; false when the field takes none.
    bool type(const std::string& text);
    // A field of several lines shows its last line (a log that grows at the end).
    void scrollToEnd();
    // Whether the last line of a field of several lines is in view.
    bool isScrolledToEnd() const;
};

} // namespace platform
