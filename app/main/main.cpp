// The program until the game window exists: it reads the battle named on the
// command line (the demo battle by default) in the game folder, the current
// directory, and prints what it holds.
#include "Counter.h"
#include "GameNames.h"
#include "Item.h"
#include "Logging.h"
#include "Undo.h"
#include "UnitItem.h"
#include "prompt/Prompts.h"
#include "window/Application.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace
{
int SideOf(const Counter& counter)
{
    const UnitItem* item = counter.GetItem();
    return item ? SideOfNationality(item->Nationality()) : -1;
}

void PrintBattle(const Units& battle)
{
    std::printf("%s\n", battle.Title().c_str());
    std::printf("%s, turn %d of %d\n", battle.LongText().c_str(), battle.TurnNumber(), battle.LastTurn());
    std::array<int, 2> onMap{}, scheduled{};
    for (int x = 0; x < battle.Width(); ++x)
        for (int y = 0; y < battle.Height(); ++y)
            for (const ListNode<Counter>* n = battle.StackAt(x, y).First(); n; n = n->next)
                if (IsSide(SideOf(n->value)))
                    ++onMap[static_cast<std::size_t>(SideOf(n->value))];
    for (const ListNode<Reinforcement>* r = battle.Reinforcements().First(); r; r = r->next)
        if (IsSide(r->value.Side()))
            scheduled[static_cast<std::size_t>(r->value.Side())] += r->value.counters.Count();
    for (int side = 0; side < SideCount; ++side)
        std::printf("%s: %d units on the map, %d to arrive\n", SideName(side).c_str(),
                    onMap[static_cast<std::size_t>(side)], scheduled[static_cast<std::size_t>(side)]);
}
// Whether a window system is there to show message boxes on.
bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    // Logging shows its boxes as message boxes when there is a display;
    // without one they go to standard error.
    std::unique_ptr<platform::Application> application;
    if (HasDisplay())
        application = std::make_unique<platform::Application>(argc, argv);
    InitProgramName();
    if (application)
        platform::installPrompts();
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    SetGameHomeDirectory(folder);
    SetLogFolder(folder);
    std::filesystem::remove(ProgramLogPath(), ec);
    std::filesystem::remove(AILogPath(), ec);

    const char* name = argc > 1 ? argv[1] : "demo.scn";
    std::ifstream in(name, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot open %s\n", ProgramFileName(), name);
        std::printf("Torvale: the game window is not built yet.\n");
        return 1;
    }
    Undo battle;
    String error;
    const bool read = ReadIntoFreshEngine(
        battle, [&](Undo& fresh) { return fresh.StartScenario(in, 0); }, &error);
    if (!read)
    {
        std::fprintf(stderr, "%s: %s cannot be read: %s\n", ProgramFileName(), name, error.c_str());
        std::printf("Torvale: the game window is not built yet.\n");
        return 1;
    }
    PrintBattle(battle);
    std::printf("Torvale: the game window is not built yet.\n");
    return 0;
}
