/*
 * Lists scheduled reinforcements and opens a counter list for one of them. Fill adds a line, an
 * entry hex and a reinforcement pointer together for each one shown, so the line number indexes
 * both vectors; SelectedEntry and OnDoubleClick depend on that.
 */
#include "ScheduleDialog.h"

#include "GameNames.h"
#include "UnitListText.h"
#include "Units.h"

ScheduleDialog::ScheduleDialog(platform::Window* owner, const Units& engine,
                               std::unique_ptr<Callbackk> onSelect)
    : EntryListDialog(kTemplate, owner, std::move(onSelect)), m_engine(engine), m_counterDialog(this)
{
}

ScheduleDialog::~ScheduleDialog() = default;

std::string ScheduleDialog::FormatLine(const Units& engine, const Reinforcement& r)
{
    const int side = r.Side();
    std::string line;
    if (r.date < static_cast<const Date&>(engine))
        line += "* ";
    line += r.date.LongText().c_str();
    line += " (";
    // The chance is hidden according to the opposing side's fog, while Fill drops whole lines by
    // the reinforcement's own side.
    line += engine.IsAIFog(OtherSide(side)) ? std::string("??") : std::to_string(r.chance) + "%";
    line += ")";
    line += UnitListText::Location(r.entry);
    int shown = 0;
    for (const ListNode<AlternativeEntry>* n = r.alternatives.First(); n; n = n->next)
    {
        // Checked before writing, so the dots appear only if a fourth alternative exists: three
        // give three hexes and no dots, five give three hexes and "...".
        if (shown == 3)
        {
            line += "...";
            break;
        }
        line += UnitListText::Location(HexPos(n->value.x, n->value.y)) + "/" +
                std::to_string(n->value.weight) + "%";
        ++shown;
    }
    line += " ";
    line += SideName(side).c_str();
    line += " ";
    line += UnitListText::GroupName(r);
    return line;
}

HexPos ScheduleDialog::SelectedEntry() const
{
    const int line = SelectedLine();
    if (line < 0 || line >= static_cast<int>(m_entries.size()))
        return HexPos(-1, -1);
    return m_entries[static_cast<std::size_t>(line)];
}

void ScheduleDialog::Fill()
{
    m_entries.clear();
    m_reinforcements.clear();
    for (const ListNode<Reinforcement>* n = m_engine.Reinforcements().First(); n; n = n->next)
    {
        const int side = n->value.Side();
        if (IsSide(side) && m_engine.IsAIFog(side))
            continue;
        AddLine(FormatLine(m_engine, n->value));
        m_entries.push_back(n->value.entry);
        // Points into the engine's own list, so it stays valid only while that reinforcement
        // remains there; the next Fill rebuilds the pointers.
        m_reinforcements.push_back(&n->value);
    }
}

void ScheduleDialog::OnDoubleClick(int line)
{
    if (line < 0 || line >= static_cast<int>(m_reinforcements.size()))
        return;
    // The counters must be set before doModal, which does not return until the counter dialog is
    // closed.
    m_counterDialog.SetCounters(m_reinforcements[static_cast<std::size_t>(line)]->counters);
    m_counterDialog.doModal();
}
