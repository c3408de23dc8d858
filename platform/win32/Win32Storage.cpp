// Windows side of structured storage: StgOpenStorage and IStorage::OpenStream.
#include "platform/StructuredStorage.h"

#include <windows.h>
#include <objbase.h>

namespace {

/// Releases a COM interface at the end of a scope.
template <class T> class CReleaser {
public:
    // Takes over the caller's reference without AddRef, so the object must not be released
    // elsewhere.
    explicit CReleaser(T* object) : m_Object(object) {}
    ~CReleaser() {
        if (m_Object)
            m_Object->Release();
    }
    CReleaser(const CReleaser&) = delete;
    CReleaser& operator=(const CReleaser&) = delete;

private:
    T* m_Object;
};

} // namespace

bool HasSystemStorage() {
    return true;
}

// Returns at most maxBytes from the start of the stream; a longer one is cut without an error.
// *out changes only on success.
bool ReadSystemStorageStream(const CString& path, const CString& name, uint32_t maxBytes,
                             std::vector<uint8_t>* out) {
    IStorage* storage = nullptr;
    if (FAILED(
            ::StgOpenStorage(path.W(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage)) ||
        !storage)
        return false;
    CReleaser<IStorage> holdStorage(storage);
    IStream* stream = nullptr;
    // OpenStream requires STGM_SHARE_EXCLUSIVE, even for reading.
    if (FAILED(storage->OpenStream(name.W(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)) ||
        !stream)
        return false;
    // Declared after holdStorage, so the stream is released before the storage it came from.
    CReleaser<IStream> holdStream(stream);
    std::vector<uint8_t> bytes(maxBytes);
    ULONG done = 0;
    if (maxBytes && FAILED(stream->Read(bytes.data(), maxBytes, &done)))
        return false;
    if (done > maxBytes)
        return false;
    // Shrinks the buffer to the bytes read, so a shorter stream leaves no zero padding.
    bytes.resize(done);
    *out = std::move(bytes);
    return true;
}
