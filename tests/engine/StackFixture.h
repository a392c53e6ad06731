#pragma once

// What the small test engines share: counters and stacks built from short
// descriptions ("team.p=3 mortar truck"), items found by the test's own short
// names, stacks read back as text, and map files written by the tests. Each
// engine brings its own data records, names and status letters.

#include "Counter.h"
#include "Direction.h"
#include "Item.h"
#include "List.h"
#include "Map.h"
#include "OrderOfBattle.h"
#include "UnitItem.h"
#include "WeaponUnit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace stackfixture
{

// A test's short names of the items of its order of battle, by item id.
using ItemIds = std::map<std::string, int>;

// The counter statuses a test names by one letter.
using StatusLetters = std::map<char, std::uint32_t>;

// The letters every test engine reads alike (d destroyed, h hidden, p pinned,
// m demoralized, x disrupted, g on ground, c charging, s set up) with the
// engine's own.
inline StatusLetters WithCommonStatuses(std::initializer_list<StatusLetters::value_type> own)
{
    StatusLetters letters = {
        {'d', Counter::Destroyed},   {'h', Counter::Hidden},    {'p', Counter::Pinned},
        {'m', Counter::Demoralized}, {'x', Counter::Disrupted}, {'g', Counter::OnGround},
        {'c', Counter::Charging},    {'s', Counter::SetUp},
    };
    for (const auto& letter : own)
        letters[letter.first] = letter.second;
    return letters;
}

// The unit item of a short name; "tank/2" is the second weapon of the
// vehicle item "tank".
inline UnitItem* FindUnit(const OrderOfBattle& order, const ItemIds& ids, const std::string& name)
{
    const std::size_t slash = name.find('/');
    auto it = ids.find(name.substr(0, slash));
    if (it == ids.end())
        throw std::runtime_error("no test item " + name);
    Item* item = order.FindById(it->second);
    if (!item || !item->IsUnit())
        throw std::runtime_error("test item is no unit: " + name);
    UnitItem* unit = static_cast<UnitItem*>(item);
    if (slash == std::string::npos)
        return unit;
    const List<WeaponUnit*>* contents = unit->Contents();
    const int n = std::stoi(name.substr(slash + 1));
    const ListNode<WeaponUnit*>* weapon = contents && n >= 1 ? contents->FindNth(n) : nullptr;
    if (!weapon)
        throw std::runtime_error("no vehicle weapon " + name);
    return weapon->value;
}

// The short name of an item, or null when the test has none for it.
inline const char* FindName(const ItemIds& ids, const UnitItem* item)
{
    for (const auto& [name, id] : ids)
        if (item && item->Id() == id)
            return name.c_str();
    return nullptr;
}

// A counter from a description: an item name, then any of ".flags" (status
// letters), "=strength", "#load index", "%condition", "$spent", "^facing".
inline Counter ParseCounter(const std::string& wanted,
                            const std::function<UnitItem*(const std::string&)>& unit,
                            const StatusLetters& statuses)
{
    static const char* const marks = ".=#%$^";
    std::size_t end = wanted.find_first_of(marks);
    Counter c(unit(wanted.substr(0, end)));
    while (end != std::string::npos)
    {
        const char kind = wanted[end];
        const std::size_t next = wanted.find_first_of(marks, end + 1);
        const std::string arg =
            wanted.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
        if (kind == '.')
        {
            for (char f : arg)
            {
                auto status = statuses.find(f);
                if (status == statuses.end())
                    throw std::runtime_error(std::string("no test status ") + f);
                c.SetStatus(status->second);
            }
        }
        else
        {
            const int value = std::stoi(arg);
            if (kind == '=')
                c.SetStrength(value);
            else if (kind == '#')
                c.SetLoadIndex(value);
            else if (kind == '%')
                c.SetCondition(value);
            else if (kind == '$')
                c.SetSpent(value);
            else
                c.SetFacing(Direction(value));
        }
        end = next;
    }
    return c;
}

// One hexside layer of a map file: its letter, then one row per map row of
// 32 + direction mask characters.
using SideLayer = std::pair<char, std::vector<std::string>>;

// The text of a full map file: terrain rows (one map file letter per hex),
// level rows (one digit per hex; rows not given are level 0), the hexside
// layers in the order given, metres per level in steps of `step`.
inline std::string MapFileText(const std::vector<std::string>& terrain,
                               const std::vector<std::string>& levels,
                               const std::vector<SideLayer>& layers = {}, int step = 10)
{
    const std::size_t height = terrain.size();
    const std::size_t width = height > 0 ? terrain[0].size() : 0;
    std::ostringstream out;
    out << "1 " << width << ' ' << height << " 0\n";
    for (int level = 0; level < Map::LevelCount; ++level)
        out << level * step << ' ';
    out << "-1\n0 0\n";
    for (const std::string& row : terrain)
        out << row << '\n';
    for (std::size_t y = 0; y < height; ++y)
        out << (y < levels.size() ? levels[y] : std::string(width, '0')) << '\n';
    for (const SideLayer& layer : layers)
    {
        out << layer.first << '\n';
        for (const std::string& row : layer.second)
            out << row << '\n';
    }
    out << "x\n";
    return out.str();
}

// An engine layer with what every test engine has: fog of war per side under
// the test's control, its visibility, and stacks built from descriptions
// with the engine's item names and status letters.
template <class Layer> class StackEngine : public Layer
{
public:
    using Node = ListNode<Counter>;

    StackEngine(const ItemIds& ids, StatusLetters statuses) : m_ids(&ids), m_statuses(std::move(statuses)) {}

    bool IsAIFog(int side) const override
    {
        return side == 0 || side == 1 ? fog[static_cast<std::size_t>(side)] : false;
    }
    void SetVisibility(int visibility) { this->m_visibility = visibility; }

    // The unit item of a short name ("tank/2": the tank's second weapon).
    UnitItem* Unit(const std::string& name) const { return FindUnit(this->Order(), *m_ids, name); }

    // A counter from a description (see ParseCounter).
    Counter MakeCounter(const std::string& wanted) const
    {
        return ParseCounter(
            wanted, [this](const std::string& name) { return Unit(name); }, m_statuses);
    }

    // Replaces the stack of (x, y) with the counters of a blank-separated
    // list of descriptions, top first.
    List<Counter>& Put(int x, int y, const std::string& layout)
    {
        List<Counter>& stack = this->StackAt(x, y);
        stack.Clear();
        std::istringstream words(layout);
        std::string word;
        while (words >> word)
            stack.Append(MakeCounter(word));
        return stack;
    }

    // The node at a 1-based position of a stack; null beyond it.
    Node* NodeAt(int x, int y, int position) const
    {
        Node* n = this->StackAt(x, y).First();
        for (int i = 1; n && i < position; ++i)
            n = n->next;
        return n;
    }

    // The short name of an item, "?" when the test has none.
    std::string TestName(const UnitItem* item) const
    {
        const char* name = FindName(*m_ids, item);
        return name ? name : "?";
    }

    // The short name of a counter's item, then "=strength".
    std::string NameAndStrength(const Counter& c) const
    {
        std::string text = TestName(c.GetItem());
        text += '=';
        text += std::to_string(c.Strength());
        return text;
    }

    // The counters of a stack, top first, each as the given text, blank-separated.
    std::string StackText(int x, int y, const std::function<std::string(const Counter&)>& text) const
    {
        std::string out;
        for (const Node* n = this->StackAt(x, y).First(); n; n = n->next)
        {
            if (n != this->StackAt(x, y).First())
                out += ' ';
            out += text(n->value);
        }
        return out;
    }

    // The short names of a stack, top first, blank-separated.
    std::string Names(int x, int y) const
    {
        return StackText(x, y, [this](const Counter& c) { return TestName(c.GetItem()); });
    }

    std::array<bool, 2> fog{false, false};

protected:
    // Reads the data records and the order of battle from texts.
    bool ReadRecords(const char* loads, const char* weapons, const char* vehicles, const char* order)
    {
        std::istringstream loadsIn(loads), weaponsIn(weapons), vehiclesIn(vehicles);
        this->Order().ReadDataFiles(loadsIn, weaponsIn, vehiclesIn);
        std::istringstream orderIn(order);
        return this->Order().Read(orderIn);
    }

    // Reads the data records, the order of battle and the map from texts,
    // then sizes every grid by a Load with no file names. What failed first,
    // or null when all went well.
    const char* ReadBattle(const char* loads, const char* weapons, const char* vehicles, const char* order,
                           const std::string& mapText)
    {
        if (!ReadRecords(loads, weapons, vehicles, order))
            return "test order of battle not read";
        std::istringstream map(mapText);
        if (!this->Map::Read(map))
            return "test map not read";
        if (!this->Load())
            return "test engine not loaded";
        return nullptr;
    }

private:
    const ItemIds* m_ids;
    StatusLetters m_statuses;
};

} // namespace stackfixture
