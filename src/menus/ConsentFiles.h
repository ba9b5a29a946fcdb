#pragma once
// Where the consent and privacy files are, and how a picture of them reaches a panel.
//
// The files lie in the game's own folder under the shipped-files folder. A location is the
// shipped-files folder, "/", the stored "GameId" and the file name joined with nothing in
// between: the id carries its own trailing "/" when the files lie in a sub-folder.

#include <functional>
#include <string>

#include "platform/core/ref.h"
#include "platform/scene/routine.h"

class Behaviour;
class GameObject;
struct Sprite;

namespace ConsentFiles {
inline constexpr const char* UserSplash = "UserSplash.jpg";    // the splash picture
inline constexpr const char* ConsentS1 = "ConsentS1.jpg";      // the dialog, box unticked
inline constexpr const char* ConsentS2 = "ConsentS2.jpg";      // the dialog, box ticked
inline constexpr const char* UserContent = "UserContent.txt";  // the enciphered privacy text

// The location of one of the game's files.
std::string location(const std::string& file_name);
// What a web request asks for to read the file at location: on android the location itself
// (the request reads inside the installed package), elsewhere a file URL of it.
std::string request_url(const std::string& location);
// Reads the whole file at location; false with a reason when it can't.
bool read_text(const std::string& location, std::string& text, std::string& error);

// Reads the enciphered privacy text at location and gives it to got: at once from the file,
// or on android through a web request run by owner. A file that can't be read gives one
// error line, a failed request logs "filenotfound"; got is not called then.
void read_privacy_text(Behaviour& owner, const std::string& location,
                       std::function<void(const std::string& enciphered)> got);
// Deciphers the privacy text read from location into text; false with one error line when it
// does not decipher, text as it was.
bool decipher_privacy_text(const std::string& enciphered, const std::string& location, std::string& text);
}  // namespace ConsentFiles

// Called once a picture has been put on its panel; image_sprite is the sprite it now shows,
// or nullptr when the panel has no image.
using PictureShown = std::function<void(const Sprite* image_sprite)>;

// A timed routine that loads the picture at url (see request_url) into the image of panel.
// The request is issued at once, when the routine starts; when it is done:
//   - a failed request logs "filenotfound" and the error, and the panel keeps its image;
//   - bytes that are not a picture give an error line, and the panel keeps its image;
//   - otherwise the panel's image (if it has one) is enabled and shows the picture as a sprite
//     of the whole picture, pivot in the middle, 128 pixels a unit; then shown runs.
// Nothing happens if the panel is gone by then.
Routine load_picture_into(std::string url, Ref<GameObject> panel, PictureShown shown = {});
