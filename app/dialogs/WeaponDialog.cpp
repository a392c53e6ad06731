#include "WeaponDialog.h"

#include "LoadType.h"
#include "OrderOfBattle.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <sstream>

namespace
{

const char* const kLoadLegend =
    "Flags: I=Indirect Fire, L=Illumination, S=Smoke, G=Ground Targets Only, V=Vehicle Targets Only, "
    "C=Increased Against Vehicles, D=Demolition, E=Clearing,\r\n"
    "        T=Light, R=Infrared, M=Mine, K=Chemical, N=Stun, Z=Demoralize, B=Beam\r\n"
    "\r\n";
const char* const kWeaponLegend =
    "Flags: I=Indirect Fire, S=Sniper, V=On Vehicle, T=Towed Gun, F=Fixed Gun, U=Single Use, R=Radio, "
    "L=In-Line, A=Air Targets Only, G=Guided Missile,\r\n"
    "        D=Ladder, P=Rope, C=Detection, X=Suicide, M=Motivator, K=Skis, E=Remote Control, B=Gas Mask, "
    "J=Has Timer\r\n"
    "\r\n";
// The blank after "I=" is the report's own.
const char* const kVehicleLegend =
    "Flags: T=Tracked, O=Horse, G=Glider, P=Parachute, H=Helicopter, A=Amphibious, D=Diving, N=Naval, "
    "R=Aircraft, C=Can Tow/Carry Artillery, V=Hovercraft, L=Can Carry Vehicles, B=Has Blade\r\n"
    "        I= Bridge, S=Sled, F=Direct Fire, E=Remote Control, K=Train, M=Can Smoke\r\n";

const char* const kIndent = "    ";

// Four blanks and the name, then one tab, or two when the indented name is
// narrower than the name column.
void WriteName(std::ostream& out, const char* name, const WeaponDialog::TextWidth& width)
{
    const std::string text = std::string(kIndent) + name;
    out << text << '\t';
    if (width && width(text) < WeaponDialog::kNameColumn)
        out << '\t';
}

} // namespace

const char* WeaponDialog::TemplateFor(int screenWidth)
{
    return screenWidth >= 1024 ? "BigWeaponDataDialog" : "WeaponDataDialog";
}

WeaponDialog::WeaponDialog(platform::Window* parent, const OrderOfBattle& order, int screenWidth)
    : platform::Dialog(TemplateFor(screenWidth), parent), m_order(order), m_edit(*this, kEdit)
{
}

WeaponDialog::~WeaponDialog() = default;

std::string WeaponDialog::BuildReport(const List<LoadType>& loads, const List<WeaponType>& weapons,
                                      const List<VehicleType>& vehicles, const TextWidth& width)
{
    std::ostringstream out;
    out << "Load Data\r\n"
        << "    Name\t"
        << "Lethality\t"
        << "Penetration\t"
        << "Eff Range\t"
        << "Min Range\t"
        << "Exp Radius\t"
        << "Exp Length\t"
        << "Reliability\t"
        << "Flags\r\n";
    for (const ListNode<LoadType>* n = loads.First(); n; n = n->next)
    {
        const LoadType& load = n->value;
        out << kIndent << load.name.c_str();
        for (int value : {load.lethality, load.penetration, load.effectiveRange, load.minimumRange,
                          load.explosionRadius, load.explosionLength})
            out << '\t' << kIndent << value;
        out << '\t' << kIndent << GradeLetter(load.reliability).c_str();
        out << '\t' << kIndent << LoadFlagLetters(load, false).c_str();
        out << "\r\n";
    }
    out << kLoadLegend;

    out << "Weapon Data\r\n"
        << "    Name\t\t"
        << "Assault\t"
        << "Reliability\t"
        << "Crew\t"
        << "Flags\t"
        << "Loads\r\n";
    for (const ListNode<WeaponType>* n = weapons.First(); n; n = n->next)
    {
        const WeaponType& weapon = n->value;
        WriteName(out, weapon.name.c_str(), width);
        out << kIndent << weapon.assault << '\t';
        out << kIndent << GradeLetter(weapon.reliability).c_str() << '\t';
        out << kIndent << weapon.crew << '\t';
        out << kIndent << WeaponFlagLetters(weapon, false).c_str() << '\t';
        for (const ListNode<LoadType>* l = weapon.loads.First(); l; l = l->next)
            out << (l == weapon.loads.First() ? "" : ", ") << l->value.name.c_str();
        out << "\r\n";
    }
    out << kWeaponLegend;

    out << "Vehicle Data\r\n"
        << "    Name\t\t"
        << "Armor\t"
        << "Crew\t"
        << "Speed\t"
        << "Capacity\t"
        << "Stacking\t"
        << "Reliability\t"
        << "Flags\t"
        << "Weapons\r\n";
    for (const ListNode<VehicleType>* n = vehicles.First(); n; n = n->next)
    {
        const VehicleType& vehicle = n->value;
        WriteName(out, vehicle.name.c_str(), width);
        for (int value : {vehicle.armor, vehicle.crew, vehicle.speed, vehicle.capacity, vehicle.stacking})
            out << kIndent << value << '\t';
        out << kIndent << GradeLetter(vehicle.reliability).c_str() << '\t';
        out << kIndent << VehicleFlagLetters(vehicle).c_str() << '\t';
        for (const ListNode<WeaponType>* w = vehicle.weapons.First(); w; w = w->next)
            out << (w == vehicle.weapons.First() ? "" : ", ") << w->value.name.c_str();
        out << "\r\n";
    }
    out << kVehicleLegend;
    return out.str();
}

bool WeaponDialog::OnInitDialog()
{
    TextWidth width = m_width;
    if (!width)
    {
        // Measured with the dialog's own device context, as the report's
        // columns have always been laid out.
        width = [this](const std::string& text) { return clientDC().getTextExtent(text).cx; };
    }
    m_text = BuildReport(m_order.Loads(), m_order.Weapons(), m_order.Vehicles(), width);
    m_edit.setTabStops(kTabStop);
    m_edit.setReadOnly(true);
    m_edit.setText(m_text);
    centerOnOwner();
    return true;
}
