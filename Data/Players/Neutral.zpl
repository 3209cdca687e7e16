-- The player "Neutral" of the demo levels: the scenery and whatever belongs to nobody (kind 0: 0 neutral, 1 human-controlled, 2 computer-controlled).
CreateObject{ CLSID = 31, Name = "Neutral", SubType = 0, IsDescription = 0 }
