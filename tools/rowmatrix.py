"""4 x 4 row-vector matrices as the engine uses them (a point p becomes p * M, the translation in
the fourth row), for bone frames and camera framings."""
import math


def identity():
    return [[1.0 if r == c else 0.0 for c in range(4)] for r in range(4)]


def matmul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def translation(x, y, z):
    m = identity()
    m[3][0], m[3][1], m[3][2] = x, y, z
    return m


def rotation_x(degrees):
    a = math.radians(degrees)
    m = identity()
    m[1][1], m[1][2], m[2][1], m[2][2] = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
    return m


def rotation_z(degrees):
    a = math.radians(degrees)
    m = identity()
    m[0][0], m[0][1], m[1][0], m[1][1] = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
    return m


def about(pivot, rotation):
    """Row-vector matrix turning about pivot: T(-pivot) R T(pivot)."""
    return matmul(matmul(translation(-pivot[0], -pivot[1], -pivot[2]), rotation),
                  translation(*pivot))


def rotation_y(degrees):
    a = math.radians(degrees)
    m = identity()
    m[0][0], m[0][2], m[2][0], m[2][2] = math.cos(a), -math.sin(a), math.sin(a), math.cos(a)
    return m


def transform(p, m):
    return tuple(p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c] for c in range(3))
