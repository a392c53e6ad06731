/*
 * Lists the support entries of the side to move and lets the player call, cancel or take one. Fill
 * builds the list box and m_lineEntries in step, so a line number leads back to its entry. Status
 * and ButtonAction both read callState against the current turn, and Press changes the entry
 * according to ButtonAction. A taken mission is left in m_item and m_shots, to be read once the
 * dialog has ended.
 */
#include "SupportDialog.h"

#include "GameNames.h"
#include "Logging.h"
#include "SupportEntry.h"
#include "UnitItem.h"
#include "Units.h"

#include <string>

SupportDialog::SupportDialog(platform::Window* owner, Units& engine)
    : platform::Dialog(kTemplate, owner), m_engine(engine)
{
    m_list.attach(*this, kList);
    m_button.attach(*this, kButton);
}

SupportDialog::~SupportDialog() = default;

// The turn decides what callState means: on turn 5, a state of 7 gives CALLED, 5 with missions
// left gives AVAILABLE, 0 gives RANDOM, and 3 or the -1 set by a cancel gives an empty text.
const char* SupportDialog::Status(const Units& engine, const SupportEntry& entry)
{
    const int turn = engine.TurnNumber();
    if (entry.callState > turn)
        return "CALLED";
    if (entry.callState == turn && entry.callsLeft > 0)
        return "AVAILABLE";
    if (entry.callState == 0)
        return "RANDOM";
    return "";
}

String SupportDialog::FormatLine(const Units& engine, const SupportEntry& entry)
{
    std::string line = NationalityName(entry.unit ? entry.unit->Nationality() : -1).c_str();
    line += " (x" + std::to_string(entry.shots) + ") ";
    line += entry.unit ? entry.unit->Name().c_str() : "";
    line += ", Min Delay = " + std::to_string(entry.delayFrom);
    line += ", Max Delay = " + std::to_string(entry.delayTo);
    line += ", Missions = " + std::to_string(entry.callsLeft);
    const std::string status = Status(engine, entry);
    if (!status.empty())
        line += ", " + status;
    return String(line.c_str());
}

SupportDialog::Action SupportDialog::ButtonAction(const Units& engine, const SupportEntry& entry, bool& enabled)
{
    const int turn = engine.TurnNumber();
    enabled = true;
    if (entry.callState == turn && entry.callsLeft > 0)
        return Action::Target;
    if (entry.callState > turn)
        return Action::Cancel;
    // An entry due this turn with no missions left falls through to here too, and so shows a
    // disabled Call.
    enabled = entry.callState != 0 && entry.callsLeft > 0;
    return Action::Call;
}

std::vector<std::string> SupportDialog::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_list.getCount(); ++i)
        lines.push_back(m_list.getText(i));
    return lines;
}

bool SupportDialog::OnInitDialog()
{
    m_item = nullptr;
    m_shots = 0;
    Fill();
    UpdateButton();
    centerOnOwner();
    return true;
}

void SupportDialog::Fill()
{
    m_list.resetContent();
    m_lineEntries.clear();
    const int side = m_engine.Side();
    for (ListNode<SupportEntry>* n = m_engine.Support().First(); n; n = n->next)
    {
        SupportEntry& entry = n->value;
        if (!entry.unit || SideOfNationality(entry.unit->Nationality()) != side)
            continue;
        m_list.addString(FormatLine(m_engine, entry).c_str());
        // The pointers lead into the engine's own list, so its nodes must stay in place while the
        // dialog uses them.
        m_lineEntries.push_back(&entry);
    }
}

SupportEntry* SupportDialog::SelectedEntry() const
{
    const int line = m_list.getCurSel();
    if (line < 0 || line >= static_cast<int>(m_lineEntries.size()))
        return nullptr;
    return m_lineEntries[static_cast<std::size_t>(line)];
}

void SupportDialog::UpdateButton()
{
    const SupportEntry* entry = SelectedEntry();
    if (!entry)
    {
        m_button.enable(false);
        return;
    }
    bool enabled = false;
    switch (ButtonAction(m_engine, *entry, enabled))
    {
    case Action::Target:
        m_button.setText("Target");
        break;
    case Action::Cancel:
        m_button.setText("Cancel");
        break;
    default:
        m_button.setText("Call");
        break;
    }
    m_button.enable(enabled);
}

bool SupportDialog::Press()
{
    SupportEntry* entry = SelectedEntry();
    if (!entry)
        return false;
    bool enabled = false;
    const Action action = ButtonAction(m_engine, *entry, enabled);
    if (!enabled)
        return false;
    switch (action)
    {
    // Taking a mission returns at once: OnCommand then closes the dialog, so the list needs no
    // refill.
    case Action::Target:
        entry->CountDown();
        m_item = entry->unit;
        m_shots = entry->shots;
        return true;
    case Action::Cancel:
        entry->callState = -1;
        break;
    default:
        entry->callState = m_engine.RandomTurnInWindow(*entry);
        break;
    }
    // Fill empties the list box, so the selected line is kept and set again. It still names the
    // same entry, because Fill filters by unit and side and not by callState.
    const int line = m_list.getCurSel();
    Fill();
    m_list.setCurSel(line);
    UpdateButton();
    return false;
}

bool SupportDialog::OnCommand(int id)
{
    if (id == kButton)
    {
        if (Press())
            endDialog(IDOK);
        return true;
    }
    return platform::Dialog::OnCommand(id);
}

void SupportDialog::OnControl(int id, platform::ControlEvent event)
{
    if (id != kList)
        return;
    if (event == platform::ControlEvent::SelectionChanged)
        UpdateButton();
    else if (event == platform::ControlEvent::DoubleClicked)
    {
        // The result of Press is ignored: after a call or a cancel the dialog closes too, with
        // m_item still null.
        Press();
        endDialog(IDOK);
    }
}
