#pragma once

// Helpers for tests and benchmarks that build maps and battles in code: a
// temporary game folder, and the map file text of a map (the program itself
// only reads map files).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "GameFiles.h"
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

}  // namespace battle_fixtures
