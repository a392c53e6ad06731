// The files of each nationality's folder: counter backgrounds, panel box frames, the flag, the
// 3D bases and the 3D infantry figures in that nationality's colours.
#include "Models.h"
#include "Nations.h"
#include "Pictures.h"
#include "Sheets.h"

#include <cmath>

namespace artgen
{

NationLook nationLook(int n)
{
    NationLook look;
    const std::string& word = nationalityWords()[size_t(n)];
    Rng rng(word, 5);
    // Counter colours: hues spread around the wheel, fixed ones for the demo's two sides.
    double hue = std::fmod(n * 137.508, 360.0);
    double sat = 0.42 + 0.2 * rng.unit(), val = 0.62 + 0.14 * rng.unit();
    if (n == 40)
    {
        hue = 212;
        sat = 0.36;
        val = 0.66;
    }
    else if (n == 41)
    {
        hue = 12;
        sat = 0.56;
        val = 0.7;
    }
    look.counter = QColor::fromHsvF(hue / 360.0, sat, val);
    look.counterDark = look.counter.darker(160);
    look.counterLight = look.counter.lighter(135);
    // Field uniforms in earthy tones, one of a set chosen by the word.
    static const QColor cloths[] = {QColor(118, 126, 88), QColor(138, 124, 92), QColor(110, 116, 106),
                                    QColor(128, 112, 78),  QColor(100, 118, 84), QColor(146, 136, 104),
                                    QColor(96, 104, 96),   QColor(124, 118, 70)};
    Uniform u;
    u.cloth = n == 40 ? QColor(112, 120, 118) : n == 41 ? QColor(140, 122, 86) : cloths[rng.below(8)];
    u.dark = u.cloth.darker(140);
    u.helmet = n == 41 ? QColor(104, 110, 80) : u.cloth.darker(118);
    u.mark = look.counter;
    look.uniform = u;
    // An invented flag: two or three bands and an emblem, in colours of its own.
    look.flagBands = 2 + rng.below(2);
    look.flagVertical = rng.chance(0.5);
    for (int i = 0; i < 3; ++i)
        look.flag[i] = QColor::fromHsvF(std::fmod(hue / 360.0 + i * 0.33 + rng.range(-0.05, 0.05) + 1.0, 1.0),
                                        0.3 + 0.5 * rng.unit(), 0.45 + 0.5 * rng.unit());
    look.emblem = rng.below(4);
    return look;
}

namespace
{

// One counter background, 64 x 64; vehicles get a wider counter.
void counterBackground(QImage& cell, const NationLook& look, bool vehicle, int highlight)
{
    QPainter p(&cell);
    smooth(p);
    const QRectF box = vehicle ? QRectF(3, 10, 58, 44) : QRectF(9, 9, 46, 46);
    QColor face = look.counter;
    if (highlight == 2)
        face = look.counterLight;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawRoundedRect(box.translated(1.5, 1.5), 3, 3);
    p.setBrush(face);
    p.setPen(QPen(highlight == 1 ? QColor(255, 230, 40) : highlight == 2 ? QColor(255, 255, 255) : look.counterDark,
                  highlight ? 3.0 : 1.5));
    p.drawRoundedRect(box, 3, 3);
    // A bevel so the counter stands off the map.
    p.setPen(QPen(face.lighter(125), 1.2));
    p.drawLine(box.topLeft() + QPointF(3, 2.5), box.topRight() + QPointF(-3, 2.5));
    p.drawLine(box.topLeft() + QPointF(2.5, 3), box.bottomLeft() + QPointF(2.5, -3));
    p.setPen(QPen(face.darker(125), 1.2));
    p.drawLine(box.bottomLeft() + QPointF(3, -2.5), box.bottomRight() + QPointF(-3, -2.5));
    p.drawLine(box.topRight() + QPointF(-2.5, 3), box.bottomRight() + QPointF(-2.5, -3));
}

void objectiveMarker(QImage& cell, const NationLook& look)
{
    QPainter p(&cell);
    smooth(p);
    const QPointF c(32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawEllipse(c + QPointF(1.5, 1.5), 20, 20);
    p.setBrush(look.counterDark);
    p.drawEllipse(c, 20, 20);
    p.setBrush(look.counter);
    p.drawEllipse(c, 17, 17);
    // A light centre for the value text.
    p.setBrush(QColor(244, 240, 226));
    p.drawEllipse(c, 12, 12);
    p.setPen(QPen(look.counterDark, 1.0));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 8; ++k)
    {
        const double a = k * M_PI / 4;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 13.5, c + QPointF(std::cos(a), std::sin(a)) * 16.5);
    }
}

Artwork nationSymbols(const std::string& folder, const NationLook& look)
{
    Artwork art = gridSheet(folder + "/2DSymbols", 7, 1, 64, 64, [&](QImage& cell, int col, int) {
        if (col == 6)
            objectiveMarker(cell, look);
        else
            counterBackground(cell, look, col >= 3, col % 3);
    });
    return art;
}

// A panel box: left half normal, right half selected; text goes on its right part.
Artwork box(const std::string& name, int halfWidth, const NationLook& look, bool alternative)
{
    Artwork art;
    art.name = name;
    art.pair = false;
    art.mask = Mask::Plain;
    art.image = QImage(2 * halfWidth, 125, QImage::Format_ARGB32_Premultiplied);
    art.image.fill(QColor(20, 20, 20));
    QPainter p(&art.image);
    smooth(p);
    for (int half = 0; half < 2; ++half)
    {
        const QRectF r(half * halfWidth + 1, 1, halfWidth - 2, 123);
        const bool selected = half == 1;
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        const QColor top = alternative ? look.counterDark.darker(110) : QColor(54, 58, 56);
        g.setColorAt(0, selected ? top.lighter(150) : top);
        g.setColorAt(1, selected ? QColor(70, 66, 40) : QColor(28, 30, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(r);
        p.setPen(QPen(selected ? QColor(250, 220, 60) : look.counter, alternative ? 2.0 : 3.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), alternative ? 0 : 5, alternative ? 0 : 5);
        // A header stripe in the nationality's colour.
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? look.counterLight : look.counter);
        p.drawRect(QRectF(r.left() + 4, r.top() + 4, r.width() - 8, 7));
        if (alternative)
        {
            p.setPen(QPen(look.counterLight, 1.0));
            p.drawLine(QPointF(r.left() + 6, r.bottom() - 6), QPointF(r.right() - 6, r.bottom() - 6));
        }
    }
    return art;
}

Artwork flag(const std::string& folder, const NationLook& look)
{
    Artwork art;
    art.name = folder + "/Flag";
    art.pair = false;
    art.mask = Mask::White;
    art.image = canvas(18, 12);
    QPainter p(&art.image);
    const QRectF r(1, 1, 16, 10);
    for (int b = 0; b < look.flagBands; ++b)
    {
        QRectF band = look.flagVertical ? QRectF(r.left() + r.width() * b / look.flagBands, r.top(), r.width() / look.flagBands, r.height())
                                        : QRectF(r.left(), r.top() + r.height() * b / look.flagBands, r.width(), r.height() / look.flagBands);
        p.fillRect(band, look.flag[b]);
    }
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 250).darker(100 + 20 * (look.emblem % 2)));
    const QPointF c = look.emblem >= 2 ? QPointF(6, 6) : QPointF(9, 6);
    if (look.emblem % 2)
        p.drawEllipse(c, 2.4, 2.4);
    else
        p.drawRect(QRectF(c - QPointF(2, 2), QSizeF(4, 4)));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, 17, 11));
    return art;
}

// The base a team or leader stands on: a low disc in the nationality's colour, small enough that
// the six slots of a hex (48 apart across, 24 down the sides) stay apart; the highlighted one
// has a bright rim.
Artwork bases(const std::string& folder, const NationLook& look)
{
    return gridSheet(folder + "/3DBases", 2, 1, 128, 128, [&](QImage& cell, int col, int) {
        QPainter p(&cell);
        smooth(p);
        const QPointF c(64, 64);
        const double rx = 30, ry = 12.5, rim = 4;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(24, 24, 22));
        p.drawEllipse(c + QPointF(1.5, rim + 1.5), rx, ry);
        // The disc's edge, then its top.
        p.setBrush(look.counterDark);
        p.drawRect(QRectF(c.x() - rx, c.y(), 2 * rx, rim));
        p.drawEllipse(c + QPointF(0, rim), rx, ry);
        p.setBrush(look.counter);
        p.setPen(QPen(col ? QColor(255, 230, 40) : look.counterLight, col ? 3.0 : 1.2));
        p.drawEllipse(c, rx - (col ? 1.5 : 0.6), ry - (col ? 1.5 : 0.6));
    });
}

// Figures cast short shadows, so that a team keeps to its slot.
constexpr double kFigureShadow = 0.5;

// Extent of a model and its ground shadow around its origin at scale 1, over the six facings.
QRectF extent(const std::function<Model(int)>& make, double elevation)
{
    QRectF all;
    for (int f = 0; f < 6; ++f)
    {
        const Model m = make(f);
        Camera cam;
        cam.elevation = elevation;
        for (const Face& face : m.faces())
            for (const V3& v : face.pts)
            {
                for (const V3& w : {v, shadowPoint(v, kFigureShadow)})
                {
                    const QPointF q = project(cam, w);
                    all = all.united(QRectF(q, QSizeF(0.001, 0.001)));
                }
            }
    }
    return all;
}

// A copy of the model made `factor` times larger about its origin.
Model enlarged(const Model& m, double factor)
{
    Model big;
    for (Face f : m.faces())
    {
        for (V3& v : f.pts)
            v = v * factor;
        big.add(f);
    }
    return big;
}

// How much larger than life a light weapon lying on its own is drawn at most, so that it reads
// next to the figures.
constexpr double kLoneWeaponScale = 1.8;

// The team weapons whose teams are laid out around them, each in a way of its own, so that a
// machine-gun team, a mortar team and an anti-tank rifle team tell apart from every facing.
bool hasServedLayout(Arm arm)
{
    return arm == Arm::Hmg || arm == Arm::Mortar || arm == Arm::HeavyMortar || arm == Arm::AtRifle;
}

// How much larger than the men such a weapon is drawn, so that it shows between them.
double servedWeaponScale(Arm arm)
{
    return arm == Arm::AtRifle ? 1.0 : 1.45;
}

// The weapon of a served layout, at `at` and enlarged, added to `m` under its placement.
void addServedWeapon(Model& m, Arm arm, V3 at, const QColor& metal)
{
    Model w;
    addArm(w, arm, metal);
    m.push({at, 0, 0, 0});
    const Model big = enlarged(w, servedWeaponScale(arm));
    for (const Face& f : big.faces())
        m.add(f);
    m.pop();
}

// One man of a served layout: where he is, which way he turns, how he holds himself and what he
// holds (a crate's hold: empty hands, for the men who serve the weapon).
struct Server
{
    V3 at;
    double yaw;
    Pose pose;
    Role role;
    Arm arm;
};

// A team weapon with `men` (1-3) of its team, facing +y; `ground` when the counter is on the
// ground.
//  - machine gun: on its tripod, the gunner behind it (lying on the ground), the loader kneeling
//    at its side with an ammunition box, a third man kneeling behind;
//  - mortar: the tube on its baseplate, a loader kneeling on each side facing it, a third man
//    standing back with a bomb case (kneeling on the ground);
//  - anti-tank rifle: on its bipod, the gunner lying behind it, the loader at his side and a
//    third man standing behind (on the ground the loader kneels and the third man lies).
void addServedTeam(Model& m, Arm arm, int men, bool ground, const Uniform& u, const QColor& metal)
{
    std::vector<Server> crew;
    const QColor box(84, 88, 60);
    if (arm == Arm::Hmg)
    {
        addServedWeapon(m, arm, {0, 0.1, 0}, metal);
        m.box({0.62, 0.35, 0.13}, {0.24, 0.36, 0.26}, box);
        crew = {{{0, ground ? -0.95 : -0.72, 0}, 0, ground ? Pose::Prone : Pose::Kneeling, Role::Crew, Arm::Crate},
                {{0.82, -0.3, 0}, -35, Pose::Kneeling, Role::Rifleman, Arm::Crate},
                {{-0.78, -0.95, 0}, 20, Pose::Kneeling, Role::Rifleman, Arm::Rifle}};
    }
    else if (arm == Arm::AtRifle)
    {
        addServedWeapon(m, arm, {0, 0.55, 0}, metal);
        crew = {{{0, -0.85, 0}, 0, Pose::Prone, Role::Rifleman, Arm::Crate},
                {{0.78, -0.7, 0}, -10, ground ? Pose::Kneeling : Pose::Standing, Role::Rifleman, Arm::Crate},
                {{-0.78, -0.95, 0}, 10, ground ? Pose::Prone : Pose::Standing, Role::Rifleman, Arm::Rifle}};
    }
    else
    {
        addServedWeapon(m, arm, {0, 0.2, 0}, metal);
        m.box({0.95, -0.75, 0.11}, {0.3, 0.42, 0.22}, box);
        crew = {{{-0.85, 0.05, 0}, 90, Pose::Kneeling, Role::Rifleman, Arm::Crate},
                {{0.85, 0.15, 0}, -90, Pose::Kneeling, Role::Rifleman, Arm::Crate},
                {{0.35, -1.05, 0}, 0, ground ? Pose::Kneeling : Pose::Standing, Role::Rifleman, Arm::Crate}};
    }
    for (int i = 0; i < std::clamp(men, 0, 3); ++i)
    {
        const Server& s = crew[size_t(i)];
        m.push({s.at, s.yaw, 0, 0});
        addFigureWith(m, s.pose, s.role, s.arm, u);
        m.pop();
    }
}

// The model of one 3D infantry cell: sheet s, facing f (0-5), on the ground or not, row r.
Model infantryModel(int sheet, int facing, bool ground, int row, const Uniform& u, double loneScale = 1.0)
{
    const InfantrySheet& info = infantrySheet(sheet);
    Model m;
    const double yaw = facing * 60.0;
    const QColor metal(58, 60, 62);
    static const V3 spread[3][3] = {{{0, 0, 0}}, {{-0.5, 0.15, 0}, {0.45, -0.25, 0}},
                                    {{-0.7, 0.3, 0}, {0.04, -0.45, 0}, {0.7, 0.25, 0}}};
    if (hasServedLayout(info.arm) && (row > 0 || isCrewServed(info.arm)))
    {
        // The weapon on its own stands where it stands among its team.
        m.push({{0, 0, 0}, yaw, 0, 0});
        if (row == 0)
            addServedWeapon(m, info.arm, {0, 0, 0}, metal);
        else
            addServedTeam(m, info.arm, row, ground, u, metal);
        m.pop();
        return m;
    }
    if (isCrewServed(info.arm))
    {
        m.push({{0, 0, 0}, yaw, 0, 0});
        if (row == 0)
            addArm(m, info.arm, metal);
        else
            addCrewedArm(m, info.arm, row, ground ? Pose::Kneeling : Pose::Standing, u, metal);
        m.pop();
        return m;
    }
    if (row == 0 && sheet != 0)
    {
        // The weapon on its own, laid on the ground (drawn larger than life, see `infantry`).
        Model lone;
        lone.push({{0, 0, 0}, yaw, 0, 0});
        addArm(lone, info.arm, metal);
        lone.pop();
        return loneScale == 1.0 ? lone : enlarged(lone, loneScale);
    }
    struct Man
    {
        Role role;
        Arm arm;
    };
    std::vector<Man> men;
    if (sheet == 0)
    {
        // Leaders: alone, before a weapon (directing its fire through binoculars), before a
        // radio (with the radio man), with a runner.
        men = {{Role::Leader, row == 1 ? Arm::Binoculars : armOf(Role::Leader)}};
        if (row == 2)
            men.push_back({Role::Radio, armOf(Role::Radio)});
        if (row == 3)
            men.push_back({Role::Rifleman, armOf(Role::Rifleman)});
    }
    else
    {
        for (int i = 0; i < row; ++i)
        {
            const Role r = i == 0 || info.role == Role::Assault ? info.role : Role::Rifleman;
            men.push_back({r, armOf(r)});
        }
    }
    const int n = int(men.size());
    const double a = yaw * M_PI / 180.0;
    for (int i = 0; i < n; ++i)
    {
        // Standing men keep to a line across the picture; men on the ground lie side by side
        // across their facing, so that their bodies do not run into each other.
        V3 at = spread[n - 1][i];
        if (ground)
            at = {at.x * std::cos(a) + at.y * std::sin(a), -at.x * std::sin(a) + at.y * std::cos(a), 0};
        m.push({at, yaw, 0, 0});
        const Role r = men[size_t(i)].role;
        const Pose pose = ground ? (r == Role::Leader || r == Role::Bugler ? Pose::Kneeling : Pose::Prone) : Pose::Standing;
        addFigureWith(m, pose, r, men[size_t(i)].arm, u);
        m.pop();
    }
    return m;
}

// The figures' scale in pixels per model unit (a standing man about 38 pixels tall), the same on
// every sheet whose largest cell allows it: a sheet keeps its cells 5 pixels off the cell's edges,
// so the crew-served guns, which need more room, are drawn smaller.
constexpr double kFigureScale = 23.0;

Artwork infantry(const std::string& folder, int sheet, const Uniform& u)
{
    // One scale for the whole sheet, from its largest cell and its shadow, with the feet 16
    // pixels below the cell centre.
    const auto fit = [](const QRectF& e) {
        return std::min({45.0 / std::max({-e.left(), e.right(), 1e-3}), 61.0 / std::max(1e-3, -e.top()),
                         29.0 / std::max(1e-3, e.bottom())});
    };
    QRectF e;
    for (int row = 0; row < 4; ++row)
        for (bool ground : {false, true})
            e = e.united(extent([&](int f) { return infantryModel(sheet, f, ground, row, u); }, kMapElevation));
    const double scale = std::min(kFigureScale, fit(e));
    // A light weapon on its own (row 0 of a sheet that is not the leaders' or a crew-served
    // weapon's) is enlarged as far as its cells allow.
    double lone = 1.0;
    if (sheet != 0 && !isCrewServed(infantrySheet(sheet).arm))
    {
        QRectF w;
        for (bool ground : {false, true})
            w = w.united(extent([&](int f) { return infantryModel(sheet, f, ground, 0, u); }, kMapElevation));
        lone = std::clamp(fit(w) / scale, 1.0, kLoneWeaponScale);
    }
    const QPointF feet(50, 66);
    Artwork art = gridSheet(folder + "/3DInfantry", 12, 4, 100, 100, [&](QImage& cell, int col, int row) {
        const Model m = infantryModel(sheet, col % 6, col >= 6, row, u, row == 0 ? lone : 1.0);
        Camera cam;
        cam.elevation = kMapElevation;
        cam.scale = scale;
        cam.origin = feet;
        cam.outline = 0.8;
        QPainter p(&cell);
        smooth(p);
        renderShadow(p, m, cam, QColor(34, 36, 30), kFigureShadow);
        render(p, m, cam);
    });
    art.pairSuffix = std::string(1, infantrySheet(sheet).letter);
    return art;
}

} // namespace

void addNations(std::vector<Entry>& entries)
{
    auto forEach = [](Context& c, const std::function<void(const std::string&, int, const NationLook&)>& f) {
        for (int n : c.options.nations)
            f(nationalityWords()[size_t(n)], n, nationLook(n));
    };
    entries.push_back({"nation/2DSymbols", [=](Context& c) {
                           forEach(c, [&](const std::string& w, int, const NationLook& l) { c.sink.add(nationSymbols(w, l)); });
                       }});
    entries.push_back({"nation/boxes", [=](Context& c) {
                           forEach(c, [&](const std::string& w, int, const NationLook& l) {
                               const std::pair<const char*, int> boxes[] = {
                                   {"Unitbox", 210}, {"Leaderbox", 114}, {"Weaponbox", 68}, {"Vehiclebox", 260}};
                               for (const auto& [name, half] : boxes)
                               {
                                   c.sink.add(box(w + "/" + name, half, l, false));
                                   c.sink.add(box(w + "/Alt/" + name, half, l, true));
                               }
                           });
                       }});
    entries.push_back({"nation/Flag", [=](Context& c) {
                           forEach(c, [&](const std::string& w, int, const NationLook& l) { c.sink.add(flag(w, l)); });
                       }});
    entries.push_back({"nation/3DBases", [=](Context& c) {
                           forEach(c, [&](const std::string& w, int, const NationLook& l) { c.sink.add(bases(w, l)); });
                       }});
    entries.push_back({"nation/3DInfantry", [=](Context& c) {
                           forEach(c, [&](const std::string& w, int n, const NationLook& l) {
                               if (artNationality(n) != n)
                                   return; // it draws with another nationality's figures
                               for (int s = 0; s < kInfantrySheets; ++s)
                               {
                                   c.sink.add(infantry(w, s, l.uniform));
                               }
                           });
                       }});
}

} // namespace artgen
