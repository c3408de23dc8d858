// The seam through which the tests' build drives the program: a null set in the product, another set at
// start-up by the test hooks.
#pragma once

#include "platform/String.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class IVolumeApi;

namespace DuiLib {
class CPaintManagerUI;
}

/// What the tests' build changes in the program. The product's set does nothing and answers as the
/// product behaves; no product class holds anything for it, so both builds share every object.
class ITestHooks {
public:
    virtual ~ITestHooks() = default;

    /// True for the message a test sends to a window to have it write its control dump.
    virtual bool IsDumpMessage(UINT message) const = 0;
    /// Writes the dump of a window: the extra lines, then one line per control of the layout.
    virtual void WriteDump(DuiLib::CPaintManagerUI& manager, HWND window,
                           const std::vector<CString>& extra) = 0;
    /// True for the message a test sends to the main window to open the phone pages.
    virtual bool IsOpenPhoneMessage(UINT message) const = 0;

    /// The volume and drive calls of the main window's lists.
    virtual IVolumeApi& GetVolumeApi() = 0;
    /// True when the test answers a file dialog itself; the path is then its choice (empty: cancelled).
    virtual bool ChooseFile(CString* path) = 0;
    /// True when the test names the recovery's destination folder, which the path then holds.
    virtual bool ChooseRecoverDestination(CString* path) = 0;

    /// Milliseconds the scan's worker waits before each found file reaches the window; 0: none.
    virtual uint32_t GetFoundPaceMs() = 0;
    /// Milliseconds the recovery's worker waits after each chunk it reports; 0: none.
    virtual uint32_t GetRecoverChunkDelayMs() = 0;
    /// The carve's chunk size in bytes; 0: the carver's own.
    virtual uint32_t GetCarveChunkBytes() = 0;
    /// The results page's fill timer period in milliseconds; 0: the page's own.
    virtual uint32_t GetFillPeriodMs() = 0;
};

/// The hooks in force: the product's null set unless the tests' build installed its own.
ITestHooks& GetTestHooks();

/// Installs the tests' hooks; called once, before the program's windows exist.
void SetTestHooks(ITestHooks* hooks);
