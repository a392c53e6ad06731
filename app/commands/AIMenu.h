#pragma once

#include "ModemMenu.h"

#include "HexPos.h"
#include "PlaybackSink.h"
#include "Selection.h"
#include "String.h"
#include "WaitCursor.h"

#include <memory>
#include <utility>
#include <vector>

class AiTurnDriver;
class PhaseFlow;
class UnitItem;

// The main-window layer of the automatic opponent: the A/I menu (which side
// is manual, automatic, or automatic with fog of war), the playback speed,
// and the opponent's phase played on the map one action per tick of timer
// 10. The engine's turn driver decides every action; this layer is its
// playback sink and shows each action as a player's own: animation, sounds,
// result texts, redraws, remote messages and the campaign checks. The
// playbacks the other command layers share (mines, opportunity fire, support
// missions) go through the same sink.
//
// While a playback runs the layer is busy: the messages pumped between its
// shots handle paints only as far as this layer is concerned; the step timer,
// the turn timer and the session's notices that arrive meanwhile are handled
// once the playback is over.
class AIMenu : public ModemMenu, protected PlaybackSink
{
public:
    static constexpr int kStepTimer = 10;
    static constexpr int kNormalInterval = 500;
    static constexpr int kMaxInterval = 60000;
    // Posted to itself to hand over what arrived while the layer was busy.
    static constexpr unsigned kDeferredTimer = 0x0510;

    AIMenu();
    ~AIMenu() override;

    bool OnCommand(unsigned id) override;
    void OnUpdateCommand(unsigned id, platform::CommandState& state) override;
    void OnTimer(int id) override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnMessage(unsigned id, platform::WParam w, platform::LParam l) override;
    bool OnBattleLoaded() override;
    // The stage goes back to 0 whenever a phase ends.
    bool NextPhase(bool forced) override;

    // --- The opponent's phase --------------------------------------------------------

    // Whether the control of the side may change here: not for another
    // machine's side outside plain play; in a campaign battle only the
    // campaign side, and only with the preset-side flag.
    bool CanChangeAI(int side);
    // Steps the opponent when the side to move is automatic.
    void ContinueAI();
    // One playback step: the stages run until one plays an action (timer 10
    // is armed for the next step) or the phase's actions are over (the
    // airborne counters land and the phase ends).
    void StepAI();
    // Stops the playback: timer 10 killed, a one-shot run ended.
    void StopAI();
    // The airborne gliders and parachutes of the side to move land and
    // unload.
    void FinishAISide();

    int StepInterval() const { return m_interval; }
    int Stage() const;
    bool IsBusy() const { return m_busy > 0; }
    bool CampaignSupport() const { return m_campaignSupport; }
    void SetCampaignSupport(bool on) { m_campaignSupport = on; }
    // The campaign score the results concerning the campaign character raise.
    int& CampaignScore();

    // --- Shared playbacks ------------------------------------------------------------

    bool CheckMineAttack(const Selection& counters);
    // The same for the counters of the side to move that stand in the hex
    // (a placement), and opportunity fire at the hex.
    bool CheckMineAttack(int x, int y);
    bool CheckTripFire(int x, int y) { return CheckTripFire(HexPos(x, y)); }
    void PlayMineAttack(const Selection& counters);
    bool CheckTripFire(HexPos hex);
    void PlayTripFire();
    void FireShots(const UnitItem* item, int shots, int weapon, int load, HexPos target, HexPos caller,
                   bool noScatter);
    bool FireShot(const UnitItem* item, int weapon, int load, HexPos hex);

    PhaseFlow& Flow() { return *m_flow; }
    AiTurnDriver& Driver() { return *m_driver; }

protected:
    // Marks the layer busy while it lives; the commands and clicks it
    // refuses meanwhile are told by the wait cursor.
    class BusyScope
    {
    public:
        explicit BusyScope(AIMenu& menu);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        AIMenu& m_menu;
        WaitCursor m_wait;
    };

    // Whether the specified waits are skipped: fast playback of an
    // automatic side.
    bool IsFastPlayback();
    // Pending messages handled, as far as the busy guard lets them through.
    void PumpMessages();

    // --- The playback on the map ----------------------------------------------------

    void FireAnimation(const Selection& firing, HexPos target, bool targetShown) override;
    void FireResult(HexPos firer, HexPos target, int spread, const String& text, bool showText,
                    int campaignReach) override;
    void MovePlayed(const AIMoveResult& move, const List<HexPos>& redraw) override;
    void CounterMoved(HexPos from, HexPos to, const Selection& counter, bool shown) override;
    void UnitsChanged(HexPos hex) override;
    void MineAttack(HexPos hex, const String& text, bool hotSpot) override;
    void TripFireAnimation(HexPos firer, int position, HexPos target) override;
    void TripFireResult(HexPos firer, HexPos target, int spread, const String& text, bool showText) override;
    void SupportMission(const UnitItem* item, HexPos target, HexPos caller, bool airStrike) override;
    void SupportShot(const UnitItem* item, HexPos hex, const String& text, int spread, bool showText) override;
    void SupportMissionEnded(const UnitItem* item, bool effect) override;
    void Craters(const List<HexPos>& hexes) override;
    void BarragesBegin() override;
    void AssaultPlayed(HexPos target, const String& text) override;
    void LandingBegins(const Selection& landing) override;
    void Landed(HexPos hex, const String& refusal, bool impact, bool nothingLeft) override;
    void Unloaded(const Selection& counters, const String& refusal) override;
    void Pause(int milliseconds) override;
    void Error(const String& text) override;

private:
    void SetControl(int side, int control);
    void SetInterval(int interval, int fireStepDelay, int blastFrameDelay);
    void ScaleInterval(bool doubling);
    void EndBusy();
    void MakeDriver();

    std::unique_ptr<PhaseFlow> m_flow;
    std::unique_ptr<AiTurnDriver> m_driver;
    int m_interval = kNormalInterval;
    bool m_campaignSupport = false;
    int m_campaignScore = 0;
    int m_busy = 0;
    // The weapon and load of the support mission in progress, for its
    // firing sounds.
    int m_missionWeapon = 0;
    int m_missionLoad = 0;
    // What arrived while busy: timer ids, and messages with their parameters.
    std::vector<int> m_deferredTimers;
    std::vector<KeptMessage> m_deferredMessages;
    // The panel's selection saved around a playback's fire.
    List<Counter*> m_savedSelection;
};
