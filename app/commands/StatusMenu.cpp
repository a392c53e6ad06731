/*
 * Answers commands 601 to 606 with reports on the battle and passes other ids down to ReinfMenu.
 * The strength, victory and rolling barrage dialogs live on the stack for one showing, while the
 * objective and location dialogs are kept between CreateDialogs and DestroyDialogs and call back
 * when a line is chosen. Both callbacks end in a jump of the map, made only to a hex the engine
 * contains.
 */
#include "StatusMenu.h"

#include "LocationDialog.h"
#include "ObjectiveDialog.h"
#include "RollingDialog.h"
#include "StrengthDialog.h"
#include "VictoryDialog.h"

#include "Callback.h"
#include "Control.h"

StatusMenu::StatusMenu() = default;

StatusMenu::~StatusMenu() = default;

bool StatusMenu::OnCommand(unsigned id)
{
    switch (id)
    {
    case 601:
        OnCommandReport();
        return true;
    case 602:
        OnStrength();
        return true;
    case 603:
        OnObjectives();
        return true;
    case 604:
        OnLocations();
        return true;
    case 605:
        OnVictory();
        return true;
    case 606:
        OnRollingBarrages();
        return true;
    default:
        return ReinfMenu::OnCommand(id);
    }
}

void StatusMenu::CreateDialogs()
{
    ReinfMenu::CreateDialogs();
    m_objectiveDialog = std::make_unique<ObjectiveDialog>(
        this, Engine(), std::make_unique<ClassCallbackk<StatusMenu>>(this, &StatusMenu::OnObjectiveChosen));
    m_locationDialog = std::make_unique<LocationDialog>(
        this, Engine(), std::make_unique<ClassCallbackk<StatusMenu>>(this, &StatusMenu::OnLocationChosen));
}

void StatusMenu::DestroyDialogs()
{
    m_objectiveDialog.reset();
    m_locationDialog.reset();
    ReinfMenu::DestroyDialogs();
}

void StatusMenu::OnCommandReport()
{
    // Also refused when the side to move is played by the computer under fog of war, as its report
    // would tell the player what the fog hides.
    if (!IsLocalControl() || Engine().IsAIFog(Engine().Side()))
    {
        ShowMessage("Invalid request for Command Report");
        return;
    }
    ShowCommandReport();
}

void StatusMenu::OnStrength()
{
    StrengthDialog dialog(this, Engine());
    dialog.doModal();
}

void StatusMenu::OnObjectives()
{
    if (m_objectiveDialog)
        m_objectiveDialog->doModal();
}

void StatusMenu::OnLocations()
{
    if (!m_locationDialog)
        return;
    // The locations are shown on the map just while the dialog is open: doModal blocks, so the
    // switch back runs however the player closes it.
    View().SetShowLocations(true);
    m_locationDialog->doModal();
    View().SetShowLocations(false);
}

void StatusMenu::OnVictory()
{
    VictoryDialog dialog(this, Engine());
    dialog.doModal();
}

void StatusMenu::OnRollingBarrages()
{
    RollingDialog dialog(this, Engine());
    dialog.doModal();
}

void StatusMenu::OnObjectiveChosen()
{
    if (m_objectiveDialog &&
        Engine().Contains(m_objectiveDialog->ChosenColumn(), m_objectiveDialog->ChosenRow()))
        JumpToHex(m_objectiveDialog->ChosenColumn(), m_objectiveDialog->ChosenRow(), false);
}

void StatusMenu::OnLocationChosen()
{
    // A label may stand off the map's hexes; the map jumps only to a hex.
    if (m_locationDialog &&
        Engine().Contains(m_locationDialog->ChosenColumn(), m_locationDialog->ChosenRow()))
        JumpToHex(m_locationDialog->ChosenColumn(), m_locationDialog->ChosenRow(), false);
}
