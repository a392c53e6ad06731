#include "WeaponDialog.h"

#include "LoadType.h"
#include "OrderOfBattle.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <algorithm>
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

// The width of a text, 0 without a measurer.
int Width(const std::string& text, const WeaponDialog::TextWidth& width)
{
    return width ? width(text) : 0;
}

// How many tab stops a table's name column spans: at least the given
// number, and as many more as the widest of its indented names (the
// header's "    Name" among them) needs to end before the column's end.
template <class T>
int NameStops(const std::string& header, const List<T>& records, int least, const WeaponDialog::TextWidth& width,
              int tabStop)
{
    if (tabStop <= 0)
        return least;
    int widest = Width(header, width);
    for (const ListNode<T>* n = records.First(); n; n = n->next)
        widest = std::max(widest, Width(std::string(kIndent) + n->value.name.c_str(), width));
    return std::max(least, widest / tabStop + 1);
}

// An indented name (or the header's "    Name") and the tabs that bring
// the next column to the end of a name column of that many stops: a tab
// goes on to the next stop after the text's end.
void WriteName(std::ostream& out, const std::string& text, int stops, const WeaponDialog::TextWidth& width,
               int tabStop)
{
    const int passed = tabStop > 0 ? Width(text, width) / tabStop : 0;
    out << text << std::string(static_cast<std::size_t>(std::max(stops - passed, 1)), '\t');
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
                                      const List<VehicleType>& vehicles, const TextWidth& width, int tabStop)
{
    const std::string header = std::string(kIndent) + "Name";
    std::ostringstream out;
    const int loadStops = NameStops(header, loads, kLoadNameStops, width, tabStop);
    out << "Load Data\r\n";
    WriteName(out, header, loadStops, width, tabStop);
    out << "Lethality\t"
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
        WriteName(out, std::string(kIndent) + load.name.c_str(), loadStops, width, tabStop);
        for (int value : {load.lethality, load.penetration, load.effectiveRange, load.minimumRange,
                          load.explosionRadius, load.explosionLength})
            out << kIndent << value << '\t';
        out << kIndent << GradeLetter(load.reliability).c_str();
        out << '\t' << kIndent << LoadFlagLetters(load, false).c_str();
        out << "\r\n";
    }
    out << kLoadLegend;

    const int weaponStops = NameStops(header, weapons, kNameStops, width, tabStop);
    out << "Weapon Data\r\n";
    WriteName(out, header, weaponStops, width, tabStop);
    out << "Assault\t"
        << "Reliability\t"
        << "Crew\t"
        << "Flags\t"
        << "Loads\r\n";
    for (const ListNode<WeaponType>* n = weapons.First(); n; n = n->next)
    {
        const WeaponType& weapon = n->value;
        WriteName(out, std::string(kIndent) + weapon.name.c_str(), weaponStops, width, tabStop);
        out << kIndent << weapon.assault << '\t';
        out << kIndent << GradeLetter(weapon.reliability).c_str() << '\t';
        out << kIndent << weapon.crew << '\t';
        out << kIndent << WeaponFlagLetters(weapon, false).c_str() << '\t';
        for (const ListNode<LoadType>* l = weapon.loads.First(); l; l = l->next)
            out << (l == weapon.loads.First() ? "" : ", ") << l->value.name.c_str();
        out << "\r\n";
    }
    out << kWeaponLegend;

    const int vehicleStops = NameStops(header, vehicles, kNameStops, width, tabStop);
    out << "Vehicle Data\r\n";
    WriteName(out, header, vehicleStops, width, tabStop);
    out << "Armor\t"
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
        WriteName(out, std::string(kIndent) + vehicle.name.c_str(), vehicleStops, width, tabStop);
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
    // The columns are laid out in the edit's own tab stops, a name measured
    // where the edit ends it at the start of a line: in the font it draws
    // its text in, after its margin.
    m_edit.setTabStops(kTabStop);
    TextWidth width = m_width;
    if (!width)
        width = [this](const std::string& text) { return m_edit.lineStartEnd(text); };
    m_text = BuildReport(m_order.Loads(), m_order.Weapons(), m_order.Vehicles(), width, m_edit.tabStopPixels());
    m_edit.setReadOnly(true);
    m_edit.setText(m_text);
    centerOnOwner();
    return true;
}
