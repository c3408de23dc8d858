// The window reader's bytes as a COM stream, for the preview handlers and image decoders of Windows.
#include "disk/DiskMappingPointer.h"

#include <windows.h>
#include <objbase.h>

#include <cstring>

IStream* CDiskMappingPointer::CreateWindowStream() const {
    const uint8_t* at = GetCurrentPointer();
    if (!at || m_WindowSize > MAXDWORD)
        return nullptr;
    const SIZE_T size = static_cast<SIZE_T>(m_WindowSize);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!memory)
        return nullptr;
    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
        ::GlobalFree(memory);
        return nullptr;
    }
    // The window from the current position: a reader opened at a file's first byte streams the
    // file, whatever sector that byte lies in. What the memory does not hold stays zero.
    const uint64_t held = m_WindowSize + m_MarginSize - m_CurrentPos;
    const ULONG take = static_cast<ULONG>(held < m_WindowSize ? held : m_WindowSize);
    ULONG written = 0;
    if (FAILED(stream->Write(at, take, &written)) || written != take) {
        stream->Release();
        return nullptr;
    }
    if (take < size) {
        LARGE_INTEGER move;
        move.QuadPart = static_cast<LONGLONG>(size - take);
        if (FAILED(stream->Seek(move, STREAM_SEEK_CUR, nullptr))) {
            stream->Release();
            return nullptr;
        }
    }
    return stream;
}
