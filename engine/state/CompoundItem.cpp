/*
 * Keeps one formation of an item tree and passes questions and changes on to its children, which
 * answer the same calls in turn. Read takes only the heading up to "Begin"; the children arrive
 * later through Append. They are owned through plain pointers, so the destructor deletes them and
 * thereby the whole tree below.
 */
#include "CompoundItem.h"

#include "RecordText.h"

#include <cassert>
#include <istream>
#include <ostream>

CompoundItem::CompoundItem(int nationality, int level, CompoundItem* parent) : Item(nationality, parent), m_level(level)
{
}

CompoundItem::~CompoundItem()
{
    for (ListNode<Item*>* n = m_children.First(); n; n = n->next)
        delete n->value;
}

bool CompoundItem::Read(std::istream& in, int, const List<WeaponType>&, const List<VehicleType>&, std::string* error)
{
    String name;
    String word;
    if (!ReadId(in, error) || !RecordText::ReadName(in, name) || !word.ReadWord(in) || word != "Begin")
        return false;
    // Set only after "Begin" was seen: a broken heading leaves the old name.
    SetName(name);
    return true;
}

bool CompoundItem::Write(std::ostream& out, int indent) const
{
    WriteLineStart(out, indent);
    out << LevelLetter(m_level) << ' ' << Id() << ' ' << Name() << '\n';
    // One step deeper than indent, so that at indent 0 "Begin" and "End" stand four blanks in.
    for (int i = 0; i <= indent; ++i)
        out << "    ";
    out << "Begin\n";
    for (ListNode<Item*>* n = m_children.First(); n; n = n->next)
        if (!n->value->Write(out, indent + 1))
            return false;
    for (int i = 0; i <= indent; ++i)
        out << "    ";
    out << "End\n";
    return static_cast<bool>(out);
}

Item* CompoundItem::FindById(int id)
{
    if (Id() == id)
        return this;
    // Depth first in file order; with duplicate ids the first one met wins.
    for (ListNode<Item*>* n = m_children.First(); n; n = n->next)
        if (Item* found = n->value->FindById(id))
            return found;
    return nullptr;
}

void CompoundItem::SetNationality(int nationality)
{
    Item::SetNationality(nationality);
    for (ListNode<Item*>* n = m_children.First(); n; n = n->next)
        n->value->SetNationality(nationality);
}

bool CompoundItem::IsCompanyLevel() const
{
    // Lower numbers are higher formations: a parent at level 3 gives true, one at level 4 false.
    return !Parent() || Parent()->Level() <= 3;
}

void CompoundItem::CollectByName(const char* text, List<Item*>& result)
{
    Item::CollectByName(text, result);
    for (ListNode<Item*>* n = m_children.First(); n; n = n->next)
        n->value->CollectByName(text, result);
}

int CompoundItem::MaxId() const
{
    int id = Id();
    for (ListNode<Item*>* n = m_children.First(); n; n = n->next)
    {
        const int below = n->value->MaxId();
        if (below > id)
            id = below;
    }
    return id;
}

void CompoundItem::SetQuality(int quality)
{
    for (ListNode<Item*>* n = m_children.First(); n; n = n->next)
        n->value->SetQuality(quality);
}

void CompoundItem::SetArmor(int armor)
{
    for (ListNode<Item*>* n = m_children.First(); n; n = n->next)
        n->value->SetArmor(armor);
}

void CompoundItem::Append(std::unique_ptr<Item> item)
{
    assert(item && item->Parent() == this);
    // The list takes the bare pointer, and from here the destructor answers for it.
    m_children.Append(item.release());
}

char CompoundItem::LevelLetter(int level)
{
    static const char kLetters[] = "DGRBCPQ";
    return level >= 0 && level <= 6 ? kLetters[level] : '?';
}
