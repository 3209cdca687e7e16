/*
 * Numbers the commands as plain int constants, so that a code can be computed from a group number
 * as well as named. The three group blocks lie end to end from 18 to 47.
 */
#pragma once
// VoiceCommand: the command codes that phrases give (1 to 117; 0 is no command). Group commands take a
// block of ten codes each, group n (from 1) at first + n - 1.
namespace VoiceCommand {

constexpr int None = 0;
constexpr int PanLeft = 1;
constexpr int PanRight = 2;
constexpr int PanUp = 3;
constexpr int PanDown = 4;
constexpr int ZoomIn = 5;
constexpr int ZoomOut = 6;
constexpr int RotateLeft = 7;
constexpr int RotateRight = 8;
constexpr int CameraStop = 9;
constexpr int CameraToSelection = 10;
constexpr int ShowMap = 11;
constexpr int ShowCompass = 12;
constexpr int ShowPanel = 13;
constexpr int HidePanel = 14;
constexpr int Pause = 15;
constexpr int Resume = 16;
constexpr int ExitProgram = 17;
// Creating group 3 is 18 + 3 - 1 = 20; group 10 is 27, just below the disband block.
constexpr int CreateGroupFirst = 18;
constexpr int DisbandGroupFirst = 28;
constexpr int SelectGroupFirst = 38;
constexpr int SpecialOptionFirst = 48;
// Inclusive: the special options are the eight codes 48 to 55.
constexpr int SpecialOptionLast = 55;
constexpr int FireAtWill = 56;
constexpr int HoldFire = 58;
constexpr int StrictMovement = 59;
constexpr int LooseMovement = 60;
constexpr int LineFormation = 61;
constexpr int TriangleFormation = 65;
constexpr int Move = 66;
constexpr int StopAll = 67;
constexpr int Detonate = 80;
constexpr int SelectAll = 84;
constexpr int Deselect = 85;
constexpr int SelectRiflemen = 86;
constexpr int BlackHawk = 110;
constexpr int SelectChinooks = 112;
constexpr int SelectSoldiers = 113;
constexpr int SelectReconVehicles = 114;
constexpr int SelectTransporters = 115;
constexpr int SelectTanks = 116;
constexpr int SelectAircraft = 117;
// Must stay equal to the highest code above.
constexpr int Last = 117;

// Cannot grow without moving the blocks: creating a group 11 would give 28, which disbands group
// 1.
constexpr int GroupCount = 10;

} // namespace VoiceCommand
