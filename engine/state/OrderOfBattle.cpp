/*
 * Owns the tree of formations and units together with the load, weapon and vehicle types they are
 * read against. ReadDataFiles fills the type lists, each reader using the list before it, and must
 * run before Read, which builds the tree and the id index m_byId. FindByName and MaxId walk down
 * from the top-level items in m_formations; FindById tries the index first. Items refer to the
 * type lists, so the tree is deleted before the lists change.
 */
#include "OrderOfBattle.h"

#include "CompoundItem.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Leader.h"
#include "Team.h"
#include "VehicleUnit.h"
#include "WeaponUnit.h"

#include <cstdint>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

OrderOfBattle::OrderOfBattle() : OrderOfBattle(GameFiles::Game())
{
}

OrderOfBattle::OrderOfBattle(const GameFiles& folder)
{
    ReadDataFiles(folder);
}

OrderOfBattle::~OrderOfBattle()
{
    DeleteTree();
}

OrderOfBattle::OrderOfBattle(OrderOfBattle&& other) noexcept
    : m_version(other.m_version), m_nextId(other.m_nextId), m_loads(std::move(other.m_loads)),
      m_weapons(std::move(other.m_weapons)), m_vehicles(std::move(other.m_vehicles)),
      m_formations(std::move(other.m_formations)), m_byId(std::move(other.m_byId)),
      m_dataFileError(std::move(other.m_dataFileError))
{
    // m_byId holds plain pointers to items that now belong to this object, so the source must not
    // keep any; its version and next id go back to the values Clear sets.
    other.m_version = 2;
    other.m_nextId = 0;
    other.m_byId.clear();
}

OrderOfBattle& OrderOfBattle::operator=(OrderOfBattle&& other) noexcept
{
    if (this != &other)
    {
        // The old items refer to the old lists: delete them first.
        DeleteTree();
        m_version = other.m_version;
        m_nextId = other.m_nextId;
        m_loads = std::move(other.m_loads);
        m_weapons = std::move(other.m_weapons);
        m_vehicles = std::move(other.m_vehicles);
        m_formations = std::move(other.m_formations);
        m_byId = std::move(other.m_byId);
        m_dataFileError = std::move(other.m_dataFileError);
        other.m_version = 2;
        other.m_nextId = 0;
        other.m_byId.clear();
    }
    return *this;
}

void OrderOfBattle::ReadDataFiles(const GameFiles& folder)
{
    // A missing file reads as an empty one; one that is there but cannot be
    // read (a folder, a pipe, a device, no permission) is named as such.
    std::string openError;
    // Returns an unopened stream when the name does not resolve, from which the readers get no
    // records. Only the first open problem is kept. The test for "not a regular file" depends on
    // the wording Resolve uses.
    auto open = [&folder, &openError](const char* name) {
        std::ifstream file;
        std::string why;
        if (auto path = folder.Resolve(name, &why))
        {
            file.open(*path, std::ios::binary);
            if (!file.is_open() && openError.empty())
                openError = std::string("data file \"") + name + "\" cannot be opened (no permission to read it?)";
        }
        else if (why.find("not a regular file") != std::string::npos && openError.empty())
            openError = std::string("data file \"") + name + "\" is not a regular file";
        return file;
    };
    std::ifstream loads = open("Loads.dat");
    std::ifstream weapons = open("Weapons.dat");
    std::ifstream vehicles = open("Vehicles.dat");
    ReadDataFiles(loads, weapons, vehicles);
    // Stored after the call because that clears m_dataFileError; an open problem thus replaces a
    // record error.
    if (!openError.empty())
        m_dataFileError = openError;
}

namespace
{
// Empty when the reader of a data file stopped at the file's end; else the
// file, the record that could not be read, why when known, and the line it
// stopped on.
std::string StoppedEarly(std::istream& in, const char* name, int records, const std::string& reason)
{
    if (in.bad())
        return std::string("data file \"") + name + "\" cannot be read";
    // tellg gives -1 while the stream is failed, so the state is cleared first. If only white
    // space is left, the reader stopped at the end and there is nothing to report. Otherwise the
    // position is put back for LineReached. After 12 good records the message names record 13.
    in.clear();
    const std::streampos stop = in.tellg();
    in >> std::ws;
    if (in.eof())
        return {};
    in.clear();
    in.seekg(stop);
    return std::string("data file \"") + name + "\": record " + std::to_string(records + 1) + " cannot be read" +
           (reason.empty() ? std::string() : ": " + reason) + " (at or before line " +
           std::to_string(OrderOfBattle::LineReached(in)) + ")";
}
} // namespace

int OrderOfBattle::LineReached(std::istream& in)
{
    in.clear();
    const std::streampos stop = in.tellg();
    int line = 1;
    if (stop != std::streampos(-1) && in.seekg(0))
        for (std::streamoff i = 0; i < static_cast<std::streamoff>(stop) && in.good(); ++i)
            if (in.get() == '\n')
                ++line;
    in.clear();
    in.seekg(0);
    return line;
}

void OrderOfBattle::ReadDataFiles(std::istream& loads, std::istream& weapons, std::istream& vehicles)
{
    Clear();
    m_vehicles.Clear();
    m_weapons.Clear();
    m_loads.Clear();
    m_dataFileError.clear();
    // The first damaged file is named: the later ones miss what it lost.
    auto note = [this](std::string error) {
        if (m_dataFileError.empty())
            m_dataFileError = std::move(error);
    };
    std::string reason;
    const int loadCount = ReadLoadTypes(loads, m_loads, &reason);
    note(StoppedEarly(loads, "Loads.dat", loadCount, reason));
    // Emptied so that a reason from the loads cannot be shown for the weapons.
    reason.clear();
    const int weaponCount = ReadWeaponTypes(weapons, m_loads, m_weapons, &reason);
    note(StoppedEarly(weapons, "Weapons.dat", weaponCount, reason));
    reason.clear();
    const int vehicleCount = ReadVehicleTypes(vehicles, m_weapons, m_vehicles, &reason);
    note(StoppedEarly(vehicles, "Vehicles.dat", vehicleCount, reason));
}

void OrderOfBattle::DeleteTree()
{
    // Only the top-level items are deleted directly; nested ones were handed to their parent by
    // unique_ptr in ReadTree.
    for (ListNode<Item*>* n = m_formations.First(); n; n = n->next)
        delete n->value;
    m_formations.Clear();
    m_byId.clear();
}

void OrderOfBattle::Clear()
{
    DeleteTree();
    m_version = 2;
    m_nextId = 0;
}

// On failure the items read before the refused one stay in the tree.
bool OrderOfBattle::Read(std::istream& in, std::string* error)
{
    Clear();
    std::string reason;
    const bool ok = ReadTree(in, reason);
    if (!ok && error)
        *error = reason.empty() ? "a malformed item" : reason;
    return ok;
}

// Tracks open blocks with a stack instead of recursion. An item starts with a nationality and a
// letter; inside a block the nationality may be left out and is then the parent's. End closes the
// innermost block and has no such meaning at top level.
bool OrderOfBattle::ReadTree(std::istream& in, std::string& reason)
{
    int version = 0;
    int nextId = 0;
    if (!(in >> version >> nextId))
    {
        reason = "the header (version and next id) is missing";
        return false;
    }
    if (!CheckFieldBound(ItemBounds::NextId, nextId, &reason))
        return false;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    m_version = version;
    m_nextId = nextId;

    // The formations whose blocks are open, innermost last.
    std::vector<CompoundItem*> open;
    String word;
    for (;;)
    {
        // The stream ending between items (also inside a block) ends the file.
        if (!word.ReadWord(in))
            break;
        CompoundItem* parent = open.empty() ? nullptr : open.back();
        int nationality = -1;
        if (parent)
        {
            if (word == "End")
            {
                open.pop_back();
                continue;
            }
            nationality = NationalityFromName(word);
            if (nationality >= 0)
            {
                if (!word.ReadWord(in))
                    return false;
            }
            else
            {
                nationality = parent->Nationality();
            }
        }
        else
        {
            nationality = NationalityFromName(word);
            if (nationality < 0)
            {
                reason = std::string("a top-level item starts with \"") + word.c_str() + "\", not a nationality";
                return false;
            }
            if (!word.ReadWord(in))
                return false;
        }
        // A word longer than one character never reaches CreateItem, so "DX" is not taken for D.
        std::unique_ptr<Item> item = word.Length() == 1 ? CreateItem(nationality, word.c_str()[0], parent) : nullptr;
        if (!item)
        {
            reason = std::string("\"") + word.c_str() + "\" is no item letter";
            return false;
        }
        if (!item->Read(in, m_version, m_weapons, m_vehicles, &reason))
            return false;
        const bool formation = !item->IsUnit();
        // Checked while item still owns the object, so a refused one is destroyed on return and
        // neither tree nor index has seen it.
        if (m_byId.count(item->Id()))
        {
            reason = "id " + std::to_string(item->Id()) + " is used twice";
            return false;
        }
        // Only formations are limited, since only they open a block; a unit may still stand in the
        // deepest one.
        if (formation && open.size() >= static_cast<std::size_t>(kMaxDepth))
        {
            reason = "blocks nest deeper than " + std::to_string(kMaxDepth);
            return false;
        }
        Item* added = item.get();
        m_byId.emplace(added->Id(), added);
        if (parent)
            parent->Append(std::move(item));
        else
            m_formations.Append(item.release());
        // The cast relies on each item that is no unit being a CompoundItem, as CreateItem builds
        // for D, G, R, B, C, P and Q.
        if (formation)
            open.push_back(static_cast<CompoundItem*>(added));
    }
    // The file's own version matters only while its items are read; Write puts out version 2
    // whatever was read.
    m_version = 2;
    return true;
}

bool OrderOfBattle::Write(std::ostream& out) const
{
    out << 2 << ' ' << m_nextId << '\n';
    for (ListNode<Item*>* n = m_formations.First(); n; n = n->next)
        if (!n->value->Write(out, 0))
            return false;
    return static_cast<bool>(out);
}

Item* OrderOfBattle::FindById(int id) const
{
    if (auto found = m_byId.find(id); found != m_byId.end())
        return found->second;
    // A vehicle's k-th weapon has the id -(16 * vehicle id + 1 + k), k 1..16.
    if (id <= -2)
    {
        // For vehicle 5 the ids run from -82 (k = 1) to -97 (k = 16): (82 - 2) / 16 and (97 - 2) /
        // 16 both give 5. The 64-bit step keeps the negation of the lowest int from overflowing.
        const std::int64_t vehicleId = (-static_cast<std::int64_t>(id) - 2) / 16;
        if (auto vehicle = m_byId.find(static_cast<int>(vehicleId));
            vehicleId < Item::kIdLimit && vehicle != m_byId.end())
            if (Item* found = vehicle->second->FindById(id))
                return found;
    }
    // Items placed in the tree other than by reading are not in the index.
    for (ListNode<Item*>* n = m_formations.First(); n; n = n->next)
        if (Item* found = n->value->FindById(id))
            return found;
    return nullptr;
}

void OrderOfBattle::FindByName(const char* text, List<Item*>& result) const
{
    result.Clear();
    for (ListNode<Item*>* n = m_formations.First(); n; n = n->next)
        n->value->CollectByName(text, result);
}

// Asks the tree and not the index, so items placed without reading count too; an empty tree gives
// -1.
int OrderOfBattle::MaxId() const
{
    int id = -1;
    for (ListNode<Item*>* n = m_formations.First(); n; n = n->next)
    {
        const int below = n->value->MaxId();
        if (below > id)
            id = below;
    }
    return id;
}

// The new item is told its parent but not attached; ReadTree appends it once it has been read and
// checked. The numbers 0 to 6 tell the formations apart, in the order D, G, R, B, C, P, Q. An
// unknown letter gives null, which the caller must test.
std::unique_ptr<Item> CreateItem(int nationality, char letter, CompoundItem* parent)
{
    switch (letter)
    {
    case 'D':
        return std::make_unique<CompoundItem>(nationality, 0, parent);
    case 'G':
        return std::make_unique<CompoundItem>(nationality, 1, parent);
    case 'R':
        return std::make_unique<CompoundItem>(nationality, 2, parent);
    case 'B':
        return std::make_unique<CompoundItem>(nationality, 3, parent);
    case 'C':
        return std::make_unique<CompoundItem>(nationality, 4, parent);
    case 'P':
        return std::make_unique<CompoundItem>(nationality, 5, parent);
    case 'Q':
        return std::make_unique<CompoundItem>(nationality, 6, parent);
    case 'V':
        return std::make_unique<VehicleUnit>(nationality, parent);
    case 'S':
        return std::make_unique<Team>(nationality, parent);
    case 'L':
        return std::make_unique<Leader>(nationality, parent);
    case 'W':
        return std::make_unique<WeaponUnit>(nationality, parent);
    default:
        return nullptr;
    }
}
