#pragma once

#include "UnitItem.h"

// A number of weapons of one weapon type of the order of battle's list.
class WeaponUnit : public UnitItem
{
public:
    using UnitItem::UnitItem;

    // The most pieces a weapon record may hold. The rules multiply pieces by
    // the weapon's crew and exit values and add them over stacks in int: a
    // bound far above any real unit keeps every such product and sum inside it.
    static constexpr int kMaxPieces = ItemBounds::Pieces.high;

    // Id, count, the name of a weapon type of the list.
    bool Read(std::istream& in, int version, const List<WeaponType>& weapons,
              const List<VehicleType>& vehicles, std::string* error = nullptr) override;
    bool Write(std::ostream& out, int indent) const override;

    int Kind() const override { return KindWeapon; }
    int Strength() const override { return m_count; }
    void SetStrength(int count) override { m_count = count; }
    // The weapon's picture in the weapon sheets.
    int Picture() const override;
    const WeaponType* GetWeaponType() const override { return m_weaponType; }
    // Stores the type and, when there is one, takes its name.
    void SetWeaponType(const WeaponType* type) override;

private:
    int m_count = 1;
    const WeaponType* m_weaponType = nullptr;
};
