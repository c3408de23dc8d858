// The program's resources: reading them, writing one to a file, and unpacking the skin archive.
#pragma once

#include "platform/String.h"

#include <windows.h>

/// The bytes of a resource of the module, or null when it is missing or cannot be loaded; size is
/// set only when bytes are returned. The bytes live as long as the module.
const void* LoadResourceData(HMODULE module, UINT resourceId, const wchar_t* resourceType, DWORD* size);

/// Writes a resource's bytes to path (created or truncated): 1 when written, 0 when the resource is
/// missing or empty or the file cannot be written.
int WriteResourceToFile(HMODULE module, UINT resourceId, const CString& path, const wchar_t* resourceType);

/// Puts the skin archive (resource 233 of type "DATA") at the skin folder's "SKIN.zip". An archive
/// already there is kept only when it holds the same bytes; otherwise the resource is written
/// through a temporary name and a replace, so no window ever reads half an archive. Nothing is
/// written when the archive is already right. False when the right archive cannot be put there.
bool ExtractSkinZip();
