// CTypePluginRegistry: loading the plug-in libraries and the format and extension lookups.
#include "engine/deepscan/TypePluginRegistry.h"

#include "app/AppGlobals.h"
#include "app/MessageKeys.h"
#include "app/Trace.h"
#include "engine/deepscan/TypePluginAbi.h"
#include "platform/FileOps.h"
#include "platform/System.h"

#include <cstring>
#include <string>

namespace {

struct tagExtensionRow {
    const char* m_Format;
    std::vector<const char*> m_Extensions;
};

// Which plug-in previews a file of an extension. Rows are tried in order; the first match wins.
const std::vector<tagExtensionRow>& ExtensionTable() {
    static const std::vector<tagExtensionRow> table = {
        {"FILE_TYPE_OFFICE", {"doc", "xls", "ppt", "dps", "wps", "et"}},
        {"FILE_TYPE_CAB", {"cab"}},
        {"FILE_TYPE_7Z", {"7z"}},
        {"FILE_TYPE_RAR", {"rar"}},
        {"FILE_TYPE_ZIP",
         {"zip", "xlsx", "docx", "pptx", "xpi", "xps", "notebook", "mmap", "pages", "jar", "ora", "sxc"}},
        {"FILE_TYPE_GZIP",
         {"tgz", "tar.gz", "gz", "pvp", "xoj", "kmy", "RData", "xml.gz", "schematic", "html.gz"}},
        {"FILE_TYPE_CAMERA",
         {"cr2", "dcr", "crw", "raf", "mos", "kdc", "nef", "orf", "pef", "sr2", "wdp", "dng", "tiff", "tif"}},
        {"FILE_TYPE_TEXT",
         {"cpp",  "h",    "c",    "d",         "cxx",  "hxx", "cs",   "java", "xml",  "php",  "txt",  "css",
          "js",   "jsm",  "json", "jsp",       "rtf",  "hpp", "cc",   "py",   "as",   "mx",   "ada",  "ads",
          "adb",  "asm",  "asp",  "au3",       "bash", "sh",  "bsh",  "csh",  "bat",  "cmd",  "nt",   "ml",
          "mli",  "sml",  "thy",  "cmake",     "cbl",  "cbd", "cdb",  "cdc",  "cob",  "litcoffee", "diff",
          "f",    "for",  "f90",  "f95",       "f2k",  "hs",  "lhs",  "las",  "html", "htm",  "shtml",
          "shtm", "xhtml", "xht", "hta",       "ini",  "inf", "reg",  "url",  "wer",  "iss",  "kix",  "lsp",
          "lisp"}},
        {"FILE_TYPE_PDF", {"ai", "eps", "indd", "pdf"}},
        {"FILE_TYPE_PE", {"exe"}},
        {"FILE_TYPE_JPG", {"jpg"}},
        {"FILE_TYPE_PNG", {"png"}},
        {"FILE_TYPE_GIF", {"gif"}},
        {"FILE_TYPE_BMP", {"bmp"}},
        {"FILE_TYPE_PSD", {"psd"}},
        {"FILE_TYPE_ICON", {"ico"}},
        {"FILE_TYPE_CAD", {"dwg"}},
        {"FILE_TYPE_RIFF", {"cdr"}},
        {"FILE_TYPE_ISO", {"iso"}},
    };
    return table;
}

CString LowerAscii(const CString& text) {
    CString out = text;
    for (int i = 0; i < out.GetLength(); ++i) {
        const char16_t c = out.GetAt(i);
        if (c >= u'A' && c <= u'Z')
            out.SetAt(i, static_cast<char16_t>(c - u'A' + u'a'));
    }
    return out;
}

CString WithoutTrailingSeparator(const CString& folder) {
    CString out = folder;
    while (out.GetLength() > 0 && (out.GetAt(out.GetLength() - 1) == u'\\' || out.GetAt(out.GetLength() - 1) == u'/'))
        out = CString(out.View().substr(0, static_cast<size_t>(out.GetLength() - 1)));
    return out;
}

void TraceNoLibraries(const CString& pattern) {
    TraceDebug(u"When Init DLL Error\xFF1AINVALID_HANDLE_VALUE\nCurDir is %s\n", pattern);
}

/// The format name a library reports, read from a zeroed buffer and always terminated.
CString AskFormatName(PFN_GetSupportFormat getSupportFormat) {
    char name[kFormatNameBytes + 1] = {};
    getSupportFormat(name);
    name[kFormatNameBytes] = 0;
    return AnsiToWide(std::string(name, strnlen(name, kFormatNameBytes)));
}

} // namespace

CString CTypePluginRegistry::PluginFolder(const CString& appFolder) {
    return WithoutTrailingSeparator(appFolder) + CString(std::u16string(1, PathSeparator())) + CString(u"type");
}

CString CTypePluginRegistry::PluginPattern() {
#ifdef _WIN32
    return CString(u"*.dll");
#else
    return CString(u"*.so");
#endif
}

CTypePluginRegistry::CTypePluginRegistry(const CString& appFolder, MessageBoxFn box) : m_Box(std::move(box)) {
    Load(appFolder);
    for (size_t i = 0; i < m_Modules.size(); ++i)
        m_ModuleNames.emplace(m_Modules[i].get(), m_Names[i]); // a handle already present keeps its name
}

CTypePluginRegistry::~CTypePluginRegistry() {
    for (auto& module : m_Modules)
        module->Free();
    m_ModuleNames.clear();
    m_Names.clear();
    m_Modules.clear();
}

void CTypePluginRegistry::Load(const CString& appFolder) {
    const CString folder = PluginFolder(appFolder);
    const CString pattern = JoinPath(folder, PluginPattern());
    const CString initDllFailed = CString::FromLatin1(g_MessageKeyTable.InitDllFailed);
    std::vector<tagFolderEntry> entries;
    if (ListFolder(folder, PluginPattern(), &entries) != 0 || entries.empty()) {
        if (m_Box)
            m_Box(initDllFailed);
        TraceNoLibraries(pattern);
        return;
    }
    for (const tagFolderEntry& entry : entries) {
        if (entry.isFolder)
            continue;
        const CString path = JoinPath(folder, entry.name);
        TraceDebug(u"Found DLL %s", path);
        if (FindText(path, CString(u"file_")) < 0)
            continue;
        auto library = std::make_unique<CLibrary>();
        if (library->Load(path) != 0)
            continue;
        auto getSupportFormat = library->ResolveAs<PFN_GetSupportFormat>(kExportGetSupportFormat);
        if (getSupportFormat == nullptr)
            continue; // the library is freed with it
        m_Names.push_back(AskFormatName(getSupportFormat));
        m_Modules.push_back(std::move(library));
    }
    if (m_Modules.empty() && m_Box)
        m_Box(initDllFailed);
}

const CLibrary* CTypePluginRegistry::FindModule(const CString& name) const {
    for (const auto& [module, moduleName] : m_ModuleNames) {
        if (moduleName == name)
            return module;
    }
    return nullptr;
}

CString CTypePluginRegistry::FormatNameForExtension(const CString& extension) {
    CString ext = extension;
    if (ext.GetLength() > 0 && ext.GetAt(0) == u'.')
        ext = CString(ext.View().substr(1));
    if (ext.IsEmpty())
        return CString();
    ext = LowerAscii(ext);
    for (const tagExtensionRow& row : ExtensionTable()) {
        for (const char* candidate : row.m_Extensions) {
            if (LowerAscii(CString::FromLatin1(candidate)) == ext)
                return CString::FromLatin1(row.m_Format);
        }
    }
    return CString();
}

const CLibrary* CTypePluginRegistry::GetModuleForExtension(const CString& extension) const {
    const CString format = FormatNameForExtension(extension);
    return format.IsEmpty() ? nullptr : FindModule(format);
}

CString CTypePluginRegistry::GetFormatName(const CLibrary* module) const {
    const auto it = m_ModuleNames.find(module);
    return it == m_ModuleNames.end() ? CString() : it->second;
}

void ListPluginFormats(const CString& appFolder, std::vector<CString>* names) {
    if (names == nullptr)
        return;
    names->clear();
    const CString folder = CTypePluginRegistry::PluginFolder(appFolder);
    std::vector<tagFolderEntry> entries;
    if (ListFolder(folder, CTypePluginRegistry::PluginPattern(), &entries) != 0 || entries.empty()) {
        TraceNoLibraries(JoinPath(folder, CTypePluginRegistry::PluginPattern()));
        return;
    }
    for (const tagFolderEntry& entry : entries) {
        if (entry.isFolder)
            continue;
        const CString path = JoinPath(folder, entry.name);
        CLibrary library;
        const uint32_t error = library.Load(path);
        TraceDebug(u"Found DLL %s", path);
        if (error != 0) {
            TraceDebug(u"Not a valid dllHandle,Error code %u\n", error);
            continue;
        }
        auto getSupportFormat = library.ResolveAs<PFN_GetSupportFormat>(kExportGetSupportFormat);
        if (getSupportFormat != nullptr)
            names->push_back(AskFormatName(getSupportFormat));
        else
            TraceDebug(u"Not a valid dll\n");
        library.Free();
    }
}
