#pragma once
// Models from files: meshes with a colour per corner, a tree of named parts, and the clips that
// move the parts. Read from glTF 2.0 (.gltf with its .bin, or .glb); once read a model never
// changes, so every object built from it shares its meshes.
//
// glTF's axes are right-handed with the front along +Z; the engine's +X is glTF's -X, so the
// reader mirrors x (and turns the triangles' winding back outwards).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"
#include "platform/systems/visuals.h"

struct ModelVertex {
    Vector3 position;
    Vector3 normal;  // points out of the face
    Color color;     // multiplied by the renderer's colour; alpha below 1 fades the corner
};

// The triangles of one part, in the part's own axes.
struct ModelMesh {
    std::vector<ModelVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle, cross(b - a, c - a) pointing out
    Vector3 low{0.0f}, high{0.0f};  // the box around every vertex
    Vector3 centre{0.0f};           // of the sphere around every vertex
    float radius = 0.0f;
    bool see_through = false;       // drawn after everything solid, blended
    uint64_t serial = 0;            // unique in the process: the renderer's key for its copy
    // A coarser version drawn in its place when the part is small on the screen (or none).
    std::shared_ptr<const ModelMesh> far;

    size_t triangles() const { return indices.size() / 3; }
};

struct ModelNode {
    std::string name;
    int parent = -1;  // index in Model::nodes; -1: a part of the model itself
    Vector3 translation{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    int mesh = -1;  // index in Model::meshes, or -1
};

// Keys of one part's translation, rotation or scale, played linearly between them.
struct ModelTrack {
    enum class Path { Translation, Rotation, Scale };
    int node = 0;
    Path path = Path::Translation;
    bool step = false;              // hold each key until the next instead of blending
    std::vector<float> times;       // rising, seconds
    std::vector<glm::vec4> values;  // xyz (translation, scale) or a quaternion as (x, y, z, w)
    // Worked out from the keys when read (left empty, each blend works it out again):
    // from rotation key i the way on to key i + 1 (the shorter one) is its quarter turn
    // toward[i] of arc[i] radians, so that a blend costs no inverse cosine or division.
    std::vector<glm::vec4> toward;
    std::vector<float> arc;
    // The track before this one has the same keys (the wheels of a car): its value serves.
    bool same_keys_as_previous = false;
};

struct ModelClip {
    std::string name;
    float length = 0.0f;  // seconds: the last key, or the length the file gives
    bool loop = false;    // what the file suggests; players choose
    std::vector<ModelTrack> tracks;
    std::vector<int> nodes;  // the parts its tracks move, each once
    // How far from its pivot the largest thing it moves reaches (a moved part with the parts
    // under it, in the rest pose), or the furthest a part slides, whichever is more (in the
    // model's own units): the size its motion shows at.
    float moving_reach = 0.0f;
};

struct Model {
    std::string name;
    std::vector<ModelNode> nodes;  // parents before their children
    std::vector<std::shared_ptr<const ModelMesh>> meshes;
    std::vector<ModelClip> clips;
    // How far from the model's origin any part's mesh can reach in its rest pose or any pose
    // its clips give (in the model's own units).
    float reach = 0.0f;

    // The clip of that name, or nullptr.
    const ModelClip* clip(const std::string& name) const;
    // Triangles of every part.
    size_t triangles() const;
};

// Reads a glTF file. nullptr with a reason in error if it is missing or malformed; nothing it
// holds can make a reader crash: every index and range is checked.
std::shared_ptr<const Model> load_model(const std::string& path, std::string& error);
// The same, read once per path for the whole process (models never change once read).
std::shared_ptr<const Model> load_model_cached(const std::string& path, std::string& error);

// Plays a model's clips on the parts of an object built from it (build_model). One clip at a
// time; a part the clip does not move keeps its rest pose.
//
// A model the main view does not show, or whose moving parts it shows too small for their
// motion to be seen (a far car's wheels), is not posed: its clip goes on in time (a distance
// driven one stands, and takes up the distance again once seen), and it is posed in the frame
// it comes into view. A clip played once (a transformation) is posed whether seen or not.
class ModelClipPlayer : public ViewDependent {
public:
    std::shared_ptr<const Model> model;
    std::vector<Ref<GameObject>> parts;  // one per model node

    // Starts clip from its beginning (from its end when speed is negative). False, and
    // nothing changes, if the model has no such clip.
    bool play(const std::string& clip, bool loop, float speed = 1.0f);
    // Keeps playing clip if it is the one playing, else starts it.
    bool keep_playing(const std::string& clip, bool loop, float speed = 1.0f);
    // Plays clip once over the clip playing now (which goes on after it), at speed (negative:
    // from its end back to its start). hold_end keeps the last pose until the object is
    // hidden; otherwise the parts go back to rest and the earlier clip resumes. False if the
    // model has no such clip.
    bool play_once(const std::string& clip, float speed, bool hold_end);
    // Stops and puts every part back in its rest pose.
    void stop();
    // Moves the clip on by seconds of its own time (negative: backwards) and poses the parts.
    void advance(float seconds);
    // Poses the parts at time seconds of the current clip.
    void pose_at(float seconds);

    const std::string& current_clip() const { return current_; }
    bool playing() const { return clip_ != nullptr && !finished_; }
    // A play_once clip is playing or holding its end.
    bool playing_once() const { return once_; }
    float time() const { return time_; }
    float speed = 1.0f;  // clip seconds per second of play
    // When above 0, the clip goes on by the distance the object travels along its own forward
    // axis instead of by time: metres_per_loop metres make one whole clip (wheels).
    float metres_per_loop = 0.0f;

    void update() override;
    void on_disable() override;

protected:
    void catch_up() override;

private:
    void resume();
    // Moves the clip's time on by seconds without posing.
    void move_time(float seconds);
    // The sum of the local revisions of the parts clip moves: it grows when any of them is set
    // by anyone.
    uint64_t parts_revision(const ModelClip& clip) const;

    const ModelClip* clip_ = nullptr;
    std::string current_;
    float time_ = 0.0f;
    bool loop_ = false;
    bool finished_ = false;
    bool unposed_ = false;  // the parts are not posed at time_ (out of view)
    bool has_last_position_ = false;
    Vector3 last_position_{0.0f};
    // The clip a play_once interrupted, to go back to; once_ is set while one plays.
    bool once_ = false, hold_end_ = false;
    std::string resume_clip_;
    bool resume_loop_ = false;
    float resume_speed_ = 1.0f;
    // The last pose set (clip, time, and the parts' revisions after it): posing the same again
    // while nothing else has set a part would set every part to what it holds (a parked car's
    // wheels), so it is skipped.
    const Model* posed_model_ = nullptr;
    const ModelClip* posed_clip_ = nullptr;
    float posed_time_ = 0.0f;
    uint64_t posed_revisions_ = 0;
};

// Builds an object named name under parent at local_position, with one child object per part
// of model (named as the part, posed as it rests) and a MeshRenderer on those with a mesh.
// A model with clips gets a ModelClipPlayer on the new object.
GameObject* build_model(const std::shared_ptr<const Model>& model, GameObject* parent, const std::string& name,
                        const Vector3& local_position);
