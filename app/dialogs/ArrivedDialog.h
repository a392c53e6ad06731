#pragma once

#include "EntryListDialog.h"

#include <string>
#include <vector>

class ReinforcementGroup;
class Units;

// The arrived reinforcements of the side to move that wait to be placed
// ("ARRIVEDDIALOG"). Each line keeps the 1-based position of its group in
// the arrived list. A double click runs the placement callback, then lists
// the groups again; the selection is remembered on every change and when
// the dialog ends.
class ArrivedDialog : public EntryListDialog
{
public:
    static constexpr const char* kTemplate = "ARRIVEDDIALOG";

    // The engine is not owned and must outlive the dialog.
    ArrivedDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onPlace);
    ~ArrivedDialog() override;

    // "<side> <group> at (x, y)  Protection = <radius>".
    static std::string FormatLine(const Units& engine, const ReinforcementGroup& group);

    // The arrived-list position (from 1) of the selected line, 0 for none.
    int SelectedPosition() const;
    // The text of the selected line ("" for none): the group placed must
    // still be the one the line was made for.
    std::string SelectedText() const;
    const std::vector<int>& Positions() const { return m_positions; }

    void OnOK() override;
    void OnCancel() override;

protected:
    void Fill() override;
    void Place() override;
    void OnSelect(int line) override;
    void OnDoubleClick(int line) override;

private:
    const Units& m_engine;
    std::vector<int> m_positions;
    std::vector<std::string> m_texts;
};
