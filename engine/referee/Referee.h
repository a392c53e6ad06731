#pragma once

#include "Counter.h"
#include "HexPos.h"
#include "List.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Control;
class HexContentsPayload;
class UnitItem;
class Zone;

// Judges what a peer's results may change in the battle this machine holds.
// Every player's machine holds the whole battle and every player sends the
// results of its own side's actions; the referee lets through only what the
// battle's own rules let that player's units bring about.
//
// A receiver parses a message, asks the referee whether the act or the
// change it carries is allowed (the answer is null or the reason to log),
// applies it, and tells the referee what it applied. What the referee keeps
// of a sender (the hexes its act reaches, its units on their way from one hex
// to the next, the losses its results may report, ...) is kept per sender by
// unit identity and ends at named points: a phase begins, the battle is
// replaced, the sender leaves, or the sender's next message ends it.
class Referee
{
public:
    // Who sent the message being judged.
    struct Sender
    {
        std::uint32_t id = 0;
        // The side it plays, -1 for none.
        int side = -1;
        // Whether it commands its side (it is the first player there).
        bool commandsSide = false;
        // Whether it commands the unit (its assignment holds it).
        std::function<bool(const UnitItem&)> commands;
        // Whether the counters its messages change are held to the ones it
        // commands: in network play, for every player.
        bool roleChecked = false;
        // Whether its results are judged: the session host's own results
        // (its automatic opponent's fast play among them), a replay's
        // records and a game without a session are taken as they come.
        bool checked = false;
    };

    explicit Referee(Control& engine);

    // --- Lifetimes -----------------------------------------------------------------------

    // A new phase: nothing of the last one reaches into it.
    void PhaseBegins();
    // The battle was replaced (a full state, a resync, a file read, a
    // replay, an e-mail file): what was kept described the old one.
    void BattleReplaced();
    // The sender left the session.
    void SenderLeft(std::uint32_t id);
    // Held hex contents that a message drops: their letter and why.
    struct Dropped
    {
        char letter = 'g';
        const char* why = "";
    };
    // A message of the sender begins: what lasted only up to its next
    // message of another kind ends (an act's results, an assault's hexes,
    // units on their way, hex contents held back). Returns the sender's held
    // hex contents that this message drops, if any.
    std::optional<Dropped> MessageBegins(const Sender& sender, char letter);

    // --- Acts: where their results may land -----------------------------------------------

    // A fire ("f") by the counters at positions (1-based) of the firing hex:
    // a unit of the sender's side that may fire at the target, or a unit of
    // the other side firing at the sender's moving units (opportunity fire).
    const char* FireAct(const Sender& sender, const std::vector<int>& positions, HexPos firer, HexPos target);
    // Shots of a unit's weapon and load ("m"): a support entry, barrage or
    // unit of the sender's side.
    const char* ShotAct(const Sender& sender, const UnitItem& unit, int weapon, int load, HexPos target);
    // A mine attack ("l") on the sender's units in the hex.
    const char* MineAct(const Sender& sender, HexPos hex);
    // An assault ("a") by the sender's units beside (or in) the hex.
    const char* AssaultAct(const Sender& sender, HexPos hex);
    // The hex of the sender's open assault, (-1, -1) without one.
    HexPos AssaultHex(const Sender& sender) const;

    // --- Changes -----------------------------------------------------------------------

    // Which message carries hex contents.
    enum class Contents
    {
        Results,  // "g": results of the sender's acts, and its column steps
        Replace,  // "h": changed hexes (a phase's start, a placed group)
        Command,  // "o": a command's changes to the units of one hex
    };
    // Why the new contents of one hex are refused, null when they are
    // allowed. `advanced` are the attackers of the sender's open assault
    // that these contents of its hex take out of the hexes next to it.
    const char* JudgeContents(const Sender& sender, Contents kind, const HexContentsPayload& payload,
                              const std::vector<const UnitItem*>& advanced);
    // Whether the sender's units that the contents take out of their hex may
    // leave the map there; when not, the receiver holds the contents back
    // until the sender's next hex contents (see Hold).
    bool MayLeaveMap(const Sender& sender, const HexContentsPayload& payload);
    // Why a move from one hex to another ("x") is refused, null when it is
    // allowed. The movement the move spends is this machine's own count.
    const char* JudgeMove(const Sender& sender, const HexContentsPayload& from, const HexContentsPayload& to);
    // The new contents of a hex were applied; `before` are its counters and
    // `pointsBefore` its objective's points as they were.
    void ContentsApplied(const Sender& sender, Contents kind, HexPos hex, const List<Counter>& before,
                         int pointsBefore);
    // Why contents are refused for their values alone (whoever sent them):
    // a value the battle cannot hold and, with placement, a unit (not a
    // weapon, whose pieces may lie apart) in two places at once, among them
    // or beside a hex they leave alone.
    const char* ValueViolation(const HexContentsPayload* const* payloads, int count, bool placement) const;
    // An objective's new owner and points ("b"), judged and applied.
    const char* JudgeObjective(const Sender& sender, HexPos hex, int owner, int points);
    void ObjectiveApplied(const Sender& sender, HexPos hex, int pointsBefore);
    // A group of the sender's side that will never arrive was removed ("r").
    void GroupRemoved(const Sender& sender, const List<Counter>& counters);

    // The loss tables of the state values ("v"): counts, points and scored
    // points per row and side, as they were and as the message sets them.
    using LossTable = std::array<std::array<long long, 2>, 4>;
    struct Losses
    {
        LossTable counts{};
        LossTable points{};
        LossTable scored{};
    };
    // Why the new loss tables are refused; when they are taken, what they
    // raise is spent from the sender's allowance.
    const char* TakeLosses(const Sender& sender, const Losses& before, const Losses& after);
    // Why a casualty record ("G") is refused; when taken, the unit is spent.
    const char* TakeCasualty(const Sender& sender, const Counter& counter);
    // Why a zone ("E") is refused.
    const char* TakeZone(const Sender& sender, const Zone& zone);

    // Hex contents held back because they take the sender's units off the
    // map where they may not leave: applied with the sender's next hex
    // contents when those step the units into a hex they may reach.
    struct Held
    {
        char letter = 'g';
        std::string payload;
    };
    void Hold(const Sender& sender, char letter, std::string payload);
    std::optional<Held> TakeHeld(const Sender& sender);
    // Whether results ("g") that change the other side's counters where
    // nothing of the sender's reaches may be the firing hex of an
    // opportunity fire whose animation ("f") comes next: they change the
    // other side's counters as firing marks them and take no strength.
    // Such contents are held (HoldForFire) until that "f", which takes them
    // (TakeHeldForFire) once the fire is allowed; any other message drops
    // them.
    bool MayAwaitFire(const Sender& sender, const HexContentsPayload& payload) const;
    void HoldForFire(const Sender& sender, HexPos hex, std::string payload);
    std::optional<std::string> TakeHeldForFire(const Sender& sender, HexPos firer);

    // Whether the sender's changed hexes ("h") are those of its phase start:
    // from the side's Commander, before it sent anything but the phase
    // start's messages.
    bool IsPhaseStart(const Sender& sender) const;

private:
    // A counter as it left its hex, by its unit's identity.
    struct Departure
    {
        int unit = 0;
        bool weapon = false;
        int strength = 0;
        bool destroyed = false;
    };
    // A unit of the sender's side on its way: the last hex of the path its
    // sender's moves walked since it left its hex, and the movement that
    // path cost it.
    struct Flight
    {
        int unit = 0;
        HexPos last;
        int spent = 0;
        // The whole counter as text, read back against the battle when the
        // step it takes is probed.
        std::string text;
    };
    struct Reach
    {
        HexPos centre;
        int radius = 0;
    };
    struct ExitAllowance
    {
        HexPos hex{-1, -1};
        long long points = 0;
        std::vector<int> units;
    };
    // All the referee keeps of one sender.
    struct Book
    {
        // The act whose results come next: where they may land, and the
        // hexes they have already changed (each changes once).
        bool actOpen = false;
        std::vector<Reach> reach;
        std::vector<HexPos> changed;
        // The open assault, its hex, the units that defended it and the
        // strength of each of their weapon counters.
        HexPos assault{-1, -1};
        std::vector<int> defenders;
        std::vector<std::pair<int, int>> defendingPieces;
        std::vector<Flight> flights;
        std::optional<Held> held;
        // Contents of a firing hex held for the fire's animation.
        std::optional<std::pair<HexPos, std::string>> heldForFire;
        Losses allowance;
        // Units its applied results took out of a hex, for its casualties.
        std::vector<int> removed;
        // Counters its applied results took out of a hex and put in none.
        std::vector<Departure> departed;
        ExitAllowance exit;
        // The target of its last fire while its side moved.
        std::optional<std::pair<HexPos, int>> fireTarget;
        // Its phase start is over once it sent another message.
        bool phaseStartOver = false;
    };

    Book& BookOf(const Sender& sender);
    const Book* FindBook(const Sender& sender) const;
    void OpenAct(Book& book);
    bool IsReached(const Book& book, HexPos hex) const;
    bool IsNearAssault(const Book& book, HexPos hex, int distance) const;

    const char* OwnershipViolation(const Sender& sender, const HexContentsPayload& payload) const;
    const char* GainViolation(const Sender& sender, const Book& book, const HexContentsPayload& payload) const;
    const char* RoleViolation(const Sender& sender, Contents kind, const HexContentsPayload* const* payloads,
                              int count) const;
    const char* ArrivalViolation(const Sender& sender, Book& book, const HexContentsPayload& payload,
                                 const std::vector<const UnitItem*>& advanced);
    const char* DefenderViolation(const Sender& sender, const Book& book, const HexContentsPayload& payload) const;
    const char* TerrainViolation(const Book& book, const HexContentsPayload& payload) const;
    const char* MarkingsViolation(const Sender& sender, const Book& book, const HexContentsPayload& payload,
                                  bool moved) const;
    const char* OwnCountersViolation(const Sender& sender, const Book& book, Contents kind,
                                     const HexContentsPayload* const* payloads, int count) const;
    const char* ObjectiveViolation(const Sender& sender, const Book& book, HexPos hex, const List<Counter>& before,
                                   const List<Counter>& after, int owner, int points) const;
    void NoteObjective(const Sender& sender, Book& book, HexPos hex, const List<Counter>& before,
                       const List<Counter>& after, int points);
    void NoteFlights(const Sender& sender, Book& book, HexPos hex, const List<Counter>& before);
    void AllowLosses(Book& book, const List<Counter>& before, const List<Counter>& after);
    void AllowLoss(Book& book, const Departure& was, const Counter* now);
    void TakeDepartedLosses(Book& book);
    // Probes a step of the flights' counters from one hex to its neighbour
    // as the battle's move would take it; false when the battle refuses it.
    // Their movement spent grows by what the step charges.
    bool ProbeFlightStep(std::vector<Flight*>& flights, HexPos from, HexPos to);
    const UnitItem* UnitOf(int id) const;

    Control& m_engine;
    std::map<std::uint32_t, Book> m_books;
    // The phase the books describe.
    int m_turn = -1;
    int m_side = -1;
    // Whether the phase's start may still come: it comes only after a phase
    // began on this machine, never after the battle was replaced.
    bool m_phaseStartOpen = false;
};
