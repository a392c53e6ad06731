#pragma once

#include <array>
#include <string>

class GameFiles;

// How many numbered variants of every game sound exist, counted once from the
// game folder when the frame is made and never refreshed. Variants are
// numbered from 0 without gaps: a count is the first number whose file is
// missing. The same name builders serve counting and playing, so that a
// counted file is the file that plays.
//
// Folders: S holds the combat sounds (and one sub-folder per nationality for
// the rally sounds), B the background sounds; both are game-folder names.
class SoundInventory
{
public:
    static constexpr int WeaponClassCount = 100;
    static constexpr int MovementClassCount = 75;
    static constexpr int BackgroundSetCount = 20;
    static constexpr int RallyNationCount = 51;
    // "sounds.dat" is read for at most this many lines, one per set.
    static constexpr int ContinuousFlagLines = 20;

    // An empty inventory: every count 0, no set continuous.
    SoundInventory() = default;
    // Counts in this order: weapon classes, movement classes, impact,
    // assault, mine, incoming, charge (none without a charge word),
    // background (general, sets, then the continuous flags of "sounds.dat"
    // in the game folder), rally. Existence follows the game folder's rule
    // (case-insensitive names, regular files only); each folder is listed
    // once.
    SoundInventory(const GameFiles& files, const std::string& soundsFolder, const std::string& backgroundFolder,
                   const std::string& chargeWord);

    // Counts; a class, set or nationality out of range has count 0, except
    // a set out of range, which has the general background count.
    int WeaponCount(int weaponClass) const;
    int MovementCount(int movementClass) const;
    int ImpactCount() const { return m_impact; }
    int AssaultCount() const { return m_assault; }
    int MineCount() const { return m_mine; }
    int IncomingCount() const { return m_incoming; }
    int ChargeCount() const { return m_charge; }
    int BackgroundCount() const { return m_background; }
    int SetCount(int set) const;
    // Whether the set's background runs on through combat sounds; false
    // out of range.
    bool IsContinuous(int set) const;
    int RallyCount(int nationality) const;

    const std::string& SoundsFolder() const { return m_soundsFolder; }
    const std::string& BackgroundFolder() const { return m_backgroundFolder; }
    const std::string& ChargeWord() const { return m_chargeWord; }

    // The one path builder: folder, "/", name (the name alone for an empty
    // folder).
    static std::string PathOf(const std::string& folder, const std::string& name);

    // The file names, relative to their folder; numbers in decimal without
    // leading zeros.
    static std::string WeaponFile(int weaponClass, int n);    // "<c>Weapon<n>.wav"
    static std::string ExplosionFile(int weaponClass, int n); // "<c>Explosion<n>.wav"
    static std::string MovementFile(int movementClass, int n); // "<m>Movement<n>.wav"
    static std::string AssaultFile(int n);                     // "Assault<n>.wav"
    static std::string MineFile(int n);                        // "Mine<n>.wav"
    static std::string ImpactFile(int n);                      // "Impact<n>.wav"
    static std::string IncomingFile(int n);                    // "Incoming<n>.wav"
    static std::string ChargeFile(const std::string& word, int n); // "<word><n>.wav"
    static std::string BackgroundFile(int n);                  // "Background<n>.wav"
    static std::string SetFile(int set, int n);                // "<k>Background<n>.wav"
    // "<nation folder>/Rally<n>.wav"; the folder is the nationality's file word.
    static std::string RallyFile(int nationality, int n);

private:
    std::array<int, WeaponClassCount> m_weapon{};
    std::array<int, MovementClassCount> m_movement{};
    int m_impact = 0;
    int m_assault = 0;
    int m_mine = 0;
    int m_incoming = 0;
    int m_charge = 0;
    int m_background = 0;
    std::array<int, BackgroundSetCount> m_sets{};
    std::array<bool, BackgroundSetCount> m_continuous{};
    std::array<int, RallyNationCount> m_rally{};
    std::string m_soundsFolder;
    std::string m_backgroundFolder;
    std::string m_chargeWord;
};
