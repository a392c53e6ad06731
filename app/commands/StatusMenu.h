#pragma once

#include "ReinfMenu.h"

#include <memory>

class LocationDialog;
class ObjectiveDialog;

// The main-window layer of the Info menu: the command report and the
// strength, objective, location, victory and rolling barrage reports. Each
// report reads the battle as it stands and shows what belongs to a side the
// computer plays under fog of war only as far as the fog allows. The
// objective and location dialogs live as long as the window; choosing one of
// their lines jumps the map to its hex.
class StatusMenu : public ReinfMenu
{
public:
    StatusMenu();
    ~StatusMenu() override;

    bool OnCommand(unsigned id) override;

    void CreateDialogs() override;
    void DestroyDialogs() override;

    // The commands of the Info menu.
    void OnCommandReport();
    void OnStrength();
    void OnObjectives();
    void OnLocations();
    void OnVictory();
    void OnRollingBarrages();

    ObjectiveDialog* Objectives() const { return m_objectiveDialog.get(); }
    LocationDialog* Locations() const { return m_locationDialog.get(); }

private:
    // The callbacks of the two owned dialogs: the map jumps to the chosen hex.
    void OnObjectiveChosen();
    void OnLocationChosen();

    std::unique_ptr<ObjectiveDialog> m_objectiveDialog;
    std::unique_ptr<LocationDialog> m_locationDialog;
};
