-- The player "Iraq" of the demo levels: the computer's side (kind 2: 0 neutral, 1 human-controlled, 2 computer-controlled).
CreateObject{ CLSID = 31, Name = "Iraq", SubType = 2, IsDescription = 0 }
