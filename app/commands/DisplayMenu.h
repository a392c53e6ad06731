#pragma once

#include "AssaultMenu.h"

#include <memory>

class OrgDialog;

// The main-window layer of the View menu: the display toggles, the view
// modes and the zoom commands, shading and highlighting, the organisation
// dialog, the unit search, the jump map, the mouse wheel and Next Stack.
// What the map shows is held by the map view; this layer only calls its
// setters and the frame's services, and sets the menu's check marks from
// what the view holds.
class DisplayMenu : public AssaultMenu
{
public:
    DisplayMenu();
    ~DisplayMenu() override;

    bool OnCommand(unsigned id) override;
    void OnUpdateCommand(unsigned id, platform::CommandState& state) override;

    void CreateDialogs() override;
    void DestroyDialogs() override;

    // The view changes to the mode when the 3D views exist or the mode is a
    // 2D one (0 or 1); centred on the hot spot, or while Alt is held on the
    // hex now at the centre of the view. Otherwise nothing happens.
    void SetViewMode(int mode);
    // The mode one zoom step in (1 to 0 to 3 to 2) or out (2 to 3 to 0 to 1)
    // from the mode; the innermost and outermost modes stay.
    static int ZoomInMode(int mode);
    static int ZoomOutMode(int mode);

    // The commands of the View menu that do more than flip a setting.
    void OnZoomIn();
    void OnZoomOut();
    void OnShade(int mode);
    void OnHighlight(int mode);
    void OnHighlightOrganization();
    void OnHighlightCommanded();
    void OnShowOrganization();
    void OnFindUnit();
    void OnJumpDialog();
    void OnNextStack();

    OrgDialog* Organisations() const { return m_orgDialog.get(); }

    // Whether the Alt key is held (as the key messages last told it).
    bool IsAltDown() const { return m_altDown; }

    // --- Window messages -------------------------------------------------------------

    int OnCreate() override;
    void OnMouseWheel(unsigned flags, int delta, platform::Point screenPoint) override;
    void OnKeyDown(unsigned key, unsigned repeatCount, unsigned flags) override;
    void OnKeyUp(unsigned key, unsigned repeatCount, unsigned flags) override;

private:
    // The organisation dialog's callback: the tree's selection is
    // highlighted on the map and in the panel.
    void OnOrganisationChosen();

    std::unique_ptr<OrgDialog> m_orgDialog;
    bool m_altDown = false;
};
