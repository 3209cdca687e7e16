#pragma once
// ZObjectArray: the growable array of object pointers behind a node's children and behind collection
// properties. What each entry holds (a counted reference or a borrowed pointer) is the owner's contract.
#include <vector>

class ZObject;

using ZObjectArray = std::vector<ZObject*>;
