// CRecoverOutput and CRecoverMemory: the two places recovered bytes go.
#include "engine/recovery/RecoverOutput.h"

#include "engine/recovery/RecoverMemory.h"
#include "platform/Errors.h"
#include "platform/FileOps.h"

#include <new>

CRecoverOutput::~CRecoverOutput() { Discard(); }

uint32_t CRecoverOutput::Create(const CString& path) {
    Discard();
    const uint32_t error = m_File.Create(path, COutputFile::Mode::kCreateNew);
    if (error != 0)
        return error;
    m_Path = path;
    m_Folder = nullptr;
    m_Created = true;
    m_Error = 0;
    return 0;
}

uint32_t CRecoverOutput::Create(const COutputFolder& folder, const CString& name) {
    Discard();
    const uint32_t error = folder.CreateNewFile(name, &m_File);
    if (error != 0)
        return error;
    m_Path = name;
    m_Folder = &folder;
    m_Created = true;
    m_Error = 0;
    return 0;
}

void CRecoverOutput::DeleteCreated() {
    (void)(m_Folder ? m_Folder->RemoveFile(m_Path) : DeleteFileAt(m_Path));
}

uint32_t CRecoverOutput::CreateReplacing(const CString& path) {
    Discard();
    if (IsRealFolder(path))
        return kErrorAccessDenied;
    if (PathExists(path)) {
        if (const uint32_t error = DeleteFileAt(path))
            return error;
    }
    return Create(path);
}

bool CRecoverOutput::Write(const uint8_t* data, uint32_t length) {
    if (!m_Created || m_Error != 0)
        return false;
    if (length == 0)
        return true;
    m_Error = m_File.Write(data, length);
    return m_Error == 0;
}

bool CRecoverOutput::Finish() {
    if (!m_Created || m_Error != 0) {
        Discard();
        return false;
    }
    m_Error = m_File.Close();
    if (m_Error != 0) {
        DeleteCreated();
        m_Created = false;
        return false;
    }
    m_Created = false;
    return true;
}

void CRecoverOutput::Discard() {
    if (!m_Created)
        return;
    (void)m_File.Close();
    DeleteCreated();
    m_Created = false;
}

bool CRecoverMemory::Write(const uint8_t* data, uint32_t length) {
    if (length > m_Limit || m_Bytes.size() > m_Limit - length)
        return false;
    // Growth is reserved once up front by the caller where it knows the size; a failed growth here
    // is a failed write, not a fault.
    try {
        m_Bytes.insert(m_Bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
