#pragma once

#include "AIMenu.h"

#include <memory>

class ArrivedDialog;
class ReleaseDialog;
class ScheduleDialog;
class WithdrawalDialog;

// The main-window layer of the unit lists: scheduled, arrived, released and
// withdrawing units, and the placing of arrived groups.
class ReinfMenu : public AIMenu
{
public:
    ReinfMenu();
    ~ReinfMenu() override;

    bool OnCommand(unsigned id) override;

    void CreateDialogs() override;
    void DestroyDialogs() override;

    // The commands of the Units menu. OnArrived also serves the Next command
    // when the side to move has groups to place: true when a group was placed.
    void OnScheduled();
    bool OnArrived();
    void OnReleases();
    void OnWithdrawals();

    // Places the group of the Arrived dialog's selected line, part by part,
    // until it is placed whole or a part cannot be placed (the refusal goes
    // to the status bar). True when anything was placed. A line whose group
    // is no longer in the arrived list places nothing and says so.
    bool PlaceSelectedGroup();

    ScheduleDialog* Schedule() const { return m_scheduleDialog.get(); }
    ArrivedDialog* Arrived() const { return m_arrivedDialog.get(); }
    ReleaseDialog* Releases() const { return m_releaseDialog.get(); }
    WithdrawalDialog* Withdrawals() const { return m_withdrawalDialog.get(); }

private:
    // The dialogs' callbacks.
    void OnScheduleSelected();
    void OnArrivedPlace();
    void OnReleaseSelected();
    void OnWithdrawalSelected();
    void ShowOrganisation(const Item* organisation);

    std::unique_ptr<ScheduleDialog> m_scheduleDialog;
    std::unique_ptr<ArrivedDialog> m_arrivedDialog;
    std::unique_ptr<ReleaseDialog> m_releaseDialog;
    std::unique_ptr<WithdrawalDialog> m_withdrawalDialog;
    // Whether the last group placing closed the Arrived dialog by itself.
    bool m_arrivedClosed = false;
    // Whether a double click in the open Arrived dialog placed a group.
    bool m_placedInDialog = false;
};
