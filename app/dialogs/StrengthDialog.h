#pragma once

#include "controls/ImageList.h"
#include "controls/TreeCtrl.h"
#include "window/Dialog.h"

#include <array>
#include <string>
#include <vector>

class Item;
class Units;

// The strength of both sides as two trees of formations ("StrengthDialog"):
// side 0 in tree 102 under label 104, side 1 in tree 101 under label 103.
// Each formation shows its name and the vehicles, men, leaders and weapons
// counted below it; a formation with nothing counted is left out with all
// below it, and so is every formation of a side the computer plays under
// fog of war.
class StrengthDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "StrengthDialog";
    static constexpr int kTree0 = 102;
    static constexpr int kTree1 = 101;
    static constexpr int kLabel0 = 104;
    static constexpr int kLabel1 = 103;

    using Counts = std::array<int, 4>;

    // The forces are counted now. The engine is not owned and must outlive
    // the dialog.
    StrengthDialog(platform::Window* owner, const Units& engine);
    ~StrengthDialog() override;

    // The counts of an order-of-battle id; all zero for an id outside the
    // table (an item whose id the table does not reach counts nothing).
    Counts CountsOf(int id) const;
    // A formation's line: its name, then " (" and the non-zero counts
    // separated by ", " and ")".
    static std::string FormationText(const Item& formation, const Counts& counts);

    bool OnInitDialog() override;

private:
    void AddFormation(platform::TreeCtrl& tree, const Item* item, platform::TreeItem parent);

    const Units& m_engine;
    std::vector<Counts> m_table;
    platform::TreeCtrl m_trees[2];
    platform::ImageList m_images;
};
