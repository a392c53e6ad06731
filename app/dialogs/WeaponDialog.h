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
    // The width in pixels of a text as the edit control would measure it.
    using TextWidth = std::function<int(const std::string&)>;

    static constexpr int kEdit = 101;
    // Names narrower than this (with their four leading blanks) get a second
    // tab, so that the narrow and the wide ones line up.
    static constexpr int kNameColumn = 160;
    // The edit's tab stop, in dialog units.
    static constexpr int kTabStop = 80;

    static const char* TemplateFor(int screenWidth);

    // The lists are not owned and must outlive the dialog.
    WeaponDialog(platform::Window* parent, const OrderOfBattle& order, int screenWidth);
    ~WeaponDialog() override;

    // The whole report for the three lists.
    static std::string BuildReport(const List<LoadType>& loads, const List<WeaponType>& weapons,
                                   const List<VehicleType>& vehicles, const TextWidth& width);

    // Replaces the measurer (by default the dialog's own device context).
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
