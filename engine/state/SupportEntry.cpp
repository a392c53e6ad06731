/*
 * Counts down the calls of a support unit and reads and writes its entry. Read fills a local entry
 * first, so a failure leaves the old one unchanged.
 */
#include "SupportEntry.h"

#include <istream>
#include <ostream>

#include "OrderOfBattle.h"
#include "UnitItem.h"

void SupportEntry::CountDown()
{
    --callsLeft;
    // State 0 stays 0 even when the calls run out. With 2 calls left and state 1, one call gives 1
    // and 2, the next 0 and -1.
    if (callState == 0)
        return;
    if (callsLeft > 0)
        ++callState;
    else
        callState = -1;
}

bool SupportEntry::Read(std::istream& in, const OrderOfBattle& order)
{
    int id = 0;
    SupportEntry read;
    if (!(in >> id >> read.shots >> read.delayFrom >> read.delayTo >> read.callsLeft >> read.callState))
        return false;
    Item* item = order.FindById(id);
    if (!item || !item->IsUnit())
        return false;
    read.unit = static_cast<UnitItem*>(item);
    *this = read;
    return true;
}

bool SupportEntry::Write(std::ostream& out) const
{
    out << (unit ? unit->Id() : -1) << ' ' << shots << ' ' << delayFrom << ' ' << delayTo << ' ' << callsLeft << ' '
        << callState;
    return static_cast<bool>(out);
}
