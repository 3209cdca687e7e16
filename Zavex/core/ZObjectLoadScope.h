#pragma once
// ZObjectLoadScope: the objects an object file makes with Z_CreateInstance while it runs. A loader opens a
// scope around the run; when the run is over it calls ReleaseUnclaimed with the object the file returned,
// and every other object made in the scope goes back unless its manager holds it (a description the file
// handed over): nothing else can take a script's new object, so without this each would leak. Scopes nest
// (an object file may load another); an object made outside any scope (a map script) is not recorded.
// Main thread only, as the scripts are.
#include "ZExport.h"

#include <vector>

class ZObject;

class ZAVEX_API ZObjectLoadScope
{
public:
    ZObjectLoadScope();
    // Closes the scope; objects not yet given back by ReleaseUnclaimed are given back as unclaimed.
    ~ZObjectLoadScope();
    ZObjectLoadScope(const ZObjectLoadScope&) = delete;
    ZObjectLoadScope& operator=(const ZObjectLoadScope&) = delete;

    // Records an object with its creation reference in the innermost open scope, if any.
    static void NoteCreated(ZObject* object);

    // True when object was made in this scope (and not given back yet). Compares addresses only: object may
    // be any value a script left behind, also a freed one.
    bool Made(const ZObject* object) const;

    // Gives back every recorded object other than returned (may be null) that its manager does not hold.
    void ReleaseUnclaimed(const ZObject* returned);

private:
    ZObjectLoadScope* m_Outer;
    std::vector<ZObject*> m_Created;
};
