#pragma once

// The tests of the units layer: a units layer on the small battle data set,
// in a game folder of the test's own.

#include "BattleFixtures.h"
#include "Item.h"
#include "UnitItem.h"
#include "Units.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace battle_fixtures
{

class UnitsFixture : public ::testing::Test
{
protected:
    // The game folder is named after `tag`; with `readBasic` the units are
    // read from the basic scenario before each test.
    explicit UnitsFixture(const std::string& tag, bool readBasic = true) : folder(tag), m_readBasic(readBasic) {}

    void SetUp() override
    {
        InstallBattleData(folder);
        units = std::make_unique<Units>();
        if (!m_readBasic)
            return;
        std::istringstream in(BasicScenario());
        ASSERT_TRUE(units->ReadScenarioFile(in, true)) << units->ReadError();
    }

    Item* ItemOf(int id) { return units->Order().FindById(id); }
    UnitItem* Unit(int id) { return static_cast<UnitItem*>(ItemOf(id)); }

    TempGameFolder folder;
    std::unique_ptr<Units> units;

private:
    bool m_readBasic;
};

}  // namespace battle_fixtures
