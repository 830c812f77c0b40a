#!/usr/bin/env python3
"""Small scene-format models for the tests of the scene-file import, all made here from code:

  arm.gltf + arm.bin   a skinned two-bone arm, 1.6 m tall, with one animation "Wave" (the upper
                       bone turns 90 degrees about z in one second); normals and UVs
  arm.glb, arm.vrm     the same arm as binary glTF; the .vrm one declares the VRM extension
  prop.glb             two meshes placed by their nodes, one with an embedded PNG texture, one with
                       a half-transparent emissive colour
  balloon.gltf         a quad with the material "VururFukidashiMaterial"
  crate.obj + .mtl     a cube of six quads without normals, textured by crate.png beside it
  escape.obj + .mtl    a triangle whose material names textures outside its folder
  chain.glb            a 60-bone chain with an animation "Bend" (every bone turns 3 degrees)
  doll.pmx             a PMX character: two bones, two materials, the textured one on its front

usage: scenegen.py OUTPUT_FOLDER
"""
import json
import math
import os
import struct
import sys
import zlib


def png(width, height, rgba):
    """An RGBA PNG from rows of (r, g, b, a) tuples, top row first."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rgba)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# Four texels: red, green over blue, white.
CHECKER = png(2, 2, [[(255, 0, 0, 255), (0, 255, 0, 255)], [(0, 0, 255, 255), (255, 255, 255, 255)]])


class Gltf:
    """A glTF 2.0 document with one binary buffer, built accessor by accessor."""

    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "scenegen"}, "scene": 0,
                    "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "buffers": [],
                    "bufferViews": [], "accessors": [], "materials": []}
        self.blob = bytearray()

    def view(self, data, target=None):
        while len(self.blob) % 4:
            self.blob.append(0)
        v = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.blob += data
        self.doc["bufferViews"].append(v)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, component=5126, target=None):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        fmt = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[component]
        flat = [x for v in values for x in (v if isinstance(v, (list, tuple)) else [v])]
        a = {"bufferView": self.view(struct.pack("<%d%s" % (len(flat), fmt), *flat), target),
             "componentType": component, "count": len(values), "type": kind}
        if kind == "VEC3" and component == 5126:
            a["min"] = [min(v[i] for v in values) for i in range(3)]
            a["max"] = [max(v[i] for v in values) for i in range(3)]
        if kind == "SCALAR" and component == 5126:
            a["min"], a["max"] = [min(values)], [max(values)]
        self.doc["accessors"].append(a)
        return len(self.doc["accessors"]) - 1

    def material(self, name, colour=(1, 1, 1, 1), texture=None, emissive=None, blend=False):
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(colour),
                                                    "metallicFactor": 0.0}}
        if texture is not None:
            m["pbrMetallicRoughness"]["baseColorTexture"] = {"index": texture}
        if emissive:
            m["emissiveFactor"] = list(emissive)
        if blend:
            m["alphaMode"] = "BLEND"
        self.doc["materials"].append(m)
        return len(self.doc["materials"]) - 1

    def embedded_texture(self, data):
        self.doc.setdefault("images", []).append(
            {"bufferView": self.view(data), "mimeType": "image/png"})
        self.doc.setdefault("textures", []).append({"source": len(self.doc["images"]) - 1})
        return len(self.doc["textures"]) - 1

    def mesh(self, name, positions, triangles, material, normals=None, uvs=None, joints=None,
             weights=None):
        attributes = {"POSITION": self.accessor(positions, "VEC3", target=34962)}
        if normals:
            attributes["NORMAL"] = self.accessor(normals, "VEC3", target=34962)
        if uvs:
            attributes["TEXCOORD_0"] = self.accessor(uvs, "VEC2", target=34962)
        if joints:
            attributes["JOINTS_0"] = self.accessor(joints, "VEC4", 5123, 34962)
            attributes["WEIGHTS_0"] = self.accessor(weights, "VEC4", target=34962)
        indices = self.accessor([i for t in triangles for i in t], "SCALAR", 5125, 34963)
        self.doc["meshes"].append({"name": name, "primitives": [
            {"attributes": attributes, "indices": indices, "material": material}]})
        return len(self.doc["meshes"]) - 1

    def node(self, node, root=True):
        self.doc["nodes"].append(node)
        index = len(self.doc["nodes"]) - 1
        if root:
            self.doc["scenes"][0]["nodes"].append(index)
        return index

    def write_gltf(self, folder, name):
        self.doc["buffers"] = [{"uri": name + ".bin", "byteLength": len(self.blob)}]
        with open(os.path.join(folder, name + ".bin"), "wb") as f:
            f.write(self.blob)
        with open(os.path.join(folder, name + ".gltf"), "w") as f:
            json.dump(self.doc, f, indent=1)

    def write_glb(self, path):
        while len(self.blob) % 4:
            self.blob.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.blob)}]
        text = json.dumps(self.doc).encode()
        text += b" " * ((4 - len(text) % 4) % 4)
        body = (struct.pack("<II", len(text), 0x4E4F534A) + text
                + struct.pack("<II", len(self.blob), 0x004E4942) + bytes(self.blob))
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)


def column(rings, half, bone_of_ring):
    """A square column along +y: rings of four vertices at the given heights, side quads as
    triangles facing outwards (counter-clockwise seen from outside), normals pointing outwards.
    bone_of_ring(r) gives ([joints], [weights]) of ring r."""
    corners = [(-half, -half), (half, -half), (half, half), (-half, half)]
    positions, normals, uvs, joints, weights, triangles = [], [], [], [], [], []
    for r, y in enumerate(rings):
        j, w = bone_of_ring(r)
        for k, (x, z) in enumerate(corners):
            positions.append((x, y, z))
            n = math.hypot(x, z)
            normals.append((x / n, 0.0, z / n))
            uvs.append((k / 4.0, 1.0 - r / (len(rings) - 1)))
            joints.append(tuple(j))
            weights.append(tuple(w))
    for r in range(len(rings) - 1):
        for k in range(4):
            a, b = r * 4 + k, r * 4 + (k + 1) % 4
            c, d = a + 4, b + 4
            # Seen from outside (x, z on a counter-clockwise square seen from +y) this turns
            # counter-clockwise.
            triangles += [(a, d, b), (a, c, d)]
    return positions, normals, uvs, joints, weights, triangles


def arm():
    g = Gltf()
    mat = g.material("Skin", (0.9, 0.7, 0.5, 1.0))
    rings = [0.0, 0.4, 0.8, 1.2, 1.6]

    def bones(r):
        if r < 2:
            return [0, 0, 0, 0], [1, 0, 0, 0]
        if r == 2:
            return [0, 1, 0, 0], [0.5, 0.5, 0, 0]
        return [1, 0, 0, 0], [1, 0, 0, 0]

    p, n, uv, j, w, t = column(rings, 0.1, bones)
    mesh = g.mesh("Arm", p, t, mat, n, uv, j, w)
    # Nodes: 0 the mesh, 1 the root bone at the origin, 2 the upper bone at the joint.
    g.node({"name": "ArmMesh", "mesh": mesh, "skin": 0})
    g.node({"name": "Shoulder", "children": [2]})
    g.node({"name": "Elbow", "translation": [0, 0.8, 0]}, root=False)
    ibm = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
           [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.8, 0, 1]]
    g.doc["skins"] = [{"joints": [1, 2], "skeleton": 1,
                       "inverseBindMatrices": g.accessor(ibm, "MAT4")}]
    times = g.accessor([0.0, 0.5, 1.0], "SCALAR")

    def about_z(degrees):
        h = math.radians(degrees) / 2
        return (0.0, 0.0, math.sin(h), math.cos(h))

    rotations = g.accessor([about_z(0), about_z(45), about_z(90)], "VEC4")
    g.doc["animations"] = [{"name": "Wave", "samplers": [
        {"input": times, "output": rotations, "interpolation": "LINEAR"}],
        "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}]}]
    return g


def prop():
    g = Gltf()
    texture = g.embedded_texture(CHECKER)
    wood = g.material("Wood", (1, 1, 1, 1), texture=texture)
    glass = g.material("Glass", (0.2, 0.4, 1.0, 0.5), emissive=(0.0, 0.6, 0.3), blend=True)
    quad = [(-0.5, 0, 0), (0.5, 0, 0), (0.5, 1, 0), (-0.5, 1, 0)]
    uvs = [(0, 1), (1, 1), (1, 0), (0, 0)]
    normals = [(0, 0, 1)] * 4
    board = g.mesh("Board", quad, [(0, 1, 2), (0, 2, 3)], wood, normals, uvs)
    pane = g.mesh("Pane", quad, [(0, 1, 2), (0, 2, 3)], glass, normals, uvs)
    g.node({"name": "Board", "mesh": board, "translation": [-1, 0, 0]})
    g.node({"name": "Pane", "mesh": pane, "translation": [1, 0, 0], "scale": [2, 2, 2]})
    return g


def balloon():
    g = Gltf()
    m = g.material("VururFukidashiMaterial", (1, 1, 1, 1))
    quad = [(-0.5, 0, 0), (0.5, 0, 0), (0.5, 1, 0), (-0.5, 1, 0)]
    mesh = g.mesh("Balloon", quad, [(0, 1, 2), (0, 2, 3)], m, [(0, 0, 1)] * 4,
                  [(0, 1), (1, 1), (1, 0), (0, 0)])
    g.node({"name": "Balloon", "mesh": mesh})
    return g


def chain(bones=60):
    """A column of `bones` segments, each ring weighted to its own bone; every bone a child of the
    one below, 0.05 m apart."""
    g = Gltf()
    mat = g.material("Chain", (0.4, 0.8, 0.4, 1.0))
    step = 0.05
    rings = [i * step for i in range(bones + 1)]
    p, n, uv, j, w, t = column(rings, 0.05, lambda r: ([min(r, bones - 1), 0, 0, 0], [1, 0, 0, 0]))
    mesh = g.mesh("Chain", p, t, mat, n, uv, j, w)
    g.node({"name": "ChainMesh", "mesh": mesh, "skin": 0})
    first = len(g.doc["nodes"])
    for b in range(bones):
        node = {"name": "Bone%02d" % b}
        if b > 0:
            node["translation"] = [0, step, 0]
        if b + 1 < bones:
            node["children"] = [first + b + 1]
        g.node(node, root=(b == 0))
    ibm = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -b * step, 0, 1] for b in range(bones)]
    g.doc["skins"] = [{"joints": list(range(first, first + bones)), "skeleton": first,
                       "inverseBindMatrices": g.accessor(ibm, "MAT4")}]
    times = g.accessor([0.0, 1.0], "SCALAR")
    h = math.radians(3) / 2
    rotations = g.accessor([(0, 0, 0, 1), (0, 0, math.sin(h), math.cos(h))], "VEC4")
    g.doc["animations"] = [{"name": "Bend", "samplers": [
        {"input": times, "output": rotations, "interpolation": "LINEAR"}],
        "channels": [{"sampler": 0, "target": {"node": first + b, "path": "rotation"}}
                     for b in range(bones)]}]
    return g


CRATE_OBJ = """# a cube of six quads, 1 m wide, standing on the ground
mtllib crate.mtl
v -0.5 0 -0.5
v 0.5 0 -0.5
v 0.5 1 -0.5
v -0.5 1 -0.5
v -0.5 0 0.5
v 0.5 0 0.5
v 0.5 1 0.5
v -0.5 1 0.5
vt 0 0
vt 1 0
vt 1 1
vt 0 1
usemtl Crate
f 1/1 4/4 3/3 2/2
f 5/1 6/2 7/3 8/4
f 1/1 5/2 8/3 4/4
f 2/1 3/4 7/3 6/2
f 4/1 8/2 7/3 3/4
f 1/1 2/2 6/3 5/4
"""

CRATE_MTL = """newmtl Crate
Kd 0.8 0.6 0.4
d 1.0
Ke 0.25 0.1 0.0
map_Kd crate.png
"""

ESCAPE_OBJ = """mtllib escape.mtl
v 0 0 0
v 1 0 0
v 0 1 0
usemtl Up
f 1 2 3
usemtl Absolute
f 1 3 2
"""

ESCAPE_MTL = """newmtl Up
Kd 1 1 1
map_Kd ../outside.png
newmtl Absolute
Kd 1 1 1
map_Kd /tmp/outside.png
"""


def pmx_text(s):
    data = s.encode("utf-16-le")
    return struct.pack("<i", len(data)) + data


def doll():
    """A PMX 2.0 character: a column of two bones (1 MMD unit = 8 cm, 20 units tall), a body
    material and a textured face material."""
    out = bytearray(b"PMX " + struct.pack("<f", 2.0) + bytes([8, 0, 0, 4, 4, 4, 4, 4, 4]))
    out += pmx_text("Doll") + pmx_text("Doll") + pmx_text("") + pmx_text("")
    rings = [0.0, 5.0, 10.0, 15.0, 20.0]
    corners = [(-1.0, -1.0), (1.0, -1.0), (1.0, 1.0), (-1.0, 1.0)]
    vertices = []
    for r, y in enumerate(rings):
        for k, (x, z) in enumerate(corners):
            n = math.hypot(x, z)
            bone = 0 if r < 2 else 1
            vertices.append(((x, y, z), (x / n, 0, z / n), (k / 4.0, r / 4.0), bone))
    out += struct.pack("<i", len(vertices))
    for p, n, uv, bone in vertices:
        out += struct.pack("<3f3f2f", *p, *n, *uv) + bytes([0]) + struct.pack("<i", bone)
        out += struct.pack("<f", 1.0)
    # Left-handed with clockwise fronts, as the format draws them: seen from outside, a, d, b
    # turns clockwise once z points away from the viewer.
    # The face is the side at -z: the front of an MMD character, which looks towards -z.
    body, face = [], []
    for r in range(len(rings) - 1):
        for k in range(4):
            a, b = r * 4 + k, r * 4 + (k + 1) % 4
            c, d = a + 4, b + 4
            (face if k == 0 else body).extend([(a, d, b), (a, c, d)])
    triangles = body + face
    out += struct.pack("<i", len(triangles) * 3)
    for t in body + face:
        out += struct.pack("<3i", *t)
    out += struct.pack("<i", 1) + pmx_text("face.png")
    out += struct.pack("<i", 2)
    for name, colour, texture, faces in (("Body", (0.2, 0.3, 0.9, 1.0), -1, body),
                                         ("Face", (1.0, 1.0, 1.0, 1.0), 0, face)):
        out += pmx_text(name) + pmx_text(name)
        out += struct.pack("<4f3ff3f", *colour, 0, 0, 0, 5.0, 0.3, 0.3, 0.3)
        out += bytes([0]) + struct.pack("<4ff", 0, 0, 0, 1, 1.0)
        out += struct.pack("<ii", texture, -1) + bytes([0, 1, 0])
        out += pmx_text("") + struct.pack("<i", len(faces) * 3)
    out += struct.pack("<i", 2)
    for name, position, parent in (("Root", (0, 0, 0), -1), ("Neck", (0, 10, 0), 0)):
        out += pmx_text(name) + pmx_text(name) + struct.pack("<3fii", *position, parent, 0)
        out += struct.pack("<H", 0x0002 | 0x0008 | 0x0010) + struct.pack("<3f", 0, 5, 0)
    out += struct.pack("<i", 0)  # morphs
    out += struct.pack("<i", 0)  # display frames
    out += struct.pack("<i", 0)  # rigid bodies
    out += struct.pack("<i", 0)  # joints
    return bytes(out)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    arm().write_gltf(folder, "arm")
    arm().write_glb(os.path.join(folder, "arm.glb"))
    vrm = arm()
    vrm.doc["extensionsUsed"] = ["VRM"]
    vrm.doc["extensions"] = {"VRM": {"meta": {"title": "Arm"}}}
    vrm.write_glb(os.path.join(folder, "arm.vrm"))
    prop().write_glb(os.path.join(folder, "prop.glb"))
    balloon().write_gltf(folder, "balloon")
    chain().write_glb(os.path.join(folder, "chain.glb"))
    files = {"crate.obj": CRATE_OBJ, "crate.mtl": CRATE_MTL, "escape.obj": ESCAPE_OBJ,
             "escape.mtl": ESCAPE_MTL}
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    with open(os.path.join(folder, "crate.png"), "wb") as f:
        f.write(CHECKER)
    with open(os.path.join(folder, "face.png"), "wb") as f:
        f.write(CHECKER)
    with open(os.path.join(folder, "doll.pmx"), "wb") as f:
        f.write(doll())


if __name__ == "__main__":
    main()
