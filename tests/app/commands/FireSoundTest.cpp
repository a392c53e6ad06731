// Which sound a fire's result plays: the engine's impact and hit flags of
// the fire choose it, as they choose what the "C" message tells the other
// players, never the result text; for the side's own fire, the opponent's,
// opportunity fire and support shots alike.

#include "PlayWindowFixture.h"

#include "GameFiles.h"

#include "sound/VirtualOutput.h"
#include "xmfc/WaveBytes.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr std::int16_t kImpactTone = 1000;
constexpr std::int16_t kHitTone = 2000;
constexpr std::size_t kToneFrames = 64;

class FireSoundTest : public PlayWindowFixture
{
protected:
    void SetUp() override
    {
        PlayWindowFixture::SetUp();
        output = std::make_shared<platform::VirtualOutput>();
        platform::AudioOutput::setShared(output);
        // The game folder with a sounds folder of its own: one impact sound
        // and the hit sound, each a short constant tone, so that what is
        // heard tells which of them plays.
        const fs::path folder = LinkedGameFolder("fire-sounds", CurrentTestName());
        fs::remove(folder / "Media");
        fs::create_directories(folder / "Media");
        using namespace wavebytes;
        WriteFile(folder / "Media" / "Impact0.wav",
                  Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(kToneFrames, kImpactTone))));
        WriteFile(folder / "Media" / "Hit.wav",
                  Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(kToneFrames, kHitTone))));
        GameFiles::SetGameFolder(folder);
    }

    // What the output plays at the next frame: the sum of the sounds started
    // since the last call (those before have played their tone out).
    int HeardNow()
    {
        output->advance(1);
        const int heard = output->samples()[output->samples().size() - 2];
        output->advance(4 * kToneFrames);
        return heard;
    }

    std::shared_ptr<platform::VirtualOutput> output;
};

struct FireSoundCase
{
    const char* what;
    bool impact;
    bool hit;
    const char* text;
    int expected;
};

TEST_F(FireSoundTest, TheEnginesFlagsChooseTheImpactOrTheHitSoundOfAFireResult)
{
    Open({0, 0});
    Control& engine = window->Engine();
    ASSERT_EQ(HeardNow(), 0);
    const HexPos firer(2, 2), target(4, 3);
    const FireSoundCase cases[] = {
        {"losses without a flag: no sound", false, false, "3", 0},
        {"nothing hit and no flag: no sound", false, false, "", 0},
        {"a vehicle destroyed: the impact sound", true, false, "4", kImpactTone},
        {"an impact without visible losses: the impact sound", true, false, "", kImpactTone},
        {"a hard vehicle hit: the hit sound", false, true, "0", kHitTone},
        {"both flags: the impact sound alone", true, true, "5", kImpactTone},
    };
    using Fire = std::function<void(const FireSoundCase&)>;
    const std::pair<const char*, Fire> kinds[] = {
        {"fire", [&](const FireSoundCase& c) { window->FireResult(firer, target, 0, c.text, true, 0); }},
        {"opportunity fire",
         [&](const FireSoundCase& c) { window->TripFireResult(firer, target, 1, c.text, true); }},
    };
    for (const auto& entry : kinds)
        for (const FireSoundCase& c : cases)
        {
            const char* kind = entry.first;
            const Fire& fire = entry.second;
            SCOPED_TRACE(std::string(kind) + ": " + c.what);
            engine.SetImpactFlag(c.impact);
            engine.SetHitFlag(c.hit);
            window->WhileBusy([&] { fire(c); });
            EXPECT_EQ(HeardNow(), c.expected);
            // The flags were the last fire's: the next starts without them.
            EXPECT_FALSE(engine.ImpactFlag());
            EXPECT_FALSE(engine.HitFlag());
            window->WhileBusy([&] { window->FireResult(firer, target, 0, "1", true, 0); });
            EXPECT_EQ(HeardNow(), 0);
        }
}

TEST_F(FireSoundTest, ASupportShotSoundsOnlyItsImpact)
{
    Open({0, 0});
    Control& engine = window->Engine();
    ASSERT_EQ(HeardNow(), 0);
    const HexPos target(4, 3);
    const FireSoundCase cases[] = {
        {"losses without a flag: no sound", false, false, "2", 0},
        {"a miss without a flag: no sound", false, false, "0", 0},
        {"a vehicle destroyed: the impact sound", true, false, "3", kImpactTone},
        {"a hard vehicle hit: no sound", false, true, "1", 0},
        {"both flags: the impact sound", true, true, "6", kImpactTone},
    };
    for (const FireSoundCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine.SetImpactFlag(c.impact);
        engine.SetHitFlag(c.hit);
        window->WhileBusy([&] { window->SupportShot(nullptr, target, c.text, 1, true); });
        EXPECT_EQ(HeardNow(), c.expected);
        EXPECT_FALSE(engine.ImpactFlag());
        EXPECT_FALSE(engine.HitFlag());
    }
}

} // namespace
