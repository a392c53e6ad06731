"""The game's battle files as Python objects: the map, the order of battle, the
data records, the parameter block and the scenario, each with the checks that
keep a written file readable by the game, and writers that produce the game's
own text layout byte for byte.

Standard library only. Every check raises BattleError with a message that
names the offending item, so a generator run that would write an invalid file
stops before anything is written.
"""

# ---------------------------------------------------------------------------
# Errors


class BattleError(Exception):
    """A battle description that would give an invalid file."""


# ---------------------------------------------------------------------------
# Fixed name tables

NATIONALITY_WORDS = [
    "German", "Italian", "Rumanian", "Hungarian", "Finnish", "Russian", "Polish", "Norwegian",
    "British", "French", "Netherland", "Belgian", "French-Vichy", "Greecian", "Yugoslavian",
    "American", "Italian-Allied", "Romanian-Allied", "French-Free", "German-SS", "Russian-Guards",
    "American-AB", "British-AB", "Canadian", "American-Marines", "North-Vietnamese", "Viet-Cong",
    "South-Vietnamese", "Australian", "South-Korean", "German-AB", "Somalian", "Afghan",
    "Japanese", "Turkish", "Austro-Hungarian", "North-Korean", "Chinese", "Viet-Minh",
    "Mujahideen", "Nationalist", "Republican", "Iraqi", "Cuban", "Panamanian", "Taliban",
    "Argentinean", "Iraqi-Insurgents", "Iraqi-Coalition", "South-African", "Grenadian",
]
_SIDE_ONE = {0, 1, 2, 3, 4, 12, 19, 25, 26, 30, 31, 32, 33, 34, 35, 36, 38, 40, 43, 44, 45, 46,
             47, 50}
NATIONALITY_SIDES = [1 if n in _SIDE_ONE else 0 for n in range(len(NATIONALITY_WORDS))]


def nationality_number(word, what):
    """The number of a nationality word; refuses an unknown word, naming the item."""
    if word in NATIONALITY_WORDS:
        return NATIONALITY_WORDS.index(word)
    raise BattleError("unknown nationality %r for %s" % (word, what))


def side_of(nationality):
    return NATIONALITY_SIDES[nationality]


MONTH_LENGTHS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]

# Terrain types 0-21 and their map-file characters.
TERRAIN_NAMES = ["Clear", "Water", "Field", "Brush", "Vineyard", "Orchard", "Trees", "Marsh",
                 "Swamp", "Jungle", "Hard", "Broken", "Sand", "Rough", "Village", "Town", "City",
                 "Industrial", "Rice Paddy", "Shallow", "High Grass", "Impassible"]
TERRAIN_CODES = " abcdefghjilmnopqrtuvz"
(CLEAR, WATER, FIELD, BRUSH, VINEYARD, ORCHARD, TREES, MARSH, SWAMP, JUNGLE, HARD, BROKEN, SAND,
 ROUGH, VILLAGE, TOWN, CITY, INDUSTRIAL, RICE, SHALLOW, GRASS, IMPASSIBLE) = range(22)

# Hexside feature layers 0-19: name, exclusion group, recorded on both hexes.
LAYERS = [
    ("Trail", 0, True), ("Secondary", 0, True), ("Primary", 0, True), ("Rail", 0, True),
    ("Stream", 1, True), ("Gully", 1, True), ("Hedge Row", 4, True), ("Hedge", 4, True),
    ("Tank Ditch", 4, True), ("layer 9", 2, True), ("layer 10", 2, True), ("Dune", 3, True),
    ("Embank", 3, False), ("Dike", 3, True), ("Escarp", 3, False), ("Wall", 4, True),
    ("Reef", 5, True), ("High", 4, True), ("Cliff", 3, False), ("Fence", 4, True),
]
(TRAIL, SECONDARY, PRIMARY, RAIL, STREAM, GULLY, HEDGE_ROW, HEDGE, TANK_DITCH, LAYER9, LAYER10,
 DUNE, EMBANK, DIKE, ESCARP, WALL, REEF, HIGH, CLIFF, FENCE) = range(20)
LAYER_LETTERS = "abcdefghijklmnopqrst"

# ---------------------------------------------------------------------------
# Hex grid geometry (flat-topped hexes in columns, even columns half a hex lower)

UP, UPR, DNR, DN, DNL, UPL = 1, 2, 4, 8, 16, 32
NO_DIRECTION = 64
DIRECTIONS = [UP, UPR, DNR, DN, DNL, UPL]
DIRECTION_NAMES = {UP: "Up", UPR: "UpR", DNR: "DnR", DN: "Dn", DNL: "DnL", UPL: "UpL",
                   NO_DIRECTION: "none"}
_OFFSETS = {UP: ((0, -1), (0, -1)), UPR: ((1, 0), (1, -1)), DNR: ((1, 1), (1, 0)),
            DN: ((0, 1), (0, 1)), DNL: ((-1, 1), (-1, 0)), UPL: ((-1, 0), (-1, -1))}
OPPOSITE = {UP: DN, UPR: DNL, DNR: UPL, DN: UP, DNL: UPR, UPL: DNR}


def neighbour(x, y, d):
    dx, dy = _OFFSETS[d][x & 1]
    return x + dx, y + dy


def direction_between(a, b):
    for d in DIRECTIONS:
        if neighbour(a[0], a[1], d) == tuple(b):
            return d
    return NO_DIRECTION


def rotate(d, n):
    if d not in DIRECTIONS:
        return d
    return DIRECTIONS[(DIRECTIONS.index(d) + n) % 6]


def hex_distance(x1, y1, x2, y2):
    d = abs(x1 - x2)
    p = x1 & 1
    top = y1 - (d + p) // 2
    bottom = y1 + (d - p + 1) // 2
    if y2 <= top:
        return d + top - y2
    if y2 >= bottom:
        return d + y2 - bottom
    return d


def hex_centre(x, y):
    return x * 0.8660254037844386, (y + 0.5) if x % 2 == 0 else float(y)


def hex_path(a, b):
    """Adjacent hexes from a to b: each step goes to the neighbour nearest to b
    (hex distance first, then straight-line distance between centres)."""
    path = [tuple(a)]
    bx, by = hex_centre(*b)
    while path[-1] != tuple(b):
        x, y = path[-1]
        best = None
        for d in DIRECTIONS:
            nx, ny = neighbour(x, y, d)
            cx, cy = hex_centre(nx, ny)
            key = (hex_distance(nx, ny, b[0], b[1]), (cx - bx) ** 2 + (cy - by) ** 2)
            if best is None or key < best[0]:
                best = (key, (nx, ny))
        path.append(best[1])
    return path


def hexes_within(centre, radius, width, height):
    cx, cy = centre
    return [(x, y) for x in range(max(0, cx - radius - 1), min(width, cx + radius + 2))
            for y in range(max(0, cy - radius - 1), min(height, cy + radius + 2))
            if hex_distance(cx, cy, x, y) <= radius]


def check_date(date, what):
    if len(date) != 5 or not all(isinstance(v, int) for v in date):
        raise BattleError("%s: a date needs year, month, day, hour and minute" % what)
    year, month, day, hour, minute = date
    if not 0 <= year <= 9999 or not 1 <= month <= 12 or not 1 <= day <= MONTH_LENGTHS[month - 1] \
            or not 0 <= hour <= 23 or not 0 <= minute <= 59:
        raise BattleError("%s: %d-%d-%d %d:%d is no valid date" % ((what,) + tuple(date)))


def add_minutes(date, minutes):
    """The date that many minutes later (no leap years, as the game counts)."""
    year, month, day, hour, minute = date
    total = minute + minutes
    minute = total % 60
    total_hours = hour + total // 60
    hour = total_hours % 24
    days = total_hours // 24
    for _ in range(days):
        day += 1
        if day > MONTH_LENGTHS[month - 1]:
            day = 1
            month += 1
            if month > 12:
                month = 1
                year += 1
    return (year, month, day, hour, minute)


def total_minutes(date):
    year, month, day, hour, minute = date
    days = year * 365 + sum(MONTH_LENGTHS[:month - 1]) + day
    return days * 1440 + hour * 60 + minute


def check_text(text, what, allow_empty=False):
    if not isinstance(text, str) or (not text and not allow_empty):
        raise BattleError("%s: the text is empty" % what)
    if "\n" in text or "\r" in text:
        raise BattleError("%s: the text %r holds a line break" % (what, text))
    if text != text.strip(" \t"):
        raise BattleError("%s: the text %r begins or ends with a blank" % (what, text))
    try:
        text.encode("ascii")
    except UnicodeEncodeError:
        raise BattleError("%s: the text %r is not plain ASCII" % (what, text)) from None


def check_file_name(name, what):
    check_text(name, what)
    if "|" in name or name.startswith(("/", "\\")) or ".." in name.replace("\\", "/").split("/"):
        raise BattleError("%s: %r is no plain relative file name" % (what, name))


def check_int(value, low, high, what):
    if not isinstance(value, int) or isinstance(value, bool) or not low <= value <= high:
        raise BattleError("%s: %r is outside %d..%d" % (what, value, low, high))


def check_position(pos, width, height, what):
    x, y = pos
    if not (0 <= x < width and 0 <= y < height):
        raise BattleError("%s: hex (%d, %d) is off the %d x %d map" % (what, x, y, width, height))


# ---------------------------------------------------------------------------
# Map


class MapLabel:
    def __init__(self, x, y, text, size=1, alignment=1, colour=0):
        self.x, self.y, self.text = x, y, text
        self.size, self.alignment, self.colour = size, alignment, colour


class HexMap:
    """A full map: terrain, levels, picture flags, hexside features and labels."""

    def __init__(self, width, height):
        check_int(width, 1, 1000, "map width")
        check_int(height, 1, 1000, "map height")
        self.width, self.height = width, height
        self.terrain = [[CLEAR] * height for _ in range(width)]
        self.level = [[0] * height for _ in range(width)]
        self.picture = [[0] * height for _ in range(width)]
        self.features = [[[0] * height for _ in range(width)] for _ in LAYERS]
        self.metres = [50 * n for n in range(14)]
        self.orientation = 0
        self.art_set = 0
        self.labels = []

    def contains(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def set_terrain(self, x, y, terrain, picture=0):
        if self.contains(x, y):
            self.terrain[x][y] = terrain
            self.picture[x][y] = 1 if picture else 0

    def add_side(self, x, y, d, layer):
        """One side of one hex only: for one-sided features (Cliff, Escarp,
        Embank) or to build a file by hand; the checks refuse a mirrored feature
        whose neighbour lacks it."""
        if not self.contains(x, y):
            raise BattleError("%s on the %s side of hex (%d, %d): the hex is off the map"
                              % (LAYERS[layer][0], DIRECTION_NAMES.get(d, d), x, y))
        self.features[layer][x][y] |= d

    def has_group(self, x, y, d, group):
        return any(self.features[k][x][y] & d for k, (_, g, _) in enumerate(LAYERS) if g == group)

    def add_edge(self, x, y, d, layer, keep_existing=False):
        """A feature on the boundary between a hex and its neighbour: recorded on
        both hexes (the neighbour may lie off the map). With keep_existing, a
        side that already carries a feature of the same group keeps it."""
        if keep_existing and self.has_group(x, y, d, LAYERS[layer][1]):
            return
        self.add_side(x, y, d, layer)
        nx, ny = neighbour(x, y, d)
        if self.contains(nx, ny):
            self.add_side(nx, ny, OPPOSITE[d], layer)

    def add_path(self, hexes, layer, enter=None, leave=None, keep_existing=False):
        """A road or trail along adjacent hexes; enter/leave name the side by
        which it comes from or goes off the map edge."""
        for a, b in zip(hexes, hexes[1:]):
            d = direction_between(a, b)
            if d == NO_DIRECTION:
                raise BattleError("%s path: hexes %s and %s are not adjacent"
                                  % (LAYERS[layer][0], a, b))
            self.add_edge(a[0], a[1], d, layer, keep_existing)
        if enter is not None:
            self.add_edge(hexes[0][0], hexes[0][1], enter, layer)
        if leave is not None:
            self.add_edge(hexes[-1][0], hexes[-1][1], leave, layer)

    def add_boundary(self, region, layer, within=None):
        """A feature along every side between a hex of the region and a hex
        outside it (both on the map, and both in `within` when given)."""
        region = set(region)
        for (x, y) in sorted(region):
            for d in DIRECTIONS:
                n = neighbour(x, y, d)
                if n in region or not self.contains(*n):
                    continue
                if within is not None and n not in within:
                    continue
                self.add_edge(x, y, d, layer)

    def validate(self):
        check_int(self.width, 1, 1000, "map width")
        check_int(self.height, 1, 1000, "map height")
        check_int(self.orientation, 0, 5, "map orientation")
        check_int(self.art_set, 0, 5, "map art set")
        if len(self.metres) != 14:
            raise BattleError("map elevation table: 14 levels needed, %d given" % len(self.metres))
        for n, m in enumerate(self.metres):
            check_int(m, 0, 100000, "metres of level %d" % n)
        for x in range(self.width):
            for y in range(self.height):
                check_int(self.terrain[x][y], 0, 21, "terrain of hex (%d, %d)" % (x, y))
                check_int(self.level[x][y], 0, 13, "level of hex (%d, %d)" % (x, y))
                check_int(self.picture[x][y], 0, 1, "picture flag of hex (%d, %d)" % (x, y))
                if self.picture[x][y] and self.terrain[x][y] == CLEAR:
                    raise BattleError("hex (%d, %d): Clear terrain has no alternative picture"
                                      % (x, y))
        groups = {}
        for layer, (name, group, mirrored) in enumerate(LAYERS):
            grid = self.features[layer]
            for x in range(self.width):
                column = grid[x]
                for y in range(self.height):
                    mask = column[y]
                    if not mask:
                        continue
                    check_int(mask, 0, 63, "%s mask of hex (%d, %d)" % (name, x, y))
                    for d in DIRECTIONS:
                        if not mask & d:
                            continue
                        key = (x, y, d, group)
                        if key in groups:
                            raise BattleError("hex (%d, %d), %s side: %s and %s exclude each other"
                                              % (x, y, DIRECTION_NAMES[d], groups[key], name))
                        groups[key] = name
                        if not mirrored:
                            continue
                        nx, ny = neighbour(x, y, d)
                        if self.contains(nx, ny) and not grid[nx][ny] & OPPOSITE[d]:
                            raise BattleError(
                                "hexside feature %s on the %s side of hex (%d, %d) is missing on "
                                "the %s side of hex (%d, %d): it would stand on one side only"
                                % (name, DIRECTION_NAMES[d], x, y,
                                   DIRECTION_NAMES[OPPOSITE[d]], nx, ny))
        for label in self.labels:
            what = "map label %r" % label.text
            check_text(label.text, what)
            if not (0 <= label.x < self.width and 0 <= label.y < self.height):
                raise BattleError("%s at (%s, %s) is off the map" % (what, label.x, label.y))
            check_int(label.size, 0, 3, what + " size")
            check_int(label.alignment, 0, 2, what + " alignment")
            check_int(label.colour, 0, 2, what + " colour")

    def checksum(self):
        """A sum over the terrain and level characters (the reader ignores it)."""
        total = 0
        for y in range(self.height):
            for x in range(self.width):
                total += ord(TERRAIN_CODES[self.terrain[x][y]]) + ord(_digit36(self.level[x][y]))
        return total % 1000000

    def text(self):
        self.validate()
        out = ["1 %d %d %d\n" % (self.width, self.height, self.checksum())]
        out.append(" ".join(str(m) for m in self.metres) + " -1\n")
        out.append("%d %d\n" % (self.orientation, self.art_set))
        for y in range(self.height):
            row = []
            for x in range(self.width):
                c = TERRAIN_CODES[self.terrain[x][y]]
                row.append(c.upper() if self.picture[x][y] else c)
            out.append("".join(row) + "\n")
        for y in range(self.height):
            out.append("".join(_digit36(self.level[x][y]) for x in range(self.width)) + "\n")
        for layer in range(len(LAYERS)):
            grid = self.features[layer]
            if not any(any(column) for column in grid):
                continue
            out.append(LAYER_LETTERS[layer] + "\n")
            for y in range(self.height):
                out.append("".join(chr(32 + grid[x][y]) for x in range(self.width)) + "\n")
        out.append("x\n")
        for label in self.labels:
            out.append("%s %s %d %d %d %s\n" % (_number(label.x), _number(label.y), label.size,
                                                 label.alignment, label.colour, label.text))
        return "".join(out)


def _digit36(n):
    return "0123456789abcdefghijklmnopqrstuvwxyz"[n]


def _number(v):
    """A label coordinate: an integer as is, a fraction with up to two decimals."""
    if isinstance(v, int):
        return str(v)
    text = "%.2f" % v
    return text.rstrip("0").rstrip(".") if "." in text else text


# ---------------------------------------------------------------------------
# Data records

LOAD_FLAGS = {"I": 0x1, "G": 0x2, "L": 0x4, "V": 0x8, "C": 0x10, "S": 0x20, "E": 0x40,
              "D": 0x80, "T": 0x100, "O": 0x200, "R": 0x400, "U": 0x800, "M": 0x1000,
              "K": 0x2000, "N": 0x4000, "B": 0x8000, "Z": 0x10000}
WEAPON_FLAGS = {"I": 0x1, "S": 0x2, "V": 0x4, "T": 0x8, "U": 0x10, "H": 0x20, "R": 0x40,
                "L": 0x80, "A": 0x100, "G": 0x200, "D": 0x400, "P": 0x800, "F": 0x1000,
                "C": 0x2000, "X": 0x4000, "O": 0x8000, "N": 0x10000, "M": 0x20000,
                "K": 0x40000, "E": 0x80000, "B": 0x100000, "J": 0x200000}
VEHICLE_FLAGS = {"T": 0x1, "H": 0x2, "A": 0x4, "N": 0x8, "R": 0x10, "C": 0x20, "V": 0x40,
                 "L": 0x80, "G": 0x100, "P": 0x200, "B": 0x400, "D": 0x800, "I": 0x1000,
                 "S": 0x2000, "F": 0x4000, "O": 0x8000, "E": 0x10000, "K": 0x20000,
                 "M": 0x40000}


def flag_word(letters, table, what):
    word = 0
    for letter in letters:
        if letter not in table:
            raise BattleError("%s: unknown flag letter %r" % (what, letter))
        word |= table[letter]
    return word


class LoadType:
    def __init__(self, name, lethality, penetration, eff_range, min_range=0, reliability=6,
                 flags="", weapon_sound=-1, explosion_sound=-1, explosion_picture=-1,
                 explosion_radius=0, explosion_length=0):
        self.name = name
        self.lethality, self.penetration = lethality, penetration
        self.eff_range, self.min_range, self.reliability = eff_range, min_range, reliability
        self.flags = flag_word(flags, LOAD_FLAGS, "load %r" % name)
        self.weapon_sound, self.explosion_sound = weapon_sound, explosion_sound
        self.explosion_picture = explosion_picture
        self.explosion_radius, self.explosion_length = explosion_radius, explosion_length

    def record(self):
        return "%d %d %d %d %d %d %d %d %d %d %d %s\n" % (
            self.lethality, self.penetration, self.eff_range, self.min_range, self.reliability,
            self.flags, self.weapon_sound, self.explosion_sound, self.explosion_picture,
            self.explosion_radius, self.explosion_length, self.name)


class WeaponType:
    def __init__(self, name, assault, reliability, crew, flags, picture, loads):
        self.name, self.assault, self.reliability, self.crew = name, assault, reliability, crew
        self.flags = flag_word(flags, WEAPON_FLAGS, "weapon %r" % name)
        self.picture, self.loads = picture, list(loads)

    def has(self, letter):
        return bool(self.flags & WEAPON_FLAGS[letter])

    def needs_crew(self, loads):
        """A weapon needs a crew unless it is single use or suicide, or none of its
        loads does harm."""
        if self.has("U") or self.has("X"):
            return False
        return any(loads[name].lethality != 0 for name in self.loads)

    def record(self):
        return "%d %d %d %d %d %d %s\n" % (self.assault, self.reliability, self.crew, self.flags,
                                           self.picture, len(self.loads), self.name) + \
            "".join("    %s\n" % load for load in self.loads)


class VehicleType:
    def __init__(self, name, armor, crew, speed, capacity, stacking, reliability, flags,
                 sound_class, picture, weapons):
        self.name, self.armor, self.crew, self.speed = name, armor, crew, speed
        self.capacity, self.stacking, self.reliability = capacity, stacking, reliability
        self.flags = flag_word(flags, VEHICLE_FLAGS, "vehicle %r" % name)
        self.sound_class, self.picture, self.weapons = sound_class, picture, list(weapons)

    def has(self, letter):
        return bool(self.flags & VEHICLE_FLAGS[letter])

    def loss_points(self):
        if self.has("H") or self.armor > 47:
            return 4 * self.crew
        if self.armor < 24:
            return 2 * self.crew
        return 3 * self.crew

    def record(self):
        return "%d %d %d %d %d %d %d %d %d %d %s\n" % (
            self.armor, self.crew, self.speed, self.capacity, self.stacking, self.reliability,
            self.flags, self.sound_class, self.picture, len(self.weapons), self.name) + \
            "".join("    %s\n" % weapon for weapon in self.weapons)


class DataSet:
    """The three data files: loads, weapons naming loads, vehicles naming weapons."""

    def __init__(self, loads, weapons, vehicles):
        self.loads, self.weapons, self.vehicles = list(loads), list(weapons), list(vehicles)
        self.load_by_name = {}
        self.weapon_by_name = {}
        self.vehicle_by_name = {}
        for kind, records, index in (("load", self.loads, self.load_by_name),
                                     ("weapon", self.weapons, self.weapon_by_name),
                                     ("vehicle", self.vehicles, self.vehicle_by_name)):
            for r in records:
                check_text(r.name, "%s name" % kind)
                if r.name in index:
                    raise BattleError("%s %r is defined twice" % (kind, r.name))
                index[r.name] = r

    def validate(self):
        for load in self.loads:
            what = "load %r" % load.name
            for field in ("lethality", "penetration", "eff_range", "min_range",
                          "explosion_radius", "explosion_length"):
                check_int(getattr(load, field), 0, 100000, "%s %s" % (what, field))
            check_int(load.reliability, 0, 7, what + " reliability")
            check_int(load.weapon_sound, -1, 99, what + " weapon sound")
            check_int(load.explosion_sound, -1, 99, what + " explosion sound")
            check_int(load.explosion_picture, -1, 99, what + " explosion picture")
            if load.min_range > load.eff_range:
                raise BattleError("%s: minimum range above effective range" % what)
        for weapon in self.weapons:
            what = "weapon %r" % weapon.name
            check_int(weapon.assault, 0, 1000, what + " assault")
            check_int(weapon.reliability, 0, 7, what + " reliability")
            check_int(weapon.crew, 0, 100, what + " crew")
            check_int(weapon.picture, 0, 99, what + " picture")
            for load in weapon.loads:
                if load not in self.load_by_name:
                    raise BattleError("%s names the unknown load %r" % (what, load))
        for vehicle in self.vehicles:
            what = "vehicle %r" % vehicle.name
            for field in ("armor", "crew", "speed", "capacity", "stacking", "sound_class",
                          "picture"):
                check_int(getattr(vehicle, field), 0, 1000, "%s %s" % (what, field))
            check_int(vehicle.reliability, 0, 7, what + " reliability")
            check_int(vehicle.sound_class, 0, 74, what + " sound class")
            if len(vehicle.weapons) > 16:
                raise BattleError("%s carries %d weapons, at most 16 fit" % (what, len(vehicle.weapons)))
            for weapon in vehicle.weapons:
                if weapon not in self.weapon_by_name:
                    raise BattleError("%s names the unknown weapon %r" % (what, weapon))

    def loads_text(self):
        self.validate()
        return "".join(r.record() for r in self.loads)

    def weapons_text(self):
        self.validate()
        return "".join(r.record() for r in self.weapons)

    def vehicles_text(self):
        self.validate()
        return "".join(r.record() for r in self.vehicles)


# ---------------------------------------------------------------------------
# Parameters


class Parameters:
    """The 244-value parameter block, by index, and its file layout (version 8)."""

    INFANTRY_COST, WHEELED_COST, TRACKED_COST = 37, 59, 81
    INFANTRY_SIDE, WHEELED_SIDE, TRACKED_SIDE = 103, 123, 143
    INFANTRY_MOD, TRACKED_MOD, WHEELED_MOD = 163, 168, 173
    ELEVATIONS, TERRAIN_PROTECTION, SIDE_PROTECTION = 15, 179, 201

    def __init__(self):
        v = [0] * 244
        v[0] = 8
        v[1:15] = [40, 10, 24, 12, 3, 3, 3, 5, 6, 60, 24, 240, 12, 120]
        for t in range(22):
            v[37 + t] = v[59 + t] = v[81 + t] = 1
        for g in range(5):
            v[163 + g] = v[168 + g] = v[173 + g] = 100
        v[178] = 4
        v[222:244] = [20, 24, 10, 2, 8, 16, 24, 32, 10, 600, 30, 50, 20, 3, 3, 1, 16, 0, 0, 0, 0,
                      10]
        self.values = v

    def __getitem__(self, index):
        return self.values[index]

    def __setitem__(self, index, value):
        self.values[index] = value

    def set_terrain_table(self, base, table, what):
        for name, value in table.items():
            self.values[base + TERRAIN_NAMES.index(name)] = value
        missing = [n for n in TERRAIN_NAMES if n not in table]
        if missing:
            raise BattleError("%s: no value for %s" % (what, ", ".join(missing)))

    def set_side_table(self, base, table):
        for name, value in table.items():
            self.values[base + [l[0] for l in LAYERS].index(name)] = value

    def validate(self):
        v = self.values
        if len(v) != 244:
            raise BattleError("parameter block: 244 values needed, %d given" % len(v))
        for i, value in enumerate(v):
            check_int(value, -1 if 103 <= i <= 162 else 0, 100000, "parameter %d" % i)
        if v[0] != 8:
            raise BattleError("parameter file version must be 8")
        check_int(v[8], 1, 59, "turn length in minutes")
        check_int(v[231], 1, 100000, "move immobile factor")
        check_int(v[237], 0, 1, "jungle indirect fire")
        for base, kind in ((37, "infantry"), (59, "wheeled"), (81, "tracked")):
            for t in (WATER, IMPASSIBLE):
                if v[base + t] != 0:
                    raise BattleError("%s movement cost of %s must be 0 (blocked)"
                                      % (kind, TERRAIN_NAMES[t]))
        for base, kind in ((103, "infantry"), (123, "wheeled"), (143, "tracked")):
            for layer in (TRAIL, SECONDARY, PRIMARY, RAIL):
                if v[base + layer] < 1:
                    raise BattleError("%s cost of %s roads must be at least 1"
                                      % (kind, LAYERS[layer][0]))

    def text(self):
        self.validate()
        v = self.values

        def line(indices):
            return " ".join(str(v[i]) for i in indices) + "\n"

        out = [line([0]), line(range(1, 9)), line([9, 10, 13, 14, 11, 12]), line(range(15, 37))]
        out += [line(range(37, 59)), line(range(59, 81)), line(range(81, 103))]
        out += [line(range(103, 123)), line(range(123, 143)), line(range(143, 163))]
        out += [line(range(163, 168)), line(range(173, 178)), line(range(168, 173))]
        out += [line([178, 221]), line(range(179, 201)), line(range(201, 221))]
        out += [line([222, 223, 224]), line([225]), line([226, 227, 228, 229]),
                line([230, 231, 232, 233]), line([234, 237]), line([236]), line([235]),
                line([238]), line([239, 240]), line([241, 242]), line([243])]
        return "".join(out)


# ---------------------------------------------------------------------------
# Order of battle

FORMATION_LETTERS = "DGRBCPQ"
MAX_ID = 1 << 26


class Item:
    kind = -1

    def __init__(self, name, nationality=None):
        self.name = name
        self.nationality_word = nationality
        self.nationality = None
        self.parent = None
        self.id = None

    def is_unit(self):
        return self.kind >= 0

    def side(self):
        return side_of(self.nationality)

    def contains(self, other):
        while other is not None:
            if other is self:
                return True
            other = other.parent
        return False


class Formation(Item):
    def __init__(self, letter, name, children=(), nationality=None):
        super().__init__(name, nationality)
        if letter not in FORMATION_LETTERS:
            raise BattleError("formation %r: %r is no formation letter" % (name, letter))
        self.letter = letter
        self.children = list(children)

    def walk(self):
        yield self
        for child in self.children:
            if isinstance(child, Formation):
                yield from child.walk()
            else:
                yield child


class Leader(Item):
    kind = 2

    def __init__(self, name, quality=5, picture=0, armor=0, nationality=None):
        super().__init__(name, nationality)
        self.quality, self.picture, self.armor = quality, picture, armor

    def strength(self):
        return 1


class Team(Item):
    kind = 1

    def __init__(self, name, men, quality=4, picture=1, armor=0, nationality=None):
        super().__init__(name, nationality)
        self.men, self.quality, self.picture, self.armor = men, quality, picture, armor

    def strength(self):
        return self.men


class Vehicle(Item):
    kind = 0

    def __init__(self, type_name, quality=4, nationality=None):
        super().__init__(type_name, nationality)
        self.quality = quality
        self.type = None
        self.contents = []

    def strength(self):
        return self.type.crew


class Weapon(Item):
    kind = 3

    def __init__(self, type_name, count=1, nationality=None):
        super().__init__(type_name, nationality)
        self.count = count
        self.type = None

    def strength(self):
        return self.count


class OrderOfBattle:
    """Top-level formations; ids are given in tree order from `first_id` unless
    an item carries its own."""

    def __init__(self, formations, data, first_id=1):
        self.formations = list(formations)
        self.data = data
        self.by_id = {}
        self._resolve(first_id)

    def _resolve(self, first_id):
        next_id = first_id
        used = set()
        for top in self.formations:
            for item in top.walk():
                if item.id is not None:
                    used.add(item.id)
        for top in self.formations:
            if not isinstance(top, Formation):
                raise BattleError("top-level item %r is no formation" % top.name)
            if top.nationality_word is None:
                raise BattleError("top-level formation %r needs a nationality" % top.name)
            self._resolve_item(top, None, None, 0)
            for item in top.walk():
                if item.id is None:
                    while next_id in used:
                        next_id += 1
                    item.id = next_id
                    used.add(next_id)
                    next_id += 1
        for top in self.formations:
            for item in top.walk():
                what = "%s %r" % (type(item).__name__.lower(), item.name)
                check_int(item.id, 0, MAX_ID - 1, what + " id")
                if item.id in self.by_id:
                    raise BattleError("%s: id %d is already used by %r"
                                      % (what, item.id, self.by_id[item.id].name))
                self.by_id[item.id] = item
        for top in self.formations:
            for item in top.walk():
                if isinstance(item, Vehicle):
                    item.contents = []
                    for k, name in enumerate(item.type.weapons, start=1):
                        w = Weapon(name)
                        w.nationality = item.nationality
                        w.parent = item.parent
                        w.type = self.data.weapon_by_name[name]
                        w.id = -(16 * item.id + 1 + k)
                        w.carrier = item
                        item.contents.append(w)
                        self.by_id[w.id] = w

    def _resolve_item(self, item, parent, nationality, depth):
        what = "%s %r" % (type(item).__name__.lower(), item.name)
        if depth > 64:
            raise BattleError("%s lies more than 64 formations deep" % what)
        if item.nationality_word is not None:
            item.nationality = nationality_number(item.nationality_word, what)
        else:
            item.nationality = nationality
        item.parent = parent
        check_text(item.name, what + " name")
        if isinstance(item, Formation):
            for child in item.children:
                if not isinstance(child, Item):
                    raise BattleError("%s holds something that is no item: %r" % (what, child))
                self._resolve_item(child, item, item.nationality, depth + 1)
        elif isinstance(item, Leader):
            check_int(item.quality, 0, 7, what + " quality")
            check_int(item.picture, 0, 99, what + " picture")
            check_int(item.armor, 0, 100, what + " armour")
        elif isinstance(item, Team):
            check_int(item.men, 1, 1000, what + " men")
            check_int(item.quality, 0, 7, what + " quality")
            check_int(item.picture, 0, 99, what + " picture")
            check_int(item.armor, 0, 100, what + " armour")
        elif isinstance(item, Vehicle):
            check_int(item.quality, 0, 7, what + " quality")
            if item.name not in self.data.vehicle_by_name:
                raise BattleError("%s: no vehicle type of that name" % what)
            item.type = self.data.vehicle_by_name[item.name]
        elif isinstance(item, Weapon):
            check_int(item.count, 1, 1000, what + " count")
            if item.name not in self.data.weapon_by_name:
                raise BattleError("%s: no weapon type of that name" % what)
            item.type = self.data.weapon_by_name[item.name]

    def items(self):
        for top in self.formations:
            yield from top.walk()

    def next_id(self):
        return max(item.id for item in self.items()) + 1

    def text(self):
        out = ["2 %d\n" % self.next_id()]
        for top in self.formations:
            self._write(top, None, 0, out)
        return "".join(out)

    def _write(self, item, parent_nationality, depth, out):
        pad = "    " * depth
        word = ""
        if item.nationality != parent_nationality:
            word = NATIONALITY_WORDS[item.nationality] + " "
        if isinstance(item, Formation):
            out.append("%s%s%s %d %s\n" % (pad, word, item.letter, item.id, item.name))
            out.append("%s    Begin\n" % pad)
            for child in item.children:
                self._write(child, item.nationality, depth + 1, out)
            out.append("%s    End\n" % pad)
        elif isinstance(item, Leader):
            out.append("%s%sL %d %d %d %d %s\n" % (pad, word, item.id, item.quality, item.picture,
                                                    item.armor, item.name))
        elif isinstance(item, Team):
            out.append("%s%sS %d %d %d %d %d %s\n" % (pad, word, item.id, item.men, item.quality,
                                                       item.picture, item.armor, item.name))
        elif isinstance(item, Vehicle):
            out.append("%s%sV %d %d %s\n" % (pad, word, item.id, item.quality, item.name))
        else:
            out.append("%s%sW %d %d %s\n" % (pad, word, item.id, item.count, item.name))


def can_carry(carrier, cargo):
    if isinstance(carrier, Vehicle) and isinstance(cargo, Vehicle):
        if not carrier.type.has("L") or cargo.type.has("L"):
            return False
        return not cargo.type.has("N") or cargo.type.has("A")
    if isinstance(carrier, Vehicle):
        return True
    if isinstance(carrier, (Team, Leader)):
        return isinstance(cargo, Weapon)
    return False


# ---------------------------------------------------------------------------
# Counters and stacks

STATUS_FIXED, STATUS_HIDDEN, STATUS_SET_UP = 0x8, 0x200, 0x100000


class Counter:
    """One unit item on the map (or in a list), with its battle state."""

    def __init__(self, item, facing=UP, strength=None, condition=100, spent=0, status=0,
                 status2=0, timer=0, slot=None):
        self.item = item
        self.facing = facing
        self.slot = slot
        self.strength = item.strength() if strength is None else strength
        self.condition, self.spent, self.status = condition, spent, status
        self.status2, self.timer = status2, timer

    def text(self):
        return "%d %d %d %d %d %d %d %d %d" % (
            self.item.id, self.facing, self.slot, self.strength, self.condition, self.spent,
            self.status, self.status2, self.timer)

    def validate(self, data, where):
        item = self.item
        what = "counter of %s %r (id %d) %s" % (type(item).__name__.lower(), item.name, item.id,
                                                  where)
        if not item.is_unit():
            raise BattleError("%s: a formation cannot stand on the map" % what)
        if self.facing not in DIRECTIONS + [NO_DIRECTION]:
            raise BattleError("%s: facing %r is no direction" % (what, self.facing))
        if self.slot not in DIRECTIONS + [NO_DIRECTION]:
            raise BattleError("%s: slot %r is no direction" % (what, self.slot))
        check_int(self.condition, 1, 100, what + " condition")
        check_int(self.spent, 0, 1000, what + " spent allowance")
        check_int(self.status, 0, 0xFFFFFFFF, what + " status")
        check_int(self.status2, 0, 1, what + " second status word")
        check_int(self.timer, 0, 99, what + " timer")
        if self.status & 0x10:
            raise BattleError("%s: the assaulting mark is never stored" % what)
        if isinstance(item, Weapon):
            loads = len(item.type.loads)
            if (self.status & 0xFF) >= max(loads, 1):
                raise BattleError("%s: load index %d, the weapon has %d loads"
                                  % (what, self.status & 0xFF, loads))
            check_int(self.strength, 0, 1000, what + " strength")
            if (self.status2 or self.timer) and not item.type.has("J"):
                raise BattleError("%s: only a weapon with a timer keeps a timer" % what)
        else:
            if self.status2 or self.timer:
                raise BattleError("%s: only a weapon with a timer keeps a timer" % what)
            if isinstance(item, Vehicle):
                check_int(self.strength, 0, item.type.crew, what + " strength")
            elif isinstance(item, Team):
                check_int(self.strength, 0, 1000, what + " strength")
            else:
                check_int(self.strength, 0, 1, what + " strength")


def stacking_value(counter):
    item = counter.item
    if isinstance(item, Vehicle):
        return item.type.stacking
    if isinstance(item, Team):
        return counter.strength
    if isinstance(item, Leader):
        return 1
    return 0


def carried_flags(stack):
    """For each counter of a stack: whether an earlier counter can carry it."""
    flags = []
    for i, c in enumerate(stack):
        flags.append(any(can_carry(stack[j].item, c.item) for j in range(i)))
    return flags


def assign_slots(stack):
    """Slots as the game gives them when counters are placed one after the
    other: an uncarried counter takes the first of its facing turned by 0, -1,
    +1, -2, +2, +3 hexsides that no earlier uncarried counter uses; a carried
    counter is drawn with its carrier and takes the carrier's slot."""
    carried = carried_flags(stack)
    used = set()
    last_free_slot = None
    for c, is_carried in zip(stack, carried):
        if c.slot is not None:
            if not is_carried:
                used.add(c.slot)
                last_free_slot = c.slot
            continue
        if is_carried:
            c.slot = last_free_slot if last_free_slot is not None else c.facing
            continue
        c.slot = c.facing
        if c.facing in DIRECTIONS:
            for step in (0, -1, 1, -2, 2, 3):
                candidate = rotate(c.facing, step)
                if candidate not in used:
                    c.slot = candidate
                    break
        used.add(c.slot)
        last_free_slot = c.slot


def crew_need(team_counter, weapons, data):
    need = 0.0
    for w in weapons:
        wt = w.item.type
        if wt.has("K"):
            continue
        term = w.strength * (wt.crew if wt.crew else 1)
        if not wt.needs_crew(data.load_by_name):
            term /= 3.0
        need += term
    return need


def check_stack(stack, data, params, where, limit_stacking=True):
    """The order rules of a hex stack (or a group): every weapon has a unit
    before it, a vehicle's own weapons follow it at once, carriers are not
    overloaded, and the hex keeps within the stacking limit."""
    for c in stack:
        c.validate(data, where)
    if not stack:
        return
    if isinstance(stack[0].item, Weapon):
        raise BattleError("%s: the first counter, %r, is a weapon with no unit to carry it"
                          % (where, stack[0].item.name))
    i = 0
    while i < len(stack):
        item = stack[i].item
        if isinstance(item, Weapon) and getattr(item, "carrier", None) is not None:
            raise BattleError("%s: weapon %r (id %d) of a vehicle stands apart from it"
                              % (where, item.name, item.id))
        if isinstance(item, Vehicle):
            own = item.contents
            got = [c.item for c in stack[i + 1:i + 1 + len(own)]]
            if got != own:
                raise BattleError("%s: vehicle %r (id %d) must be followed by its %d weapons"
                                  % (where, item.name, item.id, len(own)))
            i += 1 + len(own)
            load = 0
            j = i
            while j < len(stack) and not isinstance(stack[j].item, Vehicle):
                if not isinstance(stack[j].item, Weapon):
                    load += stack[j].strength
                j += 1
            if load > item.type.capacity:
                raise BattleError("%s: vehicle %r (id %d) carries %d men, its capacity is %d"
                                  % (where, item.name, item.id, load, item.type.capacity))
            continue
        if isinstance(item, (Team, Leader)):
            weapons = []
            j = i + 1
            while j < len(stack) and isinstance(stack[j].item, Weapon) \
                    and getattr(stack[j].item, "carrier", None) is None:
                weapons.append(stack[j])
                j += 1
            capacity = stack[i].strength if isinstance(item, Team) else 1
            if crew_need(stack[i], weapons, data) > capacity:
                raise BattleError("%s: %r (id %d) cannot serve the weapons it carries"
                                  % (where, item.name, item.id))
            i = j
            continue
        i += 1
    if limit_stacking:
        carried = carried_flags(stack)
        value = sum(stacking_value(c) for c, k in zip(stack, carried) if not k)
        if value > params[1]:
            raise BattleError("%s: the stack value %d exceeds the stacking limit %d"
                              % (where, value, params[1]))


# ---------------------------------------------------------------------------
# Scenario


class Objective:
    def __init__(self, points, type_, owner, variant=0):
        self.points, self.type, self.owner, self.variant = points, type_, owner, variant


class Group:
    def __init__(self, entry, counters, radius=0, drift=0, flags=0):
        self.entry, self.counters = tuple(entry), expand_vehicles(counters)
        self.radius, self.drift, self.flags = radius, drift, flags

    def text(self):
        out = ["%d %d %d %d %d %d" % (self.radius, self.drift, self.flags, self.entry[0],
                                      self.entry[1], len(self.counters))]
        for c in self.counters:
            out.append("\n    " + c.text())
        return "".join(out)

    def side(self):
        return self.counters[0].item.side() if self.counters else -1


class Reinforcement:
    def __init__(self, date, chance, group, alternatives=()):
        self.date, self.chance, self.group = tuple(date), chance, group
        self.alternatives = [tuple(a) for a in alternatives]

    def text(self):
        out = ["%s %d %s    %d\n" % (_date(self.date), self.chance, self.group.text(),
                                     len(self.alternatives))]
        for x, y, w in self.alternatives:
            out.append("    %d %d %d\n" % (x, y, w))
        return "".join(out)


class Release:
    def __init__(self, date, chance, organisation, triggered=False):
        self.date, self.chance, self.organisation = tuple(date), chance, organisation
        self.triggered = triggered


class Withdrawal:
    def __init__(self, turn, chance, organisation):
        self.turn, self.chance, self.organisation = turn, chance, organisation


class Support:
    def __init__(self, unit, shots=1, delay_from=0, delay_to=0, calls=1, state=-1):
        self.unit, self.shots, self.delay_from, self.delay_to = unit, shots, delay_from, delay_to
        self.calls, self.state = calls, state


class Barrage:
    def __init__(self, start, end, a1, b1, a2, b2, shots, impacts, unit):
        self.start, self.end = tuple(start), tuple(end)
        self.a1, self.b1, self.a2, self.b2 = tuple(a1), tuple(b1), tuple(a2), tuple(b2)
        self.shots, self.impacts, self.unit = shots, impacts, unit


class Waypoint:
    def __init__(self, organisation, step, hex_, flags=0):
        self.organisation, self.step, self.hex, self.flags = organisation, step, tuple(hex_), flags


class Script:
    def __init__(self, name, value, waypoints):
        self.name, self.value, self.waypoints = name, value, list(waypoints)


def _date(d):
    return "%d %d %d %d %d" % d


class Scenario:
    """Everything a scenario file holds, written in the game's own record order."""

    def __init__(self, title, hexmap, oob, data, params, map_file, oob_file, par_file):
        self.title = title
        self.map, self.oob, self.data, self.params = hexmap, oob, data, params
        self.map_file, self.oob_file, self.par_file = map_file, oob_file, par_file
        self.date = (1900, 1, 1, 0, 0)
        self.side_to_move, self.turn, self.last_turn, self.actual_last_turn = 0, 1, 1, 1
        self.thresholds = [0, 0, 0, 0]
        self.scoring_side, self.scored_points = -1, 0
        self.tallies = [[[0, 0, 0] for _ in range(4)] for _ in range(2)]
        self.first_side, self.rule_flags, self.visibility, self.ground = 0, 0, 50, 0
        self.sound_set = 0
        self.smoke_allowance, self.special_allowance = [0, 0], 0
        self.illumination, self.mines, self.chemical = [0, 0], [0, 0], [0, 0]
        self.gas_masks = [0, 0]
        self.stacks = {}
        self.objectives = {}
        self.spotted = {}
        self.hex_flags = {}
        self.eliminated, self.exited = [], []
        self.reinforcements, self.releases = [], []
        self.arrived = [[], []]
        self.fort_owner, self.smoke, self.fort_facing, self.works = {}, {}, {}, {}
        self.support, self.withdrawals, self.zones, self.barrages = [], [], [], []
        self.scripts, self.current_script = [], 0
        self.designer, self.description = "", []

    # -- building ----------------------------------------------------------

    def place(self, pos, counters):
        """Appends counters to a hex's stack; a vehicle's own weapons are added
        right behind it."""
        stack = self.stacks.setdefault(tuple(pos), [])
        stack.extend(expand_vehicles(counters))
        return stack

    # -- checks ------------------------------------------------------------

    def validate(self):
        m, oob, data, params = self.map, self.oob, self.data, self.params
        self.assign_slots()
        m.validate()
        data.validate()
        params.validate()
        check_text(self.title, "scenario title")
        if "|" in self.title:
            raise BattleError("scenario title %r: a vertical bar would read as a blank" % self.title)
        for name, what in ((self.map_file, "map file name"), (self.oob_file, "order-of-battle file name"),
                           (self.par_file, "parameter file name")):
            check_file_name(name, what)
        check_date(self.date, "scenario date")
        check_int(self.side_to_move, 0, 1, "side to move")
        check_int(self.first_side, 0, 1, "first side")
        check_int(self.turn, 1, 1000, "turn")
        check_int(self.last_turn, self.turn, 1000, "last turn")
        check_int(self.actual_last_turn, self.last_turn, 1000, "actual last turn")
        if sorted(self.thresholds) != list(self.thresholds) or len(self.thresholds) != 4:
            raise BattleError("victory thresholds %r must be four rising values" % (self.thresholds,))
        check_int(self.scoring_side, -1, 1, "scoring side")
        check_int(self.rule_flags, 0, 0x7F, "rule flags")
        check_int(self.visibility, 1, 1000, "visibility")
        check_int(self.ground, 0, 4, "ground condition")
        check_int(self.sound_set, 0, 19, "sound set")
        for values, what in ((self.smoke_allowance, "smoke allowance"), (self.illumination, "illumination"),
                             (self.mines, "mine allowance"), (self.chemical, "chemical allowance")):
            for side in (0, 1):
                check_int(values[side], 0, 1000, "%s of side %d" % (what, side))
        for side in (0, 1):
            check_int(self.gas_masks[side], 0, 1, "gas masks of side %d" % side)
        check_int(self.special_allowance, 0, 1000, "special-charge allowance")

        placed = {}

        def claim(counter, where):
            item = counter.item
            if item.id not in oob.by_id or oob.by_id[item.id] is not item:
                raise BattleError("%s: %r is not in the order of battle" % (where, item.name))
            if item.id in placed:
                raise BattleError("%s: %s %r (id %d) already stands %s"
                                  % (where, type(item).__name__.lower(), item.name, item.id,
                                     placed[item.id]))
            placed[item.id] = where

        for pos, stack in sorted(self.stacks.items()):
            where = "in hex (%d, %d)" % pos
            for c in stack:
                what = "counter of %r (id %d)" % (c.item.name, c.item.id)
                check_position(pos, m.width, m.height, what)
                if m.terrain[pos[0]][pos[1]] == IMPASSIBLE:
                    raise BattleError("%s %s: the hex is impassable" % (what, where))
                claim(c, where)
            check_stack(stack, data, params, where)
            sides = {c.item.side() for c in stack if not isinstance(c.item, Weapon)}
            if len(sides) > 1:
                raise BattleError("%s: units of both sides share the hex" % where)
        for c in self.eliminated:
            claim(c, "in the eliminated list")
            c.validate(data, "in the eliminated list")
        for c in self.exited:
            claim(c, "in the exited list")
            c.validate(data, "in the exited list")

        def check_group(group, where):
            check_position(group.entry, m.width, m.height, where + " entry")
            check_int(group.radius, 0, 100, where + " radius")
            check_int(group.drift, 0, 100, where + " drift")
            check_int(group.flags, 0, 0xFFFFFFFF, where + " flags")
            if not group.counters:
                raise BattleError("%s holds no counter" % where)
            for c in group.counters:
                claim(c, where)
            check_stack(group.counters, data, params, where, limit_stacking=False)
            if len({c.item.side() for c in group.counters}) > 1:
                raise BattleError("%s mixes both sides" % where)

        for n, r in enumerate(self.reinforcements, start=1):
            where = "reinforcement %d" % n
            check_date(r.date, where + " date")
            check_int(r.chance, 0, 100, where + " chance")
            check_group(r.group, where)
            total = 0
            for x, y, w in r.alternatives:
                check_position((x, y), m.width, m.height, where + " alternative entry")
                check_int(w, 0, 100, where + " alternative weight")
                total += w
            if total > 100:
                raise BattleError("%s: alternative weights add up to %d, above 100" % (where, total))
        for side in (0, 1):
            for n, g in enumerate(self.arrived[side], start=1):
                where = "arrived group %d of side %d" % (n, side)
                check_group(g, where)
                if g.side() != side:
                    raise BattleError("%s belongs to side %d" % (where, g.side()))

        def check_organisation(org, where):
            if org.id not in oob.by_id or oob.by_id[org.id] is not org:
                raise BattleError("%s: %r is not in the order of battle" % (where, org.name))

        for n, r in enumerate(self.releases, start=1):
            where = "release %d" % n
            check_date(r.date, where + " date")
            check_int(r.chance, 0 if r.triggered else 1, 100, where + " chance")
            check_organisation(r.organisation, where)
        for n, w in enumerate(self.withdrawals, start=1):
            where = "withdrawal %d" % n
            check_int(w.turn, 1, 1000, where + " turn")
            check_int(w.chance, 0, 100, where + " chance")
            check_organisation(w.organisation, where)
        for n, s in enumerate(self.support, start=1):
            where = "support entry %d" % n
            check_organisation(s.unit, where)
            if not s.unit.is_unit():
                raise BattleError("%s: %r is a formation, support needs a unit" % (where, s.unit.name))
            if s.unit.id in placed:
                raise BattleError("%s: %r stands %s, support comes from off the map"
                                  % (where, s.unit.name, placed[s.unit.id]))
            check_int(s.shots, 0, 100, where + " shots")
            check_int(s.delay_from, 0, 1000, where + " delay from")
            check_int(s.delay_to, s.delay_from, 1000, where + " delay to")
            check_int(s.calls, 0, 1000, where + " calls")
            check_int(s.state, -1, 1000, where + " call state")
        for n, b in enumerate(self.barrages, start=1):
            where = "rolling barrage %d" % n
            check_date(b.start, where + " start")
            check_date(b.end, where + " end")
            if total_minutes(b.end) <= total_minutes(b.start):
                raise BattleError("%s ends before it starts" % where)
            for pos in (b.a1, b.b1, b.a2, b.b2):
                check_position(pos, m.width, m.height, where)
            check_int(b.shots, 1, 100, where + " shots")
            check_int(b.impacts, 1, 100, where + " impacts")
            check_organisation(b.unit, where)
            if not b.unit.is_unit():
                raise BattleError("%s: %r is a formation, a barrage needs a unit" % (where, b.unit.name))
        for pos, o in self.objectives.items():
            what = "objective at hex (%d, %d)" % pos
            check_position(pos, m.width, m.height, what)
            check_int(o.type, 0, 3, what + " type")
            check_int(o.variant, 0, 1, what + " variant")
            check_int(o.points, 0, 10000, what + " points")
            nationality_number(o.owner, what)
        for (pos, side), value in self.spotted.items():
            check_position(pos, m.width, m.height, "spotted value")
            check_int(side, 0, 1, "spotted side at hex (%d, %d)" % pos)
            check_int(value, 1, 2, "spotted value at hex (%d, %d)" % pos)
        for grid, what, low, high in ((self.hex_flags, "hex flags", 1, 0x1FFFFF),
                                      (self.fort_owner, "fortification owner", 0, 1),
                                      (self.smoke, "smoke", 0, 1),
                                      (self.works, "works mask", 1, 63)):
            for pos, value in grid.items():
                check_position(pos, m.width, m.height, what)
                check_int(value, low, high, "%s at hex (%d, %d)" % ((what,) + pos))
        for pos, d in self.fort_facing.items():
            check_position(pos, m.width, m.height, "fortification facing")
            if d not in DIRECTIONS:
                raise BattleError("fortification facing at hex (%d, %d): %r is no direction"
                                  % (pos + (d,)))
        for side, x, y, radius in self.zones:
            check_int(side, 0, 1, "zone side")
            check_position((x, y), m.width, m.height, "zone")
            check_int(radius, 1, 100, "zone radius")
        if not self.scripts:
            raise BattleError("a scenario needs at least one opponent script")
        check_int(len(self.scripts), 1, 1000, "number of scripts")
        check_int(self.current_script, 0, len(self.scripts) - 1, "current script")
        for n, s in enumerate(self.scripts, start=1):
            where = "script %d" % n
            check_text(s.name, where + " name")
            if "|" in s.name:
                raise BattleError("%s name %r holds a vertical bar" % (where, s.name))
            check_int(s.value, 0, 100, where + " value")
            for w in s.waypoints:
                check_organisation(w.organisation, where + " waypoint")
                check_position(w.hex, m.width, m.height, "%s waypoint of %r" % (where, w.organisation.name))
                check_int(w.step, 1, 500, where + " waypoint step")
                check_int(w.flags, 0, 3, where + " waypoint flags")
        check_text(self.designer, "designer line")
        for line in self.description:
            check_text(line, "description line")

    # -- writing -----------------------------------------------------------

    def assign_slots(self):
        """Gives every counter without a slot the one the game would give it."""
        for stack in self.stacks.values():
            assign_slots(stack)
        for group in [r.group for r in self.reinforcements] + self.arrived[0] + self.arrived[1]:
            assign_slots(group.counters)
        for c in self.eliminated + self.exited:
            if c.slot is None:
                c.slot = c.facing

    def text(self):
        self.validate()
        m = self.map
        out = ["16\n", self.title + "\n"]
        out.append("%s %d %d %d %d\n" % (_date(self.date), self.side_to_move, self.turn,
                                         self.last_turn, self.actual_last_turn))
        out.append("%d %d %d %d %d %d\n" % (tuple(self.thresholds) + (self.scoring_side,
                                                                       self.scored_points)))
        for side in (0, 1):
            out.append(" ".join("%d %d %d" % tuple(row) for row in self.tallies[side]) + "\n")
        out.append("%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n" % (
            self.first_side, self.rule_flags, self.visibility, self.ground, self.sound_set,
            self.smoke_allowance[0], self.smoke_allowance[1], self.special_allowance,
            self.illumination[0], self.illumination[1], self.mines[0], self.mines[1],
            self.chemical[0], self.chemical[1], self.gas_masks[0], self.gas_masks[1]))
        out += [self.map_file + "\n", self.oob_file + "\n", self.par_file + "\n"]
        hexes = [(x, y) for x in range(m.width) for y in range(m.height)]
        for pos in hexes:
            for c in self.stacks.get(pos, []):
                out.append("1 %d %d %s\n" % (pos[0], pos[1], c.text()))
        for pos in hexes:
            if pos in self.objectives:
                o = self.objectives[pos]
                out.append("2 %d %d %d %d %d %s\n" % (pos[0], pos[1], o.points, o.type, o.variant,
                                                       o.owner))
        for pos in hexes:
            for side in (0, 1):
                if (pos, side) in self.spotted:
                    out.append("3 %d %d %d %d\n" % (pos[0], pos[1], side, self.spotted[(pos, side)]))
        for pos in hexes:
            if pos in self.hex_flags:
                out.append("4 %d %d %d\n" % (pos[0], pos[1], self.hex_flags[pos]))
        for c in self.eliminated:
            out.append("5 %s\n" % c.text())
        for c in self.exited:
            out.append("6 %s\n" % c.text())
        for r in self.reinforcements:
            out.append("9 " + r.text())
        for r in self.releases:
            chance = -r.chance if r.triggered else r.chance
            out.append("7 %s %d %d\n" % (_date(r.date), chance, r.organisation.id))
        for side in (0, 1):
            for g in self.arrived[side]:
                out.append("8 %d %s\n" % (side, g.text()))
        for grid, number in ((self.fort_owner, 10), (self.smoke, 14)):
            for pos in hexes:
                if pos in grid:
                    out.append("%d %d %d %d\n" % (number, pos[0], pos[1], grid[pos]))
        for s in self.support:
            out.append("11 %d %d %d %d %d %d\n" % (s.unit.id, s.shots, s.delay_from, s.delay_to,
                                                   s.calls, s.state))
        for w in self.withdrawals:
            out.append("13 %d %d %d\n" % (w.turn, w.chance, w.organisation.id))
        for z in self.zones:
            out.append("15 %d %d %d %d\n" % z)
        for grid, number in ((self.fort_facing, 16), (self.works, 17)):
            for pos in hexes:
                if pos in grid:
                    out.append("%d %d %d %d\n" % (number, pos[0], pos[1], grid[pos]))
        for b in self.barrages:
            out.append("18 %s %s %d %d %d %d %d %d %d %d %d %d %d\n" % (
                _date(b.start), _date(b.end), b.a1[0], b.a1[1], b.b1[0], b.b1[1], b.a2[0], b.a2[1],
                b.b2[0], b.b2[1], b.shots, b.impacts, b.unit.id))
        out.append("0\n")
        out.append("%d %d\n" % (len(self.scripts), self.current_script))
        for s in self.scripts:
            out.append("%d %d %s\n" % (len(s.waypoints), s.value, s.name))
            for w in s.waypoints:
                out.append("%d %d %d %d %d\n" % (w.organisation.id, w.step, w.hex[0], w.hex[1],
                                                 w.flags))
        out.append(self.designer + "\n")
        for line in self.description:
            out.append(line + "\n")
        return "".join(out)


def expand_vehicles(counters):
    """Each vehicle counter followed by counters of its own weapons (facing with
    the vehicle), unless they are already given."""
    out = []
    counters = list(counters)
    i = 0
    while i < len(counters):
        c = counters[i]
        out.append(c)
        if isinstance(c.item, Vehicle):
            given = [k.item for k in counters[i + 1:i + 1 + len(c.item.contents)]]
            if given != c.item.contents:
                out.extend(Counter(w, facing=c.facing) for w in c.item.contents)
        i += 1
    return out
