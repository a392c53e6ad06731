// The remote-message dispatcher of the play-mode layer on arbitrary bytes,
// on the demo battle in an offscreen window: no receiver may read or index
// out of range, a message a receiver refuses must leave the battle exactly
// as it was, and the sender-role check must answer for any text and sender.
// The first byte picks the sender and the mode; the rest up to the first
// NUL is the message, as a session frame ends at it.
#include "ModemMenu.h"

#include "Control.h"
#include "GameFiles.h"
#include "Logging.h"
#include "sound/VirtualOutput.h"
#include "window/Application.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

class FuzzWindow : public ModemMenu
{
public:
    void SetMode(int mode) { m_mode = mode; }
    void SetLocalSide(int side) { m_localSide = side; }
    bool refused = false;
    void ContinueReplay(int) override {}
    void OnReplayReadError() override { refused = true; }
    bool NextPhase(bool) override { return true; }
};

std::string BattleText(Control& engine)
{
    std::ostringstream out;
    if (!engine.WriteBattleFile(out))
        std::abort();
    return out.str();
}

struct Harness
{
    Harness()
    {
        platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
        platform::ensureApplication();
        GameFiles::SetGameFolder(std::filesystem::path(TORVALE_SOURCE_DIR) / "data" / "demo");
        // Boxes (the timer's, the roster's) are answered at once.
        SetPromptFunction([](const char*, const char*, unsigned) { return static_cast<int>(IDOK); });
        SetLogPaths("", "", "");
        window = std::make_unique<FuzzWindow>();
        const auto path = GameFiles::Game().Resolve("demo.scn");
        if (!path)
            std::abort();
        std::ifstream in(*path, std::ios::binary);
        const std::uint32_t rules = window->Engine().RuleFlags();
        if (!ReadIntoFreshEngine(window->Engine(), [&](Control& fresh) { return fresh.StartScenario(in, rules); }))
            std::abort();
        // The text a battle read back writes is the one each input starts from.
        battle = BattleText(window->Engine());
        Restore();
        battle = BattleText(window->Engine());
    }

    // The demo battle again, as every input starts from it.
    void Restore()
    {
        std::istringstream in(battle);
        if (!ReadIntoFreshEngine(window->Engine(), [&](Control& fresh) { return fresh.ReadBattleFile(in); }))
            std::abort();
    }

    std::unique_ptr<FuzzWindow> window;
    std::string battle;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    if (size == 0)
        return 0;
    FuzzWindow& window = *harness.window;
    const std::uint8_t control = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.substr(0, text.find('\0'));
    const String message(text.c_str());

    // Modes 0 to 5, either local side, senders 0 to 3.
    window.SetMode(control % 6);
    window.SetLocalSide((control >> 3) & 1);
    const std::uint32_t sender = (control >> 4) & 3;
    window.IsSenderAllowed(message, sender);

    // Every input starts from the demo battle.
    std::string before = BattleText(window.Engine());
    if (before != harness.battle)
    {
        harness.Restore();
        before = BattleText(window.Engine());
    }
    window.refused = false;
    window.DispatchRemoteMessage(message);
    if (window.refused && BattleText(window.Engine()) != before)
        std::abort();
    return 0;
}
