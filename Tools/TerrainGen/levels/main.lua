-- The main menu's backdrop level: gently rolling open ground, no obstacles.
Output = "Levels/main.map"
MapWidth = 64
MapHeight = 64

function TileHeight(x, y)
  return 8 + 1.5 * math.sin(x / 7) + 1.5 * math.cos(y / 5)
end
