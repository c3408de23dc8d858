// Inputs the fuzzers once found to break a plug-in, each behind its format's signature as the fuzzer
// gives them: the analysis must neither crash nor read outside its bytes.
#include "CarveSamples.h"

#include "plugins/FormatList.h"
#include "support/TestSupport.h"

#include <string>

namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        v.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return v;
}

} // namespace

TEST(FuzzRegressions, PluginsSurviveTheInputsThatOnceBrokeThem) {
    const struct {
        const tagFormatPlugin* m_Format;
        const char* m_What;
        const char* m_Hex;
    } cases[] = {
        // A local header cut before its name: the name's length was taken from past the head.
        {&g_ZipFormat, "local_header_shorter_than_its_fields", "0000ebc902000800" "1cdf7d60" "09820f151f8debf332fb4092"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> input = FromHex(c.m_Hex);
        const std::vector<uint8_t> bytes =
            Join({CByteSpan(c.m_Format->m_Signature, c.m_Format->m_SignatureLength), Span(input)});
        tagCarveResult r;
        if (Analyse(*c.m_Format, Span(bytes), &r)) {
            EXPECT_LE(r.m_Size, bytes.size()) << c.m_What;
        }
    }
}
