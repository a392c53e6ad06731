/*
 * Runs a list box for derived dialogs, which supply the lines in Fill and may replace the
 * placement and the reactions. Opening calls Refill and then Place, so the placement comes after
 * the lines are in. List events pass through OnControl with the current line; the default OnSelect
 * stores that line before it runs the callback, so the callback can read SelectedLine.
 */
#include "EntryListDialog.h"

EntryListDialog::EntryListDialog(const char* templateName, platform::Window* owner,
                                 std::unique_ptr<Callbackk> callback)
    : platform::Dialog(templateName, owner), m_list(*this, kList), m_callback(std::move(callback))
{
}

EntryListDialog::~EntryListDialog() = default;

std::vector<std::string> EntryListDialog::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_list.getCount(); ++i)
        lines.push_back(m_list.getText(i));
    return lines;
}

bool EntryListDialog::OnInitDialog()
{
    Refill();
    Place();
    return true;
}

// m_selected is not touched here: after a refill it keeps the earlier line number unless Fill or
// the caller sets it.
void EntryListDialog::Refill()
{
    m_list.resetContent();
    Fill();
}

void EntryListDialog::Place()
{
    centerOnOwner();
}

void EntryListDialog::OnControl(int id, platform::ControlEvent event)
{
    if (id != kList)
        return;
    const int line = m_list.getCurSel();
    if (event == platform::ControlEvent::SelectionChanged)
        OnSelect(line);
    else if (event == platform::ControlEvent::DoubleClicked)
        OnDoubleClick(line);
}

void EntryListDialog::OnSelect(int line)
{
    m_selected = line;
    RunCallback();
}

void EntryListDialog::OnDoubleClick(int) {}

void EntryListDialog::RunCallback()
{
    if (m_callback)
        m_callback->Invoke();
}
