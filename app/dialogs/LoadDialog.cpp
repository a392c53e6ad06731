/*
 * Builds one line for each load of a weapon type in the constructor, copies the lines into the
 * list box when the dialog opens, and turns the selected line back into a load index at OK. This
 * relies on the weapon's loads, the entries and the list lines sharing one order.
 */
#include "LoadDialog.h"

#include "LoadType.h"
#include "WeaponType.h"

LoadDialog::LoadDialog(platform::Window* owner, const WeaponType& weapon, int current, int smokeAllowance,
                       int illuminationAllowance, int chemicalAllowance)
    : platform::Dialog(kTemplate, owner), m_selected(current)
{
    for (const ListNode<LoadType>* n = weapon.loads.First(); n; n = n->next)
        m_entries.push_back(
            EntryText(n->value, smokeAllowance, illuminationAllowance, chemicalAllowance, false, false));
    m_list.attach(*this, kList);
}

LoadDialog::~LoadDialog() = default;

String LoadDialog::EntryText(const LoadType& load, int smokeAllowance, int illuminationAllowance,
                             int chemicalAllowance, bool forTargeting, bool flownMission)
{
    const bool smoke = load.HasFlag(LoadType::Smoke);
    const bool illumination = load.HasFlag(LoadType::Illumination);
    const bool chemical = load.HasFlag(LoadType::Chemical);
    // An allowance is lacking only at exactly 0, so a negative one does not mark the load. A load
    // with both smoke and illumination needs both: smoke 3 and illumination 0 still give the "X "
    // mark.
    const bool lacking = (smoke && smokeAllowance == 0) || (illumination && illuminationAllowance == 0) ||
                         (chemical && chemicalAllowance == 0) ||
                         (forTargeting && !flownMission && !load.HasFlag(LoadType::IndirectFire));
    String text = lacking ? "X " : "";
    text += load.name;
    if (smoke && illumination)
        text += " (Smoke/Illum)";
    else if (illumination)
        text += " (Illumination)";
    else if (smoke)
        text += " (Smoke)";
    if (chemical)
        text += " (Chemical)";
    // For targeting these two notes are left out; there a load without indirect fire gets the mark
    // above instead, unless the mission is flown.
    if (!forTargeting)
    {
        if (load.HasFlag(LoadType::IndirectFire))
            text += " (Indirect Fire)";
        if (load.HasFlag(LoadType::VehicleTargetsOnly))
            text += " (Vehicle Only)";
    }
    return text;
}

bool LoadDialog::OnInitDialog()
{
    m_list.resetContent();
    for (const String& entry : m_entries)
        m_list.addString(entry.c_str());
    if (m_selected >= 0 && m_selected < static_cast<int>(m_entries.size()))
        m_list.setCurSel(m_selected);
    centerOnOwner();
    return true;
}

void LoadDialog::OnOK()
{
    // No line selected, or one beyond the loads, keeps the load.
    const int line = m_list.getCurSel();
    if (line >= 0 && line < static_cast<int>(m_entries.size()))
        m_selected = line;
    platform::Dialog::OnOK();
}
