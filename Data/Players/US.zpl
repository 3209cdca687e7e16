-- The player "US" of the demo levels: the player's side (kind 1: 0 neutral, 1 human-controlled, 2 computer-controlled).
CreateObject{ CLSID = 31, Name = "US", SubType = 1, IsDescription = 0 }
