// The counter text form on arbitrary bytes (the first byte picks the file
// version): no read beyond a buffer, every counter read stands for a unit of
// the order of battle with a facing and slot that are directions and a
// vehicle strength within its crew and no value below 0, a failed read changes nothing, and a
// counter written and read again is the same counter with the same text.
#include "Counter.h"
#include "GameFiles.h"
#include "OrderOfBattle.h"
#include "UnitItem.h"
#include "VehicleType.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{

OrderOfBattle MakeOrder()
{
    OrderOfBattle order{GameFiles("/nonexistent-torvale-folder")};
    std::istringstream loads("1 0 0 0 6 0 -1 -1 -1 0 0 Ball\n");
    std::istringstream weapons("0 6 1 0 0 1 Gun\nBall\n");
    std::istringstream vehicles("0 3 1 0 0 6 2 0 0 2 Heli\nGun\nGun\n");
    order.ReadDataFiles(loads, weapons, vehicles);
    std::istringstream tree("2 10\nRepublican C 1 Co\nBegin\nS 2 5 4 0 0 T\nL 3 4 0 0 L\nW 4 2 Gun\nV 5 3 Heli\nEnd\n");
    order.Read(tree);
    return order;
}

std::string Text(const Counter& c)
{
    std::ostringstream out;
    if (!c.Write(out))
        std::abort();
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const OrderOfBattle order = MakeOrder();
    if (size == 0)
        return 0;
    const int version = data[0] % 18;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    for (int i = 0; i < 64; ++i)
    {
        Counter counter;
        counter.SetSpent(-7);
        const Counter before = counter;
        if (!counter.Read(in, order, version))
        {
            if (!(counter == before))
                std::abort();
            break;
        }
        const UnitItem* item = counter.GetItem();
        if (!item || !item->IsUnit() || order.FindById(item->Id()) != item)
            std::abort();
        if (!Direction::IsDirectionValue(counter.Facing().Value()) || !Direction::IsDirectionValue(counter.Slot().Value()))
            std::abort();
        if (item->GetVehicleType() && counter.Strength() > item->GetVehicleType()->crew)
            std::abort();
        if (!counter.IsWeapon() && counter.HasStatus(Counter::Assaulting))
            std::abort();
        if (counter.Strength() < 0 || counter.Condition() < 0 || counter.Spent() < 0 || counter.Timer() < 0)
            std::abort();

        const std::string first = Text(counter);
        std::istringstream back(first);
        Counter again;
        if (!again.Read(back, order, 16) || !(again == counter) || Text(again) != first)
            std::abort();
    }
    return 0;
}
