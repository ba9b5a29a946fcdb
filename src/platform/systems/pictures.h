#pragma once
// Pictures from files: the menus' backgrounds, lock markers and button faces are PNG files in
// the shipped-files folder. A Sprite is what an Image shows; the library keeps every sprite it
// loaded for the engine's life, so an Image may hold a plain pointer to one.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/systems/ui.h"

// The largest picture decoded, in pixels: 4096 x 4096. Downloaded pictures come from outside,
// and a few compressed bytes can claim a picture of gigabytes.
inline constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

// Decodes a picture (PNG or JPEG) into RGBA pixels; nullptr with a reason when the
// bytes are not a picture or it has more than kMaxPicturePixels.
std::shared_ptr<Texture2D> decode_picture(const std::vector<unsigned char>& bytes, std::string& error);
// Reads and decodes the picture file at path; nullptr with a reason on failure.
std::shared_ptr<Texture2D> load_picture_file(const std::string& path, std::string& error);

class SpriteLibrary : public EngineService {
public:
    // The sprite of the picture file at path, loaded on first use. A file that can't be read
    // gives one error line and a sprite without pixels, drawn as a plain rectangle of its
    // Image's colour: a missing picture never stops a scene.
    const Sprite* sprite(const std::string& path);
    // Keeps a sprite made at run time (a picture that arrived by a web request) under key. A
    // later sprite under the same key takes the first one's place, so every Image showing it
    // shows the new picture and no pointer ever dangles.
    const Sprite* keep(const std::string& key, Sprite sprite);
    // How many pictures are kept (for tests).
    size_t size() const { return sprites_.size(); }

private:
    std::map<std::string, std::unique_ptr<Sprite>> sprites_;
};
