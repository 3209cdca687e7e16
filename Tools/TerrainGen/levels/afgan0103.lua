-- Demo level, first of the campaign table: a valley between two ridges, a walled compound with a gate on
-- its south side, a rock field by the western ridge and a low wall across the eastern pass.
Output = "Levels/afghan/afgan0103.map"
MapWidth = 128
MapHeight = 128

function TileHeight(x, y)
  local west = 14 * math.exp(-((x - 12) / 14) ^ 2)
  local east = 18 * math.exp(-((x - 118) / 12) ^ 2)
  local hills = 2.5 * math.sin(x / 9) * math.cos(y / 11)
  return 6 + west + east + hills
end

-- Texture 0 on the valley floor, 1 on the slopes, 2 on the ridge tops (terrain type 0).
function TileTexture(x, y, h)
  if h > 16 then return 2 end
  if h > 10 then return 1 end
  return 0
end

-- 32 x 32 characters, 4 x 4 tiles each; line 1 is the map's edge at z = 0.
Obstacles = [[
................................
................................
................................
....#...........................
..........................#.....
..#.....#.......................
.......................#........
...#............................
.............########...........
.............#......#...........
.............#......#...........
.............#......#...........
.............#......#...........
.............###..###...........
................................
................................
................................
.....#.....................#####
...#...........................#
.......#........................
................................
....#.#.........................
................................
................................
................................
..............##................
..............##..........#.....
................................
................................
................................
................................
................................
]]

-- The map script: one terrain type whose three textures follow TileTexture, the camera over the squad at the
-- south end of the valley, scenery in and by the compound set on the ground, a pond by the western ridge,
-- rain with thunder, the sun's day, the music and two special options. The mission: the squad (four
-- riflemen and a medic) must bring every man into the compound; three guards hold it, two more walk a
-- patrol across the valley, and a mine lies before the gate. The mission is lost when the squad has not
-- reached the compound within two minutes, or when it is wiped out.
local function Ground(x, z)
  return math.floor(TileHeight(x, z) / 0.2 + 0.5) * 0.2
end

-- A scenery mesh at (x, z) on the ground, turned by yaw degrees about the vertical axis.
local function Scenery(mesh, x, z, yaw)
  local c, s = math.cos(math.rad(yaw)), math.sin(math.rad(yaw))
  return string.format('Z_AddEntity(%d, %.1f, %d, "Neutral", "%s", "%.4f 0 %.4f 0 0 1 0 0 %.4f 0 %.4f 0", 0)\n',
                       x, Ground(x, z), z, mesh, c, 0 - s, s, c)
end

-- A soldier of a side at (x, z) on the ground.
local function Unit(side, kind, x, z)
  return string.format('Z_AddEntity(%.1f, %.1f, %.1f, "%s", "%s", "1 0 0 0 0 1 0 0 0 0 1 0", 0)\n', x, Ground(x, z),
                       z, side, kind)
end

local script = [[
Z_AddTerrainType("Valley", "Data\\Textures\\ground.dds")
Z_AddTerrainTexture("Floor", "Data\\Textures\\ground.dds", "tankmove")
Z_AddTerrainTexture("Slope", "Data\\Textures\\ground.dds", "tankmove")
Z_AddTerrainTexture("Ridge", "Data\\Textures\\ground.dds", "tankmove")
Z_AddTerrainMesh("Rocks")
Z_AddCameraRange(6, 6, 122, 122)
Z_AddCameraPosition(68, 36, 118, 68, 6, 80)
Z_AddWeather("Rain")
Z_AddWeather("Thunder")
Z_AddSunBehaviour(0, 0.4, 1, 0.2, 0.32, 0.3, 0.28, 0.95, 0.88, 0.75)
Z_AddSunBehaviour(600, -0.4, 1, 0.1, 0.28, 0.26, 0.3, 0.85, 0.7, 0.6)
Z_AddMusic("valley_calm", "valley_battle")
Z_AddSpecOpt("Air strike")
Z_AddSpecOpt("Artillery strike")
]] .. Scenery("crate.mvo", 58, 38, 0)
   .. Scenery("crate.mvo", 60, 39, 30)
   .. Scenery("barrel.mvo", 78, 50, 0)
   .. Scenery("barrel.mvo", 79, 48, 0)
   .. Scenery("pad.mvo", 24, 100, 0)
-- The pond on the valley floor west of the road: 12 x 8 tiles, 1.5 deep, its surface a little over the ground.
script = script .. string.format('Z_AddWater(%d, %.1f, %d, 12, 8, 1.5, "water.dds", "water.dds", 5, 1, 1, 1, 20, 0.98, 0.1, 0, 0.5)\n',
                                 36, Ground(42, 80) + 0.3, 76)
-- The compound and the way to win or lose.
script = script .. [[
Z_AddRegion("Compound", 52, 32, 84, 56)
Z_AddMissionGoal(1, 2, 100, 0, 52, 32, 84, 56)
Z_AddMissionGoalCombiner(1, 2, 0)
Z_AddMissionGoal(0, 2, 100, 120, 52, 32, 84, 56)
Z_AddMissionGoalCombiner(0, 2, 0)
]]
for i = 0, 3 do
  script = script .. Unit("America", "soldier", 64.5 + 2 * i, 90.5)
end
script = script .. Unit("America", "medic", 68.5, 92.5)
-- The guards inside the compound see only what comes near the gate.
for _, at in ipairs({ { 62.5, 40.5 }, { 70.5, 44.5 }, { 76.5, 38.5 } }) do
  script = script .. Unit("Iraq", "soldier", at[1], at[2]) .. 'Z_ModifyProperty("ViewingRange", "18")\n'
end
-- The patrol: two soldiers walking back and forth across the valley in front of the gate.
script = script .. Unit("Iraq", "soldier", 44.5, 66.5) .. "Z_AddPatrolRoute(0, 1, 44, 66, 92, 66, 92, 70, 44, 70)\n"
script = script .. Unit("Iraq", "soldier", 92.5, 70.5) .. "Z_AddPatrolRoute(0, 1, 92, 70, 44, 70, 44, 66, 92, 66)\n"
MapScript = script .. string.format("Z_AddLandMine(2, %d, %d)\n", 68, 60)
