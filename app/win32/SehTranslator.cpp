// The structured-exception translation. mingw-w64's GCC has no _set_se_translator, and its
// unwinder cannot unwind through the system's exception dispatch, so the fault is not thrown from
// inside the handler: a vectored handler copies the record and the context, then makes the
// faulting thread resume in a thrower, as if the faulting instruction had called it. The thrower's
// frame sits right above the faulting function's, whose unwind tables (with -fnon-call-exceptions)
// cover the faulting instruction, so the exception unwinds like any other.
#include "app/win32/SehTranslator.h"

#include "app/win32/SEHException.h"

#include <mutex>

namespace {

struct tagPendingFault {
    EXCEPTION_RECORD record;
    CONTEXT context;
    bool busy;
};

DWORD g_TlsSlot = TLS_OUT_OF_INDEXES;
uintptr_t g_ImageBegin = 0;
uintptr_t g_ImageEnd = 0;

bool IsTranslatable(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
        return true;
    default:
        // EXCEPTION_STACK_OVERFLOW above all, and the debugger's, the runtime's and C++'s own codes.
        return false;
    }
}

// The thread's information block (its stack bounds) on i686, where fs:[0x18] points at itself.
const NT_TIB* CurrentTib() {
    const NT_TIB* tib = nullptr;
    asm("movl %%fs:0x18, %0" : "=r"(tib));
    return tib;
}

// Runs on the faulting thread in place of the faulting instruction.
[[noreturn]] __attribute__((force_align_arg_pointer, noinline)) void ThrowPendingFault() {
    auto* pending = static_cast<tagPendingFault*>(::TlsGetValue(g_TlsSlot));
    EXCEPTION_RECORD record = pending->record;
    CONTEXT context = pending->context;
    pending->busy = false;
    EXCEPTION_POINTERS pointers = {&record, &context};
    SehTranslator(record.ExceptionCode, &pointers);
}

LONG CALLBACK TranslateFault(EXCEPTION_POINTERS* info) {
    auto* pending = static_cast<tagPendingFault*>(::TlsGetValue(g_TlsSlot));
    if (!pending || pending->busy)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    CONTEXT* context = info->ContextRecord;
    if (!IsTranslatable(record->ExceptionCode) || (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE))
        return EXCEPTION_CONTINUE_SEARCH;
    // Only faults of the program's own code: the system's libraries handle their own.
    const uintptr_t eip = context->Eip;
    if (eip < g_ImageBegin || eip >= g_ImageEnd)
        return EXCEPTION_CONTINUE_SEARCH;
    // The return address goes on the faulting thread's stack, which must have room for it.
    const NT_TIB* tib = CurrentTib();
    const uintptr_t esp = context->Esp;
    if (esp < reinterpret_cast<uintptr_t>(tib->StackLimit) + 4096 ||
        esp > reinterpret_cast<uintptr_t>(tib->StackBase))
        return EXCEPTION_CONTINUE_SEARCH;
    pending->record = *record;
    pending->context = *context;
    pending->busy = true;
    // A return address one past the faulting instruction: the unwinder looks up the address before
    // a return address, which then is the faulting instruction itself.
    context->Esp = static_cast<DWORD>(esp - sizeof(DWORD));
    *reinterpret_cast<DWORD*>(context->Esp) = static_cast<DWORD>(eip + 1);
    context->Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(&ThrowPendingFault));
    return EXCEPTION_CONTINUE_EXECUTION;
}

bool SetUp() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        HMODULE self = nullptr;
        if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  reinterpret_cast<LPCWSTR>(&TranslateFault), &self))
            return;
        // The image's extent from its own headers.
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(self);
        const auto* nt =
            reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const uint8_t*>(self) + dos->e_lfanew);
        g_ImageBegin = reinterpret_cast<uintptr_t>(self);
        g_ImageEnd = g_ImageBegin + nt->OptionalHeader.SizeOfImage;
        g_TlsSlot = ::TlsAlloc();
        if (g_TlsSlot == TLS_OUT_OF_INDEXES)
            return;
        ready = ::AddVectoredExceptionHandler(1, &TranslateFault) != nullptr;
    });
    return ready;
}

} // namespace

void SehTranslator(unsigned int code, EXCEPTION_POINTERS* pointers) {
    throw CSEHException(code, *pointers->ExceptionRecord, *pointers->ContextRecord);
}

bool InstallSehTranslator() {
    if (!SetUp())
        return false;
    if (::TlsGetValue(g_TlsSlot))
        return true;
    auto* pending = static_cast<tagPendingFault*>(
        ::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(tagPendingFault)));
    if (!pending)
        return false;
    if (!::TlsSetValue(g_TlsSlot, pending)) {
        ::HeapFree(::GetProcessHeap(), 0, pending);
        return false;
    }
    return true;
}

void RemoveSehTranslator() {
    if (g_TlsSlot == TLS_OUT_OF_INDEXES)
        return;
    if (void* pending = ::TlsGetValue(g_TlsSlot)) {
        ::TlsSetValue(g_TlsSlot, nullptr);
        ::HeapFree(::GetProcessHeap(), 0, pending);
    }
}
