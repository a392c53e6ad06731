/*
 * Runs two kinds of splash screen, one playing its sound through a shared sound player and one
 * opening its own wave device, and a black curtain window, on a screen, clock and sound output
 * that the tests control. The clock drives the time-out and the output drives the sound, each
 * moved on separately, so a test can tell which of them ended the splash. The first paint starts
 * both, so the modeless tests call processEvents before moving time on. A key or click ends a
 * splash with IDOK, a sound's end or a time-out with IDCANCEL.
 */
#include "XCSplash.h"
#include "XCCurtain.h"
#include "XCSplashDS.h"

#include "Dib.h"
#include "GameFiles.h"
#include "Logging.h"
#include "sound/VirtualOutput.h"
#include "system/Clock.h"
#include "system/Screen.h"
#include "window/Application.h"
#include "window/InputSimulator.h"
#include "xmfc/WaveBytes.h"
#include "xmfc/XmfcTest.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using namespace wavebytes;
using platform::ColorRef;
using platform::RGB;

namespace
{
// Odd sizes tell two ways of centring apart: 320 - 41 / 2 gives 300 in whole numbers, where (640 -
// 41) / 2 would give 299.
constexpr int kPictureWidth = 41;
constexpr int kPictureHeight = 21;
constexpr ColorRef kPictureColour = RGB(0x90, 0x60, 0x30);
constexpr ColorRef kBlack = RGB(0, 0, 0);
constexpr std::size_t kRate = 22050;

// Runs its function when a posted message arrives: something to happen
// inside a modal dialog's message loop.
class Poster : public platform::Window
{
public:
    std::function<void()> run;
    void OnMessage(unsigned, platform::WParam, platform::LParam) override
    {
        // Calling an empty function would throw, so a message that comes in before a test has set
        // one is ignored.
        if (run)
            run();
    }
};

class XCSplashTest : public XmfcTest
{
protected:
    void SetUp() override
    {
        XmfcTest::SetUp();
        m_root = fs::path(TORVALE_BINARY_DIR) / "test-splash" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_root);
        fs::create_directories(m_root / "Media");
        GameFiles::SetGameFolder(m_root);
        SetLogPaths((m_root / "torvale.log").string(), (m_root / "error.log").string(), "");
        platform::setScreenRectForTesting(platform::Rect{0, 0, 640, 480});
        m_output = std::make_shared<platform::VirtualOutput>();
        platform::AudioOutput::setShared(m_output);
        m_clock = std::make_unique<platform::ManualClock>();

        Dib picture(kPictureWidth, kPictureHeight, 0);
        // Rows are padded to a multiple of 4 bytes: 41 * 3 = 123, and (123 + 3) / 4 * 4 = 124.
        const int stride = (kPictureWidth * 3 + 3) / 4 * 4;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x)
            {
                std::uint8_t* p = picture.Pixels() + y * stride + x * 3;
                // The bytes run blue, green, red, the reverse of RGB(0x90, 0x60, 0x30). As each
                // pixel is the same, the order of the rows does not matter.
                p[0] = 0x30;
                p[1] = 0x60;
                p[2] = 0x90;
            }
        ASSERT_TRUE(picture.WriteFile("cover.bmp"));
        // A quarter of a second of sound.
        WriteFile(m_root / "Media" / "cover.wav",
                  Wave(1, 16, 22050, Pcm16(std::vector<std::int16_t>(kRate / 4, 1000))));
        ASSERT_TRUE(m_sounds.create(nullptr, {0, 0, 1, 1}, 0));
    }
    void TearDown() override
    {
        // The player goes while its output is still in place, and the shared settings are then
        // reset for later tests.
        m_sounds.destroy();
        m_clock.reset();
        platform::AudioOutput::setShared(nullptr);
        platform::setScreenRectForTesting(std::nullopt);
        SetLogPaths("", "", "");
    }

    // Plays the output on for a number of seconds, with the sound player's
    // service passes, then handles what was posted.
    void PlaySeconds(int seconds)
    {
        // What the player posts during the loop waits in the queue, so a splash sees the end of
        // its sound only after the last second has been played.
        for (int i = 0; i < seconds; ++i)
        {
            m_output->advance(kRate);
            m_sounds.ServicePass();
        }
        platform::processEvents();
    }

    fs::path m_root;
    std::shared_ptr<platform::VirtualOutput> m_output;
    std::unique_ptr<platform::ManualClock> m_clock;
    // With Service::Manual the service passes come from PlaySeconds, which keeps them in step with
    // the output.
    XCSoundDS m_sounds{4, 1, XCSoundDS::Service::Manual};
};
} // namespace

TEST_F(XCSplashTest, APictureFillsTheScreenCentredOnBlack)
{
    XCSplashDS splash(nullptr, "cover.bmp", &m_sounds, 2000);
    ASSERT_TRUE(splash.createModeless());
    EXPECT_EQ(splash.windowRect(), (platform::Rect{0, 0, 640, 480}));
    platform::processEvents();
    const platform::Bitmap screen = splash.frontSurface();
    ASSERT_EQ(screen.width(), 640);
    // Each half is taken on its own: 320 - 20 and 240 - 10.
    EXPECT_EQ(screen.pixel(300, 230), kPictureColour);
    // The picture covers columns 300 to 340 and rows 230 to 250, so column 341 is black again.
    EXPECT_EQ(screen.pixel(300 + kPictureWidth - 1, 230 + kPictureHeight - 1), kPictureColour);
    EXPECT_EQ(screen.pixel(299, 230), kBlack);
    EXPECT_EQ(screen.pixel(300, 229), kBlack);
    EXPECT_EQ(screen.pixel(300 + kPictureWidth, 230), kBlack);
    EXPECT_EQ(screen.pixel(0, 0), kBlack);
    EXPECT_EQ(screen.pixel(639, 479), kBlack);
}

TEST_F(XCSplashTest, ASplashWithoutItsPictureEndsAtOnceWithoutItsSound)
{
    XCSplashDS streamed("Media\\cover.wav", "missing.bmp", &m_sounds, 2000);
    // Creation succeeds even so; the failure shows only in the ended state and the result, which a
    // caller has to check.
    ASSERT_TRUE(streamed.createModeless());
    EXPECT_TRUE(streamed.hasEnded());
    EXPECT_EQ(streamed.result(), IDCANCEL);
    EXPECT_FALSE(streamed.isVisible());
    platform::processEvents();
    EXPECT_EQ(streamed.SoundId(), 0);
    EXPECT_EQ(m_sounds.PlayingCount(), 0);

    XCSplash mci("Media\\cover.wav", "missing.bmp", 2000);
    EXPECT_EQ(mci.doModal(), IDCANCEL);
    // Lets the output render a second, so that a sound started by mistake would leave samples
    // other than 0.
    m_output->advance(kRate);
    platform::processEvents();
    for (std::int16_t s : m_output->samples())
        ASSERT_EQ(s, 0) << "nothing was played";
}

TEST_F(XCSplashTest, TheStreamedSoundsEndNotTheTimeOutEndsTheSplash)
{
    XCSplashDS splash("Media\\cover.wav", "cover.bmp", &m_sounds, 2000);
    ASSERT_TRUE(splash.createModeless());
    platform::processEvents();
    EXPECT_EQ(splash.SoundId(), 1) << "started at the first paint";
    m_clock->advance(5000);
    EXPECT_FALSE(splash.hasEnded()) << "no time-out while a sound plays";
    // The quarter of a second is over well within this time, and the notice of its end is handled
    // in the final processEvents.
    PlaySeconds(6);
    EXPECT_TRUE(splash.hasEnded());
    EXPECT_EQ(splash.result(), IDCANCEL);
    EXPECT_EQ(m_sounds.PlayingCount(), 0);
}

TEST_F(XCSplashTest, WithoutASoundTheTimeOutEndsTheSplash)
{
    XCSplashDS splash(nullptr, "cover.bmp", &m_sounds, 2000);
    ASSERT_TRUE(splash.createModeless());
    // Brings on the first paint, from which the time-out is counted: the splash is still open at
    // 1999 and has ended at 2000.
    platform::processEvents();
    m_clock->advance(1999);
    EXPECT_FALSE(splash.hasEnded());
    m_clock->advance(1);
    EXPECT_TRUE(splash.hasEnded());
    EXPECT_EQ(splash.result(), IDCANCEL);

    XCSplashDS forever(nullptr, "cover.bmp", &m_sounds, 0);
    ASSERT_TRUE(forever.createModeless());
    platform::processEvents();
    m_clock->advance(60000);
    EXPECT_FALSE(forever.hasEnded()) << "a time-out of 0 is none";
}

TEST_F(XCSplashTest, AStreamedSplashWhoseSoundCannotStartEndsAtTheTimeOut)
{
    struct Row
    {
        const char* name;
        const char* sound;
        bool player;
        bool device;
    };
    const Row rows[] = {
        {"missing sound file", "Media\\missing.wav", true, true},
        {"no sound player", "Media\\cover.wav", false, true},
        {"no sound device", "Media\\cover.wav", true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Declared ahead of the splash so that the object outlives it, as the splash is given a
        // pointer to its player.
        XCSoundDS silent(4, 1, XCSoundDS::Service::Manual);
        XCSoundDS* player = row.player ? &m_sounds : nullptr;
        if (!row.device)
        {
            // Set before create, so that the player finds no device when it looks for one.
            platform::AudioOutput::setShared(std::make_shared<platform::NullOutput>());
            ASSERT_TRUE(silent.create(nullptr, {0, 0, 1, 1}, 0));
            ASSERT_FALSE(silent.HasDevice());
            player = &silent;
        }
        XCSplashDS splash(row.sound, "cover.bmp", player, 2000);
        ASSERT_TRUE(splash.createModeless());
        platform::processEvents();
        EXPECT_EQ(splash.SoundId(), 0);
        m_clock->advance(1999);
        EXPECT_FALSE(splash.hasEnded());
        m_clock->advance(1);
        EXPECT_TRUE(splash.hasEnded()) << "the time-out ends it as it would without a sound";
        EXPECT_EQ(splash.result(), IDCANCEL);
        silent.destroy();
        platform::AudioOutput::setShared(m_output);
    }
}

TEST_F(XCSplashTest, ABrokenOrOversizedPictureShowsWhatItCanAndEndsOnTime)
{
    // A file cut short anywhere is no picture: the splash ends at once,
    // playing nothing. A picture larger than the screen is shown cut to it
    // and ends at its time-out like any other.
    std::ifstream in(m_root / "cover.bmp", std::ios::binary);
    const std::vector<std::uint8_t> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 100u);
    // The cuts leave nothing, part of the file header, part of the picture header, half of the
    // file, and all but the last byte.
    for (const std::size_t keep : {std::size_t{0}, std::size_t{10}, std::size_t{30}, whole.size() / 2, whole.size() - 1})
    {
        SCOPED_TRACE(keep);
        WriteFile(m_root / "cut.bmp", std::vector<std::uint8_t>(whole.begin(), whole.begin() + keep));
        XCSplashDS streamed("Media\\cover.wav", "cut.bmp", &m_sounds, 2000);
        ASSERT_TRUE(streamed.createModeless());
        EXPECT_TRUE(streamed.hasEnded());
        EXPECT_EQ(streamed.result(), IDCANCEL);
        EXPECT_EQ(m_sounds.PlayingCount(), 0);
        XCSplash mci("Media\\cover.wav", "cut.bmp", 2000);
        EXPECT_EQ(mci.doModal(), IDCANCEL);
    }

    Dib large(1000, 700, 0);
    ASSERT_TRUE(large.WriteFile("large.bmp"));
    // Without a device the sound cannot start, so the time-out applies and the test need not play
    // a sound to its end.
    platform::AudioOutput::setShared(std::make_shared<platform::NullOutput>());
    XCSoundDS silent(4, 1, XCSoundDS::Service::Manual);
    ASSERT_TRUE(silent.create(nullptr, {0, 0, 1, 1}, 0));
    XCSplashDS splash("Media\\cover.wav", "large.bmp", &silent, 2000);
    ASSERT_TRUE(splash.createModeless());
    EXPECT_EQ(splash.windowRect(), (platform::Rect{0, 0, 640, 480}));
    platform::processEvents();
    m_clock->advance(2000);
    EXPECT_TRUE(splash.hasEnded());
    EXPECT_EQ(splash.result(), IDCANCEL);
    silent.destroy();
    platform::AudioOutput::setShared(m_output);
}

TEST_F(XCSplashTest, AKeyOrAClickEndsEitherSplashAsOK)
{
    struct Row
    {
        const char* name;
        std::function<void(platform::Window&)> act;
    };
    // Escape has to give IDOK here like the other keys, though a dialog commonly takes it as
    // cancel.
    const Row rows[] = {
        {"a letter", [](platform::Window& w) { platform::simulateKey(w, 'A', true); }},
        {"escape", [](platform::Window& w) { platform::simulateKey(w, platform::VK_ESCAPE, true); }},
        {"enter", [](platform::Window& w) { platform::simulateKey(w, platform::VK_RETURN, true); }},
        {"a left click",
         [](platform::Window& w) {
             platform::simulateMouse(w, platform::MouseAction::Press, {5, 5}, platform::MK_LBUTTON);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        XCSplashDS streamed("Media\\cover.wav", "cover.bmp", &m_sounds, 2000);
        ASSERT_TRUE(streamed.createModeless());
        platform::processEvents();
        row.act(streamed);
        EXPECT_TRUE(streamed.hasEnded());
        EXPECT_EQ(streamed.result(), IDOK);

        XCSplash mci("Media\\cover.wav", "cover.bmp", 2000);
        ASSERT_TRUE(mci.createModeless());
        platform::processEvents();
        row.act(mci);
        EXPECT_TRUE(mci.hasEnded());
        EXPECT_EQ(mci.result(), IDOK);
    }
}

TEST_F(XCSplashTest, RemovingAStreamedSplashStopsItsSoundWithoutANotice)
{
    auto splash = std::make_unique<XCSplashDS>("Media\\cover.wav", "cover.bmp", &m_sounds, 2000);
    ASSERT_TRUE(splash->createModeless());
    platform::processEvents();
    platform::simulateKey(*splash, 'A', true);
    EXPECT_TRUE(splash->hasEnded());
    EXPECT_EQ(m_sounds.PlayingCount(), 1) << "an ended modeless splash plays on until it is removed";
    splash.reset();
    EXPECT_EQ(m_sounds.PlayingCount(), 0);
    // The splash is gone by now, so a notice of the sound's end would have no window to go to.
    // Playing on past that end gives such a notice the chance to turn up.
    PlaySeconds(6);
}

TEST_F(XCSplashTest, TheWaveDevicesNoticeNotTheTimeOutEndsTheSplash)
{
    XCSplash splash("Media\\cover.wav", "cover.bmp", 2000);
    ASSERT_NE(splash.Player()->DeviceId(), -1) << "opened when made";
    ASSERT_TRUE(splash.createModeless());
    platform::processEvents();
    m_clock->advance(5000);
    EXPECT_FALSE(splash.hasEnded());
    // Half a second, 11025 frames, covers the 5512 samples of the file. The wave device needs no
    // service pass, so advancing the output is enough.
    m_output->advance(kRate / 2);
    platform::processEvents();
    EXPECT_TRUE(splash.hasEnded());
    EXPECT_EQ(splash.result(), IDCANCEL);
}

TEST_F(XCSplashTest, ASplashWhoseSoundCannotPlayEndsAtTheTimeOut)
{
    struct Row
    {
        const char* name;
        const char* sound;
        bool device;
    };
    const Row rows[] = {
        {"no sound", nullptr, true},
        {"missing sound file", "Media\\missing.wav", true},
        {"no sound device", "Media\\cover.wav", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Replaced before the splash is made, because its constructor opens the wave device. This
        // is the last row, and TearDown takes the output away again.
        if (!row.device)
            platform::AudioOutput::setShared(std::make_shared<platform::NullOutput>());
        XCSplash splash(row.sound, "cover.bmp", 2000);
        ASSERT_TRUE(splash.createModeless());
        platform::processEvents();
        m_clock->advance(1999);
        EXPECT_FALSE(splash.hasEnded());
        m_clock->advance(1);
        EXPECT_TRUE(splash.hasEnded());
        EXPECT_EQ(splash.result(), IDCANCEL);
    }
}

TEST_F(XCSplashTest, AModalSplashEndsAtItsTimeOutAndIsRemoved)
{
    Poster poster;
    ASSERT_TRUE(poster.create(nullptr, {0, 0, 1, 1}, 0));
    XCSplash splash(nullptr, "cover.bmp", 2000);
    // The clock moves on once the first paint has started the time-out.
    poster.run = [&]
    {
        // doModal does not return until the splash ends, so the clock has to be moved from inside
        // its message loop. Until the paint has started timer 1 the message posts itself again,
        // which gives the loop another round; after the advance nothing more is posted.
        if (splash.isTimerRunning(1))
            m_clock->advance(2000);
        else
            poster.post(platform::WM_USER, 0, 0);
    };
    poster.post(platform::WM_USER, 0, 0);
    EXPECT_EQ(splash.doModal(), IDCANCEL);
    // The modal splash has removed its window by the time doModal returns, while a modeless one
    // outlasts its own end.
    EXPECT_FALSE(splash.isCreated());
    EXPECT_FALSE(splash.isTimerRunning(1));
}

TEST_F(XCSplashTest, TheCurtainIsABlackBackdropOverTheScreen)
{
    XCCurtain curtain;
    EXPECT_EQ(curtain.templateName(), "BlankDialog");
    ASSERT_TRUE(curtain.createModeless());
    EXPECT_TRUE(curtain.isMaximized());
    platform::processEvents();
    const platform::Bitmap backdrop = curtain.frontSurface();
    ASSERT_FALSE(backdrop.isNull());
    EXPECT_EQ(backdrop.pixel(0, 0), kBlack);
    EXPECT_EQ(backdrop.pixel(backdrop.width() - 1, backdrop.height() - 1), kBlack);

    // This only posts the request; the curtain ends when processEvents handles the message.
    curtain.postClose();
    platform::processEvents();
    EXPECT_TRUE(curtain.hasEnded());
    EXPECT_FALSE(curtain.isVisible());
}
