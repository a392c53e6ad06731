#pragma once

#include "PanelDraw.h"

#include "Callback.h"
#include "Counter.h"
#include "List.h"
#include "MemoryBitmap.h"
#include "Selection.h"
#include "XCBitmap.h"
#include "XCMemoryDC.h"

#include "gdi/Bitmap.h"
#include "gdi/Font.h"
#include "gdi/Types.h"
#include "window/Window.h"

#include <array>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

class CheckFire;
class Item;
class UnitItem;

// The hex information panel: the strip below the map view that shows the
// hot-spot hex, one box per counter the player may see (picture, name plate,
// state values and status labels), then the terrain box. It holds the
// player's selection of counters in that hex, which every command takes its
// units from. It reads the engine and changes nothing in it. While the right
// mouse button is held on it, it shows data values instead of state.
//
// The selection is a list of one entry per counter of the hex's stack, in
// stack order, empty while the engine does not show the hex's units;
// positions given to and taken from the panel are 0-based stack positions,
// and at most kMaxSelected entries leave it.
//
// Missing pictures are left out; the panel never reports an error.
class HexInfo : public platform::Window
{
public:
    static constexpr int kMaxSelected = 128;
    static constexpr int kPanelHeight = 125;
    static constexpr int kRepeatTimer = 0;
    static constexpr int kRepeatPeriod = 200;
    // How narrow a text may be set to fit its place, in per cent of its
    // font's own width, and how small, in per cent of its cell height.
    static constexpr int kNarrowestPercent = 75;
    static constexpr int kSmallestPercent = 75;

    // The kinds of box a counter takes, and the weapon styles.
    enum BoxKind
    {
        UnitBox,
        LeaderBox,
        WeaponBox,
        VehicleBox,
    };
    enum WeaponStyle
    {
        NoWeapon,
        HeavyGunStyle,
        MiscStyle,
        GunStyle,
        LightStyle,
        CrewedStyle,
    };

    // A box drawn by the last composition: the counter's 0-based stack
    // position and the box's left edge and width.
    struct BoxPlace
    {
        int position = 0;
        int left = 0;
        int width = 0;
        friend bool operator==(const BoxPlace&, const BoxPlace&) = default;
    };

    // The engine object must outlive the panel.
    explicit HexInfo(CheckFire& engine);
    ~HexInfo() override;

    // Makes the panel a visible child of the parent (a top-level window
    // without one) with a sunken client edge.
    bool Create(platform::Window* parent, const platform::Rect& rect);

    // --- The hex shown and the selection ---------------------------------------

    void ShowHex(int x, int y);
    // Shows no hex: no counters and no terrain, until a hex is shown again.
    void ShowNoHex();
    // Shows (x, y) with the given 0-based stack positions selected (single
    // use weapons only while "Select Single Use" is on). A hex off the map
    // changes nothing; positions outside the stack select nothing.
    void ShowHexSelecting(int x, int y, const int* positions, int count);
    // Composes the panel, copies it to the window, runs the change callback.
    void Redraw();
    // Appends the counters of the selected entries, at most kMaxSelected, in
    // stack order.
    void GetSelectedCounters(List<Counter*>& counters);
    // The 0-based positions of the selected entries, at most max (and never
    // more than kMaxSelected), ascending.
    std::vector<int> GetSelectedPositions(int max = kMaxSelected) const;
    // The selection as the rules take it: the hex and at most kMaxSelected
    // 1-based positions.
    Selection GetSelection() const;
    void SelectAll();
    // Adds one 0-based position and runs the change callback (no redraw).
    void SelectCounter(int position);
    // Clears the selection, selects the positions, redraws.
    void SetSelection(const int* positions, int count);
    // Selects the listed counters that stand in the hex.
    void SelectCounters(const List<Counter*>& counters);
    bool IsSelected(int position) const;
    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    // The name of a selection entry ("" outside the list).
    std::string EntryName(int position) const;

    // --- Settings from the frame -----------------------------------------------

    void SetAlternateGraphics(bool on);
    bool AlternateGraphics() const { return m_altGraphics; }
    void SetSelectSingleUse(bool on) { m_selectSingleUse = on; }
    bool SelectSingleUse() const { return m_selectSingleUse; }
    void HighlightOrganization(const Item* organisation) { m_highlighted = organisation; }
    const Item* HighlightedOrganization() const { return m_highlighted; }
    // The panel owns the callback from here on (null removes it).
    void SetChangeCallback(Callbackk* callback);
    // Where the panel takes the map view's shared symbol sheet from; asked
    // again on every Reset.
    void SetSymbolSheetSource(std::function<std::shared_ptr<XCBitmap>()> source);
    // Back to hex (0, 0) with an empty selection, the symbol sheet fetched
    // again, redrawn: after a scenario or battle was loaded.
    void Reset();

    // --- State ------------------------------------------------------------------

    int HexX() const { return m_hexX; }
    int HexY() const { return m_hexY; }
    bool SeenFlag() const { return m_seen; }
    int HiddenLeft() const { return m_hiddenLeft; }
    int HiddenRight() const { return m_hiddenRight; }
    bool DetailsMode() const { return m_details; }
    bool LeftPressed() const { return m_leftPressed; }
    bool RightPressed() const { return m_rightPressed; }
    const std::string& ChargeCaption() const { return m_chargeCaption; }

    // --- What the panel draws ----------------------------------------------------

    // The composition of the whole panel at the client width, in drawing
    // order; also sets the hidden-right count and the box places.
    PanelDrawList Compose();
    // The boxes the last composition drew.
    const std::vector<BoxPlace>& BoxPlaces() const { return m_places; }
    // The counters of the hex the player may see, in stack order.
    std::vector<const ListNode<Counter>*> VisibleCounters() const;
    // The kind of box and the weapon style of a counter.
    static BoxKind KindOfBox(const Counter& counter);
    static WeaponStyle StyleOf(const Counter& counter);
    // The box width of a counter: half the width of the frame picture its
    // nationality gives it (the weapon box where that is missing).
    int BoxWidth(const Counter& counter) const;
    int TerrainBoxWidth() const;
    // The rectangles of the two arrow buttons at the right edge.
    platform::Rect LeftArrowRect() const;
    platform::Rect RightArrowRect() const;
    // The back buffer (valid once the window exists).
    const platform::Bitmap& BackBitmap() const { return m_backBitmap; }
    // The font a text of the composition is drawn in: the panel's font at
    // the given cell height, narrowed to the given average character width
    // (0 for its own height or width).
    platform::Font FontOf(PanelFont font, int fontWidth, int fontHeight = 0) const;
    // The font a text is drawn in where the composition put it.
    platform::Font FontOf(const PanelDraw& text) const { return FontOf(text.font, text.fontWidth, text.fontHeight); }
    // A text's width in pixels in that font; -1 before the window exists.
    int TextWidth(const std::string& text, PanelFont font, int fontWidth, int fontHeight = 0) const;
    // The cell height and average character width of the largest font, from
    // the panel's own font down to kSmallestPercent of its height and
    // kNarrowestPercent of its width, in which the text is at most room
    // wide and its letters stand as far apart as in that height's own width;
    // nullopt when none is (or before the window exists). {0, 0} when the
    // font's own fits.
    // Given a largest cell height, the search starts there instead.
    std::optional<std::pair<int, int>> FittingFont(const std::string& text, PanelFont font, int room,
                                                   int largest = 0) const;
    // How many letters of the text stand apart as it is drawn in the font
    // (letters that touch count as one); a font narrowed to fit a text is
    // taken only while the text keeps as many as in the font's own width.
    int LetterRuns(const std::string& text, const platform::Font& font) const;

    // --- Window messages -------------------------------------------------------

    int OnCreate() override;
    void OnDestroy() override;
    void OnPaint(platform::DeviceContext& dc) override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnLButtonDown(unsigned flags, platform::Point p) override;
    void OnLButtonDblClk(unsigned flags, platform::Point p) override;
    void OnLButtonUp(unsigned flags, platform::Point p) override;
    void OnRButtonDown(unsigned flags, platform::Point p) override;
    void OnRButtonUp(unsigned flags, platform::Point p) override;
    void OnTimer(int id) override;

private:
    using Node = ListNode<Counter>;
    struct Frames;
    class BoxComposer;

    void LoadPictures();
    void LoadUnitPictures();
    void LoadBoxPictures();
    // The frame picture of a counter: its kind's frame of its nationality,
    // else that nationality's weapon box; None when neither exists.
    PanelPicture FrameOf(const Counter& counter, BoxKind kind) const;
    const MemoryBitmap* Plain(PanelPicture picture, int nationality) const;
    const XCBitmap* Sheet(PanelPicture picture) const;
    platform::Size PictureSize(PanelPicture picture, int nationality = -1) const;

    void RebuildList(const int* positions, int count);
    bool IsSingleUseEntry(int position) const;
    void ComputeHiddenLeft();
    bool ShowsBoxes() const;
    void ScrollBoxes(bool left);
    void ToggleAt(platform::Point p);
    // Sets every text wider than its rectangle in the largest smaller or
    // narrower font that fits it (FittingFont); a text that no such font
    // fits is set in the smallest, from the left of its rectangle.
    void FitTexts(PanelDrawList& list) const;
    void Draw(const PanelDrawList& list);
    void DrawItem(platform::DeviceContext& dc, const PanelDraw& item);
    void CopyToWindow();
    void EnsureBackBuffer();
    void RunCallback();
    void RedrawWithoutCallback();

    // LetterRuns' answers: the same names are fitted on every redraw.
    mutable std::map<std::tuple<std::string, std::string, int, int, int, bool>, int> m_letterRuns;
    CheckFire& m_engine;
    int m_hexX = 0;
    int m_hexY = 0;
    bool m_seen = false;
    std::unique_ptr<XCMemoryDC> m_back;
    platform::Bitmap m_backBitmap;

    std::unique_ptr<XCBitmap> m_units;
    std::unique_ptr<XCBitmap> m_unitsAlt;
    std::unique_ptr<XCBitmap> m_weapons;
    std::unique_ptr<XCBitmap> m_misc;
    std::unique_ptr<XCBitmap> m_guns;
    std::unique_ptr<XCBitmap> m_heavyWeapons;
    std::unique_ptr<XCBitmap> m_vehicleWeapons;
    std::unique_ptr<XCBitmap> m_vehicles;
    std::unique_ptr<MemoryBitmap> m_blankTile;
    std::unique_ptr<MemoryBitmap> m_terrainBox;
    std::shared_ptr<XCBitmap> m_symbols;
    std::function<std::shared_ptr<XCBitmap>()> m_symbolSource;
    std::unique_ptr<Frames> m_frames;
    std::unique_ptr<MemoryBitmap> m_unitName;
    std::unique_ptr<MemoryBitmap> m_weaponName;
    std::unique_ptr<MemoryBitmap> m_wreckBox;
    std::array<std::unique_ptr<MemoryBitmap>, 6> m_arrows;
    std::unique_ptr<Callbackk> m_changeCallback;

    int m_drawX = 0;
    int m_drawY = 0;
    // The box sizes the last nationality loaded gives, used where a
    // nationality has no frame of its own.
    std::array<platform::Size, 4> m_boxSize{};
    const Item* m_highlighted = nullptr;
    std::array<platform::Font, 4> m_fonts;

    // The selection list: the name of each counter of the stack and whether
    // it is selected.
    std::vector<std::string> m_entries;
    std::vector<bool> m_selected;
    int m_hiddenLeft = 0;
    int m_hiddenRight = 0;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_repeated = false;
    bool m_details = false;
    bool m_selectSingleUse = false;
    bool m_altGraphics = false;
    std::string m_chargeCaption;
    std::vector<BoxPlace> m_places;
};
