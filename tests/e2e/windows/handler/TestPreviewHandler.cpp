// A preview handler of our own for the window tests (Wine has none): three classes that take the
// file by stream only, by path only, or neither. Each writes what it was handed to the file named by
// the environment variable DRAVOLIN_HANDLER_LOG: "stream N" or "file PATH N", then "window" once it
// has a window and "rect W H" for every rectangle it is given, and "preview" and "unload". The bytes
// it was handed go to the same name with ".bytes" added.
#include <windows.h>
#include <objidl.h>
#include <propsys.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// {6B7E3D3A-1F0B-4C8E-9A51-2D0C71A4E101} and the two after it.
const CLSID kStreamHandler = {0x6b7e3d3a, 0x1f0b, 0x4c8e, {0x9a, 0x51, 0x2d, 0x0c, 0x71, 0xa4, 0xe1, 0x01}};
const CLSID kFileHandler = {0x6b7e3d3a, 0x1f0b, 0x4c8e, {0x9a, 0x51, 0x2d, 0x0c, 0x71, 0xa4, 0xe1, 0x02}};
// Offers neither way to take the file, the case in which PreviewHandlerHost::Load answers
// E_NOINTERFACE.
const CLSID kNoInitHandler = {0x6b7e3d3a, 0x1f0b, 0x4c8e, {0x9a, 0x51, 0x2d, 0x0c, 0x71, 0xa4, 0xe1, 0x03}};

// Counts the living CHandler objects for DllCanUnloadNow; the static factories are not included.
LONG g_Objects = 0;

// The file is opened to append and closed again for each line, so a line can be read as soon as
// the call it records is over, and the order of lines is the order of calls.
void Log(const std::string& line) {
    char path[MAX_PATH] = {};
    if (!::GetEnvironmentVariableA("DRAVOLIN_HANDLER_LOG", path, MAX_PATH))
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

// Replaces the bytes of the file before. An empty input still makes an empty file, which differs
// from no file at all.
void KeepBytes(const std::vector<unsigned char>& bytes) {
    char path[MAX_PATH] = {};
    if (!::GetEnvironmentVariableA("DRAVOLIN_HANDLER_LOG", path, MAX_PATH - 8))
        return;
    std::string name = std::string(path) + ".bytes";
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The kind decides which initialisation interface QueryInterface admits to: 0 the stream, 1 the
// path, 2 neither. The class implements both in every case, and the two Initialize methods differ
// by their first parameter.
class CHandler : public IPreviewHandler, public IInitializeWithStream, public IInitializeWithFile {
public:
    explicit CHandler(int kind) : m_Kind(kind) { ::InterlockedIncrement(&g_Objects); }
    virtual ~CHandler() { ::InterlockedDecrement(&g_Objects); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // Each of the three bases brings its own IUnknown, so one must be chosen. COM tells
        // objects apart by this pointer, so a query for IUnknown has to give the same one each
        // time.
        if (iid == IID_IUnknown || iid == IID_IPreviewHandler)
            *out = static_cast<IPreviewHandler*>(this);
        else if (iid == IID_IInitializeWithStream && m_Kind == 0)
            *out = static_cast<IInitializeWithStream*>(this);
        else if (iid == IID_IInitializeWithFile && m_Kind == 1)
            *out = static_cast<IInitializeWithFile*>(this);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&m_Refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is taken from the decrement's result, since m_Refs is gone once the object has
        // deleted itself.
        const LONG left = ::InterlockedDecrement(&m_Refs);
        if (left == 0)
            delete this;
        return left;
    }

    // Reads from wherever the stream stands, without rewinding, so the logged size shows whether
    // the host went back to the start. A stream of 5000 bytes comes as 4096, 904 and then 0, which
    // ends the loop, and is logged as "stream 5000".
    HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD) override {
        std::vector<unsigned char> bytes, chunk(4096);
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &got)) && got > 0)
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
        KeepBytes(bytes);
        Log("stream " + std::to_string(bytes.size()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPCWSTR path, DWORD) override {
        std::vector<unsigned char> bytes;
        // Sharing for deletion lets this open succeed while another handle holds the file with
        // delete access.
        const HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        // A file that cannot be opened is still logged, with size 0, and the call still succeeds.
        if (file != INVALID_HANDLE_VALUE) {
            unsigned char chunk[4096];
            DWORD got = 0;
            while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
                bytes.insert(bytes.end(), chunk, chunk + got);
            ::CloseHandle(file);
        }
        // One UTF-16 unit takes at most three bytes in UTF-8, hence three times MAX_PATH.
        char narrow[MAX_PATH * 3] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, path, -1, narrow, sizeof narrow, nullptr, nullptr);
        KeepBytes(bytes);
        Log(std::string("file ") + narrow + " " + std::to_string(bytes.size()));
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetWindow(HWND, const RECT* rect) override {
        Log("window");
        // The first rectangle is logged through SetRect, so a shown file gives "window", "rect W
        // H", "preview", and "rect" lines after that are moves.
        return SetRect(rect);
    }
    HRESULT STDMETHODCALLTYPE SetRect(const RECT* rect) override {
        // Logs the size, not the position: left 10, top 20, right 410, bottom 320 gives "rect 400
        // 300".
        if (rect)
            Log("rect " + std::to_string(rect->right - rect->left) + " " + std::to_string(rect->bottom - rect->top));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DoPreview() override {
        Log("preview");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unload() override {
        Log("unload");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE QueryFocus(HWND* out) override {
        *out = nullptr;
        return S_OK;
    }
    // S_FALSE says that the key was not handled here.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return S_FALSE; }

private:
    // The object starts with its creator's reference, which CreateInstance gives back.
    LONG m_Refs = 1;
    int m_Kind;
};

// The factories are static objects that no reference count deletes, so AddRef and Release return
// fixed values and QueryInterface hands out the pointer without counting.
class CFactory : public IClassFactory {
public:
    explicit CFactory(int kind) : m_Kind(kind) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* handler = new CHandler(m_Kind);
        const HRESULT hr = handler->QueryInterface(iid, out);
        // Drops the creator's reference. After a successful query the count went 1, 2, 1 and the
        // caller holds the object; after a refused one it falls to 0, the handler is deleted and
        // out stays null.
        handler->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    int m_Kind;
};

// The numbers are the kinds that CHandler::QueryInterface tests.
CFactory g_StreamFactory(0), g_FileFactory(1), g_NoInitFactory(2);

} // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    CFactory* factory = clsid == kStreamHandler ? &g_StreamFactory
                        : clsid == kFileHandler ? &g_FileFactory
                        : clsid == kNoInitHandler ? &g_NoInitFactory
                                                  : nullptr;
    if (!factory) {
        *out = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // The factory itself judges the interface asked for, so a known class with an unknown
    // interface gives E_NOINTERFACE, not CLASS_E_CLASSNOTAVAILABLE.
    return factory->QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    // S_FALSE keeps the library loaded while a handler lives, as its code would otherwise go from
    // under it.
    return g_Objects == 0 ? S_OK : S_FALSE;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
