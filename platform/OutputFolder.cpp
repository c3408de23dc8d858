// COutputFolder's ownership of its handle, the same on both systems; opening and closing are the
// backends' (posix/PosixFiles.cpp, win32/Win32Files.cpp).
#include "platform/OutputFolder.h"

#include <utility>

COutputFolder::~COutputFolder() { Close(); }

COutputFolder::COutputFolder(COutputFolder&& other) noexcept : m_Handle(other.m_Handle), m_Path(std::move(other.m_Path)) {
    other.m_Handle = kInvalid;
}

COutputFolder& COutputFolder::operator=(COutputFolder&& other) noexcept {
    if (this != &other) {
        Close();
        m_Handle = other.m_Handle;
        m_Path = std::move(other.m_Path);
        other.m_Handle = kInvalid;
    }
    return *this;
}
