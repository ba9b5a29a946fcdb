// shiftbot_model_art: pictures of the game's forms for the documents, each on a street in the
// day's light, seen from ahead and to one side at about the distance the game's camera keeps.
// Run by scripts/make-screenshots.
//
//   shiftbot_model_art OUTPUT_DIR

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "art_common.h"
#include "content/shapes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Parts are made with a null first argument and no handle is kept, so nothing here can move or
// remove them afterwards.
void street() {
    shapes::part(nullptr, "ground", PrimitiveMesh::Plane, {0.0f, 0.0f, 0.0f}, {400.0f, 1.0f, 400.0f},
                 {0.52f, 0.54f, 0.50f, 1.0f});
    shapes::road(nullptr, "road", {0.0f, 0.0f, -60.0f}, 160.0f, 12.0f);
    // Six rows of facing blocks, 24 apart in z from -10 to 110. The remainder by 4 staggers the
    // heights between 14 and 35: row 0 gives 14 on the left and 28 on the right, row 1 gives 21
    // and 35.
    for (int i = 0; i < 6; ++i)
        for (float side : {-1.0f, 1.0f})
            shapes::building(nullptr, "block", {side * 22.0f, 0.0f, static_cast<float>(i) * 24.0f - 10.0f}, 18.0f, 18.0f,
                             14.0f + static_cast<float>((i * 5 + (side > 0.0f ? 2 : 0)) % 4) * 7.0f,
                             art::kWalls[(i * 2 + (side > 0.0f ? 1 : 0)) % 5]);
    shapes::tree(nullptr, "tree", {9.0f, 0.0f, 14.0f}, 8.0f);
}

struct Shot {
    const char* file;
    // Deferred so that the form is made inside render(), after its Engine exists and the street is
    // laid. The result is dereferenced at once, so it must not be null.
    std::function<GameObject*()> build;
    float size;     // the form's length or height: the camera stands back by a multiple
    float lift;     // the form's height above the street (the flyers hover)
};

// Engine and window are local, so each picture gets its own pair. Returns false after printing the
// error.
bool render(const fs::path& out, const Shot& shot) {
    Engine engine(60);
    Window window;
    std::string error;
    const Vector3 at{0.0f, shot.lift, 0.0f};
    const Vector3 aim = at + Vector3(0.0f, shot.size * 0.25f, 0.0f);
    // The offset is about 1.23 times the size in length, so forms of different sizes fill a
    // similar share of the frame. For the car, size 4.4, the aim is 1.1 up and the eye sits at
    // about (-3.0, 2.6, 4.3).
    const Vector3 eye = aim + Vector3(-0.9f, 0.45f, 1.3f) * (shot.size * 0.75f);
    const art::View view{eye, aim, LightingSettings{}};
    // Captures by reference, so it may only be called while this render() call is running.
    auto build = [&] {
        street();
        GameObject* form = shot.build();
        // Replaces the position the builder was given, which is how lift raises the flyers; the
        // street stays at zero.
        form->transform()->set_position(at);
        form->transform()->set_local_euler_angles({0.0f, 20.0f, 0.0f});
    };
    // The screenshot is tried only if the view rendered, so error holds the message of whichever
    // step failed.
    if (!art::render_view(engine, window, kWidth, kHeight, build, view, error) ||
        !window.screenshot((out / shot.file).string(), error)) {
        std::fprintf(stderr, "shiftbot_model_art: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shiftbot_model_art OUTPUT_DIR\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    const Vector3 ground{0.0f};
    // The framing size is separate from any size passed to the builder: the robot is built with
    // 3.2 but framed as 3.6, so resizing a form means changing both.
    const Shot shots[] = {
        {"form_robot.png", [&] { return shapes::robot(nullptr, "robot", ground, 3.2f); }, 3.6f, 0.0f},
        {"form_car.png", [&] { return shapes::car(nullptr, "car", ground); }, 4.4f, 0.0f},
        {"form_truck.png", [&] { return shapes::truck(nullptr, "truck", ground); }, 6.6f, 0.0f},
        {"form_leopard.png", [&] { return shapes::leopard(nullptr, "leopard", ground); }, 2.6f, 0.0f},
        {"form_bike.png", [&] { return shapes::bike(nullptr, "bike", ground); }, 2.6f, 0.0f},
        {"form_helicopter.png", [&] { return shapes::helicopter(nullptr, "helicopter", ground); }, 9.0f, 3.0f},
        {"form_plane.png", [&] { return shapes::plane(nullptr, "plane", ground); }, 9.5f, 3.0f},
        {"horse.png",
         [&] {
             return shapes::horse(nullptr, "horse", ground, 2.7f, {0.55f, 0.3f, 0.15f, 1.0f}, {0.1f, 0.07f, 0.05f, 1.0f},
                                  {0.7f, 0.1f, 0.1f, 1.0f});
         },
         3.0f, 0.0f},
        {"traffic_car.png", [&] { return shapes::traffic_car(nullptr, "car", ground, {0.95f, 0.75f, 0.1f, 1.0f}); }, 4.4f, 0.0f},
    };
    bool ok = true;
    // render() stands to the left of && so that one failed picture does not skip the rest.
    for (const Shot& shot : shots) ok = render(out, shot) && ok;
    if (ok) std::printf("shiftbot_model_art: pictures written to %s\n", out.string().c_str());
    return ok ? 0 : 1;
}
