"""Geometry shared by the generators of the project's model files (DoNotTouch and the demo):
three-component vector helpers and an axis-aligned box for any mesh that offers
`vertex(point) -> index` and `face(material, indices, inside)`."""
import math


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    return mul(a, 1.0 / math.sqrt(dot(a, a)))


def box(mesh, material, centre, half):
    """Six faces around centre, half-sizes half, each turned away from the centre."""
    hx, hy, hz = half
    idx = {}
    for sx in (-1, 1):
        for sy in (-1, 1):
            for sz in (-1, 1):
                idx[(sx, sy, sz)] = mesh.vertex((centre[0] + sx * hx, centre[1] + sy * hy,
                                                 centre[2] + sz * hz))
    for axis in range(3):
        for side in (-1, 1):
            corners = []
            for a, b in ((-1, -1), (-1, 1), (1, 1), (1, -1)):
                key = [0, 0, 0]
                key[axis] = side
                others = [k for k in range(3) if k != axis]
                key[others[0]] = a
                key[others[1]] = b
                corners.append(idx[tuple(key)])
            mesh.face(material, corners, centre)
