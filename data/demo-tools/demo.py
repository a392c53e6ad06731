"""The demo battle "Dawn at the Tollvard Bridge".

At dawn a Republican volunteer battalion attacks across the Aubrel: one company
at the Tollvard bridge, one at the ford, with a rolling barrage walking ahead
of them, pioneers waiting at the road and tanks due on the third turn. The
Nationalist fusiliers hold Tollvard and Kaldmoor Ridge, their engineers have
wired the bridge with a timed charge, and assault guns are on their way.

Besides being a battle worth playing, the scenario is the game's full fixture:
every record kind the game writes, and every group of fields in it, appears at
least once with a value other than its default.
"""

from battlefiles import (Barrage, BattleError, Counter, Formation, Group, Leader, Objective,
                         OrderOfBattle, Release, Reinforcement, Scenario, Script, Support, Team,
                         Vehicle, Waypoint, Weapon, Withdrawal, add_minutes, DN, DNL, DNR, UPL, UPR,
                         STATUS_FIXED, STATUS_HIDDEN, STATUS_SET_UP, WATER, IMPASSIBLE)
import demodata
import demomap

START = (1953, 5, 12, 5, 40)
TURN_MINUTES = 6
REPUBLICAN, NATIONALIST = "Republican", "Nationalist"


def turn_date(turn):
    """The date at which a turn begins."""
    return add_minutes(START, (turn - 1) * TURN_MINUTES)


def squad(name, men, rifles, quality=4, mg="Light MG"):
    team = Team(name, men, quality=quality, picture=1)
    return [team, Weapon("Rifle", rifles), Weapon(mg, 1)]


class Forces:
    """Both orders of battle, with handles on the items the scenario places."""

    def __init__(self, data):
        r = {}
        n = {}

        def rep_squads(prefix):
            out = []
            for k, title in enumerate(("1st Squad", "2nd Squad", "3rd Squad")):
                s = squad(title, 10, 8, quality=4)
                r["%s %d" % (prefix, k)] = s
                out.extend(s)
            return out

        def rep_company(key, name, captain, first_lt, second_lt, sergeant):
            r[key + " captain"] = Leader(captain, quality=5, picture=0)
            r[key + " lt1"] = Leader(first_lt, quality=5, picture=0)
            r[key + " lt2"] = Leader(second_lt, quality=4, picture=0)
            r[key + " sgt"] = Leader(sergeant, quality=4, picture=0)
            mg = [Team("MG Team", 4, quality=4, picture=2), Weapon("Medium MG", 1),
                  Weapon("Rifle", 1)]
            mortar = [Team("Mortar Team", 4, quality=4, picture=10), Weapon("Light Mortar", 1),
                      Weapon("Rifle", 2)]
            r[key + " mg"], r[key + " mortar"] = mg, mortar
            r[key + " p1"] = Formation("P", "1st Platoon", [r[key + " lt1"]] + rep_squads(key + " p1"))
            r[key + " p2"] = Formation("P", "2nd Platoon", [r[key + " lt2"]] + rep_squads(key + " p2"))
            r[key + " mortar squad"] = Formation("Q", "Mortar Squad", mortar)
            r[key + " p3"] = Formation("P", "Weapons Platoon",
                                       [r[key + " sgt"]] + mg + [r[key + " mortar squad"]])
            r[key] = Formation("C", name, [r[key + " captain"], r[key + " p1"], r[key + " p2"],
                                           r[key + " p3"]])
            return r[key]

        r["major"] = Leader("Maj. Tomas Vey", quality=6, picture=0)
        r["hq"] = [Team("Battalion HQ", 4, quality=5, picture=3), Weapon("Field Radio", 1),
                   Weapon("Flare Pistol", 1)]
        r["patrol"] = Team("Night Patrol", 4, quality=5, picture=1)
        rep_company("bridge", "Bridge Company", "Capt. Ilse Brannock", "Lt. Dario Fenn",
                    "Lt. Kaspar Ome", "Sgt. Oskar Pell")
        rep_company("ford", "Ford Company", "Capt. Levin Hroth", "Lt. Sanna Derrit",
                    "Lt. Pavo Lindqvar", "Sgt. Mato Reske")
        r["pioneer lt"] = Leader("Lt. Halvar Roose", quality=5, picture=0)
        r["pioneers"] = [Team("Pioneer Section", 8, quality=5, picture=4, armor=1),
                         Weapon("Rifle", 6), Weapon("Engineer Kit", 1),
                         Weapon("Satchel Charge", 2)]
        r["pioneer truck"] = Vehicle("Half-Track", quality=4)
        r["pioneer platoon"] = Formation("P", "Pioneer Platoon",
                                         [r["pioneer lt"]] + r["pioneers"] + [r["pioneer truck"]])
        r["light tanks"] = [Vehicle("Light Tank", quality=4) for _ in range(3)]
        r["medium tanks"] = [Vehicle("Medium Tank", quality=5) for _ in range(2)]
        r["light platoon"] = Formation("P", "Light Tank Platoon", r["light tanks"])
        r["medium section"] = Formation("P", "Medium Tank Section", r["medium tanks"])
        r["armour"] = Formation("C", "Armoured Company", [r["light platoon"], r["medium section"]])
        r["gun crew"] = [Team("Gun Crew", 5, quality=4, picture=3), Weapon("Field Gun 76", 1)]
        r["tractor"] = Vehicle("Artillery Tractor", quality=4)
        r["gun section"] = Formation("P", "Gun Section", r["gun crew"] + [r["tractor"]])
        r["howitzers 1"] = Weapon("Field Howitzer 105", 2)
        r["howitzers 2"] = Weapon("Field Howitzer 105", 2)
        r["battery"] = Formation("C", "Aubrel Field Battery", [
            Formation("P", "1st Section", [r["howitzers 1"]]),
            Formation("P", "2nd Section", [r["howitzers 2"]])])
        r["battalion"] = Formation("B", "3rd Aubrel Volunteer Battalion", [
            r["major"]] + r["hq"] + [r["patrol"], r["bridge"], r["ford"], r["pioneer platoon"],
                                     r["armour"], r["gun section"], r["battery"]],
            nationality=REPUBLICAN)

        def nat_sections(prefix, titles):
            out = []
            for k, title in enumerate(titles):
                s = squad(title, 9, 7, quality=5)
                n["%s %d" % (prefix, k)] = s
                out.extend(s)
            return out

        n["major"] = Leader("Maj. Corvin Hale", quality=6, picture=0)
        n["staff"] = [Team("Battalion Staff", 4, quality=5, picture=3), Weapon("Field Radio", 1)]
        n["truck"] = Vehicle("Cargo Truck", quality=4)
        n["rider"] = Leader("Rider Asko Brand", quality=3, picture=0)
        n["t captain"] = Leader("Capt. Renata Ulm", quality=5, picture=0)
        n["t lt1"] = Leader("Lt. Jory Kastell", quality=5, picture=0)
        n["t lt2"] = Leader("Lt. Peder Voss", quality=4, picture=0)
        n["t p1"] = Formation("P", "1st Platoon", [n["t lt1"]] + nat_sections(
            "t p1", ("1st Section", "2nd Section", "3rd Section")))
        n["t p2"] = Formation("P", "2nd Platoon", [n["t lt2"]] + nat_sections(
            "t p2", ("4th Section", "5th Section", "6th Section")))
        n["t mg"] = [Team("MG Team", 4, quality=5, picture=2), Weapon("Medium MG", 1),
                     Weapon("Rifle", 1)]
        n["t atr"] = [Team("AT Rifle Team", 3, quality=4, picture=11), Weapon("Anti-Tank Rifle", 1),
                      Weapon("Rifle", 1)]
        n["t p3"] = Formation("P", "Support Platoon", n["t mg"] + n["t atr"])
        n["tollvard"] = Formation("C", "Tollvard Company", [n["t captain"], n["t p1"], n["t p2"],
                                                             n["t p3"]])
        n["r captain"] = Leader("Capt. Edda Strand", quality=5, picture=0)
        n["r lt"] = Leader("Lt. Anselm Roth", quality=5, picture=0)
        n["r p1"] = Formation("P", "3rd Platoon", [n["r lt"]] + nat_sections(
            "r p1", ("7th Section", "8th Section", "9th Section")))
        n["at gun"] = [Team("AT Gun Crew", 5, quality=5, picture=3), Weapon("Anti-Tank Gun 45", 1),
                       Weapon("Rifle", 1)]
        n["mortar"] = [Team("Mortar Crew", 5, quality=5, picture=10), Weapon("Heavy Mortar", 1),
                       Weapon("Rifle", 1)]
        n["op"] = [Team("Observation Post", 2, quality=6, picture=3), Weapon("Field Radio", 1),
                   Weapon("Flare Pistol", 1)]
        n["mortar squad"] = Formation("Q", "Mortar Squad", n["mortar"])
        n["r p2"] = Formation("P", "Heavy Weapons Platoon", n["at gun"] + [n["mortar squad"]] + n["op"])
        n["ridge"] = Formation("C", "Ridge Company", [n["r captain"], n["r p1"], n["r p2"]])
        n["o sgt"] = Leader("Sgt. Nils Ekwall", quality=4, picture=0)
        n["picket n"] = [Team("North Picket", 6, quality=4, picture=1), Weapon("Rifle", 4),
                         Weapon("Light MG", 1)]
        n["picket s"] = [Team("South Picket", 6, quality=4, picture=1), Weapon("Rifle", 4),
                         Weapon("Light MG", 1)]
        n["outpost"] = Formation("P", "Outpost Platoon", [n["o sgt"]] + n["picket n"] + n["picket s"])
        n["engineers"] = [Team("Bridge Engineers", 5, quality=5, picture=4, armor=1),
                          Weapon("Demolition Charge", 1), Weapon("Engineer Kit", 1),
                          Weapon("Rifle", 3)]
        n["engineer section"] = Formation("P", "Engineer Section", n["engineers"])
        n["assault guns"] = [Vehicle("Assault Gun", quality=5) for _ in range(2)]
        n["scout cars"] = [Vehicle("Scout Car", quality=4) for _ in range(2)]
        n["ag platoon"] = Formation("P", "Assault Gun Platoon", n["assault guns"])
        n["scouts"] = Formation("P", "Scout Section", n["scout cars"])
        n["reserve"] = Formation("C", "Armoured Reserve", [n["ag platoon"], n["scouts"]])
        n["mortars"] = Weapon("Heavy Mortar", 3)
        n["mortar battery"] = Formation("C", "Mortar Battery", [n["mortars"]])
        n["battalion"] = Formation("B", "Ormund Fusilier Battalion", [
            n["major"]] + n["staff"] + [n["truck"], n["rider"], n["tollvard"], n["ridge"], n["outpost"],
                                        n["engineer section"], n["reserve"], n["mortar battery"]],
            nationality=NATIONALIST)
        self.rep, self.nat = r, n
        self.oob = OrderOfBattle([r["battalion"], n["battalion"]], data)


def counters(items, facing, status=0, hidden=False):
    """Counters for a team or leader with the weapons it carries (or vehicles):
    the status goes to the units, weapons keep load 0 and only the hidden mark."""
    out = []
    for item in items:
        if isinstance(item, Weapon):
            out.append(Counter(item, facing=facing, status=STATUS_HIDDEN if hidden else 0))
        else:
            out.append(Counter(item, facing=facing,
                               status=status | (STATUS_HIDDEN if hidden else 0)))
    return out


def build():
    data = demodata.data_set()
    params = demodata.parameters()
    dm = demomap.DemoMap()
    m = dm.map
    forces = Forces(data)
    r, n = forces.rep, forces.nat
    s = Scenario("Dawn at the Tollvard Bridge", m, forces.oob, data, params,
                 "demo.map", "demo.oob", "demo.par")
    s.date = START
    s.side_to_move, s.turn, s.last_turn, s.actual_last_turn = 0, 1, 11, 12
    s.thresholds = [40, 90, 140, 200]
    s.scoring_side, s.scored_points = -1, 5
    # The night's skirmish: a Republican patrol of four lost, three Nationalist
    # pickets hit.
    s.tallies[0][1] = [4, 4, 4]
    s.tallies[1][1] = [3, 3, 3]
    s.first_side, s.rule_flags, s.visibility, s.ground = 0, 0x1, 20, 1
    s.sound_set = 1
    s.smoke_allowance, s.special_allowance = [4, 2], 3
    s.illumination, s.mines, s.chemical, s.gas_masks = [1, 2], [0, 3], [0, 1], [1, 1]

    def land(pos):
        t = m.terrain[pos[0]][pos[1]]
        if t in (WATER, IMPASSIBLE) and pos != dm.bridge:
            raise BattleError("demo placement at hex %s lies in water" % (pos,))
        return pos

    def put(pos, items, facing, status=0, hidden=False):
        s.place(land(pos), counters(items, facing, status, hidden))

    # -- Republicans, west of the Aubrel, facing east ------------------------
    put((7, 14), [r["major"]] + r["hq"], DNR)
    # Bridge Company: before the bridge.
    put((15, 13), [r["bridge captain"], r["bridge lt1"]] + r["bridge p1 0"], UPR)
    put((15, 15), r["bridge p1 1"], DNR)
    put((14, 12), r["bridge p1 2"], UPR)
    put((13, 14), [r["bridge lt2"]] + r["bridge p2 0"], DNR)
    put((13, 16), r["bridge p2 1"], DNR)
    put((12, 13), r["bridge p2 2"], UPR)
    put((16, 12), [r["bridge sgt"]] + r["bridge mg"], DNR)
    mortar = counters(r["bridge mortar"], DNR)
    mortar[1].status = 1  # smoke bombs loaded for the crossing
    s.place((12, 15), mortar)
    # Ford Company: at the edge of the Greywood, before the ford.
    put((14, 20), [r["ford captain"], r["ford lt1"]] + r["ford p1 0"], DNR)
    put((15, 21), r["ford p1 1"], DNR)
    put((13, 21), r["ford p1 2"], DNR)
    put((12, 22), [r["ford lt2"]] + r["ford p2 0"], DNR)
    put((13, 23), r["ford p2 1"], DNR)
    put((11, 21), r["ford p2 2"], UPR)
    put((15, 19), [r["ford sgt"]] + r["ford mg"], DNR)
    put((11, 19), r["ford mortar"], DNR)

    # -- Nationalists, east of the Aubrel, facing west -------------------------
    fixed = STATUS_FIXED
    put(HESKER_HQ, [n["major"]] + n["staff"] + [n["truck"]], UPL)
    put((23, 14), [n["t captain"], n["t lt1"]] + n["t p1 0"], UPL, fixed, hidden=True)
    put((22, 13), n["t p1 1"], UPL, fixed, hidden=True)
    put((24, 14), n["t p1 2"], DNL, fixed)
    trenches = [(20, 10), (20, 12), (20, 16), (20, 17)]
    put(trenches[0], [n["t lt2"]] + n["t p2 0"], UPL, fixed, hidden=True)
    put(trenches[1], n["t p2 1"], UPL, fixed, hidden=True)
    put(trenches[2], n["t p2 2"], DNL, fixed, hidden=True)
    put(dm.bridge_east, n["t mg"], UPL, fixed, hidden=True)
    put(trenches[3], n["t atr"], DNL, fixed)
    # Ridge Company on Kaldmoor Ridge, fixed until released or spotted.
    put(demomap.RIDGE_TOP, [n["r captain"]] + n["op"], UPL, fixed)
    put((29, 7), [n["r lt"]] + n["r p1 0"], UPL, fixed, hidden=True)
    put((29, 6), n["r p1 1"], UPL, fixed, hidden=True)
    put((30, 9), n["r p1 2"], DNL, fixed, hidden=True)
    gun = counters(n["at gun"], DNL, fixed, hidden=True)
    # Set up, holding its fire beyond 8 hexes when the computer commands it.
    gun[1].status = STATUS_HIDDEN | STATUS_SET_UP | (8 << 22)
    s.place((28, 11), gun)
    put((32, 8), n["mortar"], UPL, fixed)
    # The outpost on the river bank, worn by the night's fighting.
    picket_n = counters([n["o sgt"]] + n["picket n"], UPL)
    s.place((20, 8), picket_n)
    picket_s = counters(n["picket s"], DNL)
    picket_s[0].strength, picket_s[0].condition, picket_s[0].spent = 3, 70, 6
    picket_s[1].strength = 1  # three rifles lost with their men
    s.place((19, 18), picket_s)
    # Engineers on the bridge with the charge armed: it goes off in 8 phases.
    eng = counters(n["engineers"], UPL)
    eng[1].status2, eng[1].timer = 1, 8
    eng[2].status = 1  # the kit is set to lay mines
    s.place(dm.bridge, eng)

    # -- Lists -------------------------------------------------------------
    s.eliminated = [Counter(r["patrol"], facing=DNR, strength=0, condition=40, status=0x4)]
    s.exited = [Counter(n["rider"], facing=DNR)]
    s.arrived[0] = [Group((0, 14), counters([r["pioneer truck"], r["pioneer lt"]] + r["pioneers"],
                                            DNR))]
    s.reinforcements = [
        Reinforcement(turn_date(3), 80,
                      Group((0, 14), counters(r["light tanks"] + r["medium tanks"], DNR)),
                      alternatives=[(0, 8, 25), (0, 21, 25)]),
        Reinforcement(turn_date(5), 100,
                      Group((0, 14), counters([r["tractor"]] + r["gun crew"], DNR), drift=1)),
        Reinforcement(turn_date(6), 60,
                      Group((39, 17), counters(n["assault guns"] + n["scout cars"], UPL),
                            radius=1, flags=1),
                      alternatives=[(36, 29, 40), (36, 0, 30)]),
    ]
    s.releases = [
        Release(turn_date(4), 50, n["tollvard"]),
        Release(turn_date(7), 100, n["ridge"], triggered=True),
    ]
    s.withdrawals = [Withdrawal(3, 75, n["outpost"])]
    s.support = [
        Support(r["howitzers 1"], shots=2, delay_from=1, delay_to=2, calls=3, state=-1),
        Support(n["mortars"], shots=1, delay_from=0, delay_to=1, calls=2, state=0),
    ]
    s.barrages = [Barrage(turn_date(1), turn_date(4), (21, 8), (21, 21), (25, 8), (25, 21),
                          shots=1, impacts=2, unit=r["howitzers 2"])]

    # -- Objectives ------------------------------------------------------------
    s.objectives = {
        demomap.BRENNA: Objective(20, 0, REPUBLICAN),
        demomap.TOLLVARD: Objective(40, 0, NATIONALIST),
        HESKER_OBJECTIVE: Objective(60, 0, NATIONALIST),
        demomap.RIDGE_TOP: Objective(30, 0, NATIONALIST, variant=1),
        demomap.MILL: Objective(25, 2, NATIONALIST),
        demomap.HESKER: Objective(15, 3, REPUBLICAN),
        (39, 17): Objective(0, 1, REPUBLICAN),
    }

    # -- Fortifications, mines, smoke and light -------------------------------
    flags = {}
    for h in trenches:
        flags[h] = 0x40
    flags[dm.bridge_east] = 0x100
    flags[(29, 7)] = 0x80
    flags[(29, 6)] = flags[(30, 9)] = 0x40
    flags[(28, 11)] = 0x20
    for h in ((23, 14), (22, 13)):
        flags[h] = 0x20
    flags[(24, 14)] = 0x20 | 0x4  # improved, and a booby-trapped house
    mine_hexes = [dm.ford_east] + [h for h in ((19, 23), (19, 21)) if h != dm.ford_east]
    flags[mine_hexes[0]] = 0x8 | 0x10
    for h in mine_hexes[1:]:
        flags[h] = 0x8
    for h in ((20, 11), (20, 15)):
        flags[h] = 0x2  # wire between the trenches
    for h in list(flags) + list(s.objectives):
        land(h)
    s.hex_flags = flags
    s.fort_owner = {h: 1 for h in flags}
    s.fort_facing = {dm.bridge_east: UPL, (29, 7): DNL}
    s.works = {(23, 14): UPL | DNL, (22, 13): UPL | DNL | DN}
    s.smoke = {(24, 13): 1}
    s.zones = [(1, dm.ford[0], dm.ford[1], 2)]
    s.spotted = {((7, 14), 1): 1, ((15, 13), 1): 1, (dm.bridge_east, 0): 2, ((20, 8), 0): 2}

    # -- Scripts of the automatic opponent --------------------------------------
    s.scripts = [
        Script("Hold the Aubrel line", 60, [
            Waypoint(n["ridge"], 1, (29, 8)),
            Waypoint(n["r p2"], 2, dm.ford, flags=1),
            Waypoint(n["ridge"], 7, (24, 12)),
            Waypoint(n["reserve"], 6, (28, 15)),
            Waypoint(n["reserve"], 9, demomap.TOLLVARD),
            Waypoint(r["bridge"], 1, dm.bridge_west),
            Waypoint(r["bridge"], 5, demomap.TOLLVARD),
            Waypoint(r["ford"], 2, dm.ford_east),
            Waypoint(r["ford"], 7, demomap.MILL),
            Waypoint(r["armour"], 4, dm.ford_west, flags=2),
            Waypoint(r["armour"], 8, demomap.HESKER),
        ]),
        Script("Counterstroke from the ridge", 40, [
            Waypoint(n["ridge"], 3, (26, 12)),
            Waypoint(n["ridge"], 6, demomap.TOLLVARD),
            Waypoint(n["reserve"], 7, (23, 16)),
            Waypoint(r["bridge"], 2, dm.bridge_east),
            Waypoint(r["ford"], 3, dm.ford_east),
            Waypoint(r["armour"], 5, demomap.TOLLVARD),
            Waypoint(r["armour"], 9, demomap.RIDGE_TOP),
        ]),
    ]
    s.current_script = 1
    s.designer = "The Torvale demo team"
    s.description = [
        "Dawn, 12 May 1953. A Republican volunteer battalion attacks across the river",
        "Aubrel at the Tollvard bridge and the ford downstream, behind a rolling barrage.",
        "The Nationalist fusiliers hold Tollvard and Kaldmoor Ridge; their engineers",
        "have wired the bridge. Tanks and assault guns are on the way.\\",
        "\\Take Tollvard, the mill and Hesker before the reserves arrive.",
    ]
    return s


HESKER_HQ = (33, 16)
HESKER_OBJECTIVE = (32, 16)


def manifest(s):
    """What the files declare, counted from the objects the files are written
    from: the engine test compares these numbers with what the game reads."""
    counts = {0: 0, 1: 0}
    for stack in s.stacks.values():
        for c in stack:
            counts[c.item.side()] += 1
    group_counts = [len(r.group.counters) for r in s.reinforcements]
    formations = {0: 0, 1: 0}
    for item in s.oob.items():
        if isinstance(item, Formation):
            formations[item.side()] += 1
    units = {0: 0, 1: 0}
    for item in s.oob.items():
        if item.is_unit():
            units[item.side()] += 1
    objective_types = [sum(1 for o in s.objectives.values() if o.type == t) for t in range(4)]

    def numbers(values):
        return " ".join(str(v) for v in values)

    lines = [
        "# What the demo battle's files declare, for the engine's tests to compare with what",
        "# the game reads. One key a line; two numbers are side 0 (Republican) and side 1.",
        "title %s" % s.title,
        "date %s" % numbers(s.date),
        "turn %d %d %d" % (s.turn, s.last_turn, s.actual_last_turn),
        "sides %s %s" % (REPUBLICAN, NATIONALIST),
        "map-size %d %d" % (s.map.width, s.map.height),
        "map-labels %d" % len(s.map.labels),
        "data-records %d %d %d" % (len(s.data.loads), len(s.data.weapons), len(s.data.vehicles)),
        "top-formations %d" % len(s.oob.formations),
        "formations %d %d" % (formations[0], formations[1]),
        "units %d %d" % (units[0], units[1]),
        "next-id %d" % s.oob.next_id(),
        "counters-on-map %d %d" % (counts[0], counts[1]),
        "reinforcements %d" % len(s.reinforcements),
        "reinforcement-counters %s" % numbers(group_counts),
        "alternative-entries %s" % numbers(len(r.alternatives) for r in s.reinforcements),
        "arrived-groups %d %d" % (len(s.arrived[0]), len(s.arrived[1])),
        "arrived-group-counters %s" % numbers(len(g.counters) for g in s.arrived[0] + s.arrived[1]),
        "releases %d" % len(s.releases),
        "withdrawals %d" % len(s.withdrawals),
        "support-entries %d" % len(s.support),
        "barrages %d" % len(s.barrages),
        "zones %d" % len(s.zones),
        "eliminated %d" % len(s.eliminated),
        "exited %d" % len(s.exited),
        "objectives %d" % len(s.objectives),
        "objective-types %s" % numbers(objective_types),
        "hex-flags %d" % len(s.hex_flags),
        "fortification-owners %d" % len(s.fort_owner),
        "fortification-facings %d" % len(s.fort_facing),
        "works %d" % len(s.works),
        "smoke %d" % len(s.smoke),
        "spotted-values %d" % len(s.spotted),
        "scripts %d %d" % (len(s.scripts), s.current_script),
        "script-waypoints %s" % numbers(len(sc.waypoints) for sc in s.scripts),
        "parameters %s" % numbers(s.params.values),
    ]
    return "".join(line + "\n" for line in lines)


def write(out_dir):
    """Writes the demo battle's files into a folder; returns their names."""
    import os
    s = build()
    files = {
        "Loads.dat": s.data.loads_text(),
        "Weapons.dat": s.data.weapons_text(),
        "Vehicles.dat": s.data.vehicles_text(),
        "demo.map": s.map.text(),
        "demo.oob": s.oob.text(),
        "demo.par": s.params.text(),
        "demo.scn": s.text(),
    }
    for name, text in files.items():
        with open(os.path.join(out_dir, name), "w", encoding="ascii", newline="\n") as f:
            f.write(text)
    return sorted(files), manifest(s)
