#pragma once
// Turns the UI model into triangles: what the UI renderer uploads, built on the CPU so tests
// can read where each element was drawn. Elements are drawn in the order UiSystem::button_at
// searches them (depth first, parents before children, earlier siblings first), so the
// element drawn on top is the one a pointer hits.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/standins/joystick.h"
#include "platform/standins/minimap.h"
#include "platform/draw/font.h"
#include "platform/systems/ui.h"

struct UiVertex {
    Vector2 position;  // screen pixels, origin top-left
    Vector2 uv;
    Color color;
};

// What a run of triangles samples: plain white (solid colour), a font atlas, a picture, or
// the round marker (a light disc in a dark rim, drawn on a square: one quad per map dot).
struct UiTextureKey {
    enum class Kind { White, Font, Picture, Marker } kind = Kind::White;
    const FontAtlas* font = nullptr;
    std::shared_ptr<Texture2D> picture;
    bool operator==(const UiTextureKey& other) const {
        return kind == other.kind && font == other.font && picture == other.picture;
    }
};

struct UiDrawCommand {
    UiTextureKey texture;
    uint32_t first_vertex = 0;
    uint32_t vertex_count = 0;
};

// A drawn button and the rectangle it covers (for tests and for the pointer's feedback).
struct DrawnButton {
    const Button* button;
    Rect rect;
};

// A drawn label: its box, where its lines' ink went and at what pixel size (for tests).
struct DrawnText {
    const Text* text;
    Rect box;
    Rect ink;  // the lines' extent: the widest line's width, every line's height
    int pixel_size = 0;
    size_t lines = 0;
};

// A wrapped line of a label: the bytes [begin, end) of its text.
struct UiTextLine {
    size_t begin, end;
};

class UiDrawList {
public:
    std::vector<UiVertex> vertices;
    std::vector<UiDrawCommand> commands;
    std::vector<DrawnButton> buttons;
    std::vector<DrawnText> texts;

    void clear();
    // A filled rectangle; uv spans the texture's part to show.
    void add_rect(const Rect& rect, const Color& color, const UiTextureKey& texture = {},
                  Vector2 uv0 = {0.0f, 0.0f}, Vector2 uv1 = {1.0f, 1.0f});
    // A filled circle.
    void add_circle(const Vector2& centre, float radius, const Color& color);
    // A ring of the given line width.
    void add_ring(const Vector2& centre, float radius, float width, const Color& color);
    // A filled triangle.
    void add_triangle(const Vector2& a, const Vector2& b, const Vector2& c, const Color& color);
    // A triangle showing a texture, with each corner's texture coordinates.
    void add_triangle(const Vector2& a, const Vector2& b, const Vector2& c, const Color& color,
                      const UiTextureKey& texture, const Vector2& uv_a, const Vector2& uv_b, const Vector2& uv_c);

private:
    friend class UiPainter;
    // The painter's working room (a label's lines, the minimap's tagged objects), kept with
    // the list: a list painted every frame allocates only when a longer text or more traffic
    // than before first shows.
    std::vector<UiTextLine> lines_;
    std::vector<GameObject*> tagged_;

    void use(const UiTextureKey& texture);
    void vertex(const Vector2& p, const Vector2& uv, const Color& c);
};

// Which roots a paint covers: all, only those marked UiBackdrop (drawn behind the 3D scene),
// or only the others (drawn over it).
enum class UiLayer { All, Backdrop, Overlay };

// Fills a draw list from the active UI elements of the current engine's scene, at the UI's
// scale factor (sizes, line widths and fonts grow and shrink with the screen).
//
// Every control reads over any background (sky, road, sea): buttons with a plain face have
// a dark rim, the joystick and the minimap a dark and a light ring, and light text a dark
// outline.
class UiPainter {
public:
    // Paints engine's UI; font may be nullptr or unloaded: labels are then skipped.
    UiPainter(Engine& engine, Font* font) : engine_(engine), font_(font) {}
    void paint(UiDrawList& list, UiLayer layer = UiLayer::All);

    enum class ButtonState { Normal, Hovered, Pressed, Disabled };
    // How a button looks in a state: its colour scaled (hovered lighter, pressed darker,
    // disabled greyed out).
    static Color button_tint(const Color& color, ButtonState state);
    // A button's state as drawn now: disabled unless interactable, then pressed, then hovered.
    static ButtonState button_state(const Button& button, const Button* hovered);
    // The pixel size a label of font_size is drawn at on the screen of a scale factor.
    static int text_pixel_size(int font_size, float scale);

private:
    void paint_object(GameObject* object, UiDrawList& list);
    void paint_image(const Image& image, const Rect& rect, const Button* button, UiDrawList& list);
    void paint_slider(const Slider& slider, const Rect& rect, UiDrawList& list);
    void paint_text(const Text& text, const Rect& rect, UiDrawList& list);
    void paint_joystick(const Joystick& joystick, const Rect& rect, UiDrawList& list);
    void paint_minimap(const Minimap& map, const Rect& rect, UiDrawList& list);
    void paint_compass(const MinimapCompass& compass, const Rect& rect, UiDrawList& list);

    // Draws the label's lines, as paint_text wrapped them into list, offset by some pixels in a
    // colour; returns where their ink went.
    DrawnText paint_text_at(const Text& text, const Rect& rect, const Color& color, Vector2 offset, UiDrawList& list);

    Engine& engine_;
    Font* font_;
    float scale_ = 1.0f;              // the UI's scale factor for this paint
    const Button* hovered_ = nullptr; // the button a mouse hovers over, for this paint
    const Button* focused_ = nullptr; // the keyboard's and controller's chosen button
};
