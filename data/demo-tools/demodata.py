"""Our own equipment and rule numbers: the three data files and the parameter
block shared by the demo battle and the benchmark battles.

Calibration, in the rules' own units (one hex, one turn of Turn Delta minutes):
- Infantry has 24 movement points and Clear costs 2, so a squad crosses 12
  Clear hexes a turn and 40 in four turns.
- Roads: on every ground condition a better road never costs more than a
  worse one, nor a road more than the ground beside it. On the demo's Soft ground
  (infantry 100 %, tracked 90 %, wheeled 75 %) a step costs infantry 1 on any
  road against 2 across Clear; wheeled vehicles 1 on the Secondary or Primary
  road, 2 on a Trail, 3 across Clear; tracked 1 on a road, 2 across Clear.
  The Primary road's cost is not scaled by the ground, so it is 1 for all.
- Water and Impassible cost 0 (blocked) for everyone; rivers are crossed at
  bridges (road steps) or fords (Shallow, costed as terrain).
- Levels are 10 metres apart and the Elevation Cost is 4 points per 10
  metres, so climbing one level costs 4 on top of the terrain: a squad climbs
  a three-level hill in one turn; a Cliff side blocks everyone (-1).
- One turn is 6 minutes (Turn Delta, within 1..59).
- Armour covers the three loss-point classes: below 24 (truck 0, tractor 4,
  scout car 12, half-track 16), 24 to 47 (light tank 30, medium tank 44) and
  above 47 (assault gun 56). The secondary-road bridge is a medium bridge, which
  carries vehicles with armour below the Hard Vehicle Armor Value of 24 only:
  tanks ford.
- Penetration against armour: 45 mm AP 42, 76 mm AP 58, anti-tank rifle 22;
  rifle 6 and machine guns 8-10 against the infantry protection of 4 plus
  cover (woods 4, village 6, town 8).
"""

from battlefiles import DataSet, LoadType, Parameters, VehicleType, WeaponType


def data_set():
    L = LoadType
    loads = [
        L("Rifle Ball", 12, 6, 8, 0, 6, "", 1),
        L("Light MG Burst", 30, 8, 12, 0, 5, "", 2),
        L("Medium MG Burst", 45, 10, 18, 0, 5, "", 3),
        L("Vehicle MG Burst", 35, 9, 14, 0, 5, "", 3),
        L("Mortar Bomb 60 HE", 110, 10, 24, 2, 5, "IG", 4, 1, 2),
        L("Mortar Bomb 60 Smoke", 0, 0, 24, 2, 5, "IGS", 4, 2, 4),
        L("Mortar Bomb 81 HE", 170, 12, 36, 3, 5, "IG", 5, 1, 2),
        L("Mortar Bomb 81 Gas", 0, 0, 36, 3, 4, "IGK", 5, 2, 6),
        L("AT Rifle Round", 20, 22, 10, 0, 5, "V", 5, -1, 0),
        L("Gun 45 AP", 40, 42, 20, 0, 6, "V", 6, 3, 0),
        L("Gun 45 HE", 90, 8, 20, 0, 6, "G", 6, 1, 2),
        L("Gun 76 AP", 60, 58, 28, 0, 6, "V", 7, 3, 0),
        L("Gun 76 HE", 160, 12, 28, 0, 6, "G", 7, 1, 2),
        L("Howitzer 105 HE", 240, 16, 80, 4, 6, "IG", 8, 4, 5, 1, 0),
        L("Howitzer 105 Smoke", 0, 0, 80, 4, 6, "IGS", 8, 2, 4, 1, 1),
        L("Satchel Blast", 300, 40, 0, 0, 5, "DG", -1, 4, 5),
        L("Demolition Blast", 400, 60, 0, 0, 6, "DG", -1, 4, 5, 1, 0),
        L("Star Shell", 0, 0, 15, 0, 5, "L", 9, -1, 6),
        L("Mine Clearing", 0, 0, 0, 0, 6, "EG"),
        L("Mine Laying", 0, 0, 1, 0, 6, "MG"),
    ]
    W = WeaponType
    weapons = [
        W("Rifle", 2, 6, 1, "", 0, ["Rifle Ball"]),
        W("Light MG", 4, 5, 2, "", 1, ["Light MG Burst"]),
        W("Medium MG", 6, 5, 3, "", 2, ["Medium MG Burst"]),
        W("Light Mortar", 0, 5, 2, "I", 3, ["Mortar Bomb 60 HE", "Mortar Bomb 60 Smoke"]),
        W("Heavy Mortar", 0, 5, 4, "I", 4, ["Mortar Bomb 81 HE", "Mortar Bomb 81 Gas"]),
        W("Anti-Tank Rifle", 1, 5, 2, "", 5, ["AT Rifle Round"]),
        W("Satchel Charge", 8, 5, 1, "U", 6, ["Satchel Blast"]),
        W("Flare Pistol", 0, 6, 1, "", 7, ["Star Shell"]),
        W("Field Radio", 0, 6, 1, "R", 8, []),
        W("Engineer Kit", 1, 6, 2, "", 9, ["Mine Clearing", "Mine Laying"]),
        W("Demolition Charge", 0, 6, 1, "UJ", 10, ["Demolition Blast"]),
        W("Anti-Tank Gun 45", 2, 6, 4, "T", 0, ["Gun 45 AP", "Gun 45 HE"]),
        W("Field Gun 76", 2, 6, 5, "T", 1, ["Gun 76 HE", "Gun 76 AP"]),
        W("Field Howitzer 105", 0, 6, 6, "TI", 2, ["Howitzer 105 HE", "Howitzer 105 Smoke"]),
        W("Tank Gun 45", 0, 6, 2, "V", 11, ["Gun 45 AP", "Gun 45 HE"]),
        W("Tank Gun 76", 0, 6, 2, "V", 12, ["Gun 76 AP", "Gun 76 HE"]),
        W("Vehicle MG", 3, 5, 1, "V", 13, ["Vehicle MG Burst"]),
    ]
    V = VehicleType
    vehicles = [
        V("Cargo Truck", 0, 2, 36, 12, 6, 5, "C", 1, 0, []),
        V("Artillery Tractor", 4, 2, 24, 8, 6, 5, "TC", 2, 1, []),
        V("Scout Car", 12, 3, 44, 2, 5, 5, "", 3, 2, ["Vehicle MG"]),
        V("Half-Track", 16, 2, 32, 10, 7, 5, "TC", 2, 3, ["Vehicle MG"]),
        V("Light Tank", 30, 3, 34, 0, 8, 5, "TM", 4, 4, ["Tank Gun 45", "Vehicle MG"]),
        V("Medium Tank", 44, 5, 30, 0, 10, 5, "T", 5, 5, ["Tank Gun 76", "Vehicle MG",
                                                          "Vehicle MG"]),
        V("Assault Gun", 56, 4, 24, 0, 10, 4, "T", 5, 6, ["Tank Gun 76"]),
    ]
    return DataSet(loads, weapons, vehicles)


def parameters():
    p = Parameters()
    p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8] = 40, 12, 24, 4, 3, 3, 3, 6
    p.set_terrain_table(p.ELEVATIONS, {
        "Clear": 0, "Water": 0, "Field": 0, "Brush": 2, "Vineyard": 2, "Orchard": 5,
        "Trees": 12, "Marsh": 0, "Swamp": 4, "Jungle": 15, "Hard": 0, "Broken": 0, "Sand": 0,
        "Rough": 0, "Village": 6, "Town": 9, "City": 14, "Industrial": 10, "Rice Paddy": 0,
        "Shallow": 0, "High Grass": 2, "Impassible": 30}, "terrain elevations")
    p.set_terrain_table(p.INFANTRY_COST, {
        "Clear": 2, "Water": 0, "Field": 3, "Brush": 3, "Vineyard": 4, "Orchard": 3,
        "Trees": 4, "Marsh": 8, "Swamp": 10, "Jungle": 8, "Hard": 2, "Broken": 4, "Sand": 4,
        "Rough": 6, "Village": 3, "Town": 3, "City": 4, "Industrial": 4, "Rice Paddy": 8,
        "Shallow": 8, "High Grass": 3, "Impassible": 0}, "infantry movement costs")
    p.set_terrain_table(p.WHEELED_COST, {
        "Clear": 4, "Water": 0, "Field": 6, "Brush": 8, "Vineyard": 12, "Orchard": 8,
        "Trees": 16, "Marsh": 0, "Swamp": 0, "Jungle": 0, "Hard": 3, "Broken": 14, "Sand": 10,
        "Rough": 0, "Village": 5, "Town": 5, "City": 6, "Industrial": 8, "Rice Paddy": 0,
        "Shallow": 12, "High Grass": 6, "Impassible": 0}, "wheeled movement costs")
    p.set_terrain_table(p.TRACKED_COST, {
        "Clear": 3, "Water": 0, "Field": 4, "Brush": 5, "Vineyard": 6, "Orchard": 6,
        "Trees": 10, "Marsh": 12, "Swamp": 0, "Jungle": 16, "Hard": 3, "Broken": 8, "Sand": 6,
        "Rough": 10, "Village": 5, "Town": 6, "City": 8, "Industrial": 8, "Rice Paddy": 12,
        "Shallow": 10, "High Grass": 4, "Impassible": 0}, "tracked movement costs")
    sides = {
        "Trail": (1, 3, 2), "Secondary": (1, 1, 2), "Primary": (1, 1, 1), "Rail": (2, 3, 2),
        "Stream": (3, 8, 4), "Gully": (4, -1, 6), "Hedge Row": (4, -1, 10), "Hedge": (2, 6, 3),
        "Tank Ditch": (4, -1, -1), "layer 9": (0, 0, 0), "layer 10": (0, 0, 0),
        "Dune": (2, 6, 3), "Embank": (2, 6, 4), "Dike": (3, -1, 6), "Escarp": (6, -1, -1),
        "Wall": (3, -1, 6), "Reef": (8, -1, -1), "High": (10, -1, -1), "Cliff": (-1, -1, -1),
        "Fence": (1, 4, 2),
    }
    p.set_side_table(p.INFANTRY_SIDE, {k: v[0] for k, v in sides.items()})
    p.set_side_table(p.WHEELED_SIDE, {k: v[1] for k, v in sides.items()})
    p.set_side_table(p.TRACKED_SIDE, {k: v[2] for k, v in sides.items()})
    # Ground conditions Normal, Soft, Mud, Snow, Frozen.
    p.values[163:168] = [100, 100, 80, 75, 100]
    p.values[168:173] = [100, 90, 70, 80, 100]
    p.values[173:178] = [100, 75, 50, 60, 100]
    p[178] = 4
    p.set_terrain_table(p.TERRAIN_PROTECTION, {
        "Clear": 0, "Water": 0, "Field": 1, "Brush": 2, "Vineyard": 2, "Orchard": 3,
        "Trees": 4, "Marsh": 1, "Swamp": 2, "Jungle": 4, "Hard": 0, "Broken": 3, "Sand": 0,
        "Rough": 4, "Village": 6, "Town": 8, "City": 10, "Industrial": 8, "Rice Paddy": 1,
        "Shallow": 0, "High Grass": 1, "Impassible": 0}, "terrain protection")
    p.set_side_table(p.SIDE_PROTECTION, {
        "Trail": 0, "Secondary": 0, "Primary": 0, "Rail": 1, "Stream": 1, "Gully": 3,
        "Hedge Row": 3, "Hedge": 2, "Tank Ditch": 3, "layer 9": 0, "layer 10": 0, "Dune": 2,
        "Embank": 2, "Dike": 3, "Escarp": 3, "Wall": 4, "Reef": 2, "High": 4, "Cliff": 4,
        "Fence": 1})
    p[221] = 1
    p[238] = 8
    p[239], p[240] = 5, 10
    p[241], p[242] = 20, 35
    return p
