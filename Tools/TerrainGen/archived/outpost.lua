-- Demo level kept in a zip archive (Data/Levels/outpost.zfa, found through the level search path that
-- addpath.zls declares for it): a hill outpost in the rain, two riflemen of the US below it and a sentry
-- of the other side walking round the hilltop.
Output = "outpost.map"
MapWidth = 64
MapHeight = 64

function TileHeight(x, y)
  return 8 + 5 * math.exp(-(((x - 36) / 10) ^ 2 + ((y - 28) / 10) ^ 2))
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
Z_AddCameraPosition(32, 44, 70, 32, 8, 33)
Z_AddWeather("Rain")
]]
script = script .. Place("America", "soldier", 30.5, 46.5) .. Place("America", "soldier", 32.5, 46.5)
script = script .. Place("Iraq", "soldier", 30.5, 22.5) .. "Z_AddPatrolRoute(0, 1, 30, 22, 42, 22, 42, 34, 30, 34)\n"
MapScript = script .. Place("Neutral", "crate.mvo", 36, 28)
