#pragma once

#include "OrgTree.h"
#include "Player.h"

#include "List.h"

#include <array>

class Item;

// The organisations of a side in a roster dialog, over the organisation
// tree: each formation shows the number of the player it is assigned to,
// the 1-based position in its side's roster of the first player whose list
// holds exactly that formation, or no picture when nobody holds it. The
// pictures are the numbered icons of the "Players" strip; the top line
// shows icon 1.
class PlayerTree : public OrgTree
{
public:
    static constexpr const char* kCaption = "Available Organizations";
    static constexpr const char* kStrip = "Players";

    // Neither the formations nor the rosters are owned; both must outlive
    // the tree's use of them.
    PlayerTree(const List<Item*>* formations, const std::array<List<Player>, 2>* rosters);
    ~PlayerTree() override;

    // The numbered icons of the strip (18 x 12, white transparent).
    void CreatePlayerImages();
    // Fills the tree, its top line with icon 1.
    void BuildWithNumbers();
    // Sets every line's picture again from the rosters (after assignments changed).
    void Renumber();

    int ImageIndex(const Item* item) const override;
    // The position (from 1) of the first player of the side whose list holds
    // the item; 0 when none does.
    static int HolderPosition(const std::array<List<Player>, 2>& rosters, const Item* item);
    // The number of numbered icons (player positions that have a picture).
    int NumberedIcons() const { return m_numberedIcons; }

private:
    void Renumber(platform::TreeItem line);

    const std::array<List<Player>, 2>* m_rosters;
    int m_numberedIcons = 0;
};
