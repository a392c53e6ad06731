#pragma once

#include "StatusMenu.h"

#include "HexPos.h"
#include "String.h"

#include <memory>

class TurnDialog;
class XCSplashDS;

// The main-window layer of the turn and phase advance: the "Next" command,
// the checks before a phase ends, the automatic save, the engine's advance
// and the work at the start of every phase (turn banner, command report,
// timed weapons, rolling barrages, random support calls, the automatic
// opponent), the end of the battle with its victory screen, and the
// hand-over at the end of an e-mail turn. It also resolves direct fire on
// the screen for the unit commands and the timed weapons.
class PhaseMenu : public StatusMenu
{
public:
    PhaseMenu();
    ~PhaseMenu() override;

    bool OnCommand(unsigned id) override;
    bool OnBattleLoaded() override;
    bool NextPhase(bool forced) override;
    bool BeginPhase() override;
    void CloseVictorySplash() override;

    // The "Next" command.
    void OnNext();
    bool PhaseStart();
    // Direct fire of the listed counters (1-based stack positions) of hex
    // (x1, y1) at hex (x2, y2), with its opportunity fire; the result text.
    String ResolveFire(const int* indices, int count, int x1, int y1, int x2, int y2);
    void EndPbemTurn();
    void EndOfBattle();
    void ShowVictoryScreen();
    void ShowCommandReport(bool showAll);

    // The name (without ".bmp" or ".wav") of the picture and sound of a
    // victory level: side 0's victory, side 1's, or the draw.
    static const char* VictoryPictureName(int level);

    TurnDialog& TurnBanner() { return *m_turnDialog; }
    XCSplashDS* VictorySplash() { return m_victorySplash.get(); }

protected:
    void PreAdvance();
    // Shows the banner modally when the side to move is manual here.
    void ShowTurnBanner();
    void CloseTurnBanner();
    void FireTimedWeapons();
    // The rolling barrages and random support calls of the side to move,
    // fired only on the machine that commands that side: at every phase
    // start and after a new scenario is read.
    void FireBarragesAndSupport();
    void FireRollingBarrages();
    void CallRandomSupport();

private:
    std::unique_ptr<XCSplashDS> m_victorySplash;
    std::unique_ptr<TurnDialog> m_turnDialog;
};
