#include "platform/systems/pictures.h"

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

// The decoder stays private to this file, like the font rasteriser and the PNG writer.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
// Only the two formats the game's pictures come in: every other reader of the decoder is code
// that outside files could reach and nothing needs.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// The JPEG decoder this is built with trusts the sizes of a Huffman table: a table that claims
// more than 256 codes writes past the decoder's arrays. Pictures come from outside, so before
// a JPEG is decoded every Huffman segment it could read is checked. The decoder reads one
// wherever it meets the marker bytes FF C4, and reads its tables one after another while the
// segment's length lasts, so every FF C4 in the file is checked that way. (Valid pictures
// hold no other FF C4: the coded data stuffs every FF byte.) Returns "" when all are sound.
std::string unsound_jpeg_tables(const std::vector<unsigned char>& b) {
    // The decoder takes a file for a JPEG when it starts FF D8, with any more FF before D8.
    size_t start = 0;
    while (start < b.size() && b[start] == 0xFF) ++start;
    if (start == 0 || start >= b.size() || b[start] != 0xD8) return "";
    const size_t size = b.size();
    // Past the end the decoder reads zeros, which claim no codes.
    auto byte = [&](size_t i) -> unsigned { return i < size ? b[i] : 0u; };
    for (size_t marker = start + 1; marker + 1 < size; ++marker) {
        if (b[marker] != 0xFF || b[marker + 1] != 0xC4) continue;
        size_t at = marker + 2;
        const long length = static_cast<long>(byte(at) << 8 | byte(at + 1));
        at += 2;
        for (long left = length - 2; left > 0 && at < size;) {
            unsigned codes = 0;
            for (size_t i = 1; i <= 16; ++i) codes += byte(at + i);
            if (codes > 256) return "a Huffman table of more than 256 codes";
            at += 17 + codes;
            left -= 17 + static_cast<long>(codes);
        }
    }
    return "";
}

}  // namespace

std::shared_ptr<Texture2D> decode_picture(const std::vector<unsigned char>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no bytes";
        return nullptr;
    }
    if (const std::string unsound = unsound_jpeg_tables(bytes); !unsound.empty()) {
        error = "not a picture: corrupt JPEG (" + unsound + ")";
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "too many bytes for a picture";
        return nullptr;
    }
    // The header says how large the picture is before any pixel memory is taken.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) &&
        static_cast<long long>(width) * height > kMaxPicturePixels) {
        error = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
        return nullptr;
    }
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                                  &channels, 4);
    if (!pixels) {
        error = std::string("not a picture: ") + stbi_failure_reason();
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        stbi_image_free(pixels);
        error = "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels has no pixels";
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>();
    texture->width = width;
    texture->height = height;
    texture->rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return texture;
}

std::shared_ptr<Texture2D> load_picture_file(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = decode_picture(bytes, error);
    if (!texture) error = path + ": " + error;
    return texture;
}

const Sprite* SpriteLibrary::sprite(const std::string& path) {
    auto found = sprites_.find(path);
    if (found != sprites_.end()) return found->second.get();
    auto sprite = std::make_unique<Sprite>();
    const size_t slash = path.find_last_of('/');
    sprite->name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string error;
    sprite->texture = load_picture_file(path, error);
    if (!sprite->texture && engine()) engine()->log().error("picture not loaded: " + error);
    return sprites_.emplace(path, std::move(sprite)).first->second.get();
}

const Sprite* SpriteLibrary::keep(const std::string& key, Sprite sprite) {
    std::unique_ptr<Sprite>& kept = sprites_[key];
    if (kept) *kept = std::move(sprite);
    else kept = std::make_unique<Sprite>(std::move(sprite));
    return kept.get();
}
