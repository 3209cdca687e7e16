#pragma once
// The campaign and a player's progress in it. The campaign is the missions, from the first on, whose level
// file and briefing sheet the game data has (at most sixteen); its length is counted, never assumed. A
// profile's mission count (its campaign status) names the newest mission offered: 1 for the first mission,
// n for the n-th while n is a mission of the campaign. Winning the newest mission in the campaign offers the
// next one and never one the campaign does not have; a replay never moves the count.
// Main thread only.
class GameContext;

// The number of missions of the campaign the data defines (the game's sheets loaded; 0 without data).
int CampaignLength(const GameContext& game);
// The mission (from 1) offered to a profile with this count: the count itself for a mission of the
// campaign, the first below, the last above.
int OfferedMission(int count, int length);
// The count after mission won (from 1) was won, played in the campaign (true) or as a replay (false).
int CountAfterWin(int count, int won, bool campaign, int length);
// Whether mission (from 1) plays in the campaign: only the offered mission does; any other is a replay.
bool PlaysInCampaign(int mission, int count, int length);
// Brings the current profile's count into the campaign (saved when it changes): a count the campaign has
// stays as it is.
void KeepProgressInCampaign(const GameContext& game);
