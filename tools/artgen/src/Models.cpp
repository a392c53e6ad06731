/*
 * Builds soldiers, weapons and vehicles out of boxes, cylinders and other simple solids added to a
 * Model, then frames the result with a camera. Parts are given in local coordinates with the front
 * towards +y and z = 0 as the ground, so a caller's pushed placement can move or turn a whole
 * object. Figures start from a role: the role gives a weapon, the pose selects an upright or a
 * prone body, and the upright body takes its arm joints from a table of holds. Crewed guns and the
 * mounted horse reuse the same figure code. A push is paired with a pop in the same function, so
 * the placement stack is left as it was found. The camera is fitted last, because it measures the
 * faces already in the model.
 */
#include "Models.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>

namespace artgen
{

namespace
{

// Fixed material colours. Parts that depend on the side or the vehicle take their colour as an
// argument instead.
const QColor kRubber(46, 46, 46);
const QColor kSteel(64, 66, 68);
const QColor kWood(120, 86, 52);
const QColor kGlass(120, 150, 170);

// The axle runs along x and `at` is the hub, so at.z must equal r for the tyre to touch the
// ground; the callers here pass the same number for both.
void wheel(Model& m, V3 at, double r, double width, const QColor& c = kRubber)
{
    m.cylinder({at.x - width / 2, at.y, at.z}, {at.x + width / 2, at.y, at.z}, r, 10, c);
    // The hub sticks out 0.01 on each side. With equal widths its end faces would lie in the same
    // plane as the tyre's, and drawing far faces first could not tell which belongs on top.
    m.cylinder({at.x - width / 2 - 0.01, at.y, at.z}, {at.x + width / 2 + 0.01, at.y, at.z}, r * 0.45, 8,
               QColor(110, 110, 100));
}

// One track, centred on y = 0 and standing on zBottom; a vehicle calls this twice with x of
// opposite sign.
void track(Model& m, double x, double length, double height, double width, double zBottom)
{
    m.box({x, 0, zBottom + height / 2}, {width, length, height}, QColor(52, 50, 46));
    const int n = 5;
    for (int i = 0; i < n; ++i)
    {
        // Each wheel sits in the middle of one of n equal stretches. For length 6.2 the centres
        // run from -2.48 to 2.48 in steps of 1.24.
        const double y = -length / 2 + length * (i + 0.5) / n;
        // The radius of 0.36 around a centre at 0.42 keeps the wheel between 0.06 and 0.78 of the
        // track's height, so it shows only at the sides, where it stands out by 0.02.
        m.cylinder({x - width / 2 - 0.02, y, zBottom + height * 0.42}, {x + width / 2 + 0.02, y, zBottom + height * 0.42},
                   height * 0.36, 8, QColor(78, 78, 72));
    }
}

// `from` is the breech end and `pitch` is in degrees, nose up. Tilting the placement lets the tube
// and its muzzle be written as plain lengths along local y.
void barrel(Model& m, V3 from, double length, double r, double pitch, const QColor& c)
{
    m.push({from, 0, pitch, 0});
    m.cylinder({0, 0, 0}, {0, length, 0}, r, 8, c);
    // The thick muzzle piece is a fixed 0.25 long whatever the barrel's length, so a barrel has to
    // be longer than that.
    m.cylinder({0, length - 0.25, 0}, {0, length, 0}, r * 1.5, 8, c);
    m.pop();
}

} // namespace

// Gives the weapon a role carries by default. Roles without a case get a rifle, Role::Civilian
// among them, which is why upright() tests for civilians before drawing a weapon. The medic's
// Crate stands for empty hands: holdFor() lets both arms hang and shows nothing in them.
Arm armOf(Role role)
{
    switch (role)
    {
    case Role::Leader: return Arm::Pistol;
    case Role::Gunner: return Arm::Lmg;
    case Role::Mortar: return Arm::Mortar;
    case Role::AntiTank: return Arm::Rocket;
    case Role::Flamer: return Arm::Flame;
    case Role::Radio: return Arm::Radio;
    case Role::Sniper: return Arm::Sniper;
    case Role::Engineer: return Arm::Satchel;
    case Role::Crew: return Arm::Pistol;
    case Role::Assault: return Arm::Smg;
    case Role::Medic: return Arm::Crate;
    case Role::Scout: return Arm::Binoculars;
    case Role::Bugler: return Arm::Bugle;
    default: return Arm::Rifle;
    }
}

// A new weapon counts as carried by one man until it is added to this list. Arm::Mortar is listed
// although a Role::Mortar figure also carries its tube alone on the shoulder.
bool isCrewServed(Arm a)
{
    switch (a)
    {
    case Arm::Hmg: case Arm::Mortar: case Arm::HeavyMortar: case Arm::Recoilless: case Arm::AtGun:
    case Arm::FieldGun: case Arm::Howitzer: case Arm::AaGun: case Arm::InfantryGun:
        return true;
    default:
        return false;
    }
}

namespace
{

// Limbs are chained by passing the end of one as the start of the next, so an elbow or knee must
// be the same point in both calls.
void limb(Model& m, V3 a, V3 b, double r, const QColor& c)
{
    m.cylinder(a, b, r, 6, c);
}

// Where the hands go and where the weapon lies, for a weapon held standing.
struct Hold
{
    // Joints are in the frame of a standing figure with its feet at z = 0 and its right side at
    // +x. Upright() draws each arm as shoulder to elbow to hand, and lowers everything together
    // when kneeling.
    V3 rElbow, rHand, lElbow, lHand;
    V3 from, to; // the weapon's rear and front
    double thickness = 0.05;
    QColor colour{54, 54, 56};
    // False leaves out the weapon's cylinder only; the arms and hands are still drawn from the
    // joints above.
    bool weapon = true;
};

// Starts from the rifleman's aim and lets the cases below overwrite it. Weapons without a case,
// such as the rifle, and those of the radio operator and engineer, keep the starting values, so a
// new case must set every joint that differs.
Hold holdFor(Arm arm, Role role)
{
    Hold h;
    // Aiming a long arm from the shoulder.
    h.rElbow = {0.34, 0.02, 1.2};
    h.rHand = {0.15, 0.14, 1.3};
    h.lElbow = {-0.14, 0.3, 1.16};
    h.lHand = {0.07, 0.5, 1.3};
    h.from = {0.14, -0.08, 1.33};
    h.to = {0.1, 1.05, 1.37};
    // Leaders point ahead with the right hand at 1.66, above the shoulder at 1.42, and show no
    // weapon. This has to come before the switch, or the pistol that armOf() gives them would
    // choose the pose. Binoculars are exempt, so a leader can still look through them.
    if (role == Role::Leader && arm != Arm::Binoculars)
    {
        h.rElbow = {0.38, 0.22, 1.5};
        h.rHand = {0.42, 0.52, 1.66};
        h.lElbow = {-0.36, 0.02, 1.14};
        h.lHand = {-0.34, 0.1, 0.9};
        h.weapon = false;
        return h;
    }
    switch (arm)
    {
    case Arm::Lmg:
    case Arm::Flame:
    case Arm::Smg:
        // Carried at the hip.
        h.rElbow = {0.34, -0.05, 1.12};
        h.rHand = {0.16, 0.1, 1.04};
        h.lElbow = {-0.2, 0.25, 1.05};
        h.lHand = {0.08, 0.5, 1.1};
        h.from = {0.14, -0.2, 1.04};
        // Measured from the rear at y = -0.2, the submachine gun is 0.75 long and the other two
        // are 1.15.
        h.to = {0.1, arm == Arm::Smg ? 0.55 : 0.95, 1.1};
        h.thickness = arm == Arm::Lmg ? 0.075 : 0.05;
        break;
    case Arm::Rocket:
    case Arm::Mortar:
        // On the right shoulder.
        h.rElbow = {0.36, 0.12, 1.22};
        h.rHand = {0.2, 0.25, 1.42};
        h.lElbow = {-0.1, 0.35, 1.2};
        h.lHand = {0.12, 0.5, 1.42};
        // The tube lies level at 1.52 with radius 0.075, so its underside at 1.445 just clears the
        // shoulder joint at 1.42.
        h.from = {0.2, -0.55, 1.52};
        h.to = {0.2, 0.85, 1.52};
        h.thickness = 0.075;
        h.colour = QColor(86, 92, 62);
        break;
    case Arm::Binoculars:
        h.rElbow = {0.32, 0.15, 1.36};
        h.rHand = {0.08, 0.22, 1.62};
        h.lElbow = {-0.32, 0.15, 1.36};
        h.lHand = {-0.08, 0.22, 1.62};
        // Here the weapon runs across the face instead of forwards: a short bar from x = -0.1 to
        // 0.1 at eye height. Its near side, at y = 0.15, meets the front of the head at 0.16.
        h.from = {-0.1, 0.2, 1.63};
        h.to = {0.1, 0.2, 1.63};
        h.thickness = 0.05;
        break;
    case Arm::Bugle:
        h.rElbow = {0.3, 0.18, 1.36};
        h.rHand = {0.06, 0.22, 1.6};
        h.lElbow = {-0.34, 0.02, 1.14};
        h.lHand = {-0.34, 0.1, 0.9};
        h.from = {0.02, 0.16, 1.6};
        h.to = {0.05, 0.55, 1.66};
        h.thickness = 0.045;
        h.colour = QColor(200, 164, 64);
        break;
    case Arm::Pistol:
        h.rElbow = {0.34, 0.2, 1.28};
        h.rHand = {0.26, 0.48, 1.36};
        h.lElbow = {-0.34, 0.02, 1.14};
        h.lHand = {-0.34, 0.1, 0.9};
        h.from = {0.26, 0.45, 1.38};
        h.to = {0.26, 0.66, 1.4};
        h.thickness = 0.035;
        break;
    case Arm::Crate:
        h.rElbow = {0.34, 0.02, 1.14};
        h.rHand = {0.34, 0.1, 0.9};
        h.lElbow = {-0.34, 0.02, 1.14};
        h.lHand = {-0.34, 0.1, 0.9};
        // Nothing is drawn in the hands; both arms hang in mirror image.
        h.weapon = false;
        break;
    case Arm::Flag:
        h.rElbow = {0.34, 0.1, 1.25};
        h.rHand = {0.22, 0.25, 1.4};
        h.lElbow = {-0.2, 0.2, 1.1};
        h.lHand = {0.18, 0.25, 1.05};
        // The hands close around a pole at x = 0.2, y = 0.25. Upright() draws the pole and cloth
        // itself, so the ordinary weapon cylinder is switched off; moving the pole there means
        // moving these hands too.
        h.weapon = false;
        break;
    default:
        break;
    }
    return h;
}

// z is the centre of the head and y its forward offset, which prone() uses to put the head in
// front of the chest. Masks and headgear are placed relative to both.
void head(Model& m, double z, const Uniform& u, Role role, double y = 0.01)
{
    m.sphere({0, y, z}, {0.15, 0.15, 0.16}, u.skin, 4, 8);
    // The mask is added in front of the face independently of the headgear, so it goes with a hat,
    // helmet or cap.
    if (u.gasMask)
    {
        m.box({0, y + 0.13, z - 0.04}, {0.22, 0.08, 0.18}, QColor(60, 62, 58));
        m.cylinder({0, y + 0.16, z - 0.1}, {0, y + 0.28, z - 0.16}, 0.06, 6, QColor(44, 46, 44));
    }
    // The order decides the headgear: a civilian gets a hat even when helmetOn is set, and crew
    // and leaders get the soft cap even then. The cap is also what everyone else wears when
    // helmetOn is false.
    if (u.civilian)
    {
        m.cylinder({0, y, z + 0.1}, {0, y, z + 0.17}, 0.17, 8, QColor(70, 60, 52));
        m.box({0, y + 0.15, z + 0.1}, {0.24, 0.12, 0.03}, QColor(60, 52, 44));
    }
    else if (u.helmetOn && role != Role::Crew && role != Role::Leader)
    {
        // The helmet is wider than the head and its centre is 0.08 higher, so its crown reaches z
        // + 0.21 over a skull that ends at z + 0.16, while the face stays visible below z - 0.05.
        m.sphere({0, y, z + 0.08}, {0.21, 0.22, 0.13}, u.helmet, 3, 8);
    }
    else
    {
        // Soft cap with a peak.
        m.cylinder({0, y, z + 0.1}, {0, y, z + 0.19}, 0.16, 8, u.dark);
        m.box({0, y + 0.15, z + 0.1}, {0.22, 0.12, 0.03}, u.dark);
    }
}

// A standing or kneeling figure facing +y.
void upright(Model& m, Pose pose, Role role, Arm arm, const Uniform& u)
{
    const QColor coat = u.civilian ? QColor(92, 78, 66) : u.cloth;
    const QColor legs = u.civilian ? QColor(66, 62, 60) : u.dark;
    const QColor boot(40, 34, 30);
    // The drop equals the difference in hip height between the poses: 0.92 standing less 0.54
    // kneeling. If the leg coordinates change, this must change with them or the body parts from
    // the legs.
    const double sink = pose == Pose::Kneeling ? 0.38 : 0.0;
    if (pose == Pose::Kneeling)
    {
        // Left foot planted ahead with the knee bent, right knee on the ground with the shin
        // stretched behind. These heights are already the kneeling ones, so the legs are added
        // before the lowering placement is pushed.
        limb(m, {-0.13, 0, 0.54}, {-0.14, 0.44, 0.5}, 0.1, legs);
        limb(m, {-0.14, 0.44, 0.5}, {-0.14, 0.46, 0.08}, 0.09, legs);
        m.box({-0.14, 0.52, 0.05}, {0.16, 0.3, 0.1}, boot);
        limb(m, {0.13, 0, 0.54}, {0.14, -0.02, 0.08}, 0.1, legs);
        limb(m, {0.14, -0.02, 0.08}, {0.15, -0.46, 0.07}, 0.09, legs);
    }
    else
    {
        // The left foot stands a little ahead of the right, which keeps the two legs apart when
        // seen from the side.
        limb(m, {-0.13, 0, 0.92}, {-0.14, 0.06, 0.48}, 0.105, legs);
        limb(m, {-0.14, 0.06, 0.48}, {-0.15, 0.02, 0.08}, 0.095, legs);
        limb(m, {0.13, 0, 0.92}, {0.14, -0.08, 0.48}, 0.105, legs);
        limb(m, {0.14, -0.08, 0.48}, {0.15, -0.14, 0.08}, 0.095, legs);
        m.box({-0.15, 0.08, 0.05}, {0.17, 0.32, 0.1}, boot);
        m.box({0.15, -0.06, 0.05}, {0.17, 0.32, 0.1}, boot);
    }
    // From here to the pop, heights are written for a standing man and shifted down by `sink`.
    // Anything added in this stretch follows the body into the kneeling pose.
    m.push({{0, 0, -sink}, 0, 0, 0});
    // The top is 1.12 times the base, so the trunk widens from 0.5 at the waist to 0.56 at the
    // shoulders.
    m.taperedBox({0, 0, 1.18}, {0.5, 0.28, 0.6}, 1.12, 1.0, coat);
    if (u.civilian)
        m.taperedBox({0, 0, 0.8}, {0.5, 0.3, 0.3}, 0.95, 1.0, coat);
    else
        m.box({0, 0, 0.9}, {0.52, 0.3, 0.07}, u.gear);
    // Only one load goes on the back: a radio, the flame fuel tanks or a pack. Civilians go
    // without the pack, but the role's own equipment is tested first. The medic's and engineer's
    // extras further down are added on top of this choice.
    if (role == Role::Radio)
    {
        m.box({0, -0.27, 1.2}, {0.4, 0.22, 0.46}, QColor(76, 80, 62));
        m.cylinder({0.13, -0.3, 1.4}, {0.15, -0.36, 2.35}, 0.014, 4, QColor(40, 40, 40));
    }
    else if (role == Role::Flamer)
    {
        m.cylinder({-0.12, -0.26, 0.95}, {-0.12, -0.26, 1.45}, 0.1, 8, QColor(80, 78, 70));
        m.cylinder({0.12, -0.26, 0.95}, {0.12, -0.26, 1.45}, 0.1, 8, QColor(80, 78, 70));
    }
    else if (!u.civilian)
    {
        m.box({0, -0.2, 1.2}, {0.34, 0.14, 0.36}, u.gear);
    }
    if (role == Role::Medic)
        m.box({-0.31, 0.0, 1.34}, {0.1, 0.14, 0.1}, QColor(236, 236, 230));
    if (role == Role::Engineer)
        m.box({0.32, 0.05, 0.95}, {0.12, 0.28, 0.24}, u.gear);
    head(m, 1.66, u, role);
    const Hold h = holdFor(arm, role);
    // The shoulders are at 0.3, just outside the trunk's top half-width of 0.28, so the sleeves
    // are not swallowed by the coat.
    const V3 rShoulder{0.3, 0, 1.42}, lShoulder{-0.3, 0, 1.42};
    limb(m, rShoulder, h.rElbow, 0.075, coat);
    limb(m, h.rElbow, h.rHand, 0.068, coat);
    limb(m, lShoulder, h.lElbow, 0.075, coat);
    limb(m, h.lElbow, h.lHand, 0.068, coat);
    m.sphere(h.rHand, {0.055, 0.055, 0.055}, u.skin, 2, 6);
    m.sphere(h.lHand, {0.055, 0.055, 0.055}, u.skin, 2, 6);
    // An invalid colour means there is no side to show. Each band covers 30 to 62 percent of the
    // way from shoulder to elbow, and its radius of 0.088 must stay above the sleeve's 0.075 to be
    // seen.
    if (u.mark.isValid() && !u.civilian)
    {
        // Armbands in the side's colour on both upper arms, so that the side shows from every facing.
        for (const auto& [shoulder, elbow] : {std::pair{rShoulder, h.rElbow}, std::pair{lShoulder, h.lElbow}})
            m.cylinder(shoulder + (elbow - shoulder) * 0.3, shoulder + (elbow - shoulder) * 0.62, 0.088, 6, u.mark);
    }
    // Role::Civilian falls back to a rifle in armOf(), and this test keeps it out of sight. Both
    // conditions are needed: someone in civilian clothes with a fighting role still shows the
    // weapon.
    if (h.weapon && !(u.civilian && role == Role::Civilian))
    {
        m.cylinder(h.from, h.to, h.thickness, 6, h.colour);
        // The rear 35 percent is covered by a thicker wooden cylinder, 0.075 against 0.05, to form
        // the stock. Radio operators and engineers are included because they hold the default
        // rifle.
        if (arm == Arm::Rifle || arm == Arm::Sniper || arm == Arm::Radio || arm == Arm::Satchel)
            m.cylinder(h.from, h.from + (h.to - h.from) * 0.35, h.thickness * 1.5, 6, QColor(120, 86, 52));
        if (arm == Arm::Sniper)
            m.cylinder(h.from + (h.to - h.from) * 0.3, h.from + (h.to - h.from) * 0.55 + V3{0, 0, 0.0}, 0.03, 6,
                       QColor(30, 30, 30));
        // The magazine stands upright on the gun, 35 percent of the way from its rear end.
        if (arm == Arm::Lmg)
            m.cylinder(h.from + (h.to - h.from) * 0.35, h.from + (h.to - h.from) * 0.35 + V3{0, 0, 0.14}, 0.06, 6,
                       QColor(40, 40, 40));
    }
    // Kept apart from the weapon test because a flag hold has `weapon` set to false. The pole
    // starts at 0.6, or 0.22 when kneeling, so it does not enter the ground. Without a valid side
    // colour the cloth is red.
    if (arm == Arm::Flag)
    {
        m.cylinder({0.2, 0.25, 0.6}, {0.2, 0.25, 2.4}, 0.025, 5, QColor(120, 86, 52));
        m.quad({0.2, 0.25, 2.35}, {0.2, 0.95, 2.25}, {0.2, 0.95, 1.85}, {0.2, 0.25, 1.9},
               u.mark.isValid() ? u.mark : QColor(176, 40, 36));
    }
    m.pop();
}

// Lies along y with the head forward: legs reach back to -1.1 and the head is at 0.48. The arms
// are fixed here and holdFor() is not consulted, so a change to a standing hold has no effect on
// this pose.
void prone(Model& m, Role role, Arm arm, const Uniform& u)
{
    const QColor coat = u.civilian ? QColor(92, 78, 66) : u.cloth;
    const QColor legs = u.civilian ? QColor(66, 62, 60) : u.dark;
    m.taperedBox({0, 0.05, 0.16}, {0.5, 0.62, 0.28}, 1.0, 1.0, coat);
    limb(m, {-0.12, -0.26, 0.14}, {-0.2, -1.1, 0.1}, 0.1, legs);
    limb(m, {0.12, -0.26, 0.14}, {0.2, -1.1, 0.1}, 0.1, legs);
    if (role == Role::Radio)
        m.box({0, -0.05, 0.38}, {0.36, 0.4, 0.2}, QColor(76, 80, 62));
    else if (!u.civilian)
        m.box({0, -0.05, 0.34}, {0.3, 0.34, 0.12}, u.gear);
    head(m, 0.3, u, role, 0.48);
    limb(m, {0.24, 0.3, 0.2}, {0.14, 0.72, 0.2}, 0.07, coat);
    limb(m, {-0.24, 0.3, 0.2}, {-0.04, 0.85, 0.2}, 0.07, coat);
    // These cases leave the hands empty, matching the short or unarmed holds; every other weapon
    // becomes one long cylinder.
    if (role != Role::Leader && arm != Arm::Binoculars && arm != Arm::Bugle && arm != Arm::Crate)
    {
        // Shoulder tubes lie higher and are thicker and olive, with the same radius and colour
        // that holdFor() gives them when standing.
        const bool tube = arm == Arm::Rocket || arm == Arm::Mortar;
        m.cylinder({0.12, 0.3, tube ? 0.34 : 0.24}, {0.1, 1.45, tube ? 0.36 : 0.24}, tube ? 0.075 : 0.05, 6,
                   tube ? QColor(86, 92, 62) : QColor(54, 54, 56));
        if (arm == Arm::Lmg)
        {
            // A light machine gun rests on its bipod, its magazine on top.
            const QColor gun(40, 40, 40);
            // The thicker body covers the plain cylinder already added above, and both bipod legs
            // leave its front end and reach z = 0 at 0.2 to either side.
            m.cylinder({0.11, 0.45, 0.24}, {0.1, 1.2, 0.25}, 0.08, 6, gun);
            m.box({0.11, 0.75, 0.36}, {0.07, 0.16, 0.16}, gun);
            m.cylinder({0.1, 1.2, 0.24}, {0.3, 1.32, 0}, 0.02, 4, gun);
            m.cylinder({0.1, 1.2, 0.24}, {-0.1, 1.32, 0}, 0.02, 4, gun);
        }
    }
}

} // namespace

void addFigure(Model& m, Pose pose, Role role, const Uniform& u, uint64_t)
{
    addFigureWith(m, pose, role, armOf(role), u);
}

// Only Pose::Prone has its own body. Any other pose goes to upright(), which tells Kneeling from
// the rest, so a newly added pose would appear as a standing man.
void addFigureWith(Model& m, Pose pose, Role role, Arm arm, const Uniform& u)
{
    if (pose == Pose::Prone)
        prone(m, role, arm, u);
    else
        upright(m, pose, role, arm, u);
}

// Adds a weapon by itself, without a figure, around the local origin. `metal` colours the bare
// metal parts, while wood, olive paint and cloth are fixed here. There is no default case, so a
// weapon without one adds no faces.
void addArm(Model& m, Arm arm, const QColor& metal)
{
    const QColor olive(92, 98, 66);
    switch (arm)
    {
    case Arm::Rifle:
    case Arm::Sniper:
        m.box({0, 0, 0.05}, {0.06, 1.1, 0.08}, kWood);
        m.box({0, 0.35, 0.07}, {0.04, 0.55, 0.05}, metal);
        if (arm == Arm::Sniper)
            m.cylinder({0, -0.05, 0.14}, {0, 0.3, 0.14}, 0.035, 6, metal);
        break;
    case Arm::AtRifle:
        // Lying on its bipod: the butt, the receiver with its magazine, the long barrel and the
        // muzzle brake, about twice a rifle's length.
        m.box({0, -0.8, 0.16}, {0.1, 0.45, 0.15}, kWood);
        m.box({0, -0.35, 0.2}, {0.13, 0.5, 0.15}, metal);
        m.box({0.1, -0.3, 0.32}, {0.08, 0.14, 0.12}, metal);
        m.cylinder({0, -0.1, 0.22}, {0, 1.3, 0.24}, 0.045, 8, metal);
        m.cylinder({0, 1.22, 0.24}, {0, 1.42, 0.24}, 0.08, 8, metal);
        m.cylinder({0, 0.85, 0.23}, {0.24, 1.0, 0}, 0.02, 4, metal);
        m.cylinder({0, 0.85, 0.23}, {-0.24, 1.0, 0}, 0.02, 4, metal);
        break;
    case Arm::Smg:
        m.box({0, 0, 0.06}, {0.07, 0.65, 0.1}, metal);
        m.box({0, 0.05, -0.04}, {0.05, 0.07, 0.16}, metal);
        break;
    case Arm::Lmg:
        m.box({0, 0, 0.12}, {0.1, 1.25, 0.11}, metal);
        m.cylinder({0, 0.55, 0.1}, {0.18, 0.7, 0}, 0.015, 4, metal);
        m.cylinder({0, 0.55, 0.1}, {-0.18, 0.7, 0}, 0.015, 4, metal);
        m.cylinder({0, -0.05, 0.2}, {0, -0.05, 0.3}, 0.1, 8, metal);
        break;
    case Arm::Hmg:
        for (double a : {0.0, 120.0, 240.0})
        {
            // The angle is measured clockwise from straight ahead, hence sine for x and cosine for
            // y. At 120 degrees the foot lands at about x = 0.48, y = -0.375, including the 0.1
            // shift to the rear.
            const double r = a * M_PI / 180;
            m.cylinder({0, 0, 0.5}, {std::sin(r) * 0.55, std::cos(r) * 0.55 - 0.1, 0}, 0.03, 5, metal);
        }
        m.box({0, 0.1, 0.58}, {0.14, 0.6, 0.18}, metal);
        m.cylinder({0, 0.35, 0.6}, {0, 1.2, 0.6}, 0.05, 8, metal);
        m.box({0.2, -0.05, 0.52}, {0.16, 0.22, 0.16}, olive);
        break;
    case Arm::Pistol:
        m.box({0, 0, 0.04}, {0.05, 0.22, 0.06}, metal);
        m.box({0, -0.08, 0.0}, {0.04, 0.06, 0.12}, metal);
        break;
    case Arm::Grenade:
        m.cylinder({0, 0, 0}, {0, 0, 0.14}, 0.05, 8, olive);
        m.cylinder({0, 0, 0.14}, {0, 0, 0.45}, 0.018, 6, kWood);
        break;
    case Arm::Rocket:
        m.cylinder({0, -0.65, 0.1}, {0, 0.65, 0.1}, 0.07, 10, olive);
        m.box({0, 0, 0.0}, {0.04, 0.1, 0.14}, metal);
        break;
    case Arm::Flame:
        m.cylinder({-0.12, 0, 0}, {-0.12, 0, 0.55}, 0.1, 10, QColor(84, 80, 72));
        m.cylinder({0.12, 0, 0}, {0.12, 0, 0.55}, 0.1, 10, QColor(84, 80, 72));
        m.box({0, 0.3, 0.05}, {0.05, 0.6, 0.05}, metal);
        break;
    case Arm::Radio:
        m.box({0, 0, 0.22}, {0.4, 0.24, 0.44}, QColor(76, 80, 62));
        m.cylinder({0.12, 0, 0.44}, {0.12, 0, 1.4}, 0.015, 4, metal);
        m.box({-0.22, 0.05, 0.1}, {0.08, 0.1, 0.16}, QColor(40, 40, 40));
        break;
    case Arm::Satchel:
        m.box({0, 0, 0.12}, {0.34, 0.22, 0.24}, QColor(96, 82, 56));
        m.box({0, 0, 0.25}, {0.05, 0.23, 0.04}, QColor(60, 50, 36));
        break;
    case Arm::Mortar:
    case Arm::HeavyMortar:
    {
        // One factor scales the whole mortar, so the heavy one keeps its proportions. A new part
        // needs k in both its position and its size.
        const double k = arm == Arm::HeavyMortar ? 1.6 : 1.0;
        m.box({0, -0.3 * k, 0.03}, {0.55 * k, 0.55 * k, 0.06}, metal);
        // The pivot is at the centre of the base plate, and the tube rises from it at 62 degrees.
        // With k = 1 the muzzle ends near y = 0.22, z = 1.02.
        m.push({{0, -0.3 * k, 0.05}, 0, 62, 0});
        m.cylinder({0, 0, 0}, {0, 1.1 * k, 0}, 0.055 * k, 10, olive);
        m.pop();
        m.cylinder({0, 0.18 * k, 0.62 * k}, {0.25 * k, 0.3 * k, 0}, 0.02 * k, 4, metal);
        m.cylinder({0, 0.18 * k, 0.62 * k}, {-0.25 * k, 0.3 * k, 0}, 0.02 * k, 4, metal);
        break;
    }
    case Arm::Mine:
        m.cylinder({0, 0, 0}, {0, 0, 0.08}, 0.16, 12, olive);
        m.cylinder({0, 0, 0.08}, {0, 0, 0.11}, 0.05, 8, metal);
        break;
    case Arm::Binoculars:
        m.cylinder({-0.06, -0.08, 0.05}, {-0.06, 0.1, 0.05}, 0.045, 8, metal);
        m.cylinder({0.06, -0.08, 0.05}, {0.06, 0.1, 0.05}, 0.045, 8, metal);
        break;
    case Arm::Ladder:
        m.box({-0.2, 0, 0.03}, {0.05, 2.2, 0.05}, kWood);
        m.box({0.2, 0, 0.03}, {0.05, 2.2, 0.05}, kWood);
        // Seven rungs from -0.95 to 0.97 stay inside the rails, which end at 1.1 each way.
        for (int i = 0; i < 7; ++i)
            m.box({0, -0.95 + i * 0.32, 0.03}, {0.4, 0.04, 0.04}, kWood);
        break;
    case Arm::Rope:
        for (int i = 0; i < 3; ++i)
            m.cylinder({0, 0, 0.05 + i * 0.06}, {0, 0, 0.1 + i * 0.06}, 0.3 - i * 0.05, 12, QColor(170, 150, 100));
        m.cylinder({0.2, 0.1, 0.05}, {0.3, 0.7, 0.05}, 0.03, 4, QColor(170, 150, 100));
        break;
    case Arm::Flag:
        m.cylinder({0, 0, 0}, {0, 0, 2.2}, 0.025, 5, kWood);
        m.quad({0, 0, 2.15}, {0, 0.75, 2.05}, {0, 0.75, 1.6}, {0, 0, 1.65}, QColor(176, 40, 36));
        break;
    case Arm::Bugle:
        m.cylinder({0, -0.3, 0.06}, {0, 0.2, 0.06}, 0.03, 6, QColor(196, 160, 60));
        // The first point is the wide end, so the bell opens forwards, and its tip lies inside the
        // tube so that no gap shows.
        m.cone({0, 0.45, 0.06}, {0, 0.15, 0.06}, 0.1, 10, QColor(212, 178, 70));
        break;
    case Arm::Recoilless:
        for (double a : {-40.0, 40.0, 180.0})
        {
            const double r = a * M_PI / 180;
            m.cylinder({0, 0, 0.55}, {std::sin(r) * 0.5, std::cos(r) * 0.5, 0}, 0.03, 5, metal);
        }
        m.cylinder({0, -0.8, 0.62}, {0, 1.0, 0.62}, 0.08, 10, olive);
        // The cone opens to the rear, its narrow end sunk 0.05 into the back of the tube.
        m.cone({0, -1.05, 0.62}, {0, -0.75, 0.62}, 0.13, 10, metal);
        break;
    case Arm::AtGun:
    case Arm::FieldGun:
    case Arm::InfantryGun:
    {
        // k scales the carriage, while the barrel length is chosen separately below and not
        // multiplied by k. The infantry gun is therefore smaller but, through the factor 1.7, has
        // the thickest barrel: 0.0995 against 0.065 for the anti-tank gun.
        const double k = arm == Arm::FieldGun ? 1.35 : arm == Arm::InfantryGun ? 0.9 : 1.0;
        const double len = arm == Arm::FieldGun ? 3.2 : arm == Arm::InfantryGun ? 1.3 : 2.6;
        wheel(m, {-0.72 * k, 0, 0.45 * k}, 0.45 * k, 0.16);
        wheel(m, {0.72 * k, 0, 0.45 * k}, 0.45 * k, 0.16);
        m.box({0, 0, 0.45 * k}, {1.3 * k, 0.14, 0.12}, metal);
        for (double s : {-1.0, 1.0})
        {
            // Turning by about 180 degrees makes local y point to the rear, and the negative pitch
            // lowers the far end. Over a length of 2.0 * k at 12 degrees it drops about 0.42 * k
            // from the axle at 0.45 * k, so the trail ends just above the ground.
            m.push({{0.15 * s, 0, 0.45 * k}, 180 + 14 * s, -12, 0});
            m.box({0, 1.0 * k, 0}, {0.1, 2.0 * k, 0.1}, olive);
            m.pop();
        }
        m.taperedBox({0, 0.35, 0.95 * k}, {1.35 * k, 0.06, 0.9 * k}, 0.8, 1.0, olive);
        m.box({0, -0.1, 0.8 * k}, {0.3, 0.7, 0.28}, metal);
        barrel(m, {0, 0.1, 0.82 * k}, len, 0.065 * k * (arm == Arm::InfantryGun ? 1.7 : 1.0), 3, olive);
        break;
    }
    case Arm::Howitzer:
    {
        wheel(m, {-0.9, 0, 0.6}, 0.6, 0.22);
        wheel(m, {0.9, 0, 0.6}, 0.6, 0.22);
        m.box({0, 0, 0.6}, {1.6, 0.2, 0.16}, metal);
        for (double s : {-1.0, 1.0})
        {
            // The same construction as the lighter guns, with 14 degrees over 2.6 bringing the end
            // down by 0.63 from an axle at 0.6.
            m.push({{0.15 * s, 0, 0.6}, 180 + 12 * s, -14, 0});
            m.box({0, 1.3, 0}, {0.14, 2.6, 0.14}, olive);
            m.pop();
        }
        m.box({0, 0.0, 1.0}, {0.5, 1.0, 0.4}, olive);
        barrel(m, {0, -0.4, 1.05}, 3.4, 0.11, 24, olive);
        // This cylinder lies 0.15 above the barrel's pivot and must use the same 24 degrees as the
        // barrel call to stay parallel to it.
        m.push({{0, -0.4, 1.2}, 0, 24, 0});
        m.cylinder({0, 0, 0}, {0, 1.6, 0}, 0.12, 8, metal);
        m.pop();
        break;
    }
    case Arm::AaGun:
    {
        m.box({0, 0, 0.15}, {2.2, 0.2, 0.1}, metal);
        m.box({0, 0, 0.15}, {0.2, 2.2, 0.1}, metal);
        m.cylinder({0, 0, 0.2}, {0, 0, 0.9}, 0.22, 10, olive);
        m.box({0, 0, 1.05}, {0.7, 0.7, 0.35}, olive);
        // Twin barrels side by side, both raised to 45 degrees.
        for (double s : {-0.14, 0.14})
            barrel(m, {s, 0.1, 1.15}, 2.0, 0.04, 45, metal);
        m.box({0.45, -0.3, 1.0}, {0.3, 0.3, 0.08}, metal);
        break;
    }
    case Arm::AutoCannon:
        m.box({0, 0, 0.25}, {0.3, 0.8, 0.3}, olive);
        barrel(m, {0, 0.3, 0.3}, 1.8, 0.05, 4, metal);
        break;
    case Arm::TankGun:
        m.taperedBox({0, 0, 0.35}, {1.2, 1.4, 0.6}, 0.8, 0.8, olive);
        barrel(m, {0, 0.5, 0.4}, 2.8, 0.07, 2, metal);
        break;
    case Arm::RocketPod:
        // Three columns by two rows of tubes, each rising 0.3 from its rear end to its front.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                m.cylinder({-0.2 + i * 0.2, -0.8, 0.3 + j * 0.2}, {-0.2 + i * 0.2, 0.8, 0.6 + j * 0.2}, 0.08, 8, olive);
        m.box({0, -0.4, 0.15}, {0.8, 0.4, 0.3}, metal);
        break;
    case Arm::Crate:
        m.box({0, 0, 0.2}, {0.6, 0.4, 0.4}, kWood);
        m.box({0, 0, 0.41}, {0.62, 0.1, 0.02}, QColor(90, 64, 40));
        break;
    }
}

// Sets up to three men behind the weapon; more than three are ignored, and zero or a negative
// number adds none.
void addCrewedArm(Model& m, Arm arm, int men, Pose pose, const Uniform& u, const QColor& metal)
{
    addArm(m, arm, metal);
    // Wheeled and platform guns take up more room, so their crew stands about twice as far out.
    const bool big = arm == Arm::FieldGun || arm == Arm::Howitzer || arm == Arm::AaGun || arm == Arm::AtGun ||
                     arm == Arm::InfantryGun;
    const V3 spots[3] = {big ? V3{-1.3, -1.4, 0} : V3{-0.65, -0.55, 0}, big ? V3{1.3, -1.2, 0} : V3{0.6, -0.7, 0},
                         big ? V3{0.2, -2.4, 0} : V3{0.0, -1.3, 0}};
    // Yaw is clockwise, so the left man turns right by 15 degrees and the right man turns left by
    // 20, both facing in towards the gun.
    const double yaws[3] = {15, -20, 0};
    for (int i = 0; i < std::min(men, 3); ++i)
    {
        m.push({spots[i], yaws[i], 0, 0});
        // Only the third man may stand, and only if the pose is Standing; any other request, even
        // Prone, gives kneeling men. The first has Role::Crew and therefore a cap and a pistol,
        // while the others are riflemen.
        addFigure(m, pose == Pose::Standing && i == 2 ? Pose::Standing : Pose::Kneeling, i == 0 ? Role::Crew : Role::Rifleman, u);
        m.pop();
    }
}

// These three are modelled close to z = 0 like the ground vehicles, so height in the air has to
// come from the caller.
bool flies(Machine machine)
{
    return machine == Machine::Helicopter || machine == Machine::Plane || machine == Machine::Glider;
}

// The nose points to +y. `body` paints the main parts, while glass, rubber, steel and load beds
// keep fixed colours. A machine without a case adds nothing.
void addMachine(Model& m, Machine machine, const QColor& body)
{
    const QColor darkBody = body.darker(125);
    switch (machine)
    {
    case Machine::Tank:
    case Machine::HeavyTank:
    case Machine::BridgeLayer:
    {
        const double k = machine == Machine::HeavyTank ? 1.2 : 1.0;
        track(m, -1.2 * k, 6.2 * k, 1.0 * k, 0.72 * k, 0);
        track(m, 1.2 * k, 6.2 * k, 1.0 * k, 0.72 * k, 0);
        // The last argument moves the roof forwards, so the rear slopes more gently than the
        // front: with k = 1 the roof runs from -2.21 to 2.71 over a base from -3 to 3.
        m.taperedBox({0, 0, 1.2 * k}, {2.5 * k, 6.0 * k, 0.8 * k}, 0.92, 0.82, body, 0.25 * k);
        // The bridge replaces the turret and gun, so this leaves the switch early. Its sizes have
        // no k because k is 1 for this machine.
        if (machine == Machine::BridgeLayer)
        {
            m.box({0, 0.3, 1.75 * k}, {2.4, 6.6, 0.25}, QColor(110, 108, 96));
            m.box({0, 0.3, 1.95 * k}, {2.2, 6.4, 0.15}, QColor(90, 90, 84));
            break;
        }
        m.taperedBox({0, -0.35 * k, 1.95 * k}, {1.9 * k, 2.6 * k, 0.7 * k}, 0.82, 0.8, body);
        m.cylinder({0.45 * k, -0.9 * k, 2.3 * k}, {0.45 * k, -0.9 * k, 2.55 * k}, 0.28 * k, 8, darkBody);
        // The barrel starts inside the turret, whose front base edge is at 0.95 * k, so the joint
        // is hidden. The length is scaled too: 4.8 for the heavy tank, 3.2 for the other.
        barrel(m, {0, 0.8 * k, 1.95 * k}, (machine == Machine::HeavyTank ? 4.0 : 3.2) * k, 0.085 * k, 1, darkBody);
        break;
    }
    case Machine::TankDestroyer:
        track(m, -1.2, 6.2, 1.0, 0.72, 0);
        track(m, 1.2, 6.2, 1.0, 0.72, 0);
        m.taperedBox({0, 0, 1.2}, {2.5, 6.0, 0.8}, 0.92, 0.85, body, 0.2);
        // The gun sits in a fixed superstructure without a turret. Shifting the roof back by 0.3
        // slopes the front from 2.1 to 1.17 but the rear only from -1.5 to -1.17.
        m.taperedBox({0, 0.3, 1.95}, {2.3, 3.6, 0.75}, 0.75, 0.65, body, -0.3);
        barrel(m, {0, 1.8, 1.85}, 3.0, 0.09, 1, darkBody);
        break;
    case Machine::Apc:
        track(m, -1.15, 5.6, 0.9, 0.6, 0);
        track(m, 1.15, 5.6, 0.9, 0.6, 0);
        m.taperedBox({0, 0, 1.45}, {2.5, 5.4, 1.3}, 0.96, 0.88, body, -0.2);
        m.cylinder({0.5, 0.6, 2.1}, {0.5, 0.6, 2.3}, 0.3, 8, darkBody);
        barrel(m, {0.5, 0.7, 2.35}, 1.1, 0.04, 2, kSteel);
        break;
    case Machine::HalfTrack:
        track(m, -1.0, 2.6, 0.85, 0.55, 0);
        m.push({{0, -1.1, 0}, 0, 0, 0});
        m.pop();
        track(m, 1.0, 2.6, 0.85, 0.55, 0);
        wheel(m, {-1.0, 2.3, 0.45}, 0.45, 0.3);
        wheel(m, {1.0, 2.3, 0.45}, 0.45, 0.3);
        m.box({0, -0.4, 1.35}, {2.2, 3.6, 1.0}, body);
        m.taperedBox({0, 2.1, 1.15}, {1.6, 1.8, 0.7}, 0.9, 0.8, body);
        m.box({0, 1.0, 1.95}, {2.0, 0.08, 0.35}, darkBody);
        // The dark slab rises 0.03 above the hull's top at 1.85, so the hull reads as an open load
        // space.
        m.box({0, -0.4, 1.86}, {2.0, 3.4, 0.04}, QColor(60, 56, 48));
        break;
    case Machine::ArmouredCar:
        for (double y : {-1.6, 1.6})
            for (double x : {-1.05, 1.05})
                wheel(m, {x, y, 0.5}, 0.5, 0.35);
        m.taperedBox({0, 0, 1.25}, {2.1, 5.0, 0.9}, 0.88, 0.8, body, 0.1);
        m.taperedBox({0, -0.2, 1.95}, {1.3, 1.6, 0.5}, 0.8, 0.8, body);
        barrel(m, {0, 0.5, 1.95}, 1.6, 0.05, 1, darkBody);
        break;
    case Machine::Truck:
        for (double y : {-2.0, -0.9, 1.9})
            for (double x : {-1.0, 1.0})
                wheel(m, {x, y, 0.5}, 0.5, 0.32);
        m.box({0, -0.7, 0.95}, {2.3, 4.0, 0.25}, QColor(60, 56, 50));
        m.box({0, -0.7, 1.55}, {2.3, 4.0, 1.0}, QColor(142, 134, 100));
        m.gableRoof({0, -0.7, 2.05}, 2.3, 4.0, 0.35, QColor(132, 124, 92));
        m.box({0, 1.9, 1.5}, {2.1, 1.5, 1.3}, body);
        // The pane is centred 0.01 ahead of the cab's front at 2.65, so it stands proud and is not
        // hidden by the cab. The windows of the tractor and boat are set out in the same way;
        // moving a cab means moving its pane.
        m.box({0, 2.66, 1.7}, {1.8, 0.03, 0.5}, kGlass);
        m.box({0, 2.9, 1.0}, {1.6, 0.8, 0.7}, body);
        break;
    case Machine::Car:
        for (double y : {-1.2, 1.3})
            for (double x : {-0.75, 0.75})
                wheel(m, {x, y, 0.38}, 0.38, 0.26);
        m.box({0, 0, 0.8}, {1.6, 3.4, 0.55}, body);
        m.box({0, 0.5, 1.35}, {1.5, 0.05, 0.45}, kGlass);
        m.box({0, -1.05, 1.1}, {0.35, 0.25, 0.35}, darkBody);
        // The spare wheel hangs on the back with its axis along y, so it is drawn directly:
        // wheel() can only lay an axle along x.
        m.cylinder({0, -1.82, 0.8}, {0, -1.72, 0.8}, 0.33, 10, kRubber);
        break;
    case Machine::Motorcycle:
        wheel(m, {0, -0.7, 0.35}, 0.35, 0.12);
        wheel(m, {0, 0.75, 0.35}, 0.35, 0.12);
        m.box({0, 0, 0.65}, {0.3, 1.3, 0.35}, body);
        m.box({0.75, -0.1, 0.55}, {0.8, 1.4, 0.45}, body);
        wheel(m, {0.95, -0.1, 0.3}, 0.3, 0.12);
        break;
    case Machine::Tractor:
        track(m, -1.1, 4.6, 0.9, 0.6, 0);
        track(m, 1.1, 4.6, 0.9, 0.6, 0);
        m.box({0, 1.2, 1.55}, {2.2, 1.8, 1.3}, body);
        m.box({0, -1.1, 1.2}, {2.4, 2.6, 0.6}, QColor(120, 108, 80));
        m.box({0, 2.12, 1.8}, {1.9, 0.03, 0.55}, kGlass);
        break;
    case Machine::Boat:
    {
        // Corners seen from above, in counter-clockwise order with the bow at y = 4.6. Keep that
        // order when editing, since faces are wound counter-clockwise as seen from outside.
        const std::vector<QPointF> hull = {{-1.4, -4.2}, {1.4, -4.2}, {1.6, 1.5}, {0.0, 4.6}, {-1.6, 1.5}};
        m.prism(hull, 0.0, 1.0, body);
        m.box({0, -0.8, 1.6}, {1.8, 2.4, 1.2}, QColor(186, 186, 178));
        m.box({0, 0.42, 1.9}, {1.6, 0.03, 0.45}, kGlass);
        barrel(m, {0, 2.3, 1.25}, 1.3, 0.05, 6, kSteel);
        m.cylinder({0, -1.2, 2.2}, {0, -1.2, 3.6}, 0.05, 5, kSteel);
        break;
    }
    case Machine::Helicopter:
        m.sphere({0, 0.6, 1.2}, {1.0, 1.9, 1.0}, body, 5, 10);
        m.box({0, 1.9, 1.3}, {1.3, 0.6, 0.7}, kGlass);
        m.cylinder({0, -0.9, 1.45}, {0, -5.2, 1.75}, 0.22, 8, body);
        m.box({0, -5.1, 2.2}, {0.1, 0.7, 1.0}, body);
        m.cylinder({0, 0.4, 2.15}, {0, 0.4, 2.5}, 0.12, 6, kSteel);
        m.box({0, 0.4, 2.52}, {9.0, 0.3, 0.05}, QColor(50, 50, 50));
        // The second blade pair is 0.01 higher than the first, so their top faces do not share a
        // plane where they cross.
        m.box({0, 0.4, 2.53}, {0.3, 9.0, 0.05}, QColor(50, 50, 50));
        m.box({-0.9, 0.5, 0.1}, {0.1, 3.2, 0.1}, kSteel);
        m.box({0.9, 0.5, 0.1}, {0.1, 3.2, 0.1}, kSteel);
        m.box({-0.7, 0.5, 0.4}, {0.08, 0.1, 0.6}, kSteel);
        m.box({0.7, 0.5, 0.4}, {0.08, 0.1, 0.6}, kSteel);
        break;
    case Machine::Plane:
    case Machine::Glider:
    {
        const bool glider = machine == Machine::Glider;
        const double r = glider ? 0.55 : 0.65;
        m.cylinder({0, -4.0, 1.2}, {0, 2.6, 1.2}, r, 10, body);
        m.cone({0, -4.0, 1.25}, {0, -5.6, 1.45}, r * 0.9, 10, body);
        // The glider ends in a plain rounded-off cone. The powered plane has a darker nose and, in
        // front of it, a thin disc of radius 1.5 in place of separate propeller blades.
        if (glider)
            m.cone({0, 2.6, 1.2}, {0, 3.6, 1.15}, r, 10, body);
        else
        {
            m.cone({0, 2.6, 1.2}, {0, 3.4, 1.2}, r * 0.85, 10, darkBody);
            m.cylinder({0, 3.4, 1.2}, {0, 3.55, 1.2}, 1.5, 12, QColor(60, 60, 60));
        }
        m.box({0, 0.6, 1.0}, {glider ? 15.0 : 11.0, glider ? 1.4 : 1.9, 0.16}, body);
        m.box({0, -4.7, 1.45}, {3.6, 0.9, 0.1}, body);
        m.box({0, -4.8, 2.0}, {0.1, 1.0, 1.1}, body);
        m.box({0, 1.2, 1.8}, {0.7, 1.3, 0.35}, kGlass);
        break;
    }
    case Machine::Horse:
    {
        const QColor coat(112, 78, 50);
        m.box({0, 0, 1.25}, {0.55, 1.8, 0.6}, coat);
        for (double y : {-0.7, 0.7})
            for (double x : {-0.18, 0.18})
                m.box({x, y, 0.5}, {0.13, 0.14, 1.0}, coat.darker(115));
        // The neck rises at 45 degrees and its upper end comes out near y = 1.38, z = 1.93, inside
        // the head box placed at y = 1.5. Changing the angle or length means moving the head.
        m.push({{0, 0.85, 1.4}, 0, 45, 0});
        m.box({0, 0.35, 0}, {0.3, 0.8, 0.35}, coat);
        m.pop();
        m.box({0, 1.5, 1.95}, {0.26, 0.55, 0.26}, coat);
        m.box({0, -0.95, 1.2}, {0.1, 0.1, 0.7}, QColor(50, 34, 24));
        // `body` dresses the rider, not the horse, whose coat is always brown. Fields not set here
        // keep the defaults of Uniform.
        Uniform rider;
        rider.cloth = body;
        rider.dark = body.darker(130);
        rider.helmet = body.darker(110);
        // Raising the standing figure by 0.75 puts the hips at 1.67, just over the horse's back at
        // 1.55, so it passes for a seated rider.
        m.push({{0, -0.1, 0.75}, 0, 0, 0});
        addFigure(m, Pose::Standing, Role::Rifleman, rider);
        m.pop();
        break;
    }
    case Machine::Train:
        for (double y : {-2.4, -1.2, 0.0, 1.2, 2.4})
            for (double x : {-0.8, 0.8})
                wheel(m, {x, y, 0.55}, 0.55, 0.2, QColor(40, 40, 40));
        m.box({0, 0, 1.2}, {2.0, 7.0, 0.3}, QColor(40, 40, 40));
        m.cylinder({0, -0.5, 2.1}, {0, 3.3, 2.1}, 0.9, 12, QColor(50, 54, 58));
        m.box({0, -2.4, 2.4}, {2.4, 2.0, 2.2}, body);
        m.cylinder({0, 2.6, 2.9}, {0, 2.6, 3.6}, 0.22, 8, QColor(40, 40, 40));
        break;
    case Machine::Sled:
        m.box({-0.5, 0, 0.08}, {0.08, 2.4, 0.08}, kSteel);
        m.box({0.5, 0, 0.08}, {0.08, 2.4, 0.08}, kSteel);
        m.box({0, -0.2, 0.45}, {1.1, 1.8, 0.5}, body);
        m.box({0, -0.2, 0.75}, {1.0, 1.6, 0.15}, QColor(150, 140, 110));
        break;
    }
}

// Chooses scale and origin so that the model fits inside `box` and is centred in it, never larger
// than maxScale. When `measure` lists several facings, the bounds cover all of them, so pictures
// of a turning model share one scale and origin. `facing` is not added to that list, so include it
// if it must fit.
Camera fitCamera(const Model& m, double facing, double elevation, const QRectF& box, double maxScale,
                 const std::vector<double>& measure)
{
    Camera cam;
    cam.elevation = elevation;
    // Bounds are taken at one pixel per unit around a zero origin, so they can be multiplied by
    // the final scale afterwards.
    cam.scale = 1.0;
    cam.origin = QPointF(0, 0);
    // Any projected point replaces these start values. For an empty model they remain, giving a
    // midpoint of 0 and sizes raised to 0.001 below, so the origin falls on the centre of the box.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    const std::vector<double> facings = measure.empty() ? std::vector<double>{facing} : measure;
    for (double f : facings)
    {
        cam.facing = f;
        for (const Face& face : m.faces())
            for (const V3& v : face.pts)
            {
                const QPointF q = project(cam, v);
                minX = std::min(minX, q.x());
                maxX = std::max(maxX, q.x());
                minY = std::min(minY, q.y());
                maxY = std::max(maxY, q.y());
            }
    }
    // The lower limit avoids dividing by zero when all points fall on one line or one spot.
    const double w = std::max(1e-3, maxX - minX), h = std::max(1e-3, maxY - minY);
    // The tightest limit wins. Bounds of x from -2 to 4 and y from -3 to 1 in a 60 by 60 box allow
    // 10 and 15, so with maxScale 20 the scale is 10.
    cam.scale = std::min({maxScale, box.width() / w, box.height() / h});
    // The loop left the last measured facing in the camera, so the requested one has to be put
    // back.
    cam.facing = facing;
    // Moves the scaled midpoint of the bounds to the centre of the box. In the example above the
    // midpoint is (1, -1), so a centre of (30, 30) gives the origin (20, 40), and x = -2 to 4
    // lands on 0 to 60.
    cam.origin = box.center() - QPointF((minX + maxX) / 2, (minY + maxY) / 2) * cam.scale;
    return cam;
}

QColor vehicleColour(int picture)
{
    static const QColor tones[] = {QColor(128, 134, 88), QColor(142, 138, 104), QColor(112, 124, 98),
                                   QColor(146, 134, 96), QColor(118, 122, 116), QColor(132, 126, 86)};
    // The remainder of a negative number is negative in C++, so 6 is added before the second one:
    // -1 gives 5 and 13 gives 1. The 6 must match the number of tones.
    return tones[((picture % 6) + 6) % 6];
}

} // namespace artgen
