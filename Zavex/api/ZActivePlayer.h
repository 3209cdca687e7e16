#pragma once
// The engine's active player (ZavexGPActivatePlayer) is borrowed from the player manager; a player that
// is destroyed stops being the active one, so that no object id is made from a freed player.
class ZPlayer;

// Forgets the active player when it is this one.
void ZForgetActivePlayer(const ZPlayer* player);
