// The things the unit pictures show, built as 3D models: figures, their weapons, guns, vehicles.
#pragma once

#include "Model3D.h"

#include <QRectF>

#include <string>

namespace artgen
{

// What a team or leader picture shows.
enum class Role
{
    Rifleman,
    Leader,
    Gunner, // machine gun
    Mortar,
    AntiTank,
    Flamer,
    Radio,
    Sniper,
    Engineer,
    Crew,
    Assault, // submachine guns
    Medic,
    Scout,
    Cavalry,
    Civilian,
    Bugler
};

// A weapon by its look.
enum class Arm
{
    Rifle,
    Smg,
    Lmg,
    Hmg,
    Sniper,
    AtRifle, // anti-tank rifle
    Pistol,
    Grenade,
    Rocket,
    Flame,
    Radio,
    Satchel,
    Mortar,
    HeavyMortar,
    Mine,
    Binoculars,
    Ladder,
    Rope,
    Flag,
    Bugle,
    Recoilless,
    AtGun,
    FieldGun,
    Howitzer,
    AaGun,
    InfantryGun,
    AutoCannon,
    TankGun,
    RocketPod,
    Crate
};

enum class Machine
{
    Tank,
    HeavyTank,
    TankDestroyer,
    Apc,
    HalfTrack,
    ArmouredCar,
    Truck,
    Car,
    Motorcycle,
    Tractor,
    Boat,
    Helicopter,
    Plane,
    Glider,
    Horse,
    Train,
    Sled,
    BridgeLayer
};

enum class Pose
{
    Standing,
    Kneeling,
    Prone
};

struct Uniform
{
    QColor cloth{96, 104, 72};
    QColor dark{70, 76, 52};
    QColor helmet{84, 92, 62};
    QColor skin{214, 172, 136};
    QColor gear{72, 58, 40};
    QColor mark; // the side's colour on armbands and flags (none when not valid)
    bool helmetOn = true;
    bool gasMask = false;
    bool civilian = false; // cap and long coat instead of the field uniform
};

// The weapon a role carries.
Arm armOf(Role role);
bool isCrewServed(Arm arm);

// A figure standing on the origin, facing +y.
void addFigure(Model& m, Pose pose, Role role, const Uniform& u, uint64_t seed = 0);
// The same with another weapon in the hands than the role's own (a leader with binoculars).
void addFigureWith(Model& m, Pose pose, Role role, Arm arm, const Uniform& u);
// A weapon on its own, resting on the origin, pointing +y.
void addArm(Model& m, Arm arm, const QColor& metal);
// A crew-served weapon with its crew around it (n men).
void addCrewedArm(Model& m, Arm arm, int men, Pose pose, const Uniform& u, const QColor& metal);
// A vehicle on the origin, facing +y, painted `body`.
void addMachine(Model& m, Machine machine, const QColor& body);
// Whether the machine flies (its pictures float above the ground).
bool flies(Machine machine);

// A camera that fits the model into `box` for the given facing and elevation; `maxScale` limits
// the size so that small things are not blown up. The same scale for several facings: pass the
// facings to measure.
Camera fitCamera(const Model& m, double facing, double elevation, const QRectF& box, double maxScale,
                 const std::vector<double>& measureFacings = {});

// A stable colour for vehicles shown in shared sheets (olive, grey, sand ...).
QColor vehicleColour(int picture);

} // namespace artgen
