#pragma once

#include "Item.h"

#include <memory>

// A formation: Division (level 0) down to Squad (level 6), owning its items
// in file order.
class CompoundItem : public Item
{
public:
    CompoundItem(int nationality, int level, CompoundItem* parent);
    ~CompoundItem() override;

    int Level() const override { return m_level; }
    // The formation's id and name, then the word "Begin".
    bool Read(std::istream& in, int version, const List<WeaponType>& weapons,
              const List<VehicleType>& vehicles, std::string* error = nullptr) override;
    // The formation line, "Begin", its items one level deeper, "End".
    bool Write(std::ostream& out, int indent) const override;

    Item* FindById(int id) override;
    // Sets the nationality here and on every item below.
    void SetNationality(int nationality) override;
    // No formation above, or the one above is a battalion or higher.
    bool IsCompanyLevel() const override;
    void CollectByName(const char* text, List<Item*>& result) override;
    int MaxId() const override;
    void SetQuality(int quality) override;
    void SetArmor(int armor) override;

    const List<Item*>& Children() const { return m_children; }
    // Takes ownership of an item whose parent is this formation.
    void Append(std::unique_ptr<Item> item);

    // The item letter of a formation level: D G R B C P Q for 0..6.
    static char LevelLetter(int level);

private:
    int m_level;
    List<Item*> m_children;
};
