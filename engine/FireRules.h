#pragma once

#include "Direction.h"
#include "HexPos.h"

#include <cstdint>
#include <vector>

class Counter;
class UnitItem;
class LoadType;
class Map;
class Parameters;

// One hex of a fire pattern and its hex distance from the pattern's centre.
struct PatternHex
{
    bool operator==(const PatternHex& other) const = default;

    HexPos hex;
    int distance = 0;
};

// (a + b) / 2, plus 1 with probability 0.5 when a + b is odd: one draw of the
// program-wide generator, and only for an odd sum.
int RandomRoundedAverage(int a, int b);

// The arithmetic and geometry of fire that needs nothing of a battle beyond
// the map, the parameter block and the data records: factors, armour, loss
// rolls, pattern and beam hexes, clearing masks, bridge chances.
class FireRules
{
public:
    // --- Factors --------------------------------------------------------------

    // The reliability draw of a class: p + U (1 - p), p its reliability factor.
    static double ReliabilityDraw(int reliabilityClass);

    // The range factor of direct fire at a distance: 2 next to the target,
    // 0.5 beyond half the effective range (integer half), else 1.
    static double RangeFactor(int distance, int effectiveRange);

    // The factor losses of an item are multiplied by: 1 unless the Quality
    // Loss Modifier rule is on and the item has men; then by its quality.
    static double QualityLossFactor(const UnitItem* item, std::uint32_t ruleFlags);

    // The loss roll of a value: a fire loss of it, or with Optional Fire
    // Results the rounded average of two.
    static int LossRoll(const Parameters& parameters, double value, std::uint32_t ruleFlags);

    // An effect scaled by the ratio of penetration to protection. A
    // protection of 0 or less gives no ratio to divide by: the effect is full
    // (the ratio counts as unbounded), never a gain over it. The result is
    // never negative.
    static double ScaleByPenetration(double effect, int penetration, int protection, bool vehicle,
                                     bool vehicleTargetsOnly);

    // The armour a vehicle at target shows to fire from firer: its type's
    // armour from no firing hex or when lighter than hard vehicle armour;
    // half of it from its own hex; 150 % when fired on straight in its front
    // sector, 75 % when the fire comes through the sector behind it.
    static int FacingArmor(int armor, int hardVehicleArmor, Direction facing, HexPos firer, HexPos target);

    // Whether fire from firer meets the front of a hull-down counter at
    // target: its facing, or the facing turned counter-clockwise / clockwise,
    // bounds the sector from target towards firer. Never for an airborne
    // firer, without a firing hex or from the counter's own hex.
    static bool IsHullDownFront(const Counter& counter, bool airborneFirer, HexPos firer, HexPos target);

    // The immobilisation factor of a load before the target is looked at: 2
    // for a demolition load; 0 for lethality below 200, penetration below 8,
    // indirect fire or off the pattern's centre; else a quarter of the fire
    // factor.
    static double ImmobilisationFactor(const LoadType& load, double fireFactor, int distance);

    // --- Patterns ---------------------------------------------------------------

    // The pattern radius of a load at the target: its explosion radius, 0 in
    // Water or Shallow (under the ground condition) unless the load has Light,
    // O or Infrared.
    static int PatternRadius(const Map& map, int ground, const LoadType& load, HexPos target);

    // How far a load's effect spreads from the target: explosion length plus
    // radius, the radius left out on Water or Shallow.
    static int LoadSpread(const Map& map, int ground, const LoadType& load, HexPos target);

    // The hexes of the square of half-width r around the centre, held to the
    // map, that lie within r, columns outer and rows inner. Nothing for a
    // centre off the map or a negative radius.
    static void RadiusHexes(const Map& map, HexPos centre, int r, std::vector<PatternHex>& hexes);

    // The centres of a pattern of the given length: the target, then up to
    // length steps downwind, stopping at the map's edge.
    static void PatternCentres(const Map& map, HexPos target, int length, Direction wind,
                               std::vector<HexPos>& centres);

    // The radius a beam has at a position d hexes from its firer:
    // (d x explosion radius + effective range / 2) / effective range, 0 for a
    // load without effective range.
    static int BeamRadius(const LoadType& load, int distance);

    // The hexes a beam from firer to target covers, each once: along the
    // beam's positions (the hexes the line between the two centres crosses,
    // the firer left out, the target included), the hexes within the beam's
    // radius at each. Where the line passes through a corner, the first
    // crossed side in the order of the sector's direction, clockwise,
    // counter-clockwise whose hex lies on the map is taken. The walk ends at
    // the target, where no crossed side leads onto the map, or once it lies
    // farther from the firer than the target.
    static void BeamHexes(const Map& map, const LoadType& load, HexPos firer, HexPos target,
                          std::vector<HexPos>& hexes);

    // --- Load effects -----------------------------------------------------------

    // The hex flags a load clears: demolition obstacles, booby traps, mines
    // and barriers; clearing with lethality the same without barriers;
    // clearing only booby traps and mines; other clearing without lethality
    // obstacles; 0 for any other load.
    static std::uint32_t ClearingMask(const LoadType& load);
    // The mask a load clears at a distance from the pattern's centre: an
    // indirect load clears only at the centre.
    static std::uint32_t ClearingMaskAt(const LoadType& load, int distance);

    // The chance that demolition drops the hex's bridge: light 0.4, medium
    // 0.2, heavy 0.1, rail 0.05, else 0.4 with a rail hexside; 0 without.
    static double BridgeDemolitionChance(const Map& map, int x, int y);
};
