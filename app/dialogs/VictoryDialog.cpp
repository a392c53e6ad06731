/*
 * Fills the score window from the engine's tallies, levels and thresholds when the dialog is
 * initialised. The tallies are arrays of ten that interleave the sides: side + 2 * row for a loss,
 * 8 + side for captures; Total and OnInitDialog both rely on that layout. Fog changes only how
 * numbers are written, and the outcome comes from the engine's victory level, not from the
 * displayed total.
 */
#include "VictoryDialog.h"

#include "GameNames.h"
#include "Units.h"

#include <string>

VictoryDialog::VictoryDialog(platform::Window* owner, const Units& engine)
    : platform::Dialog(kTemplate, owner), m_engine(engine)
{
}

VictoryDialog::~VictoryDialog() = default;

std::string VictoryDialog::FogValue(int value, bool fog)
{
    if (!fog)
        return std::to_string(value);
    // A zero looks the same as a 9 here, so "?" does not tell whether there is any loss at all; 47
    // becomes "4?".
    if (value < 10)
        return "?";
    return std::to_string(value / 10) + "?";
}

std::string VictoryDialog::FogTotal(long long total, bool fog)
{
    if (!fog)
        return std::to_string(total);
    // Division truncates toward zero, so -47 gives "-4?"; without this case -7 and 7 would both
    // come out as "0?".
    if (total >= -9 && total <= 9)
        return "?";
    return std::to_string(total / 10) + "?";
}

long long VictoryDialog::Total(const Units& engine)
{
    int counts[10];
    int points[10];
    engine.GetTallies(counts, points);
    // A side's point losses less the points in its own capture slot: 50 lost and 15 captured net
    // 35.
    auto net = [&](int side)
    {
        long long loss = 0;
        for (int row = 0; row < LossRowCount; ++row)
            loss += points[side + 2 * row];
        return loss - points[8 + side];
    };
    const int first = engine.FirstSide() == 1 ? 1 : 0;
    // With side 0 first, 20 objective points and net losses of 35 for side 1 and 12 for side 0,
    // the total is 20 + 35 - 12 = 43.
    return static_cast<long long>(engine.VictoryPoints()) + net(1 - first) - net(first);
}

int VictoryDialog::FirstSideLevel(const Units& engine)
{
    // The engine's level counts from side 1's major victory (0) to side 0's
    // (4); the first side's own scale runs from its major defeat.
    const int level = engine.VictoryLevel();
    // Mirrors the scale when side 1 is first: engine level 1 becomes 3, and a draw at 2 stays 2.
    return engine.FirstSide() == 1 ? 4 - level : level;
}

std::string VictoryDialog::OutcomeText(int level, const char* firstSideName)
{
    const std::string side = firstSideName ? firstSideName : "";
    switch (level)
    {
    case 0:
        return side + " Major Defeat";
    case 1:
        return side + " Minor Defeat";
    case 3:
        return side + " Minor Victory";
    case 4:
        return side + " Major Victory";
    default:
        return "Draw";
    }
}

std::string VictoryDialog::FieldText(int id) const
{
    return platform::Static(const_cast<VictoryDialog&>(*this), id).text();
}

bool VictoryDialog::OnInitDialog()
{
    int counts[10];
    int points[10];
    m_engine.GetTallies(counts, points);
    for (int side = 0; side < 2; ++side)
    {
        const bool fog = m_engine.IsAIFog(side);
        platform::Static(*this, side == 0 ? kGroup0 : kGroup1)
            .setText(std::string(SideName(side).c_str()) + " Losses");
        // Leaders, men, vehicles and guns in that order, their points, then the captures.
        const int rows[4] = {LossLeaders, LossMen, LossVehicles, LossGuns};
        // The order must match the control ids, since entry i goes to field base + i: side 1's
        // vehicle losses, entry 2, land in field 142.
        const int values[10] = {
            counts[side + 2 * rows[0]], counts[side + 2 * rows[1]], counts[side + 2 * rows[2]],
            counts[side + 2 * rows[3]], points[side + 2 * rows[0]], points[side + 2 * rows[1]],
            points[side + 2 * rows[2]], points[side + 2 * rows[3]], counts[8 + side],
            points[8 + side],
        };
        const int base = side == 0 ? kFirstValue0 : kFirstValue1;
        for (int i = 0; i < 10; ++i)
            platform::Static(*this, base + i).setText(FogValue(values[i], fog));
    }
    const int first = m_engine.FirstSide();
    platform::Static(*this, kFirstSide).setText(SideName(first).c_str());
    const int scoring = m_engine.ScoringSide();
    platform::Static(*this, kScoringSide).setText(IsSide(scoring) ? SideName(scoring).c_str() : "No Side");
    platform::Static(*this, kObjectivePoints).setText(std::to_string(m_engine.VictoryPoints()));
    for (int i = 0; i < 4; ++i)
        platform::Static(*this, kFirstThreshold + i).setText(std::to_string(m_engine.VictoryThreshold(i)));
    // The total mixes both sides' losses, so one fogged side is enough to blur it.
    const bool anyFog = m_engine.IsAIFog(0) || m_engine.IsAIFog(1);
    platform::Static(*this, kTotal).setText(FogTotal(Total(m_engine), anyFog));
    platform::Static(*this, kOutcome).setText(OutcomeText(FirstSideLevel(m_engine), SideName(first).c_str()));
    centerOnOwner();
    return true;
}
