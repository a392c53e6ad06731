// The order-of-battle reader on arbitrary bytes, with a small fixed set of
// data records: no read beyond a buffer, no deep recursion, every kept id
// unique and in range, every kept unit's numbers within their bounds, a
// refused read says why, and a successful read survives a write and a
// re-read (the second write giving the first one's bytes).
#include "CompoundItem.h"
#include "GameFiles.h"
#include "OrderOfBattle.h"
#include "UnitItem.h"
#include "VehicleUnit.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace
{

OrderOfBattle MakeOrder()
{
    OrderOfBattle order{GameFiles("/nonexistent-torvale-folder")};
    std::istringstream loads("1 0 0 0 6 0 -1 -1 -1 0 0 Ball\n");
    std::istringstream weapons("0 6 1 0 0 1 Gun\nBall\n0 6 1 0 0 1 Rifle\nBall\n");
    std::istringstream vehicles("0 3 1 0 0 6 0 0 0 2 Truck\nGun\nRifle\n0 2 1 0 0 6 128 0 0 0 Ferry\n");
    order.ReadDataFiles(loads, weapons, vehicles);
    return order;
}

// A name can end in a CR only when its line ended in two: the reader drops
// one, the writer's line end cannot bring it back.
bool g_writable = true;

void Check(const Item& item, int depth, std::set<int>& ids)
{
    const int length = item.Name().Length();
    if (length > 0 && item.Name().c_str()[length - 1] == '\r')
        g_writable = false;
    if (depth > OrderOfBattle::kMaxDepth + 1)
        std::abort();
    if (item.Id() < 0 || item.Id() >= Item::kIdLimit || !ids.insert(item.Id()).second)
        std::abort();
    if (item.IsUnit())
    {
        const auto& unit = static_cast<const UnitItem&>(item);
        const bool men = unit.Kind() == KindTeam || unit.Kind() == KindLeader;
        if (unit.Kind() != KindWeapon && !ItemBounds::Quality.Holds(unit.Quality()))
            std::abort();
        if (men && (!ItemBounds::Picture.Holds(unit.Picture()) || !ItemBounds::Armor.Holds(unit.Armor())))
            std::abort();
        if ((unit.Kind() == KindTeam && !ItemBounds::Men.Holds(unit.Strength())) ||
            (unit.Kind() == KindWeapon && !ItemBounds::Pieces.Holds(unit.Strength())))
            std::abort();
    }
    if (!item.IsUnit())
        for (auto* n = static_cast<const CompoundItem&>(item).Children().First(); n; n = n->next)
        {
            if (n->value->Parent() != &item)
                std::abort();
            Check(*n->value, depth + 1, ids);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static OrderOfBattle order = MakeOrder();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    const bool ok = order.Read(in, &error);
    if (!ok && error.empty())
        std::abort();

    std::set<int> ids;
    g_writable = true;
    for (auto* n = order.Formations().First(); n; n = n->next)
        Check(*n->value, 1, ids);
    for (int id : ids)
        if (!order.FindById(id) || order.FindById(id)->Id() != id)
            std::abort();

    if (ok && g_writable)
    {
        std::ostringstream first;
        if (!order.Write(first))
            std::abort();
        OrderOfBattle again = MakeOrder();
        std::istringstream back(first.str());
        if (!again.Read(back))
            std::abort();
        std::ostringstream second;
        again.Write(second);
        if (second.str() != first.str())
            std::abort();
    }
    return 0;
}
