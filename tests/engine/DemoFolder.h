#pragma once

// The tests that play the demo battle: its folder as the game folder, with
// or without fixed seeds, and the text of its files.

#include "GameFiles.h"
#include "Random.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace demo_fixture
{

// The demo battle's folder.
inline const std::string kDemo = std::string(TORVALE_SOURCE_DIR) + "/data/demo";

// The whole text of a file; empty when it cannot be read.
inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The demo folder is the game folder while the object lives.
class DemoFolder
{
public:
    DemoFolder() : m_previous(GameFiles::Game().Root()) { GameFiles::SetGameFolder(kDemo); }
    ~DemoFolder() { GameFiles::SetGameFolder(m_previous); }
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// The demo folder is the game folder, every clock-seeded generator takes
// `providerSeed`, and the program-wide generator with the living stream
// generators is seeded with `seed`, while the object lives.
class DemoSetting
{
public:
    DemoSetting(std::uint32_t providerSeed, std::uint32_t seed)
    {
        SetSeedProvider([providerSeed] { return providerSeed; });
        SeedRandom(seed);
    }
    ~DemoSetting() { SetSeedProvider(nullptr); }
    DemoSetting(const DemoSetting&) = delete;
    DemoSetting& operator=(const DemoSetting&) = delete;

private:
    DemoFolder m_folder;
};

}  // namespace demo_fixture
