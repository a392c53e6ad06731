/*
 * Shows two trees of formations, one per side, with their strength counts. The constructor has the
 * engine count all forces once into m_table; OnInitDialog then loads the level pictures, labels
 * the trees and lets AddFormation descend from each top formation, looking up counts by item id.
 * The numbers are those at construction and do not follow later changes in the engine.
 */
#include "StrengthDialog.h"

#include "CompoundItem.h"
#include "Dib.h"
#include "Drawing.h"
#include "GameFiles.h"
#include "GameNames.h"
#include "Item.h"
#include "Logging.h"
#include "Units.h"

#include "controls/Static.h"
#include "gdi/Bitmap.h"

namespace
{
// The formation pictures: one 18 x 12 image per level, white transparent.
constexpr int kImageWidth = 18;
constexpr int kImageHeight = 12;
const char* const kOrgsBitmap = "resources/Orgs.bmp";

bool AnyCount(const StrengthDialog::Counts& counts)
{
    for (int c : counts)
        if (c != 0)
            return true;
    return false;
}
} // namespace

StrengthDialog::StrengthDialog(platform::Window* owner, const Units& engine)
    : platform::Dialog(kTemplate, owner), m_engine(engine)
{
    // Filled here, before the window exists, so CountsOf can answer as soon as the dialog is
    // constructed.
    m_engine.CountForces(m_table);
    m_trees[0].attach(*this, kTree0);
    m_trees[1].attach(*this, kTree1);
}

StrengthDialog::~StrengthDialog() = default;

StrengthDialog::Counts StrengthDialog::CountsOf(int id) const
{
    // An id outside the table yields all-zero counts, which AddFormation treats as a formation
    // without strength.
    if (id < 0 || static_cast<std::size_t>(id) >= m_table.size())
        return Counts{};
    return m_table[static_cast<std::size_t>(id)];
}

std::string StrengthDialog::FormationText(const Item& formation, const Counts& counts)
{
    std::string text = formation.Name().c_str();
    if (!AnyCount(counts))
        return text;
    // Vehicles, men, leaders and weapons: the kind numbers 0 to 3.
    text += " (";
    // Kinds with a zero count are left out, so the comma depends on whether something was written,
    // not on the kind number. Counts 0, 120, 2, 0 give two parts, "120 ..." and "2 ...", with one
    // comma between them.
    bool first = true;
    for (int kind = 0; kind < 4; ++kind)
    {
        const int n = counts[static_cast<std::size_t>(kind)];
        if (n == 0)
            continue;
        if (!first)
            text += ", ";
        first = false;
        text += std::to_string(n) + " " + UnitKindCountName(n, kind).c_str();
    }
    return text + ")";
}

void StrengthDialog::AddFormation(platform::TreeCtrl& tree, const Item* item, platform::TreeItem parent)
{
    // Single units end the descent; they appear only through the counts of their formations.
    if (!item || item->IsUnit())
        return;
    const Counts counts = CountsOf(item->Id());
    // A formation without strength is dropped together with everything below it; its children are
    // not looked at.
    if (!AnyCount(counts))
        return;
    const int level = item->Level();
    // The level serves as picture number for both the normal and the selected state, so the
    // strip's images must be in level order.
    const platform::TreeItem line = tree.insertItem(FormationText(*item, counts), level, level, parent);
    if (!line)
        return;
    if (const auto* formation = dynamic_cast<const CompoundItem*>(item))
        for (const ListNode<Item*>* n = formation->Children().First(); n; n = n->next)
            AddFormation(tree, n->value, line);
}

bool StrengthDialog::OnInitDialog()
{
    m_images = platform::ImageList(kImageWidth, kImageHeight, platform::RGB(255, 255, 255));
    platform::Bitmap strip;
    if (GameFiles::Game().Exists(kOrgsBitmap))
    {
        const Dib dib(kOrgsBitmap);
        if (!dib.IsEmpty())
            CreateBitmapFromDib(strip, dib);
    }
    // The null test comes first, so a strip that failed to load is never added. The trees are
    // still filled, just without pictures.
    if (strip.isNull() || m_images.addStrip(strip) < 0)
        LogMessage(LOG_TO_PROGRAM, false, LOG_WARNING, ID_NOT_FOUND, __FILE__, __LINE__,
                   "StrengthDialog::OnInitDialog",
                   "%s is missing or unreadable: the strength trees have no pictures", kOrgsBitmap);
    for (int side = 0; side < 2; ++side)
    {
        platform::TreeCtrl& tree = m_trees[side];
        tree.deleteAllItems();
        tree.setImageList(m_images);
        platform::Static(*this, side == 0 ? kLabel0 : kLabel1)
            .setText(std::string(SideName(side).c_str()) + " Strength");
    }
    for (const ListNode<Item*>* n = m_engine.Order().Formations().First(); n; n = n->next)
    {
        const Item* item = n->value;
        // Side and fog are tested only for top formations; everything below goes into the same
        // tree as its top formation.
        const int side = SideOfNationality(item->Nationality());
        if (!IsSide(side) || m_engine.IsAIFog(side))
            continue;
        AddFormation(m_trees[side], item, platform::TVI_ROOT);
    }
    // Expands the top lines only, once their children exist; deeper levels stay closed.
    for (platform::TreeCtrl& tree : m_trees)
        for (platform::TreeItem root = tree.getRootItem(); root; root = tree.getNextSiblingItem(root))
            tree.expand(root);
    centerOnOwner();
    return true;
}
