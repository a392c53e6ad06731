// The frame's icons and what it hears when the program becomes (or stops
// being) the active application.

#include "PlatformTest.h"

#include "window/Application.h"
#include "window/FrameWindow.h"

#include "GameFiles.h"
#include "Logging.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace
{
// Records the value of each call in order, so a test can check both what the frame was told and
// how often.
class ActivationFrame : public FrameWindow
{
public:
    std::vector<bool> activations;
    void OnActivateApp(bool active) override { activations.push_back(active); }
};

// A 24-bit BMP of the size, all one colour but for the top-left pixel.
void writeBmp(const std::filesystem::path& path, int width, int height, ColorRef colour, ColorRef corner)
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes rounded up to
    // 16, while 32 gives 96 and needs no padding.
    const int row = (width * 3 + 3) / 4 * 4;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. Zero filling covers
    // the row padding and the header fields not set below, among them compression, where 0 means
    // uncompressed.
    std::vector<std::uint8_t> bytes(54 + static_cast<std::size_t>(row * height), 0);
    // Stores the value low byte first, as BMP headers require, whatever the byte order of the
    // host.
    auto put32 = [&](std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as stored bottom-up, which the pixel loop relies on.
    put32(22, static_cast<std::uint32_t>(height));
    // Planes and bits per pixel are 16-bit fields; both values fit the low byte, and the high byte
    // is already zero.
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows bottom-up: the last file row is the picture's top line.
            const ColorRef c = (x == 0 && y == height - 1) ? corner : colour;
            // For a 32x32 picture the top-left pixel has y = 31 and x = 0, so it lands at 54 + 31
            // * 96 = 3030.
            const std::size_t at = 54 + static_cast<std::size_t>(y * row + x * 3);
            // BMP stores each pixel as blue, green, red.
            bytes[at] = static_cast<std::uint8_t>(GetBValue(c));
            bytes[at + 1] = static_cast<std::uint8_t>(GetGValue(c));
            bytes[at + 2] = static_cast<std::uint8_t>(GetRValue(c));
        }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

class FrameIconAndActivationTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Must be read before SetGameFolder below replaces it, as TearDown puts this folder back.
        m_saved = GameFiles::Game().Root();
        // Each test gets a folder of its own name, so files and logs of one cannot affect another.
        m_root = std::filesystem::path(TORVALE_BINARY_DIR) / "test-frame-icons" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, so an old error.log cannot satisfy the log checks.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "resources");
        GameFiles::SetGameFolder(m_root);
        SetLogPaths((m_root / "torvale.log").string(), (m_root / "error.log").string(), "");
    }
    void TearDown() override
    {
        SetLogPaths("", "", "");
        GameFiles::SetGameFolder(m_saved);
    }
    // Returns the whole error log, or an empty string if the file cannot be opened.
    std::string errorLog() const
    {
        std::ifstream in(m_root / "error.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_saved;
    std::filesystem::path m_root;
};
} // namespace

TEST_F(FrameIconAndActivationTest, BothIconsAreReadFromTheGameFolder)
{
    writeBmp(m_root / "resources/big.bmp", 32, 32, RGB(0, 0, 200), RGB(255, 0, 255));
    writeBmp(m_root / "resources/small.bmp", 16, 16, RGB(200, 0, 0), RGB(255, 0, 255));
    FrameWindow frame;
    ASSERT_TRUE(frame.createFrame("Icons", {0, 0, 400, 300}, true));
    EXPECT_TRUE(frame.icon(FrameWindow::IconSize::Big).isNull());
    EXPECT_TRUE(frame.loadIcon(FrameWindow::IconSize::Big, "resources/big.bmp", RGB(255, 0, 255)));
    EXPECT_TRUE(frame.loadIcon(FrameWindow::IconSize::Small, "resources/small.bmp", RGB(255, 0, 255)));
    const Bitmap big = frame.icon(FrameWindow::IconSize::Big);
    const Bitmap small = frame.icon(FrameWindow::IconSize::Small);
    ASSERT_EQ(big.size(), (Size{32, 32}));
    ASSERT_EQ(small.size(), (Size{16, 16}));
    EXPECT_EQ(big.pixel(5, 5), RGB(0, 0, 200));
    // The corner has the colour passed to loadIcon as its third argument, and icon() still returns
    // it unchanged.
    EXPECT_EQ(big.pixel(0, 0), RGB(255, 0, 255));
    EXPECT_EQ(small.pixel(5, 5), RGB(200, 0, 0));
}

TEST_F(FrameIconAndActivationTest, AnIconThatCannotBeReadIsLoggedAndTheOldOneKept)
{
    writeBmp(m_root / "resources/big.bmp", 32, 32, RGB(0, 0, 200), RGB(255, 0, 255));
    std::ofstream(m_root / "resources/broken.bmp") << "not a picture";
    FrameWindow frame;
    ASSERT_TRUE(frame.createFrame("Icons", {0, 0, 400, 300}, true));
    ASSERT_TRUE(frame.loadIcon(FrameWindow::IconSize::Big, "resources/big.bmp", RGB(255, 0, 255)));
    // Kept to compare by shared pixels below, which shows that the same picture stayed, not merely
    // one that looks alike.
    const Bitmap before = frame.icon(FrameWindow::IconSize::Big);

    EXPECT_FALSE(frame.loadIcon(FrameWindow::IconSize::Big, "resources/missing.bmp", RGB(255, 0, 255)));
    EXPECT_FALSE(frame.loadIcon(FrameWindow::IconSize::Big, "resources/broken.bmp", RGB(255, 0, 255)));
    EXPECT_TRUE(frame.icon(FrameWindow::IconSize::Big).sharesPixelsWith(before));
    const std::string log = errorLog();
    EXPECT_NE(log.find("resources/missing.bmp not found"), std::string::npos) << log;
    EXPECT_NE(log.find("resources/broken.bmp is no BMP file"), std::string::npos) << log;

    // A null picture takes the icon away.
    frame.setIcon(FrameWindow::IconSize::Big, Bitmap(), RGB(255, 0, 255));
    EXPECT_TRUE(frame.icon(FrameWindow::IconSize::Big).isNull());
}

TEST_F(FrameIconAndActivationTest, TheFrameHearsOfEveryChangeOfTheActiveApplicationOnce)
{
    ActivationFrame frame;
    ASSERT_TRUE(frame.createFrame("Activation", {0, 0, 400, 300}, true));
    // Starts from a known active state; clearing then drops whatever was recorded on the way
    // there.
    simulateApplicationActivation(true);
    frame.activations.clear();

    // Five calls but three changes: the second false and the second true repeat the current state
    // and must not be reported.
    simulateApplicationActivation(false);
    simulateApplicationActivation(false);
    simulateApplicationActivation(true);
    simulateApplicationActivation(true);
    simulateApplicationActivation(false);
    EXPECT_EQ(frame.activations, (std::vector<bool>{false, true, false}));

    // A frame that is gone hears nothing.
    frame.destroy();
    // The C++ object outlives destroy(), so its list can still be read. The last state was
    // inactive, so the call below is a real change that a live frame would hear.
    frame.activations.clear();
    simulateApplicationActivation(true);
    EXPECT_TRUE(frame.activations.empty());
}
