#!/usr/bin/env python3
"""Writes the camera, manipulator and axis models of the DoNotTouch folder.

    python3 tools/mrmqo/generate_models.py [OUTPUT_FOLDER]   (default: DoNotTouch)

The models are plain MQO text. Each manipulator holds exactly four materials in handle order
(x, y, z, then the free handle) and every face of a handle uses its handle's material: the editor
tells handles apart by the material index of the face under the cursor. Sizes are in scene units;
the editor draws the manipulators at 1.25 times these sizes.

Faces are wound as the modeller writes them: the cross product (p0 - p1) x (p0 - p2) of a face's
first three corners points into the solid.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from meshgen import add, box, cross, dot, mul, sub  # noqa: E402

RED = (1.0, 0.0, 0.0, 1.0)
GREEN = (0.0, 1.0, 0.0, 1.0)
BLUE = (0.0, 0.0, 1.0, 1.0)
YELLOW = (1.0, 1.0, 0.0, 1.0)


class Mesh:
    def __init__(self):
        self.vertices = []
        self.faces = []  # (material, [indices])

    def vertex(self, p):
        self.vertices.append(p)
        return len(self.vertices) - 1

    def face(self, material, indices, inside):
        """Adds a face, ordered so that its reader normal points towards `inside`."""
        p = [self.vertices[i] for i in indices]
        normal = cross(sub(p[0], p[1]), sub(p[0], p[2]))
        centre = mul(p[0], 1.0 / len(p))
        for q in p[1:]:
            centre = add(centre, mul(q, 1.0 / len(p)))
        if dot(normal, sub(inside, centre)) < 0:
            indices = list(reversed(indices))
        self.faces.append((material, list(indices)))

    def line(self, material, a, b):
        self.faces.append((material, [self.vertex(a), self.vertex(b)]))


def frame(axis):
    """Two unit vectors perpendicular to a unit axis and to each other."""
    helper = (0.0, 1.0, 0.0) if abs(axis[1]) < 0.9 else (1.0, 0.0, 0.0)
    u = cross(axis, helper)
    u = mul(u, 1.0 / math.sqrt(dot(u, u)))
    v = cross(axis, u)
    return u, v


def prism(mesh, material, start, axis, length, radius, sides=8):
    """A closed tube of `sides` sides from start along axis."""
    u, v = frame(axis)
    end = add(start, mul(axis, length))
    ring0, ring1 = [], []
    for k in range(sides):
        a = 2 * math.pi * k / sides
        offset = add(mul(u, radius * math.cos(a)), mul(v, radius * math.sin(a)))
        ring0.append(mesh.vertex(add(start, offset)))
        ring1.append(mesh.vertex(add(end, offset)))
    inside = add(start, mul(axis, length / 2))
    for k in range(sides):
        n = (k + 1) % sides
        mesh.face(material, [ring0[k], ring0[n], ring1[n], ring1[k]], inside)
    for ring in (ring0, ring1):
        for k in range(1, sides - 1):
            mesh.face(material, [ring[0], ring[k], ring[k + 1]], inside)


def cone(mesh, material, base, axis, length, radius, sides=12):
    u, v = frame(axis)
    apex = mesh.vertex(add(base, mul(axis, length)))
    ring = []
    for k in range(sides):
        a = 2 * math.pi * k / sides
        ring.append(mesh.vertex(add(base, add(mul(u, radius * math.cos(a)),
                                               mul(v, radius * math.sin(a))))))
    inside = add(base, mul(axis, length / 4))
    for k in range(sides):
        mesh.face(material, [ring[k], ring[(k + 1) % sides], apex], inside)
    for k in range(1, sides - 1):
        mesh.face(material, [ring[0], ring[k], ring[k + 1]], inside)


def torus(mesh, material, axis, major, minor, segments=48, sides=6):
    """A ring around `axis` through the origin."""
    u, v = frame(axis)
    rings = []
    centres = []
    for s in range(segments):
        a = 2 * math.pi * s / segments
        radial = add(mul(u, math.cos(a)), mul(v, math.sin(a)))
        centre = mul(radial, major)
        centres.append(centre)
        ring = []
        for k in range(sides):
            b = 2 * math.pi * k / sides
            ring.append(mesh.vertex(add(centre, add(mul(radial, minor * math.cos(b)),
                                                    mul(axis, minor * math.sin(b))))))
        rings.append(ring)
    for s in range(segments):
        t = (s + 1) % segments
        inside = mul(add(centres[s], centres[t]), 0.5)
        for k in range(sides):
            n = (k + 1) % sides
            mesh.face(material, [rings[s][k], rings[s][n], rings[t][n], rings[t][k]], inside)


def sphere(mesh, material, centre, radius, stacks=8, slices=12):
    top = mesh.vertex(add(centre, (0.0, radius, 0.0)))
    bottom = mesh.vertex(add(centre, (0.0, -radius, 0.0)))
    rows = []
    for i in range(1, stacks):
        phi = math.pi * i / stacks
        row = []
        for j in range(slices):
            theta = 2 * math.pi * j / slices
            row.append(mesh.vertex(add(centre, (radius * math.sin(phi) * math.cos(theta),
                                                 radius * math.cos(phi),
                                                 radius * math.sin(phi) * math.sin(theta)))))
        rows.append(row)
    for j in range(slices):
        n = (j + 1) % slices
        mesh.face(material, [top, rows[0][j], rows[0][n]], centre)
        mesh.face(material, [bottom, rows[-1][n], rows[-1][j]], centre)
        for i in range(len(rows) - 1):
            mesh.face(material, [rows[i][j], rows[i + 1][j], rows[i + 1][n], rows[i][n]], centre)


AXES = [(1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)]


def translate_model():
    mesh = Mesh()
    for m, axis in enumerate(AXES):
        prism(mesh, m, mul(axis, 8.0), axis, 72.0, 2.0)
        cone(mesh, m, mul(axis, 80.0), axis, 20.0, 7.0)
    box(mesh, 3, (0.0, 0.0, 0.0), (7.0, 7.0, 7.0))
    return mesh


def rotate_model():
    mesh = Mesh()
    for m, axis in enumerate(AXES):
        torus(mesh, m, axis, 80.0, 2.0)
    sphere(mesh, 3, (0.0, 0.0, 0.0), 12.0)
    return mesh


def scale_model():
    mesh = Mesh()
    for m, axis in enumerate(AXES):
        prism(mesh, m, mul(axis, 10.0), axis, 75.0, 1.5)
        box(mesh, m, mul(axis, 92.0), (7.0, 7.0, 7.0))
    box(mesh, 3, (0.0, 0.0, 0.0), (10.0, 10.0, 10.0))
    return mesh


def axis_model():
    mesh = Mesh()
    for m, axis in enumerate(AXES):
        mesh.line(m, mul(axis, -5000.0), mul(axis, 5000.0))
    return mesh


def camera_model():
    """A camera body with a lens looking along +z and two film reels on top."""
    mesh = Mesh()
    box(mesh, 0, (0.0, 0.0, -10.0), (15.0, 20.0, 30.0))
    cone(mesh, 1, (0.0, 0.0, 40.0), (0.0, 0.0, -1.0), 20.0, 14.0)
    for z in (-28.0, 8.0):
        prism(mesh, 0, (-4.0, 32.0, z), (1.0, 0.0, 0.0), 8.0, 12.0, sides=12)
    return mesh


# Light terms. The engine's light shines along the view, so a face turned to the camera takes the
# whole diffuse part. Handles are mostly emissive, so their colours stay readable at any angle
# with a little shading for their shape; the axis lines (whose normal is fixed) are emissive only.
SOLID = (0.7, 0.6, 0.2)
HANDLE = (0.45, 0.6, 0.55)
LINE = (0.0, 0.0, 1.0)


def material_line(name, colour, terms):
    r, g, b, a = colour
    dif, amb, emi = terms
    return ('\t"%s" shader(3) col(%.3f %.3f %.3f %.3f) dif(%.3f) amb(%.3f) emi(%.3f) '
            'spc(0.000) power(5.00)' % (name, r, g, b, a, dif, amb, emi))


def fmt(x):
    text = ('%.4f' % x).rstrip('0').rstrip('.')
    return '0' if text in ('-0', '') else text


def write(path, object_name, materials, mesh, terms):
    lines = ['Metasequoia Document', 'Format Text Ver 1.0', '']
    lines.append('Material %d {' % len(materials))
    lines += [material_line(name, colour, terms) for name, colour in materials]
    lines.append('}')
    lines.append('Object "%s" {' % object_name)
    lines += ['\tdepth 0', '\tvisible 15', '\tlocking 0', '\tshading 0', '\tfacet 59.5']
    lines.append('\tvertex %d {' % len(mesh.vertices))
    lines += ['\t\t%s %s %s' % tuple(fmt(c) for c in p) for p in mesh.vertices]
    lines.append('\t}')
    lines.append('\tface %d {' % len(mesh.faces))
    for material, indices in mesh.faces:
        lines.append('\t\t%d V(%s) M(%d)' % (len(indices), ' '.join(map(str, indices)), material))
    lines.append('\t}')
    lines.append('}')
    lines.append('Eof')
    with open(path, 'w', newline='\r\n') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else 'DoNotTouch'
    os.makedirs(folder, exist_ok=True)
    handles = lambda free: [('x', RED), ('y', GREEN), ('z', BLUE), (free, YELLOW)]
    write(os.path.join(folder, 'Translate.mrmqo'), 'translate', handles('free move'),
          translate_model(), HANDLE)
    write(os.path.join(folder, 'Rotate.mrmqo'), 'rotate', handles('free rotation'), rotate_model(),
          HANDLE)
    write(os.path.join(folder, 'Scale.mrmqo'), 'scale', handles('uniform'), scale_model(), HANDLE)
    write(os.path.join(folder, 'Axis.mrmqo'), 'axis', [('x', RED), ('y', GREEN), ('z', BLUE)],
          axis_model(), LINE)
    write(os.path.join(folder, 'Camera.mrmqo'), 'camera',
          [('camera', (0.45, 0.45, 0.5, 1.0)), ('lens', (0.08, 0.08, 0.1, 1.0))], camera_model(),
          SOLID)


if __name__ == '__main__':
    main()
