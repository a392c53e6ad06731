/*
 * Keeps the list box and a vector of hexes in step, so that a line's index is also the index of
 * its hex. Each showing empties both and lets the derived class refill them through Fill, which
 * adds to the two together in AddLine. A selection looks up its hex by that index, stores it and
 * then runs the callback.
 */
#include "HexListDialog.h"

#include "DialogPlacement.h"

HexListDialog::HexListDialog(const char* templateName, platform::Window* owner,
                             std::unique_ptr<Callbackk> onChoose)
    : platform::Dialog(templateName, owner), m_list(*this, kList), m_onChoose(std::move(onChoose))
{
}

HexListDialog::~HexListDialog() = default;

std::vector<std::string> HexListDialog::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_list.getCount(); ++i)
        lines.push_back(m_list.getText(i));
    return lines;
}

bool HexListDialog::OnInitDialog()
{
    m_list.resetContent();
    m_positions.clear();
    Fill();
    DialogPlacement::AtThreeQuarters(*this);
    return true;
}

void HexListDialog::AddLine(const std::string& text, int column, int row)
{
    m_list.addString(text);
    m_positions.push_back(HexPos(column, row));
}

void HexListDialog::OnControl(int id, platform::ControlEvent event)
{
    if (id != kList)
        return;
    if (event == platform::ControlEvent::DoubleClicked)
    {
        OnOK();
        return;
    }
    if (event != platform::ControlEvent::SelectionChanged)
        return;
    const int line = m_list.getCurSel();
    // A negative index, or one past the stored hexes, keeps the earlier choice and runs no
    // callback.
    if (line < 0 || line >= static_cast<int>(m_positions.size()))
        return;
    m_column = m_positions[static_cast<std::size_t>(line)].x;
    m_row = m_positions[static_cast<std::size_t>(line)].y;
    if (m_onChoose)
        m_onChoose->Invoke();
}
