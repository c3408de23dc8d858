// The process-wide folders and switches, and the path helpers built on them.
#pragma once

#include "platform/String.h"

/// The program folder, without a trailing separator.
extern CString g_AppDir;
/// The data folder (the user's application-data folder plus "\Dravolin"); empty when unknown.
extern CString g_DataDir;
/// The user-interface code page; 936 throughout, it selects the language file.
extern int g_CodePage;
/// 1 when the command line holds "/debug".
extern unsigned char g_DebugMode;
/// The text after "/pathfile:"; the NTFS scans keep only files whose folder contains it.
extern CString g_PathFilter;

/// Fills the code page and the two folders once per process; creates the data folder.
void InitAppGlobals();
/// Sets the folders directly; the headless driver and the tests use it in place of InitAppGlobals.
void SetAppFolders(const CString& appDir, const CString& dataDir);
/// Applies the command-line switches "/debug" and "/pathfile:" (sub-string searches, case-sensitive).
void ApplyCommandLine(const CString& commandLine);

/// g_AppDir + separator + name.
CString MakeAppPath(const CString& name);
/// g_DataDir + separator + name.
CString MakeDataPath(const CString& name);
/// folder + separator + name, with no check for an existing separator.
CString JoinPath(const CString& folder, const CString& name);
/// Position of the first occurrence of pattern in text, or -1; plain and case-sensitive.
int FindText(const CString& text, const CString& pattern);
