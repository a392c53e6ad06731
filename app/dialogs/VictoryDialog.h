#pragma once

#include "controls/Static.h"
#include "window/Dialog.h"

#include <string>

class Units;

// The state of the battle's score ("VictoryDialog"): the losses and captures
// of each side in its group (103 side 0, 112 side 1), the first and scoring
// sides, the objective points, the four thresholds, the total and the
// outcome. What belongs to a side the computer plays under fog of war is
// shown only roughly; the outcome is always the exact one.
class VictoryDialog : public platform::Dialog
{
public:
    static constexpr const char* kTemplate = "VictoryDialog";
    // The value fields of side 0 (side 1: + 10): leader, men, vehicle and
    // gun losses, the four point losses, captures and capture points.
    static constexpr int kFirstValue0 = 130;
    static constexpr int kFirstValue1 = 140;
    static constexpr int kGroup0 = 103;
    static constexpr int kGroup1 = 112;
    static constexpr int kFirstSide = 101;
    static constexpr int kObjectivePoints = 102;
    static constexpr int kScoringSide = 107;
    static constexpr int kFirstThreshold = 122;
    static constexpr int kTotal = 126;
    static constexpr int kOutcome = 127;

    // The engine is not owned and must outlive the dialog.
    VictoryDialog(platform::Window* owner, const Units& engine);
    ~VictoryDialog() override;

    // A value of a side: the number, or under fog "?" below 10 and else the
    // tens followed by "?".
    static std::string FogValue(int value, bool fog);
    // The total: the number, or under fog "?" from -9 to 9 and else the tens
    // (toward zero) followed by "?".
    static std::string FogTotal(long long total, bool fog);
    // The total the outcome is decided by: the objective points plus the net
    // losses of the other side minus those of the first side.
    static long long Total(const Units& engine);
    // The outcome line for a victory level of the first side (0 major defeat
    // .. 4 major victory).
    static std::string OutcomeText(int level, const char* firstSideName);
    // The victory level seen from the first side.
    static int FirstSideLevel(const Units& engine);

    // The text a field shows (empty while the dialog is not shown).
    std::string FieldText(int id) const;

    bool OnInitDialog() override;

private:
    const Units& m_engine;
};
