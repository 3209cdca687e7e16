#include "api/ZPlayerProfileManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Test programs make the silent recording sound driver unless a test installs another.
    ::setenv("ELN_SOUND_DRIVER", "recording", 1);
    // The engine library loads its player profiles when it is loaded and saves them when it is unloaded.
    // Tests never use the user's own store: an empty ELN_REGISTRY_FILE means no store. The program starts
    // itself again with the variable set, so that even the load at library start sees it; should that
    // fail, the variable still keeps the save at exit away from the user's file and the profiles are
    // reloaded as defaults. Tests that need a store point the variable at a temporary file themselves.
    const char* registry = std::getenv("ELN_REGISTRY_FILE");
    if (!registry || registry[0] != '\0') {
        ::setenv("ELN_REGISTRY_FILE", "", 1);
        ::execv("/proc/self/exe", argv);
        ZavexGetPlayerProfileManager()->Load();
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
