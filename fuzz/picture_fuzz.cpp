// libFuzzer target: picture decoding (decode_picture), what every downloaded or shipped
// picture goes through. Whatever comes: either a picture within the size bound whose pixels
// fill it exactly, or no picture and a reason.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/systems/pictures.h"

namespace {
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "picture fuzz: %s\n", what);
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    std::string error;
    const std::shared_ptr<Texture2D> picture = decode_picture(bytes, error);
    if (!picture) {
        if (error.empty()) fail("no picture and no reason");
        return 0;
    }
    if (picture->width <= 0 || picture->height <= 0) fail("a picture without pixels");
    if (static_cast<long long>(picture->width) * picture->height > kMaxPicturePixels) fail("a picture over the bound");
    if (picture->rgba.size() != static_cast<size_t>(picture->width) * picture->height * 4) fail("pixels that do not fill it");
    return 0;
}
