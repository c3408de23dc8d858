// CTypePluginRegistry: the format plug-in libraries of the folder "type", loaded once for the whole run.
#pragma once

#include "platform/Library.h"
#include "platform/String.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

/// The loaded plug-ins of the program folder's "type" folder: which library serves a format name
/// ("FILE_TYPE_JPG") and which serves a file extension. Written only while it is constructed; any
/// thread may read it afterwards without a lock.
class CTypePluginRegistry {
public:
    /// Shows a message box of a "Message" key (the key as g_MessageKeyTable holds it) without an
    /// owner window.
    using MessageBoxFn = std::function<void(const CString& key)>;

    /// Loads the libraries of appFolder's "type" folder whose path contains "file_". When there
    /// are none, or none is usable, box is asked for "InitDllFailed" and the registry stays empty.
    explicit CTypePluginRegistry(const CString& appFolder, MessageBoxFn box = nullptr);
    /// Frees every library.
    ~CTypePluginRegistry();
    CTypePluginRegistry(const CTypePluginRegistry&) = delete;
    CTypePluginRegistry& operator=(const CTypePluginRegistry&) = delete;

    /// The library whose format name equals name exactly (case-sensitive), or null; of two with
    /// the same name the one with the lower handle.
    const CLibrary* FindModule(const CString& name) const;
    /// The library for a file extension (with or without a leading dot, any case), or null.
    const CLibrary* GetModuleForExtension(const CString& extension) const;
    /// The format name a library reported, empty for one the registry does not hold.
    CString GetFormatName(const CLibrary* module) const;
    /// The format names in the order the libraries were found.
    const std::vector<CString>& GetNames() const { return m_Names; }
    size_t GetCount() const { return m_Modules.size(); }

    /// The format name the extension table gives an extension (as GetModuleForExtension reads it),
    /// empty when it has none.
    static CString FormatNameForExtension(const CString& extension);
    /// The folder and the wildcard of the plug-in libraries under appFolder.
    static CString PluginFolder(const CString& appFolder);
    static CString PluginPattern();

private:
    void Load(const CString& appFolder);

    std::vector<std::unique_ptr<CLibrary>> m_Modules;
    std::vector<CString> m_Names;
    std::map<const CLibrary*, CString> m_ModuleNames;
    MessageBoxFn m_Box;
};

/// The format names of every library of appFolder's "type" folder, whatever its name: the deep
/// scan's type choice. Libraries that do not load or report no format are left out.
void ListPluginFormats(const CString& appFolder, std::vector<CString>* names);
