#!/usr/bin/env python3
"""Builds the game's models (glTF 2.0: NAME.gltf + NAME.bin) from the readable descriptions in
assets-src/models/*.model. Python 3's standard library only.

A description is a list of lines; '#' starts a comment.

  budget N                          most triangles the model may have (the build fails above)
  colour NAME R G B [A]             a named colour, components 0..1
  node NAME [parent P] [at X Y Z] [turn RX RY RZ]
                                    a part: its pivot at X Y Z in its parent (the model when no
                                    parent), turned by RX RY RZ degrees (roll, then pitch, then
                                    heading). The shapes below it belong to it, in its own axes.
    box   CX CY CZ  SX SY SZ  COLOUR
    taper CX CY CZ  SX SY SZ  TX TZ [DZ]  COLOUR
                                    a box whose top face is TX x TZ of the bottom's size and
                                    moved DZ along Z: cabins, bonnets, noses, wedges (TZ 0)
    cyl   CX CY CZ  D L  AXIS SIDES  COLOUR
                                    a cylinder of diameter D and length L along x, y or z
    cone  CX CY CZ  D L  AXIS SIDES  COLOUR
                                    a cone, its tip at the + end of the axis
    ball  CX CY CZ  SX SY SZ  [AROUND RINGS]  COLOUR
                                    a low-poly ellipsoid of that size (8 faces around, 5 up)
    disc  CX CY CZ  D  AXIS SIDES  COLOUR
                                    a flat polygon facing along AXIS (x, -x, y, ...): hubcaps, eyes
    panel CX CY CZ  SU SV  AXIS  COLOUR
                                    a flat rectangle facing along AXIS, SU x SV across it (the
                                    two other axes in x, y, z order): windows, doors, road paint
  shadow RX RZ                      a soft dark blob on the ground, RX x RZ across
  clip NAME SECONDS [loop]          an animation; its lines follow:
    NODE rot AXIS T:DEG T:DEG ...   turn about the node's own x, y or z at these times
    NODE turn T:RX,RY,RZ ...        turn by these angles (as a node's turn) at these times
    NODE move T:X,Y,Z ...           offset from the node's rest place
    NODE size T:S ...               scale (one factor, or X,Y,Z)
  Every part also gets a far mesh, drawn when the model is small on the screen: rounder shapes
  with fewer sides, and no shapes under FAR_DETAIL metres.

  assemble SECONDS                  adds the clip "assemble": every top part slides, turns and
                                    grows from the model's core into its place (played backwards
                                    it folds the model away)

Models are authored in the game's axes (x right, y up, z forward, metres, the origin on the
ground at the thing's centre). glTF's axes are right-handed with the front along +Z, so its +X
is the model's left: the writer mirrors x (and the winding) and the game's reader mirrors back.
"""

import json
import math
import os
import struct
import sys


class ModelError(Exception):
    pass


# ---- Small vector and quaternion helpers (quaternions as (w, x, y, z)) ----------------------

def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalise(a):
    length = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
    return (0.0, 1.0, 0.0) if length < 1e-9 else scale(a, 1.0 / length)


def quat_axis(axis, degrees):
    half = math.radians(degrees) * 0.5
    s = math.sin(half)
    return (math.cos(half), axis[0] * s, axis[1] * s, axis[2] * s)


def quat_mul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


AXES = {"x": (1.0, 0.0, 0.0), "y": (0.0, 1.0, 0.0), "z": (0.0, 0.0, 1.0)}


def quat_euler(rx, ry, rz):
    # As the game turns things: roll (z) first, then pitch (x), then heading (y).
    return quat_mul(quat_axis(AXES["y"], ry), quat_mul(quat_axis(AXES["x"], rx), quat_axis(AXES["z"], rz)))


# ---- Shapes: flat-faced triangles with one colour each ----------------------------------------

class Mesh:
    def __init__(self):
        self.positions, self.normals, self.colours, self.indices = [], [], [], []

    def triangle(self, a, b, c, colour):
        """One face; wound so that cross(b - a, c - a) points out of the shape."""
        n = cross(sub(b, a), sub(c, a))
        if n == (0.0, 0.0, 0.0):
            return
        n = normalise(n)
        base = len(self.positions)
        for p in (a, b, c):
            self.positions.append(p)
            self.normals.append(n)
            self.colours.append(colour)
        self.indices += [base, base + 1, base + 2]

    def quad(self, a, b, c, d, colour):
        self.triangle(a, b, c, colour)
        self.triangle(a, c, d, colour)

    def triangles(self):
        return len(self.indices) // 3


def outward(mesh, centre, pts, colour):
    """A convex face (a fan over pts), turned to face away from the shape's centre."""
    a, b, c = pts[0], pts[1], pts[2]
    n = cross(sub(b, a), sub(c, a))
    mid = scale(tuple(map(sum, zip(*pts))), 1.0 / len(pts))
    if sum(x * y for x, y in zip(n, sub(mid, centre))) < 0:
        pts = list(reversed(pts))
    for i in range(1, len(pts) - 1):
        mesh.triangle(pts[0], pts[i], pts[i + 1], colour)


def taper(mesh, c, s, tx, tz, dz, colour):
    hx, hy, hz = s[0] / 2, s[1] / 2, s[2] / 2
    bottom = [(c[0] + x * hx, c[1] - hy, c[2] + z * hz) for x, z in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    top = [(c[0] + x * hx * tx, c[1] + hy, c[2] + dz + z * hz * tz) for x, z in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    outward(mesh, c, bottom, colour)
    if tx > 0 and tz > 0:
        outward(mesh, c, top, colour)
    for i in range(4):
        j = (i + 1) % 4
        face = [bottom[i], bottom[j], top[j], top[i]]
        # A wedge's top edge is a line: its sides are triangles.
        unique = []
        for p in face:
            if all(max(abs(p[k] - q[k]) for k in range(3)) > 1e-6 for q in unique):
                unique.append(p)
        if len(unique) >= 3:
            outward(mesh, c, unique, colour)


def axis_frame(axis):
    """Two unit vectors across the axis and the axis itself, right-handed in the game's axes."""
    if axis == "x":
        return (0.0, 1.0, 0.0), (0.0, 0.0, 1.0), (1.0, 0.0, 0.0)
    if axis == "y":
        return (0.0, 0.0, 1.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)
    if axis == "z":
        return (1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)
    raise ModelError("axis must be x, y or z, not " + axis)


def ring(c, u, v, radius, sides, offset):
    out = []
    for i in range(sides):
        a = 2 * math.pi * (i + 0.5) / sides
        out.append(add(offset, add(c, add(scale(u, radius * math.cos(a)), scale(v, radius * math.sin(a))))))
    return out


def cylinder(mesh, c, d, length, axis, sides, colour, tip=False):
    u, v, w = axis_frame(axis)
    low = ring(c, u, v, d / 2, sides, scale(w, -length / 2))
    top_centre = add(c, scale(w, length / 2))
    if tip:
        for i in range(sides):
            outward(mesh, c, [low[i], low[(i + 1) % sides], top_centre], colour)
    else:
        high = ring(c, u, v, d / 2, sides, scale(w, length / 2))
        for i in range(sides):
            j = (i + 1) % sides
            outward(mesh, c, [low[i], low[j], high[j], high[i]], colour)
        outward(mesh, c, high, colour)
    outward(mesh, c, low, colour)


def ball(mesh, c, s, colour, around=8, rings=5):
    def point(i, j):
        lat = math.pi * j / rings - math.pi / 2
        lon = 2 * math.pi * i / around
        return (c[0] + s[0] / 2 * math.cos(lat) * math.cos(lon), c[1] + s[1] / 2 * math.sin(lat),
                c[2] + s[2] / 2 * math.cos(lat) * math.sin(lon))
    for j in range(rings):
        for i in range(around):
            a, b = point(i, j), point(i + 1, j)
            cc, d = point(i + 1, j + 1), point(i, j + 1)
            if j == 0:
                outward(mesh, c, [a, cc, d], colour)
            elif j == rings - 1:
                outward(mesh, c, [a, b, cc], colour)
            else:
                outward(mesh, c, [a, b, cc, d], colour)


def shadow(mesh, rx, rz, sides=12):
    """A disc whose darkness fades from the centre to nothing at the rim (vertex alpha)."""
    centre = (0.0, 0.0, 0.0)
    dark = (0.02, 0.02, 0.04)
    rings = [(0.55, 0.5), (1.0, 0.0)]  # (fraction of the radius, alpha)
    def at(i, f):
        a = 2 * math.pi * i / sides
        return (rx / 2 * f * math.cos(a), 0.0, rz / 2 * f * math.sin(a))
    inner_alpha = 0.6
    for i in range(sides):
        j = (i + 1) % sides
        # Facing up: wound so that cross points to +y.
        p, q = at(i, rings[0][0]), at(j, rings[0][0])
        tri = [(centre, inner_alpha), (q, rings[0][1]), (p, rings[0][1])]
        emit_faded(mesh, tri, dark)
        r, s = at(i, rings[1][0]), at(j, rings[1][0])
        emit_faded(mesh, [(p, rings[0][1]), (q, rings[0][1]), (s, rings[1][1])], dark)
        emit_faded(mesh, [(p, rings[0][1]), (s, rings[1][1]), (r, rings[1][1])], dark)


def emit_faded(mesh, corners, rgb):
    (a, _), (b, _), (c, _) = corners
    n = normalise(cross(sub(b, a), sub(c, a)))
    if n[1] < 0:
        corners = [corners[0], corners[2], corners[1]]
    base = len(mesh.positions)
    for p, alpha in corners:
        mesh.positions.append(p)
        mesh.normals.append((0.0, 1.0, 0.0))
        mesh.colours.append((rgb[0], rgb[1], rgb[2], alpha))
    mesh.indices += [base, base + 1, base + 2]


# ---- The description ----------------------------------------------------------------------------

class Node:
    def __init__(self, name, parent, at, turn):
        self.name, self.parent, self.at, self.turn = name, parent, at, turn
        self.rotation = quat_euler(*turn)
        self.mesh = Mesh()
        self.far = Mesh()  # drawn when the model is small on the screen
        self.see_through = False


class Model:
    def __init__(self, name):
        self.name = name
        self.budget = None
        self.colours = {}
        self.nodes = []
        self.clips = []  # (name, seconds, loop, [(node, path, [(t, value)])])
        self.assemble = None

    def node(self, name):
        for n in self.nodes:
            if n.name == name:
                return n
        raise ModelError("no node named " + name)

    def triangles(self):
        return sum(n.mesh.triangles() for n in self.nodes)


def numbers(words, count, where):
    if len(words) < count:
        raise ModelError(where + ": expected %d numbers" % count)
    try:
        return [float(w) for w in words[:count]]
    except ValueError:
        raise ModelError(where + ": not a number in " + " ".join(words[:count]))


# Parts smaller than this (metres, their largest size) are left out of the far mesh.
FAR_DETAIL = 0.25


def build_shape(mesh, head, rest, colour, far, where):
    """One shape of a node into mesh; far: the coarse version drawn when the model is small
    on the screen (fewer sides, no small details)."""
    c = tuple(numbers(rest, 3, where))
    if head in ("box", "taper"):
        s = numbers(rest[3:], 3, where)
        if far and max(s) < FAR_DETAIL:
            return
        t = numbers(rest[6:-1], len(rest) - 7, where) if head == "taper" else [1.0, 1.0]
        taper(mesh, c, s, t[0], t[1], t[2] if len(t) > 2 else 0.0, colour)
    elif head in ("cyl", "cone"):
        d, length = numbers(rest[3:], 2, where)
        sides = int(rest[6])
        if far and max(d, length) < FAR_DETAIL:
            return
        # Six sides at the least: a wheel seen small still reads round, not square.
        cylinder(mesh, c, d, length, rest[5], min(sides, max(6, sides // 2)) if far else sides, colour, tip=head == "cone")
    elif head == "panel":
        su, sv = numbers(rest[3:], 2, where)
        if far and max(su, sv) < FAR_DETAIL:
            return
        axis = rest[5]
        k = "xyz".index(axis.lstrip("-"))
        u, v = [i for i in range(3) if i != k]
        sign = -1.0 if axis.startswith("-") else 1.0
        corners = []
        for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = list(c)
            p[u] += a * su / 2
            p[v] += b * sv / 2
            corners.append(tuple(p))
        behind = list(c)
        behind[k] -= sign
        outward(mesh, tuple(behind), corners, colour)
    elif head == "disc":
        d = numbers(rest[3:], 1, where)[0]
        if far:
            return
        axis = rest[4]
        u, v, w = axis_frame(axis.lstrip("-"))
        facing = scale(w, -1.0 if axis.startswith("-") else 1.0)
        outward(mesh, sub(c, facing), ring(c, u, v, d / 2, int(rest[5]), (0.0, 0.0, 0.0)), colour)
    else:
        size = numbers(rest[3:], 3, where)
        detail = [int(x) for x in numbers(rest[6:-1], len(rest) - 7, where)] or [8, 5]
        if far:
            detail = [max(4, detail[0] // 2), max(2, detail[1] // 2 + 1)]
        ball(mesh, c, size, colour, *detail)


def parse(name, text):
    model = Model(name)
    current = None
    clip = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        where = "%s.model:%d" % (name, number)
        head, rest = words[0], words[1:]
        indented = raw[:1].isspace()
        try:
            if head == "budget":
                model.budget = int(rest[0])
            elif head == "colour":
                values = numbers(rest[1:], 3, where) + ([float(rest[4])] if len(rest) > 4 else [1.0])
                model.colours[rest[0]] = tuple(values)
            elif head == "node":
                parent, at, turn = None, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0)
                i = 1
                while i < len(rest):
                    if rest[i] == "parent":
                        parent = model.node(rest[i + 1])
                        i += 2
                    elif rest[i] == "at":
                        at = tuple(numbers(rest[i + 1:], 3, where))
                        i += 4
                    elif rest[i] == "turn":
                        turn = tuple(numbers(rest[i + 1:], 3, where))
                        i += 4
                    else:
                        raise ModelError(where + ": unknown word " + rest[i])
                if any(n.name == rest[0] for n in model.nodes):
                    raise ModelError(where + ": a second node named " + rest[0])
                current = Node(rest[0], parent, at, turn)
                model.nodes.append(current)
                clip = None
            elif head in ("box", "taper", "cyl", "cone", "ball", "disc", "panel"):
                if current is None or not indented:
                    raise ModelError(where + ": a shape belongs under a node")
                colour = model.colours.get(rest[-1])
                if colour is None:
                    raise ModelError(where + ": no colour named " + rest[-1])
                build_shape(current.mesh, head, rest, colour, False, where)
                build_shape(current.far, head, rest, colour, True, where)
                if colour[3] < 1.0:
                    current.see_through = True
            elif head == "shadow":
                rx, rz = numbers(rest, 2, where)
                node = Node("shadow", None, (0.0, 0.08, 0.0), (0.0, 0.0, 0.0))
                shadow(node.mesh, rx, rz)
                shadow(node.far, rx, rz, sides=8)
                node.see_through = True
                model.nodes.append(node)
                current = None
            elif head == "clip":
                clip = (rest[0], float(rest[1]), len(rest) > 2 and rest[2] == "loop", [])
                model.clips.append(clip)
                current = None
            elif head == "assemble":
                model.assemble = float(rest[0])
            elif clip is not None and indented:
                node = model.node(head)
                path = rest[0]
                keys = []
                if path == "rot":
                    axis = AXES.get(rest[1])
                    if axis is None:
                        raise ModelError(where + ": turn about x, y or z")
                    for key in rest[2:]:
                        t, deg = key.split(":")
                        keys.append((float(t), quat_mul(node.rotation, quat_axis(axis, float(deg)))))
                    clip[3].append((node, "rotation", keys))
                elif path == "turn":
                    for key in rest[1:]:
                        t, value = key.split(":")
                        v = [float(x) for x in value.split(",")]
                        if len(v) != 3:
                            raise ModelError(where + ": turn takes RX,RY,RZ")
                        keys.append((float(t), quat_mul(node.rotation, quat_euler(*v))))
                    clip[3].append((node, "rotation", keys))
                elif path in ("move", "size"):
                    for key in rest[1:]:
                        t, value = key.split(":")
                        v = [float(x) for x in value.split(",")]
                        if path == "move":
                            if len(v) != 3:
                                raise ModelError(where + ": move takes X,Y,Z")
                            keys.append((float(t), add(node.at, tuple(v))))
                        else:
                            keys.append((float(t), tuple(v * 3 if len(v) == 1 else v)))
                    clip[3].append((node, "translation" if path == "move" else "scale", keys))
                else:
                    raise ModelError(where + ": rot, turn, move or size, not " + path)
                times = [t for t, _ in keys]
                if not times or times != sorted(times) or times[0] < 0 or times[-1] > clip[1] + 1e-6:
                    raise ModelError(where + ": key times must rise within the clip")
            else:
                raise ModelError(where + ": cannot read '" + line + "'")
        except (IndexError, ValueError) as e:
            raise ModelError(where + ": " + str(e) + " in '" + line + "'")
    if model.assemble:
        add_assemble(model)
    if model.budget is not None and model.triangles() > model.budget:
        raise ModelError("%s: %d triangles, over its budget of %d" % (name, model.triangles(), model.budget))
    return model


def add_assemble(model):
    """Every part starts small and turned, at the core (a top part) or at its parent's pivot,
    and reaches its place in turn."""
    parts = [n for n in model.nodes if n.mesh.triangles() and n.name != "shadow"]
    if not parts:
        return
    seconds = model.assemble
    # The core every form folds into and builds from: a car's middle, so that a robot folding
    # away and a car building up meet in one place.
    core = (0.0, 0.7, 0.0)
    tracks = []
    # Lower parts first: the new form builds up from the ground.
    order = sorted(parts, key=lambda n: (n.parent is not None, n.at[1], abs(n.at[0]), n.at[2]))
    for i, node in enumerate(order):
        begin = seconds * 0.45 * i / max(len(order) - 1, 1)
        end = min(seconds, begin + seconds * 0.55)
        origin = core if node.parent is None else (0.0, 0.0, 0.0)
        start_at = add(origin, scale(sub(node.at, origin), 0.2))
        axis = AXES["xzy"[i % 3]]
        turn = 150.0 if i % 2 == 0 else -120.0
        middle = (begin + end) / 2
        tracks.append((node, "translation", [(0.0, start_at), (begin, start_at), (end, node.at)]))
        tracks.append((node, "rotation", [(0.0, quat_mul(node.rotation, quat_axis(axis, turn))),
                                          (begin, quat_mul(node.rotation, quat_axis(axis, turn))),
                                          (middle, quat_mul(node.rotation, quat_axis(axis, turn * 0.4))),
                                          (end, node.rotation)]))
        small = (0.45, 0.45, 0.45) if node.parent is None else (0.6, 0.6, 0.6)
        tracks.append((node, "scale", [(0.0, small), (begin, small), (end, (1.0, 1.0, 1.0))]))
    for node, path, keys in tracks:
        cleaned = []
        for t, v in keys:
            if cleaned and t <= cleaned[-1][0] + 1e-6:
                cleaned[-1] = (t, v)
            else:
                cleaned.append((t, v))
        keys[:] = cleaned
    model.clips.append(("assemble", seconds, False, tracks))


# ---- glTF writer ----------------------------------------------------------------------------------

def mirror_point(p):
    return (-p[0], p[1], p[2])


def mirror_quat(q):  # (w, x, y, z) -> glTF's (x, y, z, w), mirrored in x
    return [q[1], -q[2], -q[3], q[0]]


class Writer:
    def __init__(self):
        self.blob = bytearray()
        self.views, self.accessors = [], []

    def _view(self, data, target=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        view = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.blob += data
        self.views.append(view)
        return len(self.views) - 1

    def floats(self, rows, kind, target=None, bounds=False):
        width = len(rows[0])
        data = struct.pack("<%df" % (len(rows) * width), *[x for row in rows for x in row])
        accessor = {"bufferView": self._view(data, target), "componentType": 5126, "count": len(rows), "type": kind}
        if bounds:
            accessor["min"] = [min(r[i] for r in rows) for i in range(width)]
            accessor["max"] = [max(r[i] for r in rows) for i in range(width)]
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def indices(self, values):
        big = max(values) > 65535
        data = struct.pack("<%d%s" % (len(values), "I" if big else "H"), *values)
        self.accessors.append({"bufferView": self._view(data, 34963), "componentType": 5125 if big else 5123,
                               "count": len(values), "type": "SCALAR"})
        return len(self.accessors) - 1


def write(model, folder):
    w = Writer()
    nodes, meshes = [], []
    index = {n.name: i for i, n in enumerate(model.nodes)}
    for n in model.nodes:
        entry = {"name": n.name}
        if n.at != (0.0, 0.0, 0.0):
            entry["translation"] = list(mirror_point(n.at))
        if n.rotation != (1.0, 0.0, 0.0, 0.0):
            entry["rotation"] = mirror_quat(n.rotation)
        children = [index[c.name] for c in model.nodes if c.parent is n]
        if children:
            entry["children"] = children
        def primitive_of(m):
            tris = m.indices
            # Mirroring turns the winding inside out: swap two corners of every triangle.
            flipped = []
            for t in range(0, len(tris), 3):
                flipped += [tris[t], tris[t + 2], tris[t + 1]]
            primitive = {
                "attributes": {
                    "POSITION": w.floats([mirror_point(p) for p in m.positions], "VEC3", 34962, bounds=True),
                    "NORMAL": w.floats([mirror_point(p) for p in m.normals], "VEC3", 34962),
                    "COLOR_0": w.floats([c if len(c) == 4 else c + (1.0,) for c in m.colours], "VEC4", 34962),
                },
                "indices": w.indices(flipped),
                "material": 1 if n.see_through else 0,
            }
            return primitive
        if n.mesh.triangles():
            meshes.append({"name": n.name, "primitives": [primitive_of(n.mesh)]})
            entry["mesh"] = len(meshes) - 1
            # The coarse version: a mesh of its own, named by the part's extras.
            if n.far.triangles() and n.far.triangles() < n.mesh.triangles():
                meshes.append({"name": n.name + " far", "primitives": [primitive_of(n.far)]})
                entry["extras"] = {"far_mesh": len(meshes) - 1}
        nodes.append(entry)
    animations = []
    for name, seconds, loop, tracks in model.clips:
        samplers, channels = [], []
        for node, path, keys in tracks:
            times = [t for t, _ in keys]
            if path == "rotation":
                values = [mirror_quat(v) for _, v in keys]
            elif path == "translation":
                values = [mirror_point(v) for _, v in keys]
            else:
                values = [v for _, v in keys]
            samplers.append({"input": w.floats([[t] for t in times], "SCALAR", bounds=True),
                             "output": w.floats(values, "VEC4" if path == "rotation" else "VEC3"),
                             "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": index[node.name], "path": path}})
        animations.append({"name": name, "samplers": samplers, "channels": channels,
                           "extras": {"seconds": seconds, "loop": loop}})
    roots = [index[n.name] for n in model.nodes if n.parent is None]
    doc = {
        "asset": {"version": "2.0", "generator": "shiftbot tools/make_models.py"},
        "scene": 0,
        "scenes": [{"name": model.name, "nodes": roots}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": [
            {"name": "painted", "pbrMetallicRoughness": {"metallicFactor": 0.0, "roughnessFactor": 0.8}},
            {"name": "faded", "alphaMode": "BLEND", "pbrMetallicRoughness": {"metallicFactor": 0.0}},
        ],
        "buffers": [{"uri": model.name + ".bin", "byteLength": len(w.blob)}],
        "bufferViews": w.views,
        "accessors": w.accessors,
    }
    if animations:
        doc["animations"] = animations
    with open(os.path.join(folder, model.name + ".bin"), "wb") as f:
        f.write(w.blob)
    with open(os.path.join(folder, model.name + ".gltf"), "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


def main(argv):
    if len(argv) != 3:
        print("usage: make_models.py SOURCE_FOLDER OUTPUT_FOLDER", file=sys.stderr)
        return 2
    source, output = argv[1], argv[2]
    os.makedirs(output, exist_ok=True)
    failed = False
    for file in sorted(os.listdir(source)):
        if not file.endswith(".model"):
            continue
        name = file[:-len(".model")]
        try:
            with open(os.path.join(source, file)) as f:
                model = parse(name, f.read())
            write(model, output)
            far = sum(min(n.far.triangles(), n.mesh.triangles()) for n in model.nodes)
            print("%-14s %5d triangles (%4d far), %2d parts, clips: %s" % (
                name, model.triangles(), far, len(model.nodes), " ".join(c[0] for c in model.clips) or "-"))
        except ModelError as e:
            print("make_models: " + str(e), file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
