// PreviewHandlerHost: shows a document through the preview handler the system registers for its type.
#pragma once

#include "platform/String.h"

#include <windows.h>
#include <objidl.h>
#include <propsys.h>
#include <shobjidl.h>

/// Load's answers: shown, or not shown for any other reason than E_NOINTERFACE.
constexpr int kPreviewHandlerShown = 0;
constexpr int kPreviewHandlerFailed = 160;

/// The handler is made once per file and moved when its window changes size; it is given the stream
/// when it takes one, else the exchange file's path. A handler that offers an out-of-process server
/// runs there, away from the bytes of an untrusted file.
class PreviewHandlerHost {
public:
    PreviewHandlerHost() = default;
    ~PreviewHandlerHost();
    PreviewHandlerHost(const PreviewHandlerHost&) = delete;
    PreviewHandlerHost& operator=(const PreviewHandlerHost&) = delete;

    /// The class identifier text registered for an extension given with or without its '.', or empty.
    static CString GetHandlerClsid(const CString& ext);
    void SetStreamAndExt(IStream* stream, const CString& ext);
    void SetFilePath(const CString& path);
    /// Shows the file in parent over rect: kPreviewHandlerShown, E_NOINTERFACE when the handler takes
    /// neither a stream nor a file, or kPreviewHandlerFailed. Later calls only move the handler.
    int Load(HWND parent, const RECT& rect);
    /// Unloads and releases the handler; the next Load makes it again.
    void Release();

private:
    IPreviewHandler* m_Handler = nullptr;
    IInitializeWithFile* m_FileInit = nullptr;
    IInitializeWithStream* m_StreamInit = nullptr;
    IStream* m_Stream = nullptr;
    CString m_Extension;
    CString m_FilePath;
    bool m_Loaded = false;
    int m_Result = kPreviewHandlerFailed;
};
