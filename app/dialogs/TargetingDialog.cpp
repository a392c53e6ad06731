/*
 * Holds one support mission while the player picks its weapon and load, and paints a picture of
 * it. Arm stores the mission and collects its weapon types, FillWeapons and FillLoads turn them
 * into combo lines, and OnControl writes the choices back to m_weapon and m_load. For painting,
 * Kind, PictureSheet, BackgroundFor and PictureNumber are worked out afresh from m_item and
 * m_hasWater, and the static geometry methods turn them into source rectangles. The bitmaps are
 * loaded at the first armed paint and then kept.
 */
#include "TargetingDialog.h"

#include "LoadDialog.h"

#include "Count.h"
#include "Dib.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "MemoryBitmap.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"
#include "XCBitmap.h"

#include "system/Screen.h"

namespace
{

// The order must match the Sheet enum, whose values index m_sheets.
constexpr const char* kSheetFiles[] = {"Info/Guns.bmp", "Info/HvyWeapons.bmp", "Info/Aircraft.bmp",
                                       "Info/Vehicles.bmp", "Map/2DSymbols100.bmp"};
// The order must match the Background enum, whose values index m_backgrounds.
constexpr const char* kBackgroundFiles[] = {"Info/Clouds.bmp", "Info/Water.bmp", "Info/Firebase0.bmp",
                                            "Info/Firebase1.bmp"};

// The frame of the picture and the areas the ground pictures fill.
constexpr platform::Rect kFrameUnits{4, 14, 192, 100};
constexpr platform::Rect kGroundUnits{4, 38, 192, 98};
// This one is already in pixels, so OnPaint passes it on without the dialog unit conversion the
// other two need.
constexpr platform::Rect kHeavyPixels{44, 40, 232, 155};

// The % operator keeps the sign of the dividend, so -1 % 6 is -1; adding n brings it to 5 and
// keeps the result in 0..n-1 for a positive n.
int Modulo(int value, int n)
{
    const int r = value % n;
    return r < 0 ? r + n : r;
}

} // namespace

TargetingDialog::TargetingDialog(platform::Window* owner, const Count& engine, std::unique_ptr<Callbackk> onCancel)
    : platform::Dialog(kTemplate, owner), m_engine(engine), m_onCancel(std::move(onCancel))
{
    m_weaponCombo.attach(*this, kWeaponCombo);
    m_loadCombo.attach(*this, kLoadCombo);
}

TargetingDialog::~TargetingDialog() = default;

// --- Geometry --------------------------------------------------------------------------

platform::Rect TargetingDialog::BackgroundTile(int index)
{
    // Index 4 gives column 0, row 2, so the tile starts at (0, 240). Any index is wrapped into the
    // six tiles first.
    const int i = Modulo(index, 6);
    return platform::rectOfSize((i % 2) * kCellWidth, (i / 2) * kCellPitch, kCellWidth, kCellPitch);
}

int TargetingDialog::TileIndex(HexPos caller, int itemId)
{
    // Caller (10, 7) with item id 3 gives 20 mod 6 = 2, the left tile of the second row. The same
    // caller and item get the same tile at each repaint, so the background does not change.
    return Modulo(caller.x + caller.y + itemId, 6);
}

platform::Rect TargetingDialog::PictureSource(Sheet sheet, int picture)
{
    // A negative number reads cell 0. Numbers run along the rows: vehicle 6 is column 2, row 1 and
    // starts at (520, 120), while aircraft 5 is column 1, row 2 and starts at (260, 240).
    const int p = picture < 0 ? 0 : picture;
    switch (sheet)
    {
    case Sheet::Aircraft:
        return platform::rectOfSize((p % 2) * kCellWidth, (p / 2) * kCellPitch, kCellWidth, kCellPitch);
    case Sheet::Vehicles:
        return platform::rectOfSize((p % 4) * kCellWidth, (p / 4) * kCellPitch, kCellWidth, kCellPitch);
    case Sheet::Guns:
        return platform::rectOfSize((p % 2) * kCellWidth, (p / 2) * kCellPitch, kCellWidth, kCellPitch);
    case Sheet::HeavyWeapons:
        return platform::rectOfSize((p % 3) * kHeavyCellWidth, (p / 3) * kHeavyCellHeight, kHeavyCellWidth,
                                    kHeavyCellHeight);
    default:
        return WindArrowSource(p);
    }
}

platform::Rect TargetingDialog::WindArrowSource(int windIndex)
{
    // The arrows begin at cell 18 of a sheet twelve cells wide: index 0 lies at (384, 64), and
    // index 6 is cell 24, the first of the next row, at (0, 128).
    const int n = (windIndex < 0 ? 0 : windIndex) + 18;
    return platform::rectOfSize((n % 12) * kSymbolCell, (n / 12) * kSymbolCell, kSymbolCell, kSymbolCell);
}

// --- The mission -------------------------------------------------------------------------

bool TargetingDialog::Flies() const
{
    const VehicleType* vehicle = m_item ? m_item->GetVehicleType() : nullptr;
    return vehicle && vehicle->HasFlag(VehicleType::Helicopter | VehicleType::Aircraft);
}

bool TargetingDialog::IsHelicopter() const
{
    const VehicleType* vehicle = m_item ? m_item->GetVehicleType() : nullptr;
    return vehicle && vehicle->HasFlag(VehicleType::Helicopter);
}

bool TargetingDialog::IsNaval() const
{
    if (!m_item)
        return false;
    // A vehicle type decides alone; the weapon's flag counts only for an item without one.
    if (const VehicleType* vehicle = m_item->GetVehicleType())
        return vehicle->HasFlag(VehicleType::Naval);
    const WeaponType* weapon = m_item->GetWeaponType();
    return weapon && weapon->HasFlag(WeaponType::NavalPicture);
}

// The order of the tests matters. A naval item counts as Flying only when the water picture
// exists; without it, a naval vehicle drops to Ground and a naval weapon to Ground or Heavy, as
// its gun flags say.
TargetingDialog::PictureKind TargetingDialog::Kind() const
{
    if (!m_item || Flies() || (IsNaval() && m_hasWater))
        return PictureKind::Flying;
    if (m_item->GetVehicleType())
        return PictureKind::Ground;
    const WeaponType* weapon = m_item->GetWeaponType();
    if (weapon && weapon->HasFlag(WeaponType::TowedGun | WeaponType::FixedGun))
        return PictureKind::Ground;
    return PictureKind::Heavy;
}

TargetingDialog::Sheet TargetingDialog::PictureSheet() const
{
    const VehicleType* vehicle = m_item ? m_item->GetVehicleType() : nullptr;
    switch (Kind())
    {
    case PictureKind::Flying:
        // Helicopters and naval items share the vehicle sheet, and so does a naval weapon that has
        // no vehicle type. PictureNumber then supplies the weapon's own number for that sheet.
        return vehicle && vehicle->HasFlag(VehicleType::Aircraft) ? Sheet::Aircraft : Sheet::Vehicles;
    case PictureKind::Ground:
        return vehicle ? Sheet::Vehicles : Sheet::Guns;
    default:
        return Sheet::HeavyWeapons;
    }
}

TargetingDialog::Background TargetingDialog::BackgroundFor() const
{
    if (Flies())
        return Background::Clouds;
    // This is the same condition as in Kind, so a naval item gets the water background exactly
    // when it is drawn as Flying. The two tests must change together.
    if (IsNaval() && m_hasWater)
        return Background::Water;
    const int side = m_item ? SideOfNationality(m_item->Nationality()) : 0;
    return side == 1 ? Background::Firebase1 : Background::Firebase0;
}

int TargetingDialog::PictureNumber() const
{
    if (!m_item)
        return 0;
    if (const VehicleType* vehicle = m_item->GetVehicleType())
        return vehicle->picture;
    const WeaponType* weapon = m_item->GetWeaponType();
    return weapon ? weapon->picture : 0;
}

// --- Arming ------------------------------------------------------------------------------

void TargetingDialog::Arm(const UnitItem* item, int shots, HexPos caller)
{
    m_item = item;
    m_shots = shots;
    m_caller = caller;
    m_weapon = 0;
    m_load = 0;
    // Looked up at each arming, because Kind and BackgroundFor depend on it before any picture has
    // been loaded.
    m_hasWater = GameFiles::Game().Exists("Info/Water.bmp");
    m_weaponTypes.clear();
    if (item)
    {
        if (const VehicleType* vehicle = item->GetVehicleType())
        {
            // The pointers lead into the vehicle type's own weapon list and are not owned; they
            // must stay valid while the mission is armed.
            for (const ListNode<WeaponType>* n = vehicle->weapons.First(); n; n = n->next)
                m_weaponTypes.push_back(&n->value);
        }
        else if (const WeaponType* weapon = item->GetWeaponType())
            m_weaponTypes.push_back(weapon);
    }
    // The mission is stored even before the window exists; OnInitDialog then fills the combos from
    // it.
    if (!isCreated())
        return;
    FillWeapons();
    const platform::Rect screen = platform::screenRect();
    const platform::Rect window = windowRect();
    // Only the position changes, as the window's own size is passed back. On a 1920 x 1080 screen
    // the corner goes to (1400, 720).
    moveWindow(platform::rectOfSize(screen.width() - 520, screen.height() - 360, window.width(), window.height()));
    show(true);
    Invalidate();
}

void TargetingDialog::Disarm()
{
    m_item = nullptr;
    m_shots = 0;
    m_weapon = 0;
    m_load = 0;
    m_caller = HexPos(-1, -1);
    if (isCreated())
        show(false);
}

const WeaponType* TargetingDialog::SelectedWeaponType() const
{
    // The index is 0 even when the mission has no weapon types, so the range test is what yields
    // null then.
    if (m_weapon < 0 || m_weapon >= static_cast<int>(m_weaponTypes.size()))
        return nullptr;
    return m_weaponTypes[static_cast<std::size_t>(m_weapon)];
}

void TargetingDialog::FillWeapons()
{
    m_weaponCombo.resetContent();
    for (std::size_t i = 0; i < m_weaponTypes.size(); ++i)
    {
        m_weaponCombo.addString(m_weaponTypes[i]->name.c_str());
        m_weaponCombo.setItemData(static_cast<int>(i), static_cast<platform::LParam>(i));
    }
    m_weaponCombo.setCurSel(m_weaponTypes.empty() ? -1 : 0);
    // A helicopter gets no choice: both combos are disabled, and the weapon and load stay at the 0
    // set by Arm.
    m_weaponCombo.enable(!IsHelicopter());
    FillLoads();
}

void TargetingDialog::FillLoads()
{
    m_loadCombo.resetContent();
    // A load index belongs to one weapon's list, so it goes back to the first load whenever the
    // weapon changes.
    m_load = 0;
    const WeaponType* weapon = SelectedWeaponType();
    if (weapon && m_item)
    {
        // The smoke, illumination and chemical allowances put into the lines are those of the
        // item's side, read at the time of filling.
        const int side = SideOfNationality(m_item->Nationality());
        for (const ListNode<LoadType>* n = weapon->loads.First(); n; n = n->next)
            m_loadCombo.addString(LoadDialog::EntryText(n->value, m_engine.SmokeAllowance(side),
                                                        m_engine.IlluminationAllowance(side),
                                                        m_engine.ChemicalAllowance(side), true, Flies())
                                      .c_str());
        m_loadCombo.setCurSel(weapon->loads.IsEmpty() ? -1 : 0);
    }
    m_loadCombo.enable(!IsHelicopter());
}

std::vector<std::string> TargetingDialog::WeaponLines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_weaponCombo.getCount(); ++i)
        lines.push_back(m_weaponCombo.getText(i));
    return lines;
}

std::vector<std::string> TargetingDialog::LoadLines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < m_loadCombo.getCount(); ++i)
        lines.push_back(m_loadCombo.getText(i));
    return lines;
}

// --- Messages ----------------------------------------------------------------------------

bool TargetingDialog::OnInitDialog()
{
    if (IsArmed())
        FillWeapons();
    return true;
}

void TargetingDialog::OnOK()
{
    // The dialog has no buttons: Enter does not take the mission away.
}

void TargetingDialog::OnCancel()
{
    // Disarm clears m_item, so the armed state is read first. The callback runs last and finds the
    // dialog already disarmed. The base method is not called: the window is merely hidden and can
    // be armed again.
    const bool armed = IsArmed();
    Disarm();
    if (armed && m_onCancel)
        m_onCancel->Invoke();
}

void TargetingDialog::OnControl(int id, platform::ControlEvent event)
{
    if (event != platform::ControlEvent::SelectionChanged)
        return;
    if (id == kWeaponCombo)
    {
        const int line = m_weaponCombo.getCurSel();
        // With no line selected the former weapon stays, and its loads are listed again from the
        // first.
        if (line >= 0 && line < static_cast<int>(m_weaponTypes.size()))
            m_weapon = line;
        FillLoads();
        Invalidate();
    }
    else if (id == kLoadCombo)
    {
        const WeaponType* weapon = SelectedWeaponType();
        const int line = m_loadCombo.getCurSel();
        if (weapon && line >= 0 && line < weapon->loads.Count())
            m_load = line;
    }
}

void TargetingDialog::LoadPictures()
{
    if (m_picturesLoaded)
        return;
    // Set before loading, so a file that is absent or empty is not tried again at each paint. Its
    // slot stays null, which OnPaint tests before drawing.
    m_picturesLoaded = true;
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
    {
        const Dib dib(kSheetFiles[i]);
        if (!dib.IsEmpty())
            m_sheets[i] = std::make_unique<XCBitmap>(dib);
    }
    for (std::size_t i = 0; i < m_backgrounds.size(); ++i)
    {
        // The water picture is optional.
        if (!GameFiles::Game().Exists(kBackgroundFiles[i]))
            continue;
        auto picture = std::make_unique<MemoryBitmap>(kBackgroundFiles[i]);
        if (!picture->IsEmpty())
            m_backgrounds[i] = std::move(picture);
    }
}

void TargetingDialog::OnPaint(platform::DeviceContext& dc)
{
    platform::Dialog::OnPaint(dc);
    if (!IsArmed())
        return;
    LoadPictures();
    const platform::Rect frame = platform::dialogUnitsToPixels(kFrameUnits);
    // The background goes first, since the picture is drawn over it.
    if (const MemoryBitmap* background = m_backgrounds[static_cast<std::size_t>(BackgroundFor())].get())
        background->StretchDraw(dc, frame, BackgroundTile(TileIndex(m_caller, m_item->Id())));
    const Sheet sheet = PictureSheet();
    const XCBitmap* picture = m_sheets[static_cast<std::size_t>(sheet)].get();
    platform::Rect source = PictureSource(sheet, PictureNumber());
    switch (Kind())
    {
    case PictureKind::Flying:
        if (picture)
            picture->StretchDraw(dc, frame, source);
        // The arrow does not depend on the picture: it is drawn even when the mission's own sheet
        // could not be loaded.
        if (const XCBitmap* symbols = m_sheets[static_cast<std::size_t>(Sheet::Symbols)].get())
        {
            const platform::Rect arrow = platform::rectOfSize(frame.right - kSymbolCell, frame.bottom - 48,
                                                              kSymbolCell, kSymbolCell);
            symbols->StretchDraw(dc, arrow, WindArrowSource(DirectionIndex(m_engine.WindDirection())));
        }
        break;
    case PictureKind::Ground:
        // The ground cells lie on the 120-pixel grid; the picture is the
        // top 85 pixels of its cell.
        source.bottom = source.top + kGroundCellHeight;
        if (picture)
            picture->StretchDraw(dc, platform::dialogUnitsToPixels(kGroundUnits), source);
        break;
    default:
        if (picture)
            picture->StretchDraw(dc, kHeavyPixels, source);
        break;
    }
}
