/*
 * Shows the counters held by the icon list as named rows. The rows are made in OnInitDialog, so
 * SetCounters must come before the dialog is shown.
 */
#include "CounterListDialog.h"

#include "UnitListText.h"

CounterListDialog::CounterListDialog(platform::Window* owner) : platform::Dialog(kTemplate, owner) {}

CounterListDialog::~CounterListDialog() = default;

void CounterListDialog::SetSymbolSheetSource(std::function<std::shared_ptr<XCBitmap>()> source)
{
    m_list.SetSymbolSheetSource(std::move(source));
}

std::vector<std::string> CounterListDialog::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_list.getCount(); ++i)
        lines.push_back(m_list.getText(i));
    return lines;
}

bool CounterListDialog::OnInitDialog()
{
    m_list.Attach(*this, kList);
    m_list.resetContent();
    // The rows must follow the order of the counters with none left out, because CounterAt finds a
    // counter by its row number alone.
    for (const ListNode<Counter>* n = m_list.Counters().First(); n; n = n->next)
        m_list.addString(UnitListText::CounterName(n->value));
    centerOnOwner();
    return true;
}
