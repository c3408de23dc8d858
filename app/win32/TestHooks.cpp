// The product's null test hooks and the pointer to the set in force.
#include "app/win32/TestHooks.h"

#include "platform/VolumeApi.h"

namespace {

/// The product's answers: no dump, no phone message, the system's volumes, the real dialogs, no pacing.
class CNoTestHooks : public ITestHooks {
public:
    bool IsDumpMessage(UINT) const override { return false; }
    void WriteDump(DuiLib::CPaintManagerUI&, HWND, const std::vector<CString>&) override {}
    bool IsOpenPhoneMessage(UINT) const override { return false; }
    IVolumeApi& GetVolumeApi() override { return GetSystemVolumeApi(); }
    bool ChooseFile(CString*) override { return false; }
    bool ChooseRecoverDestination(CString*) override { return false; }
    uint32_t GetFoundPaceMs() override { return 0; }
    uint32_t GetRecoverChunkDelayMs() override { return 0; }
    uint32_t GetCarveChunkBytes() override { return 0; }
    uint32_t GetFillPeriodMs() override { return 0; }
};

// Set during static initialisation of the tests' build, before any thread or window: a plain
// pointer, constant-initialised, so the order of the start-up objects does not matter.
ITestHooks* g_Hooks = nullptr;

} // namespace

ITestHooks& GetTestHooks() {
    static CNoTestHooks none;
    return g_Hooks ? *g_Hooks : none;
}

void SetTestHooks(ITestHooks* hooks) {
    g_Hooks = hooks;
}
