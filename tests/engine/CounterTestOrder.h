#pragma once

// A small order of battle for counter and stack tests: one formation of each
// side with teams, leaders, weapons and vehicles of every carrying kind.
#include "GameFiles.h"
#include "OrderOfBattle.h"
#include "UnitItem.h"

#include <sstream>
#include <string>

namespace countertest
{

// Vehicle flags: Truck 0, Heli H (0x2), Glider G (0x100), Bridge I (0x1000),
// Ferry L (0x80), Wreck crew 0, Train K (0x20000).
inline OrderOfBattle MakeOrder()
{
    OrderOfBattle order{GameFiles(std::string(TORVALE_FIXTURES) + "/no-such-folder")};
    std::istringstream loads("5 0 3 0 6 0 -1 -1 -1 0 0 Ball\n");
    std::istringstream weapons("1 6 1 0 0 1 Rifle\nBall\n2 6 2 8 0 1 Gun\nBall\n");
    std::istringstream vehicles("0 2 10 6 1 6 0 0 0 1 Truck\nRifle\n"
                                "0 2 10 6 1 6 2 0 0 0 Heli\n"
                                "0 1 10 6 1 6 256 0 0 0 Glider\n"
                                "0 1 10 6 1 6 4096 0 0 0 Bridge\n"
                                "0 3 10 6 1 6 128 0 0 0 Ferry\n"
                                "0 0 10 6 1 6 0 0 0 0 Wreck\n");
    order.ReadDataFiles(loads, weapons, vehicles);
    // Republican (side 0) and Nationalist (side 1).
    std::istringstream tree("2 100\n"
                            "Republican C 1 Co\nBegin\n"
                            "S 2 8 4 0 0 Team A\nS 3 6 4 0 0 Team B\nL 4 5 0 0 Leader\n"
                            "W 5 2 Rifle\nW 6 1 Gun\nW 7 1 Rifle\n"
                            "V 8 3 Truck\nV 9 3 Heli\nV 10 3 Glider\nV 11 3 Bridge\nV 12 3 Ferry\nV 13 3 Wreck\n"
                            "V 14 3 Truck\n"
                            "End\n"
                            "Nationalist C 20 Enemy\nBegin\nS 21 7 4 0 0 Enemy Team\nL 22 4 0 0 Enemy Leader\n"
                            "V 23 3 Truck\nEnd\n");
    order.Read(tree);
    return order;
}

inline UnitItem* Unit(const OrderOfBattle& order, int id)
{
    Item* item = order.FindById(id);
    return item && item->IsUnit() ? static_cast<UnitItem*>(item) : nullptr;
}

} // namespace countertest
