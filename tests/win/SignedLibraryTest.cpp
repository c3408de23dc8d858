// The signature check of code found at run time: only a trusted, intact Authenticode signature loads.
#include "app/AppGlobals.h"
#include "app/win32/SignedLibrary.h"
#include "support/TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

CString Signed(const char* name) {
    return BuildPath((std::string("testdata/signing/") + name).c_str());
}

} // namespace

TEST(SignedLibrary, RefusesUnsignedSelfSignedUntrustedAndTamperedLibraries) {
    ASSERT_FALSE(ReadBytes(Signed("othersigned.dll")).empty()) << "the signed test libraries were not made";
    // The tampered copy is signed by the authority the window tests trust: its digest fails anyway.
    for (const char* name : {"unsigned.dll", "selfsigned.dll", "othersigned.dll", "tampered.dll"}) {
        HMODULE module = LoadSignedLibrary(Signed(name));
        EXPECT_EQ(module, nullptr) << name << " was loaded";
        if (module)
            ::FreeLibrary(module);
    }
    // A path that does not exist is refused without trouble.
    EXPECT_EQ(LoadSignedLibrary(Signed("missing.dll")), nullptr);
}

TEST(SignedLibrary, LooksForNoExtensionWithoutADataFolder) {
    const CString appDir = g_AppDir, dataDir = g_DataDir;
    CTempFolder root;
    // An "ext.dll" at the root of the current drive must not be taken for the data folder's.
    SetAppFolders(root.Path(), CString());
    EXPECT_EQ(LoadExtensionLibrary(), nullptr);
    SetAppFolders(root.Path(), root.Path());
    EXPECT_EQ(LoadExtensionLibrary(), nullptr);
    ASSERT_TRUE(WriteBytes(root.Join(u"ext.dll"), ReadBytes(Signed("unsigned.dll"))));
    EXPECT_EQ(LoadExtensionLibrary(), nullptr);
    SetAppFolders(appDir, dataDir);
}
