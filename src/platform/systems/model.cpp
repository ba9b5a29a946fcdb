/*
 * Loads a glTF file into a Model in the engine's mirrored axes and plays its clips on the scene
 * objects built from it. load_model reads the meshes first, then the scene's nodes, then the
 * clips, whose tracks are renumbered from glTF nodes to model nodes; the two reaches come last
 * because they need the finished nodes and clips. build_model makes an object per model node in
 * the same order, and that shared index is how a ModelClipPlayer finds the part a track moves. In
 * play, update moves the clip's time on, and pose_at samples the tracks and writes local poses;
 * out of view the time may run on without posing.
 */
#include "platform/systems/model.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include <tiny_gltf.h>

#include "platform/scene/facades.h"
#include "platform/systems/visuals.h"

namespace {

// Gives a mesh its serial as it is loaded. Atomic, because load_model itself takes no lock; it
// starts at 1, so a serial of 0 is not handed out.
std::atomic<uint64_t> next_serial{1};

// glTF's +X is the engine's -X.
Vector3 mirrored(const Vector3& v) { return {-v.x, v.y, v.z}; }
// A rotation seen in the mirror: glTF (x, y, z, w) to the engine's quaternion.
Quaternion mirrored_rotation(double x, double y, double z, double w) {
    // The constructor takes w first, while glTF stores it last. Mirroring x keeps turns about x
    // and reverses those about y and z: a quarter turn about y, (0, 0.707, 0, 0.707), becomes (0,
    // -0.707, 0, 0.707).
    return glm::normalize(Quaternion(static_cast<float>(w), static_cast<float>(x), static_cast<float>(-y),
                                     static_cast<float>(-z)));
}

// The bytes of an accessor's elements, checked against its view and buffer: element i of
// component c is at data + i * stride + c * component size.
struct AccessorBytes {
    // Points into the buffer of the tinygltf::Model, owning nothing, so it must not outlive that
    // model or a change to its buffers.
    const unsigned char* data = nullptr;
    size_t count = 0, stride = 0, components = 0;
    int type = 0;  // TINYGLTF_COMPONENT_TYPE_*
    bool normalized = false;
};

// The 0 for other types is what accessor_bytes tests to refuse an accessor, so a type added here
// must also be handled in read_float or read_index.
size_t component_size(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Follows accessor to view to buffer, checking each index before using it, and fills out only when
// everything holds. The readers below do no bounds checks of their own: they rely on this having
// returned true and on i staying below count.
bool accessor_bytes(const tinygltf::Model& m, int index, AccessorBytes& out, std::string& error) {
    if (index < 0 || static_cast<size_t>(index) >= m.accessors.size()) {
        error = "accessor " + std::to_string(index) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    const size_t size = component_size(a.componentType);
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (size == 0 || components <= 0 || components > 4) {
        error = "accessor " + std::to_string(index) + " has an unknown element type";
        return false;
    }
    // An accessor without a view, which glTF allows for zero-filled or sparse data, is refused
    // here.
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m.bufferViews.size()) {
        error = "accessor " + std::to_string(index) + " has no buffer view";
        return false;
    }
    const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m.buffers.size()) {
        error = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return false;
    }
    const std::vector<unsigned char>& buffer = m.buffers[static_cast<size_t>(view.buffer)].data;
    const size_t element = size * static_cast<size_t>(components);
    // A byteStride of 0 means the elements are tightly packed, so the stride is the element's own
    // size.
    const size_t stride = view.byteStride ? view.byteStride : element;
    // The offset is tested before it is subtracted, and the length is compared with what remains;
    // adding offset and length instead could wrap round for huge values in a file.
    if (stride < element || view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset ||
        a.byteOffset > view.byteLength) {
        error = "accessor " + std::to_string(index) + " reaches outside its buffer";
        return false;
    }
    const size_t room = view.byteLength - a.byteOffset;
    // The last element needs only its own bytes, not a whole stride. With room 40, stride 16 and
    // element 12, (40 - 12) / 16 = 1, so two elements fit (the second ends at 28) and a third,
    // ending at 44, does not. When room is below element the subtraction wraps, and the second
    // test refuses it.
    if (a.count > 0 && (a.count - 1 > (room - element) / stride || room < element)) {
        error = "accessor " + std::to_string(index) + " reaches outside its buffer";
        return false;
    }
    out.data = buffer.data() + view.byteOffset + a.byteOffset;
    out.count = a.count;
    out.stride = stride;
    out.components = static_cast<size_t>(components);
    out.type = a.componentType;
    out.normalized = a.normalized;
    return true;
}

// Component c of element i as a float (normalised integers scaled to 0..1).
float read_float(const AccessorBytes& a, size_t i, size_t c) {
    // The bytes may lie at any alignment, so wider values are copied out with memcpy rather than
    // read through a cast pointer.
    const unsigned char* p = a.data + i * a.stride + c * component_size(a.type);
    switch (a.type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            // NaN and infinity become 0, so one bad number in a file cannot spread into the
            // bounds, the reaches or the key times.
            return std::isfinite(f) ? f : 0.0f;
        }
        // A normalised byte of 51 reads as 51 / 255 = 0.2; without the flag it reads as 51.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return a.normalized ? p[0] / 255.0f : p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return a.normalized ? v / 65535.0f : v;
        }
        default: return 0.0f;
    }
}

uint32_t read_index(const AccessorBytes& a, size_t i) {
    const unsigned char* p = a.data + i * a.stride;
    switch (a.type) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        // Signed types end here. The value is past any real vertex count, so read_mesh's range
        // check turns it into an error.
        default: return UINT32_MAX;
    }
}

// Appends the mesh's primitives one after another to a single vertex and index list, then measures
// the bounds over all of them. On failure mesh may be left half filled; load_model throws it away.
bool read_mesh(const tinygltf::Model& m, const tinygltf::Mesh& source, ModelMesh& mesh, std::string& error) {
    for (const tinygltf::Primitive& primitive : source.primitives) {
        // tinygltf leaves mode at -1 when the file gives none, and glTF's default is triangles.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
            error = "mesh \"" + source.name + "\" has a primitive that is not triangles";
            return false;
        }
        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end()) {
            error = "mesh \"" + source.name + "\" has a primitive without positions";
            return false;
        }
        AccessorBytes positions, normals, colours, indices;
        if (!accessor_bytes(m, position->second, positions, error)) return false;
        if (positions.components != 3 || positions.type != TINYGLTF_COMPONENT_TYPE_FLOAT) {
            error = "mesh \"" + source.name + "\": positions must be three floats";
            return false;
        }
        const auto normal = primitive.attributes.find("NORMAL");
        const bool has_normals = normal != primitive.attributes.end();
        if (has_normals && (!accessor_bytes(m, normal->second, normals, error) || normals.count != positions.count ||
                            normals.components != 3)) {
            // accessor_bytes may already have written a more exact reason, which is kept; the
            // general one is for a mismatch in count or components.
            if (error.empty()) error = "mesh \"" + source.name + "\": normals do not match its positions";
            return false;
        }
        const auto colour = primitive.attributes.find("COLOR_0");
        const bool has_colours = colour != primitive.attributes.end();
        if (has_colours && (!accessor_bytes(m, colour->second, colours, error) || colours.count != positions.count ||
                            colours.components < 3)) {
            if (error.empty()) error = "mesh \"" + source.name + "\": colours do not match its positions";
            return false;
        }
        Color factor;
        bool blended = false;
        if (primitive.material >= 0 && static_cast<size_t>(primitive.material) < m.materials.size()) {
            const tinygltf::Material& material = m.materials[static_cast<size_t>(primitive.material)];
            const std::vector<double>& f = material.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) factor = {float(f[0]), float(f[1]), float(f[2]), float(f[3])};
            blended = material.alphaMode == "BLEND";
        }
        // Indices in a primitive count from its own first vertex. base moves them to where its
        // vertices start in the joined list: after a primitive of 100 vertices, corner 2 of the
        // next becomes 102.
        const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        for (size_t i = 0; i < positions.count; ++i) {
            ModelVertex v;
            v.position = mirrored({read_float(positions, i, 0), read_float(positions, i, 1), read_float(positions, i, 2)});
            v.normal = has_normals ? mirrored({read_float(normals, i, 0), read_float(normals, i, 1), read_float(normals, i, 2)})
                                   : Vector3(0.0f, 1.0f, 0.0f);
            Color c;
            if (has_colours) {
                c = {read_float(colours, i, 0), read_float(colours, i, 1), read_float(colours, i, 2),
                     colours.components == 4 ? read_float(colours, i, 3) : 1.0f};
            }
            // Vertex colour and material factor are baked together here. Alpha counts only for a
            // BLEND material; otherwise it is forced to 1, whatever the file's colours say.
            v.color = {c.r * factor.r, c.g * factor.g, c.b * factor.b, blended ? c.a * factor.a : 1.0f};
            mesh.vertices.push_back(v);
        }
        std::vector<uint32_t> corners;
        if (primitive.indices >= 0) {
            if (!accessor_bytes(m, primitive.indices, indices, error)) return false;
            if (indices.components != 1 || indices.type == TINYGLTF_COMPONENT_TYPE_FLOAT) {
                error = "mesh \"" + source.name + "\": indices must be unsigned integers";
                return false;
            }
            for (size_t i = 0; i < indices.count; ++i) corners.push_back(read_index(indices, i));
        } else {
            // Without indices the vertices are taken in order, three to a triangle, and pass
            // through the same checks as an indexed primitive.
            for (size_t i = 0; i < positions.count; ++i) corners.push_back(static_cast<uint32_t>(i));
        }
        if (corners.size() % 3 != 0) {
            error = "mesh \"" + source.name + "\": its corners are not whole triangles";
            return false;
        }
        for (size_t i = 0; i < corners.size(); i += 3) {
            // Checked against this primitive's own vertices, before base is added; otherwise a bad
            // index could land unnoticed in another primitive's vertices.
            for (size_t k = 0; k < 3; ++k)
                if (corners[i + k] >= positions.count) {
                    error = "mesh \"" + source.name + "\": an index points past its vertices";
                    return false;
                }
            // The mirror turns the winding inside out: swap two corners back.
            mesh.indices.insert(mesh.indices.end(), {base + corners[i], base + corners[i + 2], base + corners[i + 1]});
        }
        // The flag is for the whole mesh: one blended primitive is enough to set it, even if the
        // others are opaque.
        if (blended) mesh.see_through = true;
    }
    // A mesh with no vertices is not an error; its bounds keep their defaults, and vertices[0]
    // below is not touched.
    if (mesh.vertices.empty()) return true;
    Vector3 low(mesh.vertices[0].position), high(low);
    for (const ModelVertex& v : mesh.vertices) {
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
    }
    mesh.low = low;
    mesh.high = high;
    mesh.centre = (low + high) * 0.5f;
    // The sphere is centred on the box, so it holds every vertex but need not be the smallest such
    // sphere. reach_of and moving_reach_of build on centre and radius.
    for (const ModelVertex& v : mesh.vertices) mesh.radius = std::max(mesh.radius, glm::length(v.position - mesh.centre));
    return true;
}

// The arcs between a rotation track's keys, as blending takes them: the shorter way round;
// keys this close together are blended in a straight line (as glm::slerp does).
void prepare_arcs(ModelTrack& track) {
    // For key i, toward is the unit direction at right angles to it leading to key i + 1, and arc
    // is the angle between them. The last key keeps zeros, which are not read, since sample
    // returns early from the last key time on.
    track.toward.assign(track.values.size(), glm::vec4(0.0f));
    track.arc.assign(track.values.size(), 0.0f);
    for (size_t i = 0; i + 1 < track.values.size(); ++i) {
        const glm::vec4 a = track.values[i];
        glm::vec4 b = track.values[i + 1];
        float cosine = glm::dot(a, b);
        // A quaternion and its negative are the same rotation, so flipping b picks the shorter way
        // and keeps arc within 0..pi/2, the range sine_cosine needs. The stored key stays
        // unflipped, as the next arc starts from it.
        if (cosine < 0.0f) {
            b = -b;
            cosine = -cosine;
        }
        // Nearly equal keys leave almost nothing to normalise in b - a * cosine. Their arc stays
        // 0, which tells sample to blend a + (b - a) * f instead.
        if (cosine > 1.0f - std::numeric_limits<float>::epsilon()) {
            track.toward[i] = b - a;
            continue;
        }
        track.arc[i] = std::acos(cosine);
        track.toward[i] = glm::normalize(b - a * cosine);
    }
}

// Whether two tracks move by the same keys.
bool same_keys(const ModelTrack& a, const ModelTrack& b) {
    // The node is left out of the comparison: the same movement on two parts is exactly the case
    // pose_at saves a sampling on.
    return a.path == b.path && a.step == b.step && a.times == b.times && a.values == b.values;
}

// Turns one glTF animation into tracks in the engine's axes. Their node is still a glTF index when
// this returns; load_model renumbers it. Stops at the first bad channel, with the reason in error.
bool read_clip(const tinygltf::Model& m, const tinygltf::Animation& source, ModelClip& clip, std::string& error) {
    clip.name = source.name;
    for (const tinygltf::AnimationChannel& channel : source.channels) {
        if (channel.target_node < 0 || static_cast<size_t>(channel.target_node) >= m.nodes.size() ||
            channel.sampler < 0 || static_cast<size_t>(channel.sampler) >= source.samplers.size()) {
            error = "clip \"" + source.name + "\" moves a part or uses a sampler that does not exist";
            return false;
        }
        ModelTrack track;
        track.node = channel.target_node;
        if (channel.target_path == "translation") track.path = ModelTrack::Path::Translation;
        else if (channel.target_path == "rotation") track.path = ModelTrack::Path::Rotation;
        else if (channel.target_path == "scale") track.path = ModelTrack::Path::Scale;
        else continue;  // morph weights: no model of ours has any
        const tinygltf::AnimationSampler& sampler = source.samplers[static_cast<size_t>(channel.sampler)];
        if (sampler.interpolation == "CUBICSPLINE") {
            error = "clip \"" + source.name + "\": cubic keys are not read";
            return false;
        }
        track.step = sampler.interpolation == "STEP";
        AccessorBytes times, values;
        if (!accessor_bytes(m, sampler.input, times, error) || !accessor_bytes(m, sampler.output, values, error))
            return false;
        const size_t width = track.path == ModelTrack::Path::Rotation ? 4 : 3;
        // A track without keys must not get through: sample reads the front and back of times and
        // values without asking whether there are any.
        if (times.components != 1 || values.components != width || values.count != times.count || times.count == 0) {
            error = "clip \"" + source.name + "\": a track's keys and values do not match";
            return false;
        }
        for (size_t i = 0; i < times.count; ++i) {
            const float t = read_float(times, i, 0);
            // Equal times are allowed, as a sudden jump between two poses; only going back is
            // refused, because sample finds its keys by binary search.
            if (!track.times.empty() && t < track.times.back()) {
                error = "clip \"" + source.name + "\": key times go backwards";
                return false;
            }
            track.times.push_back(t);
            glm::vec4 v(read_float(values, i, 0), read_float(values, i, 1), read_float(values, i, 2),
                        width == 4 ? read_float(values, i, 3) : 0.0f);
            if (track.path == ModelTrack::Path::Rotation) {
                // The same mirroring as mirrored_rotation, done on the x, y, z, w order the track
                // keeps.
                v = {v.x, -v.y, -v.z, v.w};
                // A zero quaternion has no direction to normalise and would give NaN, so it
                // becomes no rotation at all.
                if (glm::length(v) < 1e-6f) v = {0.0f, 0.0f, 0.0f, 1.0f};
                v = glm::normalize(v);
            } else if (track.path == ModelTrack::Path::Translation) {
                v.x = -v.x;
            }
            track.values.push_back(v);
        }
        clip.length = std::max(clip.length, track.times.back());
        if (track.path == ModelTrack::Path::Rotation) prepare_arcs(track);
        clip.tracks.push_back(std::move(track));
    }
    // The writer may say how long a clip is and whether it loops.
    if (source.extras.IsObject()) {
        const tinygltf::Value& seconds = source.extras.Get("seconds");
        // This can only lengthen the clip. With a last key at 1.5 and seconds at 2, the final pose
        // is held for half a second; with seconds at 1 the length stays 1.5, so no key is cut off.
        if (seconds.IsNumber()) clip.length = std::max(clip.length, static_cast<float>(seconds.GetNumberAsDouble()));
        const tinygltf::Value& loop = source.extras.Get("loop");
        if (loop.IsBool()) clip.loop = loop.Get<bool>();
    }
    return true;
}

// Sine and cosine of x in 0..pi/2 (a blend's share of an arc) to float precision: the
// series' first left-out terms are below 6e-8 there.
void sine_cosine(float x, float& sine, float& cosine) {
    const float x2 = x * x;
    // Nested multiplication up to x^11 for the sine and x^12 for the cosine. Past pi/2 the error
    // grows quickly, so a caller must keep x in range.
    sine = x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f +
               x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
    cosine = 1.0f + x2 * (-0.5f + x2 * (1.0f / 24.0f + x2 * (-1.0f / 720.0f + x2 * (1.0f / 40320.0f +
                 x2 * (-1.0f / 3628800.0f + x2 * (1.0f / 479001600.0f))))));
}

// The track's value at time t, held at the first key before it and at the last key after it.
// Rotations come back as x, y, z, w; for the other paths w carries nothing of use.
glm::vec4 sample(const ModelTrack& track, float t) {
    const auto& times = track.times;
    if (t <= times.front()) return track.values.front();
    if (t >= times.back()) return track.values.back();
    // The first key later than t. The returns above ensure that one exists and that it is not the
    // first, so lo is valid. With keys at 0, 1 and 2 and t = 1.5, hi is 2, lo is 1 and f is 0.5.
    const size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const size_t lo = hi - 1;
    if (track.step) return track.values[lo];
    const float span = times[hi] - times[lo];
    const float f = span > 0.0f ? (t - times[lo]) / span : 1.0f;
    // Written out by component: a blend costs a handful of multiplications, and the vector
    // operators are not always inlined.
    const glm::vec4& a = track.values[lo];
    if (track.path != ModelTrack::Path::Rotation) {
        const glm::vec4& b = track.values[hi];
        return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, a.w + (b.w - a.w) * f};
    }
    if (track.arc.size() == track.values.size()) {
        const glm::vec4& t = track.toward[lo];
        const float arc = track.arc[lo];
        // With arc 0 this gives a + toward * f, the straight line prepare_arcs stored for close
        // keys. Otherwise it is a * cos + toward * sin, which stays unit length because toward is
        // a unit vector at right angles to a.
        float sine = f, cosine = 1.0f;
        if (arc != 0.0f) sine_cosine(f * arc, sine, cosine);
        return {a.x * cosine + t.x * sine, a.y * cosine + t.y * sine, a.z * cosine + t.z * sine,
                a.w * cosine + t.w * sine};
    }
    // For a rotation track whose arcs were not prepared, the general blend gives the pose at a
    // higher cost.
    const Quaternion from(a.w, a.x, a.y, a.z);
    const Quaternion to(track.values[hi].w, track.values[hi].x, track.values[hi].y, track.values[hi].z);
    const Quaternion q = glm::slerp(from, to, f);
    return {q.x, q.y, q.z, q.w};
}

// How far from the origin any part's mesh can reach: a part's pivot lies within the sum of
// its ancestors' offsets (each the longest any clip gives, under the largest scales above it),
// and its mesh within its sphere about the pivot, however the parts turn.
float reach_of(const Model& model) {
    const size_t count = model.nodes.size();
    std::vector<float> offset(count), scale(count);
    auto largest = [](const glm::vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); };
    for (size_t i = 0; i < count; ++i) {
        offset[i] = glm::length(model.nodes[i].translation);
        scale[i] = largest(model.nodes[i].scale);
    }
    // Looking at the keys is enough: a straight blend between two offsets or scales is never
    // larger than the larger of the two.
    for (const ModelClip& clip : model.clips)
        for (const ModelTrack& track : clip.tracks)
            for (const glm::vec4& v : track.values) {
                const size_t node = static_cast<size_t>(track.node);
                if (track.path == ModelTrack::Path::Translation) offset[node] = std::max(offset[node], glm::length(Vector3(v)));
                if (track.path == ModelTrack::Path::Scale) scale[node] = std::max(scale[node], largest(Vector3(v)));
            }
    std::vector<float> pivot(count), chain(count);
    float reach = 0.0f;
    for (size_t i = 0; i < count; ++i) {  // parents before their children
        const int parent = model.nodes[i].parent;
        const float above = parent >= 0 ? chain[static_cast<size_t>(parent)] : 1.0f;
        // With a root part at offset 1 and scale 2, its child at offset 0.5 has its pivot within 1
        // + 2 * 0.5 = 2. A mesh of radius 0.3 centred on that pivot, at child scale 1, then
        // reaches 2 + 2 * 0.3 = 2.6.
        pivot[i] = (parent >= 0 ? pivot[static_cast<size_t>(parent)] : 0.0f) + above * offset[i];
        chain[i] = above * scale[i];
        if (model.nodes[i].mesh < 0) continue;
        const ModelMesh& mesh = *model.meshes[static_cast<size_t>(model.nodes[i].mesh)];
        reach = std::max(reach, pivot[i] + chain[i] * (glm::length(mesh.centre) + mesh.radius));
    }
    return reach;
}

// How far the largest thing clip moves reaches from its pivot: each moved part with every part
// under it, in the rest pose (the meshes' spheres, under the scales on the way down), or how
// far a part slides from its rest place, whichever is more.
float moving_reach_of(const Model& model, const ModelClip& clip) {
    const size_t count = model.nodes.size();
    std::vector<glm::mat4> rest(count);  // each part's rest pose in the model's axes
    // One pass is enough because a parent's matrix is already done when its child asks for it.
    for (size_t i = 0; i < count; ++i) {
        const ModelNode& node = model.nodes[i];
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), node.translation) * glm::mat4_cast(node.rotation) *
                                glm::scale(glm::mat4(1.0f), node.scale);
        rest[i] = node.parent >= 0 ? rest[static_cast<size_t>(node.parent)] * local : local;
    }
    // Climbs the parent links from part until it meets ancestor or leaves the root. A part counts
    // as under itself, so the moved part's own mesh is measured too.
    auto under = [&](size_t part, size_t ancestor) {
        for (int at = static_cast<int>(part); at >= 0; at = model.nodes[static_cast<size_t>(at)].parent)
            if (static_cast<size_t>(at) == ancestor) return true;
        return false;
    };
    float reach = 0.0f;
    for (const int moved : clip.nodes) {
        const size_t n = static_cast<size_t>(moved);
        const Vector3 pivot(rest[n][3]);
        const float above = n < count && model.nodes[n].parent >= 0
                                ? glm::length(Vector3(rest[static_cast<size_t>(model.nodes[n].parent)][0]))
                                : 1.0f;
        // A slide is measured from the rest translation, not from the origin, and brought into the
        // model's axes by the scale above the part.
        for (const ModelTrack& track : clip.tracks)
            if (track.node == moved && track.path == ModelTrack::Path::Translation)
                for (const glm::vec4& v : track.values)
                    reach = std::max(reach, glm::length(Vector3(v) - model.nodes[n].translation) * above);
        for (size_t d = n; d < count; ++d) {  // children come after their parents
            if (model.nodes[d].mesh < 0 || !under(d, n)) continue;
            const ModelMesh& mesh = *model.meshes[static_cast<size_t>(model.nodes[d].mesh)];
            const glm::mat4& m = rest[d];
            const float scale = std::max({glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
            // The far side of the mesh's sphere as seen from the pivot: a centre 1 away with
            // radius 0.5 at scale 1 reaches 1.5.
            reach = std::max(reach, glm::length(Vector3(m * glm::vec4(mesh.centre, 1.0f)) - pivot) + mesh.radius * scale);
        }
    }
    return reach;
}

}  // namespace

const ModelClip* Model::clip(const std::string& clip_name) const {
    // Names are not checked for duplicates on loading; the first clip of that name wins and later
    // ones cannot be reached by name.
    for (const ModelClip& c : clips)
        if (c.name == clip_name) return &c;
    return nullptr;
}

size_t Model::triangles() const {
    size_t count = 0;
    // Counted per node, so a mesh used by four wheels counts four times. Far meshes count only if
    // a node uses them as its own mesh.
    for (const ModelNode& node : nodes)
        if (node.mesh >= 0) count += meshes[static_cast<size_t>(node.mesh)]->triangles();
    return count;
}

// Returns a complete model or nullptr with the reason in error; a model that fails halfway is
// dropped. Does not consult the cache: a second call for the same path builds a second model with
// new mesh serials.
std::shared_ptr<const Model> load_model(const std::string& path, std::string& error) {
    tinygltf::TinyGLTF reader;
    tinygltf::Model source;
    std::string warnings;
    error.clear();
    // The ending is compared exactly, so ".GLB" is read as text glTF.
    const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool read = binary ? reader.LoadBinaryFromFile(&source, &error, &warnings, path)
                             : reader.LoadASCIIFromFile(&source, &error, &warnings, path);
    if (!read) {
        if (error.empty()) error = "cannot read " + path;
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    model->name = path;
    // A second list of the same meshes, through which a far mesh is attached once the nodes are
    // read.
    std::vector<std::shared_ptr<ModelMesh>> meshes;
    for (const tinygltf::Mesh& mesh : source.meshes) {
        auto read_mesh_data = std::make_shared<ModelMesh>();
        if (!read_mesh(source, mesh, *read_mesh_data, error)) {
            error = path + ": " + error;
            return nullptr;
        }
        read_mesh_data->serial = next_serial++;
        meshes.push_back(read_mesh_data);
        model->meshes.push_back(read_mesh_data);
    }
    // Parents before children: walk the scene's trees from their roots, and refuse a part
    // that is reached twice (a loop or a shared child).
    std::vector<int> order(source.nodes.size(), -1);
    std::vector<std::pair<int, int>> pending;  // (glTF node, parent's index in model->nodes)
    const int scene = source.defaultScene >= 0 ? source.defaultScene : 0;
    if (static_cast<size_t>(scene) < source.scenes.size())
        for (int root : source.scenes[static_cast<size_t>(scene)].nodes) pending.push_back({root, -1});
    // pending is a queue that grows while it is walked, so nodes come out level by level. The
    // entry is copied out first because push_back below may move the vector's storage.
    for (size_t next = 0; next < pending.size(); ++next) {
        const auto [index, parent] = pending[next];
        // order is -1 until a node has been placed. A second visit, through a loop or two parents,
        // is therefore caught here, which also ensures that the walk ends.
        if (index < 0 || static_cast<size_t>(index) >= source.nodes.size() || order[static_cast<size_t>(index)] >= 0) {
            error = path + ": the parts do not form a tree";
            return nullptr;
        }
        const tinygltf::Node& n = source.nodes[static_cast<size_t>(index)];
        ModelNode node;
        node.name = n.name;
        node.parent = parent;
        if (!n.matrix.empty()) {
            error = path + ": part \"" + n.name + "\" is placed by a matrix; only translation, rotation and scale are read";
            return nullptr;
        }
        if (n.translation.size() == 3)
            node.translation = mirrored({float(n.translation[0]), float(n.translation[1]), float(n.translation[2])});
        if (n.rotation.size() == 4) node.rotation = mirrored_rotation(n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]);
        if (n.scale.size() == 3) node.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
        if (n.mesh >= 0) {
            if (static_cast<size_t>(n.mesh) >= model->meshes.size()) {
                error = path + ": part \"" + n.name + "\" has a mesh that does not exist";
                return nullptr;
            }
            node.mesh = n.mesh;
            // The writer names a coarser mesh for the part in its extras.
            const tinygltf::Value& far = n.extras.IsObject() ? n.extras.Get("far_mesh") : tinygltf::Value();
            if (far.IsInt()) {
                const int index_of_far = far.Get<int>();
                if (index_of_far < 0 || static_cast<size_t>(index_of_far) >= meshes.size() || index_of_far == n.mesh) {
                    error = path + ": part \"" + n.name + "\" names a far mesh that does not exist";
                    return nullptr;
                }
                // The far mesh hangs on the mesh, not on the part: every part with this mesh
                // shares it, and if two parts name different ones the later part's stays.
                meshes[static_cast<size_t>(n.mesh)]->far = meshes[static_cast<size_t>(index_of_far)];
            }
        }
        order[static_cast<size_t>(index)] = static_cast<int>(model->nodes.size());
        model->nodes.push_back(node);
        for (int child : n.children) pending.push_back({child, order[static_cast<size_t>(index)]});
    }
    for (const tinygltf::Animation& animation : source.animations) {
        ModelClip clip;
        if (!read_clip(source, animation, clip, error)) {
            error = path + ": " + error;
            return nullptr;
        }
        // Tracks name glTF nodes; parts outside the scene are not built, so their tracks go.
        std::vector<ModelTrack> kept;
        // Must come after the node walk, since order now gives each glTF node's place in the
        // model. From here on track.node indexes model->nodes.
        for (ModelTrack& track : clip.tracks) {
            const int to = order[static_cast<size_t>(track.node)];
            if (to < 0) continue;
            track.node = to;
            kept.push_back(std::move(track));
        }
        clip.tracks = std::move(kept);
        // Compared only after the dropped tracks are gone: pose_at reuses the value of the track
        // directly before, so the flag has to refer to the neighbour in the final list.
        for (size_t i = 1; i < clip.tracks.size(); ++i)
            clip.tracks[i].same_keys_as_previous = same_keys(clip.tracks[i], clip.tracks[i - 1]);
        // Lists a moved part once, however many tracks it has. parts_revision and moving_reach_of
        // go through this list.
        for (const ModelTrack& track : clip.tracks)
            if (std::find(clip.nodes.begin(), clip.nodes.end(), track.node) == clip.nodes.end())
                clip.nodes.push_back(track.node);
        model->clips.push_back(std::move(clip));
    }
    model->reach = reach_of(*model);
    for (ModelClip& clip : model->clips) clip.moving_reach = moving_reach_of(*model, clip);
    return model;
}

std::shared_ptr<const Model> load_model_cached(const std::string& path, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Model>> cache;
    // Held through the load as well, so two threads asking for the same file load it once; the
    // cost is that a load makes requests for other files wait.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(path);
    if (found != cache.end()) return found->second;
    std::shared_ptr<const Model> model = load_model(path, error);
    // A failure is not remembered, so the next call tries the file again. A loaded model stays in
    // the cache, and so in memory, until the program ends.
    if (model) cache[path] = model;
    return model;
}

// ---- Playing clips ----------------------------------------------------------------------------

bool ModelClipPlayer::play(const std::string& clip, bool loop, float clip_speed) {
    // An unknown clip changes nothing: whatever was playing goes on.
    const ModelClip* found = model ? model->clip(clip) : nullptr;
    if (!found) return false;
    clip_ = found;
    current_ = clip;
    loop_ = loop;
    speed = clip_speed;
    finished_ = false;
    has_last_position_ = false;
    // A clip played backwards starts at its end and finishes at 0.
    time_ = clip_speed < 0.0f ? found->length : 0.0f;
    pose_at(time_);
    return true;
}

bool ModelClipPlayer::keep_playing(const std::string& clip, bool loop, float clip_speed) {
    // Can be called every frame: the running clip keeps its time and only takes the new loop and
    // speed. A clip that has finished is started again through play.
    if (clip_ && current_ == clip && !finished_) {
        loop_ = loop;
        speed = clip_speed;
        return true;
    }
    return play(clip, loop, clip_speed);
}

bool ModelClipPlayer::play_once(const std::string& clip, float clip_speed, bool hold_end) {
    // Asked before anything is touched, so that an unknown name does not stop the current clip.
    if (!model || !model->clip(clip)) return false;
    // Only the first of several one-off clips in a row notes what to return to. If "wave"
    // interrupts "walk" and "jump" interrupts "wave", the end still leads back to "walk".
    if (!once_) {
        resume_clip_ = clip_ && !finished_ ? current_ : std::string();
        resume_loop_ = loop_;
        resume_speed_ = speed;
    }
    // Puts the parts at rest first; otherwise those the new clip does not move would stay frozen
    // in the old clip's pose.
    stop();
    play(clip, false, clip_speed);
    once_ = true;
    hold_end_ = hold_end;
    return true;
}

void ModelClipPlayer::resume() {
    once_ = false;
    stop();
    // The earlier clip starts over rather than from where it was interrupted. With nothing to
    // return to, the parts stay in the rest pose.
    if (!resume_clip_.empty()) play(resume_clip_, resume_loop_, resume_speed_);
}

void ModelClipPlayer::on_disable() {
    if (once_) resume();
}

void ModelClipPlayer::stop() {
    clip_ = nullptr;
    current_.clear();
    finished_ = false;
    if (!model) return;
    // The rest pose goes to all of the model's parts, not just those the clip moved. Parts that
    // are gone are skipped.
    for (size_t i = 0; i < parts.size() && i < model->nodes.size(); ++i) {
        GameObject* part = parts[i].get();
        if (!part) continue;
        const ModelNode& node = model->nodes[i];
        part->transform()->set_local_position(node.translation);
        part->transform()->set_local_rotation(node.rotation);
        part->transform()->set_local_scale(node.scale);
    }
}

void ModelClipPlayer::move_time(float seconds) {
    if (!clip_ || finished_) return;
    const float length = clip_->length;
    time_ += seconds;
    // With length 2, 1.9 + 0.3 wraps to 0.2. Running backwards, 0.1 - 0.3 = -0.2, which fmod
    // leaves negative, and adding the length gives 1.8. A looping clip of length 0 takes the other
    // branch, as fmod by 0 gives NaN.
    if (loop_ && length > 0.0f) {
        time_ = std::fmod(time_, length);
        if (time_ < 0.0f) time_ += length;
    } else if (time_ >= length || time_ <= 0.0f) {
        time_ = std::clamp(time_, 0.0f, length);
        // The end depends on the direction, so a forward clip standing at 0 is not finished by a
        // step of 0 seconds.
        finished_ = (seconds > 0.0f && time_ >= length) || (seconds < 0.0f && time_ <= 0.0f);
    }
    // The time is now ahead of the pose. update uses this to set the last pose of a clip that
    // ended out of view.
    unposed_ = true;
}

void ModelClipPlayer::advance(float seconds) {
    if (!clip_ || finished_) return;
    move_time(seconds);
    pose_at(time_);
}

uint64_t ModelClipPlayer::parts_revision(const ModelClip& clip) const {
    // A cheap fingerprint of the moved parts' local poses: if other code sets one of them, its
    // revision and so the sum change, and pose_at knows its pose no longer stands.
    uint64_t sum = clip.nodes.size();
    for (const int node : clip.nodes)
        if (static_cast<size_t>(node) < parts.size())
            if (const GameObject* object = parts[static_cast<size_t>(node)].get()) sum += object->transform()->local_revision();
    return sum;
}

void ModelClipPlayer::pose_at(float seconds) {
    if (!clip_ || !model) return;
    unposed_ = false;
    const uint64_t before = parts_revision(*clip_);
    // Nothing to do if this very pose was the last one set and no moved part has been changed
    // since.
    if (posed_clip_ == clip_ && posed_model_ == model.get() && posed_time_ == seconds && posed_revisions_ == before)
        return;
    glm::vec4 v(0.0f);
    bool sampled = false;  // v is the previous track's value
    uint64_t sets = 0;     // each set adds one to its part's revision
    for (const ModelTrack& track : clip_->tracks) {
        // The sample is taken even when this track's part is missing, because the next track may
        // have the same keys and reuse v.
        if (!(sampled && track.same_keys_as_previous)) v = sample(track, seconds);
        sampled = true;
        if (track.node < 0 || static_cast<size_t>(track.node) >= parts.size()) continue;
        GameObject* part = parts[static_cast<size_t>(track.node)].get();
        if (!part) continue;
        switch (track.path) {
            case ModelTrack::Path::Translation: part->transform()->set_local_position(Vector3(v)); break;
            // The keys are unit and so is every blend along their arcs.
            case ModelTrack::Path::Rotation: part->transform()->set_local_unit_rotation(Quaternion(v.w, v.x, v.y, v.z)); break;
            case ModelTrack::Path::Scale: part->transform()->set_local_scale(Vector3(v)); break;
        }
        ++sets;
    }
    posed_model_ = model.get();
    posed_clip_ = clip_;
    posed_time_ = seconds;
    // The sum parts_revision would now give, without going through the parts again: 40 before and
    // 3 sets make 43. This holds only while each setter used above raises the revision by exactly
    // one.
    posed_revisions_ = before + sets;
}

void ModelClipPlayer::update() {
    // A one-off clip is advanced and posed whether or not it is in view. At its end it hands back
    // to the earlier clip, or holds its last pose if hold_end_ is set.
    if (once_) {
        if (!finished_) advance(Time::delta_time() * speed);
        if (finished_ && !hold_end_) resume();
        return;
    }
    // A finished clip still goes on from here while its last pose has not been set.
    if (!clip_ || (finished_ && !unposed_)) return;
    bool shown = true;
    if (const ViewVolume* view = main_view(); view && model) {
        // Judged by the size of what the clip moves, which must be seen to move, with a margin
        // for the model's moves still to come in the frame; from the local poses, so that a
        // model not shown costs no world matrix.
        Vector3 place;
        float offset = 0.0f, scale = 1.0f;
        rough_place(*transform(), place, offset, scale);
        // With a reach of 2 and scale 1, and no offset, the radius is 2 * 1.1 + 0.5 = 2.7.
        const float radius = model->reach * scale * 1.1f + 0.5f + offset;
        const float moving = clip_->moving_reach * scale;
        shown = view->shows(place, radius, moving, MeshRenderer::kMotionMinPixels);
        if (!shown) wait_for_view(place, radius, moving, MeshRenderer::kMotionMinPixels);
    }
    if (finished_) {  // ended out of view: its last pose is still to set
        if (shown) pose_at(time_);
        return;
    }
    if (metres_per_loop > 0.0f) {
        // Out of view the wheels stand; back in view they take up the distance from there.
        if (!shown) {
            has_last_position_ = false;
            return;
        }
        const glm::mat4 world = transform()->local_to_world();
        const Vector3 here(world[3]);
        if (has_last_position_) {
            // Only movement along the facing direction counts: sliding sideways turns nothing, and
            // reversing gives a negative distance, which runs the clip backwards.
            const float travelled = glm::dot(here - last_position_, transform()->forward());
            // A jump (the form put somewhere else) is no distance driven.
            if (std::abs(travelled) < 20.0f) advance(travelled / metres_per_loop * clip_->length);
        }
        // Stored after a jump too, so the next frame measures from the new place. The first frame
        // in view only stores the position and moves nothing.
        last_position_ = here;
        has_last_position_ = true;
        return;
    }
    if (shown)
        advance(Time::delta_time() * speed);
    else
        move_time(Time::delta_time() * speed);
}

void ModelClipPlayer::catch_up() {
    // A one-off clip needs no catching up, since update poses it even out of view.
    if (!clip_ || once_) return;
    pose_at(time_);
    // Distance covered before this moment is dropped; the next update measures from here.
    if (metres_per_loop > 0.0f && !finished_) {
        last_position_ = transform()->position();
        has_last_position_ = true;
    }
}

// Builds the parts in the rest pose under a new root and starts no clip. A null model gives just
// the empty root, at its place, so the caller still gets an object.
GameObject* build_model(const std::shared_ptr<const Model>& model, GameObject* parent, const std::string& name,
                        const Vector3& local_position) {
    GameObject* root = GameObject::create(name, parent);
    root->transform()->set_local_position(local_position);
    if (!model) return root;
    std::vector<GameObject*> built;
    std::vector<Ref<GameObject>> parts;
    for (const ModelNode& node : model->nodes) {
        // Parents come before children in model->nodes, so the parent's object has already been
        // built. Parts without a parent go under the new root.
        GameObject* under = node.parent >= 0 ? built[static_cast<size_t>(node.parent)] : root;
        GameObject* part = GameObject::create(node.name, under);
        part->transform()->set_local_position(node.translation);
        part->transform()->set_local_rotation(node.rotation);
        part->transform()->set_local_scale(node.scale);
        if (node.mesh >= 0) {
            auto* renderer = part->add_component<MeshRenderer>();
            renderer->model_mesh = model->meshes[static_cast<size_t>(node.mesh)];
        }
        built.push_back(part);
        // Pushed for every node, with or without a mesh: the player indexes parts by node number,
        // and a skipped entry would make the tracks after it move the wrong parts.
        parts.push_back(part);
    }
    // A model without clips gets no player, and so no update per frame.
    if (!model->clips.empty()) {
        auto* player = root->add_component<ModelClipPlayer>();
        player->model = model;
        player->parts = std::move(parts);
    }
    return root;
}
