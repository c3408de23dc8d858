// CLibrary: a dynamic library (a DLL on Windows, a shared object natively) loaded by path.
#pragma once

#include "platform/String.h"

/// A loaded library; freed by the destructor.
class CLibrary {
public:
    CLibrary() = default;
    ~CLibrary();
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;
    CLibrary(CLibrary&& other) noexcept;
    CLibrary& operator=(CLibrary&& other) noexcept;

    /// Loads the library at path; returns a Win32 error code (0 on success).
    [[nodiscard]] uint32_t Load(const CString& path);
    /// The address of an exported function or data symbol, or null.
    void* Resolve(const char* name) const;
    template <class F> F ResolveAs(const char* name) const { return reinterpret_cast<F>(Resolve(name)); }
    void Free();
    bool IsLoaded() const { return m_Module != nullptr; }

private:
    void* m_Module = nullptr;
};
