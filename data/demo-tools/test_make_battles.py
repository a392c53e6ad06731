#!/usr/bin/env python3
"""Checks of the battle generator: the refusals that keep written files valid,
the rule numbers the demo is calibrated to, and repeatable benchmark battles."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import battlefiles as bf  # noqa: E402
import bench  # noqa: E402
import demo  # noqa: E402
import demodata  # noqa: E402


def small_scenario():
    """A 6 x 5 map with one squad a side, valid as built."""
    data = demodata.data_set()
    rep = bf.Team("Squad", 10)
    nat = bf.Team("Section", 9)
    oob = bf.OrderOfBattle([
        bf.Formation("C", "Red Company", [rep, bf.Weapon("Rifle", 8)], nationality="Republican"),
        bf.Formation("C", "Blue Company", [nat, bf.Weapon("Rifle", 7)], nationality="Nationalist"),
    ], data)
    m = bf.HexMap(6, 5)
    s = bf.Scenario("Small", m, oob, data, demodata.parameters(), "s.map", "s.oob", "s.par")
    s.scripts = [bf.Script("Only", 100, [])]
    s.designer = "Test"
    s.items = {"rep": rep, "nat": nat, "rep rifle": oob.formations[0].children[1]}
    return s


class Refusals(unittest.TestCase):
    def assertRefused(self, fn, *words):
        with self.assertRaises(bf.BattleError) as caught:
            fn()
        for w in words:
            self.assertIn(w, str(caught.exception))

    def test_a_mirrored_feature_on_one_side_only_is_refused_naming_the_hexes(self):
        m = bf.HexMap(6, 5)
        m.add_side(2, 2, bf.UP, bf.HEDGE)
        self.assertRefused(m.validate, "Hedge", "Up side of hex (2, 2)", "Dn side of hex (2, 1)")

    def test_a_mirrored_feature_on_both_hexes_passes(self):
        m = bf.HexMap(6, 5)
        m.add_edge(2, 2, bf.UP, bf.HEDGE)
        m.add_edge(0, 0, bf.UPL, bf.SECONDARY)  # leaves the map: no neighbour to match
        m.validate()

    def test_a_cliff_stands_on_one_hex(self):
        m = bf.HexMap(6, 5)
        m.add_side(2, 2, bf.UPR, bf.CLIFF)
        m.validate()

    def test_two_features_of_one_group_on_a_side_are_refused(self):
        m = bf.HexMap(6, 5)
        m.add_edge(2, 2, bf.DN, bf.TRAIL)
        m.add_edge(2, 2, bf.DN, bf.PRIMARY)
        self.assertRefused(m.validate, "hex (2, 2)", "Trail", "Primary")

    def test_a_unit_off_the_map_is_refused_naming_it(self):
        s = small_scenario()
        s.place((6, 1), [bf.Counter(s.items["rep"])])
        self.assertRefused(s.validate, "'Squad'", "(6, 1)", "off the 6 x 5 map")

    def test_an_unknown_nationality_is_refused_naming_the_formation(self):
        data = demodata.data_set()
        self.assertRefused(lambda: bf.OrderOfBattle(
            [bf.Formation("B", "Lost Battalion", [], nationality="Atlantean")], data),
            "Atlantean", "Lost Battalion")

    def test_an_objective_owner_must_be_a_nationality(self):
        s = small_scenario()
        s.objectives[(1, 1)] = bf.Objective(10, 0, "republican")
        self.assertRefused(s.validate, "'republican'", "objective at hex (1, 1)")

    def test_a_unit_placed_twice_is_refused(self):
        s = small_scenario()
        s.place((1, 1), [bf.Counter(s.items["rep"])])
        s.place((2, 1), [bf.Counter(s.items["rep"])])
        self.assertRefused(s.validate, "'Squad'", "already stands")

    def test_a_weapon_without_a_unit_before_it_is_refused(self):
        s = small_scenario()
        s.place((1, 1), [bf.Counter(s.items["rep rifle"])])
        self.assertRefused(s.validate, "'Rifle'", "no unit to carry it")

    def test_both_sides_in_one_hex_are_refused(self):
        s = small_scenario()
        s.place((1, 1), [bf.Counter(s.items["rep"]), bf.Counter(s.items["nat"])])
        self.assertRefused(s.validate, "hex (1, 1)", "both sides")

    def test_an_alternative_entry_off_the_map_is_refused(self):
        s = small_scenario()
        group = bf.Group((0, 1), [bf.Counter(s.items["rep"])])
        s.reinforcements = [bf.Reinforcement((1953, 5, 12, 6, 0), 50, group, [(0, 9, 50)])]
        self.assertRefused(s.validate, "reinforcement 1 alternative entry", "(0, 9)")

    def test_an_invalid_date_is_refused(self):
        s = small_scenario()
        s.date = (1953, 2, 29, 6, 0)
        self.assertRefused(s.validate, "scenario date")

    def test_a_vertical_bar_in_the_title_is_refused(self):
        s = small_scenario()
        s.title = "A|B"
        self.assertRefused(s.validate, "vertical bar")

    def test_water_must_block_movement(self):
        p = demodata.parameters()
        p[demodata.Parameters.INFANTRY_COST + bf.WATER] = 1
        self.assertRefused(p.validate, "infantry", "Water")

    def test_a_turn_of_an_hour_or_more_is_refused(self):
        p = demodata.parameters()
        p[8] = 60
        self.assertRefused(p.validate, "turn length")

    def test_the_command_line_refuses_an_unknown_nationality(self):
        with tempfile.TemporaryDirectory() as tmp:
            run = subprocess.run([sys.executable, os.path.join(HERE, "make_battles.py"), "bench",
                                  tmp, "--size", "30x20", "--nationalities", "Republican,Martian"],
                                 capture_output=True, text=True)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("'Martian'", run.stderr)
            self.assertEqual(os.listdir(tmp), [])

    def test_the_command_line_refuses_two_nationalities_of_one_side(self):
        with tempfile.TemporaryDirectory() as tmp:
            run = subprocess.run([sys.executable, os.path.join(HERE, "make_battles.py"), "bench",
                                  tmp, "--size", "30x20", "--nationalities",
                                  "Nationalist,German"], capture_output=True, text=True)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("same side", run.stderr)


class Calibration(unittest.TestCase):
    """The demo's numbers against the movement rules."""

    def setUp(self):
        self.p = demodata.parameters()
        self.data = demodata.data_set()

    def test_infantry_crosses_forty_clear_hexes_in_four_turns(self):
        allowance, clear = self.p[3], self.p[37 + bf.CLEAR]
        self.assertEqual(allowance, 24)
        self.assertGreaterEqual(4 * (allowance // clear), 40)

    def test_water_and_impassible_block_every_kind_of_mover(self):
        for base in (37, 59, 81):
            self.assertEqual(self.p[base + bf.WATER], 0)
            self.assertEqual(self.p[base + bf.IMPASSIBLE], 0)

    def test_the_ford_and_every_other_land_terrain_can_be_entered_on_foot(self):
        for t in range(22):
            if t not in (bf.WATER, bf.IMPASSIBLE):
                self.assertGreater(self.p[37 + t], 0, bf.TERRAIN_NAMES[t])

    def test_one_level_is_climbed_within_a_turn_on_the_steepest_demo_slope(self):
        metres = demo.demomap.DemoMap().map.metres
        step = max(b - a for a, b in zip(metres, metres[1:]))
        climb = self.p[4] * step // 10
        worst = max(self.p[37 + t] for t in (bf.CLEAR, bf.BRUSH, bf.TREES))
        self.assertLessEqual(worst + climb, self.p[3])

    def test_the_turn_is_between_one_and_fifty_nine_minutes(self):
        self.assertTrue(1 <= self.p[8] <= 59)
        self.assertEqual(self.p[8], demo.TURN_MINUTES)

    # Each kind of mover: its terrain costs, hexside costs and ground modifiers.
    MOVERS = {"infantry": (37, 103, 163), "wheeled": (59, 123, 173), "tracked": (81, 143, 168)}

    def road_and_ground_costs(self, mover, ground):
        """The cost of a level step along each road and onto each land terrain
        of the demo map, as the movement rules work it out: Trail and Secondary
        scaled by the ground's modifier, Primary not, never below 1."""
        terrain, side, modifier = self.MOVERS[mover]
        m = self.p[modifier + ground]
        roads = {layer: max(1, self.p[side + layer] * m // 100) for layer in (bf.TRAIL, bf.SECONDARY)}
        roads[bf.PRIMARY] = self.p[side + bf.PRIMARY]
        grid = demo.demomap.DemoMap().map.terrain
        land = {t for column in grid for t in column} - {bf.WATER, bf.SHALLOW, bf.IMPASSIBLE}
        off_road = {bf.TERRAIN_NAMES[t]: max(1, self.p[terrain + t] * m // 100)
                    for t in land if self.p[terrain + t] > 0}
        return roads, off_road

    def test_a_better_road_never_costs_more_and_a_road_beats_the_ground_beside_it(self):
        demo_ground = demo.build().ground
        for mover in self.MOVERS:
            for ground in range(5):
                with self.subTest(mover=mover, ground=ground):
                    roads, off_road = self.road_and_ground_costs(mover, ground)
                    self.assertLessEqual(roads[bf.PRIMARY], roads[bf.SECONDARY])
                    self.assertLessEqual(roads[bf.SECONDARY], roads[bf.TRAIL])
                    cheapest = min(off_road.values())
                    self.assertLessEqual(roads[bf.TRAIL], cheapest, off_road)
                    if ground == demo_ground:
                        self.assertLess(roads[bf.TRAIL], cheapest, off_road)

    def test_on_the_demo_ground_the_secondary_road_saves_wheels_time_over_the_trail(self):
        roads, _ = self.road_and_ground_costs("wheeled", demo.build().ground)
        self.assertLess(roads[bf.SECONDARY], roads[bf.TRAIL])

    def test_vehicles_cover_every_loss_point_class(self):
        armours = [v.armor for v in self.data.vehicles]
        self.assertTrue(any(a < 24 for a in armours))
        self.assertTrue(any(24 <= a <= 47 for a in armours))
        self.assertTrue(any(a > 47 for a in armours))


class Output(unittest.TestCase):
    def test_benchmark_battles_repeat_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            bench.write(a, [(30, 20)])
            bench.write(b, [(30, 20)])
            for name in sorted(os.listdir(a)):
                with open(os.path.join(a, name), "rb") as fa, open(os.path.join(b, name), "rb") as fb:
                    self.assertEqual(fa.read(), fb.read(), name)

    def test_benchmark_battles_hold_ten_counters_per_hundred_hexes_per_side(self):
        for width, height in ((30, 20), (100, 60)):
            s = bench.build(width, height)
            s.validate()
            per_side = [0, 0]
            for stack in s.stacks.values():
                for c in stack:
                    per_side[c.item.side()] += 1
            self.assertEqual(per_side, [width * height // 10] * 2)

    def test_every_demo_formation_on_the_map_or_on_its_way_has_a_waypoint_in_every_script(self):
        s = demo.build()
        self.assertEqual(demo.formations_without_purpose(s), [])
        # Without its own waypoints and the battalion's, the pioneers would
        # stand at their entry hex.
        battalion = s.oob.formations[0]
        platoon = next(f for f in battalion.children if isinstance(f, bf.Formation) and f.name == "Pioneer Platoon")
        script = s.scripts[1]
        script.waypoints = [w for w in script.waypoints if w.organisation not in (platoon, battalion)]
        with self.assertRaises(bf.BattleError) as caught:
            demo.check_purposes(s)
        self.assertIn("Pioneer Platoon in 'Counterstroke from the ridge'", str(caught.exception))
        self.assertIn("%s in 'Counterstroke from the ridge'" % battalion.name, str(caught.exception))
        self.assertNotIn("Hold the Aubrel line", str(caught.exception))

    def test_the_demo_manifest_counts_the_counters_of_the_written_scenario(self):
        with tempfile.TemporaryDirectory() as tmp:
            _, manifest = demo.write(tmp)
            with open(os.path.join(tmp, "demo.scn")) as f:
                records = [line.split() for line in f if line[:2] == "1 "]
        line = next(l for l in manifest.splitlines() if l.startswith("counters-on-map "))
        side0, side1 = (int(w) for w in line.split()[1:])
        self.assertEqual(side0 + side1, len([r for r in records if len(r) == 12]))


def infantry_costs(s, side):
    """For every hex of the scenario's map, the least infantry movement cost
    of a walk from it to any hex of the side's units (the walk's steps costed
    as they are entered), by the terrain cost of each entered hex,
    every hexside feature crossed except roads (-1 blocks) and the climb;
    None where no walk reaches. An upper bound of the rules' own cost, which
    roads can only lower."""
    import heapq
    m, p = s.map, s.params
    roads = {bf.TRAIL, bf.SECONDARY, bf.PRIMARY, bf.RAIL}
    climb = p[4]
    best = {}
    queue = []
    for pos, stack in s.stacks.items():
        if stack and stack[0].item.side() == side:
            best[pos] = 0
            queue.append((0, pos))
    heapq.heapify(queue)
    while queue:
        cost, (x, y) = heapq.heappop(queue)
        if best.get((x, y)) != cost:
            continue
        for d in bf.DIRECTIONS:
            nx, ny = bf.neighbour(x, y, d)
            if not m.contains(nx, ny):
                continue
            # The walk steps from (nx, ny) into (x, y).
            step = p[bf.Parameters.INFANTRY_COST + m.terrain[x][y]]
            if step <= 0:
                continue
            for layer in range(len(bf.LAYERS)):
                if layer not in roads and m.features[layer][nx][ny] & bf.OPPOSITE[d]:
                    side = p[bf.Parameters.INFANTRY_SIDE + layer]
                    if side < 0:
                        step = None
                        break
                    step += side
            if step is None:
                continue
            rise = m.metres[m.level[x][y]] - m.metres[m.level[nx][ny]]
            if rise > 0:
                step += climb * rise // 10
            if cost + step < best.get((nx, ny), cost + step + 1):
                best[(nx, ny)] = cost + step
                heapq.heappush(queue, (cost + step, (nx, ny)))
    return best


class Contact(unittest.TestCase):
    """The contact battles: the sides close enough to fight from the start."""

    def test_contact_battles_have_their_size_units_and_both_sides_within_two_turns(self):
        infantry_allowance = demodata.parameters()[3]
        for width, height, units in bench.CONTACTS:
            with self.subTest(size="%dx%d" % (width, height)):
                s = bench.build_contact(width, height, units)
                s.validate()
                self.assertEqual((s.map.width, s.map.height), (width, height))
                per_side = [0, 0]
                for stack in s.stacks.values():
                    per_side[stack[0].item.side()] += bench.unit_count(c.item for c in stack)
                self.assertEqual(per_side, [units, units])
                self.assertGreaterEqual(len(s.objectives), 3)
                # Objectives lie between the sides: west of every side 1
                # unit and east of every side 0 unit.
                xs = [[pos[0] for pos, st in s.stacks.items() if st[0].item.side() == k]
                      for k in (0, 1)]
                for x, _ in s.objectives:
                    self.assertLess(max(xs[0]), x)
                    self.assertLess(x, min(xs[1]))
                # Every unit of either side walks to the other side's units
                # within two turns.
                for side in (0, 1):
                    costs = infantry_costs(s, 1 - side)
                    for pos, stack in s.stacks.items():
                        if stack[0].item.side() == side:
                            self.assertIn(pos, costs)
                            self.assertLessEqual(costs[pos], 2 * infantry_allowance, pos)

    def test_the_command_line_writes_only_the_contact_battle_given(self):
        with tempfile.TemporaryDirectory() as tmp:
            run = subprocess.run([sys.executable, os.path.join(HERE, "make_battles.py"), "bench",
                                  tmp, "--contact", "40x20:30"], capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(sorted(n for n in os.listdir(tmp) if n.startswith("contact")),
                             ["contact-40x20.map", "contact-40x20.oob", "contact-40x20.scn"])
            self.assertFalse(any(n.startswith("bench-") for n in os.listdir(tmp)))

    def test_a_contact_battle_too_large_for_its_map_is_refused(self):
        with self.assertRaises(bf.BattleError) as caught:
            bench.build_contact(30, 10, 2000)
        self.assertIn("too little room", str(caught.exception))

    def test_contact_battles_repeat_byte_for_byte(self):
        a = bench.build_contact(40, 20, 30)
        b = bench.build_contact(40, 20, 30)
        self.assertEqual(a.text(), b.text())
        self.assertEqual(a.map.text(), b.map.text())


if __name__ == "__main__":
    unittest.main()
