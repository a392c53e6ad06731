/*
 * Shows one hex of the map as a strip: a box for each visible counter that fits, a terrain box,
 * and two arrows when boxes are scrolled away. Compose turns the game state into a flat list of
 * pictures and texts, Draw paints the list into a back bitmap, and that is copied to the window.
 * The selection is kept by position in the whole stack, while m_hiddenLeft counts visible counters
 * only; m_places, refilled by Compose, links the two for mouse clicks. Text measuring needs the
 * back buffer made in OnCreate. Redraw also runs the change callback, RedrawWithoutCallback does
 * not.
 */
#include "HexInfo.h"

#include "TerrainBox.h"

#include "CheckFire.h"
#include "CompoundItem.h"
#include "Dib.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Item.h"
#include "LoadType.h"
#include "Logging.h"
#include "UnitItem.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include "gdi/DeviceContext.h"
#include "gdi/Pen.h"
#include "system/Screen.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

using platform::ColorRef;
using platform::DeviceContext;
using platform::Point;
using platform::Rect;
using platform::RGB;
using platform::Size;

namespace
{

constexpr ColorRef kWhite = RGB(255, 255, 255);
constexpr ColorRef kBlack = RGB(0, 0, 0);
constexpr ColorRef kYellow = RGB(235, 235, 0);
constexpr ColorRef kGreen = RGB(0, 235, 0);
constexpr ColorRef kOrange = RGB(235, 100, 0);
constexpr ColorRef kRed = RGB(235, 0, 0);
constexpr ColorRef kBrightRed = RGB(255, 0, 0);
constexpr ColorRef kAmber = RGB(255, 128, 0);
constexpr ColorRef kGold = RGB(235, 192, 0);

// The top of the main name plate, counted from the top of the panel. Formation plates are stacked
// upwards from here, and state lines and labels are placed above it by their own offsets.
constexpr int kPlateTop = 88;
constexpr int kLineHeight = 18;
constexpr int kLineWidth = 100;

// The frame files of each kind of box, in the order of HexInfo::BoxKind.
constexpr std::array<const char*, 4> kFrameFiles = {"Unitbox.bmp", "Leaderbox.bmp", "Weaponbox.bmp", "Vehiclebox.bmp"};
// Plain finds a frame by its distance from PanelPicture::UnitFrame, so these four enumerators must
// stay consecutive and in this same order.
constexpr std::array<PanelPicture, 4> kFramePictures = {PanelPicture::UnitFrame, PanelPicture::LeaderFrame,
                                                        PanelPicture::WeaponFrame, PanelPicture::VehicleFrame};

// The attribute has the compiler check the arguments against the format, as it does for printf
// itself.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    // Longer results are cut at 255 characters; vsnprintf still ends them with a null.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// std::string must not be built from a null pointer, so a String without text becomes an empty one
// here.
std::string Str(const String& s)
{
    return s.c_str() ? s.c_str() : "";
}

// The colour of a value against its maximum.
ColorRef ValueColour(int value, int maximum)
{
    // Multiplying instead of dividing keeps the thirds exact in integers. With a maximum of 10,
    // values up to 3 are orange, 4 to 6 yellow, 7 to 9 green and 10 white. A maximum of 0 with
    // value 0 gives orange.
    if (value * 3 <= maximum)
        return kOrange;
    if (value * 3 <= maximum * 2)
        return kYellow;
    if (value < maximum)
        return kGreen;
    return kWhite;
}

ColorRef ConditionColour(int condition)
{
    if (condition <= 50)
        return kOrange;
    if (condition <= 75)
        return kYellow;
    if (condition < 100)
        return kGreen;
    return kWhite;
}

// A game-folder picture file, or null when it is missing or refused.
std::unique_ptr<Dib> ReadPicture(const std::string& name)
{
    // A file that does not exist is passed over quietly; only one that exists and cannot be read
    // is logged.
    if (!GameFiles::Game().Exists(name))
        return nullptr;
    auto dib = std::make_unique<Dib>(name.c_str());
    if (dib->IsEmpty())
    {
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_DATA_ERROR, __FILE__, __LINE__, "HexInfo::LoadPictures",
                   "%s is not drawn: %s\n", name.c_str(), dib->Error().c_str());
        return nullptr;
    }
    return dib;
}

std::unique_ptr<XCBitmap> LoadSheet(const std::string& name)
{
    const std::unique_ptr<Dib> dib = ReadPicture(name);
    return dib ? std::make_unique<XCBitmap>(*dib) : nullptr;
}

std::unique_ptr<MemoryBitmap> LoadPlain(const std::string& name)
{
    // The picture is read once just to test it and to log an error, and that result is dropped;
    // MemoryBitmap then loads the file by name itself.
    if (!ReadPicture(name))
        return nullptr;
    auto bitmap = std::make_unique<MemoryBitmap>(name.c_str());
    return bitmap->IsEmpty() ? nullptr : std::move(bitmap);
}

// "Folder/Alt/File" first while the alternative graphics are on.
std::string WithAlt(const std::string& folder, const std::string& file, bool alt)
{
    // Decided for each file on its own, so a folder with only some alternative pictures falls back
    // to the normal ones for the rest.
    if (alt && GameFiles::Game().Exists(folder + "/Alt/" + file))
        return folder + "/Alt/" + file;
    return folder + "/" + file;
}

} // namespace

struct HexInfo::Frames
{
    // Indexed by box kind, then by nationality. An entry is null where that picture could not be
    // loaded, and FrameOf then looks for a substitute.
    std::array<std::array<std::unique_ptr<MemoryBitmap>, NationalityCount>, 4> pictures;
};

// Composes the box of one counter: frame, picture, name plates, state lines
// and status labels.
class HexInfo::BoxComposer
{
public:
    // Serves one counter for one call of Compose. The node's counter must have an item, since the
    // body uses it without a test; VisibleCounters leaves out those that have none.
    BoxComposer(HexInfo& panel, const Node* node, int position, int left, PanelDrawList& out)
        : m_panel(panel), m_engine(panel.m_engine), m_node(node), m_c(node->value), m_item(node->value.GetItem()),
          m_position(position), m_left(left), m_out(out)
    {
        m_x = panel.m_hexX;
        m_y = panel.m_hexY;
        m_kind = m_item->Kind();
        m_style = StyleOf(m_c);
        m_boxKind = KindOfBox(m_c);
        m_width = panel.BoxWidth(m_c);
        m_weaponType = m_item->GetWeaponType();
        m_vehicleType = m_item->GetVehicleType();
        m_destroyed = m_c.HasStatus(Counter::Destroyed);
        m_details = panel.m_details;
        const int side = m_engine.EffectiveSide(m_item, m_x, m_y);
        m_fog = Fog(side);
        // The stricter of the two flags: m_known is false whenever m_fog is true, and also when
        // the other side is under fog and the hex has no active unit. Condition, reliability and
        // load depend on it, while name, morale and movement depend on m_fog.
        m_known = !(m_fog || (Fog(OtherSide(side)) && !m_engine.HexHasActiveUnit(m_x, m_y)));
        // Stays null for anything but a weapon, so the lines about range and fire test it first.
        m_load = m_kind == KindWeapon ? m_engine.CurrentLoad(m_c) : nullptr;
    }

    void Compose()
    {
        // The order is the painting order, later items covering earlier ones. Plates must also
        // come before PlateTexts, which sets the lines it collects, and before Labels, which uses
        // the plate's place and width.
        Frame();
        Picture();
        Plates();
        PlateTexts();
        if (m_kind == KindLeader)
            LeaderLines();
        else if (m_kind == KindVehicle || m_kind == KindTeam)
            UnitLines();
        else if (m_style == LightStyle || m_style == MiscStyle)
            SmallWeaponLines();
        else
            WeaponLines();
        // In details mode the space above the main plate is used by the plates of the formations
        // and by the longer lists of values, so the labels are left out.
        if (!m_details)
            Labels();
    }

private:
    // A counter may belong to neither side; IsSide keeps such a value from reaching IsAIFog.
    bool Fog(int side) const { return IsSide(side) && m_engine.IsAIFog(side); }

    void Add(PanelPicture picture, int nationality, Rect dest, Point source)
    {
        PanelDraw item;
        item.op = PanelDraw::Picture;
        item.picture = picture;
        item.nationality = nationality;
        item.dest = dest;
        item.source = source;
        m_out.push_back(item);
    }

    void Text(Rect rect, const std::string& text, ColorRef colour, PanelFont font, TextEffect effect, unsigned format)
    {
        PanelDraw item;
        item.op = PanelDraw::Text;
        item.dest = rect;
        item.text = text;
        item.colour = colour;
        item.font = font;
        item.effect = effect;
        // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX is needed because
        // FireLine can write '&' as a mark, which drawText would otherwise take as an underline
        // prefix.
        item.format = format | platform::DT_SINGLELINE | platform::DT_NOPREFIX;
        m_out.push_back(item);
    }

    // Cell n of a sheet with `perRow` cells a row, drawn at a point; nothing
    // for a missing sheet or a cell that does not lie wholly inside it.
    void Cell(PanelPicture sheet, long long n, int perRow, int cellW, int cellH, Point at)
    {
        const XCBitmap* bitmap = m_panel.Sheet(sheet);
        if (!bitmap || n < 0)
            return;
        // Cells are numbered along the rows from 0. Cell 5 of a sheet with 3 cells a row of 179 by
        // 110 is column 2, row 1, so its source is (358, 110). The wide type keeps a large picture
        // number from overflowing before the test below.
        const long long sx = (n % perRow) * cellW;
        const long long sy = (n / perRow) * cellH;
        if (sx + cellW > bitmap->width() || sy + cellH > bitmap->height())
            return;
        Add(sheet, -1, platform::rectOfSize(at.x, at.y, cellW, cellH), {static_cast<int>(sx), static_cast<int>(sy)});
    }

    void Frame()
    {
        const bool selected = m_panel.IsSelected(m_position);
        if (m_destroyed)
        {
            // The wreck frame is held to the counter's own box.
            const Size wreck = m_panel.PictureSize(PanelPicture::WreckBox);
            // The picture holds two boxes side by side, the left one for a counter that is not
            // selected and the right one for a selected one.
            const int half = wreck.cx / 2;
            if (half > 0)
                Add(PanelPicture::WreckBox, -1, platform::rectOfSize(m_left, 0, std::min(half, m_width), wreck.cy),
                    {selected ? half : 0, 0});
            return;
        }
        const PanelPicture frame = m_panel.FrameOf(m_c, m_boxKind);
        if (frame == PanelPicture::None)
            return;
        const Size size = m_panel.PictureSize(frame, m_item->Nationality());
        // BoxWidth takes the same half of the same frame, so boxes placed one width apart meet
        // exactly.
        const int half = size.cx / 2;
        Add(frame, m_item->Nationality(), platform::rectOfSize(m_left, 0, half, size.cy), {selected ? half : 0, 0});
    }

    void Picture()
    {
        if (m_kind == KindVehicle)
        {
            if (m_vehicleType)
                Cell(PanelPicture::Vehicles, m_vehicleType->picture, 4, 260, 120, {m_left, 4});
        }
        else if (m_kind == KindWeapon)
        {
            if (m_weaponType)
                WeaponPicture();
        }
        else
        {
            long long picture = m_item->Picture();
            // With five cells a row, adding 5 picks the cell straight below: civilians in a hex of
            // the other side use the next row of the sheet.
            if (m_c.HasStatus(Counter::Civilian) &&
                SideOfNationality(m_item->Nationality()) != SideOfNationality(m_engine.HexNationality(m_x, m_y)))
                picture += 5;
            // The masked sheet is used with the same picture number. Where that sheet is missing
            // the normal picture stays, and Labels writes the gas mask as text instead.
            const bool masks = m_c.HasStatus(Counter::GasMask) && m_panel.m_unitsAlt;
            Cell(masks ? PanelPicture::UnitsAlt : PanelPicture::Units, picture, 5, 108, 94, {m_left, 0});
        }
        // The facing, for vehicles and set-up weapons that reach beyond their hex.
        const bool ranged = m_kind == KindWeapon && m_c.HasStatus(Counter::SetUp) && m_load && m_load->effectiveRange != 0;
        if ((m_kind == KindVehicle || ranged) && !m_destroyed)
        {
            // The six facings take cells 18 to 23. With twelve cells of 64 pixels a row, facing
            // index 0 is row 1, column 6, so its source is (384, 64). Any other index draws
            // nothing.
            const int index = DirectionIndex(m_c.Facing());
            if (index >= 0 && index < 6)
                Cell(PanelPicture::Symbols, index + 18, 12, 64, 64, {m_left + (m_kind == KindVehicle ? 134 : 106), 67});
        }
    }

    void WeaponPicture()
    {
        // Each offset subtracts half the cell's width from the middle of the box: 89 for 179, 54
        // for 108, 130 for 260 and 19 for 38. A change of cell size must change its offset too.
        const long long picture = m_weaponType->picture;
        switch (m_style)
        {
        case HeavyGunStyle:
        case CrewedStyle:
            Cell(PanelPicture::HvyWeapons, picture, 3, 179, 110, {m_left + m_width / 2 - 89, 6});
            break;
        case MiscStyle:
            Cell(PanelPicture::Misc, picture, 5, 108, 110, {m_left + m_width / 2 - 54, 4});
            break;
        case GunStyle:
            Cell(PanelPicture::Guns, picture, 2, 260, 120, {m_left + m_width / 2 - 130, 4});
            break;
        default:
            Cell(m_weaponType->HasFlag(WeaponType::OnVehicle) ? PanelPicture::VehWeapons : PanelPicture::Weapons,
                 picture, 10, 38, 130, {m_left + m_width / 2 - 19, -4});
            break;
        }
    }

    void Plates()
    {
        m_plate = m_style == LightStyle ? PanelPicture::WeaponName : PanelPicture::UnitName;
        m_plateSize = m_panel.PictureSize(m_plate);
        // In the wide boxes the plate is centred on a third of the width, which leaves the right
        // part free for the state lines; in the others it starts 6 pixels from the left.
        m_plateX = (m_kind == KindVehicle || m_style == GunStyle) ? m_left + m_width / 3 - m_plateSize.cx / 2 : m_left + 6;
        auto plate = [&](int top) {
            if (m_plateSize.cx > 0)
                Add(m_plate, -1, platform::rectOfSize(m_plateX, top, m_plateSize.cx, m_plateSize.cy), {0, 0});
        };
        // Plate pictures go to the list at once, but their texts are only collected here.
        // PlateTexts needs all the lines of a plate together before it can divide the height among
        // them.
        auto plateText = [&](int top, int n, const std::string& text, ColorRef colour) {
            m_plateLines.push_back({top, n, text, colour});
        };

        plate(kPlateTop);
        // In details mode the formations above the unit, one plate each.
        std::vector<const Item*> formations;
        // Under fog the formations would tell which unit this is, so they are left out. Weapons
        // get none either.
        if (m_details && !m_fog && m_kind != KindWeapon)
        {
            // A leader's main plate already carries the name of its parent, so its formation
            // plates start one step higher, at the parent's parent.
            const Item* above = m_item->Parent();
            if (m_kind == KindLeader && above)
                above = above->Parent();
            for (; above; above = above->Parent())
                formations.push_back(above);
        }
        for (std::size_t k = 0; k < formations.size(); ++k)
        {
            // Plates grow upwards and touch: with a plate 30 pixels high, the first formation
            // would stand at 58 and the second at 28.
            const int top = kPlateTop - static_cast<int>(k + 1) * m_plateSize.cy;
            plate(top);
            plateText(top, 0, Str(formations[k]->Name()),
                      formations[k] == m_panel.m_highlighted ? kGold : kWhite);
        }

        if (m_kind == KindLeader)
        {
            // A leader's plate names the formation it leads, and the leader's own name goes on the
            // second line. Without a parent, with an unnamed one or under fog, the first line is
            // "Unknown".
            const Item* parent = m_item->Parent();
            if (parent && !m_fog && !Str(parent->Name()).empty())
                plateText(kPlateTop, 0, Str(parent->Name()),
                          m_details && parent == m_panel.m_highlighted ? kGold : kWhite);
            else
                plateText(kPlateTop, 0, "Unknown", kWhite);
            // Under fog the second line is left out altogether, since both versions of it would
            // give away the leader's quality or condition.
            if (!m_fog)
            {
                if (m_details)
                    plateText(kPlateTop, 1, Printf("%s %d%%", "Status", m_c.Condition()), kWhite);
                else
                    plateText(kPlateTop, 1, Printf("%s (%s)", Str(m_item->Name()).c_str(),
                                                   Str(QualityLetter(m_item->Quality())).c_str()),
                              m_c.HasStatus(Counter::OutOfCommand) ? kYellow : kWhite);
            }
            return;
        }

        // A weapon normally goes by its own name; in details mode the load in use names it,
        // provided that the load may be known. A team under fog loses its name, while vehicles and
        // weapons keep theirs.
        std::string name = Str(m_item->Name());
        if (m_details && m_load && m_known)
            name = Str(m_load->name);
        if (m_fog && m_kind == KindTeam)
            name = "Unknown";
        plateText(kPlateTop, 0, name, kWhite);
        // From here on only a known weapon with a type gets a second line on its plate.
        if (m_kind != KindWeapon || !m_known || !m_weaponType)
            return;
        if (m_details)
        {
            // The load already named on the first line is not counted: four loads give "+3", one
            // load gives nothing.
            const int further = m_weaponType->loads.Count() - 1;
            if (further > 0)
                plateText(kPlateTop, 1, Printf("+%d", further), kWhite);
        }
        else if (m_style == LightStyle)
        {
            const int count = m_c.Strength();
            // A single weapon mounted on a vehicle gets no "x1", unless it is used up by firing or
            // is a suicide weapon. Brackets round the number mark a weapon that is never divided.
            const bool plainVehicleWeapon = count == 1 && m_weaponType->HasFlag(WeaponType::OnVehicle) &&
                                            !m_weaponType->HasFlag(WeaponType::SingleUse) &&
                                            !m_weaponType->HasFlag(WeaponType::Suicide);
            if (!plainVehicleWeapon)
                plateText(kPlateTop, 1,
                          Printf(m_weaponType->HasFlag(WeaponType::NeverDivided) ? "(x%d)" : "x%d", count), kWhite);
        }
    }

    // A text of a name plate: the plate's top and the line on it.
    struct PlateLine
    {
        int top = 0;
        int line = 0;
        std::string text;
        ColorRef colour = kWhite;
    };

    // Where a text does not fit its plate in any font it may be set in, it
    // is broken between two words; the two parts take a line each. The
    // plate's lines share its height: 13 pixels each while that room
    // holds them, fewer (in a font small enough) when the breaks make
    // more lines than that.
    void PlateTexts()
    {
        const int width = m_plateSize.cx;
        // A largest height of 0 means the font's own height. An empty text counts as fitting, so a
        // filler line is never broken.
        auto fits = [&](const std::string& text, int largest) {
            return text.empty() || m_panel.FittingFont(text, PanelFont::Numbers, width, largest).has_value();
        };
        std::vector<int> tops;
        for (const PlateLine& l : m_plateLines)
            if (std::find(tops.begin(), tops.end(), l.top) == tops.end())
                tops.push_back(l.top);
        for (const int top : tops)
        {
            std::vector<PlateLine> lines;
            for (const PlateLine& l : m_plateLines)
                if (l.top == top)
                    lines.push_back(l);
            std::sort(lines.begin(), lines.end(), [](const PlateLine& a, const PlateLine& b) { return a.line < b.line; });
            // Lines stand at their own numbers: a missing first line leaves
            // its place empty.
            std::vector<PlateLine> shown;
            for (const PlateLine& l : lines)
            {
                while (static_cast<int>(shown.size()) < l.line)
                    shown.push_back({top, static_cast<int>(shown.size()), "", kWhite});
                shown.push_back(l);
            }
            // Three pixels at the top of the plate are kept free, the same 3 that the text
            // rectangles start with. At least one line of 13 pixels is assumed even on a missing
            // plate.
            const int room = std::max(m_plateSize.cy - 3, 13);
            std::vector<PlateLine> broken;
            bool brokeAny = false;
            for (const PlateLine& l : shown)
            {
                if (fits(l.text, 0))
                {
                    broken.push_back(l);
                    continue;
                }
                // The break whose longer part is the shortest.
                std::size_t best = std::string::npos;
                int bestWidth = 0;
                for (std::size_t at = l.text.find(' '); at != std::string::npos; at = l.text.find(' ', at + 1))
                {
                    // Suppose three words can be broken into widths 30 and 80 or into 70 and 40:
                    // the second break wins, as its longer part is 70. An equal result keeps the
                    // earlier break.
                    const int w = std::max(m_panel.TextWidth(l.text.substr(0, at), PanelFont::Numbers, 0),
                                           m_panel.TextWidth(l.text.substr(at + 1), PanelFont::Numbers, 0));
                    if (best == std::string::npos || w < bestWidth)
                    {
                        best = at;
                        bestWidth = w;
                    }
                }
                // A single word cannot be broken. It stays whole, and FitTexts makes it smaller or
                // cuts it at the end.
                if (best == std::string::npos)
                {
                    broken.push_back(l);
                    continue;
                }
                brokeAny = true;
                // The line number of the two parts no longer matters: from here on a line's place
                // is its index in broken. Both parts keep the colour of the whole.
                broken.push_back({top, 0, l.text.substr(0, best), l.colour});
                broken.push_back({top, 0, l.text.substr(best + 1), l.colour});
            }
            const int count = static_cast<int>(broken.size());
            // On a plate 33 pixels high the room is 30: three lines after a break stand min(13, 30
            // / 3) = 10 pixels apart. Without a break the lines keep 13, even if there are more
            // than the room holds.
            const int pitch = brokeAny ? std::min(13, room / std::max(count, 1)) : 13;
            for (int n = 0; n < count; ++n)
            {
                const PlateLine& l = broken[static_cast<std::size_t>(n)];
                // An empty line is not drawn, but as n has counted it the next one still stands a
                // line lower.
                if (l.text.empty())
                    continue;
                Text(platform::rectOfSize(m_plateX, top + 3 + pitch * n, width, pitch), l.text, l.colour,
                     PanelFont::Numbers, TextEffect::Plain, platform::DT_CENTER | platform::DT_TOP);
                // Only squeezed lines get a font here, limited to their height. The others are
                // left at 0 and FitTexts sizes them later. The item changed is the one that Text
                // has just added.
                if (pitch < 13)
                    if (const auto fit = m_panel.FittingFont(l.text, PanelFont::Numbers, width, pitch))
                    {
                        m_out.back().fontHeight = fit->first;
                        m_out.back().fontWidth = fit->second;
                    }
            }
        }
    }

    // One state line at row r: left-aligned from x, or centred over the
    // given width.
    void Line(int row, const std::string& text, ColorRef colour, int x, int width, bool centred)
    {
        // Lines stand 14 pixels apart, starting at 18 for leaders and 14 for the rest. Each
        // rectangle is 18 high, so neighbours overlap by 4 pixels; the text is centred in its own.
        const int top = (m_kind == KindLeader ? 18 : 14) + 14 * row;
        Text(platform::rectOfSize(x, top, width, kLineHeight), text, colour, PanelFont::BoxText, TextEffect::Shadow,
             (centred ? platform::DT_CENTER : platform::DT_LEFT) | platform::DT_VCENTER);
    }

    std::string MenWord(int n) const
    {
        if (m_c.HasStatus(Counter::Civilian))
            return n == 1 ? "Civilian" : "Civilians";
        return Str(UnitKindCountName(n, KindTeam));
    }

    // "Move %d" with the movement left, or "Move ?" under fog.
    void MoveLine(int row, int x, int width, bool centred)
    {
        if (m_fog)
        {
            Line(row, Printf("%s ?", "Move"), kWhite, x, width, centred);
            return;
        }
        const int allowance = m_engine.Allowance(m_c);
        // Details mode describes the counter at full allowance, so what was spent this turn is
        // ignored and the value stays white unless the allowance is 0.
        const int spent = m_details ? 0 : m_c.Spent();
        const int left = std::max(allowance - spent, 0);
        const char* format = "%s %d";
        if (m_vehicleType && m_vehicleType->HasFlag(VehicleType::Diving))
            format = "%s %d^";
        else if (m_vehicleType && m_vehicleType->HasFlag(VehicleType::Amphibious))
            format = "%s %d~";
        ColorRef colour = kWhite;
        // With an allowance of 12, up to 3 left is orange, 4 to 7 yellow, and 8 or more green once
        // something is spent. An exact third falls in the upper band here, unlike in ValueColour.
        if (left == 0 || 3 * left < allowance)
            colour = kOrange;
        else if (3 * left < 2 * allowance)
            colour = kYellow;
        else if (spent > 0)
            colour = kGreen;
        char text[64];
        std::snprintf(text, sizeof text, format, "Move", left);
        Line(row, text, colour, x, width, centred);
    }

    void UnitLines()
    {
        const bool vehicle = m_kind == KindVehicle;
        // The text starts to the right of the picture, at the same offset from the box as the
        // facing symbol in Picture.
        const int x = m_left + (vehicle ? 134 : 106);
        // Normal mode shows the present strength coloured against the full one, and details mode
        // the full strength alone. Under fog a vehicle's count is replaced by a vague text
        // anywhere, a team's only in terrain that blocks the view.
        const int strength = m_c.Strength();
        const int full = m_item->Strength();
        auto line = [&](int row, const std::string& text, ColorRef colour) {
            Line(row, text, colour, x, kLineWidth, false);
        };

        // Row 0: men, or armour.
        if (m_details && vehicle)
            line(0, Printf("%s %d", "Armor", m_vehicleType ? m_vehicleType->armor : 0), kWhite);
        else if (m_details)
            line(0, Printf("%d %s", full, MenWord(full).c_str()), kWhite);
        else if (m_fog && (vehicle || m_engine.IsObstructingTerrain(m_x, m_y)))
            line(0, Printf("%s Men", Str(FogOfWarCountText(strength)).c_str()), kWhite);
        else
            line(0, Printf("%d %s", strength, MenWord(strength).c_str()), ValueColour(strength, full));

        // Row 1: morale.
        if (m_fog)
            line(1, Printf("%s ?", "Morale"), kWhite);
        else
        {
            // Compared with the unit's own quality: for a quality of 5, morale 4 is yellow, 3 or
            // less orange, and 5 or more white. In details mode both are the same number, so the
            // line stays white.
            const int quality = m_item->Quality();
            const int morale = m_details ? quality : m_engine.EffectiveMorale(m_c);
            const int men = m_details ? full : strength;
            ColorRef colour = kWhite;
            if (morale == quality - 1)
                colour = kYellow;
            else if (morale < quality - 1)
                colour = kOrange;
            // A unit with no men left has no morale to show, whatever the engine works out.
            // Otherwise an exclamation mark is added when friendly units in range see the hex.
            if (men == 0 || morale == 0)
                line(1, "No Morale", colour);
            else
                line(1, Printf(m_panel.m_seen ? "%s %s!" : "%s %s", "Morale", Str(QualityLetter(morale)).c_str()),
                     colour);
        }

        // Row 2: condition, or reliability.
        if (m_details && m_known && vehicle)
            line(2, Printf("%s %s", "Reliability",
                           Str(GradeLetter(m_vehicleType ? m_vehicleType->reliability : -1)).c_str()),
                 kWhite);
        else if (!m_known)
            line(2, Printf("%s ?", "Status"), kWhite);
        else
        {
            // A destroyed counter is shown at 0% in orange, whatever condition is stored in it.
            const int condition = m_destroyed ? 0 : m_c.Condition();
            line(2, Printf("%s %d%%", "Status", condition), ConditionColour(condition));
        }

        // Row 3: movement.
        MoveLine(3, x, kLineWidth, false);

        // The armour line moves what follows down to row 5. The lines after it do not advance the
        // row, because at most one of them is drawn: vehicles and other units exclude each other,
        // as do capacity and riders.
        int row = 4;
        if (!vehicle && m_item->Armor() > 0)
            line(row++, Printf("%s %d", "Armor", m_item->Armor()), kAmber);
        if (vehicle && !m_destroyed)
        {
            if (m_vehicleType && m_vehicleType->capacity > 0 && !m_fog)
            {
                // Spare capacity turns yellow as soon as something is carried. Details mode sets
                // it equal to the full capacity, so there it stays white.
                const int capacity = m_engine.CarryingCapacity(m_c);
                const int spare = m_details ? capacity : m_engine.SpareCapacity(m_node);
                line(row, Printf("%s %d", "Capacity", spare), spare < capacity ? kYellow : kWhite);
            }
            else if (m_engine.HasRiders(m_node))
                line(row, "Has Riders", kYellow);
        }
        if (!vehicle && m_c.HasStatus(Counter::OnGround))
            line(row, "On Ground", kYellow);
    }

    void LeaderLines()
    {
        if (m_details)
            return;
        // The lines are built upwards from the name plate: movement on row 4, then armour on row
        // 3. "On Ground" takes the next free row above, 2 with armour and 3 without.
        const int x = m_left + 3;
        MoveLine(4, x, kLineWidth, true);
        const bool armour = m_item->Armor() > 0;
        if (armour)
            Line(3, Printf("%s %d", "Armor", m_item->Armor()), kAmber, x, kLineWidth, true);
        if (m_c.HasStatus(Counter::OnGround))
            Line(armour ? 2 : 3, "On Ground", kYellow, x, kLineWidth, true);
    }

    // The fire line: fires left and the marks of the weapon and its load.
    void FireLine(int row, int x, int width, bool centred)
    {
        // The weapon type must exist here, as it is used without a test below; both callers check
        // it first.
        const int allowance = m_engine.Allowance(m_c);
        const int spent = m_c.Spent();
        const bool hold = m_c.HasStatus(Counter::HoldFire);
        const int left = m_destroyed ? 0 : std::max(allowance - spent, 0);
        // Up to three marks in a fixed order: indirect fire, then the first that applies from one
        // chain, then suicide or single use. A single-use sniper weapon able to fire indirectly
        // with 2 shots left reads "Fire 2*+-".
        std::string marks;
        if (m_engine.CanFireIndirect(m_c))
            marks += '*';
        const WeaponType& type = *m_weaponType;
        if (type.HasFlag(WeaponType::Sniper))
            marks += '+';
        else if (type.HasFlag(WeaponType::GuidedMissile))
            marks += '@';
        else if (type.HasFlag(WeaponType::InLine))
            marks += '^';
        else if (type.HasFlag(WeaponType::AirTargetsOnly))
            marks += '!';
        else if (type.HasFlag(WeaponType::Detection))
            marks += '#';
        else if (m_load && m_load->HasFlag(LoadType::IncreasedAgainstVehicles))
            marks += '&';
        if (type.HasFlag(WeaponType::Suicide))
            marks += 'X';
        else if (type.HasFlag(WeaponType::SingleUse))
            marks += '-';
        ColorRef colour = kWhite;
        // Holding fire is orange even with all shots left. A last shot is yellow only when there
        // was more than one to begin with, so a weapon with an allowance of 1 starts white.
        if (left == 0 || hold || m_destroyed)
            colour = kOrange;
        else if (left == 1 && allowance > 1)
            colour = kYellow;
        else if (spent > 0)
            colour = kGreen;
        Line(row, Printf("%s %d%s", hold ? "Hold" : "Fire", left, marks.c_str()), colour, x, width, centred);
    }

    void WeaponLines()
    {
        const int x = m_left + (m_style == GunStyle ? 134 : 106);
        const int count = m_c.Strength();
        const int crew = m_weaponType ? m_weaponType->crew : 0;
        int row = 0;
        // The row counter is shared by reference, so an optional line that is skipped leaves no
        // gap. The FireLine call below must advance it as well.
        auto line = [&](const std::string& text, ColorRef colour) { Line(row++, text, colour, x, kLineWidth, false); };

        // The crew is given for one weapon and, in brackets, for all: two weapons with a crew of 3
        // read "Crew 3 (6)". Under fog in blocking terrain even the number of weapons is hidden
        // behind an X.
        if (m_details && m_known)
            line(Printf("%s %d (%d)", "Crew", crew, count * crew), kWhite);
        else if (m_fog && m_engine.IsObstructingTerrain(m_x, m_y))
            line(Printf("X %s", "Weapons"), kWhite);
        else
            line(Printf("%d %s", count, Str(UnitKindCountName(count, KindWeapon)).c_str()),
                 count == 0 || m_destroyed ? kOrange : kWhite);

        // A wreck shows 0% even when the rest is not known, because its state can be seen on the
        // box anyway.
        if (m_details && m_known)
            line(Printf("%s %s", "Reliability", Str(GradeLetter(m_weaponType ? m_weaponType->reliability : -1)).c_str()),
                 kWhite);
        else if (m_known || m_destroyed)
        {
            const int condition = m_destroyed ? 0 : m_c.Condition();
            line(Printf("%s %d%%", "Status", condition), ConditionColour(condition));
        }
        else
            line(Printf("%s ?", "Status"), kWhite);

        // The values of the load appear only when it may be known. The assault value below is for
        // weapons with no load at all; a load hidden by fog does not lead there.
        if (m_load && m_known)
        {
            if (m_details)
            {
                line(Printf("%s %d", "Range", m_load->effectiveRange), kWhite);
                if (m_load->minimumRange != 0)
                    line(Printf("%s %d", "Minimum", m_load->minimumRange), kWhite);
                line(Printf("%s %d", "Leth", m_load->lethality), kWhite);
                line(Printf("%s %d", "Pen", m_load->penetration), kWhite);
                if (m_load->explosionRadius != 0)
                    line(Printf("%s %d", "Radius", m_load->explosionRadius), kWhite);
            }
            else if (m_weaponType)
                FireLine(row++, x, kLineWidth, false);
        }
        else if (!m_load && m_details && m_weaponType && m_weaponType->assault != 0)
            line(Printf("%s %d", "Aslt", m_weaponType->assault), kWhite);

        if (!m_details && m_weaponType)
        {
            if (m_weaponType->HasFlag(WeaponType::TowedGun))
                line("Towed Weapon", kWhite);
            else if (m_weaponType->HasFlag(WeaponType::FixedGun))
                line(m_weaponType->HasFlag(WeaponType::Heavy) ? "Fixed" : "Fixed Weapon", kWhite);
        }
    }

    void SmallWeaponLines()
    {
        // These boxes have no room beside the picture, so the lines are centred over the whole
        // width, use shorter words and leave out count and crew.
        int row = 0;
        auto line = [&](const std::string& text, ColorRef colour) { Line(row++, text, colour, m_left, m_width, true); };
        // What the player may not know of the counter stays hidden here as in
        // every other box: its condition, its reliability and its load.
        if (m_details && m_known)
            line(Printf("%s %s", "Rel", Str(GradeLetter(m_weaponType ? m_weaponType->reliability : -1)).c_str()), kWhite);
        else if (m_known || m_destroyed)
        {
            const int condition = m_destroyed ? 0 : m_c.Condition();
            line(Printf("%d%%", condition), ConditionColour(condition));
        }
        else
            line("?", kWhite);
        if (m_load && m_known)
        {
            if (m_details)
            {
                line(Printf("%s %d", "Rng", m_load->effectiveRange), kWhite);
                if (m_load->minimumRange != 0)
                    line(Printf("%s %d", "Min", m_load->minimumRange), kWhite);
                line(Printf("%s %d", "Leth", m_load->lethality), kWhite);
                line(Printf("%s %d", "Pen", m_load->penetration), kWhite);
            }
            else if (m_weaponType)
                FireLine(row++, m_left, m_width, true);
        }
        else if (!m_load && m_details && m_weaponType && m_weaponType->assault != 0)
            line(Printf("%s %d", "Aslt", m_weaponType->assault), kWhite);
        if (!m_details && m_weaponType && m_weaponType->HasFlag(WeaponType::Motivator))
            line("+++", kWhite);
    }

    // The state-dependent condition label.
    void ConditionLabel(std::vector<std::pair<std::string, ColorRef>>& labels)
    {
        // Small here means that crew does not matter: fewer than two men, mounted on a vehicle, or
        // heavy without being a heavy gun. Such weapons share the first branch with vehicles and
        // units, which have no weapon type. Only one label is added in either branch.
        const bool small = m_kind == KindWeapon && m_weaponType && m_style != HeavyGunStyle &&
                           (m_weaponType->crew < 2 || m_weaponType->HasFlag(WeaponType::OnVehicle) ||
                            m_weaponType->HasFlag(WeaponType::Heavy));
        if (!m_weaponType || small)
        {
            if (m_destroyed)
                labels.push_back({" WRECK ", kBrightRed});
            else if (m_item->HasMen() &&
                     SideOfNationality(m_item->Nationality()) != SideOfNationality(m_engine.HexNationality(m_x, m_y)))
                labels.push_back({" CAPTURED ", kBrightRed});
            else if (m_kind == KindVehicle && m_c.HasStatus(Counter::OnGround))
                labels.push_back({" On Ground ", kAmber});
            else if (m_c.HasStatus(Counter::Diving))
                labels.push_back({" DIVING ", kWhite});
            return;
        }
        if (m_destroyed)
            labels.push_back({" DESTROYED ", kBrightRed});
        else if (m_engine.IsCrewed(m_node))
        {
            // Three weapons with a crew of 4 need 12 men, so 11 available gives this label. Under
            // fog it is withheld.
            if (!m_fog && m_engine.CrewingUnitCrewAvailable(m_node) < m_c.Strength() * m_weaponType->crew)
                labels.push_back({" Undercrewed ", kAmber});
        }
        else
            labels.push_back({" UNCREWED ", kRed});
    }

    void Labels()
    {
        // Labels are collected in order of importance, since only the first four are drawn. A new
        // one placed early can push a later one out.
        std::vector<std::pair<std::string, ColorRef>> labels;
        auto has = [&](std::uint32_t bit) { return m_c.HasStatus(bit); };
        if (has(Counter::Charging))
            labels.push_back({m_panel.m_chargeCaption, kRed});
        if (has(Counter::GasMask) && !m_panel.m_unitsAlt)
            labels.push_back({" Gas Mask On ", kRed});
        if (has(Counter::SetUp))
            labels.push_back({" SETUP ", kWhite});
        if (!m_fog && m_c.HasStatus2(Counter::TimerArmed))
            labels.push_back({Printf(" %s - %d ", "Timer", m_c.Timer()), kRed});
        // These three exclude one another, and the worst state is the one shown.
        if (has(Counter::Disrupted))
            labels.push_back({" DISRUPTED ", kRed});
        else if (has(Counter::Pinned))
            labels.push_back({" PINNED ", kRed});
        else if (has(Counter::Demoralized))
            labels.push_back({" DEMORALIZED ", kRed});
        if (has(Counter::HullDown))
            labels.push_back({" Hull Down ", kWhite});
        // Under fog a fixed counter does not get this label and falls through to the next tests.
        if (!m_fog && has(Counter::Fixed))
            labels.push_back({" FIXED ", kAmber});
        else if (has(Counter::Vulnerable) && !m_destroyed)
            labels.push_back({" VULNERABLE ", kRed});
        else if (has(Counter::Immobile))
            labels.push_back({" IMMOBILE ", kAmber});
        if (has(Counter::MakingSmoke))
            labels.push_back({" Making Smoke ", kWhite});
        ConditionLabel(labels);
        if (m_engine.IsHovering(m_node))
            labels.push_back({" Hovering ", kAmber});
        if (!m_fog && m_engine.CanDetonateInPlace(m_node, m_x, m_y))
            labels.push_back({" ARMED ", kRed});

        static constexpr std::array<int, 4> rows = {62, 46, 30, 14};
        // The first label stands lowest, just above the name plate, and the others go up in steps
        // of 16. For leaders the first two are at 41 and 25 instead of 62 and 46.
        const int lift = m_kind == KindLeader ? 21 : 0;
        for (std::size_t i = 0; i < labels.size() && i < rows.size(); ++i)
            Text(platform::rectOfSize(m_plateX, rows[i] - lift, m_plateSize.cx, 20), labels[i].first, labels[i].second,
                 PanelFont::BoxText, TextEffect::Outline, platform::DT_CENTER | platform::DT_VCENTER);
    }

    // The references and pointers are borrowed from the panel, the stack and the output list, so a
    // composer must not outlive the Compose call that made it.
    HexInfo& m_panel;
    CheckFire& m_engine;
    const Node* m_node;
    const Counter& m_c;
    const UnitItem* m_item;
    // The place in the whole stack, hidden counters included, as IsSelected expects; it is not the
    // number of the box on the panel.
    int m_position;
    int m_left;
    PanelDrawList& m_out;
    int m_x = 0;
    int m_y = 0;
    int m_kind = 0;
    WeaponStyle m_style = NoWeapon;
    BoxKind m_boxKind = UnitBox;
    int m_width = 0;
    const WeaponType* m_weaponType = nullptr;
    const VehicleType* m_vehicleType = nullptr;
    const LoadType* m_load = nullptr;
    bool m_destroyed = false;
    bool m_details = false;
    bool m_fog = false;
    bool m_known = true;
    PanelPicture m_plate = PanelPicture::UnitName;
    Size m_plateSize;
    int m_plateX = 0;
    std::vector<PlateLine> m_plateLines;
};

HexInfo::HexInfo(CheckFire& engine) : m_engine(engine), m_frames(std::make_unique<Frames>())
{
    // These heights are the starting sizes: FittingFont and FitTexts only go down from them, so a
    // larger height here also raises the smallest size they accept.
    m_fonts[static_cast<int>(PanelFont::Numbers)] = platform::Font("Arial", 12, platform::FW_NORMAL);
    m_fonts[static_cast<int>(PanelFont::TerrainText)] = platform::Font("MS Sans Serif", 14, platform::FW_BOLD);
    m_fonts[static_cast<int>(PanelFont::BoxText)] = platform::Font("MS Sans Serif", 14, platform::FW_BOLD);
    m_fonts[static_cast<int>(PanelFont::DetailsText)] = platform::Font("Arial", 12, platform::FW_NORMAL);
    std::string word = Str(SpecialChargeWord());
    // toupper is undefined for negative values, which a char outside ASCII can have; hence the
    // cast to unsigned char.
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m_chargeCaption = " " + word + " ";
}

HexInfo::~HexInfo()
{
    // Done here, while the object is still a HexInfo: virtual calls made from a base class
    // destructor would no longer reach the handlers of this class.
    destroy();
}

bool HexInfo::Create(platform::Window* parent, const Rect& rect)
{
    const unsigned style = (parent ? platform::WS_CHILD : 0u) | platform::WS_VISIBLE;
    return create(parent, rect, style, platform::WS_EX_CLIENTEDGE);
}

// --- Pictures -------------------------------------------------------------------

void HexInfo::LoadPictures()
{
    // A picture that cannot be loaded stays null, and the part that needs it is left out when
    // composing. Only the unit sheets and the frames have alternative versions, so they have
    // loaders of their own which SetAlternateGraphics can call again.
    LoadUnitPictures();
    m_vehicles = LoadSheet("Info/Vehicles.bmp");
    m_weapons = LoadSheet("Info/Weapons.bmp");
    m_vehicleWeapons = LoadSheet("Info/VehWeapons.bmp");
    m_heavyWeapons = LoadSheet("Info/HvyWeapons.bmp");
    m_guns = LoadSheet("Info/Guns.bmp");
    m_misc = LoadSheet("Info/Misc.bmp");
    m_blankTile = LoadPlain("Info/BlankboxH.bmp");
    m_terrainBox = LoadPlain("Info/TerrainH.bmp");
    m_unitName = LoadPlain("Info/UnitName.bmp");
    m_weaponName = LoadPlain("Info/WeaponName.bmp");
    m_wreckBox = LoadPlain("Info/WreckBox.bmp");
    // The order must be that of the PanelPicture values from ArrowLeftUp on, because Plain uses
    // the distance from that value as the index.
    static constexpr std::array<const char*, 6> arrows = {"ArrowLeftUp.bmp",  "ArrowLeftDown.bmp",  "ArrowLeftOff.bmp",
                                                          "ArrowRightUp.bmp", "ArrowRightDown.bmp", "ArrowRightOff.bmp"};
    for (std::size_t i = 0; i < arrows.size(); ++i)
        m_arrows[i] = LoadPlain(std::string("Info/") + arrows[i]);
    LoadBoxPictures();
}

void HexInfo::LoadUnitPictures()
{
    m_units = LoadSheet(WithAlt("Info", "Units.bmp", m_altGraphics));
    // The old sheet is dropped first, so that none stays when the file is gone. The normal file
    // decides whether masks are drawn at all; an alternative version alone is not enough.
    m_unitsAlt.reset();
    if (GameFiles::Game().Exists("Info/UnitsAlt.bmp"))
        m_unitsAlt = LoadSheet(WithAlt("Info", "UnitsAlt.bmp", m_altGraphics));
}

void HexInfo::LoadBoxPictures()
{
    m_boxSize = {};
    for (std::size_t kind = 0; kind < kFrameFiles.size(); ++kind)
        for (int n = 0; n < NationalityCount; ++n)
        {
            auto& picture = m_frames->pictures[kind][static_cast<std::size_t>(n)];
            picture = LoadPlain(WithAlt(Str(NationalityNameOrX(n)), kFrameFiles[kind], m_altGraphics));
            // Keeps the size of the last frame loaded for this kind, as a width for counters that
            // have no frame of their own. Each picture holds two boxes, so one 240 wide gives 120.
            if (picture)
                m_boxSize[kind] = {picture->Width() / 2, picture->Height()};
        }
}

const MemoryBitmap* HexInfo::Plain(PanelPicture picture, int nationality) const
{
    // Plain and Sheet divide the picture values between them: each returns null for the other's
    // values, which is how PictureSize and DrawItem tell which kind they have. Null also stands
    // for a picture that was not loaded.
    switch (picture)
    {
    case PanelPicture::BlankTile:
        return m_blankTile.get();
    case PanelPicture::TerrainBox:
        return m_terrainBox.get();
    case PanelPicture::WreckBox:
        return m_wreckBox.get();
    case PanelPicture::UnitName:
        return m_unitName.get();
    case PanelPicture::WeaponName:
        return m_weaponName.get();
    case PanelPicture::ArrowLeftUp:
    case PanelPicture::ArrowLeftDown:
    case PanelPicture::ArrowLeftOff:
    case PanelPicture::ArrowRightUp:
    case PanelPicture::ArrowRightDown:
    case PanelPicture::ArrowRightOff:
        return m_arrows[static_cast<std::size_t>(static_cast<int>(picture) - static_cast<int>(PanelPicture::ArrowLeftUp))]
            .get();
    case PanelPicture::UnitFrame:
    case PanelPicture::LeaderFrame:
    case PanelPicture::WeaponFrame:
    case PanelPicture::VehicleFrame:
        // Only the frames depend on the nationality. The other pictures are passed with -1, which
        // must not reach the array.
        if (nationality < 0 || nationality >= NationalityCount)
            return nullptr;
        return m_frames
            ->pictures[static_cast<std::size_t>(static_cast<int>(picture) - static_cast<int>(PanelPicture::UnitFrame))]
                      [static_cast<std::size_t>(nationality)]
            .get();
    default:
        return nullptr;
    }
}

const XCBitmap* HexInfo::Sheet(PanelPicture picture) const
{
    switch (picture)
    {
    case PanelPicture::Units:
        return m_units.get();
    case PanelPicture::UnitsAlt:
        return m_unitsAlt.get();
    case PanelPicture::Vehicles:
        return m_vehicles.get();
    case PanelPicture::Weapons:
        return m_weapons.get();
    case PanelPicture::VehWeapons:
        return m_vehicleWeapons.get();
    case PanelPicture::HvyWeapons:
        return m_heavyWeapons.get();
    case PanelPicture::Guns:
        return m_guns.get();
    case PanelPicture::Misc:
        return m_misc.get();
    case PanelPicture::Symbols:
        return m_symbols.get();
    default:
        return nullptr;
    }
}

Size HexInfo::PictureSize(PanelPicture picture, int nationality) const
{
    if (const MemoryBitmap* plain = Plain(picture, nationality))
        return {plain->Width(), plain->Height()};
    if (const XCBitmap* sheet = Sheet(picture))
        return {sheet->width(), sheet->height()};
    // A missing picture has size 0 by 0. Callers test the width before they draw or use it as a
    // step.
    return {};
}

PanelPicture HexInfo::FrameOf(const Counter& counter, BoxKind kind) const
{
    const UnitItem* item = counter.GetItem();
    if (!item || !IsNationality(item->Nationality()))
        return PanelPicture::None;
    const auto n = static_cast<std::size_t>(item->Nationality());
    // Tries the frame of the counter's own kind, then the weapon frame of the same nationality,
    // and gives None when both are missing.
    if (m_frames->pictures[static_cast<std::size_t>(kind)][n])
        return kFramePictures[static_cast<std::size_t>(kind)];
    if (m_frames->pictures[WeaponBox][n])
        return PanelPicture::WeaponFrame;
    return PanelPicture::None;
}

// --- Kinds and sizes ----------------------------------------------------------------

HexInfo::WeaponStyle HexInfo::StyleOf(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    if (!item || item->Kind() != KindWeapon)
        return NoWeapon;
    const WeaponType* type = item->GetWeaponType();
    // A weapon without a type counts as light. This is why the composer has to test the weapon
    // type even when the style says it is a weapon.
    if (!type)
        return LightStyle;
    const bool heavy = type->HasFlag(WeaponType::Heavy);
    const bool gun = type->HasFlag(WeaponType::TowedGun | WeaponType::FixedGun);
    if (heavy && gun)
        return HeavyGunStyle;
    if (heavy)
        return MiscStyle;
    if (gun)
        return GunStyle;
    // Tested after the heavy weapons and guns, so a gun served by one man keeps its gun style.
    if (type->crew < 2 || type->HasFlag(WeaponType::OnVehicle))
        return LightStyle;
    return CrewedStyle;
}

HexInfo::BoxKind HexInfo::KindOfBox(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    if (!item)
        return WeaponBox;
    switch (item->Kind())
    {
    case KindVehicle:
        return VehicleBox;
    case KindTeam:
        return UnitBox;
    case KindLeader:
        return LeaderBox;
    default:
        break;
    }
    // Weapons borrow the frame whose shape suits their picture: the crewed ones and heavy guns
    // that of a unit, the heavy miscellaneous ones that of a leader, and guns the wide one of a
    // vehicle.
    switch (StyleOf(counter))
    {
    case HeavyGunStyle:
    case CrewedStyle:
        return UnitBox;
    case MiscStyle:
        return LeaderBox;
    case GunStyle:
        return VehicleBox;
    default:
        return WeaponBox;
    }
}

int HexInfo::BoxWidth(const Counter& counter) const
{
    const BoxKind kind = KindOfBox(counter);
    const PanelPicture frame = FrameOf(counter, kind);
    // A frame is found only for a counter with an item, so the item can be used here without a
    // test.
    if (frame != PanelPicture::None)
        return PictureSize(frame, counter.GetItem()->Nationality()).cx / 2;
    return m_boxSize[static_cast<std::size_t>(kind)].cx;
}

int HexInfo::TerrainBoxWidth() const
{
    return PictureSize(PanelPicture::TerrainBox).cx;
}

Rect HexInfo::LeftArrowRect() const
{
    const int width = clientRect().width();
    const Size right = PictureSize(PanelPicture::ArrowRightUp);
    const Size left = PictureSize(PanelPicture::ArrowLeftUp);
    // The left arrow stands above the right one at the panel's right end. It is placed by the
    // right arrow's width, so both start at the same x.
    return platform::rectOfSize(width - right.cx, 0, left.cx, left.cy);
}

Rect HexInfo::RightArrowRect() const
{
    const int width = clientRect().width();
    const Size right = PictureSize(PanelPicture::ArrowRightUp);
    const Size left = PictureSize(PanelPicture::ArrowLeftUp);
    return platform::rectOfSize(width - right.cx, left.cy, right.cx, right.cy);
}

// --- The hex and its counters ------------------------------------------------------

std::vector<const ListNode<Counter>*> HexInfo::VisibleCounters() const
{
    std::vector<const Node*> visible;
    if (!m_engine.Contains(m_hexX, m_hexY))
        return visible;
    // The pointers lead into the stack itself and hold only while it is unchanged, so the list is
    // made anew wherever it is needed and never stored.
    for (const Node* n = m_engine.StackAt(m_hexX, m_hexY).First(); n; n = n->next)
        if (n->value.GetItem() && m_engine.IsCounterVisible(n, m_hexX, m_hexY))
            visible.push_back(n);
    return visible;
}

bool HexInfo::ShowsBoxes() const
{
    return m_engine.Contains(m_hexX, m_hexY) &&
           (m_engine.ShowsUnits(m_hexX, m_hexY) || m_engine.IsAirborneHex(m_hexX, m_hexY));
}

void HexInfo::ComputeHiddenLeft()
{
    m_hiddenLeft = 0;
    if (!ShowsBoxes())
        return;
    const std::vector<const Node*> visible = VisibleCounters();
    // Without a window there is no client width to compare with, so nothing is scrolled away yet.
    if (!isCreated())
        return;
    const int panel = clientRect().width();
    const int terrain = TerrainBoxWidth();
    // Weapons at the front of a stack that does not fit are scrolled away,
    // so that the units they belong to show; the last box always stays.
    while (m_hiddenLeft + 1 < static_cast<int>(visible.size()))
    {
        // With a panel of 280, a terrain box of 100 and boxes of 40, 40 and 120, the sum 200 + 100
        // is too wide. If the first is a weapon it is hidden, and 160 + 100 then fits.
        int sum = 0;
        for (std::size_t i = static_cast<std::size_t>(m_hiddenLeft); i < visible.size(); ++i)
            sum += BoxWidth(visible[i]->value);
        if (sum + terrain <= panel)
            break;
        // True only while all the counters from the front up to this one are weapons, so the first
        // other counter ends the scrolling.
        bool weapons = true;
        for (int i = 0; i <= m_hiddenLeft; ++i)
            weapons = weapons && visible[static_cast<std::size_t>(i)]->value.IsWeapon();
        if (!weapons)
            break;
        ++m_hiddenLeft;
    }
}

void HexInfo::RebuildList(const int* positions, int count)
{
    m_entries.clear();
    m_selected.clear();
    if (ShowsBoxes())
        for (const Node* n = m_engine.StackAt(m_hexX, m_hexY).First(); n; n = n->next)
        {
            // Each node gets an entry, even one that is hidden or has no item. An index into the
            // two lists is therefore the same as the position in the stack.
            m_entries.push_back(n->value.GetItem() ? Str(n->value.GetItem()->Name()) : std::string());
            m_selected.push_back(false);
        }
    if (!positions)
        return;
    for (int i = 0; i < count; ++i)
    {
        const int p = positions[i];
        // Positions outside the list are ignored. Single-use weapons are not selected by this way
        // unless m_selectSingleUse allows it, so that they are not spent together with the rest.
        if (p >= 0 && p < EntryCount() && !(IsSingleUseEntry(p) && !m_selectSingleUse))
            m_selected[static_cast<std::size_t>(p)] = true;
    }
}

bool HexInfo::IsSingleUseEntry(int position) const
{
    if (!m_engine.Contains(m_hexX, m_hexY) || position < 0)
        return false;
    const ListNode<Counter>* n = m_engine.StackAt(m_hexX, m_hexY).First();
    // Walks the linked list from its start. A position past the end leaves n null and gives false.
    for (int i = 0; n && i < position; ++i)
        n = n->next;
    if (!n || !n->value.GetItem())
        return false;
    const WeaponType* type = n->value.GetItem()->GetWeaponType();
    return n->value.IsWeapon() && type && type->HasFlag(WeaponType::SingleUse);
}

bool HexInfo::IsSelected(int position) const
{
    return position >= 0 && position < EntryCount() && m_selected[static_cast<std::size_t>(position)];
}

std::string HexInfo::EntryName(int position) const
{
    return position >= 0 && position < EntryCount() ? m_entries[static_cast<std::size_t>(position)] : std::string();
}

void HexInfo::ShowHex(int x, int y)
{
    ShowHexSelecting(x, y, nullptr, 0);
}

void HexInfo::ShowNoHex()
{
    // Coordinates off the map stand for no hex: Contains fails for them, so the steps below
    // produce an empty list and no boxes.
    m_hexX = -1;
    m_hexY = -1;
    m_seen = false;
    ComputeHiddenLeft();
    RebuildList(nullptr, 0);
    Redraw();
}

void HexInfo::ShowHexSelecting(int x, int y, const int* positions, int count)
{
    // A hex off the map is ignored and the one on show stays; ShowNoHex is the way to clear the
    // panel.
    if (!m_engine.Contains(x, y))
        return;
    m_hexX = x;
    m_hexY = y;
    m_seen = m_engine.SeenByFriendlyInRange(x, y);
    // The coordinates must be set before these calls, as both read the hex from the members.
    // Redraw comes last, so that the callback finds the new selection.
    ComputeHiddenLeft();
    RebuildList(positions, count);
    Redraw();
}

void HexInfo::GetSelectedCounters(List<Counter*>& counters)
{
    if (!m_engine.Contains(m_hexX, m_hexY))
        return;
    // The counters are appended to what the list already holds. The pointers lead into the stack
    // and are good only while its nodes remain. The entry count is tested as well, because the
    // stack may have grown since the list was built.
    int taken = 0;
    int position = 0;
    for (Node* n = m_engine.StackAt(m_hexX, m_hexY).First(); n && position < EntryCount() && taken < kMaxSelected;
         n = n->next, ++position)
        if (m_selected[static_cast<std::size_t>(position)])
        {
            counters.Append(&n->value);
            ++taken;
        }
}

std::vector<int> HexInfo::GetSelectedPositions(int max) const
{
    max = std::clamp(max, 0, kMaxSelected);
    std::vector<int> positions;
    // The stack may have shrunk since the list was built, so positions past its present end are
    // not reported.
    const int stackSize = m_engine.Contains(m_hexX, m_hexY) ? m_engine.StackAt(m_hexX, m_hexY).Count() : 0;
    for (int i = 0; i < EntryCount() && i < stackSize && static_cast<int>(positions.size()) < max; ++i)
        if (m_selected[static_cast<std::size_t>(i)])
            positions.push_back(i);
    return positions;
}

Selection HexInfo::GetSelection() const
{
    std::vector<int> positions = GetSelectedPositions();
    // A Selection counts from 1, the panel from 0: positions 0 and 2 become 1 and 3.
    for (int& p : positions)
        ++p;
    return Selection(HexPos(m_hexX, m_hexY), positions);
}

void HexInfo::SelectAll()
{
    for (int i = 0; i < EntryCount(); ++i)
        if (!(IsSingleUseEntry(i) && !m_selectSingleUse))
            m_selected[static_cast<std::size_t>(i)] = true;
    Redraw();
}

void HexInfo::SelectCounter(int position)
{
    if (position < 0 || position >= EntryCount())
        return;
    // Adds to the selection and reports it, but does not draw. Unlike SelectAll, it takes a
    // single-use weapon whatever m_selectSingleUse says.
    m_selected[static_cast<std::size_t>(position)] = true;
    RunCallback();
}

void HexInfo::SetSelection(const int* positions, int count)
{
    // The old selection is cleared in any case, so a null pointer just selects nothing. As in
    // SelectCounter, the positions are taken without the single-use rule.
    std::fill(m_selected.begin(), m_selected.end(), false);
    if (positions)
        for (int i = 0; i < count; ++i)
            if (positions[i] >= 0 && positions[i] < EntryCount())
                m_selected[static_cast<std::size_t>(positions[i])] = true;
    Redraw();
}

void HexInfo::SelectCounters(const List<Counter*>& counters)
{
    // Brings the entries in step with the present stack before counters are looked up in it.
    RebuildList(nullptr, 0);
    if (m_engine.Contains(m_hexX, m_hexY))
        for (const ListNode<Counter*>* c = counters.First(); c; c = c->next)
        {
            int position = 0;
            for (const Node* n = m_engine.StackAt(m_hexX, m_hexY).First(); n && position < EntryCount();
                 n = n->next, ++position)
                if (&n->value == c->value && !(IsSingleUseEntry(position) && !m_selectSingleUse))
                    m_selected[static_cast<std::size_t>(position)] = true;
        }
    Redraw();
}

void HexInfo::SetAlternateGraphics(bool on)
{
    if (on == m_altGraphics)
        return;
    m_altGraphics = on;
    // Before the window exists only the flag is kept; LoadPictures uses it when the window is
    // created.
    if (!isCreated())
        return;
    LoadUnitPictures();
    LoadBoxPictures();
    Redraw();
}

void HexInfo::SetChangeCallback(Callbackk* callback)
{
    // The panel takes ownership of the callback and releases the one it held before.
    m_changeCallback.reset(callback);
}

void HexInfo::SetSymbolSheetSource(std::function<std::shared_ptr<XCBitmap>()> source)
{
    m_symbolSource = std::move(source);
    // The sheet is fetched at once, and again in OnCreate and Reset. If the source's sheet changes
    // at another time, it has to be set again or the panel reset.
    m_symbols = m_symbolSource ? m_symbolSource() : nullptr;
}

void HexInfo::Reset()
{
    m_hexX = 0;
    m_hexY = 0;
    m_seen = m_engine.Contains(0, 0) && m_engine.SeenByFriendlyInRange(0, 0);
    m_symbols = m_symbolSource ? m_symbolSource() : nullptr;
    ComputeHiddenLeft();
    RebuildList(nullptr, 0);
    Redraw();
}

void HexInfo::RunCallback()
{
    if (m_changeCallback)
        m_changeCallback->Invoke();
}

// --- Composition and drawing -------------------------------------------------------

PanelDrawList HexInfo::Compose()
{
    PanelDrawList out;
    m_places.clear();
    // Without a window the width is 0 and every box counts as too wide, which leaves the places
    // empty.
    const int panel = isCreated() ? clientRect().width() : 0;

    const Size tile = PictureSize(PanelPicture::BlankTile);
    // The width test also protects the loop: with a missing tile the step would be 0 and it would
    // not end.
    if (tile.cx > 0)
        for (int x = 0; x < panel; x += tile.cx)
        {
            PanelDraw item;
            item.picture = PanelPicture::BlankTile;
            item.dest = platform::rectOfSize(x, 0, tile.cx, tile.cy);
            out.push_back(item);
        }
    m_drawX = 0;
    m_drawY = 0;

    m_hiddenRight = 0;
    const int terrain = TerrainBoxWidth();
    if (ShowsBoxes())
    {
        const std::vector<const Node*> visible = VisibleCounters();
        // The stack may have changed since the hex was shown.
        m_hiddenLeft = std::clamp(m_hiddenLeft, 0, std::max(static_cast<int>(visible.size()) - 1, 0));
        for (std::size_t i = static_cast<std::size_t>(m_hiddenLeft); i < visible.size(); ++i)
        {
            const int width = BoxWidth(visible[i]->value);
            // The terrain box's width is kept free in advance. With a panel of 300, a terrain box
            // of 100 and boxes of 90, two fit (180 + 100 = 280); at the third, 370 is too much,
            // and it and the rest are counted as hidden.
            if (m_drawX + width + terrain > panel)
            {
                m_hiddenRight = static_cast<int>(visible.size() - i);
                break;
            }
            // The position is counted through the full stack, because the selection uses that
            // numbering and invisible counters may stand between the boxes.
            int position = 0;
            for (const Node* n = m_engine.StackAt(m_hexX, m_hexY).First(); n && n != visible[i]; n = n->next)
                ++position;
            BoxComposer(*this, visible[i], position, m_drawX, out).Compose();
            // Records where the box lies for ToggleAt, which must find the same layout that is on
            // the screen.
            m_places.push_back({position, m_drawX, width});
            m_drawX += width;
        }
    }
    else
        m_hiddenLeft = 0;

    TerrainBox::Compose(m_engine, m_hexX, m_hexY, m_drawX, PictureSize(PanelPicture::TerrainBox), m_details, out,
                        [this](const std::string& text) { return TextWidth(text, PanelFont::TerrainText, 0); });
    m_drawX += terrain;

    if (m_hiddenLeft > 0 || m_hiddenRight > 0)
    {
        auto arrow = [&](Rect rect, int count, bool pressed, PanelPicture up, PanelPicture down, PanelPicture off) {
            PanelDraw picture;
            // With nothing hidden on its side an arrow is shown as off, even while the button is
            // down.
            picture.picture = count == 0 ? off : pressed ? down : up;
            const Size size = PictureSize(picture.picture);
            picture.dest = platform::rectOfSize(rect.left, rect.top, size.cx, size.cy);
            if (size.cx > 0)
                out.push_back(picture);
            if (count > 0)
            {
                PanelDraw text;
                text.op = PanelDraw::Text;
                text.dest = rect;
                text.text = Printf("%d", count);
                text.colour = kWhite;
                text.font = PanelFont::Numbers;
                text.format = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX;
                out.push_back(text);
            }
        };
        arrow(LeftArrowRect(), m_hiddenLeft, m_leftPressed, PanelPicture::ArrowLeftUp, PanelPicture::ArrowLeftDown,
              PanelPicture::ArrowLeftOff);
        arrow(RightArrowRect(), m_hiddenRight, m_rightPressed, PanelPicture::ArrowRightUp,
              PanelPicture::ArrowRightDown, PanelPicture::ArrowRightOff);
    }
    // Comes last, so that the texts of the terrain box and the arrows are fitted as well as those
    // of the boxes.
    FitTexts(out);
    return out;
}

platform::Font HexInfo::FontOf(PanelFont font, int fontWidth, int fontHeight) const
{
    // A copy of the stored font is changed. A width or height of 0 keeps the font's own value,
    // which is also what 0 means in the results of FittingFont.
    platform::Font f = m_fonts[static_cast<std::size_t>(font)];
    if (fontHeight > 0)
        f.height = fontHeight;
    if (fontWidth > 0)
        f.width = fontWidth;
    return f;
}

int HexInfo::TextWidth(const std::string& text, PanelFont font, int fontWidth, int fontHeight) const
{
    // Without a back buffer there is nothing to measure with. The -1 passes a test for "fits", so
    // callers that must know check m_back themselves.
    if (!m_back)
        return -1;
    const platform::Font old = m_back->selectFont(FontOf(font, fontWidth, fontHeight));
    const int width = m_back->getTextExtent(text).cx;
    // The earlier font is put back, so that measuring leaves no trace in the shared device
    // context.
    m_back->selectFont(old);
    return width;
}

std::optional<std::pair<int, int>> HexInfo::FittingFont(const std::string& text, PanelFont font, int room,
                                                        int largest) const
{
    if (!m_back || room <= 0)
        return std::nullopt;
    const int own = m_fonts[static_cast<std::size_t>(font)].height;
    // Adding 99 rounds the percentage up: for a height of 12 and a share of 70 percent, 840 + 99
    // over 100 gives 9, not 8. The least height is 1.
    const int smallest = std::max(1, (own * kSmallestPercent + 99) / 100);
    const int first = largest > 0 ? std::min(own, largest) : own;
    // From the first height downwards, at each height its own width and
    // then narrower widths down to the narrowest that still reads.
    for (int height = first; height >= smallest; --height)
    {
        const int width = TextWidth(text, font, 0, height);
        // Full width at this height is the best result, so it is tried before narrowing. The
        // height is returned as 0 when it is the font's own.
        if (width <= room)
            return std::pair{height == own ? 0 : height, 0};
        const platform::Font old = m_back->selectFont(FontOf(font, 0, height));
        // The average character width is the measure for narrowing, as a font's width is given in
        // that unit.
        const int average = m_back->getTextMetrics().averageCharWidth;
        m_back->selectFont(old);
        if (average <= 0 || width <= 0)
            continue;
        // The widest narrower font that fits; when its letters run into one
        // another (a narrowed font closes the gaps between letters first),
        // the text is set smaller instead, or broken by its caller.
        const int narrowest = std::max(1, (average * kNarrowestPercent + 99) / 100);
        // Starts from an estimate by proportion: with an average of 6, a text of 120 and room for
        // 100, it begins at 6 * 100 / 120 = 5. Narrower widths follow until the measured text
        // really fits.
        for (int w = std::max(narrowest, average * room / width); w >= narrowest; --w)
            if (TextWidth(text, font, w, height) <= room)
            {
                // The text must show at least as many separate runs of ink as with the normal
                // width; fewer means that letters touch. The narrower widths are then not tried at
                // all and the next smaller height follows.
                if (LetterRuns(text, FontOf(font, w, height)) >= LetterRuns(text, FontOf(font, 0, height)))
                    return std::pair{height == own ? 0 : height, w};
                break;
            }
    }
    return std::nullopt;
}

int HexInfo::LetterRuns(const std::string& text, const platform::Font& font) const
{
    if (!m_back || text.empty())
        return 0;
    // Drawing and scanning a page is slow and the same texts return at each redraw, so results are
    // kept by the text and the font properties that change its look.
    const auto key = std::make_tuple(text, font.face, font.height, font.width, font.weight, font.italic);
    if (const auto known = m_letterRuns.find(key); known != m_letterRuns.end())
        return known->second;
    // The store is emptied completely when it grows past 4096 entries; what is still needed is
    // counted again.
    if (m_letterRuns.size() > 4096)
        m_letterRuns.clear();
    const platform::Font old = m_back->selectFont(font);
    const platform::Size size = m_back->getTextExtent(text);
    m_back->selectFont(old);
    constexpr int kMargin = 4;
    // The text is drawn on a page of its own, which leaves the back bitmap untouched. The margin
    // gives room to strokes that reach beyond the measured size.
    platform::Bitmap page(std::max(size.cx, 1) + 2 * kMargin, std::max(size.cy, 1) + 2 * kMargin);
    platform::DeviceContext dc = platform::DeviceContext::forBitmap(page);
    dc.fillSolidRect({0, 0, page.width(), page.height()}, platform::RGB(255, 255, 255));
    dc.selectFont(font);
    dc.setBkMode(platform::TRANSPARENT);
    dc.setTextColor(platform::RGB(0, 0, 0));
    dc.textOut(kMargin, kMargin, text);
    // A column holds ink where a pixel is darker than mid-grey; each run of
    // such columns is a letter, or letters that touch.
    int runs = 0;
    bool inInk = false;
    for (int x = 0; x < page.width(); ++x)
    {
        bool ink = false;
        for (int y = 0; y < page.height() && !ink; ++y)
        {
            const ColorRef c = page.pixel(x, y);
            ink = platform::GetRValue(c) + platform::GetGValue(c) + platform::GetBValue(c) < 3 * 128;
        }
        // Adds 1 only where a run begins. The columns blank, ink, ink, blank, ink count as 2.
        runs += ink && !inInk;
        inInk = ink;
    }
    m_letterRuns.emplace(key, runs);
    return runs;
}

void HexInfo::FitTexts(PanelDrawList& list) const
{
    if (!m_back)
        return;
    for (PanelDraw& item : list)
    {
        // Texts that already have a size, such as the squeezed plate lines, are left as they are.
        if (item.op != PanelDraw::Text || item.text.empty() || item.fontHeight > 0 || item.fontWidth > 0)
            continue;
        const int room = item.dest.width();
        if (room <= 0 || TextWidth(item.text, item.font, 0) <= room)
            continue;
        if (const auto fit = FittingFont(item.text, item.font, room))
        {
            item.fontHeight = fit->first;
            item.fontWidth = fit->second;
            continue;
        }
        // Nothing of those sizes fits with its letters apart: a smaller
        // font still, down to half the font's own height, in its own width.
        const int own = m_fonts[static_cast<std::size_t>(item.font)].height;
        // The same lower limit as in FittingFont, which has already tried the heights from here
        // up; the loop therefore starts one below it.
        const int smallest = std::max(1, (own * kSmallestPercent + 99) / 100);
        bool shrunk = false;
        // For a font 14 high this goes down to 7. The first height that fits is the largest, and
        // it ends the loop.
        for (int height = smallest - 1; height >= std::max(1, own / 2) && !shrunk; --height)
            if (TextWidth(item.text, item.font, 0, height) <= room)
            {
                item.fontHeight = height;
                item.fontWidth = 0;
                shrunk = true;
            }
        if (shrunk)
            continue;
        // Nothing fits: the smallest of those fonts, narrowed only as far as
        // its letters stay apart, from the left, so that the text keeps its
        // beginning.
        item.fontHeight = smallest;
        const platform::Font old = m_back->selectFont(FontOf(item.font, 0, item.fontHeight));
        const int average = m_back->getTextMetrics().averageCharWidth;
        m_back->selectFont(old);
        const int letters = LetterRuns(item.text, FontOf(item.font, 0, item.fontHeight));
        item.fontWidth = 0;
        // Goes from narrow to wide, so the first width that keeps the letters apart is the
        // narrowest. If none does, the width stays 0 and the font is not narrowed.
        for (int w = std::max(1, (average * kNarrowestPercent + 99) / 100); w < average; ++w)
            if (LetterRuns(item.text, FontOf(item.font, w, item.fontHeight)) >= letters)
            {
                item.fontWidth = w;
                break;
            }
        // With the centre and right bits cleared the text is aligned to the left, so what does not
        // fit is lost at its end and not on both sides.
        item.format &= ~static_cast<unsigned>(platform::DT_CENTER | platform::DT_RIGHT);
    }
}

void HexInfo::EnsureBackBuffer()
{
    if (!m_back)
        return;
    // Made at the screen's size; a client area that outgrows it gets a
    // larger one.
    const Rect client = clientRect();
    if (client.width() <= m_backBitmap.width() && client.height() <= m_backBitmap.height())
        return;
    // Each side takes the greater of the old and the needed size, so the bitmap only grows.
    platform::Bitmap larger(std::max(client.width(), m_backBitmap.width()),
                            std::max(client.height(), m_backBitmap.height()));
    // The larger bitmap is selected first, because the device context uses the old one until then;
    // only afterwards is the member replaced.
    m_back->selectBitmap(larger);
    m_backBitmap = larger;
}

void HexInfo::DrawItem(DeviceContext& dc, const PanelDraw& item)
{
    // The clip holds for this one item. It is removed at the end, or the items after it would be
    // cut as well.
    if (!item.clip.isEmpty())
        dc.intersectClipRect(item.clip);
    switch (item.op)
    {
    case PanelDraw::Picture:
        // Only one of the two lookups can succeed for a picture value. If both give null, nothing
        // is drawn.
        if (const XCBitmap* sheet = Sheet(item.picture))
            sheet->Draw(dc, item.dest, item.source);
        else if (const MemoryBitmap* plain = Plain(item.picture, item.nationality))
            plain->Draw(dc, item.dest, item.source);
        break;
    case PanelDraw::Text:
    {
        const platform::Font old = dc.selectFont(FontOf(item));
        dc.setBkMode(platform::TRANSPARENT);
        auto put = [&](int dx, int dy, ColorRef colour) {
            Rect r = item.dest.offset(dx, dy);
            dc.setTextColor(colour);
            dc.drawText(item.text, r, item.format);
        };
        // The black copies go first, so that the coloured text lies on top. A shadow is one copy
        // to the lower right, an outline four copies on the diagonals.
        if (item.effect == TextEffect::Shadow)
            put(1, 1, kBlack);
        else if (item.effect == TextEffect::Outline)
            for (const Point d : {Point{-1, -1}, Point{1, -1}, Point{-1, 1}, Point{1, 1}})
                put(d.x, d.y, kBlack);
        put(0, 0, item.colour);
        dc.selectFont(old);
        break;
    }
    case PanelDraw::Hexagon:
    {
        const platform::Pen old = dc.selectPen(platform::Pen(platform::PS_SOLID, 2, kBlack));
        dc.polyline(item.points.data(), static_cast<int>(item.points.size()));
        dc.selectPen(old);
        break;
    }
    }
    if (!item.clip.isEmpty())
        dc.selectClipRegion(nullptr);
}

void HexInfo::Draw(const PanelDrawList& list)
{
    EnsureBackBuffer();
    // The back buffer must exist here, and both callers test it. Starting from black removes the
    // last picture where the new list covers nothing.
    DeviceContext& dc = *m_back;
    dc.fillSolidRect(clientRect(), kBlack);
    for (const PanelDraw& item : list)
        DrawItem(dc, item);
}

void HexInfo::CopyToWindow()
{
    DeviceContext window = clientDC();
    if (window.isNull())
        return;
    const Rect client = clientRect();
    window.bitBlt(0, 0, client.width(), client.height(), m_back.get(), 0, 0, platform::SRCCOPY);
    present();
}

void HexInfo::RedrawWithoutCallback()
{
    if (!isCreated() || !m_back)
        return;
    // Composed even when nothing will be drawn, because it also sets the box places and the hidden
    // count that the mouse handlers use.
    const PanelDrawList list = Compose();
    // A panel that is not on the screen keeps its layout and draws nothing;
    // the paint when it shows again draws it whole.
    if (!isOnScreen())
        return;
    Draw(list);
    CopyToWindow();
}

void HexInfo::Redraw()
{
    // The callback follows even when there was no window to draw in, so listeners still hear of a
    // changed selection.
    RedrawWithoutCallback();
    RunCallback();
}

// --- Window messages -------------------------------------------------------------------

int HexInfo::OnCreate()
{
    // Sized for the whole screen, which spares most later enlargements. The lower bound of 1
    // avoids an empty bitmap when no screen size is given.
    const Size screen = platform::screenSize();
    m_backBitmap = platform::Bitmap(std::max(screen.cx, 1), std::max(screen.cy, 1));
    m_back = std::make_unique<XCMemoryDC>();
    m_back->selectBitmap(m_backBitmap);
    LoadPictures();
    m_symbols = m_symbolSource ? m_symbolSource() : nullptr;
    return 0;
}

void HexInfo::OnDestroy()
{
    killTimer(kRepeatTimer);
    // A bitmap should not be selected in a device context when it is released, so it is taken out
    // first. With m_back empty, later redraws return early.
    if (m_back)
        m_back->RestoreBitmap();
    m_back.reset();
}

void HexInfo::OnPaint(DeviceContext& dc)
{
    if (!m_back)
        return;
    // The list is composed afresh, so a repaint shows the present state of the stack. The callback
    // is not run, since a repaint changes no selection.
    Draw(Compose());
    const Rect client = clientRect();
    dc.bitBlt(0, 0, client.width(), client.height(), m_back.get(), 0, 0, platform::SRCCOPY);
}

void HexInfo::OnSize(unsigned, int, int)
{
    RedrawWithoutCallback();
}

void HexInfo::OnLButtonDown(unsigned, Point p)
{
    // An arrow takes the click only while boxes are hidden on its side; otherwise the click goes
    // on to ToggleAt.
    const bool onLeft = m_hiddenLeft > 0 && LeftArrowRect().contains(p);
    const bool onRight = !onLeft && m_hiddenRight > 0 && RightArrowRect().contains(p);
    if (onLeft || onRight)
    {
        m_leftPressed = onLeft;
        m_rightPressed = onRight;
        m_repeated = false;
        // The capture brings the release here even when the mouse has left the panel. The press
        // itself only shows the arrow down; the scrolling comes with the timer or the release.
        setCapture();
        Redraw();
        setTimer(kRepeatTimer, kRepeatPeriod);
        return;
    }
    ToggleAt(p);
}

void HexInfo::OnLButtonDblClk(unsigned, Point p)
{
    // The second press of a quick pair arrives as a double click. On a box it toggles again, so
    // fast clicking loses none; on the arrows it is dropped.
    const bool onArrow = (m_hiddenLeft > 0 || m_hiddenRight > 0) &&
                         (LeftArrowRect().contains(p) || RightArrowRect().contains(p));
    if (!onArrow)
        ToggleAt(p);
}

void HexInfo::OnLButtonUp(unsigned, Point p)
{
    if (!m_leftPressed && !m_rightPressed)
        return;
    releaseCapture();
    // Every release stops the repeat, so that no tick comes after it.
    killTimer(kRepeatTimer);
    // The flags are copied before they are cleared, because the choice below needs them while the
    // redraw must already show the arrows released.
    const bool left = m_leftPressed;
    const bool repeated = m_repeated;
    m_leftPressed = false;
    m_rightPressed = false;
    m_repeated = false;
    // A short click scrolls once here. If the timer has scrolled already, or the mouse was
    // released off the arrow, nothing more moves and only the arrow is redrawn.
    if (!repeated && (left ? LeftArrowRect() : RightArrowRect()).contains(p))
        ScrollBoxes(left);
    else
        Redraw();
}

void HexInfo::OnTimer(int id)
{
    if (id != kRepeatTimer)
        return;
    if (!m_leftPressed && !m_rightPressed)
    {
        killTimer(kRepeatTimer);
        return;
    }
    const bool left = m_leftPressed;
    ScrollBoxes(left);
    // Tells OnLButtonUp that this press has already scrolled, so that the release does not add one
    // more step.
    m_repeated = true;
    // Tested after the scroll, whose redraw has counted the hidden boxes again. The repeat ends as
    // soon as that side has none left.
    if ((left && m_hiddenLeft == 0) || (!left && m_hiddenRight == 0))
        killTimer(kRepeatTimer);
}

void HexInfo::ScrollBoxes(bool left)
{
    // Only while boxes are hidden on that side.
    if (left && m_hiddenLeft > 0)
        --m_hiddenLeft;
    else if (!left && m_hiddenRight > 0)
        ++m_hiddenLeft;
    // Only m_hiddenLeft is changed above; the count on the right follows from the layout that this
    // redraw composes.
    Redraw();
}

void HexInfo::ToggleAt(Point p)
{
    if (m_places.empty())
        return;
    int end = m_places.back().left + m_places.back().width;
    if (m_hiddenLeft > 0 || m_hiddenRight > 0)
        end -= PictureSize(PanelPicture::ArrowRightUp).cx;
    if (p.x < 0 || p.x >= end)
        return;
    const BoxPlace* hit = nullptr;
    // Boxes do not overlap, so at most one can contain the point.
    for (const BoxPlace& place : m_places)
        if (p.x >= place.left && p.x < place.left + place.width)
            hit = &place;
    // The layout can be older than the entry list, so the position is checked again before it is
    // used as an index.
    if (!hit || hit->position >= EntryCount() || !m_engine.Contains(m_hexX, m_hexY))
        return;
    const int position = hit->position;
    const bool state = !m_selected[static_cast<std::size_t>(position)];
    m_selected[static_cast<std::size_t>(position)] = state;

    // What the counter carries follows it in the stack and takes its state.
    const Node* node = m_engine.StackAt(m_hexX, m_hexY).First();
    for (int i = 0; node && i < position; ++i)
        node = node->next;
    if (node && node->value.GetItem())
    {
        const UnitItem& carrier = *node->value.GetItem();
        int i = position + 1;
        for (const Node* n = node->next; n && i < EntryCount(); n = n->next, ++i)
        {
            // The carried counters are taken to be one unbroken run: the first that this carrier
            // cannot carry ends it, and what follows keeps its state.
            if (!n->value.GetItem() || !CanCarry(carrier, *n->value.GetItem()))
                break;
            // Switching off applies to everything carried; switching on leaves out single-use
            // weapons unless they are allowed. The clicked counter itself was toggled without that
            // rule.
            m_selected[static_cast<std::size_t>(i)] = state && !(IsSingleUseEntry(i) && !m_selectSingleUse);
        }
    }
    Redraw();
}

void HexInfo::OnRButtonDown(unsigned, Point)
{
    // Details show only while the button is held. The capture makes sure that the release arrives
    // here even from outside the panel, or the mode would stay on.
    setCapture();
    m_details = true;
    RedrawWithoutCallback();
}

void HexInfo::OnRButtonUp(unsigned, Point)
{
    releaseCapture();
    m_details = false;
    // The selection is the same as before, so listeners are not called, neither here nor at the
    // press.
    RedrawWithoutCallback();
}
