#include "platform/systems/visuals.h"

#include <algorithm>
#include <cmath>

#include "platform/systems/model.h"

namespace {

// "The first one" must mean the same object every frame: the engine lists them in the order
// they were attached.
template <class T>
T* first_active(const Engine& engine) {
    for (T* item : engine.components<T>())
        if (item->is_active_and_enabled()) return item;
    return nullptr;
}

}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::all() {
    static const std::vector<MeshRenderer*> none;
    return Engine::exists() ? Engine::current().components<MeshRenderer>() : none;
}

void MeshRenderer::local_box(Vector3& low, Vector3& high) const {
    if (model_mesh) {
        low = model_mesh->low;
        high = model_mesh->high;
        return;
    }
    low = offset - Vector3(0.5f);
    high = offset + Vector3(0.5f);
}

bool MeshRenderer::faded() const { return color.a < 0.999f || (model_mesh && model_mesh->see_through); }

Camera* Camera::main(const Engine& engine) { return first_active<Camera>(engine); }
Camera* Camera::main() { return Engine::exists() ? main(Engine::current()) : nullptr; }

glm::mat4 Camera::view_matrix() const {
    // The engine's axes are left-handed (+Z forward); GL's eye looks down -Z, so mirror Z.
    const glm::mat4 camera_to_world =
        glm::translate(glm::mat4(1.0f), transform()->position()) * glm::mat4_cast(transform()->rotation());
    return glm::scale(glm::mat4(1.0f), Vector3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_to_world);
}

glm::mat4 Camera::projection(float aspect) const {
    const float ratio = std::max(aspect, 0.01f);
    if (orthographic) {
        const float size = std::max(orthographic_size, 0.001f);
        return glm::ortho(-size * ratio, size * ratio, -size, size, near_clip, far_clip);
    }
    return glm::perspective(glm::radians(field_of_view), ratio, near_clip, far_clip);
}

ViewVolume ViewVolume::of(const glm::mat4& m, const Vector3& eye, int picture_height) {
    ViewVolume volume;
    const glm::mat4 t = glm::transpose(m);
    volume.planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& p : volume.planes) p /= glm::length(Vector3(p));
    volume.depth_row = t[3];
    volume.eye = eye;
    // The projection's vertical scale (the length of the matrix's y row) times half the
    // picture's height.
    volume.pixels_at_unit_depth = glm::length(Vector3(t[1])) * 0.5f * static_cast<float>(std::max(picture_height, 0));
    return volume;
}

void MainView::compute() {
    computed_ = true;
    has_view_ = false;
    if (!this->engine()) return;
    Engine& engine = *this->engine();
    valid_to_frame_ = engine.frame_count();
    const Camera* camera = Camera::main(engine);
    has_view_ = camera != nullptr;
    if (!camera) return;
    const UiSystem& ui = engine.service<UiSystem>();
    const int width = std::max(ui.screen_width(), 1), height = std::max(ui.screen_height(), 1);
    volume_ = ViewVolume::of(camera->projection(static_cast<float>(width) / static_cast<float>(height)) *
                                 camera->view_matrix(),
                             camera->transform()->position(), height);
}

void MainView::end_frame() {
    if ((waiting_.empty() && !overflowed_) || !engine()) return;
    const ViewVolume judged = volume_;
    const bool had_view = has_view_;
    compute();
    valid_to_frame_ = engine()->frame_count() + 1;
    // The camera did not move since the waiting work was judged: the same view shows none of it.
    if (had_view && has_view_ && judged.same_as(volume_)) {
        waiting_.clear();
        overflowed_ = false;
        return;
    }
    const uint64_t frame = engine()->frame_count();
    const auto catch_up = [&](ViewDependent* behaviour) {
        if (!behaviour || behaviour->waiting_frame_ != frame) return;
        behaviour->waiting_frame_ = UINT64_MAX;
        if (!behaviour->is_active_and_enabled()) return;
        if (has_view_ && !volume_.shows(behaviour->waiting_centre_, behaviour->waiting_radius_, behaviour->waiting_size_,
                                         behaviour->waiting_pixels_))
            return;
        behaviour->catch_up();
    };
    for (const Ref<ViewDependent>& listed : waiting_) catch_up(listed.get());
    if (overflowed_) {
        const std::vector<ViewDependent*>& all = engine()->components<ViewDependent>();
        for (size_t i = 0; i < all.size(); ++i) catch_up(all[i]);
    }
    waiting_.clear();
    overflowed_ = false;
}

void ViewDependent::rough_place(const Transform& t, Vector3& root_place, float& offset, float& scale) {
    // t's origin is p0 + M1 (p1 + M2 (... )) under the root's pose, each M a turn and a scale:
    // going up, each offset so far is scaled by at most the largest scale of the part above.
    auto largest = [](const Vector3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); };
    const Transform* at = &t;
    scale = largest(at->local_scale());
    float reach = 0.0f;  // from the origin of the part reached so far, in its parent's units
    while (const Transform* up = at->parent()) {
        reach += glm::length(at->local_position());
        const float s = largest(up->local_scale());
        reach *= s;
        scale *= s;
        at = up;
    }
    root_place = at->local_position();
    offset = reach;
}

MainView& ViewDependent::main_view_service() {
    if (!main_view_) main_view_ = &MainView::of(game_object()->engine());
    return *main_view_;
}

void ViewDependent::wait_for_view(const Vector3& centre, float radius, float size_radius, float min_pixels) {
    waiting_centre_ = centre;
    waiting_radius_ = radius;
    waiting_size_ = size_radius;
    waiting_pixels_ = min_pixels;
    MainView& view = main_view_service();
    const uint64_t frame = game_object()->engine().frame_count();
    if (waiting_frame_ == frame) return;
    waiting_frame_ = frame;
    if (view.waiting_.size() < view.waiting_.capacity())
        view.waiting_.push_back(this);
    else
        view.overflowed_ = true;
}

SceneLighting* SceneLighting::main(const Engine& engine) { return first_active<SceneLighting>(engine); }
SceneLighting* SceneLighting::main() { return Engine::exists() ? main(Engine::current()) : nullptr; }

Vector2 SpriteRenderer::bounds_size() const {
    const Vector3 scale = transform()->lossy_scale();
    return {size.x * std::abs(scale.x), size.y * std::abs(scale.y)};
}
