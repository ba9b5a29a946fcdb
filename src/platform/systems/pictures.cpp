/*
 * Turns PNG or JPEG bytes into tightly packed RGBA pixels and keeps the resulting sprites by name.
 * load_picture_file reads a whole file and hands it to decode_picture, which picks a decoder by
 * the leading bytes, so a file's extension plays no part. Both decoders check the size in the
 * header before they allocate pixels. Failure travels up as false or null with a text in error,
 * until SpriteLibrary::sprite logs it. Loaded files and sprites given to keep share one map, so a
 * path and a key that are equal name the same sprite.
 */
#include "platform/systems/pictures.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

#include <csetjmp>
#include <cstdio>

// Pictures come from outside (downloads), so they are decoded by the distribution's libpng
// and libjpeg-turbo, which get its security updates.
#include <jpeglib.h>
#include <png.h>

namespace {

// The size test comes first so that std::equal never reads past the end of a short input.
bool starts_with(const std::vector<unsigned char>& bytes, std::initializer_list<unsigned char> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::string too_large(long long width, long long height) {
    return "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
}

// libpng's simplified reader works in two steps: begin reads the header, finish decodes. The early
// returns free the image themselves; a completed finish has already cleaned it up.
bool decode_png(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& rgba, int& width, int& height,
                std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("not a picture: corrupt PNG (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    // The header says how large the picture is before any pixel memory is taken.
    if (static_cast<long long>(image.width) * image.height > kMaxPicturePixels) {
        error = too_large(image.width, image.height);
        png_image_free(&image);
        return false;
    }
    // The format must be set between the two steps, because PNG_IMAGE_SIZE and the decoding both
    // follow it. A 2 x 3 picture then takes 2 * 4 * 3 = 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding. No background colour is needed, as the output
    // keeps its alpha.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = std::string("not a picture: corrupt PNG (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the decoder's start with the message kept.
struct JpegErrors {
    // Must stay the first member: libjpeg hands back only a pointer to the manager, and jpeg_fail
    // casts it to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}
void jpeg_quiet(j_common_ptr, int) {}  // warnings (a short file, stray bytes) are not lines

// Only plain data lives in this frame across the jump: rgba belongs to the caller.
bool decode_jpeg(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& rgba, int& width, int& height,
                 std::string& error) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    // The handlers are replaced after jpeg_std_error, which fills in the whole table and would
    // overwrite them.
    errors.manager.error_exit = jpeg_fail;
    errors.manager.emit_message = jpeg_quiet;
    errors.message[0] = '\0';
    // Returns 0 when first called and 1 when jpeg_fail jumps here. It must come before the first
    // libjpeg call that can fail, or the jump would have no target.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        error = std::string("not a picture: corrupt JPEG (") + errors.message + ")";
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (static_cast<long long>(info.image_width) * info.image_height > kMaxPicturePixels) {
        error = too_large(info.image_width, info.image_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has its place between two calls: jpeg_read_header sets a default colour space that would
    // overwrite it, and jpeg_start_decompress fixes the output by it. JCS_EXT_RGBA is a
    // libjpeg-turbo extension that fills alpha with 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t row = static_cast<size_t>(info.output_width) * 4;
    rgba.resize(row * info.output_height);
    while (info.output_scanline < info.output_height) {
        // output_scanline counts the rows done, so it is also the index of the next one;
        // jpeg_read_scanlines advances it. At width 100, row 3 starts at byte 1200.
        JSAMPROW line = rgba.data() + row * info.output_scanline;
        jpeg_read_scanlines(&info, &line, 1);
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::shared_ptr<Texture2D> decode_picture(const std::vector<unsigned char>& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no bytes";
        return nullptr;
    }
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    bool decoded = false;
    if (starts_with(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'})) {
        decoded = decode_png(bytes, rgba, width, height, error);
    } else if (starts_with(bytes, {0xFF, 0xD8})) {
        decoded = decode_jpeg(bytes, rgba, width, height, error);
    } else {
        error = "not a picture: neither PNG nor JPEG";
        return nullptr;
    }
    // The decoder has already put its reason in error.
    if (!decoded) return nullptr;
    if (width <= 0 || height <= 0) {
        error = "not a picture: " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return nullptr;
    }
    auto texture = std::make_shared<Texture2D>();
    texture->width = width;
    texture->height = height;
    texture->rgba = std::move(rgba);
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
    // Only decoding errors get the path put in front here; the message for a file that can't be
    // opened already holds it.
    if (!texture) error = path + ": " + error;
    return texture;
}

const Sprite* SpriteLibrary::sprite(const std::string& path) {
    auto found = sprites_.find(path);
    if (found != sprites_.end()) return found->second.get();
    auto sprite = std::make_unique<Sprite>();
    const size_t slash = path.find_last_of('/');
    // The name is what follows the last slash: "a/b/c.png" gives "c.png", and a path without a
    // slash is kept whole.
    sprite->name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string error;
    sprite->texture = load_picture_file(path, error);
    if (!sprite->texture && engine()) engine()->log().error("picture not loaded: " + error);
    // A failed load is stored too, so the same path is neither read nor logged again. The map
    // holds pointers, so a Sprite's address is independent of the map's nodes.
    return sprites_.emplace(path, std::move(sprite)).first->second.get();
}

const Sprite* SpriteLibrary::keep(const std::string& key, Sprite sprite) {
    std::unique_ptr<Sprite>& kept = sprites_[key];
    // Assigns into the existing Sprite. Putting a new object in the unique_ptr would free the one
    // that earlier callers still point to.
    if (kept) *kept = std::move(sprite);
    else kept = std::make_unique<Sprite>(std::move(sprite));
    return kept.get();
}
