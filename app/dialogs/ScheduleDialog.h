#pragma once

#include "CounterListDialog.h"
#include "EntryListDialog.h"

#include "HexPos.h"

#include <string>
#include <vector>

class Reinforcement;
class Units;

// The scheduled reinforcements ("SCHEDULEDIALOG"), in schedule order; those
// of a side the computer plays under fog of war are not listed. Selecting a
// line runs the callback (the owner jumps the map to the line's entry hex);
// a double click shows the group's counters.
class ScheduleDialog : public EntryListDialog
{
public:
    static constexpr const char* kTemplate = "SCHEDULEDIALOG";

    // The engine is not owned and must outlive the dialog.
    ScheduleDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onSelect);
    ~ScheduleDialog() override;

    // One reinforcement's line: "* " when its date has passed, the date, the
    // chance in brackets ("??" when the other side plays under fog of war),
    // the entry hex, up to three weighted entry hexes ("..." for more), the
    // side and the group's name.
    static std::string FormatLine(const Units& engine, const Reinforcement& reinforcement);

    // The entry hex of the selected line ((-1, -1) for none).
    HexPos SelectedEntry() const;
    const std::vector<HexPos>& Entries() const { return m_entries; }
    // The Unit List dialog a double click shows.
    CounterListDialog& CounterDialog() { return m_counterDialog; }

protected:
    void Fill() override;
    void OnDoubleClick(int line) override;

private:
    const Units& m_engine;
    std::vector<HexPos> m_entries;
    std::vector<const Reinforcement*> m_reinforcements;
    CounterListDialog m_counterDialog;
};
