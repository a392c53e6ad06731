"""Benchmark battles of any size: a procedural valley with woods, fields,
villages, hills, a river with bridges and a ford, roads and hedges, two forces
of about `density` counters per 100 hexes each, and the scenario records a
battle usually holds. The same size, density, nationalities and seed always
give the same bytes.
"""

from battlefiles import (BattleError, Counter, Formation, HexMap, Leader, MapLabel, Objective,
                         OrderOfBattle, Release, Scenario, Script, Support, Team, Vehicle,
                         Waypoint, Weapon, Withdrawal, add_minutes, check_int, hex_distance,
                         hex_path, hexes_within, nationality_number, neighbour, side_of, BRUSH,
                         CLEAR, DN, DNL, DNR, FIELD, HEDGE, MARSH, ORCHARD, PRIMARY, SECONDARY,
                         SHALLOW, STATUS_FIXED, STREAM, TOWN, TRAIL, TREES, UPL, VILLAGE, WATER)
import demodata

SIZES = [(30, 20), (100, 60), (200, 200), (300, 300)]
# Contact battles: width, height and units (teams, leaders, vehicles) a side.
CONTACTS = [(100, 60, 150), (200, 200, 1000)]
# The contact battle's gap between the two deployment bands, in hexes.
CONTACT_GAP = 8


class Rng:
    """A small fixed generator (xorshift32), so that output never depends on
    the Python version."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 0x9E3779B9) & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n

    def between(self, low, high):
        return low + self.below(high - low + 1)


def file_stem(width, height):
    return "bench-%dx%d" % (width, height)


def _bench_map(width, height, rng, river=True):
    m = HexMap(width, height)
    m.metres = [10 * n for n in range(14)]
    m.art_set = 0
    area = width * height
    # Hills: a few rounded rises of up to four levels.
    for _ in range(max(1, area // 2500)):
        cx, cy, top = rng.below(width), rng.below(height), rng.between(1, 4)
        radius = rng.between(3, 8)
        for x, y in hexes_within((cx, cy), radius, width, height):
            level = top - hex_distance(cx, cy, x, y) * top // (radius + 1)
            m.level[x][y] = max(m.level[x][y], level)
    # Woods, brush and orchards in patches.
    for kind, count, size in ((TREES, area // 180, 4), (BRUSH, area // 300, 2),
                              (ORCHARD, area // 1500, 1)):
        for _ in range(max(1, count)):
            c = (rng.below(width), rng.below(height))
            for x, y in hexes_within(c, rng.between(0, size), width, height):
                m.set_terrain(x, y, kind, picture=rng.below(4) == 0)
    # Fields with hedges round them.
    fields = []
    for _ in range(max(1, area // 900)):
        x0, y0 = rng.below(width), rng.below(height)
        block = [(x, y) for x in range(x0, min(width, x0 + rng.between(2, 5)))
                 for y in range(y0, min(height, y0 + rng.between(2, 4)))]
        for x, y in block:
            m.set_terrain(x, y, FIELD)
        fields.append(block)
    # The river: from the top edge to the bottom edge near the middle.
    course = []
    if river:
        points = [(width // 2, 0)]
        while points[-1][1] < height - 1:
            y = min(height - 1, points[-1][1] + rng.between(3, 6))
            x = min(width - 2, max(1, points[-1][0] + rng.between(-2, 2)))
            points.append((x, y))
        course = [points[0]]
        for a, b in zip(points, points[1:]):
            course.extend(hex_path(a, b)[1:])
    for x, y in course:
        m.set_terrain(x, y, WATER)
    # Villages, at least two.
    villages = []
    for _ in range(max(2, area // 1200)):
        c = (rng.between(1, width - 2), rng.between(1, height - 2))
        if m.terrain[c[0]][c[1]] == WATER:
            continue
        kind = TOWN if rng.below(4) == 0 else VILLAGE
        for x, y in hexes_within(c, rng.between(0, 1), width, height):
            if m.terrain[x][y] != WATER:
                m.set_terrain(x, y, kind, picture=(x + y) % 2)
        villages.append(c)
    # Roads across the map every 20 rows, each with a bridge.
    bridges = []
    for row in range(min(height // 2, 10), height, 20):
        path = hex_path((0, row), (width - 1, row))
        water = [h for h in path if m.terrain[h[0]][h[1]] == WATER]
        m.add_path(path, SECONDARY)
        bridges.extend(water)
    for col in range(max(1, width // 4), width, 40):
        if m.terrain[col][0] != WATER:
            path = hex_path((col, 0), (col, height - 1))
            if not any(m.terrain[h[0]][h[1]] == WATER for h in path):
                m.add_path(path, PRIMARY, keep_existing=True)
    # A ford on the river away from the bridges, marsh beside it.
    ford = None
    for h in course[len(course) // 3:]:
        if h not in bridges and all(hex_distance(h[0], h[1], b[0], b[1]) > 2 for b in bridges):
            ford = h
            break
    if ford is not None:
        m.set_terrain(ford[0], ford[1], SHALLOW)
        for d in (DN, DNL):
            nx, ny = neighbour(ford[0], ford[1], d)
            if m.contains(nx, ny) and m.terrain[nx][ny] == CLEAR:
                m.set_terrain(nx, ny, MARSH)
    for block in fields:
        m.add_boundary([h for h in block if m.terrain[h[0]][h[1]] == FIELD], HEDGE)
    # Trails from every village to the nearest road row.
    for c in villages:
        row = min(range(min(height // 2, 10), height, 20), key=lambda r: abs(r - c[1]))
        path = hex_path(c, (c[0], row))
        if all(m.terrain[h[0]][h[1]] != WATER for h in path) and len(path) > 1:
            m.add_path(path, TRAIL, keep_existing=True)
    # A stream along one band of hexes in the west half.
    if width >= 8 and height >= 8:
        y0 = height // 3
        north = {(x, y) for x in range(1, width // 2 - 1) for y in range(y0)}
        south = {(x, y) for x in range(1, width // 2 - 1) for y in range(y0, height)}
        m.add_boundary(north, STREAM, within=south)
    for c in villages[:3]:
        m.labels.append(MapLabel(c[0] + 0.5, c[1] - 0.5, "Village %d-%d" % c, size=0))
    return m, villages, course, ford


def _forces(counters_per_side, words, data):
    """One battalion-sized tree per side whose counters (teams, leaders, weapons,
    vehicles with their weapons) number exactly counters_per_side."""
    sides = []
    for word in words:
        companies = []
        remaining = counters_per_side
        company_no = 0
        while remaining > 0:
            company_no += 1
            platoons = []
            leader = Leader("Company Leader %d" % company_no, quality=5)
            members = [leader]
            remaining -= 1
            for p in range(3):
                if remaining <= 0:
                    break
                squads = []
                if remaining >= 1:
                    squads.append(Leader("Platoon Leader %d-%d" % (company_no, p + 1), quality=4))
                    remaining -= 1
                for q in range(3):
                    if remaining >= 3:
                        squads += [Team("Squad %d-%d-%d" % (company_no, p + 1, q + 1), 10, 4),
                                   Weapon("Rifle", 8), Weapon("Light MG", 1)]
                        remaining -= 3
                    elif remaining == 2:
                        squads += [Team("MG Team %d-%d" % (company_no, p + 1), 4, 4, picture=2),
                                   Weapon("Medium MG", 1)]
                        remaining -= 2
                    elif remaining == 1:
                        squads.append(Team("Runner %d-%d" % (company_no, p + 1), 2, 4))
                        remaining -= 1
                platoons.append(Formation("P", "Platoon %d-%d" % (company_no, p + 1), squads))
            if company_no % 3 == 0 and remaining >= 9:
                tanks = [Vehicle("Light Tank") for _ in range(3)]
                platoons.append(Formation("P", "Tank Platoon %d" % company_no, tanks))
                remaining -= 9
            companies.append(Formation("C", "Company %d" % company_no, members + platoons))
        battery = Formation("C", "Battery", [Weapon("Field Howitzer 105", 3)])
        sides.append(Formation("B", "%s Battalion" % word, companies + [battery], nationality=word))
    return OrderOfBattle(sides, data)


def _placement_groups(top):
    """Per company of a side's tree (not the battery): the company and the
    stacks it places, each a unit with the weapons it carries; platoon leaders
    stand with their first squad."""
    groups = []
    for company in top.children:
        if company.name == "Battery":
            continue
        leader = company.children[0]
        pending = [[leader]]
        for platoon in company.children[1:]:
            members = platoon.children
            units = []
            for item in members:
                if isinstance(item, (Team, Leader, Vehicle)):
                    units.append([item])
                else:
                    units[-1].append(item)
            if units and isinstance(units[0][0], Leader) and len(units) > 1:
                units[1] = units[0] + units[1]
                units = units[1:]
            pending.extend(units)
        groups.append((company, pending))
    return groups


def _check_sides(nationalities):
    if len(nationalities) != 2:
        raise BattleError("a battle needs two nationalities, %d given" % len(nationalities))
    numbers = [nationality_number(w, "benchmark side %d" % k) for k, w in enumerate(nationalities)]
    if side_of(numbers[0]) == side_of(numbers[1]):
        raise BattleError("nationalities %s and %s are on the same side"
                          % (nationalities[0], nationalities[1]))
    # The first word belongs to side 0, the west of the map.
    if side_of(numbers[0]) == 1:
        nationalities = (nationalities[1], nationalities[0])
    return nationalities


def build(width, height, density=10, nationalities=("Republican", "Nationalist"), seed=1):
    check_int(width, 2, 1000, "benchmark map width")
    check_int(height, 2, 1000, "benchmark map height")
    check_int(density, 1, 100, "counters per 100 hexes per side")
    nationalities = _check_sides(nationalities)
    rng = Rng(seed * 1000003 + width * 1009 + height)
    data = demodata.data_set()
    params = demodata.parameters()
    m, villages, course, ford = _bench_map(width, height, rng)
    per_side = max(1, round(width * height * density / 100))
    oob = _forces(per_side, nationalities, data)
    stem = file_stem(width, height)
    s = Scenario("Benchmark battle %d x %d" % (width, height), m, oob, data, params,
                 stem + ".map", stem + ".oob", "bench.par")
    s.date = (1953, 6, 2, 6, 0)
    s.last_turn = s.actual_last_turn = 12
    s.thresholds = [-50, -10, 10, 50]
    s.visibility = 30
    s.smoke_allowance = [2, 2]

    def zone(side):
        third = max(1, width // 3)
        xs = range(0, third) if side == 0 else range(width - third, width)
        hexes = [(x, y) for x in xs for y in range(height)
                 if m.terrain[x][y] not in (WATER, SHALLOW)]
        # A fixed shuffle of the zone.
        for i in range(len(hexes) - 1, 0, -1):
            j = rng.below(i + 1)
            hexes[i], hexes[j] = hexes[j], hexes[i]
        return hexes

    for side, top in enumerate(oob.formations):
        free = zone(side)
        facing = DNR if side == 0 else UPL
        groups = _placement_groups(top)
        placed_hexes = 0
        for company, pending in groups:
            for unit in pending:
                if placed_hexes >= len(free):
                    raise BattleError("side %d: %d x %d map has too little room for its units"
                                      % (side, width, height))
                pos = free[placed_hexes]
                placed_hexes += 1
                s.place(pos, [Counter(item, facing=facing) for item in unit])
        if side == 1 and groups:
            # The first company holds its ground until the fourth turn.
            company = groups[0][0]
            for stack in s.stacks.values():
                for c in stack:
                    if company.contains(c.item) and not isinstance(c.item, Weapon):
                        c.status |= STATUS_FIXED
            s.releases.append(Release(add_minutes(s.date, 3 * 6), 100, company))
        battery = top.children[-1]
        s.support.append(Support(battery.children[0], shots=1, delay_from=1, delay_to=2, calls=3))
        if len(groups) > 1:
            s.withdrawals.append(Withdrawal(10, 50, groups[-1][0]))
    for k, c in enumerate(villages):
        owner = nationalities[1] if c[0] >= width // 2 else nationalities[0]
        s.objectives[c] = Objective(20 + 10 * (k % 3), 0, owner)
    waypoints = []
    for side, top in enumerate(oob.formations):
        target = villages[0] if villages else (width // 2, height // 2)
        for company in top.children[:-1]:
            waypoints.append(Waypoint(company, 3, target))
    s.scripts = [Script("Advance on the villages", 100, waypoints)]
    s.designer = "Generated benchmark"
    s.description = ["A generated battle of %d x %d hexes for measuring the readers." % (width, height)]
    return s


def contact_stem(width, height):
    return "contact-%dx%d" % (width, height)


def unit_count(items):
    """Teams, leaders and vehicles among the items: the counters that move."""
    return sum(1 for i in items if isinstance(i, (Team, Leader, Vehicle)))


def _contact_forces(units_per_side, words, data):
    """The smallest battalion trees of _forces whose sides hold exactly
    units_per_side units each."""
    def units(counters):
        return unit_count(_forces(counters, words[:1], data).formations[0].walk())

    # Units mostly grow with counters: a bisection finds the count, and a
    # walk over every count when it missed.
    low, high = units_per_side, 4 * units_per_side
    while low < high:
        mid = (low + high) // 2
        if units(mid) < units_per_side:
            low = mid + 1
        else:
            high = mid
    candidates = [low] + list(range(units_per_side, 4 * units_per_side + 1))
    for counters in candidates:
        if units(counters) == units_per_side:
            return _forces(counters, words, data)
    raise BattleError("no force of %d units a side can be built" % units_per_side)


def build_contact(width, height, units_per_side, nationalities=("Republican", "Nationalist"),
                  seed=1):
    """A battle in contact: the two sides deployed in bands across the map,
    west and east of its middle, CONTACT_GAP hexes apart, with objectives in
    the gap between them, so that every unit can reach the enemy within two
    turns. The map is the benchmark valley without its river."""
    check_int(width, 2 * CONTACT_GAP, 1000, "contact map width")
    check_int(height, 2, 1000, "contact map height")
    check_int(units_per_side, 1, 100000, "units a side")
    nationalities = _check_sides(nationalities)
    rng = Rng(seed * 1000003 + width * 1009 + height + 7777)
    data = demodata.data_set()
    params = demodata.parameters()
    m, villages, _, _ = _bench_map(width, height, rng, river=False)
    oob = _contact_forces(units_per_side, nationalities, data)
    stem = contact_stem(width, height)
    s = Scenario("Contact battle %d x %d" % (width, height), m, oob, data, params,
                 stem + ".map", stem + ".oob", "bench.par")
    s.date = (1953, 6, 2, 6, 0)
    s.last_turn = s.actual_last_turn = 12
    s.thresholds = [-50, -10, 10, 50]
    s.visibility = 30
    s.smoke_allowance = [2, 2]
    side_groups = [_placement_groups(top) for top in oob.formations]
    stacks = max(sum(len(p) for _, p in g) for g in side_groups)
    # Bands just deep enough for every stack of a side, columns filled from
    # the front backwards, each column in a fixed shuffle.
    depth = 1
    while depth * height < stacks + stacks // 4:
        depth += 1
    middle = width // 2
    west_front = middle - (CONTACT_GAP + 1) // 2
    east_front = west_front + CONTACT_GAP + 1
    if west_front - depth + 1 < 0 or east_front + depth > width:
        raise BattleError("%d x %d map has too little room for %d units a side"
                          % (width, height, units_per_side))
    placed = {}
    for side, top in enumerate(oob.formations):
        columns = ([west_front - k for k in range(depth)] if side == 0
                   else [east_front + k for k in range(depth)])
        free = []
        for x in columns:
            column = [(x, y) for y in range(height) if m.terrain[x][y] not in (WATER, SHALLOW)]
            for i in range(len(column) - 1, 0, -1):
                j = rng.below(i + 1)
                column[i], column[j] = column[j], column[i]
            free.extend(column)
        facing = DNR if side == 0 else UPL
        pending = [unit for _, group in side_groups[side] for unit in group]
        if len(pending) > len(free):
            raise BattleError("side %d: %d x %d map has too little room for its units"
                              % (side, width, height))
        for pos, unit in zip(free, pending):
            s.place(pos, [Counter(item, facing=facing) for item in unit])
            placed[id(unit[0])] = pos
        battery = top.children[-1]
        s.support.append(Support(battery.children[0], shots=1, delay_from=1, delay_to=2, calls=3))
    # Objectives on the middle line of the gap, spread along it.
    count = max(3, height // 20)
    gap_x = (west_front + east_front) // 2
    objectives = []
    for k in range(count):
        y = (2 * k + 1) * height // (2 * count)
        m.set_terrain(gap_x, y, VILLAGE)
        owner = nationalities[k % 2]
        s.objectives[(gap_x, y)] = Objective(20 + 10 * (k % 3), 0, owner)
        objectives.append((gap_x, y))
    # Each company makes for the objective nearest its leader.
    waypoints = []
    for side, top in enumerate(oob.formations):
        for company, group in side_groups[side]:
            leader = placed[id(group[0][0])]
            target = min(objectives, key=lambda o: (abs(o[1] - leader[1]), o))
            waypoints.append(Waypoint(company, 2, target))
    s.scripts = [Script("Take the middle", 100, waypoints)]
    s.designer = "Generated benchmark"
    s.description = ["A generated battle of %d x %d hexes with %d units a side in contact."
                     % (width, height, units_per_side)]
    return s


def write(out_dir, sizes, density=10, nationalities=("Republican", "Nationalist"), seed=1,
          contacts=()):
    """Writes the shared data and parameter files, one battle per size and
    one contact battle per (width, height, units a side) of contacts."""
    import os
    data = demodata.data_set()
    shared = {
        "Loads.dat": data.loads_text(),
        "Weapons.dat": data.weapons_text(),
        "Vehicles.dat": data.vehicles_text(),
        "bench.par": demodata.parameters().text(),
    }
    written = []
    battles = []
    for width, height in sizes:
        s = build(width, height, density, nationalities, seed)
        stem = file_stem(width, height)
        battles.append({stem + ".map": s.map.text(), stem + ".oob": s.oob.text(),
                        stem + ".scn": s.text()})
    for width, height, units in contacts:
        s = build_contact(width, height, units, nationalities, seed)
        stem = contact_stem(width, height)
        battles.append({stem + ".map": s.map.text(), stem + ".oob": s.oob.text(),
                        stem + ".scn": s.text()})
    os.makedirs(out_dir, exist_ok=True)
    for files in [shared] + battles:
        for name, text in files.items():
            with open(os.path.join(out_dir, name), "w", encoding="ascii", newline="\n") as f:
                f.write(text)
            written.append(name)
    return written
