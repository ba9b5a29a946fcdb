#include "platform/systems/pictures.h"

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

// The decoder stays private to this file, like the font rasteriser and the PNG writer.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

std::shared_ptr<Texture2D> decode_picture(const std::vector<unsigned char>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no bytes";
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
