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
    // Types the text as the player would; false when the field takes none.
    bool type(const std::string& text);
    // A field of several lines shows its last line (a log that grows at the end).
    void scrollToEnd();
    // Whether the last line of a field of several lines is in view.
    bool isScrolledToEnd() const;
};

} // namespace platform
