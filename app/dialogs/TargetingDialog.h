#pragma once

#include "Callback.h"
#include "HexPos.h"
#include "String.h"

#include "controls/ComboBox.h"
#include "gdi/Types.h"
#include "window/Dialog.h"

#include <array>
#include <memory>
#include <vector>

class Count;
class MemoryBitmap;
class UnitItem;
class WeaponType;
class XCBitmap;

// The modeless dialog of a support mission waiting for its target
// ("TARGETINGDIALOG"): it shows the mission's aircraft, vehicle or weapon
// over a background of its kind and lets the player choose the weapon
// (1012) and load (1013) before right-clicking the target on the map.
// Arming stores the mission and shows the dialog near the screen's
// bottom-right corner; cancelling it disarms it and runs the owner's
// callback; hiding it through Disarm disarms it without the callback.
class TargetingDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "TARGETINGDIALOG";
    static constexpr int kFrame = 1014;
    static constexpr int kWeaponCombo = 1012;
    static constexpr int kLoadCombo = 1013;

    // The sheets' cells and the background tiles, in pixels.
    static constexpr int kCellWidth = 260;
    static constexpr int kCellPitch = 120;
    static constexpr int kGroundCellHeight = 85;
    static constexpr int kHeavyCellWidth = 179;
    static constexpr int kHeavyCellHeight = 110;
    static constexpr int kSymbolCell = 64;

    enum class Sheet
    {
        Guns,
        HeavyWeapons,
        Aircraft,
        Vehicles,
        Symbols,
    };
    enum class Background
    {
        Clouds,
        Water,
        Firebase0,
        Firebase1,
    };
    // How the mission's picture is drawn.
    enum class PictureKind
    {
        // An aircraft, a helicopter or a naval unit over water: cells of
        // 260 x 120 stretched over the frame, the wind arrow in its corner.
        Flying,
        // A vehicle or a towed or fixed gun: the top 260 x 85 of a cell of
        // the 260 x 120 grid.
        Ground,
        // Any other weapon: cells of 179 x 110.
        Heavy,
    };

    // The engine and the callback's target must outlive the dialog.
    TargetingDialog(platform::Window* owner, const Count& engine, std::unique_ptr<Callbackk> onCancel);
    ~TargetingDialog() override;

    // Stores the mission, fills the combos and shows the dialog at (screen
    // width - 520, screen height - 360).
    void Arm(const UnitItem* item, int shots, HexPos caller);
    // Forgets the mission and hides the dialog.
    void Disarm();
    bool IsArmed() const { return m_item != nullptr; }

    const UnitItem* Item() const { return m_item; }
    int Shots() const { return m_shots; }
    int WeaponIndex() const { return m_weapon; }
    int LoadIndex() const { return m_load; }
    HexPos Caller() const { return m_caller; }

    // The background tile of the index (0..5: two across, three down).
    static platform::Rect BackgroundTile(int index);
    // The tile for a caller and the mission's item: (column + row + item
    // id) mod 6.
    static int TileIndex(HexPos caller, int itemId);
    // Where in its sheet a picture number is read: columns per sheet (the
    // aircraft 2, vehicles 4, guns 2, heavy weapons 3).
    static platform::Rect PictureSource(Sheet sheet, int picture);
    // The wind arrow's cell in the 2D symbol sheet for a wind direction index.
    static platform::Rect WindArrowSource(int windIndex);

    // What the painting draws for the armed mission (Flying when disarmed).
    PictureKind Kind() const;
    Sheet PictureSheet() const;
    Background BackgroundFor() const;
    bool HasWaterPicture() const { return m_hasWater; }
    // The combos' lines.
    std::vector<std::string> WeaponLines() const;
    std::vector<std::string> LoadLines() const;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnControl(int id, platform::ControlEvent event) override;
    void OnPaint(platform::DeviceContext& dc) override;

private:
    void LoadPictures();
    void FillWeapons();
    void FillLoads();
    const WeaponType* SelectedWeaponType() const;
    bool Flies() const;
    bool IsHelicopter() const;
    bool IsNaval() const;
    int PictureNumber() const;

    const Count& m_engine;
    std::unique_ptr<Callbackk> m_onCancel;
    const UnitItem* m_item = nullptr;
    int m_shots = 0;
    int m_weapon = 0;
    int m_load = 0;
    HexPos m_caller{-1, -1};
    bool m_hasWater = false;
    bool m_picturesLoaded = false;
    std::array<std::unique_ptr<XCBitmap>, 5> m_sheets;
    std::array<std::unique_ptr<MemoryBitmap>, 4> m_backgrounds;
    std::vector<const WeaponType*> m_weaponTypes;
    platform::ComboBox m_weaponCombo;
    platform::ComboBox m_loadCombo;
};
