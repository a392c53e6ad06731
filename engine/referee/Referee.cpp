// The referee's lifetimes and the acts whose results a sender's hex contents
// carry next: fire, shots, mine attacks and assaults.

#include "Referee.h"

#include "Control.h"
#include "GameNames.h"
#include "HexGeometry.h"
#include "LoadType.h"
#include "ReinforcementGroup.h"
#include "RefereeCounters.h"
#include "RollingBarrage.h"
#include "SupportEntry.h"
#include "UnitItem.h"
#include "WeaponType.h"

#include <algorithm>
#include <cstring>

Referee::Referee(Control& engine) : m_engine(engine) {}

// --- Lifetimes ------------------------------------------------------------------------------------

void Referee::PhaseBegins()
{
    m_books.clear();
    m_turn = m_engine.TurnNumber();
    m_side = m_engine.Side();
    m_phaseStartOpen = true;
}

void Referee::BattleReplaced()
{
    m_books.clear();
    m_turn = m_engine.TurnNumber();
    m_side = m_engine.Side();
    // A battle read in the middle of a phase has had its start: hexes sent
    // as a phase's start now would change it a second time.
    m_phaseStartOpen = false;
}

void Referee::SenderLeft(std::uint32_t id)
{
    m_books.erase(id);
}

Referee::Book& Referee::BookOf(const Sender& sender)
{
    return m_books[sender.id];
}

const Referee::Book* Referee::FindBook(const Sender& sender) const
{
    const auto found = m_books.find(sender.id);
    return found == m_books.end() ? nullptr : &found->second;
}

std::optional<Referee::Dropped> Referee::MessageBegins(const Sender& sender, char letter)
{
    // A phase that began without this machine being told begins here.
    if (m_engine.TurnNumber() != m_turn || m_engine.Side() != m_side)
        PhaseBegins();
    if (!sender.checked && !sender.roleChecked)
        return std::nullopt;
    Book& book = BookOf(sender);
    const auto any = [letter](const char* letters) { return letter != '\0' && std::strchr(letters, letter); };
    // An assault's hexes and an act's results are the "g" that follow it.
    if (letter != 'g')
    {
        book.assault = HexPos(-1, -1);
        book.defenders.clear();
        book.defendingPieces.clear();
        book.actOpen = false;
        book.reach.clear();
        book.changed.clear();
    }
    // Units on their way land by the sender's next hex contents or moves (a
    // path's objective records between them), or not at all.
    if (!any("ghxb"))
        book.flights.clear();
    std::optional<Dropped> dropped;
    if (!any("gh") && book.held)
    {
        dropped = Dropped{book.held->letter, "it takes counters off the map"};
        book.held.reset();
    }
    if (letter != 'f' && book.heldForFire)
    {
        dropped = Dropped{'g', "it changes counters of the other side where its results do not reach"};
        book.heldForFire.reset();
    }
    // The phase's start sends its changed hexes and list entries first.
    if (!any("hiwK"))
        book.phaseStartOver = true;
    return dropped;
}

bool Referee::IsPhaseStart(const Sender& sender) const
{
    if (!m_phaseStartOpen || !sender.commandsSide || sender.side != m_engine.Side())
        return false;
    const Book* book = FindBook(sender);
    return !book || !book->phaseStartOver;
}

void Referee::Hold(const Sender& sender, char letter, std::string payload)
{
    BookOf(sender).held = Held{letter, std::move(payload)};
}

std::optional<Referee::Held> Referee::TakeHeld(const Sender& sender)
{
    const auto found = m_books.find(sender.id);
    if (found == m_books.end() || !found->second.held)
        return std::nullopt;
    std::optional<Held> held = std::move(found->second.held);
    found->second.held.reset();
    return held;
}

void Referee::HoldForFire(const Sender& sender, HexPos hex, std::string payload)
{
    BookOf(sender).heldForFire = std::make_pair(hex, std::move(payload));
}

std::optional<std::string> Referee::TakeHeldForFire(const Sender& sender, HexPos firer)
{
    const auto found = m_books.find(sender.id);
    if (found == m_books.end() || !found->second.heldForFire || !(found->second.heldForFire->first == firer))
        return std::nullopt;
    std::optional<std::string> held = std::move(found->second.heldForFire->second);
    found->second.heldForFire.reset();
    return held;
}

const UnitItem* Referee::UnitOf(int id) const
{
    const Item* item = m_engine.Order().FindById(id);
    return item && item->IsUnit() ? static_cast<const UnitItem*>(item) : nullptr;
}

// --- Reach ------------------------------------------------------------------------------------------

void Referee::OpenAct(Book& book)
{
    book.actOpen = true;
    book.reach.clear();
    book.changed.clear();
}

bool Referee::IsReached(const Book& book, HexPos hex) const
{
    if (!book.actOpen || std::find(book.changed.begin(), book.changed.end(), hex) != book.changed.end())
        return false;
    return std::any_of(book.reach.begin(), book.reach.end(), [hex](const Reach& r)
                       { return HexDistance(r.centre.x, r.centre.y, hex.x, hex.y) <= r.radius; });
}

bool Referee::IsNearAssault(const Book& book, HexPos hex, int distance) const
{
    return m_engine.Contains(book.assault.x, book.assault.y) &&
           HexDistance(book.assault.x, book.assault.y, hex.x, hex.y) <= distance;
}

HexPos Referee::AssaultHex(const Sender& sender) const
{
    const Book* book = FindBook(sender);
    return book ? book->assault : HexPos(-1, -1);
}

namespace
{
// Whether the weapon of the node may fire from one hex at another with its
// current load or any other of its type: the load it fires with may be
// chosen for the shot (opportunity fire picks one and puts the old back).
bool MayFireWithSomeLoad(Control& engine, Control::Node* node, HexPos from, HexPos to)
{
    Counter& counter = node->value;
    if (engine.WeaponCanFire(node, from, to, false))
        return true;
    const WeaponType* type = counter.GetItem() ? counter.GetItem()->GetWeaponType() : nullptr;
    if (!counter.IsWeapon() || !type)
        return false;
    const int kept = counter.LoadIndex();
    bool may = false;
    for (int i = 0; i < type->loads.Count() && !may; ++i)
    {
        if (i == kept)
            continue;
        counter.SetLoadIndex(i);
        may = engine.WeaponCanFire(node, from, to, false);
    }
    counter.SetLoadIndex(kept);
    return may;
}
} // namespace

const char* Referee::FireAct(const Sender& sender, const std::vector<int>& positions, HexPos firer, HexPos target)
{
    if (!sender.checked)
        return nullptr;
    Control& engine = m_engine;
    if (!engine.Contains(firer.x, firer.y) || !engine.Contains(target.x, target.y))
        return "it fires from or at a hex off the map";
    // The firing counters fire for their own side: the sender's, or the
    // other side's at the sender's units as they move (opportunity fire).
    List<Counter>& stack = engine.StackAt(firer.x, firer.y);
    bool fires = false;
    for (int position : positions)
    {
        Control::Node* node = position >= 1 ? stack.FindNth(position) : nullptr;
        if (!node)
            return "it fires with counters its firing hex does not hold";
        const int side = referee::SideOfUnit(node->value.GetItem());
        if (!IsSide(side))
            continue;
        if (side != sender.side && !referee::HoldsUnitOf(engine, target, sender.side))
            continue;
        fires = fires || MayFireWithSomeLoad(engine, node, firer, target);
    }
    if (!fires)
        return "it fires with counters that cannot fire at its target";
    Book& book = BookOf(sender);
    OpenAct(book);
    book.reach.push_back(Reach{firer, 0});
    book.reach.push_back(Reach{target, engine.MaxLoadSpread(Selection(firer, positions), target)});
    book.fireTarget = std::make_pair(target, engine.Side());
    return nullptr;
}

const char* Referee::ShotAct(const Sender& sender, const UnitItem& unit, int weapon, int load, HexPos target)
{
    if (!sender.checked)
        return nullptr;
    Control& engine = m_engine;
    if (referee::SideOfUnit(&unit) != sender.side)
        return "it fires a unit of the other side";
    // The unit is on call to the side (a support entry or a barrage), or
    // stands on the map.
    bool held = false;
    for (const ListNode<SupportEntry>* n = engine.Support().First(); n && !held; n = n->next)
        held = n->value.unit == &unit;
    for (const ListNode<RollingBarrage>* n = engine.Barrages().First(); n && !held; n = n->next)
        held = n->value.unit == &unit;
    held = held || referee::StandsOnMap(engine, unit.Id(), true);
    if (!held)
        return "it fires a unit its side has neither on call nor on the map";
    Book& book = BookOf(sender);
    OpenAct(book);
    book.reach.push_back(Reach{target, std::max(0, engine.LoadSpread(&unit, weapon, load, target))});
    return nullptr;
}

const char* Referee::MineAct(const Sender& sender, HexPos hex)
{
    if (!sender.checked)
        return nullptr;
    Control& engine = m_engine;
    // The mines of the hex attack the sender's units that came into it.
    std::vector<int> positions;
    int position = 1;
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next, ++position)
        if (referee::SideOfUnit(n->value.GetItem()) == sender.side)
            positions.push_back(position);
    if (positions.empty() || engine.MineExposure(Selection(hex, positions)) <= 0)
        return "it sets off mines that cannot attack its units";
    Book& book = BookOf(sender);
    OpenAct(book);
    book.reach.push_back(Reach{hex, 0});
    return nullptr;
}

const char* Referee::AssaultAct(const Sender& sender, HexPos hex)
{
    Control& engine = m_engine;
    if (sender.checked)
    {
        // The attackers stand beside the hex they assault (or, as a group
        // that moved in, in it).
        bool attackers = false;
        for (int i = -1; i < 6 && !attackers; ++i)
        {
            int nx = hex.x, ny = hex.y;
            if (i >= 0 && !engine.Neighbour(DirectionFromIndex(i), hex.x, hex.y, nx, ny))
                continue;
            for (const ListNode<Counter>* n = engine.StackAt(nx, ny).First(); n && !attackers; n = n->next)
                attackers = !n->value.IsWeapon() && !n->value.HasStatus(Counter::Destroyed) &&
                            referee::SideOfUnit(n->value.GetItem()) == sender.side;
        }
        if (!attackers)
            return "no unit of its side stands beside the hex it assaults";
    }
    if (!sender.checked && !sender.roleChecked)
        return nullptr;
    Book& book = BookOf(sender);
    OpenAct(book);
    book.assault = hex;
    book.defenders.clear();
    book.defendingPieces.clear();
    for (const ListNode<Counter>* n = engine.StackAt(hex.x, hex.y).First(); n; n = n->next)
        if (n->value.GetItem())
        {
            book.defenders.push_back(n->value.GetItem()->Id());
            if (n->value.IsWeapon() && !n->value.HasStatus(Counter::Destroyed))
                book.defendingPieces.emplace_back(n->value.GetItem()->Id(), n->value.Strength());
        }
    return nullptr;
}
