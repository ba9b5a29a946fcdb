// libFuzzer target: the promotion documents' reader (parse_ad_document, read_ad_document).
// The input's first byte picks the path: even, the input after it is parsed as deciphered
// XML; odd, it is deciphered first with a fixed pass phrase. Whatever comes: no exception, a
// failure is one line that says what is wrong, and a document read twice reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ads/AdDocument.h"

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "addoc fuzz: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool ciphered = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const AdDocumentResult first = ciphered ? read_ad_document(text, "Fuzz9Pass8Word7") : parse_ad_document(text);
    if (!first) {
        if (first.error.empty()) fail("a failure without a reason");
        if (first.error.find('\n') != std::string::npos || first.error.find('\r') != std::string::npos)
            fail("a reason of more than one line");
        return 0;
    }
    const AdDocumentResult again = ciphered ? read_ad_document(text, "Fuzz9Pass8Word7") : parse_ad_document(text);
    if (!again || again.document.elements.size() != first.document.elements.size() ||
        again.document.root_name != first.document.root_name)
        fail("the same document read two ways");
    return 0;
}
