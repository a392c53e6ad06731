#pragma once

// Helpers for tests and benchmarks that build maps and battles in code: a
// temporary game folder, and the map file text of a map (the program itself
// only reads map files).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <cstdint>

#include "GameFiles.h"
#include "Random.h"
#include "Hex.h"
#include "Map.h"

namespace battle_fixtures
{

// A fresh folder that is the game folder while the object lives.
class TempGameFolder
{
public:
    explicit TempGameFolder(const std::string& tag)
        : m_previous(GameFiles::Game().Root())
    {
        static int serial = 0;
        m_root = std::filesystem::temp_directory_path() /
                 ("torvale-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        GameFiles::SetGameFolder(m_root);
    }
    ~TempGameFolder()
    {
        GameFiles::SetGameFolder(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    void Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = m_root / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
};

#ifdef TORVALE_SOURCE_DIR
// Copies the small battle data set (data files, a 6 x 5 map "test.map", an
// order of battle "test.oob" with a Republican and a Nationalist company)
// into the folder.
inline void InstallBattleData(const TempGameFolder& folder)
{
    const std::filesystem::path from = std::filesystem::path(TORVALE_SOURCE_DIR) / "tests" / "fixtures" / "battle";
    for (const char* name : {"Loads.dat", "Weapons.dat", "Vehicles.dat", "test.map", "test.oob"})
        std::filesystem::copy_file(from / name, folder.Root() / name,
                                   std::filesystem::copy_options::overwrite_existing);
}
#endif

// The full-format map file of a map: every hex, every non-empty hexside
// layer, the labels.
inline std::string MapFileText(const Map& map)
{
    std::ostringstream out;
    out << "1 " << map.Width() << ' ' << map.Height() << " 0\n";
    for (int level = 0; level < Map::LevelCount; ++level)
        out << map.MetresPerLevel(level) << ' ';
    out << "-1\n" << map.Orientation() << ' ' << map.ArtSet() << '\n';
    for (int y = 0; y < map.Height(); ++y)
    {
        for (int x = 0; x < map.Width(); ++x)
            WriteTerrainCode(out, map.Terrain(x, y), map.HexFlag(x, y) != 0);
        out << '\n';
    }
    for (int y = 0; y < map.Height(); ++y)
    {
        for (int x = 0; x < map.Width(); ++x)
            WriteDigit36(out, map.ElevationLevel(x, y));
        out << '\n';
    }
    for (int layer = 0; layer < HexsideFeatureCount; ++layer)
    {
        bool used = false;
        for (int x = 0; x < map.Width() && !used; ++x)
            for (int y = 0; y < map.Height() && !used; ++y)
                used = !map.HexsideMask(x, y, layer).IsEmpty();
        if (!used)
            continue;
        out << "abcdefghijklmnopqrst"[layer] << '\n';
        for (int y = 0; y < map.Height(); ++y)
        {
            for (int x = 0; x < map.Width(); ++x)
                out << static_cast<char>(32 + map.HexsideMask(x, y, layer).Value());
            out << '\n';
        }
    }
    out << "x\n";
    for (const ListNode<MapLabel>* node = map.Labels().First(); node; node = node->next)
        node->value.Write(out);
    return out.str();
}

// The text with the first occurrence of from replaced by to (unchanged when
// from does not occur).
inline std::string Replaced(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return text;
    std::ostringstream out;
    out << text.substr(0, at) << to << text.substr(at + from.size());
    return out.str();
}

// Seeds the program-wide generator so that its next draw is exactly r
// (r * 2^31 must be a whole number below 2^31).
inline void SetNextDraw(double r)
{
    const std::uint32_t a = 1103515245u;
    std::uint32_t inverse = a;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    const auto target = static_cast<std::uint32_t>(r * 2147483648.0);
    SeedRandom((target - 12345u) * inverse);
}

// A small battle of the current version on the 6 x 5 test map: a Republican
// squad with a rifle and its leader at (1, 1), a Nationalist squad with a
// mortar and its leader at (4, 3), one capture objective at (2, 2).
inline const char* BasicScenario()
{
    return "16\n"
           "Crossing at Tarn Mill\n"
           "1944 6 3 7 0 0 1 12 12\n"
           "-10 0 10 20 -1 0\n"
           "0 0 0 0 0 0 0 0 0 0 0 0\n"
           "0 0 0 0 0 0 0 0 0 0 0 0\n"
           "0 0 50 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
           "test.map\n"
           "test.oob\n"
           "test.par\n"
           "1 1 1 13 1 1 8 100 0 0 0 0\n"
           "1 1 1 15 1 1 1 100 0 0 0 0\n"
           "1 1 1 12 2 2 1 100 0 0 0 0\n"
           "1 4 3 23 16 16 7 100 0 0 0 0\n"
           "1 4 3 25 16 16 2 100 0 0 0 0\n"
           "1 4 3 22 16 32 1 100 0 0 0 0\n"
           "2 2 2 20 2 0 Nationalist\n"
           "0\n"
           "1 0\n"
           "0 100 Main\n";
}

}  // namespace battle_fixtures
