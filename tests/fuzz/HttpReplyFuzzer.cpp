// The parsers that meet the service's replies and addresses: the reply head, the brace extraction,
// tagged values, the patch version, version order and address splitting.
#include "online/HttpReply.h"
#include "online/HttpUrl.h"
#include "online/UpdateRules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tagHttpReplyHead head;
    if (ParseReplyHead(bytes, &head) && head.bodyOffset > bytes.size())
        __builtin_trap();
    (void)SelectReplyText(200, bytes);
    const CString text = CString::FromLatin1(bytes);
    (void)ParseTaggedValue(text, u"version");
    (void)ParseTaggedValue(text, u"information");
    const CString patch = ParsePatchVersion(text);
    (void)IsNewerVersion(patch, text);
    (void)MakeSetupFileName(text);
    tagHttpUrl url;
    if (SplitHttpUrl(text, &url) && BuildGetRequest(url).find('\n') != BuildGetRequest(url).find("\r\n") + 1)
        __builtin_trap();
    return 0;
}
