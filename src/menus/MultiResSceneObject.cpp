/*
 * Runs once from start and takes one of two paths. A background is handed to fit_background, which
 * sizes the picture from the camera's view. Other objects get their local x multiplied by one
 * aspect factor, so y and z keep their designed values.
 */
#include "menus/MultiResSceneObject.h"

#include "platform/scene/facades.h"
#include "platform/systems/ui.h"

void MultiResSceneObject::start() {
    if (!camera.get()) {
        camera = Camera::main();
        if (!camera.get())
            if (GameObject* tagged = GameObject::find_with_tag("MainCamera")) camera = tagged->get_component<Camera>();
    }
    if (isBackground) {
        fit_background();
        return;
    }
    if (DefaultScreenWidth <= 0 || DefaultScreenHeight <= 0) {
        Debug::log_error("MultiResSceneObject on " + name() + ": the design resolution is not set");
        return;
    }
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    // Screen aspect divided by design aspect: a 1280x720 design on a 2400x1080 screen gives 0.5625
    // * 2.222 = 1.25, and a screen of the design's own shape gives 1.
    const float k = (static_cast<float>(DefaultScreenHeight) / static_cast<float>(DefaultScreenWidth)) * (W / H);
    Transform* t = transform();
    if (MultiresScale) {
        Vector3 scale = t->local_scale();
        scale.x *= k;
        t->set_local_scale(scale);
    }
    if (MultiresPosition) {
        Vector3 position = t->local_position();
        position.x *= k;
        t->set_local_position(position);
    }
}

void MultiResSceneObject::fit_background() {
    const SpriteRenderer* picture = get_component<SpriteRenderer>();
    const Camera* view = camera.get();
    if (!picture || !view) return;
    // The size is measured at scale 1, so the factors below replace the scene's scale instead of
    // compounding with it.
    transform()->set_local_scale({1.0f, 1.0f, 1.0f});
    const Vector2 size = picture->bounds_size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const float view_height = 2.0f * view->orthographic_size;
    const float view_width = view_height / static_cast<float>(Screen::height()) * static_cast<float>(Screen::width());
    transform()->set_local_scale({view_width / size.x, view_height / size.y, 1.0f});
}
