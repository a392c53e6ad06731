/*
 * Searches the engine's items by name and settles on one of them when the dialog goes. Search
 * fills the list and m_items in step, so line n of the list is m_items[n], and puts the selected
 * name into the text field. Nothing is chosen before OnDestroy, which compares the text with the
 * selected line, whichever way the dialog closes. The item pointers are borrowed, not owned.
 */
#include "FindDialog.h"

#include "Item.h"
#include "List.h"
#include "Units.h"

FindDialog::FindDialog(platform::Window* owner, const Units& engine)
    : platform::Dialog(kTemplate, owner), m_engine(engine), m_results(*this, kResults),
      m_text(*this, kSearchText)
{
}

FindDialog::~FindDialog() = default;

std::vector<std::string> FindDialog::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_results.getCount(); ++i)
        lines.push_back(m_results.getText(i));
    return lines;
}

bool FindDialog::OnInitDialog()
{
    m_result = nullptr;
    m_items.clear();
    m_results.resetContent();
    m_text.limitText(kMaxText);
    centerOnOwner();
    return true;
}

bool FindDialog::OnCommand(int id)
{
    if (id == kSearch)
    {
        Search();
        return true;
    }
    return platform::Dialog::OnCommand(id);
}

std::string FindDialog::SearchText() const
{
    return m_text.text().substr(0, kMaxText);
}

void FindDialog::Search()
{
    m_results.resetContent();
    // Cleared together with the list, even when the text turns out empty, or old items would
    // answer for new lines.
    m_items.clear();
    const std::string text = SearchText();
    if (text.empty())
        return;
    List<Item*> found;
    m_engine.Order().FindByName(text.c_str(), found);
    for (const ListNode<Item*>* n = found.First(); n; n = n->next)
    {
        m_results.addString(n->value->Name().c_str());
        m_items.push_back(n->value);
    }
    if (m_items.empty())
        return;
    m_results.setCurSel(0);
    // The typed text gives way to the first match's full name, so closing right after a search
    // yields that item.
    m_text.setText(m_results.getText(0));
}

void FindDialog::OnControl(int id, platform::ControlEvent event)
{
    if (id != kResults)
        return;
    if (event == platform::ControlEvent::DoubleClicked)
    {
        OnOK();
        return;
    }
    if (event != platform::ControlEvent::SelectionChanged)
        return;
    const int line = m_results.getCurSel();
    if (line >= 0 && line < m_results.getCount())
        m_text.setText(m_results.getText(line));
}

Item* FindDialog::FirstMatch(const std::string& text) const
{
    if (text.empty())
        return nullptr;
    List<Item*> found;
    m_engine.Order().FindByName(text.c_str(), found);
    return found.First() ? found.First()->value : nullptr;
}

void FindDialog::OnDestroy()
{
    const std::string text = SearchText();
    const int line = m_results.getCurSel();
    if (!text.empty() && line >= 0 && line < static_cast<int>(m_items.size()) &&
        m_results.getText(line) == text)
        m_result = m_items[static_cast<std::size_t>(line)];
    else
        m_result = FirstMatch(text);
    platform::Dialog::OnDestroy();
}
