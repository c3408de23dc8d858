// The process-wide folders and switches.
#include "app/AppGlobals.h"

#include "platform/FileOps.h"
#include "platform/System.h"

// Keeps the folders and switches as plain globals and builds paths by joining a folder with a
// name. InitAppGlobals or SetAppFolders has to run before MakeAppPath or MakeDataPath, because an
// empty folder still gets a separator in front of the name. ApplyCommandLine touches just the two
// switches and does not depend on the folders.
CString g_AppDir;
CString g_DataDir;
int g_CodePage = 936;
unsigned char g_DebugMode = 0;
CString g_PathFilter;

namespace {

// Native paths use "/", so a name given with "\" (the program's own spelling) is joined with the
// system's separator; the platform layer maps the rest.
CString Join(const CString& folder, const CString& name) { return folder + PathSeparator() + name; }

} // namespace

void InitAppGlobals() {
    // The initializer of the static runs on the first call and is skipped afterwards, so a later
    // call does not overwrite folders set since by SetAppFolders.
    static const bool once = [] {
        g_CodePage = 936;
        const CString program = GetProgramPath();
        int cut = program.ReverseFind(PathSeparator());
        if (cut < 0)
            cut = program.ReverseFind(u'\\');
        // For "/opt/app/prog" the last separator is at 8, which leaves "/opt/app".
        g_AppDir = cut >= 0 ? program.Left(cut) : CString();
        const CString appData = GetAppDataFolder();
        if (!appData.IsEmpty()) {
            g_DataDir = Join(appData, u"Dravolin");
            (void)CreateFolders(g_DataDir);
        }
        return true;
    }();
    (void)once;
}

void SetAppFolders(const CString& appDir, const CString& dataDir) {
    g_AppDir = appDir;
    g_DataDir = dataDir;
}

void ApplyCommandLine(const CString& commandLine) {
    if (FindText(commandLine, u"/debug") >= 0)
        g_DebugMode = 1;
    const int at = FindText(commandLine, u"/pathfile:");
    // The switch is 10 characters long and the rest of the line becomes the filter, so it must
    // come last.
    if (at >= 0)
        g_PathFilter = commandLine.Mid(at + 10);
}

CString MakeAppPath(const CString& name) { return Join(g_AppDir, name); }

CString MakeDataPath(const CString& name) { return Join(g_DataDir, name); }

CString JoinPath(const CString& folder, const CString& name) { return Join(folder, name); }

int FindText(const CString& text, const CString& pattern) { return text.Find(pattern); }
