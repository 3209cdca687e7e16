-- Demo level, third of the campaign table: open ground where an enemy squad of three waits in the east,
-- two mine fields north and south of the way there (anti-personnel in the south, anti-vehicle in the
-- north) and a house in the north-east. The squad (three riflemen, a grenadier, a medic and a sapper) must
-- destroy the enemy squad; the enemy sees only what comes near, so the squad has to go there. The mission
-- is lost when an enemy still lives after two and a half minutes, or when the squad is wiped out.
Output = "Levels/afghan/afgan0304.map"
MapWidth = 64
MapHeight = 64

function TileHeight(x, y)
  return 8 + 0.4 * math.sin(x / 11) + 0.3 * math.cos(y / 7)
end

local function Ground(x, z)
  return math.floor(TileHeight(x, z) / 0.2 + 0.5) * 0.2
end

local function Place(side, name, x, z)
  return string.format('Z_AddEntity(%.1f, %.1f, %.1f, "%s", "%s", "1 0 0 0 0 1 0 0 0 0 1 0", 0)\n', x,
                       Ground(x, z), z, side, name)
end

local script = [[
Z_AddTerrainType("Meadow", "Data\\Textures\\ground.dds")
Z_AddTerrainTexture("Grass", "Data\\Textures\\ground.dds", "tankmove")
Z_AddCameraRange(2, 2, 62, 62)
Z_AddCameraPosition(31, 44, 67, 31, 8, 30)
Z_AddWeather("Sun")
Z_AddSunBehaviour(0, -0.4, 1, -0.2, 0.32, 0.3, 0.28, 0.95, 0.88, 0.75)
Z_AddSunBehaviour(600, 0.4, 1, -0.1, 0.28, 0.26, 0.3, 0.85, 0.7, 0.6)
Z_AddSpecOpt("Air strike")
Z_AddMissionGoal(1, 1, 100, 0, 0, 0, 64, 64)
Z_AddMissionGoalCombiner(1, 1, 0)
Z_AddMissionGoal(0, 1, 100, 150, 0, 0, 64, 64)
Z_AddMissionGoalCombiner(0, 1, 0)
]]
for i = 0, 2 do
  script = script .. Place("America", "soldier", 26.5, 26.5 + 2 * i)
end
script = script .. Place("America", "grenadier", 26.5, 32.5)
script = script .. Place("America", "medic", 24.5, 28.5)
script = script .. Place("America", "sapper", 24.5, 30.5)
-- The enemy squad; it sees only what comes near.
for i = 0, 2 do
  script = script .. Place("Iraq", "soldier", 52.5 + 2 * (i % 2), 30.5 + 2 * i) .. 'Z_ModifyProperty("ViewingRange", "16")\n'
end
-- Anti-personnel mines (kind 1) across the southern way, anti-vehicle mines (kind 2) across the northern.
for i = 0, 4 do
  script = script .. string.format("Z_AddLandMine(1, %.1f, %.1f)\n", 30.5 + (i % 2), 20.5 + 2 * i)
  script = script .. string.format("Z_AddLandMine(2, %.1f, %.1f)\n", 33.5, 40.5 + 2 * i)
end
MapScript = script .. Place("Neutral", "house", 44.5, 12.5)
