#pragma once

#include "UnitItem.h"

// A vehicle of one vehicle type of the order of battle's list, owning one
// weapon item per weapon of its type.
class VehicleUnit : public UnitItem
{
public:
    using UnitItem::UnitItem;
    ~VehicleUnit() override;

    // Id, quality, the name of a vehicle type of the list.
    bool Read(std::istream& in, int version, const List<WeaponType>& weapons,
              const List<VehicleType>& vehicles, std::string* error = nullptr) override;
    bool Write(std::ostream& out, int indent) const override;

    int Kind() const override { return KindVehicle; }
    // This vehicle when the id matches, else one of its weapons.
    Item* FindById(int id) override;
    // The crew of its vehicle type.
    int Strength() const override;
    int Quality() const override { return m_quality; }
    void SetQuality(int quality) override { m_quality = quality; }
    int Picture() const override;
    const VehicleType* GetVehicleType() const override { return m_vehicleType; }
    // Stores the type and, when there is one, takes its name and rebuilds
    // the contents.
    void SetVehicleType(const VehicleType* type) override;
    const List<WeaponUnit*>* Contents() const override { return &m_contents; }

    // The id of the k-th weapon (k from 1) of the vehicle with the given id.
    static int ContentId(int vehicleId, int k) { return -(16 * vehicleId + 1 + k); }

private:
    void ClearContents();
    void RebuildContents();

    int m_quality = 0;
    const VehicleType* m_vehicleType = nullptr;
    List<WeaponUnit*> m_contents;
};
