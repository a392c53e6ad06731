#pragma once

#include "UnitItem.h"

// A leader: one man with a quality, a picture and personal armour.
class Leader : public UnitItem
{
public:
    using UnitItem::UnitItem;

    // Id, quality, picture, armour (from version 2), name.
    bool Read(std::istream& in, int version, const List<WeaponType>& weapons,
              const List<VehicleType>& vehicles, std::string* error = nullptr) override;
    bool Write(std::ostream& out, int indent) const override;

    int Kind() const override { return KindLeader; }
    bool HasMen() const override { return true; }
    int Strength() const override { return 1; }
    int Quality() const override { return m_quality; }
    void SetQuality(int quality) override { m_quality = quality; }
    int Armor() const override { return m_armor; }
    void SetArmor(int armor) override { m_armor = armor; }
    int Picture() const override { return m_picture; }
    void SetPicture(int picture) override { m_picture = picture; }

private:
    int m_quality = 4;
    int m_picture = 0;
    int m_armor = 0;
};
