#pragma once

#include "ForcesDraw.h"

#include <array>
#include <istream>
#include <vector>

class CheckFire;
class WeaponType;

// The map view layer that draws what stands on the hexes in the 3D modes:
// the counters as figures and vehicles on their bases, one figure per
// facing, and the 3D markers of works, mines, smoke, gas and zones. It owns
// the 3D unit art (vehicles, the infantry figures of each nationality, the
// bases, the 3D symbols) and the three picture lists "Info/Misc.dat",
// "Info/HvyWeapons.dat" and "Info/Guns.dat" that tell which infantry sheet
// shows a weapon. In the 2D modes the layer below draws the units.
//
// Missing or refused art is never an error: what it would show is not
// drawn, and one log line names each refused file.
class ZoomDraw : public ForcesDraw
{
public:
    static constexpr int kInfantrySheetCount = 13; // sheets "a" to "m"
    static constexpr int kDefaultSheet = 1;        // "b": rifle team or unknown weapon
    static constexpr int kRadioSheet = 6;          // "g"
    // The six places on a hex where figures stand, by facing index.
    static constexpr int kSlotCount = 6;

    // The engine object must outlive the view. Reads the picture lists.
    explicit ZoomDraw(CheckFire& engine);
    ~ZoomDraw() override;

    // Changes the view mode, loading the 3D unit art first in a 3D mode;
    // centred on the hot spot, or with keepCentre on the hex now at the
    // middle of the view (counted in the old mode).
    void SetViewMode(int mode, bool keepCentre);
    using ForcesDraw::SetViewMode;

    // --- Virtual operations of the view chain ------------------------------------
    void DrawUnits(platform::DeviceContext& dc, int firstColumn, int firstRow, int columns,
                   int rows) override;
    int OnCreate() override;

    // --- Decisions ---------------------------------------------------------------------
    // The counter standing in each slot of the hex (null for an empty slot):
    // the last counter of the stack with that facing that is neither carried
    // nor hidden from the viewer.
    std::array<const Node*, kSlotCount> Slots(int x, int y) const;
    // The infantry sheet (0..12) that shows a weapon of the type and picture.
    int WeaponSheet(const WeaponType* type, int picture) const;
    // The infantry sheet of a team: that of the first weapon it carries
    // that shows on a team.
    int TeamSheet(const Node* team) const;
    // The infantry row of a figure: strength for a team, what the leader
    // holds, 0 for a weapon.
    int FigureRow(const Node* counter) const;
    // The points of the slots (Up, UpR, DnR, Dn, DnL, UpL) on the hex.
    std::array<platform::Point, kSlotCount> SlotPoints(int x, int y) const { return BaseOutline(x, y); }

    // The picture lists as read (entries outside 0..12 count as missing).
    const std::vector<int>& MiscList() const { return m_miscList; }
    const std::vector<int>& HvyWeaponsList() const { return m_hvyWeaponsList; }
    const std::vector<int>& GunsList() const { return m_gunsList; }
    // Integers separated by white space, read until the stream fails.
    static std::vector<int> ReadPictureList(std::istream& in);
    // Entry p of a list when it names a sheet, else the default sheet.
    static int ListEntry(const std::vector<int>& list, int picture);

    // The 3D unit art (empty pairs when missing).
    bool Is3DUnitArtLoaded() const { return m_unitArtLoaded; }
    const SheetPair& Symbols3D() const { return m_symbols3D; }
    const SheetPair& Vehicles3D() const { return m_vehicles3D; }
    const SheetPair& InfantrySheet(int nationality, int sheet) const;
    const SheetPair& BaseSheet(int nationality) const;

protected:
    // A 3D symbol centred on the point.
    void DrawSymbol3D(platform::DeviceContext& dc, int symbol, int cx, int cy) const;
    // Loads the 3D unit art once, when the window exists.
    void Load3DUnitArt();

private:
    void HexPass3D(platform::DeviceContext& dc, int x, int y);
    void DrawFigures(platform::DeviceContext& dc, int x, int y);
    void DrawBase(platform::DeviceContext& dc, const Node* counter, int x, int y, platform::Point p) const;
    void DrawFigure(platform::DeviceContext& dc, const Node* counter, platform::Point p) const;
    void DrawTerrainCell(platform::DeviceContext& dc, int column, int row, int cx, int cy) const;
    void ReadPictureLists();

    SheetPair m_symbols3D;
    SheetPair m_vehicles3D;
    std::array<std::array<SheetPair, kInfantrySheetCount>, kNationCount> m_infantry;
    std::array<SheetPair, kNationCount> m_bases;
    std::vector<int> m_miscList;
    std::vector<int> m_hvyWeaponsList;
    std::vector<int> m_gunsList;
    bool m_unitArtLoaded = false;
};
