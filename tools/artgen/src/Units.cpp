// Unit pictures shared by every nationality: the map's counter pictures, the 3D vehicles and the
// hex panel's pictures, each cell drawn from what our data puts behind its picture number.
#include "CounterArt.h"
#include "Models.h"
#include "Pictures.h"
#include "Sheets.h"

#include <cmath>

namespace artgen
{

namespace
{

const QColor kMetal(58, 60, 62);

Uniform neutral(bool gasMask, bool disguised, bool alternative)
{
    Uniform u;
    if (alternative)
    {
        u.cloth = QColor(170, 152, 112);
        u.dark = QColor(130, 112, 82);
        u.helmet = QColor(146, 130, 94);
    }
    else
    {
        u.cloth = QColor(118, 126, 88);
        u.dark = QColor(84, 90, 62);
        u.helmet = QColor(100, 108, 74);
    }
    u.gasMask = gasMask;
    u.civilian = disguised;
    return u;
}

// A team or leader: the figures of the picture, spread out so that each reads on its own.
Model teamModel(const UnitPicture& pic, const Uniform& u, Pose pose, int maxMen = 3)
{
    Model m;
    const int men = pic.role == Role::Leader ? 1 : std::clamp(pic.men, 1, maxMen);
    static const V3 spots[3][3] = {{{0, 0, 0}}, {{-0.25, -0.55, 0}, {0.25, 0.55, 0}},
                                   {{-0.35, -1.0, 0}, {0.3, 0.05, 0}, {-0.2, 1.05, 0}}};
    const Arm arm = armOf(pic.role);
    if (isCrewServed(arm))
    {
        addCrewedArm(m, arm, men, Pose::Kneeling, u, kMetal);
        return m;
    }
    if (pic.role == Role::Cavalry)
    {
        addMachine(m, Machine::Horse, u.cloth);
        return m;
    }
    for (int i = 0; i < men; ++i)
    {
        m.push({spots[men - 1][i], 0, 0, 0});
        // In a team the first man carries the team's weapon, the others rifles.
        const Role r = i == 0 || pic.role == Role::Assault ? pic.role : Role::Rifleman;
        addFigure(m, pose, r, u, uint64_t(i));
        m.pop();
    }
    return m;
}

void drawModel(QImage& cell, const Model& m, const Camera& cam, bool shadow = false)
{
    QPainter p(&cell);
    smooth(p);
    if (shadow)
        renderShadow(p, m, cam, QColor(36, 36, 32));
    render(p, m, cam);
}

// Counter pictures: 44 x 36 cells, rows 38 apart from y 2.
Artwork unitSheet(const std::string& name, const Pictures& pics, bool gasMask, bool alternative)
{
    const int rows = pics.unitCount() / 5;
    Artwork art;
    art.name = name;
    art.grid = Grid{44, 36, 5, rows, 0, 38, 0, 2};
    art.image = canvas(220, 38 * rows);
    QPainter sheet(&art.image);
    CounterStyle style;
    style.gasMask = gasMask;
    style.alternative = alternative;
    for (int pIndex = 0; pIndex < pics.unitCount(); ++pIndex)
    {
        const UnitPicture pic = pics.unit(pIndex);
        QImage cell = canvas(44, 36);
        if (hasFlatTeam(pic))
        {
            drawFlatTeam(cell, pic, style, 1.0);
        }
        else
        {
            const Model m = teamModel(pic, neutral(gasMask, pic.disguised, alternative), Pose::Standing, 2);
            const double facing = alternative ? 140 : 104;
            const Camera cam = fitCamera(m, facing, alternative ? 22 : 12, QRectF(2, 1, 40, 34), 18.0);
            drawModel(cell, m, cam);
            addRim(cell);
        }
        sheet.drawImage((pIndex % 5) * 44, (pIndex / 5) * 38 + 2, cell);
    }
    // The 50 % cells are drawn anew rather than halved, so that the silhouettes keep their rims.
    art.fixHalf = flatHalves(art.grid, [pics, style](QImage& cell, int c, int r) {
        const UnitPicture pic = pics.unit(r * 5 + c);
        if (!hasFlatTeam(pic))
            return false;
        drawFlatTeam(cell, pic, style, 0.5);
        return true;
    });
    return art;
}

Model weaponModel(Arm arm)
{
    Model m;
    addArm(m, arm, kMetal);
    return m;
}

// A light weapon in a tall narrow cell: long arms stand upright, the others are shown as they lie.
void uprightWeapon(QImage& cell, Arm arm, QRectF box)
{
    const bool longArm = arm == Arm::Rifle || arm == Arm::Sniper || arm == Arm::AtRifle || arm == Arm::Smg || arm == Arm::Lmg ||
                         arm == Arm::Rocket || arm == Arm::Ladder || arm == Arm::Flame;
    Model m;
    m.push({{0, 0, 0}, 0, longArm ? 90.0 : 0.0, 0});
    addArm(m, arm, QColor(86, 88, 92));
    m.pop();
    drawModel(cell, m, fitCamera(m, longArm ? 70 : 120, longArm ? 12 : 35, box, 60.0));
}

Artwork weaponSheet(const std::string& name, const Pictures& pics, MapWeaponSheet s)
{
    struct Layout
    {
        int w, h, perRow;
    };
    const Layout l = s == MapWeaponSheet::Light ? Layout{10, 34, 10}
                     : s == MapWeaponSheet::Heavy ? Layout{34, 20, 3}
                     : s == MapWeaponSheet::Gun   ? Layout{56, 26, 2}
                                                  : Layout{34, 34, 5};
    const int n = pics.count(s);
    Artwork art = gridSheet(name, l.perRow, n / l.perRow, l.w, l.h, [&](QImage& cell, int c, int r) {
        const Arm arm = pics.weapon(s, r * l.perRow + c);
        if (hasFlatWeapon(arm, l.w, l.h))
        {
            drawFlatWeapon(cell, arm, l.w, l.h, 1.0);
            return;
        }
        if (s == MapWeaponSheet::Light)
        {
            uprightWeapon(cell, arm, QRectF(1, 1, 8, 32));
        }
        else
        {
            const Model m = weaponModel(arm);
            drawModel(cell, m, fitCamera(m, 90, s == MapWeaponSheet::Special ? 25 : 10, QRectF(1, 1, l.w - 2, l.h - 2), 30.0));
        }
        addRim(cell);
    });
    art.fixHalf = flatHalves(art.grid, [pics, s, l](QImage& cell, int c, int r) {
        const Arm arm = pics.weapon(s, r * l.perRow + c);
        if (!hasFlatWeapon(arm, l.w, l.h))
            return false;
        drawFlatWeapon(cell, arm, l.w, l.h, 0.5);
        return true;
    });
    return art;
}

Artwork vehicleSheet(const Pictures& pics)
{
    const int n = pics.vehicleCount();
    return gridSheet("Map/2DVehicles", 4, n / 4, 50, 24, [&](QImage& cell, int c, int r) {
        const int p = r * 4 + c;
        Model m;
        addMachine(m, pics.vehicle(p), vehicleColour(p));
        drawModel(cell, m, fitCamera(m, 90, 10, QRectF(1, 1, 48, 22), 8.0));
    });
}

// The model and its ground shadow as one set of faces, for measuring what a cell must hold.
Model withShadow(const Model& m)
{
    Model both = m;
    for (const Face& f : m.faces())
    {
        Face flat = f;
        for (V3& v : flat.pts)
            v = shadowPoint(v);
        both.add(flat);
    }
    return both;
}

// The 3D vehicles: six facings a row, the same scale for every facing of a picture.
Artwork vehicles3D(const Pictures& pics)
{
    const int n = pics.vehicleCount();
    return gridSheet("Map/3DVehicles", 6, n, 140, 108, [&](QImage& cell, int facing, int p) {
        Model m;
        const Machine machine = pics.vehicle(p);
        const bool air = flies(machine);
        m.push({{0, 0, air ? 6.0 : 0.0}, 0, 0, 0});
        addMachine(m, machine, vehicleColour(p));
        m.pop();
        const std::vector<double> all = {0, 60, 120, 180, 240, 300};
        Camera cam;
        if (air)
        {
            // An aircraft and its shadow far below both fit the cell, centred on it.
            cam = fitCamera(withShadow(m), facing * 60.0, kMapElevation, QRectF(4, 4, 132, 100), 11.0, all);
        }
        else
        {
            // Ground vehicles stand on the cell centre; scale chosen so that every facing fits.
            cam = fitCamera(m, facing * 60.0, kMapElevation, QRectF(4, 4, 132, 100), 11.0, all);
            const QPointF ground = project(cam, {0, 0, 0});
            cam.origin += QPointF(70, 64) - ground;
        }
        cam.facing = facing * 60.0;
        drawModel(cell, m, cam, true);
    });
}

// The hex panel's pictures.
Artwork infoUnits(const std::string& name, const Pictures& pics, bool gasMask, bool alternative)
{
    const int n = pics.unitCount();
    return gridSheet(name, 5, n / 5, 108, 94, [&](QImage& cell, int c, int r) {
        const UnitPicture pic = pics.unit(r * 5 + c);
        const Model m = teamModel(pic, neutral(gasMask, pic.disguised, alternative), Pose::Standing);
        drawModel(cell, m, fitCamera(m, alternative ? 150 : 118, 16, QRectF(6, 4, 96, 86), 42.0));
    });
}

// A kit that a team works with rather than a weapon it serves, laid out on the ground: for mine
// work a detector, two mines, a spade and a tool case; otherwise the thing itself.
void addKit(Model& m, Arm arm)
{
    if (arm != Arm::Mine)
    {
        addArm(m, arm, kMetal);
        return;
    }
    const QColor olive(96, 104, 70), wood(128, 94, 56), strap(70, 76, 52);
    // The tool case.
    m.box({-0.55, 0.25, 0.2}, {0.8, 0.5, 0.4}, olive);
    m.box({-0.55, 0.25, 0.41}, {0.82, 0.12, 0.03}, strap);
    // Two mines.
    for (const V3 at : {V3{0.5, -0.4, 0}, V3{0.95, 0.15, 0}})
    {
        m.cylinder(at, {at.x, at.y, 0.09}, 0.2, 12, olive);
        m.cylinder({at.x, at.y, 0.09}, {at.x, at.y, 0.13}, 0.06, 8, kMetal);
    }
    // The detector: a flat ring head and a long handle resting on the case.
    m.cylinder({0.2, 0.85, 0.01}, {0.2, 0.85, 0.05}, 0.26, 14, kMetal);
    m.cylinder({0.2, 0.85, 0.05}, {-0.5, -0.35, 0.75}, 0.03, 6, kMetal);
    m.box({-0.55, -0.45, 0.82}, {0.08, 0.2, 0.08}, strap);
    // The spade.
    m.cylinder({-1.3, -0.7, 0.03}, {-1.3, 0.45, 0.05}, 0.035, 6, wood);
    m.box({-1.3, 0.62, 0.03}, {0.26, 0.32, 0.03}, kMetal);
}

// Where a vehicle or gun picture of the hex panel lies in its 260 x 120 cell: the box the panel
// draws it in holds its state lines from 134 pixels on, so the picture stays left of them.
const QRectF kPanelPictureBox(16, 3, 114, 80);

Artwork infoWeapons(const std::string& name, const Pictures& pics, PanelWeaponSheet s)
{
    struct Layout
    {
        int w, h, perRow;
        QRectF box;
    };
    const Layout l = (s == PanelWeaponSheet::Light || s == PanelWeaponSheet::VehicleMount)
                         ? Layout{38, 130, 10, QRectF(3, 8, 32, 118)}
                     : s == PanelWeaponSheet::Heavy ? Layout{179, 110, 3, QRectF(6, 6, 167, 98)}
                     : s == PanelWeaponSheet::Gun   ? Layout{260, 120, 2, kPanelPictureBox}
                                                    : Layout{108, 110, 5, QRectF(6, 6, 96, 98)};
    const int n = pics.count(s);
    return gridSheet(name, l.perRow, n / l.perRow, l.w, l.h, [&](QImage& cell, int c, int r) {
        const int p = r * l.perRow + c;
        const Arm arm = pics.weapon(s, p);
        if (l.w == 38)
        {
            uprightWeapon(cell, arm, l.box);
            return;
        }
        Model m;
        // Only a weapon its team serves is shown with that team; a kit of tools stands alone, so
        // that it does not pass for a gun crew.
        const int crew = s == PanelWeaponSheet::Heavy && isCrewServed(arm) ? std::max(1, pics.crewOf(s, p)) : 0;
        if (crew > 0)
            addCrewedArm(m, arm, std::min(crew, 3), Pose::Kneeling, neutral(false, false, false), kMetal);
        else
            addKit(m, arm);
        // Crewed weapons from the side, the crew behind the weapon; the others three-quarter on.
        drawModel(cell, m, fitCamera(m, crew > 0 ? 96 : 120, crew > 0 ? 18 : 24, l.box, 80.0), true);
    });
}

Artwork infoVehicles(const Pictures& pics)
{
    const int n = pics.vehicleCount();
    return gridSheet("Info/Vehicles", 4, n / 4, 260, 120, [&](QImage& cell, int c, int r) {
        const int p = r * 4 + c;
        Model m;
        const Machine machine = pics.vehicle(p);
        m.push({{0, 0, flies(machine) ? 3.0 : 0.0}, 0, 0, 0});
        addMachine(m, machine, vehicleColour(p));
        m.pop();
        // The picture keeps to the top 85 rows, which every user of the sheet shows, and to the
        // columns left of the hex panel's state lines, which begin 134 pixels into the box.
        drawModel(cell, m, fitCamera(m, 118, 22, kPanelPictureBox, 30.0), true);
    });
}

Artwork infoAircraft(const Pictures& pics)
{
    const int n = pics.vehicleCount();
    return gridSheet("Info/Aircraft", 2, n / 2, 260, 120, [&](QImage& cell, int c, int r) {
        const int p = r * 2 + c;
        Machine machine = pics.vehicle(p);
        if (!flies(machine))
            machine = Machine::Plane;
        Model m;
        m.push({{0, 0, 0}, 0, 4, -12});
        addMachine(m, machine, vehicleColour(p));
        m.pop();
        drawModel(cell, m, fitCamera(m, 105, 14, QRectF(8, 6, 244, 108), 30.0));
    });
}

std::string listText(const std::vector<int>& entries)
{
    std::string s;
    for (size_t i = 0; i < entries.size(); ++i)
        s += std::to_string(entries[i]) + ((i + 1) % 10 == 0 || i + 1 == entries.size() ? "\n" : " ");
    return s;
}

} // namespace

void addUnits(std::vector<Entry>& entries)
{
    auto pics = [](Context& ctx) { return Pictures(ctx.data); };
    entries.push_back({"2DUnits", [=](Context& c) {
                           const Pictures p = pics(c);
                           c.sink.add(unitSheet("Map/2DUnits", p, false, false));
                           c.sink.add(unitSheet("Map/Alt/2DUnits", p, false, true));
                       }});
    entries.push_back({"2DUnitsAlt", [=](Context& c) {
                           const Pictures p = pics(c);
                           c.sink.add(unitSheet("Map/2DUnitsAlt", p, true, false));
                           c.sink.add(unitSheet("Map/Alt/2DUnitsAlt", p, true, true));
                       }});
    entries.push_back({"2DWeapons", [=](Context& c) { c.sink.add(weaponSheet("Map/2DWeapons", pics(c), MapWeaponSheet::Light)); }});
    entries.push_back({"2DHvyWeapons", [=](Context& c) { c.sink.add(weaponSheet("Map/2DHvyWeapons", pics(c), MapWeaponSheet::Heavy)); }});
    entries.push_back({"2DGuns", [=](Context& c) { c.sink.add(weaponSheet("Map/2DGuns", pics(c), MapWeaponSheet::Gun)); }});
    entries.push_back({"2DMisc", [=](Context& c) { c.sink.add(weaponSheet("Map/2DMisc", pics(c), MapWeaponSheet::Special)); }});
    entries.push_back({"2DVehicles", [=](Context& c) { c.sink.add(vehicleSheet(pics(c))); }});
    entries.push_back({"3DVehicles", [=](Context& c) { c.sink.add(vehicles3D(pics(c))); }});
    auto single = [](Artwork a) {
        a.pair = false;
        return a;
    };
    entries.push_back({"Info/Units", [=](Context& c) {
                           const Pictures p = pics(c);
                           c.sink.add(single(infoUnits("Info/Units", p, false, false)));
                           c.sink.add(single(infoUnits("Info/Alt/Units", p, false, true)));
                       }});
    entries.push_back({"Info/UnitsAlt", [=](Context& c) {
                           const Pictures p = pics(c);
                           c.sink.add(single(infoUnits("Info/UnitsAlt", p, true, false)));
                           c.sink.add(single(infoUnits("Info/Alt/UnitsAlt", p, true, true)));
                       }});
    entries.push_back({"Info/Weapons", [=](Context& c) { c.sink.add(single(infoWeapons("Info/Weapons", pics(c), PanelWeaponSheet::Light))); }});
    entries.push_back({"Info/VehWeapons", [=](Context& c) { c.sink.add(single(infoWeapons("Info/VehWeapons", pics(c), PanelWeaponSheet::VehicleMount))); }});
    entries.push_back({"Info/HvyWeapons", [=](Context& c) { c.sink.add(single(infoWeapons("Info/HvyWeapons", pics(c), PanelWeaponSheet::Heavy))); }});
    entries.push_back({"Info/Guns", [=](Context& c) { c.sink.add(single(infoWeapons("Info/Guns", pics(c), PanelWeaponSheet::Gun))); }});
    entries.push_back({"Info/Misc", [=](Context& c) { c.sink.add(single(infoWeapons("Info/Misc", pics(c), PanelWeaponSheet::Special))); }});
    entries.push_back({"Info/Vehicles", [=](Context& c) { c.sink.add(single(infoVehicles(pics(c)))); }});
    entries.push_back({"Info/Aircraft", [=](Context& c) { c.sink.add(single(infoAircraft(pics(c)))); }});
    entries.push_back({"Info/lists", [=](Context& c) {
                           const Pictures p = pics(c);
                           c.sink.addText("Info/Misc.dat", listText(p.pictureList(PictureList::Misc)));
                           c.sink.addText("Info/Guns.dat", listText(p.pictureList(PictureList::Guns)));
                           c.sink.addText("Info/HvyWeapons.dat", listText(p.pictureList(PictureList::HvyWeapons)));
                       }});
}

} // namespace artgen
