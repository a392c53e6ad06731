/*
 * Carries out the Settings menu. OnCommand changes a setting, and OnUpdateCommand reads it back
 * through SettingOf to set the check mark, so the two switches must name the same setting for an
 * id. Some settings are members of this window, others live in the map view, the panel or the
 * engine and are flipped there through their getter and setter. Ids outside the menu go on to
 * ApplWindow.
 */
#include "OptionsMenu.h"

#include "RuleDialog.h"

#include "Control.h"

OptionsMenu::OptionsMenu() = default;
OptionsMenu::~OptionsMenu() = default;

// A pure lookup that changes nothing. A new toggle needs a case here, one in OnCommand and a place
// in the id range of OnUpdateCommand; without the case here its mark would stay off.
bool OptionsMenu::SettingOf(int id)
{
    MapView& view = View();
    switch (id)
    {
    case 1201:
        return m_introduction;
    case 1202:
        return m_promptForScenario;
    case 1203:
        return m_beep;
    case 1204:
        return view.BlinkHotSpot();
    case 1205:
        return view.SmoothScroll();
    case 1206:
        return view.IsAutoScroll();
    case 1207:
        return m_wheelZoom;
    case 1208:
        return m_combatSounds;
    case 1209:
        return m_backgroundSounds;
    case 1210:
        return m_endOfBattleSong;
    case 1211:
        return view.ShowOutlines();
    case 1212:
        return m_autoSave;
    case 1213:
        return m_completeToolBar;
    case 1214:
        return view.AlternativeHighlighting();
    case 1215:
        return m_pbemEncryption;
    case 1216:
        return m_askBeforeAdvancing;
    case 1217:
        return m_askBeforeUnloading;
    case 1218:
        return view.NatoSymbols();
    case 1219:
        return view.AltLabelStyle();
    case 1220:
        return Panel().SelectSingleUse();
    case 1221:
        return Engine().LeadersOnTop();
    case 1222:
        return view.AlternateGraphics();
    case 1301:
        return m_lastView;
    default:
        return false;
    }
}

bool OptionsMenu::OnCommand(unsigned id)
{
    MapView& view = View();
    switch (id)
    {
    case 1201:
        m_introduction = !m_introduction;
        return true;
    case 1202:
        m_promptForScenario = !m_promptForScenario;
        return true;
    case 1203:
        m_beep = !m_beep;
        return true;
    case 1204:
        view.SetBlinkHotSpot(!view.BlinkHotSpot());
        return true;
    case 1205:
        view.SetSmoothScroll(!view.SmoothScroll());
        return true;
    case 1206:
        view.SetAutoScroll(!view.IsAutoScroll());
        return true;
    case 1207:
        m_wheelZoom = !m_wheelZoom;
        return true;
    case 1208:
        m_combatSounds = !m_combatSounds;
        return true;
    case 1209:
        m_backgroundSounds = !m_backgroundSounds;
        // The setting is flipped first, so this tests the new value: switching on starts a
        // background sound at once, switching off stops the one playing.
        if (m_backgroundSounds)
            PlayNextBackground();
        else
            StopBackground();
        return true;
    case 1210:
        m_endOfBattleSong = !m_endOfBattleSong;
        // Switching the song off also closes a victory splash; switching it on starts nothing by
        // itself.
        if (!m_endOfBattleSong)
            CloseVictorySplash();
        return true;
    case 1211:
        view.SetHexOutlines(!view.ShowOutlines());
        return true;
    case 1212:
        m_autoSave = !m_autoSave;
        return true;
    case 1213:
        m_completeToolBar = !m_completeToolBar;
        // The command can come before the windows are made; then only the setting changes and
        // there is no tool bar to rebuild.
        if (HasWindows())
            RebuildToolBar();
        return true;
    case 1214:
        view.SetAlternativeHighlighting(!view.AlternativeHighlighting());
        return true;
    case 1215:
        m_pbemEncryption = !m_pbemEncryption;
        return true;
    case 1216:
        m_askBeforeAdvancing = !m_askBeforeAdvancing;
        return true;
    case 1217:
        m_askBeforeUnloading = !m_askBeforeUnloading;
        return true;
    case 1218:
        view.SetNatoSymbols(!view.NatoSymbols());
        return true;
    case 1219:
        view.SetAltLabelStyle(!view.AltLabelStyle());
        return true;
    case 1220:
        Panel().SetSelectSingleUse(!Panel().SelectSingleUse());
        return true;
    case 1221:
        Engine().SetLeadersOnTop(!Engine().LeadersOnTop());
        return true;
    case 1222:
        view.SetAlternateGraphics(!view.AlternateGraphics());
        // The panel is given the view's value after the flip instead of flipping its own, so the
        // two cannot drift apart.
        Panel().SetAlternateGraphics(view.AlternateGraphics());
        return true;
    case 1223:
        ShowOptionalRules();
        return true;
    case 1301:
        // Set, not flipped: choosing the command again leaves it on, and only choosing one of 1302
        // to 1305 turns it off.
        m_lastView = true;
        return true;
    case 1302:
    case 1303:
    case 1304:
    case 1305:
        // The four ids map to views 0 to 3; 1304, for example, stores 2. Clearing m_lastView
        // belongs to the choice, since while it is set none of the four shows a mark.
        m_initialView = static_cast<int>(id) - 1302;
        m_lastView = false;
        return true;
    default:
        return ApplWindow::OnCommand(id);
    }
}

void OptionsMenu::OnUpdateCommand(unsigned id, platform::CommandState& state)
{
    // 1223 is left out because it opens a dialog and has no state to mark; it falls through to
    // ApplWindow.
    if ((id >= 1201 && id <= 1222) || id == 1301)
        state.checked = SettingOf(id);
    else if (id >= 1302 && id <= 1305)
        state.checked = !m_lastView && m_initialView == static_cast<int>(id) - 1302;
    else
        ApplWindow::OnUpdateCommand(id, state);
}

void OptionsMenu::ShowOptionalRules()
{
    // The dialog starts from the engine's current rule flags, and nothing is written back to the
    // engine here after it closes.
    RuleDialog dialog(RuleDialog::kTemplate, this, Engine().RuleFlags(), true);
    dialog.Show();
}
