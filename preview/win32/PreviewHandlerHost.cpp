// PreviewHandlerHost: the handler made, given the file and moved.
#include "preview/win32/PreviewHandlerHost.h"

#include "platform/Format.h"

namespace {

// Looks up the preview handler registered for an extension, makes it, hands it the document and
// keeps it until Release. The setters store what Load will use, and the first Load does the whole
// job and keeps its answer in m_Result. Later calls give that answer again and at most move the
// handler. Release ends this state, so the next Load starts afresh from the stored stream,
// extension and path.
template <class T> void ReleaseInterface(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

/// Whether the class names a server outside this process: a local server, or an AppID (the system's
/// own handlers run in its preview surrogate that way). Only then is one asked for.
bool HasOutOfProcessServer(const CString& clsidText) {
    const CString classKey = CString(u"CLSID\\") + clsidText;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, (classKey + u"\\LocalServer32").W(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        ::RegCloseKey(key);
        return true;
    }
    wchar_t appId[64] = {};
    DWORD bytes = sizeof appId;
    // The value's text is not used; that it can be read as a string is the answer.
    return ::RegGetValueW(HKEY_CLASSES_ROOT, classKey.W(), L"AppID", RRF_RT_REG_SZ, nullptr, appId, &bytes) ==
           ERROR_SUCCESS;
}

} // namespace

PreviewHandlerHost::~PreviewHandlerHost() {
    Release();
}

CString PreviewHandlerHost::GetHandlerClsid(const CString& ext) {
    if (ext.IsEmpty())
        return CString();
    // Both "txt" and ".txt" become ".txt", the form in which extensions are keyed in the registry.
    CString dotted = ext.GetAt(0) == u'.' ? ext : CString(u".") + ext;
    // The braced identifier is IPreviewHandler's: the default value of this key names the handler.
    const CString key = FormatText(u"%s\\ShellEx\\{8895b1c6-b41f-4c1c-a562-0d564250836f}", dotted);
    wchar_t value[260] = {};
    DWORD bytes = sizeof value;
    // RRF_RT_REG_SZ gives a terminated text or fails; a value too long for the buffer fails too.
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.W(), nullptr, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return CString();
    return CString::FromW(value);
}

void PreviewHandlerHost::SetStreamAndExt(IStream* stream, const CString& ext) {
    if (!stream || ext.IsEmpty())
        return;
    // Clears m_Loaded too; without this the next Load would give the former file's answer. The
    // stream is kept without AddRef, so the caller must hold it for as long as Load may use it.
    Release();
    m_Stream = stream;
    m_Extension = ext.GetAt(0) == u'.' ? ext : CString(u".") + ext;
}

void PreviewHandlerHost::SetFilePath(const CString& path) {
    if (!path.IsEmpty())
        m_FilePath = path;
}

// Unload comes before the last reference is dropped, so the handler can let go of the document
// first. Calling this twice does no harm, as each pointer is null afterwards.
void PreviewHandlerHost::Release() {
    ReleaseInterface(m_FileInit);
    ReleaseInterface(m_StreamInit);
    if (m_Handler) {
        m_Handler->Unload();
        ReleaseInterface(m_Handler);
    }
    m_Loaded = false;
    m_Result = kPreviewHandlerFailed;
}

int PreviewHandlerHost::Load(HWND parent, const RECT& rect) {
    // An extension is stored only together with a stream that is not null, so this test covers
    // m_Stream as well.
    if (!parent || m_Extension.IsEmpty())
        return kPreviewHandlerFailed;
    if (m_Loaded) {
        if (m_Handler && m_Result == kPreviewHandlerShown)
            m_Handler->SetRect(&rect);
        return m_Result;
    }
    // Set before the work, so a failure is remembered too and is not tried again on each resize.
    m_Loaded = true;
    m_Result = kPreviewHandlerFailed;
    const CString clsidText = GetHandlerClsid(m_Extension);
    if (clsidText.IsEmpty())
        return m_Result;
    CLSID clsid = {};
    if (FAILED(::CLSIDFromString(const_cast<LPOLESTR>(clsidText.W()), &clsid)))
        return m_Result;
    void* handler = nullptr;
    const bool outside = HasOutOfProcessServer(clsidText) &&
                         SUCCEEDED(::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IPreviewHandler, &handler));
    if (!outside && FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPreviewHandler, &handler)))
        return m_Result;
    m_Handler = static_cast<IPreviewHandler*>(handler);
    HRESULT init = E_FAIL;
    // The stream has precedence: a handler that takes one is not offered the path, even if
    // Initialize then fails.
    if (SUCCEEDED(m_Handler->QueryInterface(IID_IInitializeWithStream, reinterpret_cast<void**>(&m_StreamInit)))) {
        LARGE_INTEGER zero = {};
        // Earlier reads may have left the position elsewhere; the handler must get the file from
        // its first byte.
        m_Stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        init = m_StreamInit->Initialize(m_Stream, STGM_READ);
    } else {
        const HRESULT asked = m_Handler->QueryInterface(IID_IInitializeWithFile, reinterpret_cast<void**>(&m_FileInit));
        if (asked == E_NOINTERFACE)
            m_Result = E_NOINTERFACE;
        else if (SUCCEEDED(asked) && !m_FilePath.IsEmpty())
            init = m_FileInit->Initialize(m_FilePath.W(), STGM_READ);
    }
    if (init == S_OK) {
        m_Handler->SetWindow(parent, &rect);
        m_Handler->DoPreview();
        m_Result = kPreviewHandlerShown;
    }
    return m_Result;
}
