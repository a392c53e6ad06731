#pragma once

#include "List.h"
#include "String.h"

#include <iosfwd>
#include <string>

#include "FieldBound.h"

class CompoundItem;
class VehicleType;
class WeaponType;

// The kinds of order-of-battle items, as Kind() gives them.
enum ItemKind
{
    KindFormation = -1,
    KindVehicle = 0,
    KindTeam = 1,
    KindLeader = 2,
    KindWeapon = 3,
};

// A node of the order of battle: a formation or a unit. Items are owned by
// pointer (by their formation, a vehicle or the order of battle), so they keep
// their addresses for as long as the tree stands; they cannot be copied.
class Item
{
public:
    // Ids of items read from a file lie in 0 .. kIdLimit - 1; -1 is no id.
    static constexpr int kIdLimit = 1 << 26;

    Item(int nationality, CompoundItem* parent, int id = -1);
    virtual ~Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // 0 Division .. 6 Squad for a formation, 7 for a unit.
    virtual int Level() const = 0;
    // The item's record after its letter, in the given file version: the
    // numbers, then the name as the rest of the line (for a formation also
    // the word "Begin"; its items follow and are read by the order of battle).
    // False when the stream failed, a name matched no data record or the
    // record is malformed; a number outside its bound (ItemBounds) is
    // refused before the name is read, with the reason in error when given.
    virtual bool Read(std::istream& in, int version, const List<WeaponType>& weapons,
                      const List<VehicleType>& vehicles, std::string* error = nullptr) = 0;
    // The item's lines in the order-of-battle file layout, indent levels of
    // four blanks deep. False when the stream failed.
    virtual bool Write(std::ostream& out, int indent) const = 0;

    virtual int Kind() const { return KindFormation; }
    virtual bool IsUnit() const { return false; }
    // This item when the id matches, else the first match below it, depth first.
    virtual Item* FindById(int id);
    const Item* FindById(int id) const { return const_cast<Item*>(this)->FindById(id); }
    virtual void SetNationality(int nationality) { m_nationality = nationality; }
    virtual bool IsCompanyLevel() const { return false; }
    // Appends this item (and, for a formation, those below it) when its name
    // contains the text, compared case-sensitively.
    virtual void CollectByName(const char* text, List<Item*>& result);
    // The largest id of this item and all below it.
    virtual int MaxId() const { return m_id; }
    virtual void SetQuality(int) {}
    virtual void SetArmor(int) {}
    virtual bool HasMen() const { return false; }

    // True when other is this item or lies below it.
    bool Contains(const Item* other) const;

    const String& Name() const { return m_name; }
    void SetName(const String& name) { m_name = name; }
    int Nationality() const { return m_nationality; }
    CompoundItem* Parent() const { return m_parent; }
    int Id() const { return m_id; }

protected:
    // Writes the indentation and, where the nationality differs from the
    // parent's (always at the top), the nationality word and a blank.
    void WriteLineStart(std::ostream& out, int indent) const;
    // Reads the item's id: false on a stream failure or an id outside
    // 0 .. kIdLimit - 1. Ids are set only by reading (and for a vehicle's
    // weapons from the vehicle's id), so that the order of battle's id index
    // stays true.
    bool ReadId(std::istream& in, std::string* error);
    // Reads one number of the record: false on a stream failure or a value
    // outside the bound (the reason, naming the record, goes to error).
    static bool ReadBounded(std::istream& in, const char* record, const FieldBound& bound, int& value,
                            std::string* error);

private:
    String m_name;
    int m_nationality;
    CompoundItem* m_parent;
    int m_id = -1;
};

// The bounds of the numbers of an order-of-battle record, as read and as the
// rules use them. Quality is the 0-7 scale. The rules multiply men and pieces
// (by a weapon's crew, exit, capture and assault values) and add them over
// stacks and sides in int, add armour to protections and multiply qualities
// by strengths: bounds far above any real unit keep every such product and
// sum inside int. A picture is a cell of the unit picture sheets.
struct ItemBounds
{
    static constexpr FieldBound Id{"id", 0, Item::kIdLimit - 1};
    static constexpr FieldBound NextId{"next id", 0, Item::kIdLimit};
    static constexpr FieldBound Men{"men", 0, 999};
    static constexpr FieldBound Pieces{"pieces", 0, 999};
    static constexpr FieldBound Quality{"quality", 0, 7};
    static constexpr FieldBound Picture{"picture", 0, 9999};
    static constexpr FieldBound Armor{"armor", 0, 999};
};

// The quality scale of leaders, teams and vehicles: 0 "X", 1 "F" .. 6 "A",
// 7 "A+", any other value "?".
String QualityLetter(int quality);

// "Vehicle", "Man", "Leader" or "Weapon" for a count of 1, else the plural;
// "Unknown" for any other kind.
String UnitKindCountName(int count, int kind);
