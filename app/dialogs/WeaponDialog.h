#pragma once

#include "List.h"

#include "controls/Edit.h"
#include "window/Dialog.h"

#include <functional>
#include <string>

class LoadType;
class OrderOfBattle;
class VehicleType;
class WeaponType;

// The weapon data report: every load, weapon and vehicle type of the data
// files with their values and flag letters, as tab-separated text lines
// (carriage return and line feed) in the read-only edit 101. The dialog's
// layout depends on the screen: "BigWeaponDataDialog" from 1024 pixels wide
// on, else "WeaponDataDialog".
class WeaponDialog : public platform::Dialog
{
public:
    // Where a text at the start of a line of the edit ends, in pixels from
    // the origin of the edit's tab stops.
    using TextWidth = std::function<int(const std::string&)>;

    static constexpr int kEdit = 101;
    // The edit's tab stop, in dialog units.
    static constexpr int kTabStop = 80;
    // How many tab stops the name column of the load table and of the
    // weapon and vehicle tables spans at least; a table whose longest name
    // (with its four leading blanks) does not end before the column's end
    // widens its name column by whole stops until it does.
    static constexpr int kLoadNameStops = 1;
    static constexpr int kNameStops = 2;

    static const char* TemplateFor(int screenWidth);

    // The lists are not owned and must outlive the dialog.
    WeaponDialog(platform::Window* parent, const OrderOfBattle& order, int screenWidth);
    ~WeaponDialog() override;

    // The whole report for the three lists, its texts measured with width
    // and its tab stops tabStop pixels apart. Every name is followed by as
    // many tabs as bring the next column to the end of its table's name
    // column.
    static std::string BuildReport(const List<LoadType>& loads, const List<WeaponType>& weapons,
                                   const List<VehicleType>& vehicles, const TextWidth& width, int tabStop);

    // Replaces the measurer (by default the edit's own, Edit::lineStartEnd).
    void SetTextWidth(TextWidth width) { m_width = std::move(width); }
    // The text the dialog shows (empty before it is shown).
    const std::string& Text() const { return m_text; }

    bool OnInitDialog() override;

private:
    const OrderOfBattle& m_order;
    platform::Edit m_edit;
    TextWidth m_width;
    std::string m_text;
};
