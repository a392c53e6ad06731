"""The demo battle's map: the Aubrel valley at Tollvard, 40 x 30 hexes.

West of the river Aubrel lies Brenna with its orchard, hedged fields and the
Greywood; the secondary road crosses the river on the Tollvard bridge, a trail
reaches the river at the Aubrel ford further south. East of the river the
village of Tollvard with its mill on the Mirren Brook, the town block of Hesker
on the north-south primary road, and Kaldmoor Ridge, a hill of three levels
whose western face is a cliff, with a trail up its southern slope.
"""

from battlefiles import (BRUSH, CITY, CLIFF, FIELD, HEDGE, HEDGE_ROW, HexMap, INDUSTRIAL,
                         MapLabel, MARSH, ORCHARD, PRIMARY, SECONDARY, SHALLOW, STREAM, TOWN,
                         TRAIL, TREES, VILLAGE, WALL, WATER, DIRECTIONS, DN, DNL, DNR, UP, UPL,
                         UPR, hex_distance, hex_path, hexes_within, neighbour)

WIDTH, HEIGHT = 40, 30

# Places the scenario refers to.
BRENNA = (7, 14)
TOLLVARD = (23, 14)
HESKER = (33, 17)
RIDGE_TOP = (31, 7)
MILL = (21, 19)


class DemoMap:
    """The map with the places named on it (bridge, ford and their banks)."""

    def __init__(self):
        m = HexMap(WIDTH, HEIGHT)
        m.metres = [10 * n for n in range(14)]
        m.orientation = 0
        m.art_set = 3
        self.map = m
        self._river()
        self._hill()
        self._woods_and_fields()
        self._settlements()
        self._roads()
        self._brook()
        self._hedges_and_walls()
        self._labels()

    # -- terrain -----------------------------------------------------------

    def _river(self):
        m = self.map
        course = []
        for a, b in [((17, 0), (17, 5)), ((17, 5), (19, 10)), ((19, 10), (18, 13)),
                     ((18, 13), (18, 18)), ((18, 18), (17, 22)), ((17, 22), (18, 26)),
                     ((18, 26), (19, 29))]:
            part = hex_path(a, b)
            course.extend(part if not course else part[1:])
        self.river = course
        for x, y in course:
            m.set_terrain(x, y, WATER)
        # Wider in the north, where the Aubrel leaves the hills.
        for x, y in course:
            if y <= 7:
                m.set_terrain(x + 1, y, WATER)
        self.bridge = next(h for h in course if h[1] == 14)
        self.ford = next(h for h in course if h[1] == 22)
        m.set_terrain(self.ford[0], self.ford[1], SHALLOW)
        self.bridge_west = self._bank(self.bridge, (UPL, DNL))
        self.bridge_east = self._bank(self.bridge, (UPR, DNR))
        self.ford_west = self._bank(self.ford, (UPL, DNL))
        self.ford_east = self._bank(self.ford, (UPR, DNR))
        # Reeds and marsh on the inside of the southern bend.
        for h in [(15, 24), (16, 24), (15, 25), (16, 25), (16, 26), (17, 27)]:
            if m.terrain[h[0]][h[1]] == 0:
                m.set_terrain(h[0], h[1], MARSH)

    def _bank(self, hex_, choices):
        for d in choices:
            n = neighbour(*hex_, d)
            if self.map.terrain[n[0]][n[1]] not in (WATER, SHALLOW):
                return n
        raise AssertionError("no dry bank beside %s" % (hex_,))

    def _hill(self):
        m = self.map
        for x in range(WIDTH):
            for y in range(HEIGHT):
                d = hex_distance(RIDGE_TOP[0], RIDGE_TOP[1], x, y)
                level = 0
                if d <= 2:
                    level = 3
                elif d == 3:
                    level = 2
                elif d <= 5:
                    level = 1
                # The western face drops two levels at once: a cliff.
                if level == 2 and x < RIDGE_TOP[0] - 1:
                    level = 1
                m.level[x][y] = level
        # A gentle rise west of Brenna.
        for x, y in hexes_within((4, 9), 3, WIDTH, HEIGHT):
            m.level[x][y] = max(m.level[x][y], 1)
        # Cliff sides: on the lower hex, facing the hex two levels higher.
        self.cliff = []
        for x in range(WIDTH):
            for y in range(HEIGHT):
                for d in DIRECTIONS:
                    nx, ny = neighbour(x, y, d)
                    if m.contains(nx, ny) and m.level[nx][ny] - m.level[x][y] >= 2:
                        m.add_side(x, y, d, CLIFF)
                        self.cliff.append((x, y, d))

    def _woods_and_fields(self):
        m = self.map
        # The Greywood in the south-west, brush along its edge.
        for x, y in hexes_within((6, 24), 4, WIDTH, HEIGHT):
            d = hex_distance(6, 24, x, y)
            m.set_terrain(x, y, TREES if d <= 3 else BRUSH, picture=(x + y) % 4 == 0)
        # Woods on the ridge's northern slope and a copse east of Tollvard.
        for x in range(26, 36):
            for y in range(0, 4):
                if hex_distance(31, 1, x, y) <= 4:
                    m.set_terrain(x, y, TREES, picture=(x * 3 + y) % 5 == 0)
        for x, y in hexes_within((26, 21), 2, WIDTH, HEIGHT):
            m.set_terrain(x, y, TREES)
        # Brush on the ridge's slopes and along the river banks.
        for x in range(WIDTH):
            for y in range(HEIGHT):
                if m.terrain[x][y] != 0:
                    continue
                if m.level[x][y] == 1 and x >= 24 and (x * 7 + y * 3) % 5 == 0:
                    m.set_terrain(x, y, BRUSH)
                elif m.level[x][y] >= 2 and (x + 2 * y) % 4 == 0:
                    m.set_terrain(x, y, BRUSH)
        for x, y in self.river:
            for d in (UPL, DNL, UPR, DNR):
                nx, ny = neighbour(x, y, d)
                if m.contains(nx, ny) and m.terrain[nx][ny] == 0 and (nx * 5 + ny) % 3 == 0:
                    m.set_terrain(nx, ny, BRUSH)
        # Fields: north and south of Brenna, between Tollvard and Hesker.
        self.fields = []
        for block in [[(x, y) for x in range(8, 13) for y in range(9, 12)],
                      [(x, y) for x in range(4, 11) for y in range(17, 20)],
                      [(x, y) for x in range(25, 30) for y in range(15, 18)],
                      [(x, y) for x in range(12, 16) for y in range(4, 8)]]:
            for x, y in block:
                m.set_terrain(x, y, FIELD, picture=(x + y) % 3 == 0)
            self.fields.append(block)
        # The Brenna orchard.
        for x, y in hexes_within((4, 12), 1, WIDTH, HEIGHT):
            m.set_terrain(x, y, ORCHARD)

    def _settlements(self):
        m = self.map
        self.brenna = hexes_within(BRENNA, 1, WIDTH, HEIGHT) + [(9, 13)]
        for x, y in self.brenna:
            m.set_terrain(x, y, VILLAGE, picture=(x + y) % 2)
        self.tollvard = hexes_within(TOLLVARD, 1, WIDTH, HEIGHT) + [(21, 15), (25, 13)]
        for x, y in self.tollvard:
            m.set_terrain(x, y, VILLAGE, picture=(x * y) % 2)
        m.set_terrain(MILL[0], MILL[1], INDUSTRIAL)
        self.hesker = [(x, y) for x in range(31, 36) for y in range(15, 20)
                       if (x, y) not in [(31, 15), (35, 19)]]
        for x, y in self.hesker:
            m.set_terrain(x, y, TOWN, picture=(x + 2 * y) % 3 == 0)
        m.set_terrain(HESKER[0], HESKER[1], CITY)

    def _roads(self):
        m = self.map

        def route(points):
            path = []
            for a, b in zip(points, points[1:]):
                part = hex_path(a, b)
                path.extend(part if not path else part[1:])
            return path

        self.main_road = route([(0, 14), BRENNA, self.bridge_west, self.bridge, self.bridge_east,
                                TOLLVARD, (28, 15), (32, 17), HESKER, (39, 17)])
        m.add_path(self.main_road, SECONDARY, enter=UPL, leave=DNR)
        self.north_road = route([(36, 0), (35, 15), (35, 17), (36, 20), (36, 29)])
        m.add_path(self.north_road, PRIMARY, enter=UP, leave=DN)
        m.add_path(route([(35, 17), (34, 17), HESKER]), PRIMARY)
        self.ridge_trail = route([(24, 13), (27, 12), (29, 11), (31, 10), RIDGE_TOP])
        m.add_path(self.ridge_trail, TRAIL)
        self.ford_trail_west = route([(8, 15), (12, 19), self.ford_west])
        m.add_path(self.ford_trail_west, TRAIL)
        self.ford_trail_east = route([self.ford_east, (21, 18), (22, 15)])
        m.add_path(self.ford_trail_east, TRAIL)
        for layer in (TRAIL, SECONDARY, PRIMARY):
            for x in range(WIDTH):
                for y in range(HEIGHT):
                    if m.features[layer][x][y] & m.features[CLIFF][x][y]:
                        raise AssertionError("a road climbs the cliff at %s" % ((x, y),))

    def _brook(self):
        """The Mirren Brook: along the hexsides between a northern and a
        southern band of hexes, from the ridge's foot west into the Aubrel."""
        m = self.map
        bottom = {19: 19, 20: 19, 21: 20, 22: 20, 23: 20, 24: 21, 25: 21, 26: 20, 27: 20,
                  28: 19, 29: 19}
        north = {(x, y) for x, b in bottom.items() for y in range(b)}
        south = {(x, y) for x, b in bottom.items() for y in range(b, HEIGHT)}
        m.add_boundary(north, STREAM, within=south)
        self.brook = sorted(north)

    def _hedges_and_walls(self):
        m = self.map
        # Hedgerows close the fields north of Brenna, plain hedges the others.
        m.add_boundary(self.fields[0], HEDGE_ROW)
        for block in self.fields[1:3]:
            m.add_boundary(block, HEDGE)
        # The churchyard wall of Hesker, on its north and west sides.
        for d in (UP, UPL, UPR):
            m.add_edge(HESKER[0], HESKER[1], d, WALL)

    def _labels(self):
        m = self.map
        m.labels = [
            MapLabel(7.5, 12.3, "Brenna", size=1, alignment=1, colour=0),
            MapLabel(23.5, 12.2, "Tollvard", size=1, alignment=1, colour=0),
            MapLabel(33.5, 14.2, "Hesker", size=2, alignment=1, colour=0),
            MapLabel(31.5, 4.6, "Kaldmoor Ridge", size=1, alignment=1, colour=2),
            MapLabel(17.4, 3.5, "River Aubrel", size=1, alignment=2, colour=1),
            MapLabel(24.2, 22.4, "Mirren Brook", size=0, alignment=0, colour=1),
            MapLabel(6.5, 27.6, "Greywood", size=0, alignment=1, colour=2),
            MapLabel(self.ford[0] + 0.6, self.ford[1] + 0.5, "Aubrel Ford", size=0, alignment=0,
                     colour=1),
        ]
