-- The demo vehicles on rolling ground: a tank, a car and a helicopter hovering above the meadow, with two
-- riflemen of the US beside them and an enemy soldier in front of the tank. The level has no start region,
-- so every unit stays where the script puts it.
Output = "Levels/vehicles.map"
MapWidth = 64
MapHeight = 64

function TileHeight(x, y)
  return 8 + 0.8 * math.sin(x / 7) + 0.5 * math.cos(y / 9)
end

local function Ground(x, z)
  return math.floor(TileHeight(x, z) / 0.2 + 0.5) * 0.2
end

local function Place(side, name, x, z, lift)
  return string.format('Z_AddEntity(%.1f, %.2f, %.1f, "%s", "%s", "1 0 0 0 0 1 0 0 0 0 1 0", 0)\n', x,
                       Ground(x, z) + lift, z, side, name)
end

local script = [[
Z_AddTerrainType("Meadow", "Data\\Textures\\ground.dds")
Z_AddTerrainTexture("Grass", "Data\\Textures\\ground.dds", "tankmove")
Z_AddCameraRange(2, 2, 62, 62)
Z_AddCameraPosition(33, 45, 72, 33, 8, 33)
Z_AddWeather("Sun")
]]
script = script .. Place("America", "tank", 26.5, 32.5, 0)
script = script .. Place("America", "car", 33.5, 30.5, 0)
script = script .. Place("America", "helicopter", 40.5, 34.5, 6)
script = script .. Place("America", "soldier", 30.5, 26.5, 0)
script = script .. Place("America", "soldier", 31.5, 26.5, 0)
script = script .. Place("Iraq", "soldier", 26.5, 44.5, 0)
MapScript = script
