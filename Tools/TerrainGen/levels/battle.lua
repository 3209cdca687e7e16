-- Two squads meet: the US squad starts in its start region at the west, the other squad at the east, a
-- little north, so that its way west passes between the two mine fields (anti-personnel in the south,
-- anti-vehicle in the north, which infantry does not set off) and a house that can be shot down.
Output = "Levels/battle.map"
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
Z_AddCameraPosition(32, 54, 66, 32, 8, 36)
Z_AddWeather("Sun")
Z_AddRegion("USPlayer", 4, 20, 16, 44)
]]
for i = 0, 3 do
  script = script .. Place("America", "soldier", 10.5, 28.5 + 2 * i)
  script = script .. Place("Iraq", "soldier", 54.5, 36.5 + 2 * i)
end
-- Anti-personnel mines (kind 1) across the southern way, anti-vehicle mines (kind 2) across the northern.
for i = 0, 4 do
  script = script .. string.format("Z_AddLandMine(1, %.1f, %.1f)\n", 30.5 + (i % 2), 22.5 + 2 * i)
  script = script .. string.format("Z_AddLandMine(2, %.1f, %.1f)\n", 33.5, 40.5 + 2 * i)
end
script = script .. Place("Neutral", "house", 32.5, 33.5)
MapScript = script
