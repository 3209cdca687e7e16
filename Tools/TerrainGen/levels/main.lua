-- The main menu's backdrop level: gently rolling open ground, no obstacles.
Output = "Levels/main.map"
MapWidth = 64
MapHeight = 64

function TileHeight(x, y)
  return 8 + 1.5 * math.sin(x / 7) + 1.5 * math.cos(y / 5)
end

-- The map script: one terrain type, the camera's view over the middle, a few barrels and crates, a clear sky.
local function Ground(x, z)
  return math.floor(TileHeight(x, z) / 0.2 + 0.5) * 0.2
end

local function Scenery(mesh, x, z)
  return string.format('Z_AddEntity(%d, %.1f, %d, "Neutral", "%s", "1 0 0 0 0 1 0 0 0 0 1 0", 0)\n', x, Ground(x, z),
                       z, mesh)
end

MapScript = [[
Z_AddTerrainType("Meadow", "Data\\Textures\\ground.dds")
Z_AddTerrainTexture("Grass", "Data\\Textures\\ground.dds", "tankmove")
Z_AddCameraRange(8, 8, 56, 56)
Z_AddCameraPosition(32, 24, 56, 32, 8, 30)
Z_AddWeather("Sun")
Z_AddSunBehaviour(0, 0.3, 1, 0.4, 0.35, 0.35, 0.38, 1, 0.95, 0.85)
]] .. Scenery("barrel.mvo", 30, 28) .. Scenery("barrel.mvo", 31, 30) .. Scenery("crate.mvo", 34, 29)
