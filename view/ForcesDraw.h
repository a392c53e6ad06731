#pragma once

#include "MapCopy.h"

#include "Counter.h"
#include "List.h"

#include "gdi/Font.h"
#include "gdi/Types.h"

#include <array>
#include <vector>

class CheckFire;
class Item;

// The map view layer that draws what stands on the terrain in the 2D
// modes: the counters of each hex stack with their pictures, facing and
// status symbols, the fortification and obstacle markers, objectives,
// smoke, gas and zone markers, and the unit highlights; and, on the
// overview picture, a mark for every hex a side holds, the objectives and
// the outline of a highlighted organisation. It answers the terrain
// layer's questions about destroyed and cratered hexes and marked hexsides
// from the engine's state.
class ForcesDraw : public MapCopy
{
public:
    using Node = ListNode<Counter>;

    static constexpr int kNationCount = 51;
    // The unit picture sheets, each in its two sizes.
    enum UnitSheet
    {
        SheetUnits,
        SheetUnitsAlt,
        SheetWeapons,
        SheetHvyWeapons,
        SheetGuns,
        SheetVehicles,
        SheetMisc,
        UnitSheetCount
    };
    // The highlight modes; -1 is none.
    enum HighlightMode
    {
        HighlightNone = -1,
        HighlightSpotted = 0,
        HighlightFixed = 1,
        HighlightOrganization = 2,
        HighlightMoved = 3,
        HighlightTarget = 4,
        HighlightBerserk = 5,
        HighlightCommanded = 6,
    };

    // The engine object must outlive the view.
    explicit ForcesDraw(CheckFire& engine);
    ~ForcesDraw() override;

    // --- Options ---------------------------------------------------------------
    void SetShowUnits(bool on);
    void SetWeaponsMode(int mode);
    void SetShowObjectives(bool on);
    void SetSpecialMarkersOnTop(bool on);
    void SetNatoSymbols(bool on);
    void SetCompanyMarkings(bool on);
    void SetAlternativeHighlighting(bool on);
    void SetAlternateGraphics(bool on);
    // Choosing the active mode again turns highlighting off.
    void SetHighlightMode(int mode);
    void SetOrganizationHighlight(const Item* item);
    // The counters of the selection that may fire from the hex; the frame
    // window adds them and then redraws.
    void SetTargetHighlight(int x, int y);
    void AddHighlightUnit(const Node* counter);
    void SetCommandedHighlight(const List<const Item*>& own, const List<const Item*>& other);

    bool ShowUnits() const { return m_showUnits; }
    int WeaponsMode() const { return m_weaponsMode; }
    bool ShowObjectives() const { return m_showObjectives; }
    bool SpecialMarkersOnTop() const { return m_specialMarkersOnTop; }
    bool NatoSymbols() const { return m_natoSymbols; }
    bool CompanyMarkings() const { return m_companyMarkings; }
    bool AlternativeHighlighting() const { return m_alternativeHighlighting; }
    bool AlternateGraphics() const { return m_alternateGraphics; }
    int CurrentHighlightMode() const { return m_highlightMode; }
    const Item* HighlightedOrganization() const { return m_highlightOrganization; }

    // --- Virtual operations of the view chain -----------------------------------
    bool IsHexDestroyed(int x, int y) const override;
    bool IsHexCratered(int x, int y) const override;
    DirectionMask MarkedSides(int x, int y) const override;
    void ResetForScenario() override;
    void DrawMapRect(platform::DeviceContext& dc, const platform::Rect& rect) override;
    // The 2D unit pass over the hexes of a range.
    virtual void DrawUnits(platform::DeviceContext& dc, int firstColumn, int firstRow, int columns, int rows);
    void DrawJumpMapImage(platform::DeviceContext& dc, int w, int h) override;

    // --- Decisions ------------------------------------------------------------------
    // The colour of a company's patch from its name.
    static platform::ColorRef CompanyColour(const char* name);
    // Whether the counter at hex (x, y) is highlighted in the current mode.
    bool IsHighlighted(const Node* counter, int x, int y) const;
    bool HasSpecialMarkers(int x, int y) const;
    // The one marker symbol of the hex's fortifications, obstacles and
    // mines as its owner's enemy may see them; -1 for none.
    int MarkerSymbol(int x, int y) const;
    // Whether the hex pass has anything to draw on the hex.
    bool NeedsDrawing(int x, int y) const;
    // The points of the shown counters, bottom first (the first drawn).
    std::vector<platform::Point> StackPositions(int x, int y) const;

    // The face colour of a nationality's counters, taken from the centre of
    // the plain counter in its sheet, so that the overview marks a side's
    // hexes in the colour its counters have on the map. Without that art:
    // side 0 blue, side 1 red.
    platform::ColorRef CounterColour(int nationality) const;

    // The sheets (null halves when missing).
    const SheetPair& NationSymbols(int nationality) const;
    const SheetPair& UnitSheetFiles(int sheet) const;

    int OnCreate() override;

protected:
    CheckFire& Rules() const { return m_rules; }
    // A symbol of the map view's symbol sheet centred on the point.
    void DrawSymbol(platform::DeviceContext& dc, int symbol, int cx, int cy) const;
    // Whether the side's units and works are hidden from the viewer (never
    // for a side of -1).
    bool IsFog(int side) const;
    // The sides towards which a trench runs (its owner's neighbouring works).
    DirectionMask TrenchMask(int x, int y) const;
    // The objective's marker and, in modes 0 and 2, its value.
    void DrawObjective(platform::DeviceContext& dc, int x, int y);

private:
    bool IsFogFor(const Node* counter, int x, int y) const;
    bool IsVehicleOrGun(const Node* counter) const;
    bool TargetRule(const Node* counter, int x, int y) const;
    bool CommandedRule(const Node* counter) const;
    void HexPass(platform::DeviceContext& dc, int x, int y);
    void DrawStack(platform::DeviceContext& dc, int x, int y);
    void DrawCounterFace(platform::DeviceContext& dc, const Node* counter, int x, int y, int px, int py);
    void DrawPicture(platform::DeviceContext& dc, const Node* counter, int x, int y, int px, int py);
    void DrawCompanyMarking(platform::DeviceContext& dc, const Node* counter, int x, int y, int px, int py) const;
    void DrawVehicleFacing(platform::DeviceContext& dc, const Node* counter, int px, int py) const;
    void DrawSpecialMarkers(platform::DeviceContext& dc, int x, int y);
    // The cell p of a sheet laid out in cells of w x h, n to a row (rows
    // start at top).
    void DrawCell(platform::DeviceContext& dc, const SheetPair& sheet, int p, int n, int w, int h, int top,
                  int rowPitch, int cx, int cy) const;
    void LoadUnitPictures();
    SheetPair LoadFixedPair(const std::string& stem) const;

    std::array<SheetPair, kNationCount> m_nationSymbols;
    std::array<SheetPair, UnitSheetCount> m_unitSheets;
    bool m_showObjectives = true;
    bool m_specialMarkersOnTop = false;
    bool m_natoSymbols = true;
    int m_highlightMode = HighlightNone;
    std::vector<const Item*> m_commandedOwn;
    std::vector<const Item*> m_commandedOther;
    std::vector<const Node*> m_highlightUnits;
    HexPos m_targetHex{-1, -1};
    platform::Font m_smallFont{"Small Font", 10};
    bool m_alternateGraphics = false;
    CheckFire& m_rules;
    bool m_showUnits = true;
    int m_weaponsMode = 0;
    bool m_alternativeHighlighting = false;
    const Item* m_highlightOrganization = nullptr;
    bool m_companyMarkings = false;
};
