#pragma once

#include "UnitItem.h"

// A team of men with a quality, a picture and personal armour.
class Team : public UnitItem
{
public:
    using UnitItem::UnitItem;

    // The most men a team's record may hold. The rules multiply a team's men
    // (by a weapon's crew, exit and capture values, assault values) and add
    // them over stacks and sides in int: a bound far above any real team
    // keeps every such product and sum inside it.
    static constexpr int kMaxMen = ItemBounds::Men.high;

    // Id, men, quality, picture, armour (from version 2), name.
    bool Read(std::istream& in, int version, const List<WeaponType>& weapons,
              const List<VehicleType>& vehicles, std::string* error = nullptr) override;
    bool Write(std::ostream& out, int indent) const override;

    int Kind() const override { return KindTeam; }
    bool HasMen() const override { return true; }
    int Strength() const override { return m_men; }
    void SetStrength(int men) override { m_men = men; }
    int Quality() const override { return m_quality; }
    void SetQuality(int quality) override { m_quality = quality; }
    int Armor() const override { return m_armor; }
    void SetArmor(int armor) override { m_armor = armor; }
    int Picture() const override { return m_picture; }
    void SetPicture(int picture) override { m_picture = picture; }

private:
    int m_men = 1;
    int m_quality = 4;
    int m_picture = 0;
    int m_armor = 0;
};
