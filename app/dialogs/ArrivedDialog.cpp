/*
 * Lists the reinforcement groups that have arrived and lets the user pick one to place. Fill
 * builds the lines together with two parallel vectors, so a line number leads to the group's
 * position and text. A double click runs the callback at once and then fills the list again, while
 * OK and Cancel record the current line and leave the rest to the base class.
 */
#include "ArrivedDialog.h"

#include "DialogPlacement.h"
#include "GameNames.h"
#include "UnitListText.h"
#include "Units.h"

ArrivedDialog::ArrivedDialog(platform::Window* owner, const Units& engine, std::unique_ptr<Callbackk> onPlace)
    : EntryListDialog(kTemplate, owner, std::move(onPlace)), m_engine(engine)
{
}

ArrivedDialog::~ArrivedDialog() = default;

std::string ArrivedDialog::FormatLine(const Units&, const ReinforcementGroup& group)
{
    std::string line = SideName(group.Side()).c_str();
    line += " ";
    line += UnitListText::GroupName(group);
    line += UnitListText::Location(group.entry);
    line += " ";
    line += " Protection = " + std::to_string(group.radius);
    return line;
}

int ArrivedDialog::SelectedPosition() const
{
    const int line = SelectedLine();
    if (line < 0 || line >= static_cast<int>(m_positions.size()))
        return 0;
    return m_positions[static_cast<std::size_t>(line)];
}

std::string ArrivedDialog::SelectedText() const
{
    const int line = SelectedLine();
    if (line < 0 || line >= static_cast<int>(m_texts.size()))
        return "";
    return m_texts[static_cast<std::size_t>(line)];
}

void ArrivedDialog::Fill()
{
    // Cleared before the fog test below, so a hidden list also answers with position 0 and an
    // empty text.
    m_positions.clear();
    m_texts.clear();
    SetSelectedLine(-1);
    const int side = m_engine.Side();
    // The groups of a side the computer plays under fog of war are not listed.
    if (IsSide(side) && m_engine.IsAIFog(side))
        return;
    int position = 0;
    for (const ListNode<ReinforcementGroup>* n = m_engine.ArrivedList(-1).First(); n; n = n->next)
    {
        ++position;
        const std::string text = FormatLine(m_engine, n->value);
        AddLine(text);
        // One entry goes into each vector for every line added; skipping one would shift all later
        // lines onto the wrong group.
        m_positions.push_back(position);
        m_texts.push_back(text);
    }
}

void ArrivedDialog::Place()
{
    DialogPlacement::AtThreeQuarters(*this);
}

void ArrivedDialog::OnSelect(int line)
{
    // Only remembered: a group is placed by a double click or by OK.
    SetSelectedLine(line);
}

void ArrivedDialog::OnDoubleClick(int line)
{
    SetSelectedLine(line);
    RunCallback();
    // The placement may have ended the dialog (no group left).
    if (!hasEnded())
        Refill();
}

void ArrivedDialog::OnOK()
{
    // Recorded before the base class handles OK, so the selection is already current for whatever
    // that handling starts.
    SetSelectedLine(CurrentLine());
    EntryListDialog::OnOK();
}

void ArrivedDialog::OnCancel()
{
    SetSelectedLine(CurrentLine());
    EntryListDialog::OnCancel();
}
