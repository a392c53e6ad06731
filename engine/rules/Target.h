#pragma once

#include "CheckFire.h"
#include "Counter.h"
#include "HexPos.h"
#include "List.h"
#include "Random.h"
#include "Selection.h"
#include "String.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class LoadType;
class Map;
class Parameters;
class UnitItem;
class WeaponType;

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

// The engine layer that resolves fire: direct fire of selected weapons at a
// hex, and support fire of an item's weapon; the effect of a shot on every
// counter of the hexes it covers (fire factor, protection, penetration,
// condition and men lost, hit effects, morale), the spreading of a shot
// over a pattern of hexes (radius, downwind length, beams) and what a load
// leaves in a hex (smoke, mines, illumination, gas, detection, cleared
// obstacles and mines, demolished bridges, collateral points).
//
// Whether a weapon may fire is decided before, by the fire check below; fire
// itself never refuses. Every draw comes from the program-wide generator in
// the order the rules are written, except the fire efficiency that paces the
// animation, which has a generator of its own.
class Target : public CheckFire
{
public:
    using Node = ListNode<Counter>;

    Target();
    ~Target() override;
    Target(Target&&) noexcept;
    Target& operator=(Target&&) noexcept;

    // --- Chain steps: nothing of a fire outlives the battle -------------------

    bool StartScenario(std::istream& in, std::uint32_t ruleFlags);
    bool ReadScenarioFile(std::istream& in, bool upgrade);
    bool ReadBattleFile(std::istream& in);
    void Reset();

    // --- Direct fire ------------------------------------------------------------

    // Fire of the selected counters from the selection's hex at the target:
    // each selected weapon the fire check allows fires once, in stack order,
    // even when an earlier shot removed counters of the firing hex. The text
    // is the total effect (men and pieces lost, a destroyed vehicle counted
    // by its crew) in the hexes whose results the firing player may see; ""
    // when no such hex was hit or every firer only detects.
    String FireText(const Selection& selection, HexPos target);

    // Whether the weapon may fire at the hex and its current load can affect
    // some counter there (opportunity fire and the automatic opponent ask).
    bool CanFireAtUnitsInHex(const Node* weapon, HexPos from, HexPos to);

    // The mean fire efficiency (per cent, at least 1 each) of the selected
    // counters able to fire; 100 when none. It paces the fire animation, so
    // its reliability draws come from this layer's own generator: asking
    // never changes the program-wide generator.
    int AverageFireEfficiency(const Selection& selection, HexPos target);

    // The counter's effective morale, plus 1 when a friendly hex within 5
    // hexes sees its hex and it is not demoralised.
    int MoraleValue(const Counter& counter, int x, int y);

    // The factor of the losses of an item (the Quality Loss Modifier rule).
    double QualityLossFactor(const UnitItem* item) const;

    // The hit effects on a counter of hex (x, y): condition loss (never below
    // 25), going to ground, the morale check, immobilisation, then the hits
    // as a loss. hits comes back as the loss taken. True when the counter is
    // destroyed.
    bool ApplyHitEffects(Node* counter, int x, int y, int& hits, int conditionLoss, bool forcedMorale,
                         double immobilisation);

    // Stores a value in a side's spotted grid.
    void SetSpottedValue(int x, int y, int side, int value);

    // Whether the last fire resolved a hex whose results its player may see.
    bool ResultShown() const { return m_resultShown; }

    // --- Support fire and load spreads ---------------------------------------------

    using CheckFire::SupportFireText;
    // One support mission of load m of weapon n (both from 0) of the item at
    // the target: the total effect in decimal, also "0"; "" when the item has
    // no such load.
    String SupportFireText(const UnitItem* item, int weapon, int load, HexPos target);
    // Explosion length plus radius of load m of weapon n of the item at the
    // target (the radius left out on Water or Shallow); 0 without the load.
    int LoadSpread(const UnitItem* item, int weapon, int load, HexPos target) const;
    // The largest spread among the selected counters' current loads; a beam
    // load spreads over its distance as well.
    int MaxLoadSpread(const Selection& selection, HexPos target) const;
    // The hexes a beam of the load from from to to covers.
    void BeamHexes(std::vector<HexPos>& hexes, const LoadType& load, HexPos from, HexPos to) const;

    // --- Fire arithmetic and pattern geometry -------------------------------------
    // What needs nothing of a battle beyond the map, the parameter block and
    // the data records.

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

protected:
    // One shot of a firer: what fires, with what, from where.
    struct Shot
    {
        const UnitItem* item = nullptr;    // the firer's item
        const WeaponType* weaponType = nullptr;
        const LoadType* load = nullptr;
        int side = -1;                     // the firer's side
        int effectSide = -1;               // the side whose loads' lasting effects these are
        int strength = 1;                  // n
        double factor = 1.0;               // x
        HexPos from;                       // firing hex; none for support without direct fire
        HexPos effectFrom;                 // the firing hex as the effect sees it (none for indirect fire)
        bool airborneFirer = false;        // a: the firer rides an airborne vehicle
        bool readySniper = false;
        bool gasMasks = false;             // the firer wears gas masks
        bool indirect = false;             // the weapon fires indirectly (direct fire)
        bool detonatedInPlace = false;     // a charge going off where it lies, beside its side
        bool support = false;
    };

    // Direct fire of one weapon counter of from at to: the pattern or the
    // beam, then the weapon's after-fire step. The total of the visible hexes.
    int DirectFire(Node* weapon, HexPos from, HexPos to);
    // The counter of from that is firing now; null once its own shot has
    // taken it off the stack.
    Node* FiringWeapon(HexPos from) const;
    // The fire factor of a weapon firing from from at hex at. Draws the
    // reliability of a single-use or suicide weapon.
    double FireFactor(const Node* weapon, HexPos from, HexPos at);
    // The shot of a weapon counter with its current load.
    Shot DirectShot(const Node* weapon, HexPos from) const;
    // Wear, spent fires, used-up single-use and suicide weapons.
    void AfterFire(Node* weapon, HexPos from);

    // The pattern of a shot centred on target with radius r: the radius fire
    // at each centre (the target, then its length downwind), then the lasting
    // effects at the last centre.
    int PatternFire(const Shot& shot, HexPos target, int r);
    // The beam of the firing counter of from.
    int BeamFire(HexPos from, HexPos to);
    // The stack walk of direct fire at hex at, d from the pattern's centre.
    int FireAtHex(const Shot& shot, HexPos at, int d);
    // The stack walk of support fire at hex at.
    int SupportAtHex(const Shot& shot, HexPos at, int d);

    // The effect of a shot on one target counter at hex at, d from the
    // centre. True when the counter was destroyed; its men, pieces or crew
    // lost are added to total.
    bool EffectOnCounter(const Shot& shot, double factor, Node* counter, HexPos at, int d, int& total);
    // The protection of a counter at target against fire from from (none:
    // indirect fire or support).
    int Protection(const Counter& counter, HexPos target, HexPos from, bool airborneFirer) const;
    void RiderHit(const Shot& shot, Node* counter, HexPos at, int& total);
    void MoraleCheck(Counter& counter, int x, int y);

    // Lasting effects and hex effects of loads.
    void DetectionEffect(const Shot& shot, double factor, HexPos from, HexPos at);
    void LastingEffects(const Shot& shot, HexPos at);
    void ClearHexFeatures(const LoadType& load, HexPos at, int d);
    void DemolishBridge(HexPos at);
    void DirectCollateral(const Shot& shot, HexPos at);
    void SupportCollateral(const Shot& shot, HexPos at);

    // The loss roll of a value (with Optional Fire Results the rounded
    // average of two fire losses).
    int LossRoll(double value) const;
    int TerrainAt(HexPos hex) const;
    bool InWaterOrShallow(HexPos hex) const;

private:
    void ResetFireState();
    static String DecimalText(int n);

    // Marks (in the second status word) of the selected counters still to
    // fire and of the counter firing now, while a fire runs; cleared before
    // FireText returns. A shot may move or remove counters of the firing hex
    // (when its pattern covers it), so the counters are found again by
    // their marks rather than held by their nodes.
    static constexpr std::uint32_t kQueuedToFire = 0x80000000u;
    static constexpr std::uint32_t kFiring = 0x40000000u;

    bool m_resultShown = false;
    // Draws of the fire efficiency: a stream generator of its own (held by
    // pointer: it is registered by its address, and the layer moves).
    std::unique_ptr<StreamRandom> m_efficiencyRandom;
};
