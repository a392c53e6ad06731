#pragma once

#include "Item.h"
#include "List.h"
#include "LoadType.h"
#include "String.h"
#include "VehicleType.h"
#include "WeaponType.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>

class GameFiles;

// The tree of formations and units that can appear on the map, with the
// three data lists the units refer to. It owns its items by pointer, so an
// order of battle can be moved (into a live engine after a fresh read) while
// every item, and every data record an item refers to, keeps its address.
class OrderOfBattle
{
public:
    // Blocks may nest at most this deep.
    static constexpr int kMaxDepth = 64;

    // Reads "Loads.dat", "Weapons.dat" and "Vehicles.dat" from the game folder.
    OrderOfBattle();
    // The same from the given folder; a missing file gives an empty list.
    explicit OrderOfBattle(const GameFiles& folder);
    ~OrderOfBattle();
    OrderOfBattle(const OrderOfBattle&) = delete;
    OrderOfBattle& operator=(const OrderOfBattle&) = delete;
    OrderOfBattle(OrderOfBattle&& other) noexcept;
    OrderOfBattle& operator=(OrderOfBattle&& other) noexcept;

    // Reads the three data files in order, replacing the lists. Call only
    // while no item refers to the lists (the tree is cleared first).
    void ReadDataFiles(const GameFiles& folder);
    void ReadDataFiles(std::istream& loads, std::istream& weapons, std::istream& vehicles);
    // Which data file stopped at a record it could not read, and where; empty
    // when each was read to its end (or is missing).
    const std::string& DataFileError() const { return m_dataFileError; }

    // Deletes the tree; version 2, next id 0; the data lists stay.
    void Clear();

    // Reads an order-of-battle file, after clearing the tree. True when the
    // stream ends between items (also inside a block), and then the version
    // is back to 2. False at the first malformed item: a bad number, a
    // top-level item without its nationality word, a formation without
    // "Begin", a word that is no item letter, an unknown vehicle or weapon
    // name, an id outside 0 .. 2^26 - 1 or one already used, a team's men
    // outside 0 .. Team::kMaxMen or a weapon's pieces outside 0 ..
    // WeaponUnit::kMaxPieces, any other number outside its bound (ItemBounds),
    // or blocks nested deeper than kMaxDepth. The items read before the
    // failure stay. The reason goes to error when given (the stream is left
    // on the line that failed: see LineReached).
    bool Read(std::istream& in, std::string* error = nullptr);
    // The line (from 1) a reader of the stream has reached: where a read that
    // failed stopped. The stream is left at its start.
    static int LineReached(std::istream& in);
    // Writes the tree in the layout the reader takes: the header, then each
    // item on its own line, four blanks per level. False when the stream failed.
    bool Write(std::ostream& out) const;

    // The first item with that id, or null. Ids of a vehicle's weapons are
    // found through the vehicle.
    Item* FindById(int id) const;
    // Empties the result, then collects every item whose name contains the text.
    void FindByName(const char* text, List<Item*>& result) const;
    // The largest id in the tree, -1 when it is empty.
    int MaxId() const;

    int Version() const { return m_version; }
    int NextId() const { return m_nextId; }
    const List<Item*>& Formations() const { return m_formations; }
    const List<LoadType>& Loads() const { return m_loads; }
    const List<WeaponType>& Weapons() const { return m_weapons; }
    const List<VehicleType>& Vehicles() const { return m_vehicles; }

private:
    class Reader;

    bool ReadTree(std::istream& in, std::string& reason);

    void DeleteTree();

    int m_version = 2;
    int m_nextId = 0;
    List<LoadType> m_loads;
    List<WeaponType> m_weapons;
    List<VehicleType> m_vehicles;
    List<Item*> m_formations;
    // Every item read from the file, by id (ids are unique and non-negative).
    std::unordered_map<int, Item*> m_byId;
    std::string m_dataFileError;
};

// A new item of an item letter (D G R B C P Q formations, V S L W units),
// or null for any other letter.
std::unique_ptr<Item> CreateItem(int nationality, char letter, CompoundItem* parent);
