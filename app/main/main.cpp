// The program until the game window exists: the application starts up (its
// command line, settings key, game folder and logs), and in place of the
// window the battle the command line names (the demo battle by default) is
// read from the game folder, the current directory, and printed. At exit a
// campaign battle goes back to the campaign launcher.
#include "Application.h"
#include "Counter.h"
#include "EditionIdentity.h"
#include "GameFiles.h"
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
#include <fstream>
#include <memory>
#include <string>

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

// What stands in for the main window: reads the start file and prints it.
// False, with the reason on standard error, when the command line was bad or
// the file cannot be read.
bool PrintStartBattle(const Application& application, const StartValues& start)
{
    const char* program = ProgramFileName();
    if (!application.CommandLineProblems().empty())
    {
        for (const std::string& problem : application.CommandLineProblems())
            std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
        return false;
    }
    // A campaign battle's file is named without its ".btc".
    std::string name = start.scenarioName.Length() > 0 ? start.scenarioName.c_str() : "demo.scn";
    if (start.campaign && start.scenarioName.Length() > 0)
        name += ".btc";
    std::string error;
    const auto path = GameFiles::Game().Resolve(name, &error);
    if (!path)
    {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", program, name.c_str(), error.c_str());
        return false;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot open %s\n", program, name.c_str());
        return false;
    }
    Undo battle;
    String readError;
    const bool read = ReadIntoFreshEngine(
        battle,
        [&](Undo& fresh)
        { return start.openAsBattle ? fresh.ReadBattleFile(in) : fresh.StartScenario(in, 0); },
        &readError);
    if (!read)
    {
        std::fprintf(stderr, "%s: %s cannot be read: %s\n", program, name.c_str(), readError.c_str());
        return false;
    }
    PrintBattle(battle);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // The command line belongs to the game: it is taken before anything else
    // and the window system sees none of it.
    Application application(Application::StartupOf(argc, argv));

    // Logging shows its boxes as message boxes when there is a display;
    // without one they go to standard error.
    std::unique_ptr<platform::Application> windowSystem;
    int windowArgc = 1;
    char* windowArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    if (HasDisplay() && windowArgv[0])
    {
        windowSystem = std::make_unique<platform::Application>(windowArgc, windowArgv);
        platform::installPrompts();
    }

    const bool started = application.InitInstance([&](const StartValues& start)
                                                  { return PrintStartBattle(application, start); });
    std::printf("%s: the game window is not built yet.\n", Edition().title);
    return application.ExitInstance(started ? 0 : 1);
}
