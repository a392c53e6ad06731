#pragma once

#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "String.h"

class Count;

// The line-of-sight rules written out plainly, step by step as the rules
// state them, reading the battle through the engine's own queries on every
// step and computing the hex geometry itself. For differential tests and
// benchmarks of the engine's sight layer; it shares no code with it.
class ReferenceSight
{
public:
    explicit ReferenceSight(const Count& battle) : m_battle(battle) {}

    bool Visible(int x1, int y1, int x2, int y2, int mode, bool report);
    bool CanSee(int x1, int y1, int x2, int y2, int mode);
    bool CanSeeFromSide(int x1, int y1, int x2, int y2, int mode, bool standingOnly);
    bool CounterVisible(const ListNode<Counter>* counter, int x1, int y1, int x2, int y2, int mode, bool report);
    bool LineOfSightCore(int x1, int y1, int x2, int y2, int mode, bool report);

    HexPos blockingHex;
    String reason;
    int blockingSide = -1;
    bool standingOnly = false;

private:
    int HeightDiff(int xa, int ya, int xb, int yb) const;
    int Obstacle(int x, int y) const;
    bool BlocksAt(int x, int y);
    bool HexsideBlocks(int x, int y, int side);
    bool Either(int x, int y, int sideA, int sideB);
    bool Pair(int xa, int ya, int sideA, int xb, int yb, int sideB);
    bool Flanks(int xa, int ya, int xb, int yb);
    void Blocked(int x, int y, const char* what);
    bool SameColumn();
    bool GeneralWalk(int dir);
    bool DiagonalSpine(bool down, bool left);
    bool RowSpine(bool left);

    const Count& m_battle;
    int m_mode = 0;
    bool m_report = false;
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    long long m_H = 0;
    long long m_D = 0;
};
