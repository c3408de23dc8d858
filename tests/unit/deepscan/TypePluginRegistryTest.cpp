// The plug-in registry over the real plug-in libraries of the build: loading, lookups, listing.
#include "engine/deepscan/TypePluginRegistry.h"

#include "app/MessageKeys.h"
#include "platform/FileOps.h"
#include "platform/System.h"
#include "support/TestSupport.h"

#include <algorithm>

namespace {

#ifdef _WIN32
constexpr const char16_t* kSuffix = u".dll";
#else
constexpr const char16_t* kSuffix = u".so";
#endif

// Builds the path of a library in the build's own "type" folder, for example file_png.dll on
// Windows.
CString BuiltPlugin(const char16_t* name) {
    return BuildPath("type") + PathSeparator() + CString(u"file_") + CString(name) + CString(kSuffix);
}

bool CopyFileTo(const CString& from, const CString& to) {
    // An empty read counts as failure, so a plug-in that was not built stops the test at its
    // ASSERT and no empty library is written.
    const std::vector<uint8_t> bytes = ReadBytes(from);
    return !bytes.empty() && WriteBytes(to, bytes);
}

bool Contains(const std::vector<CString>& names, const char16_t* name) {
    return std::find(names.begin(), names.end(), CString(name)) != names.end();
}

} // namespace

TEST(TypePluginRegistry, LoadsEveryBuiltPluginAndFindsItByFormatAndExtension) {
    std::vector<CString> boxes;
    CTypePluginRegistry registry(BuildPath(""), [&](const CString& key) { boxes.push_back(key); });
    EXPECT_TRUE(boxes.empty());
    // A lower bound that equals the number of formats listed below, so adding a plug-in does not
    // break the test.
    ASSERT_GE(registry.GetCount(), 15u);
    for (const char16_t* name : {u"FILE_TYPE_JPG", u"FILE_TYPE_PNG", u"FILE_TYPE_GIF", u"FILE_TYPE_BMP",
                                 u"FILE_TYPE_RIFF", u"FILE_TYPE_ZIP", u"FILE_TYPE_PDF", u"FILE_TYPE_OFFICE",
                                 u"FILE_TYPE_SQLITE", u"FILE_TYPE_GZIP", u"FILE_TYPE_7Z", u"FILE_TYPE_CAB",
                                 u"FILE_TYPE_PE", u"FILE_TYPE_ISO", u"FILE_TYPE_ICON"}) {
        const CLibrary* module = registry.FindModule(name);
        ASSERT_NE(module, nullptr) << CString(name).ToUtf8();
        EXPECT_EQ(registry.GetFormatName(module), CString(name));
    }
    const CLibrary* jpg = registry.FindModule(u"FILE_TYPE_JPG");
    // Format names must match in case, whereas the extension lookups below ignore case and one
    // leading dot.
    EXPECT_EQ(registry.FindModule(u"file_type_jpg"), nullptr);
    EXPECT_EQ(registry.GetModuleForExtension(u".JPG"), jpg);
    EXPECT_EQ(registry.GetModuleForExtension(u"jpg"), jpg);
    // Several extensions can lead to one module. The loop above has already shown that both
    // modules exist, so these comparisons can't pass as null against null.
    EXPECT_EQ(registry.GetModuleForExtension(u"RDATA"), registry.FindModule(u"FILE_TYPE_GZIP"));
    EXPECT_EQ(registry.GetModuleForExtension(u"docx"), registry.FindModule(u"FILE_TYPE_ZIP"));
    EXPECT_EQ(registry.GetModuleForExtension(u""), nullptr);
    EXPECT_EQ(registry.GetModuleForExtension(u"."), nullptr);
    EXPECT_EQ(registry.GetModuleForExtension(u"xyz"), nullptr);
    // A format with a table row but no library here.
    EXPECT_EQ(registry.GetModuleForExtension(u"rar"), nullptr);
    // The extension table is static and needs no loaded library, so the format name is known even
    // where the module lookup gives null.
    EXPECT_EQ(CTypePluginRegistry::FormatNameForExtension(u"rar"), CString(u"FILE_TYPE_RAR"));
}

TEST(TypePluginRegistry, KeepsOnlyFileLibrariesButListsEveryOne) {
    CTempFolder app;
    const CString type = app.Join(u"type");
    ASSERT_EQ(CreateFolders(type), 0u);
    ASSERT_TRUE(CopyFileTo(BuiltPlugin(u"png"), type + PathSeparator() + CString(u"file_png") + kSuffix));
    // A working library without the "file_" prefix. The registry goes by the file name and passes
    // it over, while the listing still reports its format.
    ASSERT_TRUE(CopyFileTo(BuiltPlugin(u"jpg"), type + PathSeparator() + CString(u"jpg") + kSuffix));
    // Not a library at all: skipped by both.
    ASSERT_TRUE(WriteBytes(type + PathSeparator() + CString(u"file_junk") + kSuffix, {1, 2, 3, 4}));

    CTypePluginRegistry registry(app.Path());
    EXPECT_EQ(registry.GetCount(), 1u);
    EXPECT_NE(registry.FindModule(u"FILE_TYPE_PNG"), nullptr);
    EXPECT_EQ(registry.FindModule(u"FILE_TYPE_JPG"), nullptr);

    // The old entry shows that the listing replaces the vector's content: appending would give
    // three names.
    std::vector<CString> listed{CString(u"stale")};
    ListPluginFormats(app.Path(), &listed);
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_TRUE(Contains(listed, u"FILE_TYPE_PNG"));
    EXPECT_TRUE(Contains(listed, u"FILE_TYPE_JPG"));
}

TEST(TypePluginRegistry, AsksForInitDllFailedWhenNothingLoads) {
    const CString key = CString::FromLatin1(g_MessageKeyTable.InitDllFailed);
    {
        CTempFolder app; // no "type" folder at all
        // Declared before the registry, whose callback holds a reference to it, so it is destroyed
        // after the registry.
        std::vector<CString> boxes;
        CTypePluginRegistry registry(app.Path(), [&](const CString& k) { boxes.push_back(k); });
        EXPECT_EQ(registry.GetCount(), 0u);
        // The callback runs during construction, and exactly once. An absent folder and a folder
        // without a usable library end in the same message key.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], key);
        std::vector<CString> listed{CString(u"stale")};
        ListPluginFormats(app.Path(), &listed);
        EXPECT_TRUE(listed.empty());
    }
    {
        CTempFolder app; // libraries, but none usable
        ASSERT_EQ(CreateFolders(app.Join(u"type")), 0u);
        // Has the right prefix and suffix but only one byte of content, so it passes the name rule
        // and fails when it is loaded.
        ASSERT_TRUE(WriteBytes(app.Join(u"type") + PathSeparator() + CString(u"file_bad") + kSuffix, {0}));
        std::vector<CString> boxes;
        CTypePluginRegistry registry(app.Path(), [&](const CString& k) { boxes.push_back(k); });
        EXPECT_EQ(registry.GetCount(), 0u);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], key);
    }
}
