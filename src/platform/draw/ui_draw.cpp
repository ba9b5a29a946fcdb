#include "platform/draw/ui_draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/scene/engine.h"
#include "platform/systems/ui_focus.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Shared by discs, rings and the minimap picture, so their corners fall at the same angles and
// their edges meet without gaps.
constexpr int kCircleSegments = 28;

Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Also checks that the pixel buffer holds four bytes for every pixel; callers fall back to a plain
// colour when it does not.
bool has_pixels(const std::shared_ptr<Texture2D>& t) {
    return t && t->width > 0 && t->height > 0 &&
           t->rgba.size() >= static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
}

UiTextureKey picture_key(const std::shared_ptr<Texture2D>& texture) {
    UiTextureKey key;
    key.kind = UiTextureKey::Kind::Picture;
    key.picture = texture;
    return key;
}

// Splits text into the lines drawn in a box width pixels wide: at newlines, and between words
// where a line would overflow (a single long word stays on its own line). A line is the run of
// the text's bytes it shows, so the split builds no strings; out keeps its room between calls.
void wrap_lines(Font& font, const std::string& text, int size, float width, std::vector<UiTextLine>& out) {
    out.clear();
    const std::string_view all(text);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        // The line so far is [line_begin, line_end); its words are the text's own, one space
        // apart, so the line with the next word added is the run up to that word's end.
        size_t line_begin = start, line_end = start;
        size_t word_start = start;
        while (word_start <= end) {
            size_t word_end = all.find(' ', word_start);
            if (word_end == std::string_view::npos || word_end > end) word_end = end;
            if (line_end > line_begin && font.line_width(all.substr(line_begin, word_end - line_begin), size) > width) {
                out.push_back({line_begin, line_end});
                line_begin = word_start;
            } else if (line_end == line_begin) {
                line_begin = word_start;
            }
            line_end = word_end;
            word_start = word_end + 1;
        }
        out.push_back({line_begin, line_end});
        start = end + 1;
    }
}

}  // namespace

// ---- Draw list --------------------------------------------------------------------------

void UiDrawList::clear() {
    vertices.clear();
    commands.clear();
    buttons.clear();
    texts.clear();
}

// Neighbouring shapes with the same texture extend one command. A change of texture opens a new
// one at the current vertex, even if that texture was used earlier, because merging them would
// change the drawing order.
void UiDrawList::use(const UiTextureKey& texture) {
    if (!commands.empty() && commands.back().texture == texture) return;
    commands.push_back({texture, static_cast<uint32_t>(vertices.size()), 0});
}

// Counts the vertex into the last command, so use() must have run since the last clear().
void UiDrawList::vertex(const Vector2& p, const Vector2& uv, const Color& c) {
    vertices.push_back({p, uv, c});
    ++commands.back().vertex_count;
}

// Two triangles, a b c and a c d, written out as six vertices since the list has no indices. uv0
// belongs to the top left corner and uv1 to the bottom right. An empty or fully transparent
// rectangle adds neither vertices nor a command.
void UiDrawList::add_rect(const Rect& r, const Color& color, const UiTextureKey& texture, Vector2 uv0, Vector2 uv1) {
    if (r.width <= 0.0f || r.height <= 0.0f || color.a <= 0.0f) return;
    use(texture);
    const Vector2 a{r.x, r.y}, b{r.x + r.width, r.y}, c{r.x + r.width, r.y + r.height}, d{r.x, r.y + r.height};
    vertex(a, uv0, color);
    vertex(b, {uv1.x, uv0.y}, color);
    vertex(c, uv1, color);
    vertex(a, uv0, color);
    vertex(c, uv1, color);
    vertex(d, {uv0.x, uv1.y}, color);
}

void UiDrawList::add_triangle(const Vector2& a, const Vector2& b, const Vector2& c, const Color& color) {
    if (color.a <= 0.0f) return;
    // All three corners share one texture coordinate, so the default texture gives the same sample
    // over the whole triangle.
    use({});
    vertex(a, {0.5f, 0.5f}, color);
    vertex(b, {0.5f, 0.5f}, color);
    vertex(c, {0.5f, 0.5f}, color);
}

void UiDrawList::add_triangle(const Vector2& a, const Vector2& b, const Vector2& c, const Color& color,
                              const UiTextureKey& texture, const Vector2& uv_a, const Vector2& uv_b, const Vector2& uv_c) {
    if (color.a <= 0.0f) return;
    use(texture);
    vertex(a, uv_a, color);
    vertex(b, uv_b, color);
    vertex(c, uv_c, color);
}

// A fan of triangles round the centre; add_triangle drops them if the colour is fully transparent.
void UiDrawList::add_circle(const Vector2& centre, float radius, const Color& color) {
    if (radius <= 0.0f) return;
    for (int i = 0; i < kCircleSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kCircleSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kCircleSegments;
        add_triangle(centre, centre + radius * Vector2(std::cos(a0), std::sin(a0)),
                     centre + radius * Vector2(std::cos(a1), std::sin(a1)), color);
    }
}

void UiDrawList::add_ring(const Vector2& centre, float radius, float width, const Color& color) {
    // radius is the outer edge and width goes inwards. A width of radius or more closes the hole
    // and leaves a disc.
    const float inner = std::max(radius - width, 0.0f);
    for (int i = 0; i < kCircleSegments; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / kCircleSegments;
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kCircleSegments;
        const Vector2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        add_triangle(centre + inner * d0, centre + radius * d0, centre + radius * d1, color);
        add_triangle(centre + inner * d0, centre + radius * d1, centre + inner * d1, color);
    }
}

// ---- Painter ----------------------------------------------------------------------------

namespace {

// What rims and outlines are drawn in: dark enough for white sky and pale quay, see-through
// enough not to hide what is behind a control.
const Color kRim{0.02f, 0.03f, 0.05f, 0.8f};
const Color kFocusFrame{1.0f, 0.84f, 0.12f, 1.0f};  // amber: it reads on blue, green, red and grey faces

// The weights add up to 1, so white gives 1. It supplies the grey of disabled buttons and decides
// which text gets an outline.
float luminance(const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

Color with_alpha(Color c, float a) {
    c.a *= a;
    return c;
}

// A frame w pixels wide just inside r.
void frame_rect(const Rect& r, float w, const Color& color, UiDrawList& list) {
    list.add_rect({r.x, r.y, r.width, w}, color);
    list.add_rect({r.x, r.y + r.height - w, r.width, w}, color);
    // The side strips stop short of the top and bottom ones. Overlapping corners would be blended
    // twice and show darker in a see-through colour.
    list.add_rect({r.x, r.y + w, w, r.height - 2.0f * w}, color);
    list.add_rect({r.x + r.width - w, r.y + w, w, r.height - 2.0f * w}, color);
}

}  // namespace

Color UiPainter::button_tint(const Color& color, ButtonState state) {
    switch (state) {
        case ButtonState::Disabled: {
            const float grey = luminance(color);
            return {grey * 0.6f, grey * 0.6f, grey * 0.6f, color.a * 0.55f};
        }
        case ButtonState::Pressed: return {color.r * 0.7f, color.g * 0.7f, color.b * 0.7f, color.a};
        case ButtonState::Hovered: {
            // A dark face grows lighter, a light one darker, so its white caption or the
            // picture under a see-through hot spot keeps reading; the alpha stays (an
            // invisible hot spot stays invisible and the hover frame marks it).
            if (luminance(color) > 0.6f) return {color.r * 0.82f, color.g * 0.82f, color.b * 0.82f, color.a};
            return {color.r + (1.0f - color.r) * 0.18f, color.g + (1.0f - color.g) * 0.18f,
                    color.b + (1.0f - color.b) * 0.18f, color.a};
        }
        case ButtonState::Normal: break;
    }
    return color;
}

// The order of the tests sets the precedence: a disabled button never looks pressed or hovered,
// and a pressed one hides the hover look.
UiPainter::ButtonState UiPainter::button_state(const Button& button, const Button* hovered) {
    if (!button.interactable) return ButtonState::Disabled;
    if (button.pressed()) return ButtonState::Pressed;
    if (&button == hovered) return ButtonState::Hovered;
    return ButtonState::Normal;
}

// Rounds to whole pixels, as atlases are baked per whole size: font size 14 at scale 1.5 gives 21.
// The result is at least 1, even for a zero size or scale.
int UiPainter::text_pixel_size(int font_size, float scale) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(std::max(font_size, 1)) * scale)));
}

void UiPainter::paint(UiDrawList& list, UiLayer layer) {
    list.clear();
    const UiSystem& ui = engine_.service<UiSystem>();
    scale_ = ui.scale_factor();
    hovered_ = ui.hovered_button();
    focused_ = engine_.service<UiFocus>().focused();
    // Roots in the order button_at visits them: panels over everything else.
    for (GameObject* object : ui.roots_in_order()) {
        const bool backdrop = object->get_component<UiBackdrop>() != nullptr;
        if ((layer == UiLayer::Backdrop && !backdrop) || (layer == UiLayer::Overlay && backdrop)) continue;
        paint_object(object, list);
    }
}

void UiPainter::paint_object(GameObject* object, UiDrawList& list) {
    if (!object->active_in_hierarchy() || object->removal_pending()) return;
    if (const RectTransform* rt = object->get_component<RectTransform>()) {
        const Rect rect = rt->screen_rect();
        const Button* button = object->get_component<Button>();
        if (button && !button->is_active_and_enabled()) button = nullptr;
        if (button) {
            // A dark rim round a button's plain face: it reads over the sea as well as over
            // the sky. A button drawn as a picture has edges of its own, and one drawn
            // see-through (a hot spot on a picture) keeps the picture's look.
            float face = 1.0f;
            for (const auto& component : object->components()) {
                if (const auto* image = dynamic_cast<const Image*>(component.get()); image && image->is_active_and_enabled())
                    face = image->sprite && has_pixels(image->sprite->texture)
                               ? 0.0f
                               : image->color.a * (image->sprite ? image->sprite->color.a : 1.0f);
                else if (const auto* raw = dynamic_cast<const RawImage*>(component.get()); raw && raw->is_active_and_enabled())
                    face = has_pixels(raw->texture) ? 0.0f : raw->color.a;
            }
            if (face >= 0.5f) {
                const float w = std::max(1.0f, std::round(2.0f * scale_));
                const Color rim = with_alpha(kRim, button->interactable ? 1.0f : 0.5f);
                frame_rect({rect.x - w, rect.y - w, rect.width + 2.0f * w, rect.height + 2.0f * w}, w, rim, list);
            }
        }
        bool drew_body = false;
        for (const auto& component : object->components()) {
            if (const auto* image = dynamic_cast<const Image*>(component.get()); image && image->is_active_and_enabled()) {
                paint_image(*image, rect, button, list);
                drew_body = true;
            } else if (const auto* raw = dynamic_cast<const RawImage*>(component.get());
                       raw && raw->is_active_and_enabled()) {
                if (has_pixels(raw->texture))
                    list.add_rect(rect, raw->color, picture_key(raw->texture));
                else
                    list.add_rect(rect, raw->color);
                drew_body = true;
            }
        }
        if (button && !drew_body) {
            // A button without a picture still needs a face to be found.
            list.add_rect(rect, button_tint({0.85f, 0.85f, 0.88f, 1.0f}, button_state(*button, hovered_)));
        }
        if (button && button_state(*button, hovered_) == ButtonState::Hovered) {
            // A light frame inside the rim marks the button a mouse would click.
            frame_rect(rect, std::max(1.0f, std::round(2.0f * scale_)), {1.0f, 1.0f, 1.0f, 0.9f}, list);
        }
        if (button && button == focused_) {
            // The chosen button of the keyboard and controller: a bright frame outside the
            // rim, thick enough to find at a glance on any face.
            const float w = std::max(2.0f, std::round(4.0f * scale_));
            const float gap = std::max(1.0f, std::round(3.0f * scale_));
            frame_rect({rect.x - gap - w, rect.y - gap - w, rect.width + 2.0f * (gap + w), rect.height + 2.0f * (gap + w)}, w,
                       kFocusFrame, list);
        }
        if (button) list.buttons.push_back({button, rect});
        if (const Slider* slider = object->get_component<Slider>(); slider && slider->is_active_and_enabled())
            paint_slider(*slider, rect, list);
        if (const Minimap* map = object->get_component<Minimap>(); map && map->is_active_and_enabled())
            paint_minimap(*map, rect, list);
        if (const MinimapCompass* compass = object->get_component<MinimapCompass>();
            compass && compass->is_active_and_enabled())
            paint_compass(*compass, rect, list);
        if (const Joystick* joystick = object->get_component<Joystick>(); joystick && joystick->is_active_and_enabled())
            paint_joystick(*joystick, rect, list);
        if (const Text* text = object->get_component<Text>(); text && text->is_active_and_enabled())
            paint_text(*text, rect, list);
    }
    for (GameObject* child : object->children()) paint_object(child, list);
}

void UiPainter::paint_image(const Image& image, const Rect& rect, const Button* button, UiDrawList& list) {
    Color color = image.color;
    if (image.sprite) color = multiply(color, image.sprite->color);
    if (button) color = button_tint(color, button_state(*button, hovered_));
    // A button switched off (a level locked that way) looks as greyed as one that can't be
    // pressed.
    else if (const Button* own = image.game_object()->get_component<Button>(); own && !own->is_active_and_enabled())
        color = button_tint(color, ButtonState::Disabled);
    // The fill amount shows the left part of the picture, as a progress bar fills.
    const float fill = std::clamp(image.fill_amount, 0.0f, 1.0f);
    Rect shown = rect;
    shown.width *= fill;
    if (image.sprite && has_pixels(image.sprite->texture))
        list.add_rect(shown, color, picture_key(image.sprite->texture), {0.0f, 0.0f}, {fill, 1.0f});
    else
        list.add_rect(shown, color);
}

void UiPainter::paint_slider(const Slider& slider, const Rect& rect, UiDrawList& list) {
    const float span = slider.max_value - slider.min_value;
    // The share of the track that is filled: value 4 in a range of 2 to 10 gives 0.25. An empty
    // range would divide by zero, so it counts as 0.
    const float t = span != 0.0f ? std::clamp((slider.value() - slider.min_value) / span, 0.0f, 1.0f) : 0.0f;
    const float track_height = std::max(rect.height * 0.35f, 2.0f);
    const Rect track{rect.x, rect.y + (rect.height - track_height) * 0.5f, rect.width, track_height};
    list.add_rect(track, {0.15f, 0.15f, 0.18f, 0.9f});
    list.add_rect({track.x, track.y, track.width * t, track.height}, {0.25f, 0.75f, 0.35f, 1.0f});
    // Used as a radius, so the knob is normally as tall as rect, and at either end half of it
    // reaches past the track.
    const float knob = std::max(rect.height * 0.5f, 4.0f);
    list.add_circle({track.x + track.width * t, track.y + track.height * 0.5f}, knob, {0.95f, 0.95f, 0.95f, 1.0f});
}

void UiPainter::paint_text(const Text& text, const Rect& rect, UiDrawList& list) {
    if (!font_ || !font_->loaded() || text.text.empty()) return;
    // Wrapped once for the outline and the face alike.
    wrap_lines(*font_, text.text, text_pixel_size(text.font_size, scale_), rect.width, list.lines_);
    if (luminance(text.color) > 0.5f && text.color.a > 0.0f) {
        // Light text gets a dark outline (four shadows round it), so it reads over the sky.
        const float o = std::max(1.0f, std::round(1.5f * scale_));
        const Color shade = with_alpha(kRim, text.color.a * 0.85f);
        for (const Vector2 offset : {Vector2{-o, -o}, Vector2{o, -o}, Vector2{-o, o}, Vector2{o, o}})
            paint_text_at(text, rect, shade, offset, list);
    }
    list.texts.push_back(paint_text_at(text, rect, text.color, {0.0f, 0.0f}, list));
}

DrawnText UiPainter::paint_text_at(const Text& text, const Rect& rect, const Color& color, Vector2 offset, UiDrawList& list) {
    const int size = text_pixel_size(text.font_size, scale_);
    const FontAtlas& atlas = font_->atlas(size);
    UiTextureKey key;
    key.kind = UiTextureKey::Kind::Font;
    key.font = &atlas;
    // Lines centred in the box, the block centred vertically: how the game's labels sit.
    const std::string_view all(text.text);
    const std::vector<UiTextLine>& lines = list.lines_;
    const float line_height = atlas.line_height();
    float baseline = rect.y + (rect.height - line_height * static_cast<float>(lines.size())) * 0.5f + atlas.ascent;
    DrawnText drawn{&text, rect, {}, size, lines.size()};
    float widest = 0.0f;
    for (const UiTextLine& line : lines)
        widest = std::max(widest, font_->line_width(all.substr(line.begin, line.end - line.begin), size));
    drawn.ink = {rect.x + (rect.width - widest) * 0.5f, baseline - atlas.ascent, widest,
                 line_height * static_cast<float>(lines.size())};
    for (const UiTextLine& line : lines) {
        const std::string_view shown = all.substr(line.begin, line.end - line.begin);
        float pen = std::round(rect.x + (rect.width - font_->line_width(shown, size)) * 0.5f) + offset.x;
        const float y = std::round(baseline) + offset.y;
        for (size_t i = 0; i < shown.size();) {
            const FontAtlas::Glyph& g = atlas.glyph(next_code_point(shown, i));
            if (g.x1 > g.x0)
                list.add_rect({pen + g.x0, y + g.y0, g.x1 - g.x0, g.y1 - g.y0}, color, key, {g.u0, g.v0}, {g.u1, g.v1});
            pen += g.advance;
        }
        baseline += line_height;
    }
    return drawn;
}

void UiPainter::paint_joystick(const Joystick& joystick, const Rect& rect, UiDrawList& list) {
    // The drag area as a ring, the knob pushed off-centre by the axes (screen y points down).
    // A dark ring outside the light one: the stick reads over the bright quay and the sea.
    const Vector2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    const float radius = std::min(rect.width, rect.height) * 0.5f;
    const float line = std::max(radius * 0.06f, 2.0f);
    list.add_circle(centre, radius, {0.0f, 0.0f, 0.0f, 0.3f});
    list.add_ring(centre, radius, line * 0.6f, kRim);
    // Starts where the dark ring ends. At radius 100 line is 6, so the dark ring covers 100 to
    // 96.4 and the light one 96.4 to 90.4.
    list.add_ring(centre, radius - line * 0.6f, line, {1.0f, 1.0f, 1.0f, 0.75f});
    // Keeps a straight full push inside the ring: at radius 100 the knob's centre moves 55 and its
    // edge reaches 95, or 98 with its rim.
    const float travel = radius * 0.55f;
    const Vector2 knob = centre + travel * Vector2(std::clamp(joystick.axis_x(), -1.0f, 1.0f),
                                                   -std::clamp(joystick.axis_y(), -1.0f, 1.0f));
    list.add_circle(knob, radius * 0.4f + line * 0.5f, kRim);
    list.add_circle(knob, radius * 0.4f, joystick.touched() ? Color{1.0f, 1.0f, 1.0f, 0.95f} : Color{0.9f, 0.9f, 0.9f, 0.8f});
}

void UiPainter::paint_minimap(const Minimap& map, const Rect& rect, UiDrawList& list) {
    // A round map: the level's picture round the target, which sits in the middle; the
    // tagged objects (traffic) as red dots, left out near the rim.
    const Vector2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    const float radius = std::min(rect.width, rect.height) * 0.5f;
    const float rim = std::max(2.0f, 3.0f * scale_);
    list.add_circle(centre, radius + rim, kRim);
    if (has_pixels(map.picture)) {
        const UiTextureKey key = picture_key(map.picture);
        const Vector2 mid = map.picture_uv({0.0f, 0.0f});
        for (int i = 0; i < kCircleSegments; ++i) {
            const float a0 = 2.0f * kPi * static_cast<float>(i) / kCircleSegments;
            const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / kCircleSegments;
            const Vector2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
            // Screen y points down, map +Y (north) up.
            list.add_triangle(centre, centre + radius * d0, centre + radius * d1, {1.0f, 1.0f, 1.0f, 0.92f}, key, mid,
                              map.picture_uv({d0.x, -d0.y}), map.picture_uv({d1.x, -d1.y}));
        }
    } else {
        list.add_circle(centre, radius, {0.10f, 0.16f, 0.12f, 0.8f});
    }
    list.add_ring(centre, radius, rim, {0.9f, 0.9f, 0.9f, 0.9f});
    if (Engine::exists() && !map.marker_tag.empty()) {
        std::vector<GameObject*>& cars = list.tagged_;
        GameObject::find_objects_with_tag(map.marker_tag, cars);
        const float dot = std::max(radius * 0.045f, 2.0f);
        for (GameObject* car : cars) {
            const Vector2 p = map.map_point(car->transform()->position());
            if (glm::dot(p, p) > 0.9f * 0.9f) continue;
            // Map +Z (north) is up on the screen.
            // One quad each: dots move every frame, and what moves is sent to the GPU again.
            const Vector2 at = centre + radius * Vector2(p.x, -p.y);
            const float outer = dot + std::max(1.0f, scale_);
            UiTextureKey marker;
            marker.kind = UiTextureKey::Kind::Marker;
            list.add_rect({at.x - outer, at.y - outer, 2.0f * outer, 2.0f * outer}, {0.95f, 0.2f, 0.15f, 1.0f}, marker);
        }
    }
    if (map.target) list.add_circle(centre, std::max(radius * 0.06f, 3.0f), {0.3f, 0.8f, 1.0f, 1.0f});
}

void UiPainter::paint_compass(const MinimapCompass& compass, const Rect& rect, UiDrawList& list) {
    // A needle from the centre the way the player faces (0 degrees: up, clockwise).
    const Vector2 centre{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
    const float radius = std::min(rect.width, rect.height) * 0.5f;
    const float angle = compass.heading() * kPi / 180.0f;
    // Screen y points down, hence the minus: 0 degrees gives (0, -1), up, and 90 degrees gives (1,
    // 0), right.
    const Vector2 ahead{std::sin(angle), -std::cos(angle)};
    // ahead turned by a quarter, which spans the needle's base: facing up, it points right.
    const Vector2 side{-ahead.y, ahead.x};
    list.add_triangle(centre + ahead * radius * 0.8f, centre + side * radius * 0.18f, centre - side * radius * 0.18f,
                      {1.0f, 0.85f, 0.2f, 1.0f});
    // The tail shares its base with the bright half but is shorter, 0.5 of the radius against 0.8,
    // so length as well as colour tells front from back.
    list.add_triangle(centre - ahead * radius * 0.5f, centre - side * radius * 0.18f, centre + side * radius * 0.18f,
                      {0.8f, 0.8f, 0.8f, 0.8f});
}
